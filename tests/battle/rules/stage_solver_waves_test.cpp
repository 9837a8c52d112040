// Waves and spawning: the wave entries of the packed content in every mode and level, and small
// wave entries of the tests' own on the packed stages and maps: the wave clock, the early call,
// the release of squads, the end of the battle, boss stages, the endless refill and the
// entries that cannot be used.

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <set>
#include <sstream>

#include "app/var_list.h"
#include "battle/rules/stage_container.h"
#include "gamedata/tower_hero_stone_remove_lv_up_data.h"
#include "platform/engine/label.h"
#include "tests/battle/rules/stage_solver_fixture.h"

namespace {

using solver_test::RecordingScene;
using solver_test::SolverTest;
using solver_test::TestEnemy;

// Builders of the wave-entry JSON.
std::string group(const std::string& unit, int delay = 0, int order = 0, const std::string& goals = "[]",
                  const std::string& blocks = "[]") {
    // The goals and blocks arguments go into the text unquoted, so each must be complete JSON,
    // such as [0,2]; the unit name is quoted here but not escaped.
    std::ostringstream s;
    s << R"({"Order":)" << order << R"(,"Goals":)" << goals << R"(,"RoadBlocks":)" << blocks << R"(,"unit":")" << unit
      << R"(","Delay":)" << delay << "}";
    return s.str();
}

// The groups are pasted in as given, so a test can mix the output of group() with a group written
// by hand, as the platoon case further down does. No comma goes before the first one, and an empty
// list gives an empty Enemies array.
std::string point(int pos, const std::vector<std::string>& groups) {
    std::string s = R"({"Pos":)" + std::to_string(pos) + R"(,"Enemies":[)";
    for (size_t i = 0; i < groups.size(); ++i) s += (i ? "," : "") + groups[i];
    return s + "]}";
}

// The number matters beyond naming: a mode plays the waves whose No lies in its start to end
// range. The delay is in seconds, reward is the base of the early-call bonus in battle resource,
// and rewardGold is the gold added to the save when the wave starts.
std::string wave(int no, int delay, int reward, const std::vector<std::string>& points, int rewardGold = 0) {
    std::ostringstream s;
    s << R"({"No":)" << no << R"(,"ID":"w)" << no << R"(","Delay":)" << delay << R"(,"Reward":)" << reward
      << R"(,"RewardGold":)" << rewardGold << R"(,"Points":[)";
    for (size_t i = 0; i < points.size(); ++i) s << (i ? "," : "") << points[i];
    s << "]}";
    return s.str();
}

// One mode block per level, stage and challenge, all with the same values.
std::string entry(const std::vector<std::string>& waves, const std::string& modeExtra = "") {
    // Since modeExtra lands inside each mode object right after the resource value, it must be
    // empty or begin with a comma. The fixed range 1 to 99 takes in the waves these tests number
    // from 1, while a wave numbered 100 falls outside it and leaves the mode with nothing to play.
    std::string modes;
    for (const char* name : {"game_level_easy", "game_level_normal", "game_level_hard", "game_level_challenge_easy",
                             "game_level_challenge_normal", "game_level_challenge_hard"}) {
        if (!modes.empty()) modes += ",";
        modes += std::string(R"({"name":")") + name +
                 R"(","start":1,"end":99,"life":20,"mana":40,"resource":300)" + modeExtra + "}";
    }
    std::string s = R"({"Modes":[)" + modes + R"(],"Waves":[)";
    for (size_t i = 0; i < waves.size(); ++i) s += (i ? "," : "") + waves[i];
    return s + "]}";
}

// Adds to the shared solver fixture a way to put one wave entry at a chosen place and a way to
// measure time in solver steps. Sixty steps make one second of battle, so a delay of 5 s is
// expected to take about 300 steps.
class WavesTest : public SolverTest {
protected:
    // The test's entry as wave entry `number` (1-based); the entries before it are empty.
    void useEntry(const std::string& json, int number = 1) {
        // The wave file is read by position, so number 5 needs four empty entries ahead of the
        // real one. The number must be at least 1, and the file has to be written before the
        // battle is loaded.
        std::vector<std::string> entries(static_cast<size_t>(number - 1), "{}");
        entries.push_back(json);
        writeWaves(entries);
    }

    // Steps until the predicate holds; the number of steps taken, or -1 after `limit`.
    template <class Pred>
    static int stepUntil(StageSolver* solver, Pred pred, int limit = 100000) {
        // The predicate is tested only after a step, so one that already holds still costs a step
        // and returns 1. Tests that compare the count with a delay therefore start from a state
        // where it does not hold yet.
        for (int i = 1; i <= limit; ++i) {
            steps(solver, 1);
            if (pred()) return i;
        }
        return -1;
    }
};

TEST_F(WavesTest, PackedStagesLoadInEveryModeAndLevel) {
    // Every stage and endless map once, and every level of every mode.
    std::vector<std::array<int, 3>> battles;
    // The level cycles with the stage number, which touches each level without running every
    // pairing: 25 stages, 5 maps and 3 levels of mode 2 give 33 battles.
    for (int stage = 0; stage < 25; ++stage) battles.push_back({0, stage, stage % 3});
    for (int map = 0; map < 5; ++map) battles.push_back({1, map, map % 3});
    // Picks stages 3, 9 and 15 for levels 0, 1 and 2.
    for (int level = 0; level < 3; ++level) battles.push_back({2, 6 * level + 3, level});
    for (const auto& [mode, stage, level] : battles) {
        SCOPED_TRACE(testing::Message() << "mode " << mode << " stage " << stage << " level " << level);
        StageSolver* solver = startBattle(mode, stage, level);
        EXPECT_EQ(solver->waveTotal, 10);
        EXPECT_EQ(static_cast<int>(solver->waveList.size()), solver->waveTotal);
        EXPECT_GT(solver->stageData->getLife(), 0.0f);
        EXPECT_EQ(solver->stageData->getLife(), solver->stageData->getInitLife());
        EXPECT_EQ(solver->stageData->getResource(), solver->stageData->getInitResource());
        int no = 0;
        for (const WaveData* w : solver->waveList) {
            // Starting from 0, this demands strictly rising numbers with the first at least 1, so
            // duplicates and unsorted waves both fail.
            EXPECT_GT(w->No, no);
            no = w->No;
            for (const PointWave* p : w->points) EXPECT_FALSE(p->squads.empty());
        }
        EXPECT_FALSE(solver->pathMap.empty());
        EXPECT_TRUE(sceneOf(solver)->isScheduled(&PlayScene::onBattleTimer));
        dropScenes();
    }
}

// Plays a packed stage to its end: every wave called as soon as it may be, every enemy killed
// at once.
TEST_F(WavesTest, PackedStageIsWonOnceEveryWaveSpawnedAndNoEnemyIsLeft) {
    // Both speed settings must lead to the same result. The speed is set before the battle starts
    // because the solver is expected to have taken it over by then.
    for (int speed : {0, 1}) {
        SCOPED_TRACE(speed);
        manager->setGameSpeed(speed);
        StageSolver* solver = startBattle(0, 1, 1);
        ASSERT_EQ(solver->speedIndex, speed);
        solver->stageWaveStart(243, 687);
        int calls = 0;
        // The cap keeps a battle that never finishes from hanging the run; the check of ended
        // after the loop then reports it.
        while (!solver->ended && calls < 100000) {
            solver->stageSolverTimer(0.02f);
            killAll(solver);
            // The next wave is called only while its delay is still running. The null check comes
            // first because there may be no current wave, for example once the last one has been
            // spawned.
            if (solver->getNowWaveData() && solver->waveClock < solver->getNowWaveData()->Delay) {
                solver->stageWaveStart(243, 687);
            }
            ++calls;
        }
        EXPECT_EQ(solver->ended, 1);
        EXPECT_EQ(solver->won, 1);
        EXPECT_EQ(solver->waveCounter, solver->waveTotal);
        EXPECT_EQ(solver->gameData->state, GameData::State_Over);
        EXPECT_EQ(sceneOf(solver)->notices.stageEvents, 1);
    }
}

TEST_F(WavesTest, FirstWaveWaitsForTheCallWithAFullGauge) {
    useEntry(entry({wave(1, 10, 50, {point(0, {group("sq_orc_1")})})}));
    StageSolver* solver = startBattle();
    // 600 steps are 10 s, as long as the wave's own delay, and still nothing may spawn: the first
    // wave does not start by time alone. The clock has to read exactly 10, which gives the full
    // gauge of 1.
    steps(solver, 600);
    EXPECT_TRUE(solver->enemyList.empty());
    EXPECT_EQ(solver->waveClock, 10.0f);
    EXPECT_EQ(sceneOf(solver)->notices.waveInfo.back(), 1.0f);
    const float gold = solver->stageData->getResource();
    solver->stageWaveStart(243, 687);
    // The point kept for the call lies 50 below the given one: 687 - 50 = 637.
    EXPECT_EQ(solver->earlyCallPoint, engine::Vec2(243, 637));
    steps(solver, 1);
    // The first call pays nothing: the clock already stood at the wave's delay.
    EXPECT_EQ(solver->stageData->getResource(), gold);
    EXPECT_EQ(solver->waveCounter, 1);
    EXPECT_EQ(solver->enemyList.size(), 1u);
    // Once the wave has started, the routes shown ahead of it must be gone.
    EXPECT_TRUE(solver->routeDisplay.getRoutes().empty());
}

TEST_F(WavesTest, EarlyCallPaysTheRewardShareOfTheRemainingWindow) {
    // With a reward of 60 the values fit reward x remaining / window, where the window is 30 s for
    // a delay of 40 and 20 s for a delay of 20: 60 x 12 / 30 = 24 and 60 x 5 / 20 = 15. With 35 s
    // left the call comes before the window opens and pays nothing.
    struct Case {
        int delay;
        float remaining;
        float bonus;
    } cases[] = {{40, 12, 24}, {40, 35, 0}, {20, 5, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "delay " << c.delay << " remaining " << c.remaining);
        // The first wave has no delay and no reward, so it is out of the way after two steps and
        // any change in resource measured later comes from the second wave.
        useEntry(entry({wave(1, 0, 0, {point(0, {group("sq_orc_1")})}),
                        wave(2, c.delay, 60, {point(0, {group("sq_orc_1")})})}));
        StageSolver* solver = startBattle();
        solver->stageWaveStart(243, 687);
        steps(solver, 2);
        ASSERT_EQ(solver->getNowWaveData(), solver->waveList.back());
        // The step that handles the call also moves the clock, so one step is taken off in
        // advance. The extra 0.001 s leaves slightly more than the intended time: 12.001 s pays
        // about 24.002, which still cuts down to 24 for the label, whereas a rounding error below
        // 24 would show 23.
        solver->waveClock = static_cast<float>(c.delay) - c.remaining - StageSolver::kFixedStep - 0.001f;
        const float gold = solver->stageData->getResource();
        const float earlyCalls = appData(9, 8);
        solver->stageWaveStart(500, 400);
        steps(solver, 1);
        EXPECT_NEAR(solver->stageData->getResource() - gold, c.bonus, 0.02);
        EXPECT_EQ(solver->waveCounter, 2);
        // The statistic counts only calls that paid something; a call made too early starts the
        // wave but leaves the count as it was.
        EXPECT_EQ(appData(9, 8), earlyCalls + (c.bonus > 0 ? 1 : 0));
        engine::Node* label = sceneOf(solver)->earlyBonusLabel;
        EXPECT_EQ(label->isVisible(), c.bonus > 0);
        if (c.bonus > 0) {
            // The label sits 45 above the stored call point, which is itself 50 below the given
            // one: 400 - 50 + 45 = 395.
            EXPECT_EQ(label->getPosition(), engine::Vec2(500, 350 + 45));
            EXPECT_EQ(dynamic_cast<engine::Label*>(label->getChildren().at(0))->getString(),
                      "+" + std::to_string(static_cast<int>(c.bonus)));
        }
        dropScenes();
    }
}

TEST_F(WavesTest, SquadsOfAPointLeaveOneAtATimeInOrder) {
    // The groups are listed out of order on purpose, 2, 1, 3, so the test fails if squads leave in
    // file order instead of by their Order value.
    useEntry(entry({wave(1, 0, 0,
                         {point(0, {group("sq_orc_royal_1", 5, 2), group("sq_orc_1", 0, 1), group("sq_orc_2", 0, 3)})})}));
    StageSolver* solver = startBattle();
    solver->stageWaveStart(243, 687);
    steps(solver, 1);
    ASSERT_EQ(solver->enemyList.size(), 1u);
    EXPECT_EQ(solver->enemyList.back()->kind, enemy_kind_orc);
    // The royal orc of order 2 leaves 5 s after the first squad; the two orcs of order 3 at once
    // after it, in one step.
    const int waited = stepUntil(solver, [&] { return solver->enemyList.size() == 2; });
    EXPECT_NEAR(waited, 300, 1);
    EXPECT_EQ(solver->enemyList.back()->kind, enemy_kind_orc_royal);
    steps(solver, 1);
    EXPECT_EQ(solver->enemyList.size(), 4u);
    // The formation still describes the squad released last, the pair of sq_orc_2.
    EXPECT_EQ(solver->spawnFormation.unitCount, 2);
}

TEST_F(WavesTest, ReleasedEnemiesStartOnTheirSpawnCell) {
    // A map of its own: the packed maps' spawn points all lie in column 0.
    stage_test::MapSpec map;
    map.cellSize = 40;
    map.spawns = {{3, 10}, {6, 2}};
    const std::vector<uint8_t> maps = stage_test::container({stage_test::mapEntry(map)});
    const std::vector<uint8_t> stages = stage_test::container({stage_test::stageEntry(1, 1, {{8, 8}}, {})});
    // Both packed files are replaced by containers with a single entry. That is enough because a
    // battle started without arguments plays the first stage, and this stage names the first map
    // and the first wave entry.
    content.write("raw/map_all.dat", std::string(maps.begin(), maps.end()));
    content.write("raw/stage_all.dat", std::string(stages.begin(), stages.end()));
    useEntry(entry({wave(1, 0, 0, {point(0, {group("sq_orc_2")}), point(1, {group("sq_orc_1")})})}));
    StageSolver* solver = startBattle();
    solver->stageWaveStart(243, 687);
    steps(solver, 1);
    std::vector<engine::Vec2> cells;
    for (const Enemy* enemy : solver->enemyList) cells.push_back(enemy->cell);
    // The pair from point 0 shares one cell and comes before the single orc from point 1. All
    // three appear in the same step, since each point releases its own squads independently of the
    // others.
    EXPECT_EQ(cells, (std::vector<engine::Vec2>{{3, 10}, {3, 10}, {6, 2}}));
}

TEST_F(WavesTest, ContinuedWaveWaitsTheFullDelayOfItsFirstSquadAgain) {
    VarList::getInstance()->setContinueAddRes(0, 2, 0);
    useEntry(entry({wave(1, 0, 0, {point(0, {group("sq_orc_1", 5)})})}));
    StageSolver* solver = startBattle();
    solver->stageWaveStart(243, 687);
    steps(solver, 200);  // 3.3 s of the squad's 5 s
    ASSERT_TRUE(solver->enemyList.empty());
    // Losing, continuing, starting and calling must run in this order: the continued battle waits
    // for a new call just as a fresh one does.
    solver->endGame(false);
    solver->continueGame();
    solver->startGame();
    solver->stageWaveStart(243, 687);
    const int waited = stepUntil(solver, [&] { return !solver->enemyList.empty(); });
    // If the 200 steps from before the defeat were still credited, only about 100 would remain.
    // The expected 300 shows that the squad's delay starts over.
    EXPECT_NEAR(waited, 300, 1);
}

TEST_F(WavesTest, NextWaveFollowsItsDelayAfterThePreviousFinishedSpawning) {
    useEntry(entry({wave(1, 0, 0, {point(0, {group("sq_orc_1")})}), wave(2, 0, 0, {point(0, {group("sq_orc_1")})}),
                    wave(3, 3, 0, {point(0, {group("sq_orc_1")})})}));
    StageSolver* solver = startBattle();
    solver->stageWaveStart(243, 687);
    steps(solver, 1);
    EXPECT_EQ(solver->waveCounter, 1);
    // A wave with no delay still needs a step of its own: the first step spawns wave 1, and wave 2
    // follows in the next one rather than together with it.
    steps(solver, 1);
    EXPECT_EQ(solver->waveCounter, 2);
    EXPECT_EQ(solver->enemyList.size(), 2u);
    const int waited = stepUntil(solver, [&] { return solver->waveCounter == 3; });
    EXPECT_NEAR(waited, 180, 1);
    // While waiting the gauge rose from 0 toward 1.
    const std::vector<float>& gauge = sceneOf(solver)->notices.waveInfo;
    // The last value is left out because it belongs to the step in which wave 3 has already
    // started. The rest covers the wait of about 180 steps, so the highest value comes from just
    // before the start.
    EXPECT_GT(*std::max_element(gauge.end() - waited, gauge.end() - 1), 0.9f);
}

TEST_F(WavesTest, WaveGoldIsSavedWhenTheWaveStarts) {
    useEntry(entry({wave(1, 0, 0, {point(0, {group("sq_orc_1")})}, 25)}));
    // The balance is set before the battle so that the sum is known: 100 + 25 = 125. This is the
    // saved gold, separate from the resource spent during the battle.
    manager->saveData->setAppData(0, 2, 100);
    StageSolver* solver = startBattle();
    solver->stageWaveStart(243, 687);
    steps(solver, 1);
    EXPECT_EQ(appData(0, 2), 125.0f);
    engine::Node* label = sceneOf(solver)->waveGoldLabel;
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->getPosition(), engine::Vec2(243, 637));
}

TEST_F(WavesTest, VictoryNeedsEveryWaveSpawnedAndTheLiveListEmptyNotTheDyingOne) {
    useEntry(entry({wave(1, 0, 0, {point(0, {group("sq_orc_1")})}), wave(2, 2, 0, {point(0, {group("sq_orc_1")})})}));
    StageSolver* solver = startBattle();
    solver->stageWaveStart(243, 687);
    steps(solver, 1);
    killAll(solver);
    // One second passes, half of the second wave's delay of 2 s. The field is empty during that
    // time, which alone must not count as a victory.
    steps(solver, 60);
    EXPECT_EQ(solver->ended, 0);  // wave 2 still to come
    stepUntil(solver, [&] { return !solver->enemyList.empty(); }, 200);
    // This enemy stays in the dying list after it is killed, while the ordinary orc leaves it.
    // That is why one entry remains there when the battle is already won.
    TestEnemy* dying = addTestEnemy(solver, "dying");
    dying->keepDying = true;
    steps(solver, 30);
    EXPECT_EQ(solver->allWavesSpawned, 1);
    EXPECT_EQ(solver->ended, 0);  // enemies alive
    killAll(solver);
    steps(solver, 2);
    EXPECT_EQ(solver->enemyDieList.size(), 1u);
    EXPECT_EQ(solver->ended, 1);
    EXPECT_EQ(solver->won, 1);
    // Finishes the death that the test held open, after the checks that needed it.
    dying->dieEnd();
}

TEST_F(WavesTest, WaveOfUnknownSquadsStillCountsSoTheStageCanBeWon) {
    useEntry(entry({wave(1, 0, 0, {point(0, {group("sq_orc_1")})}), wave(2, 5, 0, {point(0, {group("no_such_unit")})})}));
    StageSolver* solver = startBattle();
    // The wave counts toward the total although its only squad names no known unit. Dropping the
    // squad must not drop the wave, and the wave must not wait for a squad that will never come.
    ASSERT_EQ(solver->waveTotal, 2);
    solver->stageWaveStart(243, 687);
    steps(solver, 1);
    killAll(solver);
    // The empty wave ends in the first step in which it is current, before its delay ran out.
    steps(solver, 2);
    EXPECT_EQ(solver->waveCounter, 2);
    EXPECT_EQ(solver->ended, 1);
    EXPECT_EQ(solver->won, 1);
}

TEST_F(WavesTest, SquadAtAPointOutsideTheSpawnListIsPassedOver) {
    // Covers both sides of the valid range, an index past the end and a negative one. The two
    // squads at point 5 are passed over one after the other, so three steps are enough to finish
    // the wave and end the battle.
    useEntry(entry({wave(1, 0, 0, {point(5, {group("sq_orc_1"), group("sq_orc_2")}), point(-1, {group("sq_orc_1")})})}));
    StageSolver* solver = startBattle();
    solver->stageWaveStart(243, 687);
    steps(solver, 3);
    EXPECT_TRUE(solver->enemyList.empty());
    EXPECT_EQ(solver->ended, 1);
}

TEST_F(WavesTest, BossStageRepeatsItsLastWaveWhileTheBossLives) {
    // Stage 5 (index 4) of the easy level is a boss stage; it plays wave entry 5.
    useEntry(entry({wave(1, 0, 0, {point(0, {group("sq_orc_1")})}), wave(2, 4, 0, {point(0, {group("sq_orc_2")})})}), 5);
    StageSolver* solver = startBattle(0, 4, 0);
    ASSERT_EQ(solver->bossStage, 1);
    // The flag is set by hand, so the repetition can be tested without a boss in the enemy list.
    // That keeps killAll and the enemy counts limited to the wave's own orcs.
    solver->bossAlive = 1;
    solver->stageWaveStart(243, 687);
    steps(solver, 1);
    killAll(solver);
    for (int round = 0; round < 3; ++round) {
        const int waited = stepUntil(solver, [&] { return solver->enemyList.size() == 2; }, 400);
        // The repeated wave waits its full 4 s again, 240 steps. The tolerance is wider than
        // elsewhere because the steps between clearing the field and measuring differ between the
        // first round and the later ones.
        EXPECT_NEAR(waited, 240, 3) << round;
        killAll(solver);
        steps(solver, 2);
        EXPECT_EQ(solver->ended, 0);
        // Repeating the last wave must not push the counter past the total, so it reads 2 after
        // each round.
        EXPECT_EQ(solver->waveCounter, 2);
    }
    // The round already on its way is given time to arrive and is then cleared. With the boss dead
    // and the field empty, the battle ends instead of repeating the wave.
    solver->bossKilled = 1;
    stepUntil(solver, [&] { return solver->enemyList.size() == 2; }, 400);
    killAll(solver);
    steps(solver, 3);
    EXPECT_EQ(solver->ended, 1);
    EXPECT_EQ(solver->won, 1);
}

TEST_F(WavesTest, BossStagesAreTheFifthOfEachGroupInTheEasyStageMode) {
    for (int stage = 0; stage < 25; ++stage) {
        for (int level = 0; level <= 1; ++level) {
            // The solver is created along with the scene and takes the stage and level from these
            // static members, so they must be set first. Loading the stage is not needed for the
            // boss flag.
            PlayScene::m_stageIdx = stage;
            PlayScene::m_levelIdx = level;
            StageSolver* solver = makeScene()->stageSolver;
            // On level 0 this selects stages 4, 9, 14, 19 and 24, counted from 0; on level 1 no
            // stage qualifies.
            EXPECT_EQ(solver->bossStage, level == 0 && stage % 5 == 4 ? 1 : 0) << stage << " " << level;
        }
    }
}

TEST_F(WavesTest, EndlessModeReplaysTheLastWaveLedByBossSquads) {
    // Endless map 3 plays wave entry 29.
    useEntry(entry({wave(1, 0, 0, {point(0, {group("sq_orc_1")})})}), 29);
    StageSolver* solver = startBattle(1, 3, 0);
    solver->stageWaveStart(243, 687);
    // The first step releases the only squad and the second finds the wave finished and refills
    // it.
    steps(solver, 2);
    // Refilling changes this same point in place, so the pointer stays usable through all the
    // later loops of the test. A refill that built new points would leave it dangling.
    PointWave* spawn = solver->waveList.front()->points.front();
    ASSERT_EQ(solver->endlessLoopCount, 1);
    ASSERT_EQ(spawn->squads.size(), 2u);
    EXPECT_EQ(spawn->squads.front()->name, "boss1");
    // Boss n is unit 39 + n, so unit 40 is the first boss.
    EXPECT_EQ(spawn->squads.front()->units, std::vector<int>{40});
    EXPECT_EQ(spawn->squads.front()->delay, 10.0f);
    EXPECT_EQ(spawn->squads.front()->goals, spawn->squads.back()->goals);
    // The refill takes the finished wave off the counter again, which keeps the total from being
    // reached and the battle from being won.
    EXPECT_EQ(solver->waveCounter, 0);
    // The replayed wave counts again when it starts; the boss squad leaves after its delay.
    steps(solver, 1);
    EXPECT_EQ(solver->waveCounter, 1);
    EXPECT_EQ(solver->ended, 0);

    // The delay shrinks by a second per loop and stops at 1: loop 2 gives 9, loop 9 gives 2, and
    // loops 10 and 14 both give 1. On this map loops up to 3 bring the boss of the same number;
    // from loop 4 on it is one of the first four.
    struct Refill {
        int loop;
        float delay;
        int maxBoss;
    } refills[] = {{2, 9, 2}, {3, 8, 3}, {4, 7, 4}, {9, 2, 4}, {10, 1, 4}, {14, 1, 4}};
    for (const Refill& r : refills) {
        while (solver->endlessLoopCount < r.loop) {
            // Each refill lowers the counter by one, so it is put back to 1 as if the replayed
            // wave had started in between.
            solver->waveCounter = 1;
            solver->resetUnlimitedWaveList();
        }
        const SquadData* boss = spawn->squads.front();
        EXPECT_EQ(boss->delay, r.delay) << r.loop;
        ASSERT_EQ(boss->units.size(), 1u);
        EXPECT_GE(boss->units[0], 40);
        EXPECT_LE(boss->units[0], 39 + r.maxBoss) << r.loop;
        if (r.loop <= 3) {
            EXPECT_EQ(boss->units[0], 39 + r.loop);
        }
        EXPECT_EQ(boss->name, "boss" + std::to_string(boss->units[0] - 39));
    }
    EXPECT_EQ(spawn->squads.size(), 15u);  // fourteen boss squads ahead of the wave's own
}

TEST_F(WavesTest, EndlessBossesAreDrawnFromEachMapsOwnLoopOnward) {
    struct Case {
        int map;
        int firstDrawnLoop;  // before it, loop n brings boss n
        int bosses;          // from it on, bosses 1 to this many
    } cases[] = {{0, 1, 1}, {1, 2, 2}, {2, 3, 3}, {3, 4, 4}, {4, 5, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.map);
        // Endless map m plays wave entry 26 + m.
        useEntry(entry({wave(1, 0, 0, {point(0, {group("sq_orc_1")})})}), 26 + c.map);
        StageSolver* solver = startBattle(1, c.map, 0);
        PointWave* spawn = solver->waveList.front()->points.front();
        for (int loop = 1; loop <= c.firstDrawnLoop + 2; ++loop) {
            std::set<int> bosses;
            // A drawn boss varies with the seed, so many seeds are tried and the results collected
            // in a set. Sixty-four tries make it very unlikely that one of up to five evenly drawn
            // bosses is missed, and the fixed seeds keep the result repeatable.
            for (uint32_t seed = 1; seed <= 64; ++seed) {
                vlutils::srand(seed);
                // The refill raises the loop count itself, so it is set one below the loop under
                // test. Squads from earlier refills stay in the list, but the newest is always in
                // front, and only that one is read.
                solver->endlessLoopCount = loop - 1;
                solver->waveCounter = 1;
                solver->resetUnlimitedWaveList();
                bosses.insert(spawn->squads.front()->units.at(0) - 39);
            }
            std::set<int> want;
            if (c.map == 0) {
                want = {1};
            } else if (loop < c.firstDrawnLoop) {
                want = {loop};
            } else {
                for (int boss = 1; boss <= c.bosses; ++boss) want.insert(boss);
            }
            EXPECT_EQ(bosses, want) << "loop " << loop;
        }
        dropScenes();
    }
}

TEST_F(WavesTest, ModeBlockSetsTheBattle) {
    manager->saveData->setAppData(1, 1, 30);  // mana maximum below the block's 40
    useEntry(entry({wave(1, 0, 0, {point(0, {group("sq_orc_1")})})},
                   R"(,"enable_archer":4,"enable_bomb":3,"enable_mage":0,"hprate":0.5,"special_cost":200,)"
                   R"("special_time":10,"chmode":2,"chmissionidx":4,"star2ruby":7)"));
    StageSolver* solver = startBattle(2, 0, 1);
    // A cap of 4 in the block becomes 5, the same as for the fourth line, which the block does not
    // mention. The values 3 and 0 are kept as they are.
    EXPECT_EQ(solver->lineTierCap[0], 5);
    EXPECT_EQ(solver->lineTierCap[1], 3);
    EXPECT_EQ(solver->lineTierCap[2], 0);
    EXPECT_EQ(solver->lineTierCap[3], 5);
    EXPECT_FLOAT_EQ(solver->hprate, 0.5f);
    // The smaller of the save's maximum and the block's value applies: 30 rather than 40. The
    // initial mana follows the same limit.
    EXPECT_EQ(solver->stageData->getMana(), 30.0f);
    EXPECT_EQ(solver->stageData->getInitMana(), 30.0f);
    EXPECT_EQ(solver->stageData->getLife(), 20.0f);
    EXPECT_EQ(solver->stageData->getResource(), 300.0f);
    EXPECT_EQ(solver->chmode, 2);
    EXPECT_EQ(solver->chmissionidx, 4);
    const TowerHeroStoneRemoveLvUpData* stone = manager->gameRawData->heroTowerStoneRemoveLvUpData;
    // The upgrade data holds shares, not amounts, and both the cost and the removal time are
    // lowered by their share of the block's value.
    EXPECT_FLOAT_EQ(solver->getHeroBlockRemoveCost(), 200 - 200 * stone->stone_cost[0]);
    EXPECT_FLOAT_EQ(solver->heroStoneRemoveTime, 10 - 10 * stone->stone_time[0]);
    EXPECT_EQ(VarList::getInstance()->getClear_Challenge_Ruby(0, 2, 1), 7);
}

// The multiplication is where large orders go wrong. In 32 bits, 2147483647 x 1000 would wrap to
// -1000 and put the platoon ahead of the royal orc; instead it has to stay last, and the lowest
// order has to stay first.
TEST_F(WavesTest, GroupOrdersPastTheirRangeKeepTheSpawnOrder) {
    // pl_orc_s expands into sq_orc_1 and sq_orc_2, numbered from its order x 1000 upward.
    struct Case {
        const char* order;
        std::vector<std::string> names;  // the point's squads after the sort
    } cases[] = {
        {"2147483647", {"sq_orc_royal_1", "sq_orc_1", "sq_orc_2"}},
        {"2000001", {"sq_orc_royal_1", "sq_orc_1", "sq_orc_2"}},
        {"-2147483648", {"sq_orc_1", "sq_orc_2", "sq_orc_royal_1"}},
        // Past the 32-bit range it is no order: the default 0 comes before the royal's 1.
        {"1e300", {"sq_orc_1", "sq_orc_2", "sq_orc_royal_1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        // Written by hand because group() takes the order as an int, which cannot hold 1e300.
        const std::string platoon = R"({"Order":)" + std::string(c.order) + R"(,"unit":"pl_orc_s"})";
        useEntry(entry({wave(1, 0, 0, {point(0, {group("sq_orc_royal_1", 0, 1), platoon})})}));
        StageSolver* solver = startBattle();
        std::vector<std::string> names;
        for (const SquadData* squad : solver->waveList.front()->points.front()->squads) names.push_back(squad->name);
        EXPECT_EQ(names, c.names);
        dropScenes();
    }
}

TEST_F(WavesTest, ModeNumbersPastTheirRangeGiveFiniteHitPointsAndStoneTimes) {
    manager->saveData->setVipEndTime(manager->nowMs() + 3600 * 1000);
    // Values are limited to at most 1000 for the hit-point rate and 86400 for the stone time, and
    // at least -1 and 0. The value 3.5e38 lies just above the largest float, about 3.4e38, so it
    // tests the narrowing from double right at its edge.
    struct Case {
        const char* values;
        float hprate;
        float stoneTime;  // before the upgrade's share
    } cases[] = {
        {R"("hprate":1e300,"special_time":1e300,"life":2147483647)", 1000.0f, 86400.0f},
        {R"("hprate":-1e300,"special_time":-1e300,"life":2147483647)", -1.0f, 0.0f},
        {R"("hprate":3.5e38,"special_time":3.5e38)", 1000.0f, 86400.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.values);
        useEntry(entry({wave(1, 0, 0, {point(0, {group("sq_orc_1")})})}, std::string(",") + c.values));
        StageSolver* solver = startBattle();
        EXPECT_EQ(solver->hprate, c.hprate);
        const float share = manager->gameRawData->heroTowerStoneRemoveLvUpData->stone_time[0];
        EXPECT_FLOAT_EQ(solver->heroStoneRemoveTime, c.stoneTime - c.stoneTime * share);
        EXPECT_GT(solver->stageData->getLife(), 0.0f);
        solver->stageWaveStart(243, 687);
        steps(solver, 2);
        ASSERT_EQ(solver->enemyList.size(), 1u);
        EXPECT_TRUE(std::isfinite(solver->enemyList.front()->hitPoints));
        // This also holds for the rate of -1, which must not produce an enemy with negative hit
        // points.
        EXPECT_GE(solver->enemyList.front()->hitPoints, 0.0f);
        dropScenes();
    }
}

TEST_F(WavesTest, RouteOfEachGroupFromItsPortalAndGoalIndices) {
    // Stage 21 (index 20) plays on the map with one portal and two goals; wave entry 21.
    struct Case {
        const char* goals;
        std::vector<int> portals;  // indices into the portal list, then the goal index
        int goal;
    } cases[] = {
        {"[0,2]", {0}, 1}, {"[2]", {}, 1}, {"[0]", {}, 0}, {"[7,1]", {}, 0}, {"[9]", {}, 0}, {"[]", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.goals);
        useEntry(entry({wave(1, 0, 0, {point(0, {group("sq_orc_1", 0, 0, c.goals, "[1,3,9]")})})}), 21);
        StageSolver* solver = startBattle(0, 20, 1);
        // The expected routes depend on these counts, so a map with other numbers stops the test
        // here instead of giving confusing mismatches.
        ASSERT_EQ(solver->stageData->portalPointCount, 1);
        ASSERT_EQ(solver->stageData->goalPointCount, 2);
        const SquadData* squad = solver->waveList.front()->points.front()->squads.front();
        std::vector<engine::Point> want;
        for (int p : c.portals) want.push_back(*solver->stageData->portalPointList[p]);
        want.push_back(*solver->stageData->goalPointList[c.goal]);
        EXPECT_EQ(squad->goals, want);
        // Bits 1 and 3 are set, giving 10; the index 9 is out of range and adds nothing.
        EXPECT_EQ(squad->roadBlockMask, 2 | 8);
        dropScenes();
    }
}

TEST_F(WavesTest, StageWithoutUsableWavesFailsToLoad) {
    // An intact container that the last two cases damage by one byte each: byte 0 belongs to the
    // entry count and byte 20 to the first offset, right behind the 20 bytes kept by the case with
    // no entry.
    const std::vector<uint8_t> good = stage_test::container({solver_test::waveEntry(entry({}))});
    struct Case {
        const char* what;
        std::string file;
    } cases[] = {
        {"empty file", ""},
        {"entry missing", std::string(reinterpret_cast<const char*>(stage_test::container({}).data()), 20)},
        {"not JSON", [] {
             const auto bytes = stage_test::container({solver_test::waveEntry("{\"Modes\": [")});
             return std::string(bytes.begin(), bytes.end());
         }()},
        {"nested past the parser's depth", [] {
             const auto bytes = stage_test::container({solver_test::waveEntry("{\"Modes\": " + std::string(5000, '['))});
             return std::string(bytes.begin(), bytes.end());
         }()},
        {"no wave in the mode", [] {
             // Wave 100 lies outside the range 1 to 99 that entry() gives each mode, so the file
             // is well formed but leaves nothing to play.
             const auto bytes = stage_test::container({solver_test::waveEntry(
                 entry({wave(100, 0, 0, {point(0, {group("sq_orc_1")})})}, ""))});
             return std::string(bytes.begin(), bytes.end());
         }()},
        {"offset past the end", [&] {
             std::string bytes(good.begin(), good.end());
             bytes[20] = '\x7f';
             return bytes;
         }()},
        {"huge entry count", [&] {
             std::string bytes(good.begin(), good.end());
             bytes[0] = '\x7f';
             return bytes;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        content.write("raw/wave.dat", c.file);
        RecordingScene* scene = makeScene();
        EXPECT_FALSE(scene->stageStart());
        // A failed load must leave no waves behind and must not start the battle timer.
        EXPECT_TRUE(scene->stageSolver->waveList.empty());
        EXPECT_FALSE(scene->isScheduled(&PlayScene::onBattleTimer));
    }
}

TEST_F(WavesTest, StageNamingWaveEntryZeroFailsToLoad) {
    useEntry(entry({wave(1, 0, 0, {point(0, {group("sq_orc_1")})})}));
    // Wave entries are numbered from 1, so 0 names none. The wave file itself is valid, which
    // leaves this number as the only reason for the failure.
    const std::vector<uint8_t> stages = stage_test::container({stage_test::stageEntry(0, 1, {{2, 2}}, {})});
    content.write("raw/stage_all.dat", std::string(stages.begin(), stages.end()));
    RecordingScene* scene = makeScene();
    EXPECT_FALSE(scene->stageStart());
    EXPECT_TRUE(scene->stageSolver->waveList.empty());
}

TEST_F(WavesTest, MembersOfOtherTypesFallBackToTheirDefaults) {
    // "start" 1.9 reads 1 and "end" falls back to 0: the mode plays no wave, so no battle. A
    // number past the 32-bit range is no count either: "mana" keeps its default.
    useEntry(R"({"Modes":[7,{"name":"GAME_LEVEL_EASY","start":1.9,"end":"x","life":[],"mana":1e300}],)"
             R"("Waves":[{"No":1,"Points":[]}]})");
    RecordingScene* failed = makeScene();
    EXPECT_FALSE(failed->stageStart());
    EXPECT_EQ(failed->stageSolver->stageData->getLife(), 1.0f);
    EXPECT_EQ(failed->stageSolver->stageData->getMana(), 1.0f);

    useEntry(R"({"Modes":{"name":"game_level_easy"},"Waves":[3,null,{"No":"1","Delay":"late","Reward":{},)"
             R"("Points":[5,{"Pos":"0","Enemies":[null,{"unit":"sq_orc_1","Goals":"W","RoadBlocks":[-1,8,"2",1]}]}]}]})");
    RecordingScene* scene = makeScene();
    ASSERT_TRUE(scene->stageStart());
    ASSERT_EQ(scene->stageSolver->waveList.size(), 1u);
    const WaveData* w = scene->stageSolver->waveList.front();
    // A number in quotes is not converted, so the wave is number 0. It is still played, because a
    // mode block without start and end takes it in.
    EXPECT_EQ(w->No, 0);
    EXPECT_EQ(w->Delay, 0.0f);
    EXPECT_EQ(w->Reward, 0.0f);
    ASSERT_EQ(w->points.size(), 1u);
    EXPECT_EQ(w->points.front()->Pos, 0);
    ASSERT_EQ(w->points.front()->squads.size(), 1u);
    // Only the 1 counts, as bit 1. The -1 and 8 are out of range, and the quoted "2" is ignored;
    // had it been read as a number, the mask would be 6.
    EXPECT_EQ(w->points.front()->squads.front()->roadBlockMask, 2);
    // Goals given as text count as no list at all, so the squad gets the single default goal, just
    // as it would with an empty list.
    EXPECT_EQ(w->points.front()->squads.front()->goals.size(), 1u);
}

}  // namespace
