// The battle engine core on the packed sample content: the fixed-step driver, the order of work
// in a step, the two-phase removal of units, mana and cool-downs, the end of a battle, retry and
// continue, statistics and the small services.

#include <algorithm>
#include <cmath>

#include "app/var_list.h"
#include "battle/rules/tower_back_ground_info.h"
#include "gamedata/bullet_data.h"
#include "gamedata/enemy_data.h"
#include "gamedata/enemy_kind.h"
#include "kit/vl_zoom_scroll_view.h"
#include "platform/engine/sprite.h"
#include "tests/battle/rules/stage_solver_fixture.h"

namespace {

using solver_test::Journal;
using solver_test::SolverTest;
using solver_test::TestEnemy;
using solver_test::TestTower;

// Counts the steps by a tower that every step ticks.
struct StepCounter {
    int steps = 0;
};

class DriverTest : public SolverTest {
protected:
    // The tower's tick callback keeps a reference to the counter, so the counter must outlive
    // every step of the battle. The tests declare it before they start the battle.
    StageSolver* battleCountingSteps(StepCounter& counter) {
        StageSolver* solver = startBattle();
        addTestTower(solver, "counter")->onTick = [&counter](Tower*) { ++counter.steps; };
        return solver;
    }
};

// Each call adds dt times the speed factor to the accumulator and takes out whole steps of 1/60 s,
// at most 60 per call. Speed 0 counts time once and speed 1 one and a half times: 0.02 s at speed
// 1 gives 0.03 s, which is one step with about 0.0133 s carried. 2.0 s at speed 0 is worth 120
// steps, so 60 run and about 1.0 s stays for later calls.
TEST_F(DriverTest, StepsOfOneSixtiethScaledBySpeedAndCarried) {
    struct Case {
        int speed;
        float dt;
        int calls;
        int steps;
        float carried;
    } cases[] = {
        {0, 0.02f, 1, 1, 0.02f - StageSolver::kFixedStep},
        {1, 0.02f, 1, 1, 0.03f - StageSolver::kFixedStep},
        {0, 0.01f, 1, 0, 0.01f},
        {0, 2.0f, 1, 60, 2.0f - 60 * StageSolver::kFixedStep},
        {1, 1.0f, 1, 60, 1.5f - 60 * StageSolver::kFixedStep},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << " dt " << c.dt);
        StepCounter counter;
        StageSolver* solver = battleCountingSteps(counter);
        solver->speedIndex = c.speed;
        // The tick count is compared as a difference, so ticks noted before the loop do not
        // matter.
        const int ticksBefore = solver_test::SolverTest::sceneOf(solver)->notices.uiTicks;
        for (int i = 0; i < c.calls; ++i) solver->stageSolverTimer(c.dt);
        EXPECT_EQ(counter.steps, c.steps);
        // The tolerance covers the rounding that builds up when 1/60 is subtracted from a float up
        // to 60 times.
        EXPECT_NEAR(solver->accumulator, c.carried, 1e-4);
        // The display tick follows every call, also one that ran no step.
        EXPECT_EQ(sceneOf(solver)->notices.uiTicks - ticksBefore, c.calls);
    }
}

TEST_F(DriverTest, OneSecondOfBattleTimerCallsRunsSixtyOrNinetySteps) {
    for (int speed : {0, 1}) {
        StepCounter counter;
        StageSolver* solver = battleCountingSteps(counter);
        solver->speedIndex = speed;
        // No single call comes near the limit of 60 steps: 0.02 s gives 1.2 steps at speed 0 and
        // 1.8 at speed 1. The totals, 600 and 900, are therefore right only if the remainder of
        // each call is carried over. One step of slack is left for rounding.
        for (int i = 0; i < 500; ++i) solver->stageSolverTimer(0.02f);  // ten seconds
        EXPECT_NEAR(counter.steps, speed == 0 ? 600 : 900, 1) << "speed " << speed;
    }
}

TEST_F(DriverTest, BacklogBeyondSixtyStepsIsWorkedOffByLaterCalls) {
    StepCounter counter;
    StageSolver* solver = battleCountingSteps(counter);
    // Three seconds are 180 steps, which need three calls at 60 each. The two calls that follow
    // pass no time, so the steps they run can come only from the accumulator.
    solver->stageSolverTimer(3.0f);
    EXPECT_EQ(counter.steps, 60);
    solver->stageSolverTimer(0.0f);
    EXPECT_EQ(counter.steps, 120);
    solver->stageSolverTimer(0.0f);
    // The last batch may come out one step short, because the repeated subtraction can leave
    // slightly less than a full step. The accumulator must then be below one step, whichever way
    // the rounding went.
    EXPECT_NEAR(counter.steps, 180, 1);
    EXPECT_LT(solver->accumulator, StageSolver::kFixedStep);
}

TEST_F(DriverTest, NoStepUnlessStartedRunningAndNotEnded) {
    StepCounter counter;
    StageSolver* solver = battleCountingSteps(counter);
    solver->pauseGame();
    // The time passed in while paused must be dropped and not saved up. 0.1 s would be worth six
    // steps, yet after the resume a call of 0.02 s runs exactly one.
    solver->stageSolverTimer(0.1f);
    EXPECT_EQ(counter.steps, 0);
    // Touches follow the same condition as steps: MouseDown is refused while the battle is paused
    // and after it has stopped, and accepted in between, where it also sets touchHeld until
    // MouseUp.
    EXPECT_FALSE(solver->MouseDown(nullptr, nullptr, {}));
    solver->resumeGame();
    solver->stageSolverTimer(0.02f);
    EXPECT_EQ(counter.steps, 1);
    EXPECT_TRUE(solver->MouseDown(nullptr, nullptr, {}));
    EXPECT_EQ(solver->touchHeld, 1);
    solver->MouseUp(nullptr, nullptr, {});
    EXPECT_EQ(solver->touchHeld, 0);
    solver->stopGame();
    solver->stageSolverTimer(0.1f);
    EXPECT_EQ(counter.steps, 1);
    EXPECT_FALSE(solver->MouseDown(nullptr, nullptr, {}));
}

class StepTest : public SolverTest {};

TEST_F(StepTest, UnitsAreTickedByKindThenSweptInTheSameOrder) {
    Journal journal;
    StageSolver* solver = startBattle();
    TestEnemy* enemy = addTestEnemy(solver, "enemy", &journal);
    TestTower* tower = addTestTower(solver, "tower", &journal);
    solver_test::TestBullet* bullet = addTestBullet(solver, "bullet", nullptr, &journal);
    solver_test::TestSkill* skill = addTestSkill(solver, "skill", &journal);
    // Each unit asks to be removed during the step; every one is still ticked in it.
    tower->onTick = [&](Tower*) {
        // The requests are made in another order than the sweep's, skill first and enemy last, so
        // the order of the deaths in the journal can come only from the sweep. The bullet and the
        // skill are still ticked after their removal was asked for, because a request only marks
        // the unit until the loops are done.
        solver->removeSkill(skill);
        solver->removeBullet(bullet);
        solver->removeTower(tower);
        solver->removeEnemy(enemy);
    };
    steps(solver, 1);
    // The journal holds no death entry for the skill: it is ticked last and then simply leaves its
    // list, which the checks below confirm.
    EXPECT_EQ(journal, (Journal{"enemy.tick", "tower.tick", "bullet.tick", "skill.tick", "enemy.die", "tower.die",
                                "bullet.die"}));
    EXPECT_TRUE(solver->enemyList.empty());
    EXPECT_TRUE(solver->towerList.empty());
    EXPECT_TRUE(solver->bulletList.empty());
    EXPECT_TRUE(solver->skillList.empty());
    journal.clear();
    // A further step must find nothing to tick or to end, which shows that the sweep emptied the
    // removal lists as well as the live ones.
    steps(solver, 1);
    EXPECT_TRUE(journal.empty());
}

TEST_F(StepTest, UnitRemovedTwiceIsEndedOnceAndItsProjectilesLoseTheirTarget) {
    Journal journal;
    StageSolver* solver = startBattle();
    TestEnemy* enemy = addTestEnemy(solver, "enemy", &journal);
    // Keeps the death animation from ending by itself, so the enemy can be seen on the dying list
    // after the sweep.
    enemy->keepDying = true;
    solver_test::TestBullet* aimed = addTestBullet(solver, "aimed", enemy);
    TestEnemy* other = addTestEnemy(solver, "other");
    solver_test::TestBullet* elsewhere = addTestBullet(solver, "elsewhere", other);
    ASSERT_EQ(aimed->target, enemy);
    solver->selectedEnemy = enemy;

    solver->removeEnemy(enemy);
    // Targets and the selection are cleared at the request and not at the sweep, so nothing aims
    // at the enemy during the rest of the step. Only references to this enemy are dropped: the
    // bullet aimed at the other one keeps its target.
    EXPECT_EQ(aimed->target, nullptr);
    EXPECT_EQ(elsewhere->target, other);
    EXPECT_EQ(solver->selectedEnemy, nullptr);
    solver->removeEnemy(enemy);
    // The second request must not add a second entry, or the sweep would end the same enemy twice.
    EXPECT_EQ(solver->enemyRemoveList.size(), 1u);
    steps(solver, 1);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "enemy.die"), 1);
    // Its death animation still runs: it waits on the dying list until it ends.
    EXPECT_EQ(solver->enemyDieList, std::list<Enemy*>{enemy});
    EXPECT_EQ(solver->enemyList, std::list<Enemy*>{other});
    // The end of the animation is what takes the enemy off the dying list; no further step is
    // needed for it.
    enemy->dieEnd();
    EXPECT_TRUE(solver->enemyDieList.empty());
}

TEST_F(StepTest, UnitCreatedDuringAStepIsVisitedByTheLaterLoops) {
    Journal journal;
    StageSolver* solver = startBattle();
    TestTower* tower = addTestTower(solver, "tower", &journal);
    bool fired = false;
    tower->onTick = [&](Tower*) {
        // The flag limits the tower to one shot. Bullets are ticked after towers, so a bullet
        // added here gets its first tick within the same step.
        if (!fired) addTestBullet(solver, "shot", nullptr, &journal);
        fired = true;
    };
    steps(solver, 1);
    EXPECT_EQ(journal, (Journal{"tower.tick", "shot.tick"}));
}

// The passes over every enemy walk the solver's array of the live list: it must follow every
// change, the solver's own (sweeps, spawns, removing all) and the list's changed from outside.
TEST_F(StepTest, TheEnemyArrayFollowsTheLiveList) {
    StageSolver* solver = startBattle();
    // Compares contents and order, since the passes that walk the array depend on the order of the
    // live list. Each call also asks the solver for the array, which is when a stale copy would
    // show.
    auto matches = [&] {
        const std::vector<Enemy*>& order = solver->enemiesInOrder();
        return std::list<Enemy*>(order.begin(), order.end()) == solver->enemyList;
    };
    TestEnemy* a = addTestEnemy(solver, "a");
    EXPECT_TRUE(matches());
    TestEnemy* b = addTestEnemy(solver, "b");
    addTestEnemy(solver, "c");
    EXPECT_TRUE(matches());
    // The same size and ends with another middle: only the solver's sweep tells.
    solver->removeEnemy(b);
    // Sweeps without running a step. The array was last read as a, b, c. The list is now a, c,
    // then a, c, d with the new enemy, and moving d to the second place makes it a, d, c: again
    // three entries with a first and c last. A check of size and ends alone would take the old
    // array for current.
    solver->checkEnemy();
    TestEnemy* d = addTestEnemy(solver, "d");
    solver->enemyList.pop_back();
    solver->enemyList.insert(std::next(solver->enemyList.begin()), d);
    EXPECT_TRUE(matches());
    // From here the list is changed directly, without the solver's methods, first by losing its
    // front and then by getting it back. Such changes must be noticed from the list itself.
    solver->enemyList.remove(a);
    EXPECT_TRUE(matches());
    solver->enemyList.push_front(a);
    EXPECT_TRUE(matches());
    steps(solver, 1);
    EXPECT_TRUE(matches());
    solver->removeAllEnemy();
    EXPECT_TRUE(solver->enemiesInOrder().empty());
}

TEST_F(StepTest, RemovingEverythingEndsLiveUnitsAndLetsDyingOnesFinishWithoutTheirSkill) {
    Journal journal;
    StageSolver* solver = startBattle();
    TestEnemy* dying = addTestEnemy(solver, "dying", &journal);
    dying->keepDying = true;
    solver->removeEnemy(dying);
    // The step sweeps the enemy from the live list to the dying list, where keepDying holds it.
    // The assertion makes sure that the case under test really exists before everything is
    // removed.
    steps(solver, 1);
    ASSERT_EQ(solver->enemyDieList.size(), 1u);
    addTestEnemy(solver, "live", &journal);
    TowerBackGroundInfo* base = solver->stageData->towerPointList.front();
    // Not every stage has a hero base, so the last ordinary base stands in for it. The basic tower
    // uses the first ordinary base.
    TowerBackGroundInfo* heroBase = solver->stageData->heroTowerPointList.empty()
                                        ? solver->stageData->towerPointList.back()
                                        : solver->stageData->heroTowerPointList.front();
    addTestTower(solver, "basic", &journal, base);
    TestTower* hero = addTestTower(solver, "hero", &journal, heroBase);
    // Kind 4 is what makes the solver treat this tower as a hero when it removes all towers.
    hero->data->t_kind = 4;
    journal.clear();

    solver->removeAllEnemy();
    solver->removeAllTower();
    // The hero ends before the basic tower although it was added later, so heroes are handled in a
    // pass of their own. The dying enemy has no entry: its death was already journalled before the
    // clear and must not be repeated.
    EXPECT_EQ(journal, (Journal{"live.die", "hero.die", "basic.die"}));
    EXPECT_TRUE(solver->enemyList.empty());
    EXPECT_TRUE(solver->enemyDieList.empty());
    EXPECT_TRUE(dying->skipDeathSkill);
    EXPECT_TRUE(solver->towerList.empty());
    // A hero tower goes through removeTower, which frees its base; the retry resets the rest.
    EXPECT_EQ(heroBase->tower, nullptr);
    // The animation can end after the enemy has been taken off the dying list, so dieEnd must cope
    // with an enemy that is no longer listed.
    dying->dieEnd();
}

TEST_F(StepTest, RemovedTowerFreesItsBaseAndSelection) {
    StageSolver* solver = startBattle();
    ASSERT_FALSE(solver->stageData->towerPointList.empty());
    TowerBackGroundInfo* base = solver->stageData->towerPointList.front();
    TestTower* tower = addTestTower(solver, "tower", nullptr, base);
    solver->selectedTower = tower;
    solver->removeTower(tower);
    // The base is free as soon as removeTower returns, before any sweep, so it can be built on at
    // once. The tower itself stays in the list until the next step.
    EXPECT_EQ(base->tower, nullptr);
    EXPECT_EQ(base->built, 0);
    EXPECT_EQ(solver->selectedTower, nullptr);
    steps(solver, 1);
    EXPECT_TRUE(solver->towerList.empty());
}

TEST_F(StepTest, OffScreenWarningPointsAtTheFirstEnemyNearAHiddenGoal) {
    StageSolver* solver = startBattle();
    VLZoomScrollView* view = sceneOf(solver)->mapView;
    // At zoom 2 a map of 1280 by 720 is twice as large as the view in each direction, so only a
    // quarter of it is visible. Without the zoom the goal would be in sight and no case could
    // warn.
    view->setInnerContainerSize(engine::Size(1280, 720));
    view->setZoom(2.0f);
    view->checkBoardPosition(engine::Vec2(0, 0));
    // The view shows (0, 0, 640, 360) of the map; the goal lies at its right edge.
    struct Case {
        bool lastLeg;
        int passed;  // of 10 waypoints
        engine::Vec2 at;
        bool warns;
    } cases[] = {
        {true, 8, {1200, 300}, true},  {true, 7, {1200, 300}, false}, {false, 9, {1200, 300}, false},
        {true, 9, {300, 200}, false},
    };
    for (const Case& c : cases) {
        TestEnemy* enemy = addTestEnemy(solver, "walker");
        enemy->sprite->setPosition(c.at);
        // One goal left means that the enemy is on its last leg, two that it is not. The cases fix
        // the limits: with 8 of 10 waypoints passed it warns, with 7 it does not. An enemy with 9
        // passed stays silent if another goal follows or if it is itself inside the view, as at
        // (300, 200).
        enemy->goals.assign(c.lastLeg ? 1 : 2, engine::Vec2(36, 10));
        enemy->waypoints.assign(10, engine::Vec2(0, 0));
        enemy->waypointIndex = c.passed;
        const int before = sceneOf(solver)->notices.warningsOn;
        solver->onTimerEnemy(StageSolver::kFixedStep);
        EXPECT_EQ(sceneOf(solver)->notices.warningsOn - before, c.warns ? 1 : 0)
            << c.lastLeg << " " << c.passed << " " << c.at.x;
        // The walker stays in the list, so it is marked as not alive. Otherwise the first one,
        // which warns, would still raise the warning in the cases that expect none.
        enemy->alive = false;
    }
}

class ManaTest : public SolverTest {};

TEST_F(ManaTest, ManaAndCoolDownsWaitForTheFirstWaveCall) {
    StageSolver* solver = startBattle();
    const float mana = solver->stageData->getMana();
    // Mana at its maximum would not grow in any case, and the checks below would then say nothing.
    ASSERT_LT(mana, appData(1, 1));
    // 180 steps are three seconds, enough for several grants and for the cool-downs to move if
    // they did not wait for the call.
    steps(solver, 180);
    EXPECT_EQ(solver->stageData->getMana(), mana);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(solver->skillCoolTimer[i], 0.0f);

    solver->stageWaveStart(243, 687);
    // 90 steps are 1.5 s: the mana accumulator passes one second once, so exactly one grant is
    // paid, while the cool-down timers count the whole time.
    steps(solver, 90);
    EXPECT_EQ(solver->stageData->getMana(), mana + appData(1, 2));
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(solver->skillCoolTimer[i], 1.5f, 1e-3);
    EXPECT_FALSE(solver->getSkillTimeFull(0));
    // The timer is put 0.001 s short of full and a step adds about 0.0167 s, so it would
    // overshoot. It must stop exactly at the full time, which the exact comparison checks.
    solver->skillCoolTimer[0] = solver->getSkillFullCoolTime(0) - 0.001f;
    steps(solver, 1);
    EXPECT_EQ(solver->skillCoolTimer[0], solver->getSkillFullCoolTime(0));
    EXPECT_TRUE(solver->getSkillTimeFull(0));
}

TEST_F(ManaTest, AccumulatorMustPassOneSecondAndManaStopsAtTheMaximum) {
    StageSolver* solver = startBattle();
    // Sets the flag directly instead of calling a wave, so that no step runs and onTimerHero can
    // be given exact times.
    solver->waveStarted = 1;
    const float mana = solver->stageData->getMana();
    solver->manaAccumulator = 1.0f;
    // The accumulator stands at exactly 1.0, which is not enough: the grant needs more than one
    // second. The next call brings it to 1.001 and pays one point.
    solver->onTimerHero(0.0f);
    EXPECT_EQ(solver->stageData->getMana(), mana);
    solver->onTimerHero(0.001f);
    EXPECT_EQ(solver->stageData->getMana(), mana + 1.0f);

    const float maxMana = appData(1, 1);
    // A full grant from here would end half a point above the maximum, so the result shows that
    // the sum is cut off and not refused.
    solver->stageData->setMana(maxMana - 0.5f);
    solver->manaAccumulator = 1.0f;
    solver->onTimerHero(0.01f);
    EXPECT_EQ(solver->stageData->getMana(), maxMana);
    // At the maximum the accumulator stands still.
    const float held = solver->manaAccumulator;
    solver->onTimerHero(0.5f);
    EXPECT_EQ(solver->manaAccumulator, held);
}

TEST_F(ManaTest, AMaximumOrManaWrittenBetweenStepsCountsAtTheNextStep) {
    StageSolver* solver = startBattle();
    solver->waveStarted = 1;
    const float maxMana = appData(1, 1);
    solver->stageData->setMana(maxMana);
    solver->manaAccumulator = 0.5f;
    solver->onTimerHero(0.5f);
    // At full mana the time passed is not collected. If it were, the accumulator would stand at
    // 1.0 and a grant would come too early once mana is spent.
    ASSERT_EQ(solver->manaAccumulator, 0.5f);
    // A larger maximum in the save: the mana grows again from the next step.
    manager->saveData->setAppData(1, 1, maxMana + 5.0f);
    solver->onTimerHero(0.6f);
    // Computed with the same float operations in the same order as the solver's, so the result can
    // be compared exactly. 0.5 and 0.6 make 1.1: one grant is paid and about 0.1 stays.
    const float left = 0.5f + 0.6f - 1.0f;
    EXPECT_EQ(solver->manaAccumulator, left);
    EXPECT_EQ(solver->stageData->getMana(), maxMana + 1.0f);
    // Mana written by someone else between two steps is what the next one sees.
    solver->stageData->setMana(maxMana + 5.0f);
    // Mana now equals the raised maximum, so this call must neither grant nor collect time. A
    // solver that remembered its own last mana value would fail here.
    solver->onTimerHero(0.5f);
    EXPECT_EQ(solver->stageData->getMana(), maxMana + 5.0f);
    EXPECT_EQ(solver->manaAccumulator, left);
    // Puts the old maximum back into the save data that this test has changed.
    manager->saveData->setAppData(1, 1, maxMana);
}

TEST_F(ManaTest, VipPeriodCountsOnlyUntilItsEndAndRaisesManaAndLife) {
    struct Case {
        int64_t endOffsetMs;  // from now; 0 = never bought
        bool vip;
    } cases[] = {{0, false}, {-1000, false}, {3600 * 1000, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.endOffsetMs);
        // Zero has to be written as it is: it means never bought, while adding the present time to
        // it would give a period that ends now.
        manager->saveData->setVipEndTime(c.endOffsetMs == 0 ? 0 : manager->nowMs() + c.endOffsetMs);
        StageSolver* solver = startBattle();
        EXPECT_EQ(solver->getGameVip(), c.vip);
        // stage01, easy: "life" 20.
        EXPECT_EQ(solver->stageData->getLife(), c.vip ? 22.0f : 20.0f);
        solver->waveStarted = 1;
        const float mana = solver->stageData->getMana();
        solver->manaAccumulator = 1.0f;
        solver->onTimerHero(0.01f);
        EXPECT_NEAR(solver->stageData->getMana(), mana + (c.vip ? 1.1f : 1.0f), 1e-4);
    }
}

TEST_F(ManaTest, RefillPaysOnceForFullManaAndCapsItsPriceAtTheFifth) {
    StageSolver* solver = startBattle();
    const float maxMana = appData(1, 1);
    VarList* vars = VarList::getInstance();
    bool rubies = false;
    int price = -1;

    solver->stageData->setMana(maxMana);
    // With full mana the call succeeds but buys nothing, so the refill count, which selects the
    // next price, must stay at 0.
    EXPECT_TRUE(solver->manaFullFill(&rubies, &price));
    EXPECT_EQ(solver->manaRefillCount, 0);

    manager->saveData->setAppData(0, 2, 100000);
    manager->saveData->setAppData(0, 1, 1000);
    for (int refill = 0; refill < 7; ++refill) {
        SCOPED_TRACE(refill);
        // Prices are looked up by the number of refills already bought, with 4 as the last index.
        // The fifth refill and the two after it, with counts 4, 5 and 6, therefore cost the same.
        const int k = std::min(refill, 4);
        // The first argument chooses what is looked up: 0 gives the kind of currency, where 1
        // stands for rubies, and 1 gives the price.
        const bool wantRubies = vars->getMana_RefillKindAndPrice(0, k) == 1;
        const int wantPrice = vars->getMana_RefillKindAndPrice(1, k);
        // Rubies are kept at index 1 and the other currency at index 2. The wallet is read before
        // the purchase so that the exact price can be checked afterwards.
        const float wallet = appData(0, wantRubies ? 1 : 2);
        solver->stageData->setMana(1);
        ASSERT_TRUE(solver->manaFullFill(&rubies, &price));
        EXPECT_EQ(rubies, wantRubies);
        EXPECT_EQ(price, wantPrice);
        EXPECT_EQ(solver->stageData->getMana(), maxMana);
        EXPECT_EQ(appData(0, wantRubies ? 1 : 2), wallet - wantPrice);
    }
    EXPECT_EQ(solver->manaRefillCount, 7);

    // Short of the price: nothing is paid and mana stays.
    manager->saveData->setAppData(0, 1, 0);
    manager->saveData->setAppData(0, 2, 0);
    solver->stageData->setMana(1);
    EXPECT_FALSE(solver->manaFullFill(&rubies, &price));
    EXPECT_EQ(solver->stageData->getMana(), 1.0f);
    // A refused refill must not count, or the player would face a later price without having
    // bought anything.
    EXPECT_EQ(solver->manaRefillCount, 7);
}

class EndTest : public SolverTest {};

TEST_F(EndTest, SecondEndChangesNothing) {
    StageSolver* solver = startBattle();
    solver->endGame(true);
    EXPECT_EQ(solver->ended, 1);
    EXPECT_EQ(solver->won, 1);
    EXPECT_EQ(solver->gameData->state, GameData::State_Over);
    // The second end asks for the opposite result. The first one must stand, and the scene must
    // have been told only once.
    solver->endGame(false);
    EXPECT_EQ(solver->won, 1);
    EXPECT_EQ(solver->gameData->state, GameData::State_Over);
    EXPECT_EQ(sceneOf(solver)->notices.stageEvents, 1);
}

TEST_F(EndTest, EnemyAtAGoalAfterTheWinDoesNotLoseTheBattle) {
    StageSolver* solver = startBattle();
    TestEnemy* enemy = addTestEnemy(solver, "late");
    ASSERT_NE(enemy->enemyData, nullptr);
    ASSERT_GT(enemy->enemyData->enemy_heart, 0);
    solver->endGame(true);
    // With one life left and an enemy whose enemy_heart is above zero, reaching the goal would be
    // enough to lose a battle that is still running.
    solver->stageData->setLife(1);
    solver->onGoalEnemy(enemy);
    EXPECT_EQ(solver->won, 1);
    EXPECT_EQ(solver->gameData->state, GameData::State_Over);
    EXPECT_TRUE(solver->gameData->win);
    EXPECT_EQ(sceneOf(solver)->notices.stageEvents, 1);
}

TEST_F(EndTest, LossInTheStageModeIsStateTenElsewhereNine) {
    for (int mode : {0, 1, 2}) {
        StageSolver* solver = startBattle(mode, 0, 0);
        solver->endGame(false);
        // Only mode 0 has a state of its own for a loss. The other modes end in State_Over, so
        // there the win flag has to tell a loss from a win.
        EXPECT_EQ(solver->gameData->state, mode == 0 ? GameData::State_Lost : GameData::State_Over) << mode;
        EXPECT_FALSE(solver->gameData->win);
        EXPECT_TRUE(solver->gameData->changed);
    }
}

TEST_F(EndTest, BatchStopsAtTheStepThatEndedTheBattle) {
    StageSolver* solver = startBattle();
    int ticks = 0;
    TestTower* tower = addTestTower(solver, "tower");
    tower->onTick = [&](Tower*) {
        if (++ticks == 10) solver->endGame(false);
    };
    // A second unit that would end the battle again later in each step.
    TestEnemy* enemy = addTestEnemy(solver, "late");
    int enemyTicks = 0;
    enemy->onTick = [&](TestEnemy*) { ++enemyTicks; };
    // One second would run 60 steps, but the tower ends the battle in the tenth, and the remaining
    // 50 must not run.
    solver->stageSolverTimer(1.0f);
    EXPECT_EQ(ticks, 10);
    // Enemies are ticked before towers, so the enemy has already had its tenth tick when the tower
    // ends the battle, and it gets no eleventh.
    EXPECT_EQ(enemyTicks, 10);
    EXPECT_EQ(sceneOf(solver)->notices.stageEvents, 1);
}

class FlowTest : public SolverTest {};

TEST_F(FlowTest, RetryRestoresTheStageAndReloadsTheWaves) {
    StageSolver* solver = startBattle();
    // The values of the fresh battle are taken before anything is spent, as the retry has to bring
    // back exactly these.
    const float life = solver->stageData->getLife();
    const float gold = solver->stageData->getResource();
    const int waves = solver->waveTotal;
    TowerBackGroundInfo* base = solver->stageData->towerPointList.front();
    addTestTower(solver, "tower", nullptr, base);
    addTestEnemy(solver, "enemy");
    solver->stageWaveStart(243, 687);
    steps(solver, 120);
    // Life and gold are set to values that differ from the initial ones, so a retry that left them
    // alone would be noticed.
    solver->stageData->setLife(3);
    solver->stageData->setResource(7);
    solver->endGame(false);

    solver->resetGame();
    // The reset leaves the battle prepared but not running: startGame has to be called before
    // steps run again.
    EXPECT_EQ(solver->started, 0);
    EXPECT_EQ(solver->ended, 0);
    EXPECT_TRUE(solver->towerList.empty());
    EXPECT_TRUE(solver->enemyList.empty());
    EXPECT_EQ(base->tower, nullptr);
    EXPECT_EQ(solver->stageData->getLife(), life);
    EXPECT_EQ(solver->stageData->getResource(), gold);
    EXPECT_EQ(solver->waveTotal, waves);
    EXPECT_EQ(solver->waveCounter, 0);
    EXPECT_EQ(solver->waveStarted, 0);
    EXPECT_FALSE(solver->routeDisplay.getRoutes().empty());
    solver->startGame();
    steps(solver, 1);
    // After one step the clock still shows the whole delay of the first wave, so the countdown has
    // not begun and waits for the call as in a fresh battle.
    EXPECT_EQ(solver->waveClock, solver->getNowWaveData()->Delay);
}

TEST_F(FlowTest, ContinueKeepsTowersRestoresLifeAndManaAndReplaysTheWave) {
    // The gold granted on a continue is looked up by mode and by continue count. This writes the
    // entry for mode 0 and count 2, the one that the battle below selects by setting continueCount
    // to 2.
    VarList::getInstance()->setContinueAddRes(0, 2, 150);
    StageSolver* solver = startBattle();
    addTestTower(solver, "tower", nullptr, solver->stageData->towerPointList.front());
    solver->stageWaveStart(243, 687);
    steps(solver, 2);
    ASSERT_EQ(solver->waveCounter, 1);
    WaveData* wave = solver->waveList.front();
    addTestEnemy(solver, "enemy");
    solver->stageData->setLife(0);
    solver->stageData->setMana(0);
    const float gold = solver->stageData->getResource();
    solver->endGame(false);
    solver->continueCount = 2;

    solver->continueGame();
    EXPECT_EQ(solver->towerList.size(), 1u);
    EXPECT_TRUE(solver->enemyList.empty());
    EXPECT_EQ(solver->stageData->getLife(), solver->stageData->getInitLife());
    EXPECT_EQ(solver->stageData->getMana(), appData(1, 1));
    EXPECT_EQ(solver->stageData->getResource(), gold + 150);
    // The counter goes back by one, so the wave during which the battle was lost becomes the
    // current one again.
    EXPECT_EQ(solver->waveCounter, 0);
    EXPECT_EQ(solver->getNowWaveData(), solver->waveList.front());
    // The progress kept inside the wave has to be cleared too. A squad still marked as spawned
    // would be missing when the wave is replayed.
    EXPECT_EQ(wave->elapsed, 0.0f);
    for (PointWave* point : wave->points) {
        for (SquadData* squad : point->squads) EXPECT_FALSE(squad->spawned);
    }
    // The wave waits for a new call.
    solver->startGame();
    // 600 steps are ten seconds. The counter stays at 0 for all of them, and one step after the
    // call it moves on.
    steps(solver, 600);
    EXPECT_EQ(solver->waveCounter, 0);
    solver->stageWaveStart(243, 687);
    steps(solver, 1);
    EXPECT_EQ(solver->waveCounter, 1);
}

class ServicesTest : public SolverTest {};

TEST_F(ServicesTest, StatisticsCountTheirCodesOnly) {
    StageSolver* solver = startBattle();
    for (int code = 0; code <= 15; ++code) manager->saveData->setAppData(9, code, 2.5f);
    // The range goes one past each end of the codes, so -1 and 16 must leave the stored values
    // alone. The fraction is lost when counting: 2.5 and 3 are stored as 5 and not as 5.5. Code 13
    // does not belong to the counted ones and keeps its 2.5.
    for (int code = -1; code <= 16; ++code) solver->checkGameInfoStageData(code, 3, false);
    for (int code = 0; code <= 15; ++code) {
        EXPECT_EQ(appData(9, code), code == 13 ? 2.5f : 5.0f) << code;
    }
}

TEST_F(ServicesTest, EncyclopaediaQueuesEachKindOnceAndNeverTheSplitBossParts) {
    // Marks the orc as not yet seen, whatever the save held, so that the first check can queue it.
    manager->saveData->setAppData(6, enemy_kind_orc, 0);
    StageSolver* solver = startBattle();
    TestEnemy* orc = addTestEnemy(solver, "orc");
    ASSERT_NE(orc->enemyData, nullptr);
    EXPECT_TRUE(solver->checkMonsterPedia(orc));
    EXPECT_FALSE(solver->checkMonsterPedia(orc));
    // The mark is written to the save as soon as the kind is queued, which is why the second check
    // in the same battle already refuses it.
    EXPECT_EQ(appData(6, enemy_kind_orc), 1.0f);
    for (int kind : {45, 46}) {
        TestEnemy* part = addTestEnemy(solver, "part");
        part->kind = kind;
        // The fixture's enemy is turned into a boss part by giving it the kind and the data of
        // that part. Kinds without an entry in the data are skipped.
        part->enemyData = manager->gameRawData->getEnemyData(enemyKindName(kind));
        if (part->enemyData == nullptr) continue;
        EXPECT_FALSE(solver->checkMonsterPedia(part)) << kind;
    }
    EXPECT_EQ(solver->getEnemyPediaNowData(), orc->enemyData);
    solver->addEnemyPediaRemoveData(orc->enemyData);
    // Closing the same entry twice must count once. The shown count is compared with the queue, so
    // counting double would skip an entry that was never shown.
    solver->addEnemyPediaRemoveData(orc->enemyData);
    EXPECT_EQ(solver->enemyPediaShownCnt, 1);
    EXPECT_EQ(solver->getEnemyPediaNowData(), nullptr);
    // Once everything queued has been shown, this clears the queue and sets the count back to 0,
    // ready for the next new kind.
    solver->checkEnemyPediaList();
    EXPECT_TRUE(solver->enemyPediaList.empty());
    EXPECT_EQ(solver->enemyPediaShownCnt, 0);
}

TEST_F(ServicesTest, FirstOpenMarksTheKindsTheTierCapsOffer) {
    for (int kind = 1; kind < 20; ++kind) manager->saveData->setAppData(2, kind, 0);  // archer already opened
    StageSolver* solver = startBattle();  // stage01 easy: every line capped at 3
    for (int line = 0; line < 4; ++line) {
        for (int tier = 0; tier < 5; ++tier) {
            const int kind = 5 * line + tier;
            const bool offered = tier < 3;
            EXPECT_EQ(appData(2, kind), offered ? 1.0f : 0.0f) << kind;
            EXPECT_EQ(appData(12, kind), offered ? 1.0f : 0.0f) << kind;
            // The bits mark only kinds opened for the first time by this battle. Kind 0 was open
            // before, so its bit stays clear although its save entries are 1.
            EXPECT_EQ((solver->firstOpenBits >> kind) & 1u, (offered && kind != 0) ? 1u : 0u) << kind;
        }
    }
}

}  // namespace

namespace {

// A battle is played twice, one run after the other, from the same seed and with the same
// inputs: at every step the state and everything the generator decided in it (the start side
// of each spawned enemy, the endless mode's bosses, the damage of the shots fired) must come
// out the same. A battle from another seed must not, or the comparison would prove nothing.
class DeterminismTest : public SolverTest {
protected:
    using Record = std::vector<std::vector<double>>;  // one entry per step

    // Everything of the battle that a step can change, and what its draws decided, flattened.
    static std::vector<double> snapshot(const StageSolver* s) {
        std::vector<double> v = {s->waveClock,        static_cast<double>(s->waveCounter),
                                 s->accumulator,      s->manaAccumulator,
                                 s->stageData->getMana(), s->stageData->getResource(),
                                 s->stageData->getLife(), static_cast<double>(s->allWavesSpawned),
                                 static_cast<double>(s->ended), static_cast<double>(s->won),
                                 static_cast<double>(s->earlyCall), static_cast<double>(s->spawnFormation.unitCount),
                                 static_cast<double>(s->spawnFormation.placedCount),
                                 static_cast<double>(s->endlessLoopCount)};
        for (float t : s->skillCoolTimer) v.push_back(t);
        for (const WaveData* w : s->waveList) {
            v.push_back(w->elapsed);
            v.push_back(w->ended);
            for (const PointWave* p : w->points) {
                v.push_back(p->timer);
                for (const SquadData* q : p->squads) {
                    v.push_back(q->spawned);
                    v.push_back(q->delay);
                    v.insert(v.end(), q->units.begin(), q->units.end());
                }
            }
        }
        // The enemies go in by list order, so two runs with the same enemies in another order also
        // count as different.
        for (const Enemy* e : s->enemyList) {
            v.insert(v.end(), {static_cast<double>(e->kind), static_cast<double>(e->roadBlockMask),
                               static_cast<double>(e->goals.size()), e->cell.x, e->cell.y, e->hitPoints,
                               e->neighbourOrder[0].x, e->neighbourOrder[0].y});
        }
        v.push_back(static_cast<double>(s->enemyDieList.size()));
        return v;
    }

    // The inputs of every run: the first call at step 30, early calls every 97 steps while a
    // wave waits, kills every 45 steps.
    static void input(StageSolver* s, int step) {
        // The inputs depend only on the step number and on the state of the battle. Two runs that
        // agree so far therefore get the same input, and a difference can come only from the
        // battle itself.
        if (step == 30) s->stageWaveStart(243, 687);
        const WaveData* w = s->getNowWaveData();
        if (step > 30 && step % 97 == 0 && w && s->waveClock < w->Delay) {
            s->stageWaveStart(400, 300);
        }
        if (step % 45 == 0) killAll(s);
    }

    // The battle from `seed` until it ends or `limit` steps have run. Every 5 steps a tower's
    // shot at each live enemy rolls its damage, as the combat rules do between the spawns.
    Record play(int mode, int stage, int level, uint32_t seed, int limit) {
        // The seed is set before the battle is started, so draws made during the start are
        // repeated as well.
        vlutils::srand(seed);
        StageSolver* s = startBattle(mode, stage, level);
        BulletData shot;
        shot.b_damage = 12.0f;
        shot.b_damagerange = 6.0f;
        Record record;
        for (int step = 0; step < limit && !s->ended; ++step) {
            input(s, step);
            // The rolls are made after the input and before the step, so their draws are mixed
            // with those of the spawns. Their number depends on the enemies alive, so a run that
            // differs in its enemies soon draws different numbers too.
            std::vector<double> rolls;
            if (step % 5 == 0)
                for (size_t i = 0; i < s->enemyList.size(); ++i) rolls.push_back(shot.getDamage());
            s->stageSolverTimer(StageSolver::kFixedStep);
            record.push_back(snapshot(s));
            // The rolls join the entry of the step they preceded, so a difference in damage alone
            // is also found at that step.
            record.back().insert(record.back().end(), rolls.begin(), rolls.end());
        }
        // The result is copied while the battle still exists, since the next line drops the scenes
        // to leave a clean start for the following run.
        outcome = {s->ended, s->won, s->endlessLoopCount};

        dropScenes();
        return record;
    }

    // The first step at which the records part, or -1.
    static long firstDifference(const Record& a, const Record& b) {
        // If one record is the beginning of the other, they part where the shorter one ends:
        // lengths 100 and 120 with equal entries give 100.
        const size_t n = std::min(a.size(), b.size());
        for (size_t i = 0; i < n; ++i)
            if (a[i] != b[i]) return static_cast<long>(i);
        return a.size() == b.size() ? -1 : static_cast<long>(n);
    }

    // Holds the result of the latest run only. The next run overwrites it, so the caller has to
    // copy it in between.
    struct Outcome {
        int ended = 0;
        int won = 0;
        int endlessLoops = 0;
    } outcome;
};

TEST_F(DeterminismTest, SameSeedReplaysEveryDrawAndAnotherSeedDoesNot) {
    // Endless map 1 (wave entry 27) with two short waves, so that it soon refills them; it
    // draws its bosses from the second refill on.
    const std::string squads = R"({"Pos":0,"Enemies":[{"unit":"sq_orc_1"},{"Order":1,"unit":"pl_orc_s","Delay":1}]})";
    // The same squads are placed in both waves, and the short delays of 2 and 3 let the two waves
    // be used up and refilled many times within the step limit.
    const std::string shortEndless = R"({"Modes":[{"name":"game_level_easy","start":1,"end":2,"life":20,"mana":40,)"
                                     R"("resource":300}],"Waves":[{"No":1,"Delay":2,"Points":[)" + squads +
                                     R"(]},{"No":2,"Delay":3,"Points":[)" + squads + "]}]}";
    struct Case {
        const char* what;
        int mode, stage, level;
        int limit;
        std::string waves;  // entry 27 of the test's own wave file, or the packed waves
    } cases[] = {
        {"stage 3, normal, to the win", 0, 2, 1, 60000, ""},
        {"endless map 1", 1, 1, 0, 20000, shortEndless},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.waves.empty()) {
            // The 26 empty entries in front put the test's waves at index 26, which is entry 27.
            // Nothing here brings the packed waves back afterwards, so a case that needs them has
            // to come earlier in the table.
            std::vector<std::string> entries(26, "{}");
            entries.push_back(c.waves);
            writeWaves(entries);
            engine::FileUtils::getInstance()->purgeCachedEntries();  // the packed file was found before
        }
        const Record first = play(c.mode, c.stage, c.level, 1234, c.limit);
        // Copied at once, because the two runs that follow replace the outcome.
        const Outcome firstOutcome = outcome;
        const Record again = play(c.mode, c.stage, c.level, 1234, c.limit);
        const Record other = play(c.mode, c.stage, c.level, 98765, c.limit);
        EXPECT_EQ(firstDifference(first, again), -1);
        // Guards the check above it: if the records did not depend on the seed, equal records
        // would not show that the draws are repeated.
        EXPECT_NE(firstDifference(first, other), -1);
        // The battles got somewhere: the stage was won, the endless mode refilled its waves.
        if (c.mode == 0) {
            EXPECT_EQ(firstOutcome.won, 1);
        } else {
            // Bosses are drawn only from the second refill on, so at least three loops make sure
            // that such draws were among the compared ones.
            EXPECT_GE(firstOutcome.endlessLoops, 3);
        }
    }
}

}  // namespace
