#pragma once
// The flow-field search and its readers as they stood on ordered maps and sets of float-pair
// cells, with the grid copied into every search: the reference that the array fields must
// match cell for cell.

#include <array>
#include <map>
#include <vector>

#include "battle/rules/square_grid.h"

struct OrderedMapGrid {
    void init(int width, int height);
    void add_rect(int x, int y, int w, int h);
    void add_blockRect(int g, int x, int y, int w, int h);
    bool in_bounds(const GridCell& cell) const;
    bool passable(const GridCell& cell) const;
    std::vector<GridCell> neighbors(const GridCell& cell) const;
    int getCost(int mask, const GridCell& cell) const;

    std::vector<GridCell> dirs4;
    int width = 0;
    int height = 0;
    GridCellSet walls;
    std::array<GridCellSet, _SquareGrid::kRoadBlockGroupCount> blocks;
};

struct OrderedMapField {
    std::map<GridCell, GridCell, GridCellLess> cameFrom;
    std::map<GridCell, int, GridCellLess> cost;
};

// The grid by value, as the search took it.
OrderedMapField orderedMapSearch(OrderedMapGrid grid, const GridCell& start, int mask);

GridCell orderedMapNextPoint(const OrderedMapField& field, const GridCell& cell);
std::vector<GridCell> orderedMapWalkRoute(const OrderedMapField& field, const GridCell& from, const GridCell& target);
// `goalFields`: the mask-0 field of each goal that has one.
bool orderedMapPassable(const std::vector<const OrderedMapField*>& goalFields, const OrderedMapGrid& grid,
                        const GridCell& cell);
