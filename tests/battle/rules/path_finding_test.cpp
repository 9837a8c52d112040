#include "battle/rules/paht_finder.h"
#include "battle/rules/path_map.h"
#include "battle/rules/square_grid.h"
#include "battle/rules/stage_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <vector>

namespace {

using C = GridCell;

PathData search(const _SquareGrid& grid, C target, int mask) {
    PahtFinder finder;
    PathData field;
    finder.breadth_first_search(grid, target, field, mask);
    EXPECT_EQ(finder.getStart(), target);
    return field;
}

// Follows the field from a cell to its target.
std::vector<C> route(const PathData& field, C from) {
    std::vector<C> cells{from};
    for (int guard = 0; guard < 1000; ++guard) {
        const C next = getNextPoint(field, cells.back());
        if (next == cells.back()) break;
        cells.push_back(next);
    }
    return cells;
}

TEST(SquareGrid, NeighbourOrderAlternatesWithTheCellParity) {
    _SquareGrid grid;
    grid.init(5, 5);
    // Odd x + y: (0, 1), (1, 0), (0, -1), (-1, 0); even: the reverse.
    EXPECT_EQ(grid.neighbors(C(2, 1)), (std::vector<C>{C(2, 2), C(3, 1), C(2, 0), C(1, 1)}));
    EXPECT_EQ(grid.neighbors(C(2, 2)), (std::vector<C>{C(1, 2), C(2, 1), C(3, 2), C(2, 3)}));
    // Walls and the border drop out before the reversal.
    grid.add_rect(1, 0, 1, 1);
    EXPECT_EQ(grid.neighbors(C(0, 0)), (std::vector<C>{C(0, 1)}));
    EXPECT_EQ(grid.neighbors(C(4, 4)), (std::vector<C>{C(3, 4), C(4, 3)}));
    EXPECT_FALSE(grid.in_bounds(C(5, 0)));
    EXPECT_FALSE(grid.in_bounds(C(0, -1)));
    EXPECT_FALSE(grid.passable(C(1, 0)));
}

TEST(SquareGrid, RectanglesAddOnlyTheirCellsOnTheGrid) {
    _SquareGrid grid;
    grid.init(5, 4);
    grid.add_rect(-3, -2, 100000, 4);  // rows 0 and 1 of every column
    grid.add_blockRect(2, 4, 3, 3000, 3000);
    grid.add_rect(7, 0, 2, 2);  // wholly off the grid
    EXPECT_EQ(grid.walls.size(), 10u);
    EXPECT_TRUE(std::all_of(grid.walls.begin(), grid.walls.end(), [&](const C& cell) { return grid.in_bounds(cell); }));
    EXPECT_EQ(grid.blocks[2], (GridCellSet{C(4, 3)}));
}

TEST(SquareGrid, RoadBlockCellsCostMoreOnlyUnderTheirGroupsBit) {
    _SquareGrid grid;
    grid.init(6, 6);
    grid.add_blockRect(3, 1, 1, 2, 2);
    grid.add_blockRect(8, 0, 0, 6, 6);   // no such group: ignored
    grid.add_blockRect(-1, 0, 0, 6, 6);
    struct Case {
        int mask;
        C cell;
        int cost;
    };
    const Case cases[] = {
        {1 << 3, C(1, 1), 129}, {1 << 3, C(2, 2), 129}, {1 << 3, C(3, 3), 1}, {(1 << 3) | 1, C(2, 1), 129},
        {1 << 2, C(1, 1), 1},   {0, C(1, 1), 1},        {-8, C(1, 1), 1},
    };
    for (const auto& c : cases) EXPECT_EQ(grid.getCost(c.mask, c.cell), c.cost) << c.mask << " " << c.cell.x << "," << c.cell.y;
    grid.init(6, 6);
    EXPECT_TRUE(grid.blocks[3].empty());
    EXPECT_TRUE(grid.walls.empty());
}

TEST(PahtFinder, ThreeCellsInARow) {
    _SquareGrid grid;
    grid.init(3, 1);
    const PathData field = search(grid, C(0, 0), 0);
    EXPECT_EQ(field.cameFrom.at(C(0, 0)), C(0, 0));
    EXPECT_EQ(field.cameFrom.at(C(1, 0)), C(0, 0));
    EXPECT_EQ(field.cameFrom.at(C(2, 0)), C(1, 0));
    EXPECT_EQ(field.cost.at(C(0, 0)), 0);
    EXPECT_EQ(field.cost.at(C(1, 0)), 1);
    EXPECT_EQ(field.cost.at(C(2, 0)), 2);
}

// A road-block corridor that is the only way: crossed at 129 a cell under its mask, 1 otherwise.
TEST(PahtFinder, AnOnlyWayThroughARoadBlockIsStillTaken) {
    _SquareGrid grid;
    grid.init(4, 1);
    grid.add_blockRect(2, 1, 0, 2, 1);
    struct Case {
        int mask;
        std::vector<int> costs;
    };
    const Case cases[] = {{1 << 2, {0, 129, 258, 259}}, {0, {0, 1, 2, 3}}, {1 << 5, {0, 1, 2, 3}}};
    for (const auto& c : cases) {
        const PathData field = search(grid, C(0, 0), c.mask);
        ASSERT_EQ(field.cost.size(), 4u) << c.mask;
        for (int x = 0; x < 4; ++x) EXPECT_EQ(field.cost.at(C(x, 0)), c.costs[x]) << c.mask << " x=" << x;
        EXPECT_EQ(route(field, C(3, 0)), (std::vector<C>{C(3, 0), C(2, 0), C(1, 0), C(0, 0)}));
    }
}

// Through the block is shorter, around it cheaper under the mask: a cell first reached through the
// block is reached again, cheaper, around it.
TEST(PahtFinder, ActiveRoadBlocksAreWalkedAroundWhenAnotherWayExists) {
    _SquareGrid grid;
    grid.init(5, 3);
    grid.add_blockRect(0, 1, 0, 1, 2);  // (1, 0) and (1, 1); (1, 2) stays open
    const PathData blocked = search(grid, C(0, 1), 1);
    EXPECT_EQ(blocked.cost.at(C(2, 1)), 4);
    EXPECT_EQ(blocked.cameFrom.at(C(2, 1)), C(2, 2));
    EXPECT_EQ(blocked.cost.at(C(1, 1)), 129);
    EXPECT_EQ(route(blocked, C(4, 1)), (std::vector<C>{C(4, 1), C(3, 1), C(2, 1), C(2, 2), C(1, 2), C(0, 2), C(0, 1)}));

    const PathData open = search(grid, C(0, 1), 0);
    EXPECT_EQ(open.cost.at(C(2, 1)), 2);
    EXPECT_EQ(route(open, C(4, 1)), (std::vector<C>{C(4, 1), C(3, 1), C(2, 1), C(1, 1), C(0, 1)}));
}

// Around a wall in the middle of a 3 x 3 grid both ways from (2, 2) to (0, 0) cost 4: the
// neighbour order makes the way along y = 0 win.
TEST(PahtFinder, TiedRoutesAreDecidedByTheNeighbourOrder) {
    _SquareGrid grid;
    grid.init(3, 3);
    grid.add_rect(1, 1, 1, 1);
    const PathData field = search(grid, C(0, 0), 0);
    EXPECT_EQ(field.cost.at(C(2, 2)), 4);
    EXPECT_EQ(route(field, C(2, 2)), (std::vector<C>{C(2, 2), C(2, 1), C(2, 0), C(1, 0), C(0, 0)}));
    EXPECT_FALSE(field.cameFrom.count(C(1, 1)));

    // Moved to the other corner the target's parity flips, and so does the winner.
    const PathData other = search(grid, C(0, 2), 0);
    EXPECT_EQ(route(other, C(2, 0)), (std::vector<C>{C(2, 0), C(1, 0), C(0, 0), C(0, 1), C(0, 2)}));
}

TEST(PahtFinder, CellsWalledOffStayOutOfTheField) {
    _SquareGrid grid;
    grid.init(5, 5);
    grid.add_rect(2, 0, 1, 5);  // a full column
    const PathData field = search(grid, C(0, 0), 0);
    EXPECT_EQ(field.cameFrom.size(), 10u);
    EXPECT_FALSE(field.cameFrom.count(C(3, 0)));
    EXPECT_FALSE(field.cost.count(C(4, 4)));
    EXPECT_EQ(getNextPoint(field, C(4, 4)), C(4, 4));
    EXPECT_EQ(getNextPoint(field, C(1, 0)), C(0, 0));
}

TEST(PathMap, FieldsForEveryPortalAndGoalOfEachMaskInUseAndEveryGoalWithoutBlocks) {
    _SquareGrid grid;
    grid.init(6, 4);
    grid.add_blockRect(0, 2, 0, 1, 3);
    PahtFinder finder;
    PathMap pathMap;
    const std::vector<C> portals{C(1, 3)};
    const std::vector<C> goals{C(5, 0), C(0, 0)};
    computeFlowFields(pathMap, grid, finder, portals, goals, {1, 1, 0, 3});

    std::set<std::pair<float, int>> keys;  // (x of the target, mask)
    for (const auto& [key, field] : pathMap) keys.insert({key.first.x, key.second});
    EXPECT_EQ(keys, (std::set<std::pair<float, int>>{{1, 1}, {5, 1}, {0, 1}, {1, 0}, {5, 0}, {0, 0}, {1, 3}, {5, 3}, {0, 3}}));
    ASSERT_NE(findField(pathMap, C(0, 0), 1), nullptr);
    EXPECT_EQ(findField(pathMap, C(0, 0), 2), nullptr);
    EXPECT_EQ(findField(pathMap, C(0, 0), 1)->cost.at(C(5, 0)), 5 + 3 + 3);  // around the block by the top row
    EXPECT_EQ(findField(pathMap, C(0, 0), 0)->cost.at(C(5, 0)), 5);
    EXPECT_EQ(finder.getStart(), C(0, 0));  // the last search: the last goal without blocks

    PathMap onlyGoals;
    computeFlowFields(onlyGoals, grid, finder, portals, goals, {});
    EXPECT_EQ(onlyGoals.size(), 2u);
    EXPECT_EQ(findField(onlyGoals, C(1, 3), 0), nullptr);
}

// The stage grid holds each covered cell once, however many rectangles cover it: a map of
// thousands of grid-sized rectangles is set up in a few milliseconds, not in seconds.
TEST(StagePathGrid, OverlappingRectanglesCostNoMoreThanTheCellsTheyCover) {
    StageData stage;
    stage.gridWidth = StageData::kMaxGridCells;
    stage.gridHeight = StageData::kMaxGridCells;
    for (int i = 0; i < 2000; ++i) {
        stage.addRectData(i % 3, 0, 255, 255);
        stage.addBlockRectData(i % 8, 10, 20 + i % 5, 30, 40);
    }
    stage.addRectData(250, 250, 255, 255);
    const auto begin = std::chrono::steady_clock::now();
    _SquareGrid grid;
    setupPathGrid(grid, stage);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    EXPECT_LT(seconds, 0.5);
    EXPECT_EQ(grid.walls.size(), 255u * 255u);
    for (const GridCellSet& group : grid.blocks) {
        EXPECT_EQ(group.size(), 30u * 44u);
        EXPECT_EQ(*group.begin(), C(10, 20));
        EXPECT_EQ(*group.rbegin(), C(39, 63));
    }
}

TEST(StagePathGrid, WallsAndGroupsAreTheUnionOfTheirRectangles) {
    StageData stage;
    stage.gridWidth = 6;
    stage.gridHeight = 5;
    stage.addRectData(0, 0, 2, 2);
    stage.addRectData(1, 1, 2, 1);
    stage.addRectData(5, 4, 9, 9);
    stage.addRectData(3, 3, 0, 2);  // empty
    stage.addBlockRectData(6, 4, 0, 1, 2);
    stage.addBlockRectData(6, 4, 1, 1, 2);
    _SquareGrid grid;
    setupPathGrid(grid, stage);
    EXPECT_EQ(grid.walls, (GridCellSet{C(0, 0), C(0, 1), C(1, 0), C(1, 1), C(2, 1), C(5, 4)}));
    EXPECT_EQ(grid.blocks[6], (GridCellSet{C(4, 0), C(4, 1), C(4, 2)}));
    for (int g = 0; g < 6; ++g) EXPECT_TRUE(grid.blocks[g].empty()) << g;
}

// A player skill may land on a cell some goal's open field reaches, or on a wall.
TEST(PathMap, PassableCellsForSkills) {
    _SquareGrid grid;
    grid.init(5, 5);
    grid.add_rect(1, 0, 1, 3);
    grid.add_rect(0, 3, 2, 1);  // (0, 0)-(0, 2) enclosed
    PahtFinder finder;
    PathMap pathMap;
    const std::vector<C> goals{C(4, 4)};
    computeFlowFields(pathMap, grid, finder, {}, goals, {});
    EXPECT_TRUE(getPassable(pathMap, grid, goals, C(3, 0)));
    EXPECT_TRUE(getPassable(pathMap, grid, goals, C(1, 1)));   // wall
    EXPECT_FALSE(getPassable(pathMap, grid, goals, C(0, 1)));  // enclosed
    EXPECT_FALSE(getPassable(pathMap, grid, goals, C(9, 9)));  // off the map
    EXPECT_FALSE(getPassable(PathMap{}, grid, goals, C(3, 0)));
}

}  // namespace
