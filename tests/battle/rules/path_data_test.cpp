// A flow field's look-ups for cells it does not hold, and copies of fields.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "battle/rules/paht_finder.h"
#include "battle/rules/path_map.h"

namespace {

using C = GridCell;

PathData search(const _SquareGrid& grid, C target, int mask) {
    PahtFinder finder;
    PathData field;
    finder.breadth_first_search(grid, target, field, mask);
    return field;
}

// Cells far off the grid, between its cells or no numbers at all are in no field and on no wall,
// and asking never reads outside the field or casts a value an int cannot hold.
TEST(PathData, CellsFarOffOrBetweenCellsAreNotInTheField) {
    _SquareGrid grid;
    grid.init(4, 3);
    grid.add_rect(0, 0, 4, 1);
    const PathData field = search(grid, C(1, 1), 0);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const C cells[] = {C(1e30f, 1), C(-1e30f, 2), C(1, 3e9f), C(inf, 1), C(1, -inf), C(nan, 1), C(1, nan),
                       C(0.5f, 1),  C(4, 1),      C(0, 3),    C(-1, 1)};
    for (const C& cell : cells) {
        EXPECT_EQ(field.cameFrom.count(cell), 0u) << cell.x << "," << cell.y;
        EXPECT_EQ(field.cost.count(cell), 0u) << cell.x << "," << cell.y;
        EXPECT_THROW(field.cameFrom.at(cell), std::out_of_range);
        EXPECT_THROW(field.cost.at(cell), std::out_of_range);
        EXPECT_TRUE(grid.passable(cell)) << cell.x << "," << cell.y;
        EXPECT_EQ(grid.getCost(255, cell), 1);
        if (!std::isnan(cell.x) && !std::isnan(cell.y)) {
            EXPECT_EQ(getNextPoint(field, cell), cell);
        }
    }
    for (const C& cell : {C(1e30f, 1), C(-3e9f, 0), C(nan, 0), C(0, inf)}) {
        EXPECT_FALSE(grid.in_bounds(cell)) << cell.x << "," << cell.y;
        EXPECT_TRUE(grid.neighbors(cell).empty());
    }
    EXPECT_EQ(field.cameFrom.size(), 8u);
}

// A target off the grid maps to itself at cost 0; one beside the grid leads onto it, one far
// away reaches nothing else.
TEST(PathData, ATargetOffTheGridIsInItsField) {
    _SquareGrid grid;
    grid.init(3, 3);
    struct Case {
        C target;
        size_t cells;
    };
    const Case cases[] = {{C(-1, 1), 10}, {C(3, 2), 10}, {C(1e30f, 1), 1}, {C(-5, -5), 1}, {C(1.5f, 1), 10}};
    for (const Case& c : cases) {
        const PathData field = search(grid, c.target, 1);
        EXPECT_EQ(field.cameFrom.size(), c.cells) << c.target.x;
        EXPECT_EQ(field.cameFrom.at(c.target), c.target);
        EXPECT_EQ(field.cost.at(c.target), 0);
        EXPECT_EQ(getNextPoint(field, c.target), c.target);
    }
    const PathData beside = search(grid, C(-1, 1), 0);
    EXPECT_EQ(beside.cameFrom.at(C(0, 1)), C(-1, 1));
    EXPECT_EQ(beside.cost.at(C(2, 1)), 3);
}

// Fields are copied with their maps; each copy answers from its own cells.
TEST(PathData, CopiesAnswerFromTheirOwnCells) {
    _SquareGrid grid;
    grid.init(5, 1);
    PathData copy;
    PathMap maps;
    {
        PathData original = search(grid, C(0, 0), 0);
        copy = original;
        maps[PathKey(C(0, 0), 0)] = original;
        original = search(grid, C(4, 0), 0);
        EXPECT_EQ(original.cost.at(C(0, 0)), 4);
    }
    const PathMap mapsCopy = maps;
    maps.clear();
    const PathData* const fields[] = {&copy, findField(mapsCopy, C(0, 0), 0)};
    for (const PathData* field : fields) {
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->cost.at(C(4, 0)), 4);
        EXPECT_EQ(field->cameFrom.at(C(1, 0)), C(0, 0));
        EXPECT_EQ(field->cameFrom.size(), 5u);
    }
}

}  // namespace
