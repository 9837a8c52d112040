#pragma once
// The path grid of a battle: its size, the wall cells and the eight road-block groups, whose
// cells stay walkable at a raised cost while their group is active.

#include <array>
#include <cstdint>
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
    // Bit 1 << g of a cell's flags: the cell is in road-block group g; kWallFlag: it is a wall.
    static constexpr uint16_t kWallFlag = 1u << kRoadBlockGroupCount;

    // Sets the size, refills both direction lists and empties the walls and the groups.
    void init(int width, int height);
    // Adds the cells x <= i < x + w, y <= j < y + h that lie on the grid to the walls.
    void add_rect(int x, int y, int w, int h);
    // Adds the same cells to road-block group g (nothing for a group outside 0-7).
    void add_blockRect(int g, int x, int y, int w, int h);
    // Adds one cell of the grid to the walls or to group g; a cell off the grid, or a group
    // outside 0-7, adds nothing.
    void add_wall(int x, int y);
    void add_block(int g, int x, int y);

    bool in_bounds(const GridCell& cell) const;
    bool passable(const GridCell& cell) const;
    // The in-bounds, non-wall cells beside the cell; their order decides the ties of the routes.
    std::vector<GridCell> neighbors(const GridCell& cell) const;
    // 1, or kRoadBlockCost when the cell is in a group whose bit is set in mask.
    int getCost(int mask, const GridCell& cell) const;

    // y * width + x for a whole cell of the grid, else -1 (also for cells between whole ones).
    int32_t cellIndex(const GridCell& cell) const;
    int32_t cellCount() const { return static_cast<int32_t>(flags.size()); }
    // The wall and group flags of cell index i (0 <= i < cellCount()).
    uint16_t cellFlags(int32_t i) const { return flags[static_cast<size_t>(i)]; }

    std::vector<GridCell> dirs4;  // (0, 1), (1, 0), (0, -1), (-1, 0)
    std::vector<GridCell> dirs8;  // clockwise from (0, 1)
    int width = 0;
    int height = 0;
    // The same cells as the flags, in cell order, for the readers that list them. Fill them
    // only through the add_ operations, which keep both in step.
    GridCellSet walls;
    std::array<GridCellSet, kRoadBlockGroupCount> blocks;

private:
    std::vector<uint16_t> flags;  // per cell index
};
