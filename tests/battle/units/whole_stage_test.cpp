// A whole stage of the packed sample content played out: the battle screen's own timer drives
// the rules from the engine's frame loop (so deaths and end animations finish through their
// actions), the test calls the first wave as the wave button would and builds,
// upgrades and sells basic towers as a player would from the ring pop-up. Each battle is played
// twice from the same seed and must come out the same at every frame.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "app/app_manager.h"
#include "app/save_data.h"
#include "battle/rules/stage_data.h"
#include "battle/rules/stage_solver.h"
#include "battle/rules/tower_back_ground_info.h"
#include "battle/rules/wave_data.h"
#include "battle/units/bullet.h"
#include "battle/units/enemy.h"
#include "battle/units/tower.h"
#include "gamedata/enemy_kind.h"
#include "gamedata/game_raw_data.h"
#include "gamedata/tower_data.h"
#include "gamedata/tower_kind.h"
#include "kit/cc_touch_sprite.h"
#include "kit/game_random.h"
#include "platform/engine/director.h"
#include "platform/engine/file_utils.h"
#include "platform/engine/gl_view.h"
#include "platform/engine/scene.h"
#include "platform/engine/sprite.h"
#include "platform/engine/sprite_frame_cache.h"
#include "tests/battle/rules/stage_solver_fixture.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kFrameLimit = 60 * 60 * 12;  // twelve minutes of play: far more than a stage takes

// One order of the player: put `kind` on stage base `base` (building, or upgrading the tower
// standing there), or sell what stands there (kind -1). Orders run in turn, each as soon as
// the gold covers it and not before frame `from`.
struct Order {
    int base;
    int kind;
    int from = 0;
};

struct Plan {
    std::vector<Order> orders;
    bool castSkills = false;  // fire, meteor and sticky poison at the head of the enemies
    float life = 0.0f;        // the battle's life instead of the stage's, when above 0
    bool callEarly = false;   // each wave called as soon as the button offers it
};

// What one frame left behind, flattened: life, gold, mana, kills, the unit counts, and each
// live unit's position and hit points.
using Frame = std::vector<double>;

// A frame's values folded into 64 bits (FNV-1a over their bytes): a long battle's record stays
// small, and two frames that differ in any value differ here too.
uint64_t digest(const Frame& frame) {
    uint64_t h = 14695981039346656037ull;
    for (double v : frame) {
        unsigned char bytes[sizeof v];
        std::memcpy(bytes, &v, sizeof v);
        for (unsigned char b : bytes) h = (h ^ b) * 1099511628211ull;
    }
    return h;
}

struct Battle {
    std::vector<uint64_t> frames;  // the digest of each frame
    int ended = 0;
    int won = 0;
    float life = 0.0f;
    int kills = 0;
    int ordersDone = 0;
    int casts = 0;
    int kindsFired = 0;  // bit per tower class whose shots were seen in flight
    int wavesCalled = 0;
    int waveTotal = 0;
    std::set<int> enemyKinds;  // every kind that walked
};

class WholeStageTest : public solver_test::SolverTest {
protected:
    void SetUp() override {
        SolverTest::SetUp();
        engine::FileUtils::getInstance()->setSearchPaths(
            {std::string(GRENDMOOR_CONTENT_DIR) + "/gfx/game/small", GRENDMOOR_CONTENT_DIR});
        director = engine::Director::getInstance();
    }

    void TearDown() override {
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
        manager->setGameSpeed(0);
        SolverTest::TearDown();
    }

    static Frame snapshot(const StageSolver* s) {
        Frame f = {s->stageData->getLife(),
                   s->stageData->getResource(),
                   s->stageData->getMana(),
                   static_cast<double>(AppManager::sharedAppManager()->saveData->getAppData(9, 0)),
                   static_cast<double>(s->waveCounter),
                   static_cast<double>(s->enemyList.size()),
                   static_cast<double>(s->enemyDieList.size()),
                   static_cast<double>(s->towerList.size()),
                   static_cast<double>(s->bulletList.size()),
                   static_cast<double>(s->skillList.size())};
        for (const Enemy* e : s->enemyList) {
            const engine::Vec2 p = e->sprite ? e->sprite->getPosition() : engine::Vec2();
            f.insert(f.end(), {static_cast<double>(e->kind), p.x, p.y, e->hitPoints});
        }
        for (const Tower* t : s->towerList) f.insert(f.end(), {static_cast<double>(t->kind), t->reloadElapsed});
        for (const Bullet* b : s->bulletList) {
            const engine::Vec2 p = b->sprite ? b->sprite->getPosition() : engine::Vec2();
            f.insert(f.end(), {static_cast<double>(b->kind), p.x, p.y});
        }
        return f;
    }

    // The oldest enemy still walking, as a rule the one furthest along: where a player aims a
    // skill.
    static Enemy* leadEnemy(const StageSolver* s) {
        for (Enemy* e : s->enemyList)
            if (e->alive && e->sprite) return e;
        return nullptr;
    }

    // Runs the next order when the gold covers it; true when it ran.
    static bool runOrder(StageSolver* s, const Order& order) {
        const std::vector<TowerBackGroundInfo*>& bases = s->stageData->towerPointList;
        if (order.base < 0 || static_cast<size_t>(order.base) >= bases.size()) return true;
        TowerBackGroundInfo* base = bases[static_cast<size_t>(order.base)];
        Tower* standing = base->tower;
        const float gold = s->stageData->getResource();
        if (order.kind < 0) {
            if (!standing) return true;
            s->stageData->setResource(gold + standing->data->getSelCost());
            s->removeTower(standing);
            return true;
        }
        const TowerData* record = AppManager::sharedAppManager()->gameRawData->getTowerData(kTowerKindNames[order.kind]);
        if (!record) return true;
        float cost = record->getConstCost();
        if (standing) {
            // An upgrade: a tower still under construction takes no order yet.
            if (!standing->built) return false;
            const TowerData* now = standing->data;
            cost = now->upgradeKind2 == order.kind ? now->getUpCost(1) : now->getUpCost(0);
        }
        if (gold < cost) return false;
        s->stageData->setResource(gold - cost);
        if (standing) s->removeTower(standing);
        const int c = s->stageData->cellSize;
        s->addTower(order.kind, static_cast<float>(c / 2) + base->x * static_cast<float>(c),
                    static_cast<float>(c / 2) + base->y * static_cast<float>(c), base);
        return true;
    }

    // Plays the stage to its end (or the frame limit), then lets the end animations finish.
    Battle play(int stage, int level, int speed, const Plan& plan, uint32_t seed) {
        // Each battle on a fresh engine: ending the last one let go of its sheets too.
        director->setOpenGLView(engine::GLView::create("test"));
        engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
        for (int set : {0, 2})
            for (const std::string& sheet : AppManager::resourceSheets(set)) cache->addSpriteFramesWithFile(sheet + ".plist");
        manager->setGameSpeed(speed);
        vlutils::srand(seed);
        PlayScene::m_gamemode = 0;
        PlayScene::m_stageIdx = stage;
        PlayScene::m_levelIdx = level;
        solver_test::RecordingScene* scene = makeScene();
        Battle battle;
        if (!scene->stageStart()) {
            ADD_FAILURE() << "stage " << stage << " does not start";
            return battle;
        }
        StageSolver* s = scene->stageSolver;
        s->useEnemyBodyIndex = withBodyIndex;
        // However few the enemies, so that the index answers every pass.
        if (withBodyIndex) s->enemyBodyIndexFrom = 0;
        s->startGame();
        if (plan.life > 0.0f) s->stageData->setLife(plan.life);
        engine::Scene* root = engine::Scene::create();
        root->addChild(scene);
        director->runWithScene(root);

        size_t next = 0;
        for (int frame = 0; frame < kFrameLimit && !s->ended; ++frame) {
            if (frame == 60) s->stageWaveStart(640.0f, 680.0f);
            if (plan.callEarly && frame > 60 && frame % 30 == 0) {
                const WaveData* wave = s->getNowWaveData();
                if (wave && s->waveClock < wave->Delay) s->stageWaveStart(640.0f, 680.0f);
            }
            while (next < plan.orders.size() && frame >= plan.orders[next].from && runOrder(s, plan.orders[next])) ++next;
            if (plan.castSkills && s->waveStarted && frame % 30 == 0) {
                if (Enemy* lead = leadEnemy(s)) {
                    for (int skill = 0; skill < StageSolver::kSkillCount; ++skill)
                        if (s->runSkill(skill, lead->sprite->getPosition())) ++battle.casts;
                }
            }
            for (const Enemy* e : s->enemyList) battle.enemyKinds.insert(e->kind);
            for (const Bullet* b : s->bulletList)
                if (b->kind >= 0 && b->kind < 20) battle.kindsFired |= 1 << (b->kind / 5);
            director->mainLoop(kFrame);
            battle.frames.push_back(digest(snapshot(s)));
        }
        battle.ended = s->ended;
        battle.won = s->won;
        battle.life = s->stageData->getLife();
        battle.kills = static_cast<int>(appData(9, 0));
        battle.ordersDone = static_cast<int>(next);
        battle.wavesCalled = s->waveCounter;
        battle.waveTotal = s->waveTotal;
        // The battle has stopped; what was dying or ending plays out.
        for (int frame = 0; frame < 180; ++frame) director->mainLoop(kFrame);
        EXPECT_TRUE(s->enemyDieList.empty()) << "a death animation never ended";

        director->end();
        director->mainLoop(kFrame);
        dropScenes();
        manager->saveData->setAppData(9, 0, 0);
        return battle;
    }

    // The first frame at which two battles part, or -1.
    static long firstDifference(const Battle& a, const Battle& b) {
        const size_t n = std::min(a.frames.size(), b.frames.size());
        for (size_t i = 0; i < n; ++i)
            if (a.frames[i] != b.frames[i]) return static_cast<long>(i);
        return a.frames.size() == b.frames.size() ? -1 : static_cast<long>(n);
    }

    engine::Director* director = nullptr;
    bool withBodyIndex = false;
};

// Towers on four bases of the first stage next to the enemies' routes (easy: three tiers a
// line): the archer, then the magician, on the last stretch that every route shares, the bomb
// where every route starts. The starting gold pays for three lines; the bomb tower is sold in
// the second wave and the fourth line built in its place. Then every tower is raised tier by tier.
Plan defence() {
    Plan plan;
    plan.castSkills = true;
    plan.orders = {{4, tower_kind_archer}, {1, tower_kind_bomb},    {5, tower_kind_magician},
                   {1, -1, 60 * 40},       {1, tower_kind_cold},    {2, tower_kind_archer}};
    for (int tier = 1; tier <= 2; ++tier) {
        for (Order o : {Order{4, tower_kind_archer}, Order{1, tower_kind_cold}, Order{5, tower_kind_magician},
                        Order{2, tower_kind_archer}}) {
            o.kind += tier;
            plan.orders.push_back(o);
        }
    }
    return plan;
}

// Nothing built: every enemy walks through, and the battle ends lost the same way twice.
TEST_F(WholeStageTest, AnUndefendedStageIsLostAtEitherSpeedTheSameWayTwice) {
    for (int speed : {0, 1}) {
        SCOPED_TRACE(speed == 0 ? "normal speed" : "speed 1.5");
        const Battle first = play(0, 0, speed, Plan{}, 4242);
        const Battle again = play(0, 0, speed, Plan{}, 4242);
        EXPECT_EQ(first.ended, 1);
        EXPECT_EQ(first.won, 0);
        EXPECT_EQ(first.life, 0.0f);
        EXPECT_EQ(first.kills, 0);
        EXPECT_GT(first.frames.size(), 600u);
        EXPECT_EQ(firstDifference(first, again), -1);
    }
}

// Towers on the bases in reach, a sale and a rebuild, and the player skills cast at the head
// of the enemies: every line's shots fly, enemies die, and the battle plays to its end the same
// way twice, at either speed.
TEST_F(WholeStageTest, ADefendedStagePlaysToItsEndAtEitherSpeedTheSameWayTwice) {
    const Plan plan = defence();
    for (int speed : {0, 1}) {
        SCOPED_TRACE(speed == 0 ? "normal speed" : "speed 1.5");
        const Battle first = play(0, 0, speed, plan, 4242);
        const Battle again = play(0, 0, speed, plan, 4242);
        EXPECT_EQ(first.ended, 1);
        EXPECT_GT(first.kills, 0);
        EXPECT_GT(first.casts, 0);
        EXPECT_EQ(first.kindsFired, 0xF) << "every line's shots flew";
        EXPECT_GE(first.ordersDone, 5) << "the sale and the rebuild took place";
        EXPECT_EQ(firstDifference(first, again), -1);
        // The record sees the draws: another seed parts from it, or the equality proved nothing.
        const Battle other = play(0, 0, speed, plan, 4243);
        EXPECT_NE(firstDifference(first, other), -1);
    }
}

// The boss stage (stage 10, easy: necromancers that call the dead back, bats, the second boss)
// with life enough to see every wave, each called early: each one comes, every enemy ends (killed or through the
// goal, the boss included), and the battle ends won, the same way twice.
TEST_F(WholeStageTest, EveryWaveOfTheBossStageComesAndEndsTheSameWayTwice) {
    Plan plan;
    plan.castSkills = true;
    plan.life = 10000.0f;
    plan.callEarly = true;
    plan.orders = {{5, tower_kind_archer}, {3, tower_kind_bomb}, {1, tower_kind_magician},
                   {0, tower_kind_cold},   {5, tower_kind_bowman}, {3, tower_kind_midbomb}};
    const Battle first = play(9, 0, 0, plan, 99);
    const Battle again = play(9, 0, 0, plan, 99);
    EXPECT_EQ(first.ended, 1);
    EXPECT_EQ(first.won, 1);
    EXPECT_GT(first.waveTotal, 0);
    EXPECT_EQ(first.wavesCalled, first.waveTotal);
    EXPECT_EQ(first.enemyKinds.count(enemy_kind_boss_2), 1u);
    EXPECT_EQ(first.enemyKinds.count(enemy_kind_necromancer), 1u);
    EXPECT_LT(first.life, plan.life) << "enemies came through";
    EXPECT_EQ(firstDifference(first, again), -1);
}

// The enemy body index only spares tests: with it answering every pass, and without it (the
// passes test every enemy), every frame's record is the same, in a defended battle at either speed and on the boss stage
// (whose necromancers add enemies and whose deaths change picture sizes in the middle of passes).
TEST_F(WholeStageTest, TheEnemyBodyIndexChangesNoFrame) {
    const Plan plan = defence();
    for (int speed : {0, 1}) {
        SCOPED_TRACE(speed == 0 ? "normal speed" : "speed 1.5");
        withBodyIndex = true;
        const Battle indexed = play(0, 0, speed, plan, 4242);
        withBodyIndex = false;
        const Battle everyEnemy = play(0, 0, speed, plan, 4242);
        EXPECT_GT(indexed.kills, 0);
        EXPECT_EQ(firstDifference(indexed, everyEnemy), -1);
    }
    Plan boss;
    boss.castSkills = true;
    boss.life = 10000.0f;
    boss.callEarly = true;
    boss.orders = {{5, tower_kind_archer}, {3, tower_kind_bomb}, {1, tower_kind_magician},
                   {0, tower_kind_cold},   {5, tower_kind_bowman}, {3, tower_kind_midbomb}};
    withBodyIndex = true;
    const Battle indexed = play(9, 0, 0, boss, 99);
    withBodyIndex = false;
    const Battle everyEnemy = play(9, 0, 0, boss, 99);
    EXPECT_EQ(indexed.won, 1);
    EXPECT_EQ(firstDifference(indexed, everyEnemy), -1);
}

// The same battle won at either speed, every order carried out.
TEST_F(WholeStageTest, BuiltTowersWinAtEitherSpeed) {
    const Plan plan = defence();
    for (int speed : {0, 1}) {
        SCOPED_TRACE(speed == 0 ? "normal speed" : "speed 1.5");
        const Battle battle = play(0, 0, speed, plan, 4242);
        EXPECT_EQ(battle.won, 1);
        EXPECT_GT(battle.life, 0.0f);
        EXPECT_EQ(battle.ordersDone, static_cast<int>(plan.orders.size()));
    }
}

}  // namespace
