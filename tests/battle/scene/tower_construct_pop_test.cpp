// The ring pop-up's offer on a tower base, as auto-play reads it right after opening: the build
// position, the kinds on the four buttons and which of them can be bought under the tier caps.

#include <array>
#include <string>
#include <vector>

#include "battle/rules/tower_back_ground_info.h"
#include "battle/scene/tower_construct_pop.h"
#include "tests/battle/rules/stage_solver_fixture.h"

namespace {

using solver_test::SolverTest;

class TowerConstructPopTest : public SolverTest {
protected:
    void SetUp() override {
        SolverTest::SetUp();
        solver = startBattle();  // stage01 easy
        pop = sceneOf(solver)->towerConstructPop;
        base = solver->stageData->towerPointList.at(0);
    }

    std::array<int, 4> kinds() const { return {pop->offerKinds[0], pop->offerKinds[1], pop->offerKinds[2], pop->offerKinds[3]}; }
    std::array<bool, 4> enabled() const {
        return {pop->offerEnabled[0], pop->offerEnabled[1], pop->offerEnabled[2], pop->offerEnabled[3]};
    }

    StageSolver* solver = nullptr;
    TowerConstructPop* pop = nullptr;
    TowerBackGroundInfo* base = nullptr;
};

TEST_F(TowerConstructPopTest, BuildOffersTheFourLinesEachWhileItsCapAllowsATower) {
    const int cell = solver->stageData->cellSize;
    solver->lineTierCap[0] = 0;
    solver->lineTierCap[1] = 1;
    pop->showTowerConst(base, 0, false);
    EXPECT_TRUE(pop->shown);
    pop->hideTowerConst();
    EXPECT_EQ(kinds(), (std::array<int, 4>{0, 5, 10, 15}));
    EXPECT_EQ(enabled(), (std::array<bool, 4>{false, true, true, true}));
    const float cx = static_cast<float>(cell / 2) + base->x * static_cast<float>(cell);
    const float cy = static_cast<float>(cell / 2) + base->y * static_cast<float>(cell);
    EXPECT_EQ(pop->buildPos, engine::Vec2(cx, cy + 31));
}

TEST_F(TowerConstructPopTest, UpgradeOffersTheNextKindsEachWhileTheLinesCapLiesAboveItsTier) {
    struct Case {
        const char* name;
        int kind;
        int cap;
        std::array<int, 4> kinds;
        std::array<bool, 4> enabled;
    };
    for (const Case& c : {Case{"archer, cap 3", 0, 3, {1, -1, -1, -1}, {true, false, false, false}},
                          Case{"hunter, cap 3", 2, 3, {3, 4, -1, -1}, {false, false, false, false}},
                          Case{"hunter, cap 4", 2, 4, {3, 4, -1, -1}, {true, false, false, false}},
                          Case{"hunter, cap 5", 2, 5, {3, 4, -1, -1}, {true, true, false, false}},
                          Case{"ranger, the last tier", 4, 5, {-1, -1, -1, -1}, {false, false, false, false}}}) {
        SCOPED_TRACE(c.name);
        solver->lineTierCap[0] = c.cap;
        solver->addTower(c.kind, 100, 100, base);
        pop->showTowerConst(base, 1, false);
        pop->hideTowerConst();
        EXPECT_EQ(kinds(), c.kinds);
        EXPECT_EQ(enabled(), c.enabled);
        solver->removeTower(base->tower);
        solver->checkTower();
    }
}

TEST_F(TowerConstructPopTest, UpgradeWithoutATowerClosesWithNothingOffered) {
    pop->showTowerConst(base, 0, false);
    pop->showTowerConst(base, 1, false);
    EXPECT_FALSE(pop->shown);
    EXPECT_EQ(kinds(), (std::array<int, 4>{-1, -1, -1, -1}));
    EXPECT_EQ(enabled(), (std::array<bool, 4>{}));
}

TEST_F(TowerConstructPopTest, ClosingKeepsTheOfferAndClearsTheSelectedTower) {
    solver->addTower(0, 100, 100, base);
    solver->selectedTower = base->tower;
    pop->showTowerConst(base, 1, false);
    pop->hideTowerConst();
    EXPECT_FALSE(pop->shown);
    EXPECT_EQ(solver->selectedTower, nullptr);
    EXPECT_EQ(pop->offerKinds[0], 1);
}

}  // namespace
