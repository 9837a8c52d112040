// The battle's unit factories and combat services: what each factory makes and counts, splash
// and skill-area damage, life lost at a goal, the kill reward, the hit flash and the casting of
// the player skills.

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "app/app_manager.h"
#include "app/save_data.h"
#include "battle/rules/stage_data.h"
#include "battle/rules/stage_solver.h"
#include "battle/rules/tower_back_ground_info.h"
#include "battle/scene/play_scene.h"
#include "battle/scene/tower_construct_pop.h"
#include "battle/units/bullet.h"
#include "battle/units/enemy.h"
#include "battle/units/enemy_default.h"
#include "battle/units/force_multi_bullet.h"
#include "battle/units/hero_bullets.h"
#include "battle/units/skill.h"
#include "battle/units/tower.h"
#include "gamedata/bullet_data.h"
#include "gamedata/enemy_data.h"
#include "gamedata/enemy_kind.h"
#include "gamedata/game_raw_data.h"
#include "gamedata/hero_skill_data.h"
#include "gamedata/squad_data.h"
#include "gamedata/tower_data.h"
#include "gamedata/tower_kind.h"
#include "platform/engine/animation.h"
#include "platform/engine/director.h"
#include "platform/engine/gl_view.h"
#include "platform/engine/scene.h"
#include "platform/engine/sprite.h"
#include "platform/engine/sprite_frame.h"
#include "platform/engine/sprite_frame_cache.h"
#include "platform/engine/texture.h"
#include "tests/app/app_manager_fixture.h"

namespace {

// The battle screen with its notices recorded.
class RecordingScene : public PlayScene {
public:
    // The returned scene belongs to the release pool, so a caller that keeps it must retain it
    // before the pool is drained.
    static RecordingScene* create() { return engine::createAutoreleased<RecordingScene>(); }

    // The notices are recorded instead of being passed on to the real screen, so a test sees just
    // how often and with what values the battle reported something.
    void refreshUI() override { ++uiRefreshes; }
    void refreshEnemyPediaInfo() override { ++pediaNotices; }
    // The value reported is the life that remains, not the amount lost: 20 lives less a heart of 5
    // are recorded as 15.
    void lifeReduce(int life) override { lifeReports.push_back(life); }
    void checkStageEvent() override { ++stageEvents; }
    void sendSingleAchievement(int id) override { achievements.push_back(id); }
    void checkTowerSpriteConstructed() override { ++baseMarkerChecks; }
    // Unlike the other overrides this one also calls the real method, because the tests check that
    // the nodes really leave their layer.
    void removeObject(engine::Node* node) override {
        ++objectsRemoved;
        PlayScene::removeObject(node);
    }

    int uiRefreshes = 0;
    int pediaNotices = 0;
    std::vector<int> lifeReports;
    int stageEvents = 0;
    std::vector<int> achievements;
    int baseMarkerChecks = 0;
    int objectsRemoved = 0;
};

// The base, mode and scroll values are stored without opening the real pop-up. The base and mode
// go into the inherited fields, so the last accepted request can be read back from there.
class RecordingPop : public TowerConstructPop {
public:
    using TowerConstructPop::TowerConstructPop;
    void showTowerConst(TowerBackGroundInfo* shownBase, int shownMode, bool shownScroll) override {
        ++shows;
        base = shownBase;
        mode = shownMode;
        scrolled = shownScroll;
    }
    int shows = 0;
    bool scrolled = false;
};

// An enemy that records what reaches it, in order.
class ProbeEnemy : public Enemy {
public:
    // Without a sprite the collision box is in map pixels: a square of `size` on `centre`.
    ProbeEnemy(engine::Vec2 centre, float size) {
        // Splash looks for living enemies, and this one has not gone through the factory that
        // would prepare it. For centre (200, 100) and size 2 the box runs from (199, 99) to (201,
        // 101).
        alive = true;
        collideRect = engine::Rect(centre.x - size / 2, centre.y - size / 2, size, size);
    }
    Enemy* func() override { return this; }
    // No health is taken, so a probe never dies and can be hit repeatedly. Both damage overloads
    // share one list with the side-effect calls, which makes their order visible.
    void setDamage(Bullet* bullet, BulletData* data, float mul) override {
        (void)bullet;
        (void)data;
        calls.push_back("bullet");
        muls.push_back(mul);
    }
    void setDamage(Skill* skill, HeroSkillData* data, float mul) override {
        (void)skill;
        // The address is kept so that a test can tell the skill's own record from another copy
        // with equal values.
        skillRecordSeen = data;
        calls.push_back("skill");
        muls.push_back(mul);
    }
    void setSubBulletDamage(BulletData*) override { calls.push_back("sub"); }
    void setSubHeroBulletDamage(BulletData*) override { calls.push_back("subHero"); }
    void setSubSkillDamage(Skill*) override { calls.push_back("subSkill"); }

    std::vector<std::string> calls;
    std::vector<float> muls;
    HeroSkillData* skillRecordSeen = nullptr;
};

// Builds a real battle screen and solver on nearly empty game tables, then swaps in the recording
// pop-up. A test adds the records it needs; a kind without one cannot be made, and several tests
// depend on that.
class CombatTest : public app_test::AppManagerTest {
protected:
    void SetUp() override {
        AppManagerTest::SetUp();
        savedRaw_ = manager->gameRawData;
        manager->gameRawData = new GameRawData();  // no data files here: every table empty
        // These are the only enemy kinds a test can create. The hearts are chosen so that the
        // large bosses cost 5 lives and the others 1.
        addEnemyRecord(enemy_kind_orc, 1);
        addEnemyRecord(enemy_kind_boss_1, 5);
        addEnemyRecord(enemy_kind_boss_2, 5);
        addEnemyRecord(enemy_kind_boss_2_1, 1);
        addEnemyRecord(enemy_kind_boss_2_2, 1);
        manager->saveData = std::make_unique<SaveData>();
        manager->saveData->setAppData(SaveData::kMana, 1, 50.0f);  // mana maximum
        // Enemy kinds 0 to 44 are marked as already met, so creating one causes no announcement
        // unless a test clears its mark.
        for (int kind = 0; kind <= 44; ++kind) manager->saveData->setAppData(SaveData::kMonsterMet, kind, 1.0f);
        // The screen takes its mode, stage and level from these static values while it is created,
        // so they are set before the create call.
        PlayScene::m_gamemode = 0;
        PlayScene::m_stageIdx = 0;
        PlayScene::m_levelIdx = 1;

        scene = RecordingScene::create();
        // The retain comes before the drain, which drops the pool's reference and leaves the test
        // holding its own. Without it the drain would destroy the scene.
        scene->retain();
        engine::ReleasePool::instance().drain();
        solver = scene->stageSolver;
        ASSERT_NE(solver, nullptr);
        pop = new RecordingPop(scene);
        // The old pop-up gives up its reference before the pointer is replaced; the scene then
        // keeps the recording one, and pop just points to it.
        scene->towerConstructPop->release();
        scene->towerConstructPop = pop;
        // Expected amounts in the tests count from these values: 20 lives, 30 mana and 100 gold,
        // with a mana maximum of 50.
        stage().setLife(20);
        stage().setMana(30);
        stage().setResource(100);
    }
    void TearDown() override {
        // Pending pool references go first, then the scene, then whatever its destruction put in
        // the pool. The game tables are deleted only after that, because the battle's objects are
        // built from them.
        engine::ReleasePool::instance().drain();
        scene->release();
        engine::ReleasePool::instance().drain();
        delete manager->gameRawData;
        manager->gameRawData = savedRaw_;
        AppManagerTest::TearDown();
    }

    void addEnemyRecord(int kind, int heart) {
        auto* record = new EnemyData();
        record->name = kEnemyKindNames[kind];
        record->kind = kind;
        record->enemy_heart = heart;
        manager->gameRawData->enemyList.push_back(record);
    }

    StageData& stage() { return *solver->stageData; }
    float statistic(int code) const { return manager->saveData->getAppData(SaveData::kStatistics, code); }

    // An enemy in the live list (which releases it with the solver).
    ProbeEnemy* probeAt(engine::Vec2 centre, float size = 2.0f) {
        // Goes round addEnemy, so neither a record nor a squad is needed and the probe stands
        // exactly at the given point.
        auto* enemy = new ProbeEnemy(centre, size);
        solver->enemyList.push_back(enemy);
        return enemy;
    }

    RecordingScene* scene = nullptr;
    StageSolver* solver = nullptr;
    RecordingPop* pop = nullptr;

private:
    GameRawData* savedRaw_ = nullptr;
};

// ---- factories ---------------------------------------------------------------------------------

TEST_F(CombatTest, TowersCountTheirLineAndStandOnTheirBase) {
    // The four basic lines count in statistics 1 to 4 and heroes in 6. A basic kind's code is kind
    // / 5 + 1: the alchemist, 19, gives 3 + 1 = 4.
    struct Case {
        int kind;
        int statistic;  // -1: none counted
    };
    const Case cases[] = {{tower_kind_archer, 1}, {tower_kind_ranger, 1},   {tower_kind_bomb, 2},
                          {tower_kind_warlock, 3}, {tower_kind_alchemist, 4}, {tower_kind_hero_1, 6},
                          {tower_kind_hero_9, 6}};
    // SetUp leaves the tower table empty, so the records are added before the first build;
    // addTower makes nothing for a kind without one.
    for (const Case& c : cases) {
        auto* record = new TowerData();
        record->name = kTowerKindNames[c.kind];
        record->kind = c.kind;
        record->t_kind = c.kind >= tower_kind_hero_1 ? 4 : c.kind / 5;
        manager->gameRawData->towerList.push_back(record);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        TowerBackGroundInfo base(3, 4, TowerBackGroundInfo::kTowerBase, 0);
        // Codes 0 to 6 are saved before the build, so a count that went to a wrong line shows up
        // as well as a missing one.
        const float before[7] = {statistic(0), statistic(1), statistic(2), statistic(3),
                                 statistic(4), statistic(5), statistic(6)};
        const int refreshes = scene->uiRefreshes;
        const int markerChecks = scene->baseMarkerChecks;
        scene->achievements.clear();

        solver->addTower(c.kind, 100, 120, &base);

        ASSERT_EQ(solver->towerList.size(), 1u);
        Tower* tower = solver->towerList.back();
        EXPECT_EQ(tower->kind, c.kind);
        // The link goes both ways: the tower stands on the base, and the base points back at it
        // and is marked as built, which keeps the place from being offered again.
        EXPECT_EQ(base.tower, tower);
        EXPECT_EQ(base.built, 1);
        EXPECT_EQ(tower->layer, scene->unitLayer);
        EXPECT_EQ(tower->imagePos, engine::Vec2(100, 120));
        for (int code = 0; code <= 6; ++code) {
            EXPECT_EQ(statistic(code), before[code] + (code == c.statistic ? 1.0f : 0.0f)) << "statistic " << code;
        }
        EXPECT_EQ(scene->achievements, std::vector<int>{6});
        EXPECT_EQ(scene->uiRefreshes, refreshes + 1);
        EXPECT_EQ(scene->baseMarkerChecks, markerChecks + 1);

        // removeTower and checkTower together empty the list. This has to happen before the local
        // base goes out of scope, because the tower refers to it, and the next case expects to
        // find a single tower.
        solver->removeTower(tower);
        solver->checkTower();
        engine::ReleasePool::instance().drain();
    }
}

TEST_F(CombatTest, AKindWithoutItsRecordBuildsNothing) {
    // No tower records exist in this test, so known kinds fail in the same way as 29 and -1. The
    // base must stay unbuilt with no tower pointer; otherwise the place would be blocked by a
    // tower that does not exist.
    for (int kind : {int(tower_kind_archer), int(tower_kind_hero_4), 29, -1}) {
        SCOPED_TRACE(kind);
        TowerBackGroundInfo base(3, 4, TowerBackGroundInfo::kTowerBase, 0);
        solver->addTower(kind, 100, 120, &base);
        EXPECT_TRUE(solver->towerList.empty());
        EXPECT_EQ(base.tower, nullptr);
        EXPECT_EQ(base.built, 0);
        EXPECT_TRUE(scene->achievements.empty());
        for (int code = 0; code <= 6; ++code) EXPECT_EQ(statistic(code), 0.0f) << "statistic " << code;
    }
}

TEST_F(CombatTest, TheUpgradePopUpOpensOnTowerAndHeroBasesOnly) {
    TowerBackGroundInfo towerBase(1, 1, TowerBackGroundInfo::kTowerBase, 0);
    TowerBackGroundInfo heroBase(2, 2, TowerBackGroundInfo::kHeroBase, 0);
    // Type 2 is neither a tower nor a hero base. It is tried last, so the pop-up must still hold
    // the hero base from the request before.
    TowerBackGroundInfo otherBase(3, 3, 2, 0);
    Tower tower;
    for (TowerBackGroundInfo* base : {&towerBase, &heroBase, &otherBase}) {
        tower.base = base;
        solver->showTowerup(&tower);
    }
    EXPECT_EQ(pop->shows, 2);
    EXPECT_EQ(pop->base, &heroBase);
    EXPECT_EQ(pop->mode, 1);
    EXPECT_TRUE(pop->scrolled);
}

TEST_F(CombatTest, BuffHeroesFireNothingButStillCountAShot) {
    TowerBackGroundInfo base(1, 1, TowerBackGroundInfo::kHeroBase, 0);
    // The order matters to the checks below: the three buff heroes use up serials 1 to 3 without a
    // bullet, so the archer's shot is the first in the list and carries serial 4.
    for (int kind : {tower_kind_hero_1, tower_kind_hero_2, tower_kind_hero_3, tower_kind_archer, tower_kind_hero_4,
                     tower_kind_hero_9}) {
        Tower tower;
        tower.kind = kind;
        solver->addBullet(10, 20, &tower, nullptr, 0.25f);
    }
    EXPECT_EQ(solver->bulletSerial, 6);
    // Six shots are counted but three bullets exist. The two later ones have their own classes:
    // hero 4 fires a SpecialGageBullet and hero 9 a ForceMultiBullet.
    ASSERT_EQ(solver->bulletList.size(), 3u);
    Bullet* first = solver->bulletList.front();
    EXPECT_EQ(first->kind, tower_kind_archer);
    EXPECT_EQ(first->layer, scene->bulletLayer);
    EXPECT_FLOAT_EQ(first->launchDelay, 0.25f);
    EXPECT_EQ(first->serial, 4);
    EXPECT_NE(dynamic_cast<SpecialGageBullet*>(*std::next(solver->bulletList.begin())), nullptr);
    EXPECT_NE(dynamic_cast<ForceMultiBullet*>(solver->bulletList.back()), nullptr);
    solver->removeAllBullet();
}

TEST_F(CombatTest, EnemiesAreMadeOnlyForKindsWithGameData) {
    // One spawn point is registered, so index 0 is the last valid one. Index 7 still makes an
    // enemy, and -1 uses the cell passed in the call; just the two kinds without a record are
    // refused.
    stage().cellSize = 10;
    stage().addWavePointData(3, 5);
    SquadData squad;
    squad.roadBlockMask = 0x5;
    squad.goals = {engine::Point(30, 5)};

    solver->addEnemy(enemy_kind_orc, 0, 2, &squad, engine::Vec2(9, 9), 0);
    solver->addEnemy(enemy_kind_orc, 7, 2, &squad, engine::Vec2(9, 9), 0);   // past the spawn list
    solver->addEnemy(enemy_kind_orc, -1, 2, &squad, engine::Vec2(6, 1), 0);  // a summon's own cell
    solver->addEnemy(enemy_kind_wolf, 0, 2, &squad, engine::Vec2(), 0);      // no game data
    solver->addEnemy(99, 0, 2, &squad, engine::Vec2(), 0);

    ASSERT_EQ(solver->enemyList.size(), 3u);
    for (Enemy* enemy : solver->enemyList) {
        EXPECT_EQ(enemy->kind, enemy_kind_orc);
        EXPECT_EQ(enemy->roadBlockMask, 0x5);
        EXPECT_EQ(enemy->layer, scene->unitLayer);
        // Enemies share the solver's path map by address instead of holding a copy, so a
        // recalculated map reaches those already walking.
        EXPECT_EQ(enemy->flowFields, &solver->pathMap);
    }
    solver->removeAllEnemy();
}

TEST_F(CombatTest, ABossStageMakesOneBossAtATime) {
    solver->bossStage = 1;
    // Set beforehand to show that a new boss clears the mark left by an earlier kill.
    solver->bossKilled = 1;
    SquadData squad;
    // Boss 1 becomes the living boss, so boss 2 is refused. The two split parts are still made and
    // leave the count of living bosses at 1, which gives three enemies out of four calls.
    for (int kind : {enemy_kind_boss_1, enemy_kind_boss_2, enemy_kind_boss_2_1, enemy_kind_boss_2_2}) {
        solver->addEnemy(kind, -1, 0, &squad, engine::Vec2(), 0);
    }
    // The second boss is skipped; the split parts are no bosses of their own.
    ASSERT_EQ(solver->enemyList.size(), 3u);
    EXPECT_EQ(solver->enemyList.front()->kind, enemy_kind_boss_1);
    EXPECT_EQ(solver->bossAlive, 1);
    EXPECT_EQ(solver->bossKilled, 0);
    solver->removeAllEnemy();
}

// The boss-stage flag is off here, so the limit does not apply and bossAlive stays 0 even with two
// bosses on the field.
TEST_F(CombatTest, BossesRepeatFreelyOutsideABossStage) {
    SquadData squad;
    solver->addEnemy(enemy_kind_boss_1, -1, 0, &squad, engine::Vec2(), 0);
    solver->addEnemy(enemy_kind_boss_1, -1, 0, &squad, engine::Vec2(), 0);
    EXPECT_EQ(solver->enemyList.size(), 2u);
    EXPECT_EQ(solver->bossAlive, 0);
    solver->removeAllEnemy();
}

TEST_F(CombatTest, AFirstMeetingIsAnnounced) {
    // 0 means not met yet. The first orc sets the mark while it is being created, so the second
    // adds neither a notice nor another list entry.
    manager->saveData->setAppData(SaveData::kMonsterMet, enemy_kind_orc, 0.0f);
    const int shownAtBuild = scene->pediaNotices;  // the screen's construction refreshes the book once
    SquadData squad;
    solver->addEnemy(enemy_kind_orc, -1, 0, &squad, engine::Vec2(), 0);
    solver->addEnemy(enemy_kind_orc, -1, 0, &squad, engine::Vec2(), 0);
    EXPECT_EQ(scene->pediaNotices, shownAtBuild + 1);
    EXPECT_EQ(solver->enemyPediaList.size(), 1u);
    solver->removeAllEnemy();
}

// ---- splash and skill areas --------------------------------------------------------------------

TEST_F(CombatTest, SplashFallsFromFullAtTheImpactToHalfAtTheEdge) {
    BulletData data;
    data.b_effectrange = 60;  // half-axes 30 and 19.5
    // Bodies of 2 x 2 (half-axes 1): the area and a body touch when the centres are 31 apart
    // horizontally.
    ProbeEnemy* centre = probeAt(engine::Vec2(200, 100));
    ProbeEnemy* middle = probeAt(engine::Vec2(216, 100));  // depth 31 - 16 = 15 of 30
    ProbeEnemy* edge = probeAt(engine::Vec2(231, 100));
    ProbeEnemy* outside = probeAt(engine::Vec2(232, 100));
    Bullet bullet;
    solver->effectBullet(&bullet, 200, 100, &data);

    // The side effect is applied before the damage, so a shot's extra effect reaches the enemy
    // even if the damage then kills it.
    EXPECT_EQ(centre->calls, (std::vector<std::string>{"sub", "bullet"}));
    ASSERT_EQ(centre->muls.size(), 1u);
    EXPECT_FLOAT_EQ(centre->muls[0], 1.0f);
    ASSERT_EQ(middle->muls.size(), 1u);
    EXPECT_FLOAT_EQ(middle->muls[0], 0.75f);
    ASSERT_EQ(edge->muls.size(), 1u);
    EXPECT_FLOAT_EQ(edge->muls[0], 0.5f);
    EXPECT_TRUE(outside->calls.empty());
}

TEST_F(CombatTest, HeroShotsSplashWithTheirOwnSideEffects) {
    BulletData data;
    data.b_effectrange = 40;
    ProbeEnemy* enemy = probeAt(engine::Vec2(50, 50));
    Bullet bullet;
    // This flag selects the hero side effect in place of the ordinary one; the damage call stays
    // the same.
    bullet.heroShot = true;
    solver->effectBullet(&bullet, 50, 50, &data);
    EXPECT_EQ(enemy->calls, (std::vector<std::string>{"subHero", "bullet"}));
}

TEST_F(CombatTest, AnAreaTooSmallToHaveAnEdgeDealsFullDamage) {
    // Range 1: the half range by which the depth is scaled is 0.
    BulletData data;
    data.b_effectrange = 1;
    // The area is half a pixel wide to each side and the body one, so centres 1 px apart still
    // meet. Dividing the depth by a half range of 0 gives no usable share, hence full damage both
    // here and at the centre.
    ProbeEnemy* touching = probeAt(engine::Vec2(51, 50));
    ProbeEnemy* onTop = probeAt(engine::Vec2(50, 50));
    Bullet bullet;
    solver->effectBullet(&bullet, 50, 50, &data);
    for (ProbeEnemy* enemy : {touching, onTop}) {
        ASSERT_EQ(enemy->muls.size(), 1u);
        EXPECT_FLOAT_EQ(enemy->muls[0], 1.0f);
    }
}

TEST_F(CombatTest, SkillAreasUseTheSkillsOwnRange) {
    ProbeEnemy* inside = probeAt(engine::Vec2(100, 100));
    // At 40 px the body is out of reach for range 60, where the half widths add up to 30 + 1 = 31,
    // and within reach for range 100, where they add up to 51.
    ProbeEnemy* outside = probeAt(engine::Vec2(100 + 40, 100));
    Skill skill;
    skill.skillRecord.skill_range = 60;  // half width 30: the body at 40 lies outside
    struct Case {
        bool damage, sideEffect;
        std::vector<std::string> calls;
    };
    // The two flags work independently, so a lasting area can apply its side effect without
    // dealing damage on that call. With both set the side effect comes first, as with bullets.
    const Case cases[] = {{true, true, {"subSkill", "skill"}},
                          {false, true, {"subSkill"}},
                          {true, false, {"skill"}},
                          {false, false, {}}};
    for (const Case& c : cases) {
        inside->calls.clear();
        solver->effecSkill(100, 100, &skill, c.damage, c.sideEffect);
        EXPECT_EQ(inside->calls, c.calls) << c.damage << c.sideEffect;
    }
    // The record passed on is the skill's own, not the table's, so changes made to that cast's
    // values count.
    EXPECT_EQ(inside->skillRecordSeen, &skill.skillRecord);
    EXPECT_TRUE(outside->calls.empty());

    skill.skillRecord.skill_range = 100;
    solver->effecSkill(100, 100, &skill, true, false);
    EXPECT_EQ(outside->calls, std::vector<std::string>{"skill"});
}

// ---- goals ------------------------------------------------------------------------------------

TEST_F(CombatTest, AGoalCostsTheEnemysHeart) {
    SquadData squad;
    solver->addEnemy(enemy_kind_boss_2, -1, 0, &squad, engine::Vec2(), 0);
    Enemy* enemy = solver->enemyList.back();
    // Boss 2 has heart 5, so 20 lives become 15. Lives are left, so the battle goes on and no
    // stage event is checked.
    solver->onGoalEnemy(enemy);
    EXPECT_FLOAT_EQ(stage().getLife(), 15.0f);
    EXPECT_EQ(scene->lifeReports, std::vector<int>{15});
    EXPECT_EQ(solver->ended, 0);
    EXPECT_EQ(scene->stageEvents, 0);
    solver->removeAllEnemy();
}

TEST_F(CombatTest, TheLastLifeLostEndsTheBattleWithTheWaveReached) {
    // A heart of 5 against 2 lives would give -3; the life stops at 0, and 0 is also what the
    // screen is told.
    stage().setLife(2);
    solver->waveCounter = 7;
    solver->endlessLoopCount = 3;
    solver->started = solver->running = 1;
    SquadData squad;
    solver->addEnemy(enemy_kind_boss_1, -1, 0, &squad, engine::Vec2(), 0);  // heart 5
    solver->onGoalEnemy(solver->enemyList.back());
    EXPECT_FLOAT_EQ(stage().getLife(), 0.0f);
    EXPECT_EQ(scene->lifeReports, std::vector<int>{0});
    // The score is the wave counter plus the endless loop count, 7 + 3.
    EXPECT_EQ(solver->score, 10);
    EXPECT_EQ(solver->ended, 1);
    EXPECT_EQ(solver->won, 0);
    EXPECT_EQ(scene->stageEvents, 1);
    solver->removeAllEnemy();
}

// ---- kill reward ------------------------------------------------------------------------------

class CombatEffectsTest : public CombatTest {
protected:
    // The battle screen runs, so its nodes' actions play.
    void SetUp() override {
        CombatTest::SetUp();
        engine::Director* director = engine::Director::getInstance();
        director->setOpenGLView(engine::GLView::create("test"));
        engine::Scene* stageScene = engine::Scene::create();
        stageScene->addChild(scene);
        director->runWithScene(stageScene);
        // runWithScene merely queues the scene; one frame makes it the running one, so actions
        // added afterwards start at once.
        director->mainLoop(1.0f / 60);
        sheet_ = engine::Texture2D::createWithSize("combat-sheet", 64, 64);
        // The sheet has to outlive the pool drains of the main loop, since frames are cut from it
        // later in the tests.
        sheet_->retain();
        // The kill reward looks up its icons by these names. Without them it takes the path that
        // pays at once.
        for (const char* name : {"effect/get_mana.webp", "effect/get_hammer.webp"}) addFrame(name);
    }
    void TearDown() override {
        // The cached frames refer to the sheet, so they are cleared before it is released. The
        // director lets go of the scene before the base fixture gives up the last reference.
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
        sheet_->release();
        engine::Director::getInstance()->end();
        CombatTest::TearDown();
    }
    void addFrame(const std::string& name) {
        engine::SpriteFrameCache::getInstance()->addSpriteFrame(
            engine::SpriteFrame::createWithTexture(sheet_, engine::Rect(0, 0, 8, 8)), name);
    }
    // Steps the engine's virtual time.
    void run(float seconds) {
        // Small steps let actions in a sequence finish one after another as in play. Because t is
        // a float sum, a run may take one step more than the division suggests.
        for (float t = 0; t < seconds; t += 0.01f) engine::Director::getInstance()->mainLoop(0.01f);
    }

private:
    engine::Texture2D* sheet_ = nullptr;
};

TEST_F(CombatEffectsTest, AHeroKillPaysOneManaAndOneGoldWhenTheIconsArrive) {
    scene->mapContainer->setPosition(engine::Vec2(30, 40));
    const size_t counters = scene->topLayer->getChildren().size();  // what the HUD keeps there
    solver->addHeroKillEffect(0, 100, 200, nullptr);
    ASSERT_EQ(scene->topLayer->getChildren().size(), counters + 2);  // and the two icons
    // Both icons start beside the kill point, in screen coordinates.
    for (size_t i : {counters, counters + 1})
        EXPECT_EQ(scene->topLayer->getChildren().at(i)->getPosition(), engine::Vec2(120, 240));
    // Nothing is paid while the icons are still on their way; their arrival adds the mana and the
    // gold.
    EXPECT_FLOAT_EQ(stage().getMana(), 30.0f);
    run(1.2f);
    EXPECT_FLOAT_EQ(stage().getMana(), 31.0f);
    EXPECT_FLOAT_EQ(stage().getResource(), 101.0f);
    // The icons are taken away through the screen's removeObject, which brings the layer back to
    // what it held before the kill.
    EXPECT_EQ(scene->objectsRemoved, 2);
    EXPECT_EQ(scene->topLayer->getChildren().size(), counters);
}

// Mana starts at its saved maximum of 50, so three gains leave it there, while the gold goes from
// 100 to 103.
TEST_F(CombatEffectsTest, ManaStopsAtTheSavedMaximumGoldDoesNot) {
    stage().setMana(50);
    stage().setResource(100);
    for (int i = 0; i < 3; ++i) {
        solver->addManaEffect();
        solver->addResourceEffect();
    }
    EXPECT_FLOAT_EQ(stage().getMana(), 50.0f);
    EXPECT_FLOAT_EQ(stage().getResource(), 103.0f);
}

TEST_F(CombatEffectsTest, AKillRewardWithoutItsPicturesIsPaidAtOnce) {
    // With the frames gone no icon can be shown, so nothing would ever arrive to trigger the
    // payment. The reward is added inside the call, and no node is created.
    engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
    const size_t counters = scene->topLayer->getChildren().size();
    solver->addHeroKillEffect(0, 100, 200, nullptr);
    EXPECT_EQ(scene->topLayer->getChildren().size(), counters);
    EXPECT_FLOAT_EQ(stage().getMana(), 31.0f);
    EXPECT_FLOAT_EQ(stage().getResource(), 101.0f);
}

// ---- hit flash --------------------------------------------------------------------------------

TEST_F(CombatEffectsTest, HitFlashesByTowerKindAndGameSpeed) {
    // The flash pictures come in four sets of four, named like effect/damage_fx_a1.webp. They have
    // to be in the cache before the first hit.
    for (const char* set : {"a", "b", "c", "d"}) {
        for (int i = 1; i <= 4; ++i) addFrame(std::string("effect/damage_fx_") + set + std::to_string(i) + ".webp");
    }
    Enemy_Default enemy;
    enemy.sprite = CCTouchSprite::createWithSpriteFrameName(nullptr, nullptr, nullptr, nullptr, nullptr);
    enemy.sprite->retain();
    // The flash sits in the middle of the sprite, so a size of 40 x 60 gives the position (20, 30)
    // checked below.
    enemy.sprite->setContentSize(engine::Size(40, 60));
    scene->unitLayer->addChild(enemy.sprite);

    struct Case {
        int towerKind;
        bool flash;
    };
    // Having a flash does not follow from the tower line: frozen and wizard flash while blizzard
    // does not, and hero 4 does while heroes 1 and 7 do not. An unknown kind such as -3 is
    // ignored.
    const Case cases[] = {{tower_kind_archer, true},  {tower_kind_hero_4, true}, {tower_kind_mage, true},
                          {tower_kind_frozen, true},  {tower_kind_wizard, true}, {tower_kind_bomb, false},
                          {tower_kind_blizzard, false}, {tower_kind_hero_1, false}, {tower_kind_hero_7, false},
                          {-3, false}};
    for (const Case& c : cases) {
        solver->addBulletHitEffect(&enemy, c.towerKind, true);
        EXPECT_EQ(enemy.sprite->getChildren().size(), c.flash ? 1u : 0u) << c.towerKind;
        if (c.flash) {
            engine::Node* flash = enemy.sprite->getChildren().at(0);
            EXPECT_EQ(flash->getPosition(), engine::Vec2(20, 30));
        }
        // A flash lasts 0.2 s at normal speed and then removes itself, so 0.25 s leaves the sprite
        // empty for the next kind.
        run(0.25f);
        EXPECT_EQ(enemy.sprite->getChildren().size(), 0u) << c.towerKind;
    }

    // Four frames of 0.05 s, divided by the game speed.
    for (int speed : {0, 1}) {
        solver->speedIndex = speed;
        solver->addBulletHitEffect(&enemy, tower_kind_archer, false);
        // At speed index 0 the flash is still there after 0.18 s and gone by 0.22. At index 1 it
        // must end between 0.12 and 0.16 s, so the speed factor has to lie between 1.25 and about
        // 1.67.
        run(speed == 0 ? 0.18f : 0.12f);
        EXPECT_EQ(enemy.sprite->getChildren().size(), 1u) << speed;
        run(0.04f);
        EXPECT_EQ(enemy.sprite->getChildren().size(), 0u) << speed;
    }
}

// ---- player-skill records by level ------------------------------------------------------------

TEST_F(CombatTest, SkillRecordsGrowWithTheSkillLevels) {
    for (int i = 0; i < 3; ++i) {
        auto* record = new HeroSkillData();
        record->name = kHeroSkillKindNames[i];
        record->kind = i;
        record->skill_damage = 100;
        // The table is indexed by level and holds the added share, so 0.1 at level 4 turns 100
        // into 110. Levels not set here stay 0.
        record->skill_up[4] = 0.1f;
        record->skill_up[5] = 0.2f;
        record->skill_up[10] = 0.5f;
        record->skill_up[15] = 1.0f;
        record->skill_spendmana = 40;
        record->skill_range = 80;
        record->skill_maintainTime = 6;
        record->skill_move_reduce = 0.4f;
        record->skill_lv5 = 25;   // percent
        record->skill_lv10 = 50;  // percent
        record->skill_lv15 = 90;  // applied to nothing
        manager->gameRawData->heroSkillList.push_back(record);
    }
    struct Expected {
        float damage, mana, range, maintain, moveReduce;
    };
    struct Case {
        int skill, level;
        Expected e;
    };
    // Skills 0 and 1 use the level rate for damage, skill 2 for its duration: 6 * 1.1 = 6.6 at
    // level 4. From level 5 the 25 % lowers the mana price of 0 and 1 to 30 and widens 2 to 100.
    // From level 10 the 50 % widens 0 to 120 and raises the slowing of 2 to 0.6, while skill 1
    // gains nothing among the checked values.
    const Case cases[] = {
        {0, 4, {110, 40, 80, 6, 0.4f}},   {0, 5, {120, 30, 80, 6, 0.4f}},    {0, 10, {150, 30, 120, 6, 0.4f}},
        {1, 10, {150, 30, 80, 6, 0.4f}},  {2, 4, {100, 40, 80, 6.6f, 0.4f}}, {2, 5, {100, 40, 100, 7.2f, 0.4f}},
        {2, 10, {100, 40, 100, 9, 0.6f}}, {0, 15, {200, 30, 120, 6, 0.4f}},
        // A level past the table (a damaged save) reads the last rate, never beyond it.
        {0, 40, {200, 30, 120, 6, 0.4f}}, {1, -3, {100, 40, 80, 6, 0.4f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "skill " << c.skill << " level " << c.level);
        // The solver scales its records while it is constructed, so the saved level has to be in
        // place first. Skill levels sit at offset 3 of this save group.
        manager->saveData->setAppData(SaveData::kMana, 3 + c.skill, static_cast<float>(c.level));
        auto* battle = new StageSolver(nullptr);
        engine::ReleasePool::instance().drain();
        const HeroSkillData& r = battle->getHeroSkillData(c.skill);
        EXPECT_FLOAT_EQ(r.skill_damage, c.e.damage);
        EXPECT_FLOAT_EQ(r.skill_spendmana, c.e.mana);
        EXPECT_FLOAT_EQ(r.skill_range, c.e.range);
        EXPECT_FLOAT_EQ(r.skill_maintainTime, c.e.maintain);
        EXPECT_FLOAT_EQ(r.skill_move_reduce, c.e.moveReduce);
        battle->release();
        // Set back to 0 so that the next case raises a single skill.
        manager->saveData->setAppData(SaveData::kMana, 3 + c.skill, 0.0f);
    }
}

// ---- casting the player skills ------------------------------------------------------------------

class SkillCastTest : public CombatTest {
protected:
    void SetUp() override {
        CombatTest::SetUp();
        for (int i = 0; i < StageSolver::kSkillCount; ++i) {
            // The skill table is empty in this fixture, so price and cool-down go straight into
            // the solver's own records. A timer of 5 equals the cool-down, so all three skills
            // start ready.
            solver->heroSkillData[i].skill_spendmana = 10;
            solver->heroSkillData[i].skill_cooltime = 5;
            solver->skillCoolTimer[i] = 5;
        }
        solver->skillArmed = 1;
    }
    void TearDown() override {
        // Skills point at the scene's layers, so they are removed while the scene still exists.
        solver->removeAllSkill();
        CombatTest::TearDown();
    }
};

TEST_F(SkillCastTest, FireAtLevelFifteenThrowsTwoBallsForOnePrice) {
    struct Case {
        int level;
        std::vector<float> staggers;
    };
    // Level 15 is the first with a second ball, which follows half a second after the first.
    const Case cases[] = {{14, {0.0f}}, {15, {0.0f, 0.5f}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        // Clears the balls of the previous case; without this the list of staggers would include
        // them.
        solver->removeAllSkill();
        solver->skillLevel[0] = c.level;
        solver->skillCoolTimer[0] = 5;
        stage().setMana(30);
        const float fires = statistic(10);
        scene->achievements.clear();

        EXPECT_TRUE(solver->runSkill(0, engine::Vec2(300, 200)));

        // The price of 10 is taken once from 30 whatever the number of balls, and the statistic
        // and the achievement also go up per cast, not per ball.
        EXPECT_FLOAT_EQ(stage().getMana(), 20.0f);
        EXPECT_FLOAT_EQ(solver->skillCoolTimer[0], 0.0f);
        EXPECT_EQ(solver->skillArmed, 0);
        EXPECT_EQ(statistic(10), fires + 1);
        EXPECT_EQ(scene->achievements, std::vector<int>{8});
        std::vector<float> staggers;
        for (Skill* skill : solver->skillList) {
            EXPECT_EQ(skill->kind, 0);
            EXPECT_EQ(skill->level, c.level);
            EXPECT_EQ(skill->targetPoint, engine::Vec3(300, 200, 0));
            EXPECT_EQ(skill->groundLayer, scene->groundLayer);
            EXPECT_EQ(skill->spriteLayer, scene->bulletLayer);
            staggers.push_back(skill->stagger);
        }
        EXPECT_EQ(staggers, c.staggers);
    }
}

TEST_F(SkillCastTest, MeteoAndStickyCountTheirOwnStatistic) {
    solver->skillLevel[1] = 3;
    solver->skillLevel[2] = 6;
    // The statistics follow the skill index: 10 for fire, 11 for meteo and 12 for sticky.
    const float meteo = statistic(11), sticky = statistic(12);
    EXPECT_TRUE(solver->runSkill(1, engine::Vec2(10, 10)));
    EXPECT_TRUE(solver->runSkill(2, engine::Vec2(20, 20)));
    EXPECT_EQ(statistic(11), meteo + 1);
    EXPECT_EQ(statistic(12), sticky + 1);
    EXPECT_EQ(scene->achievements, (std::vector<int>{8, 8}));
    ASSERT_EQ(solver->skillList.size(), 2u);
    Skill* stickySkill = solver->skillList.back();
    EXPECT_EQ(stickySkill->kind, 2);
    EXPECT_EQ(stickySkill->level, 6);
    // The sticky drop and its puddle lie on the ground.
    EXPECT_EQ(stickySkill->spriteLayer, scene->groundLayer);
    EXPECT_EQ(solver->skillList.front()->spriteLayer, scene->bulletLayer);
    // Two casts at 10 each leave 10 of the 30 mana; the skills have separate timers, so one does
    // not block the other.
    EXPECT_FLOAT_EQ(stage().getMana(), 10.0f);
}

TEST_F(SkillCastTest, ACastThatCannotBePaidOrIsCoolingChangesNothing) {
    struct Case {
        const char* what;
        float mana;
        float timer;
    };
    // Both values lie just under their limits: 9.99 against a price of 10, and 4.9 against a
    // cool-down of 5. The other value is sufficient in each case, so just one condition can refuse
    // the cast.
    const Case cases[] = {{"mana short", 9.99f, 5}, {"cooling down", 30, 4.9f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stage().setMana(c.mana);
        solver->skillCoolTimer[1] = c.timer;
        solver->skillArmed = 1;
        const float casts = statistic(11);
        EXPECT_FALSE(solver->runSkill(1, engine::Vec2(10, 10)));
        EXPECT_FLOAT_EQ(stage().getMana(), c.mana);
        EXPECT_FLOAT_EQ(solver->skillCoolTimer[1], c.timer);
        // Disarming is the one effect of a refused cast: the player has to pick the skill again,
        // while mana, timer and statistic stay as they were.
        EXPECT_EQ(solver->skillArmed, 0);
        EXPECT_TRUE(solver->skillList.empty());
        EXPECT_EQ(statistic(11), casts);
    }
}

TEST_F(SkillCastTest, OnlyTheThreeSkillsExist) {
    // The nearest indices outside 0 to 2. addSkill is called directly as well, because it has to
    // refuse them itself and not rely on runSkill's check.
    for (int index : {-1, 3}) {
        EXPECT_FALSE(solver->runSkill(index, engine::Vec2()));
        solver->addSkill(index, engine::Vec2(), 0);
    }
    EXPECT_TRUE(solver->skillList.empty());
    EXPECT_FLOAT_EQ(stage().getMana(), 30.0f);
}

}  // namespace
