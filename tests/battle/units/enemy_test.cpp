/*
 * Checks an enemy outside its path finding: the values and pictures it takes from the records, the
 * choice and pace of its animations, the hit-point bar, selection by tap and the ways it can die.
 * Most tests change a shared record or the frame cache, spawn an enemy on a free row and read its
 * fields; the change has to come before the spawn, which is when the enemy reads them. Two probe
 * classes replace the plain enemy where a test must see a skill check, a cast or the release.
 * These are built by hand with init, start and a push into the solver's list.
 */
#include "battle/units/enemy.h"

#include <algorithm>
#include <cmath>

#include "gamedata/enemy_data.h"
#include "gamedata/enemy_defense_data.h"
#include "gamedata/enemy_kind.h"
#include "platform/engine/animation.h"
#include "platform/engine/event_listener.h"
#include "tests/battle/units/enemy_fixture.h"

namespace enemy_test {
namespace {

// A plain enemy that reports its on-death skill checks and its release.
class DeathProbe : public Enemy_Default {
public:
    DeathProbe(bool* released_, std::vector<float>* skillChecks_) : released(released_), skillChecks(skillChecks_) {}
    // The enemy may be gone before the test looks, so the probe reports through pointers to the
    // test's own variables. Those are not owned here and must outlive the enemy.
    ~DeathProbe() override { *released = true; }
    // Records the skill timer: 1 marks a death-triggered skill.
    void checkSkill(float dt) override {
        (void)dt;
        // The base version is not called, so the record's death skill is noted but never carried
        // out.
        skillChecks->push_back(skillTimer);
    }
    bool* released;
    std::vector<float>* skillChecks;
};

class EnemyBaseTest : public EnemyTest {
protected:
    // Goes from the kind to its data and from the data's name to the sprite record. The result is
    // the shared record itself: a change shows in enemies spawned afterwards, not only in one.
    EnemySpriteData* record(int kind) {
        return manager->gameRawData->getEnemySpriteData(manager->gameRawData->getEnemyData(kind)->name);
    }
    // A spawn on a free row, walking right.
    Enemy* spawnOnRow(int kind, int group = 1) {
        // The grid is laid anew for each spawn, yet enemies from earlier calls stay usable, which
        // the tests with two or more enemies rely on.
        setGrid({"..........", "..........", ".........."}, {{9, 1}});
        return spawn(kind, {0, 1}, {{9, 1}}, group);
    }
    // A running counter, so a test compares the values before and after a death instead of
    // expecting a fixed number.
    int kills() const { return static_cast<int>(appData(9, 0)); }
};

// ---- set-up -----------------------------------------------------------------------------------

TEST_F(EnemyBaseTest, FootAndCollisionBoxFollowTheRecordAndTheMainPicture) {
    // A value of -1 means not given, and each value falls back on its own. The foot defaults to
    // half the picture's width and a height of 15, the box to the whole 64 x 56 picture. In the
    // third row the box starts at x = 2 and still takes the full width of 64.
    struct Case {
        float offX, offY, rectX, rectY, rectW, rectH;
        engine::Vec2 foot;
        engine::Rect box;
    } cases[] = {
        {32, 6, 16, 4, 32, 44.8f, {32, 6}, {16, 4, 32, 44.8f}},
        {-1, -1, -1, -1, -1, -1, {32, 15}, {0, 0, 64, 56}},
        {10, -1, 2, -1, -1, 20, {10, 15}, {2, 0, 64, 20}},
    };
    addFramesOf(enemy_kind_orc, 64, 56);
    for (const Case& c : cases) {
        EnemySpriteData* r = record(enemy_kind_orc);
        r->enemy_off_x = c.offX;
        r->enemy_off_y = c.offY;
        r->enemy_rect_x = c.rectX;
        r->enemy_rect_y = c.rectY;
        r->enemy_rect_w = c.rectW;
        r->enemy_rect_h = c.rectH;
        Enemy* enemy = spawnOnRow(enemy_kind_orc);
        ASSERT_NE(enemy, nullptr);
        EXPECT_EQ(enemy->sprite->getContentSize(), engine::Size(64, 56));
        EXPECT_EQ(enemy->footOffset, c.foot) << c.offX;
        EXPECT_EQ(enemy->collideRect, c.box) << c.rectW;
        // The foot stands on the cell centre plus the formation offset.
        const engine::Vec2 foot = enemy->cellCentre({0, 1}) + enemy->currentOffset;
        EXPECT_NEAR(enemy->getBasePointCenter().x, foot.x, 1e-3);
        EXPECT_NEAR(enemy->getBasePointCenter().y, foot.y, 1e-3);
    }
}

TEST_F(EnemyBaseTest, ZOrderFollowsTheFootLineAndLiftsSkyEnemies) {
    addFramesOf(enemy_kind_orc, 64, 56);
    addFramesOf(enemy_kind_bat, 72, 64);
    for (int kind : {enemy_kind_orc, enemy_kind_bat}) {
        Enemy* enemy = spawnOnRow(kind);
        ASSERT_NE(enemy, nullptr);
        const bool sky = enemy->enemyData->enemy_type == EnemyType_Sky;
        EXPECT_EQ(sky, kind == enemy_kind_bat);
        enemy->resetZorder();
        // The lower the foot on the screen, the higher the order, so nearer enemies cover those
        // behind. A foot at y = 300 gives 1748 on land and 1748 + 79 = 1827 in the sky. The cast
        // cuts off the fraction after the subtraction.
        EXPECT_EQ(enemy->sprite->getLocalZOrder(),
                  static_cast<int>(2048.0f - enemy->getBasePointCenter().y) + (sky ? 79 : 0));
    }
}

TEST_F(EnemyBaseTest, TheAnimationsTakeTheRecordsFramesAndDelaysAndSkipMissingFrames) {
    EnemySpriteData* r = record(enemy_kind_orc);
    r->eneym_run_frame_time = 0.05f;
    r->eneym_dead_frame_time = 0.0f;  // no time given
    addFramesOf(enemy_kind_orc, 64, 56);
    // Takes away one frame of run direction 3, so animation 3 must come out one frame shorter
    // instead of failing or holding a gap.
    engine::SpriteFrameCache::getInstance()->removeSpriteFrameByName("char/" + r->runFrames.frameNames[3][5] + ".webp");
    Enemy* enemy = spawnOnRow(enemy_kind_orc);
    ASSERT_NE(enemy, nullptr);
    for (int number = 0; number < 24; ++number) {
        // Numbers 0 to 7 are the run directions, 8 to 15 the death and 16 to 23 the skill
        // directions; number % 8 is the direction within its block. Number 13, for example, is
        // death direction 5.
        const _EnemyAniData& frames = number < 8 ? r->runFrames : number < 16 ? r->deadFrames : r->skillFrames;
        engine::Animation* animation = enemy->getAnimation(number);
        ASSERT_NE(animation, nullptr) << number;
        const size_t expected = static_cast<size_t>(frames.frameCount[number % 8]) - (number == 3 ? 1 : 0);
        EXPECT_EQ(animation->getFrames().size(), expected) << number;
    }
    EXPECT_FLOAT_EQ(enemy->frameDelays.at(0), 0.05f);
    // A record time of 0 is replaced by 0.1 s; the delays are kept in the order run, death, skill.
    EXPECT_FLOAT_EQ(enemy->frameDelays.at(1), 0.1f);
    EXPECT_FLOAT_EQ(enemy->frameDelays.at(2), r->eneym_skill_frame_time);
    EXPECT_EQ(enemy->getAnimation(24), nullptr) << "an orc has no entrance";
    EXPECT_EQ(enemy->getAnimation(27), nullptr) << "the rest is not built";
}

// The enemies of one look share its frame entries; a frame gone from the cache or a renamed
// frame in the record gives the next enemy the frames as they are now.
TEST_F(EnemyBaseTest, EnemiesOfALookShareItsFramesUntilTheFramesOrTheirNamesChange) {
    EnemySpriteData* r = record(enemy_kind_orc);
    addFramesOf(enemy_kind_orc, 64, 56);
    Enemy* first = spawnOnRow(enemy_kind_orc);
    Enemy* second = spawnOnRow(enemy_kind_orc);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Each enemy has an animation object of its own, but the frame entries inside are the same
    // objects, which the comparison of pointers shows.
    ASSERT_NE(first->getAnimation(0), second->getAnimation(0));
    EXPECT_EQ(first->getAnimation(0)->getFrames()[0], second->getAnimation(0)->getFrames()[0]);
    const size_t frames = first->getAnimation(0)->getFrames().size();
    ASSERT_GE(frames, 3u);

    engine::SpriteFrameCache::getInstance()->removeSpriteFrameByName("char/" + r->runFrames.frameNames[0][1] + ".webp");
    Enemy* third = spawnOnRow(enemy_kind_orc);
    ASSERT_NE(third, nullptr);
    // The new enemy gets the shorter list, while the first one keeps the frames it was built with.
    EXPECT_EQ(third->getAnimation(0)->getFrames().size(), frames - 1);
    EXPECT_EQ(first->getAnimation(0)->getFrames().size(), frames);

    const std::string name = r->runFrames.frameNames[0][0];
    // Frame 1 is still missing, so the third enemy runs 0, 2, 3 and so on. With the name of frame
    // 2 in place of frame 0, the fourth runs 2, 2, 3 and so on: the same length, but its first
    // picture is the third enemy's second.
    r->runFrames.frameNames[0][0] = r->runFrames.frameNames[0][2];
    Enemy* fourth = spawnOnRow(enemy_kind_orc);
    // The name is put back at once, before a failing assertion can leave the test with the shared
    // record changed.
    r->runFrames.frameNames[0][0] = name;
    ASSERT_NE(fourth, nullptr);
    ASSERT_EQ(fourth->getAnimation(0)->getFrames().size(), frames - 1);
    EXPECT_EQ(fourth->getAnimation(0)->getFrames()[0]->getSpriteFrame(),
              third->getAnimation(0)->getFrames()[1]->getSpriteFrame());
}

TEST_F(EnemyBaseTest, EntranceAnimationsByKind) {
    struct Case {
        int kind;
        std::vector<std::pair<const char*, int>> frames;  // side, count
        // The choice per facing counts from animation 24: 0 is the front entrance, 1 the left one
        // (25) and 2 the right one (26). Kinds with two sides show left for even facings and right
        // for odd ones.
        std::array<int, 8> choice;
    } cases[] = {
        {enemy_kind_bat, {{"front", 5}}, {0, 0, 0, 0, 0, 0, 0, 0}},
        {enemy_kind_orc_volcano, {{"front", 5}}, {0, 0, 0, 0, 0, 0, 0, 0}},
        {enemy_kind_middle_daemon, {{"front", 5}}, {0, 0, 0, 0, 0, 0, 0, 0}},
        {enemy_kind_skeleton, {{"left", 8}, {"right", 8}}, {1, 2, 1, 2, 1, 2, 1, 2}},
        {enemy_kind_small_yeti, {{"left", 9}, {"right", 9}}, {1, 2, 1, 2, 1, 2, 1, 2}},
    };
    for (const Case& c : cases) {
        addFramesOf(c.kind, 64, 64);
        const std::string header = record(c.kind)->enemy_img_header;
        // One frame more than the animation takes: it stops at its own count.
        for (const auto& [side, count] : c.frames) {
            for (int i = 0; i <= count; ++i)
                addFrame("char/" + header + "_start_" + side + std::to_string(i) + ".webp", 64, 64);
        }
        Enemy* enemy = spawnOnRow(c.kind);
        ASSERT_NE(enemy, nullptr);
        for (const auto& [side, count] : c.frames) {
            const int number = std::string(side) == "front" ? 24 : std::string(side) == "left" ? 25 : 26;
            ASSERT_NE(enemy->getAnimation(number), nullptr) << c.kind << side;
            EXPECT_EQ(enemy->getAnimation(number)->getFrames().size(), static_cast<size_t>(count)) << c.kind;
            EXPECT_FLOAT_EQ(enemy->getAnimation(number)->getDelayPerUnit(), 0.1f) << c.kind;
        }
        EXPECT_EQ(enemy->entranceChoice, c.choice) << c.kind;
        EXPECT_TRUE(enemy->oneShotRunning) << "the entrance plays at the start";
    }
}

// A damaged record whose frame-name prefix holds printf directives names frames with them as
// text; it never formats arguments that are not there.
TEST_F(EnemyBaseTest, APercentSignInTheFramePrefixIsPartOfTheNameOnly) {
    EnemySpriteData* r = record(enemy_kind_bat);
    // The name has to come through byte for byte: the frames registered below carry the same text,
    // and the entrance is only found if both agree.
    r->enemy_img_header = "en_%s%n%d_bat%";
    addFramesOf(enemy_kind_bat, 72, 64);
    for (int i = 0; i < 5; ++i) addFrame("char/en_%s%n%d_bat%_start_front" + std::to_string(i) + ".webp", 72, 64);
    Enemy* enemy = spawnOnRow(enemy_kind_bat);
    ASSERT_NE(enemy, nullptr);
    ASSERT_NE(enemy->getAnimation(24), nullptr);
    EXPECT_EQ(enemy->getAnimation(24)->getFrames().size(), 5u);
}

// ---- battle values ------------------------------------------------------------------------------

TEST_F(EnemyBaseTest, BattleValuesFromTheRecordsTheWaveAndTheMode) {
    // The wave's rate is added to the hit points: 0.5 gives 1.5 times the record's value. In these
    // rows the speed rises by 1.3 only where mode 2 meets mission 4; either of them alone leaves
    // it as it is.
    struct Case {
        int mode, mission;
        float hpRate;
        float speedFactor;
    } cases[] = {{0, 0, 0.0f, 1.0f}, {0, 4, 0.5f, 1.0f}, {2, 4, 0.25f, 1.3f}, {2, 3, 0.0f, 1.0f}, {1, 4, 1.0f, 1.0f}};
    for (const Case& c : cases) {
        PlayScene::m_gamemode = c.mode;
        solver->chmissionidx = c.mission;
        solver->hprate = c.hpRate;
        Enemy* enemy = spawnOnRow(enemy_kind_heavy_armor);
        ASSERT_NE(enemy, nullptr);
        const EnemyData& data = *enemy->enemyData;
        EXPECT_FLOAT_EQ(enemy->hitPoints, static_cast<float>(data.enemy_hp) * (1.0f + c.hpRate));
        EXPECT_FLOAT_EQ(enemy->maxHitPoints(), enemy->hitPoints);
        EXPECT_FLOAT_EQ(enemy->speed, static_cast<float>(data.enemy_speed) * c.speedFactor) << c.mode << c.mission;
        EXPECT_FLOAT_EQ(enemy->frameDistance, static_cast<float>(data.enemy_framePixel));
        EXPECT_EQ(enemy->hasSkill, data.enemy_skill != -1);
    }
    // The mode is static and would carry over into the tests that follow.
    PlayScene::m_gamemode = 0;
}

TEST_F(EnemyBaseTest, DefenceRatiosComeFromTheDefenceRowOrAreZero) {
    Enemy* enemy = spawnOnRow(enemy_kind_heavy_armor);
    ASSERT_NE(enemy, nullptr);
    const EnemyDefenseData* row = manager->gameRawData->getEnemyDefenseData(enemy->enemyData->enemy_defense_name);
    ASSERT_NE(row, nullptr);
    // The order of the nine values is part of what is checked, since the ratios are looked up by
    // position.
    const std::array<float, 9> expected = {row->archer_damage_value,   row->bomb_damage_value,
                                           row->magic_damage_value,    row->slow_damage_value,
                                           row->tower_speeddown_value, row->tower_poison_value,
                                           row->skill_damage_value,    row->skill_speeddown_value,
                                           row->skill_poison_value};
    EXPECT_EQ(enemy->defenceRatios, expected);
    // A row of zeros would look the same as a missing row, so the sample must hold at least one
    // other value.
    EXPECT_TRUE(std::any_of(expected.begin(), expected.end(), [](float v) { return v != 0.0f; }));

    // No row goes with 99. Running initData again must clear the nine ratios taken before, not
    // keep them.
    enemy->enemyData->enemy_defense_name = 99;
    enemy->initData(0);
    EXPECT_EQ(enemy->defenceRatios, (std::array<float, 9>{}));
}

TEST_F(EnemyBaseTest, InitDataResetsTheStateAndTurnsTheNeighbourOrderBySide) {
    Enemy* enemy = spawnOnRow(enemy_kind_orc);
    ASSERT_NE(enemy, nullptr);
    // Leaves traces of an earlier life in the enemy, so that the reset has something to clear.
    enemy->hitCount = 4;
    enemy->effectSlots[2].slowTime = 3;
    enemy->initData(3);
    EXPECT_EQ(enemy->state, 3);
    EXPECT_EQ(enemy->hitCount, 0);
    EXPECT_EQ(enemy->effectSlots[2].slowTime, 0.0f);
    EXPECT_TRUE(enemy->alive);
    // The eight neighbours follow each other round the cell, from (1, -1) to (1, 0), each once.
    // The order matters where two neighbours cost the same.
    const std::array<GridCell, 8> turned = {GridCell(1, -1), GridCell(0, -1), GridCell(-1, -1), GridCell(-1, 0),
                                            GridCell(-1, 1), GridCell(0, 1),  GridCell(1, 1),   GridCell(1, 0)};
    EXPECT_EQ(enemy->neighbourOrder, turned);
}

// ---- states and animations ----------------------------------------------------------------------

TEST_F(EnemyBaseTest, FacingAndAnimationNumbers) {
    EnemySpriteData* r = record(enemy_kind_skeleton);
    // Each facing shows another direction's frames, so the map is seen to be applied.
    for (int f = 0; f < 8; ++f) {
        r->runFrames.dirIndex[f] = 7 - f;
        r->deadFrames.dirIndex[f] = (f + 1) % 8;
        r->skillFrames.dirIndex[f] = (f + 2) % 8;
    }
    Enemy* enemy = spawnOnRow(enemy_kind_skeleton);
    ASSERT_NE(enemy, nullptr);
    // The eight unit steps have a facing each. A step of zero, or one such as (2, 0) that is no
    // unit step, falls back to facing 0.
    struct Case {
        engine::Vec2 step;
        int facing;
    } cases[] = {{{0, -1}, 0}, {{0, 1}, 1},   {{-1, 0}, 2}, {{1, 0}, 3}, {{-1, -1}, 4},
                 {{1, -1}, 5}, {{-1, 1}, 6}, {{1, 1}, 7},  {{0, 0}, 0}, {{2, 0}, 0}};
    for (const Case& c : cases) {
        enemy->stepDir = c.step;
        EXPECT_EQ(enemy->getCharDir(), c.facing) << c.step.x << "," << c.step.y;
        const int f = c.facing;
        // Run, death and skill go through the record's direction map, the entrance only through
        // odd or even. Facing 3 gives 7 - 3 = 4, 8 + 4 = 12, 16 + 5 = 21 and 26; state 3 always
        // gives 27, a number for which no animation is built.
        const int expected[5] = {7 - f, 8 + (f + 1) % 8, 16 + (f + 2) % 8, 27, f % 2 ? 26 : 25};
        for (int state = 0; state < 5; ++state) {
            enemy->state = state;
            EXPECT_EQ(enemy->getAniIndex(), expected[state]) << "facing " << f << " state " << state;
        }
    }
}

TEST_F(EnemyBaseTest, RunFramesFollowTheDistanceWalkedNotTheTime) {
    addFramesOf(enemy_kind_orc, 64, 56);
    Enemy* enemy = spawnOnRow(enemy_kind_orc);
    ASSERT_NE(enemy, nullptr);
    enemy->frameDistance = 4.0f;
    enemy->stepDir = engine::Vec2(1, 0);
    auto shows = [&](int frame) {
        engine::Animation* run = enemy->getAnimation(enemy->aniIndex);
        return run && enemy->sprite->isFrameDisplayed(run->getFrames().at(static_cast<size_t>(frame))->getSpriteFrame());
    };
    // The distance left over is carried on: 3 + 2 = 5 shows the next frame and keeps 1, then 1 +
    // 12 = 13 passes three more and keeps 1 again. The limit itself is not enough, since a frame
    // changes only above 4.
    struct Step {
        float dist, dt;
        int frame;
    } steps[] = {
        {0, 0, 0},       // a new animation number: frame 0
        {3, 10, 0},      // long, but short of a frame's distance
        {2, 0, 1},       // 5 > 4
        {0, 100, 1},     // time alone shows nothing new
        {12, 0, 4},      // 13: three more frames
        {16.5f, 0, 0},   // 17.5: four more, past the last of eight
    };
    for (const Step& s : steps) {
        enemy->runAni(0, s.dist, s.dt);
        EXPECT_EQ(enemy->runFrame, s.frame) << s.dist;
        EXPECT_TRUE(shows(s.frame)) << s.dist;
    }
    // Another facing starts its own animation from the start.
    enemy->runAni(0, 3, 0);
    // The step before brought 1.5 + 3 = 4.5, so frame 1 with 0.5 left over. The new facing drops
    // both, and the 3 of its own first call as well.
    enemy->stepDir = engine::Vec2(0, 1);
    enemy->runAni(0, 3, 0);
    EXPECT_EQ(enemy->runFrame, 0);
    EXPECT_EQ(enemy->frameDistanceAccumulator, 0.0f);
    EXPECT_TRUE(shows(0));
}

TEST_F(EnemyBaseTest, OneShotAnimationsPlayFasterAtTheFastGameSpeed) {
    struct Case {
        int speedIndex;
        float entrance;  // 5 frames of 0.1 s
        float death;     // 6 frames of 0.08 s
    } cases[] = {{0, 0.5f, 0.48f}, {1, 0.5f / 1.5f, 0.48f / 1.5f}};
    for (const Case& c : cases) {
        // Set before the spawn, because the entrance starts there and takes its pace from the game
        // speed. Index 1 plays 1.5 times as fast: 0.5 s becomes about 0.33 s, and the death's 0.48
        // s becomes 0.32 s.
        solver->speedIndex = c.speedIndex;
        EnemySpriteData* r = record(enemy_kind_bat);
        r->eneym_dead_frame_time = 0.08f;
        addFramesOf(enemy_kind_bat, 72, 64);
        for (int i = 0; i < 5; ++i) addFrame("char/" + r->enemy_img_header + "_start_front" + std::to_string(i) + ".webp", 72, 64);
        Enemy* enemy = spawnOnRow(enemy_kind_bat);
        ASSERT_NE(enemy, nullptr);
        float t = 0;
        // The bound of 2 s ends the loop if the animation never does; the check of the time then
        // fails instead of the test hanging.
        while (enemy->oneShotRunning && t < 2) {
            run(0.01f);
            t += 0.01f;
        }
        EXPECT_NEAR(t, c.entrance, 0.015f) << c.speedIndex;

        solver->removeEnemy(enemy);
        // Removal takes two calls: after removeEnemy, it is checkEnemy that moves the enemy to the
        // dying list, where it stays until its death animation has ended.
        solver->checkEnemy();
        ASSERT_EQ(solver->enemyDieList.size(), 1u);
        t = 0;
        while (!solver->enemyDieList.empty() && t < 2) {
            run(0.01f);
            t += 0.01f;
        }
        EXPECT_NEAR(t, c.death, 0.015f) << c.speedIndex;
    }
}

// A plain enemy that reports its cast: when the skill fires and how long its effect shows.
class CastProbe : public Enemy_Default {
public:
    // Keeps the duration instead of showing the effect; the test expects one entry per cast.
    void runSkillEffectAni(float duration) override { effectDurations.push_back(duration); }
    // Ends the cast through otherAniEnd, after which the enemy must no longer count as casting.
    void runSkill() override {
        ++skillsRun;
        otherAniEnd();
    }
    std::vector<float> effectDurations;
    int skillsRun = 0;
};

TEST_F(EnemyBaseTest, ACastPlaysItsAnimationOnceThenFiresOrFiresAtOnceWithoutOne) {
    // Six frames of 0.1 s fire after 0.6 s, or after 0.4 s at 1.5 times the speed. Without frames
    // there is nothing to wait for, and the skill fires inside the runAni call itself.
    struct Case {
        int speedIndex;
        bool animation;
        float fires;  // seconds after the cast starts
    } cases[] = {{0, true, 0.6f}, {1, true, 0.4f}, {0, false, 0.0f}};
    setGrid({"..........", "..........", ".........."}, {{9, 1}});
    for (const Case& c : cases) {
        solver->speedIndex = c.speedIndex;
        // The last row takes skill frames away, so every row starts from an empty cache and a full
        // set of frames.
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
        addFramesOf(enemy_kind_orc, 64, 56);
        EnemySpriteData* r = record(enemy_kind_orc);
        r->eneym_skill_frame_time = 0.1f;
        if (!c.animation) {
            for (const auto& names : r->skillFrames.frameNames)
                for (const std::string& name : names)
                    engine::SpriteFrameCache::getInstance()->removeSpriteFrameByName("char/" + name + ".webp");
        }
        // The solver would create its own class of enemy, so the probe goes through the same
        // stages by hand: init, start, then the list.
        auto* enemy = new CastProbe();
        SquadData squad;
        squad.goals.push_back(engine::Vec2(9, 1));
        enemy->init(enemy_kind_orc, 0, solver, &squad, &solver->grid, &solver->pathMap, sceneOf(solver)->unitLayer);
        enemy->start(0, kCell, 0);
        solver->enemyList.push_back(enemy);
        enemy->runAni(2, 0, 0);
        EXPECT_EQ(enemy->casting, c.animation);
        // Six frames of 0.1 s, divided by the game speed; without frames the record's delay.
        ASSERT_EQ(enemy->effectDurations.size(), 1u);
        EXPECT_FLOAT_EQ(enemy->effectDurations[0], c.animation ? c.fires : 0.1f);
        const GridCell before = enemy->cell;
        const engine::Vec2 at = enemy->sprite->getPosition();
        float t = 0;
        while (enemy->skillsRun == 0 && t < 2) {
            // The walk is called with a real distance on purpose: neither the sprite nor the cell
            // may change before the skill has fired. In the row without an animation the skill has
            // already run, and the loop is skipped.
            enemy->onMove(StageSolver::kFixedStep, 5.0f);  // a cast holds the walk
            EXPECT_EQ(enemy->sprite->getPosition(), at);
            run(0.01f);
            t += 0.01f;
        }
        EXPECT_EQ(enemy->skillsRun, 1);
        EXPECT_NEAR(t, c.fires, 0.015f) << c.speedIndex << c.animation;
        EXPECT_FALSE(enemy->casting);
        EXPECT_EQ(enemy->cell, before);
        enemy->alive = false;
    }
}

// ---- hit-point bar ------------------------------------------------------------------------------

TEST_F(EnemyBaseTest, TheHitPointBarShowsTheRatioTintedRedBelowAFifth) {
    addFrame("game/hp_bar_largebg.webp", 104, 10);
    addFrame("common/hp_bar_large0.webp", 100, 6);
    addFrame("common/hp_bar_large1.webp", 100, 6);
    addFramesOf(enemy_kind_orc, 64, 56);
    solver->hprate = 1.0f;  // the maximum counts the wave's rate
    Enemy* enemy = spawnOnRow(enemy_kind_orc);
    ASSERT_NE(enemy, nullptr);
    ASSERT_NE(enemy->hpBarBack, nullptr);
    ASSERT_NE(enemy->hpBarFill, nullptr);
    ASSERT_NE(enemy->hpBarPoison, nullptr);
    EXPECT_EQ(enemy->hpBarBack->getParent(), enemy->sprite);
    // The bar sits 2 above the 56 high picture, over the foot and not over the picture's middle.
    // It is scaled to half the width of the collision box, measured against a fill 100 wide.
    EXPECT_EQ(enemy->hpBarBack->getPosition(), engine::Vec2(enemy->footOffset.x, 58));
    EXPECT_FLOAT_EQ(enemy->hpBarBack->getScaleX(), enemy->collideRect.size.width * 0.5f / 100.0f);
    // At full hit points the background hides, and with it the fill, its child, even though the
    // fill's own flag stays on.
    EXPECT_FALSE(enemy->hpBarBack->isVisible());
    EXPECT_TRUE(enemy->hpBarFill->isVisible());
    EXPECT_FALSE(enemy->hpBarPoison->isVisible());

    const float maximum = static_cast<float>(enemy->enemyData->enemy_hp) * 2.0f;
    // The width is the ratio times the 100 of the fill picture, and a negative ratio is held at 0.
    // Exactly 0.2 is still white: only a ratio below a fifth turns red.
    struct Case {
        float ratio;
        float width;
        bool red, background;
    } cases[] = {{1.0f, 100, false, false}, {0.5f, 50, false, true}, {0.2f, 20, false, true},
                 {0.1f, 10, true, true},    {-0.5f, 0, true, true}};
    for (const Case& c : cases) {
        enemy->hitPoints = maximum * c.ratio;
        enemy->refreshState();
        // Both fills are kept up to date, also the poison one that is hidden, so a change from one
        // to the other shows the right width at once.
        for (engine::Sprite* fill : {enemy->hpBarFill, enemy->hpBarPoison}) {
            EXPECT_NEAR(fill->getTextureRect().size.width, c.width, 1e-3) << c.ratio;
            EXPECT_EQ(fill->getTextureRect().size.height, 6.0f);
            if (c.ratio < 1.0f) {
                EXPECT_EQ(fill->getColor(), c.red ? engine::Color3B(255, 0, 0) : engine::Color3B(255, 255, 255))
                    << c.ratio;
            }
        }
        EXPECT_EQ(enemy->hpBarBack->isVisible(), c.background) << c.ratio;
    }
}

// ---- selection --------------------------------------------------------------------------------

TEST_F(EnemyBaseTest, ATapSelectsByTheClickProtocolButNotWhileAPlayerSkillWaits) {
    Enemy* enemy = spawnOnRow(enemy_kind_orc);
    ASSERT_NE(enemy, nullptr);
    engine::EventListenerTouchAllAtOnce* listener = sceneOf(solver)->getTouchListener();
    ASSERT_NE(listener, nullptr);
    PlayScene* screen = sceneOf(solver);
    // A press is taken if the listener is on, the point is inside and no armed skill waits in a
    // running battle. With the battle paused an armed skill does not block it, except at step 13
    // of the tutorial. A move is accepted even with a skill armed, and an id outside the three
    // known ones is refused.
    struct Case {
        bool listenerOn, inside, running, skillArmed;
        tagCLICK_EVENT_ID id;
        bool answer;
        int tutorStep = -1;  // tutorial 0 running at this step; -1 none
    } cases[] = {
        {true, true, true, false, CLICK_EVENT_BEGAN, true},   {true, true, true, true, CLICK_EVENT_BEGAN, false},
        {true, true, false, true, CLICK_EVENT_BEGAN, true},   {false, true, true, false, CLICK_EVENT_BEGAN, false},
        {true, false, true, false, CLICK_EVENT_BEGAN, false}, {true, true, true, true, CLICK_EVENT_MOVED, true},
        {false, true, true, false, CLICK_EVENT_ENDED, false}, {true, false, true, false, CLICK_EVENT_ENDED, false},
        {true, true, true, false, static_cast<tagCLICK_EVENT_ID>(3), false},
        // The tutorial pauses the battle and points at an enemy for the fireball's target: the
        // tap goes to the map; at its other steps a paused battle's enemy takes it.
        {true, true, false, true, CLICK_EVENT_BEGAN, false, 13}, {true, true, false, true, CLICK_EVENT_BEGAN, true, 12},
        {true, true, false, false, CLICK_EVENT_BEGAN, true, 13},
    };
    for (const Case& c : cases) {
        // A step of -1 stands for no tutorial, so both fields are set in every row and nothing is
        // carried over from the row before.
        screen->tutorRunning = c.tutorStep >= 0;
        screen->tutorMode = 0;
        screen->tutorStep = c.tutorStep < 0 ? 0 : c.tutorStep;
        listener->setEnabled(c.listenerOn);
        solver->running = c.running;
        solver->skillArmed = c.skillArmed;
        EXPECT_EQ(enemy->OnClick_enemy(enemy->sprite, nullptr, c.id, 0, c.inside), c.answer)
            << c.listenerOn << c.inside << c.running << c.skillArmed << c.id << " step " << c.tutorStep;
        // No row may select: a selection needs a release inside the enemy with the listener on,
        // and none of them has that.
        EXPECT_EQ(solver->selectedEnemy, nullptr);
    }
    screen->tutorRunning = false;
    listener->setEnabled(true);
    solver->skillArmed = 0;
}

TEST_F(EnemyBaseTest, TheSelectedEnemyCarriesTheMarkerAndASecondTapMovesIt) {
    addFrame("game/monsterselect.webp", 64, 24);
    addFramesOf(enemy_kind_orc, 64, 56);
    addFramesOf(enemy_kind_boss_1, 160, 128);
    Enemy* orc = spawnOnRow(enemy_kind_orc);
    Enemy* boss = spawnOnRow(enemy_kind_boss_1);
    ASSERT_NE(orc, nullptr);
    ASSERT_NE(boss, nullptr);
    // The release, not the press, makes the selection and adds the marker to the enemy's sprite.
    EXPECT_TRUE(orc->OnClick_enemy(orc->sprite, nullptr, CLICK_EVENT_ENDED, 0, true));
    EXPECT_EQ(solver->selectedEnemy, orc);
    engine::Node* marker = orc->sprite->getChildByTag(Enemy::kMarkerTag);
    ASSERT_NE(marker, nullptr);
    // 32 / 64 x 0.5 is below the least scale.
    EXPECT_FLOAT_EQ(marker->getScaleX(), 0.3f);
    EXPECT_EQ(marker->getLocalZOrder(), -1);
    EXPECT_EQ(marker->getPosition(), engine::Vec2(orc->footOffset.x, 56));

    // Selecting the boss must also take the marker off the orc, as only one enemy can be selected.
    // The boss's box is 80 wide, so the scale is 80 / 64 x 0.5 = 0.625, above the least scale.
    EXPECT_TRUE(boss->OnClick_enemy(boss->sprite, nullptr, CLICK_EVENT_ENDED, 0, true));
    EXPECT_EQ(solver->selectedEnemy, boss);
    EXPECT_EQ(orc->sprite->getChildByTag(Enemy::kMarkerTag), nullptr);
    ASSERT_NE(boss->sprite->getChildByTag(Enemy::kMarkerTag), nullptr);
    EXPECT_FLOAT_EQ(boss->sprite->getChildByTag(Enemy::kMarkerTag)->getScaleX(), 80.0f / 64.0f * 0.5f);
}

// ---- death --------------------------------------------------------------------------------------

TEST_F(EnemyBaseTest, DeathPaths) {
    enum Path { kKilled, kAtGoal, kRemovedByRetry };
    // Only a kill counts and fires the death skill, with or without an animation. Only a kill with
    // death frames delays the release; an enemy at the goal or removed by a retry goes at once,
    // even if it has frames.
    struct Case {
        Path path;
        bool deathAnimation;
        int kills;
        bool waitsForTheAnimation;
        bool deathSkill;
    } cases[] = {
        {kKilled, true, 1, true, true},          {kKilled, false, 1, false, true},
        {kAtGoal, true, 0, false, false},        {kAtGoal, false, 0, false, false},
        {kRemovedByRetry, true, 0, false, false}, {kRemovedByRetry, false, 0, false, false},
    };
    setGrid({"..........", "..........", ".........."}, {{9, 1}});
    for (const Case& c : cases) {
        const std::string label = std::to_string(c.path) + (c.deathAnimation ? " animated" : " still");
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
        addFramesOf(enemy_kind_orc, 64, 56);
        if (!c.deathAnimation) {
            for (const auto& names : record(enemy_kind_orc)->deadFrames.frameNames)
                for (const std::string& name : names) engine::SpriteFrameCache::getInstance()->removeSpriteFrameByName("char/" + name + ".webp");
        }
        EnemyData* data = manager->gameRawData->getEnemyData(enemy_kind_orc);
        // Gives the kind a skill triggered by death, so that every path has one it could fire and
        // its absence means something.
        data->enemy_skill = EnemySkill_Recall;
        data->enemy_trigger = EnemyTrigger_Die;

        bool released = false;
        std::vector<float> skillChecks;
        // Built by hand, as the solver would not create the probe. The flag and the list belong to
        // this pass of the loop, and the enemy is released before the pass ends.
        auto* enemy = new DeathProbe(&released, &skillChecks);
        SquadData squad;
        squad.goals.push_back(engine::Vec2(9, 1));
        solver->spawnFormation.clear();
        solver->spawnFormation.unitCount = 1;
        enemy->init(enemy_kind_orc, 0, solver, &squad, &solver->grid, &solver->pathMap, sceneOf(solver)->unitLayer);
        enemy->start(0, kCell, 0);
        solver->enemyList.push_back(enemy);
        // Drops the pool's reference. With it still held, the enemy would outlive its removal and
        // the release flag would say nothing about the path taken.
        engine::ReleasePool::instance().drain();  // the list holds the last reference
        ASSERT_FALSE(released);
        // Selected: every end deselects it first.
        solver->selectedEnemy = enemy;
        enemy->setMainTarget(true);
        // Empties the log after the set-up, so the one sound counted below is the sound of the
        // death.
        audio::AudioEngine::getInstance()->clearCallLog();
        const int killsBefore = kills();

        switch (c.path) {
            case kKilled:
                solver->removeEnemy(enemy);
                solver->checkEnemy();
                break;
            case kAtGoal:
                // This flag is what tells an escape from a kill: the two calls that follow are the
                // same in both paths. It has to be set before them.
                enemy->reachedGoal = true;
                solver->removeEnemy(enemy);
                solver->checkEnemy();
                break;
            case kRemovedByRetry: solver->removeAllEnemy(); break;
        }
        EXPECT_EQ(solver->selectedEnemy, nullptr) << label;
        EXPECT_EQ(kills() - killsBefore, c.kills) << label;
        const std::vector<std::string> played = sounds();
        ASSERT_EQ(played.size(), 1u) << label;
        EXPECT_NE(played[0].find("mon_die_0_1_3_4_5_17_18_20_22_23_29_30_31"), std::string::npos) << label;
        // From here on the enemy may be deleted. Its fields are read only in the branch where the
        // animation still keeps it alive in memory.
        EXPECT_EQ(released, !c.waitsForTheAnimation) << label;
        if (c.waitsForTheAnimation) {
            EXPECT_FALSE(enemy->alive);
            EXPECT_TRUE(skillChecks.empty()) << "the death skill waits for the animation's end";
            EXPECT_EQ(solver->enemyDieList.size(), 1u);
            // Up to 200 steps of 0.01 s give the animation 2 s to end. The loop stops as soon as
            // the destructor has set the flag.
            for (int i = 0; i < 200 && !released; ++i) run(0.01f);
            EXPECT_TRUE(released) << label;
        }
        EXPECT_TRUE(solver->enemyDieList.empty()) << label;
        // One check with the timer at 1 marks the death skill. For the other paths the list must
        // be empty, so not even an ordinary check has run.
        EXPECT_EQ(skillChecks, c.deathSkill ? std::vector<float>{1.0f} : std::vector<float>{}) << label;
    }
}

}  // namespace
}  // namespace enemy_test
