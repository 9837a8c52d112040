#pragma once
// The path grid of a battle: its size, the wall cells and the eight road-block groups, whose
// cells stay walkable at a raised cost while their group is active.

#include <array>
#include <map>
#include <set>
#include <vector>

#include "platform/engine/types.h"

// Cells are float pairs holding whole numbers (map cells; y up).
using GridCell = engine::Vec2;

// Any strict order serves the maps and sets of cells; this one is x, then y.
struct GridCellLess {
    bool operator()(const GridCell& a, const GridCell& b) const { return a.x < b.x || (a.x == b.x && a.y < b.y); }
};

using GridCellSet = std::set<GridCell, GridCellLess>;

struct _SquareGrid {
    static constexpr int kRoadBlockGroupCount = 8;
    // The cost of a step onto a cell of an active road-block group; any other step costs 1.
    static constexpr int kRoadBlockCost = 129;

    // Sets the size, refills both direction lists and empties the walls and the groups.
    void init(int width, int height);
    // Adds the cells x <= i < x + w, y <= j < y + h that lie on the grid to the walls.
    void add_rect(int x, int y, int w, int h);
    // Adds the same cells to road-block group g (nothing for a group outside 0-7).
    void add_blockRect(int g, int x, int y, int w, int h);

    bool in_bounds(const GridCell& cell) const;
    bool passable(const GridCell& cell) const;
    // The in-bounds, non-wall cells beside the cell; their order decides the ties of the routes.
    std::vector<GridCell> neighbors(const GridCell& cell) const;
    // 1, or kRoadBlockCost when the cell is in a group whose bit is set in mask.
    int getCost(int mask, const GridCell& cell) const;

    std::vector<GridCell> dirs4;  // (0, 1), (1, 0), (0, -1), (-1, 0)
    std::vector<GridCell> dirs8;  // clockwise from (0, 1)
    int width = 0;
    int height = 0;
    GridCellSet walls;
    std::array<GridCellSet, kRoadBlockGroupCount> blocks;
};
