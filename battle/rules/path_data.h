#pragma once
// One flow field toward a target cell: for every cell the search reached, the neighbour one
// step closer to the target and the accumulated cost from it.

#include <map>

#include "battle/rules/square_grid.h"

struct PathData {
    std::map<GridCell, GridCell, GridCellLess> cameFrom;  // the target maps to itself
    std::map<GridCell, int, GridCellLess> cost;           // 0 at the target
};
