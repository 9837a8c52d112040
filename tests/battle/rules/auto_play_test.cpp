// Auto-play's decisions on a small stage of the tests' own (an open 37 x 21 map, spawn point at
// the left, goal at the right, the bases each test asks for): the pass clock and the wave calls,
// the build cursor, the upgrade gate, tiers and branches, the clusters and the chances of the
// skill pass. Where a decision needs given draws the test scripts the game generator.

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "battle/rules/tower_back_ground_info.h"
#include "battle/scene/tower_construct_pop.h"
#include "gamedata/tower_data.h"
#include "gamedata/tower_kind.h"
#include "platform/engine/node.h"
#include "tests/battle/rules/stage_solver_fixture.h"

namespace {

using solver_test::SolverTest;
using solver_test::TestEnemy;
using stage_test::Cell;

// Has to agree with the cell size of the test map, since expected positions and distances below
// are computed from it and compared with what the battle does.
constexpr int kCell = 35;

// The centre of a cell in map pixels.
engine::Vec2 centreOf(int x, int y) {
    // Integer division drops the half pixel: 35 / 2 is 17, so cell (36, 10) lies at (36 * 35 + 17,
    // 10 * 35 + 17) = (1277, 367).
    return engine::Vec2(static_cast<float>(x * kCell + kCell / 2), static_cast<float>(y * kCell + kCell / 2));
}

// One wave whose only squad leaves long after the tests are done.
const char* kQuietWaves =
    R"({"Modes":[{"name":"game_level_easy","start":1,"end":9,"life":20,"mana":40,"resource":0}],)"
    R"("Waves":[{"No":1,"ID":"w1","Delay":5,"Reward":0,"RewardGold":0,"Points":[{"Pos":0,"Enemies":[)"
    R"({"Order":0,"Goals":[],"RoadBlocks":[],"unit":"sq_orc_1","Delay":900}]}]}]})";

// A ring pop-up whose offer a test writes after the real one is filled.
class ScriptedPop : public TowerConstructPop {
public:
    using TowerConstructPop::TowerConstructPop;
    // The real method runs first because it fills the offer arrays; a scripted offer written
    // before it would be overwritten. The count goes up with or without a script, so tests also
    // use it to see whether a pass reached the building step.
    void showTowerConst(TowerBackGroundInfo* base_, int mode_, bool scroll) override {
        TowerConstructPop::showTowerConst(base_, mode_, scroll);
        ++opened;
        if (scripted) {
            for (int i = 0; i < kButtonCount; ++i) {
                offerKinds[i] = kinds[i];
                offerEnabled[i] = enabled[i];
            }
        }
    }
    bool scripted = false;
    // -1 marks a button without a tower kind. A test that writes a single slot relies on the
    // others staying -1 and disabled.
    int kinds[kButtonCount] = {-1, -1, -1, -1};
    bool enabled[kButtonCount] = {};
    int opened = 0;
};

// Tests call start for a fresh battle, place towers and enemies by hand, and then either step the
// battle's clock or call one chkAuto method directly. A direct call makes a single decision
// without waiting for the one-second pass.
class AutoPlayTest : public SolverTest {
protected:
    // The battle on the test stage with tower bases on these cells, auto-play on, no gold.
    StageSolver* start(std::initializer_list<Cell> bases) {
        // Map, stage and wave data must be written before startBattle, which sets up the battle
        // from them. The stage entry carries the bases in the order given here.
        const std::vector<uint8_t> maps = stage_test::container({stage_test::mapEntry(stage_test::MapSpec{})});
        const std::vector<uint8_t> stages = stage_test::container({stage_test::stageEntry(1, 1, bases, {})});
        content.write("raw/map_all.dat", std::string(maps.begin(), maps.end()));
        content.write("raw/stage_all.dat", std::string(stages.begin(), stages.end()));
        writeWaves({kQuietWaves});
        solver = startBattle();
        solver->setAuto(true);
        // A battle with gold would buy at its first pass, so tests that want purchases set the
        // amount themselves.
        solver->stageData->setResource(0);
        // The scene's own pop-up is released before its pointer is overwritten, and the
        // replacement is handed over with the reference it was created with. The pop field is a
        // borrowed pointer, valid as long as the scene lives.
        pop = new ScriptedPop(sceneOf(solver));
        sceneOf(solver)->towerConstructPop->release();
        sceneOf(solver)->towerConstructPop = pop;
        return solver;
    }

    // Bases keep the order of the cells passed to start, so base(1) is the second cell.
    TowerBackGroundInfo* base(size_t i) const { return solver->stageData->towerPointList.at(i); }

    // Prices come from the loaded tower records, so the gold sums in the tests follow the data.
    // The kind must have a record, because the lookup result is used unchecked.
    static float cost(int kind) { return raw().getTowerData(kTowerKindNames[kind])->getConstCost(); }
    static GameRawData& raw() { return *AppManager::sharedAppManager()->gameRawData; }

    // A tower of the kind on base i, where a build would put it.
    Tower* build(int kind, size_t i) {
        // A base stores its position in cells while addTower wants pixels. The vertical offset is
        // the one a purchase through the pop-up uses.
        const engine::Vec2 c = centreOf(static_cast<int>(base(i)->x), static_cast<int>(base(i)->y));
        // Calling addTower directly takes no gold and leaves the build cursor alone, so a test can
        // set up towers without disturbing what it measures.
        solver->addTower(kind, c.x, c.y + TowerConstructPop::kBuildOffsetY, base(i));
        return solver->towerList.back();
    }

    // A standing test enemy whose foot point is at p.
    TestEnemy* enemyAt(engine::Vec2 p) {
        TestEnemy* enemy = addTestEnemy(solver, "enemy");
        // With a sprite the foot point follows from the sprite's position, so the sprite is
        // shifted by the missing distance. If the foot is at (10, 5), the sprite at (10, 20) and p
        // is (300, 300), the sprite goes to (300, 315) and the foot lands on p. Without a sprite
        // the stored point is used directly.
        if (enemy->sprite) {
            enemy->sprite->setPosition(p - enemy->getBasePointCenter() + enemy->sprite->getPosition());
        } else {
            enemy->basePoint = p;
        }
        return enemy;
    }

    // Kinds are listed in the order of the tower list, so both purchases and upgrades can be
    // checked as a plain sequence of numbers.
    std::vector<int> builtKinds() const {
        std::vector<int> kinds;
        for (const Tower* tower : solver->towerList) kinds.push_back(tower->kind);
        return kinds;
    }

    // Every skill's cool-down full and mana for all of them.
    void readySkills() {
        // The timers count upwards: a skill is ready at its full cool-down time, and 0 means it
        // has just been cast.
        for (int i = 0; i < StageSolver::kSkillCount; ++i) solver->skillCoolTimer[i] = solver->getSkillFullCoolTime(i);
        solver->stageData->setMana(1000);
    }

    StageSolver* solver = nullptr;
    ScriptedPop* pop = nullptr;
};

// --- the clock and the wave calls ----------------------------------------------------------------

TEST_F(AutoPlayTest, OnePassASecondAndTheFirstWaveOnlyFromAPassThatBuysNothing) {
    struct Case {
        const char* name;
        float gold;
        size_t towersAfterPass;
        bool waveCalled;
    };
    // Both cases have free bases. Without gold the pass buys nothing and calls the wave; with gold
    // it buys one tower, not two, and leaves the wave for a later pass.
    for (const Case& c : {Case{"no gold", 0.0f, 0, true}, Case{"gold for a tower", 1000.0f, 1, false}}) {
        SCOPED_TRACE(c.name);
        start({{2, 2}, {20, 2}});
        solver->stageData->setResource(c.gold);
        // 59 steps make 0.983 s, too short for a pass; the two further steps bring it to 1.017 s,
        // enough for exactly one.
        steps(solver, 59);
        EXPECT_EQ(pop->opened, 0);
        // Sixty steps of 1/60 s add up to a second give or take the float's last bit.
        steps(solver, 2);
        EXPECT_EQ(pop->opened, 1);
        EXPECT_EQ(solver->towerList.size(), c.towersAfterPass);
        EXPECT_EQ(solver->waveStarted != 0, c.waveCalled);
        dropScenes();
    }
    // With no gold the single base stays free, so a pass opens the pop-up once and the counter
    // equals the number of passes. 601 steps are 10.02 s and must give ten, which holds only if
    // the fraction left after a pass is carried into the next second.
    start({{2, 2}});
    steps(solver, 601);
    EXPECT_EQ(pop->opened, 10);
}

TEST_F(AutoPlayTest, NextWaveIsCalledWhenFewEnemiesLiveAndTheCallIsOffered) {
    struct Case {
        const char* name;
        int enemies;
        bool shown;
        bool earlyCallWaiting;
        bool called;
    };
    // Five living enemies still allow the call and six do not. The other two cases have no enemies
    // at all, so the call's visibility or the waiting early call is what decides.
    for (const Case& c : {Case{"five enemies", 5, true, false, true}, Case{"six enemies", 6, true, false, false},
                          Case{"call not shown", 0, false, false, false},
                          Case{"early call waiting", 0, true, true, false}}) {
        SCOPED_TRACE(c.name);
        // A stage without bases leaves nothing to buy, so no purchase can hold back the wave call.
        start({});
        // Marks the first wave as already sent, which puts the pass on the rule for later waves.
        solver->waveStarted = 1;
        solver->earlyCall = c.earlyCallWaiting ? 1 : 0;
        sceneOf(solver)->waveButton->setVisible(c.shown);
        for (int i = 0; i < c.enemies; ++i) enemyAt(centreOf(10 + 2 * i, 18));
        // A whole second passed at once triggers one pass without running the rest of the battle.
        solver->onTimerAuto(1.0f);
        // The same flag is preset in the last case and set by a call in the first, so it is
        // expected to be on in both.
        EXPECT_EQ(solver->earlyCall != 0, c.called || c.earlyCallWaiting);
        dropScenes();
    }
}

// Gold and a free base are both present, so a purchase would follow if the pass did not look at
// the ended state first.
TEST_F(AutoPlayTest, ABattleThatEndedInTheStepBuysNothingMore) {
    start({{2, 10}});
    solver->stageData->setResource(1000);
    solver->endGame(false);
    solver->onTimerAuto(1.0f);
    EXPECT_TRUE(solver->towerList.empty());
    EXPECT_EQ(solver->stageData->getResource(), 1000.0f);
}

// Auto-play reads this button's visibility as its sign that a wave may be called early, so the
// gauge value decides indirectly: 0.25 shows the button and 0 hides it.
TEST_F(AutoPlayTest, WaveCallIsShownWhileTheNextWavesGaugeFills) {
    start({});
    engine::Node* call = sceneOf(solver)->waveButton;
    sceneOf(solver)->refresh_waveInfo(0.25f, {});
    EXPECT_TRUE(call->isVisible());
    sceneOf(solver)->refresh_waveInfo(0.0f, {});
    EXPECT_FALSE(call->isVisible());
}

TEST_F(AutoPlayTest, SwitchingOnClearsTheFlagsAndKeepsTheCursorWhichABattleResetClears) {
    start({});
    solver->autoAllBuilt = solver->autoAllUpgraded = 1;
    // Half a second is already counted here. Switching on drops it, so the next pass comes a full
    // second later.
    solver->autoAccumulator = 0.5f;
    solver->autoLineCursor = 2;
    solver->setAuto(false);
    EXPECT_FALSE(solver->autoOn);
    solver->setAuto(true);
    EXPECT_EQ(solver->autoAllBuilt, 0);
    EXPECT_EQ(solver->autoAllUpgraded, 0);
    EXPECT_EQ(solver->autoAccumulator, 0.0f);
    EXPECT_EQ(solver->autoLineCursor, 2);
    solver->resetGame();
    EXPECT_FALSE(solver->autoOn);
    EXPECT_EQ(solver->autoLineCursor, 0);
}

// --- building ------------------------------------------------------------------------------------

TEST_F(AutoPlayTest, BuildsRunThroughSlowArcherBombMagicAndWaitOnShortGold) {
    // Bases more than 250 px apart: no tower stands near the next build.
    start({{1, 10}, {10, 2}, {20, 2}, {29, 18}, {10, 18}, {20, 18}});
    // One gold less than five towers cost. After four purchases cost(15) - 1 is left, which is too
    // little for the second slow tower.
    solver->stageData->setResource(cost(15) + cost(0) + cost(5) + cost(10) + cost(15) - 1.0f);
    for (int pass = 0; pass < 5; ++pass) solver->chkAutoTowerBuild();
    // The fifth, a slow tower again, waits for its gold with the cursor on it; that pass bought
    // nothing, so it called the first wave.
    EXPECT_EQ(builtKinds(), (std::vector<int>{15, 0, 5, 10}));
    // Cursor values 0 to 3 stand for slow, archer, bomb and magic; after four purchases it has
    // wrapped round to 0. Short gold keeps it there, unlike a line that is not on offer, so
    // auto-play saves up for the tower it wants.
    EXPECT_EQ(solver->autoLineCursor, 0);
    EXPECT_TRUE(solver->waveStarted);
    solver->chkAutoTowerBuild();
    EXPECT_EQ(solver->autoLineCursor, 0);
    // Exactly the price is enough, and the purchase leaves 0.
    solver->stageData->setResource(cost(15));
    solver->chkAutoTowerBuild();
    EXPECT_EQ(builtKinds(), (std::vector<int>{15, 0, 5, 10, 15}));
    EXPECT_EQ(solver->autoLineCursor, 1);
    EXPECT_EQ(solver->stageData->getResource(), 0.0f);
}

TEST_F(AutoPlayTest, BuildsOnTheFreeBaseNearestAPointAndAtTheBuildPosition) {
    // The first base in the list is about 664 px from both the spawn point and the goal, so taking
    // bases in list order would give a different answer from taking the nearest.
    start({{18, 4}, {33, 12}, {3, 13}});
    solver->stageData->setResource(1000);
    solver->chkAutoTowerBuild();
    ASSERT_EQ(solver->towerList.size(), 1u);
    EXPECT_EQ(solver->towerList.front()->base, base(1));  // 126 px from the goal; the next is 148 px from the spawn
    const engine::Vec2 at = solver->towerList.front()->imagePos;
    // Worked out, this is (1172, 468): the cell centre (1172, 437) raised by the build offset of
    // 31.
    EXPECT_EQ(at, engine::Vec2(33 * kCell + 17, 12 * kCell + 17 + 31));
}

// The first base is 70 px from the spawn point and would win on distance alone. One enemy 140 px
// from the second base, and more than 600 px from the first, turns the choice round.
TEST_F(AutoPlayTest, MoreEnemiesNearABaseOutrankDistance) {
    start({{2, 10}, {20, 4}});
    solver->stageData->setResource(1000);
    enemyAt(centreOf(20, 8));
    solver->chkAutoTowerBuild();
    ASSERT_EQ(solver->towerList.size(), 1u);
    EXPECT_EQ(solver->towerList.front()->base, base(1));
}

TEST_F(AutoPlayTest, LineWithMoreTowersNearbyThanAnotherIsPassedOver) {
    start({{2, 10}, {5, 12}});
    solver->stageData->setResource(1000);
    build(15, 0);  // a slow tower 120 px from the free base
    // The cursor is on the slow line, which already has one tower near the free base while the
    // other lines have none. The pass therefore buys nothing, moves the cursor on and, having
    // bought nothing, calls the first wave.
    solver->chkAutoTowerBuild();
    EXPECT_EQ(builtKinds(), (std::vector<int>{15}));
    EXPECT_EQ(solver->autoLineCursor, 1);
    EXPECT_TRUE(solver->waveStarted);
    solver->chkAutoTowerBuild();
    EXPECT_EQ(builtKinds(), (std::vector<int>{15, 0}));
}

TEST_F(AutoPlayTest, OfferDecidesWhatIsBought) {
    start({{2, 10}});
    solver->stageData->setResource(1000);
    pop->scripted = true;
    struct Case {
        const char* name;
        int kinds[4];
        bool enabled[4];
        int bought;
    };
    // The cursor is on the slow line: the first enabled kind of that line is bought.
    for (const Case& c : {Case{"slow offered last", {0, 5, 10, 17}, {true, true, true, true}, 17},
                          Case{"slow locked", {0, 5, 10, 15}, {true, true, true, false}, -1},
                          Case{"no slow kind", {0, 5, 10, -1}, {true, true, true, true}, -1}}) {
        SCOPED_TRACE(c.name);
        // Earlier cases move the cursor, so it is put back on the slow line.
        solver->autoLineCursor = 0;
        for (int i = 0; i < 4; ++i) {
            pop->kinds[i] = c.kinds[i];
            pop->enabled[i] = c.enabled[i];
        }
        solver->chkAutoTowerBuild();
        if (c.bought < 0) {
            EXPECT_TRUE(solver->towerList.empty());
            // A line with nothing to sell is passed over; waiting on it would stop building for
            // good.
            EXPECT_EQ(solver->autoLineCursor, 1);
        } else {
            EXPECT_EQ(builtKinds(), (std::vector<int>{c.bought}));
            // removeTower followed by a battle step clears the list and frees the base, which the
            // next case needs.
            solver->removeTower(solver->towerList.front());
            steps(solver, 1);
        }
    }
}

TEST_F(AutoPlayTest, AKindWithoutItsRecordIsNeverBought) {
    start({{2, 10}});
    solver->stageData->setResource(1000);
    // A damaged table without the alchemist: the offer still names it.
    std::vector<TowerData*>& records = raw().towerList;
    // The record has to be looked up before it is erased, because the lookup goes through the same
    // table.
    TowerData* alchemist = raw().getTowerData(kTowerKindNames[19]);
    ASSERT_NE(alchemist, nullptr);
    // This takes only the pointer out of the table; the record itself stays alive and is put back
    // before the checks.
    records.erase(std::find(records.begin(), records.end(), alchemist));
    pop->scripted = true;
    // The other three slots keep their -1, so the alchemist is the only kind on offer. The cursor
    // is on its line, and the missing record alone stops the purchase.
    pop->kinds[3] = 19;
    pop->enabled[3] = true;
    solver->chkAutoTowerBuild();
    records.push_back(alchemist);
    EXPECT_TRUE(solver->towerList.empty());
    EXPECT_EQ(solver->stageData->getResource(), 1000.0f);
    EXPECT_EQ(solver->autoLineCursor, 1);
}

// The pass that fills the last base does not set the flag; the next one looks for a free base,
// finds none and sets it. From then on the pop-up is not opened, which the unchanged counter
// shows.
TEST_F(AutoPlayTest, AllBasesBuiltIsNotedByThePassThatFindsNone) {
    start({{2, 10}});
    solver->stageData->setResource(1000);
    solver->chkAutoTowerBuild();
    EXPECT_EQ(solver->autoAllBuilt, 0);
    solver->chkAutoTowerBuild();
    EXPECT_EQ(solver->autoAllBuilt, 1);
    const int opened = pop->opened;
    solver->chkAutoTowerBuild();
    EXPECT_EQ(pop->opened, opened);
}

// --- upgrading -----------------------------------------------------------------------------------

TEST_F(AutoPlayTest, UpgradesRarelyUntilEveryBaseIsBuiltThenEverySecond) {
    struct Case {
        const char* name;
        bool allBuilt;
        std::vector<uint32_t> draws;
        int kindAfter;
    };
    // Before all bases are built a first draw must reach 95, and a second must reach 30. The 99
    // behind the 94 would win the second draw, so a failure there can come only from the gate.
    // Once built out the gate draw is skipped and the single scripted value meets the 70 % test
    // directly.
    for (const Case& c : {Case{"gate closed at 94", false, {94, 99}, 0}, Case{"gate open at 95", false, {95, 30}, 1},
                          Case{"built out, 70 % draw fails at 29", true, {29}, 0},
                          Case{"built out, 70 % draw wins at 30", true, {30}, 1}}) {
        SCOPED_TRACE(c.name);
        start({{10, 10}, {30, 2}});
        solver->stageData->setResource(1000);
        build(0, 0);
        // Four enemies in range: the tower is busy enough to upgrade.
        for (int i = 0; i < 4; ++i) enemyAt(centreOf(9 + i, 11));
        solver->autoAllBuilt = c.allBuilt ? 1 : 0;
        vlutils::scriptDraws(c.draws);
        // Called directly, so building and the clock play no part. The following step takes the
        // replaced tower out of the list, leaving the new kind alone.
        solver->chkAutoTowerUp();
        steps(solver, 1);
        vlutils::scriptDraws({});
        EXPECT_EQ(builtKinds(), (std::vector<int>{c.kindAfter}));
        if (c.kindAfter == 1) {
            EXPECT_EQ(solver->towerList.front()->base, base(0));
            // The upgrade costs the full price of the new kind, with nothing returned for the old
            // tower.
            EXPECT_EQ(solver->stageData->getResource(), 1000 - cost(1));
        }
        dropScenes();
    }
}

TEST_F(AutoPlayTest, OnlyTheWeakestTierWithEnemiesInRangeIsUpgraded) {
    start({{10, 10}, {30, 2}, {30, 18}});
    solver->stageData->setResource(1000);
    build(1, 0);  // tier 1, busy
    build(0, 1);  // tier 0, nobody in range
    build(5, 2);  // tier 0, busy
    // Enemies stand around the first and third bases. The second, 15 rows away from the nearest
    // group, stays idle although its tower shares the lowest tier.
    for (int i = 0; i < 4; ++i) {
        enemyAt(centreOf(9 + i, 11));
        enemyAt(centreOf(29 + i, 17));
    }
    // The built-out flag is not set, so 95 is needed to open the gate; 50 then passes the second
    // draw and kind 5 becomes 6.
    vlutils::scriptDraws({95, 50});
    solver->chkAutoTowerUp();
    steps(solver, 1);
    vlutils::scriptDraws({});
    EXPECT_EQ(builtKinds(), (std::vector<int>{1, 0, 6}));
}

TEST_F(AutoPlayTest, UpgradesStopForGoodOnceEveryBasicTowerReachesTierThree) {
    struct Case {
        const char* name;
        std::vector<int> kinds;
        uint8_t allUpgraded;
    };
    // A basic tower's tier is its kind modulo 5: 3 gives tier 3, 19 gives 4 and 12 gives 2. A
    // field without basic towers does not count as finished, or auto-play would give up upgrading
    // before it had built any.
    for (const Case& c : {Case{"tiers 3 and 4", {3, 19}, 1}, Case{"one still at tier 2", {3, 12}, 0},
                          Case{"no basic tower", {}, 0}}) {
        SCOPED_TRACE(c.name);
        start({{10, 10}, {30, 2}});
        solver->stageData->setResource(1000);
        for (size_t i = 0; i < c.kinds.size(); ++i) build(c.kinds[i], i);
        solver->autoAllBuilt = 1;
        vlutils::scriptDraws({99, 99});
        solver->chkAutoTowerUp();
        vlutils::scriptDraws({});
        EXPECT_EQ(solver->autoAllUpgraded, c.allUpgraded);
        dropScenes();
    }
}

TEST_F(AutoPlayTest, AtTheBranchingTierAnOddDrawLooksAtTheFirstChoice) {
    struct Case {
        const char* name;
        uint32_t branchDraw;
        float gold;
        int kindAfter;
    };
    // Hunter (tier 2) offers musket and then ranger.
    for (const Case& c : {Case{"odd draw", 7, 1000, 3}, Case{"even draw", 8, 1000, 4},
                          Case{"odd draw, musket too dear", 7, 0, 2}}) {
        SCOPED_TRACE(c.name);
        start({{10, 10}});
        // Raises the archer line's cap so that the kinds after the branch are allowed.
        solver->lineTierCap[0] = 5;
        build(2, 0);
        // Gold 0 in a case is a marker for the price test. The battle then holds exactly the
        // ranger's price while the musket is made one gold dearer, so the tower stays at kind 2
        // unless the pass wrongly falls back to the ranger.
        solver->stageData->setResource(c.gold > 0 ? c.gold : cost(4));
        if (c.gold == 0) raw().getTowerData(kTowerKindNames[3])->setConstCost(cost(4) + 1);
        solver->autoAllBuilt = 1;
        vlutils::scriptDraws({50, c.branchDraw});
        solver->chkAutoTowerUp();
        steps(solver, 1);
        vlutils::scriptDraws({});
        EXPECT_EQ(builtKinds(), (std::vector<int>{c.kindAfter}));
        dropScenes();
        // A case may have changed the musket's price in the shared records, so they are loaded
        // afresh. The battle is dropped first because it works from the old ones.
        delete manager->gameRawData;
        manager->gameRawData = new GameRawData();
    }
}

// --- skills --------------------------------------------------------------------------------------

TEST_F(AutoPlayTest, EnemiesUnder130PxFromAGroupsFirstEnemyJoinIt) {
    struct Case {
        const char* name;
        float apart;
        size_t skillsCast;
    };
    // Three enemies near the spawn point: a group of three takes the fire on a draw below 50; three
    // groups of one so far from the goal get nothing.
    for (const Case& c : {Case{"129 px", 129.0f, 1}, Case{"130 px", 130.0f, 0}}) {
        SCOPED_TRACE(c.name);
        start({});
        solver->waveStarted = 1;
        readySkills();
        const engine::Vec2 first(300, 300);
        enemyAt(first);
        enemyAt(first + engine::Vec2(c.apart, 0));
        enemyAt(first + engine::Vec2(0, c.apart));
        // A draw of 10 is below 50 and wins the fire for a group of three, but it is too high for
        // the 5 % chance a distant lone enemy has.
        vlutils::scriptDraws({10});
        solver->chkAutoSkill();
        vlutils::scriptDraws({});
        ASSERT_EQ(solver->skillList.size(), c.skillsCast);
        if (c.skillsCast) {
            EXPECT_EQ(solver->skillCoolTimer[0], 0.0f);
        }
        dropScenes();
    }
}

TEST_F(AutoPlayTest, ALoneEnemyNearTheGoalGetsFireThenASecondChanceThenMeteo) {
    struct Case {
        const char* name;
        float fromGoal;
        std::vector<uint32_t> draws;
        int cast;  // -1 none
    };
    // The goal's centre is (1277, 367).
    for (const Case& c : {Case{"90 % wins", 80, {89}, 0}, Case{"90 % misses, 60 % wins", 80, {90, 59}, 0},
                          Case{"both miss, 5 % meteo", 80, {90, 60, 4}, 1}, Case{"all miss", 80, {90, 60, 5}, -1},
                          Case{"farther than 100: 60 % first", 200, {59}, 0},
                          Case{"farther than 300: only meteo", 400, {4}, 1}}) {
        SCOPED_TRACE(c.name);
        start({});
        solver->waveStarted = 1;
        readySkills();
        const engine::Vec2 goal = centreOf(36, 10);
        enemyAt(goal - engine::Vec2(c.fromGoal, 0));
        vlutils::scriptDraws(c.draws);
        solver->chkAutoSkill();
        vlutils::scriptDraws({});
        if (c.cast < 0) {
            EXPECT_TRUE(solver->skillList.empty());
        } else {
            ASSERT_EQ(solver->skillList.size(), 1u);
            EXPECT_EQ(solver->skillList.front()->kind, c.cast);
        }
        dropScenes();
    }
}

TEST_F(AutoPlayTest, AChosenSkillThatCannotBeCastEndsThePass) {
    start({});
    solver->waveStarted = 1;
    readySkills();
    solver->skillCoolTimer[0] = 0.0f;  // fire cooling down, meteo and sticky ready
    const float mana = solver->stageData->getMana();
    for (int i = 0; i < 3; ++i) enemyAt(engine::Vec2(300.0f + 20.0f * static_cast<float>(i), 300.0f));
    // The 10 picks fire for the group of three. The zeros behind it would win any further chance,
    // so a pass that went on to meteo would leave a skill in the list and take mana.
    vlutils::scriptDraws({10, 0, 0, 0});
    solver->chkAutoSkill();
    EXPECT_EQ(vlutils::rand(), 0u);  // one draw only: no other skill was tried
    vlutils::scriptDraws({});
    EXPECT_TRUE(solver->skillList.empty());
    EXPECT_EQ(solver->stageData->getMana(), mana);
}

// The same group and draw would choose fire in a running battle; here the first wave has not been
// started, so ready skills and full mana change nothing.
TEST_F(AutoPlayTest, NoSkillIsCastBeforeTheFirstWave) {
    start({});
    readySkills();
    for (int i = 0; i < 3; ++i) enemyAt(engine::Vec2(300.0f + 20.0f * static_cast<float>(i), 300.0f));
    vlutils::scriptDraws({10});
    solver->chkAutoSkill();
    vlutils::scriptDraws({});
    EXPECT_TRUE(solver->skillList.empty());
}

}  // namespace
