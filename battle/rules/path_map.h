#pragma once
// The battle's flow fields: one per (target cell, road-block mask), computed when the waves are
// loaded and only read during the battle.

#include <map>
#include <utility>
#include <vector>

#include "battle/rules/paht_finder.h"
#include "battle/rules/path_data.h"
#include "battle/rules/square_grid.h"

// (target cell, mask); the mask is the OR of 1 << g over the active road-block groups.
using PathKey = std::pair<GridCell, int>;

struct PathKeyLess {
    bool operator()(const PathKey& a, const PathKey& b) const {
        if (GridCellLess()(a.first, b.first)) return true;
        if (GridCellLess()(b.first, a.first)) return false;
        return a.second < b.second;
    }
};

using PathMap = std::map<PathKey, PathData, PathKeyLess>;

// Fields for every mask of `masks` (one entry per squad, in load order): toward each portal, then
// each goal; then toward each goal with mask 0. A key already present is not searched again.
void computeFlowFields(PathMap& pathMap, const _SquareGrid& grid, PahtFinder& finder,
                       const std::vector<GridCell>& portals, const std::vector<GridCell>& goals,
                       const std::vector<int>& masks);

// The field of that key, or null.
const PathData* findField(const PathMap& pathMap, const GridCell& target, int mask);

// The cell's next step toward the field's target, or the cell itself when the field lacks it.
GridCell getNextPoint(const PathData& field, const GridCell& cell);

// True when the cell is reached by the mask-0 field of some goal, or is a wall: the cells a
// player skill may be cast on.
bool getPassable(const PathMap& pathMap, const _SquareGrid& grid, const std::vector<GridCell>& goals,
                 const GridCell& cell);

// Adds to each counter the passable in-bounds cells of the straight run from the cell toward
// +y, +x, -y and -x; each run stops at its first blocked cell and counts at most 2049 cells.
void getContWavePathDirCnt(const _SquareGrid& grid, const GridCell& cell, int& up, int& right, int& down, int& left);
