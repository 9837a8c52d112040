/*
 * Fills a map of search results keyed by target cell and road-block mask, then answers queries
 * from it. computeFlowFields has to run first, since the lookups take the map as const and never
 * search. The straight-run counter at the end needs only the grid.
 */
#include "battle/rules/path_map.h"

namespace {

void addField(PathMap& pathMap, const _SquareGrid& grid, PahtFinder& finder, const GridCell& target, int mask) {
    const PathKey key(target, mask);
    // Squads may share a mask, so a key can come round again; the first search stands.
    if (pathMap.count(key)) return;
    PathData& field = pathMap[key];
    finder.breadth_first_search(grid, target, field, mask);
}

}  // namespace

void computeFlowFields(PathMap& pathMap, const _SquareGrid& grid, PahtFinder& finder,
                       const std::vector<GridCell>& portals, const std::vector<GridCell>& goals,
                       const std::vector<int>& masks) {
    for (const int mask : masks) {
        for (const GridCell& portal : portals) addField(pathMap, grid, finder, portal, mask);
        for (const GridCell& goal : goals) addField(pathMap, grid, finder, goal, mask);
    }
    // getPassable looks up mask 0, which masks may lack; if it was there, addField skips these.
    for (const GridCell& goal : goals) addField(pathMap, grid, finder, goal, 0);
}

const PathData* findField(const PathMap& pathMap, const GridCell& target, int mask) {
    const auto found = pathMap.find(PathKey(target, mask));
    return found == pathMap.end() ? nullptr : &found->second;
}

GridCell getNextPoint(const PathData& field, const GridCell& cell) {
    const int32_t slot = field.slotOf(cell);
    return slot == PathData::kNoSlot ? cell : field.cellAt(field.nextSlot(slot));
}

bool getPassable(const PathMap& pathMap, const _SquareGrid& grid, const std::vector<GridCell>& goals,
                 const GridCell& cell) {
    for (const GridCell& goal : goals) {
        const PathData* field = findField(pathMap, goal, 0);
        if (field && field->cameFrom.count(cell)) return true;
    }
    return !grid.passable(cell);
}

void getContWavePathDirCnt(const _SquareGrid& grid, const GridCell& cell, int& up, int& right, int& down, int& left) {
    const auto run = [&](float dx, float dy) {
        int count = 0;
        GridCell at = cell;
        for (int i = 0; i < 2049; ++i) {
            at = GridCell(at.x + dx, at.y + dy);
            // passable is true off the grid, so in_bounds is tested too. The start cell is not
            // counted: from x = 0 on an open row of 37 cells, the run toward +x gives 36.
            if (!grid.in_bounds(at) || !grid.passable(at)) break;
            ++count;
        }
        return count;
    };
    up += run(0, 1);
    right += run(1, 0);
    down += run(0, -1);
    left += run(-1, 0);
}
