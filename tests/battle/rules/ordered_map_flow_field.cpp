/*
 * Searches outwards from a start cell with a plain queue and stores, for each reached cell, its
 * cost and the cell it came from. The grid clips rectangles into sets of cells, neighbors filters
 * by bounds and walls, and the readers only follow the stored links. init must run before
 * rectangles are added, since it sets the size they are clipped to and empties the sets.
 */
#include "tests/battle/rules/ordered_map_flow_field.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>

void OrderedMapGrid::init(int width_, int height_) {
    width = width_;
    height = height_;
    // The order matters: it decides which neighbour is queued first, and so which of two equal
    // routes is kept.
    dirs4 = {GridCell(0, 1), GridCell(1, 0), GridCell(0, -1), GridCell(-1, 0)};
    walls.clear();
    for (GridCellSet& group : blocks) group.clear();
}

namespace {

void addCells(GridCellSet& cells, int x, int y, int w, int h, int width, int height) {
    // The sums use 64 bits because x + w may overflow an int. With x = -3, w = 5 and width 16,
    // columns 0 and 1 remain; an empty or outside rectangle adds nothing.
    const int left = static_cast<int>(std::max<int64_t>(x, 0));
    const int right = static_cast<int>(std::min<int64_t>(int64_t{x} + w, width));
    const int bottom = static_cast<int>(std::max<int64_t>(y, 0));
    const int top = static_cast<int>(std::min<int64_t>(int64_t{y} + h, height));
    for (int i = left; i < right; ++i)
        for (int j = bottom; j < top; ++j) cells.insert(GridCell(static_cast<float>(i), static_cast<float>(j)));
}

bool isEightDirection(const GridCell& step) {
    return std::fabs(step.x) <= 1.0f && std::fabs(step.y) <= 1.0f && !(step.x == 0.0f && step.y == 0.0f);
}

}  // namespace

void OrderedMapGrid::add_rect(int x, int y, int w, int h) { addCells(walls, x, y, w, h, width, height); }

void OrderedMapGrid::add_blockRect(int g, int x, int y, int w, int h) {
    if (g < 0 || g >= _SquareGrid::kRoadBlockGroupCount) return;
    addCells(blocks[g], x, y, w, h, width, height);
}

bool OrderedMapGrid::in_bounds(const GridCell& cell) const {
    // The cast drops the fraction, so -0.5 counts as column 0 and -1 is outside. The value must
    // fit an int.
    const int x = static_cast<int>(cell.x);
    const int y = static_cast<int>(cell.y);
    return 0 <= x && x < width && 0 <= y && y < height;
}

// Tests walls only: a cell off the grid passes, which is why neighbors asks in_bounds too.
bool OrderedMapGrid::passable(const GridCell& cell) const { return walls.find(cell) == walls.end(); }

std::vector<GridCell> OrderedMapGrid::neighbors(const GridCell& cell) const {
    const int x = static_cast<int>(cell.x);
    const int y = static_cast<int>(cell.y);
    std::vector<GridCell> result;
    for (const GridCell& d : dirs4) {
        const GridCell next(static_cast<float>(x + static_cast<int>(d.x)), static_cast<float>(y + static_cast<int>(d.y)));
        if (in_bounds(next) && passable(next)) result.push_back(next);
    }
    // Reversing on cells with an even sum makes equally cheap routes alternate between directions:
    // (1, 1) lists left first, (1, 2) lists up first.
    if ((x + y) % 2 == 0) std::reverse(result.begin(), result.end());
    return result;
}

int OrderedMapGrid::getCost(int mask, const GridCell& cell) const {
    if (mask <= 0) return 1;
    // Overlapping groups charge a cell once, not once per group.
    for (int g = 0; g < _SquareGrid::kRoadBlockGroupCount; ++g)
        if ((mask & (1 << g)) && blocks[g].count(cell)) return _SquareGrid::kRoadBlockCost;
    return 1;
}

OrderedMapField orderedMapSearch(OrderedMapGrid grid, const GridCell& start, int mask) {
    OrderedMapField field;
    std::deque<GridCell> frontier;
    frontier.push_back(start);
    // The start is its own origin at cost 0, even on a wall or off the grid.
    field.cameFrom[start] = start;
    field.cost[start] = 0;
    while (!frontier.empty()) {
        const GridCell current = frontier.front();
        frontier.pop_front();
        const int here = field.cost[current];
        for (const GridCell& next : grid.neighbors(current)) {
            const int newCost = here + grid.getCost(mask, next);
            const auto known = field.cost.find(next);
            // A cell is queued again only when it gets strictly cheaper: known at 7, a new 5
            // replaces the link and a second 7 does not.
            if (known == field.cost.end() || newCost < known->second) {
                frontier.push_back(next);
                field.cameFrom[next] = current;
                field.cost[next] = newCost;
            }
        }
    }
    return field;
}

GridCell orderedMapNextPoint(const OrderedMapField& field, const GridCell& cell) {
    const auto found = field.cameFrom.find(cell);
    return found == field.cameFrom.end() ? cell : found->second;
}

std::vector<GridCell> orderedMapWalkRoute(const OrderedMapField& field, const GridCell& from, const GridCell& target) {
    std::vector<GridCell> path;
    if (!field.cameFrom.count(from)) return path;
    path.push_back(from);
    GridCell cur = from;
    // The start links to itself, so without this limit a walk towards a target not on the route
    // would never end.
    size_t steps = field.cameFrom.size() + 1;
    while (!(cur == target) && steps-- > 0) {
        const auto next = field.cameFrom.find(cur);
        if (next == field.cameFrom.end()) break;
        const auto after = field.cameFrom.find(next->second);
        // Two links are joined when they make one diagonal step: (2, 2) by (2, 1) to (1, 1) skips
        // (2, 1). Two straight links span 2 cells and are taken singly.
        if (after != field.cameFrom.end() && isEightDirection(after->second - cur))
            cur = after->second;
        else
            cur = next->second;
        path.push_back(cur);
    }
    return path;
}

// True for cells that a goal's field reaches and also for walls; a free cell cut off from the
// goals gives false.
bool orderedMapPassable(const std::vector<const OrderedMapField*>& goalFields, const OrderedMapGrid& grid,
                        const GridCell& cell) {
    for (const OrderedMapField* field : goalFields)
        if (field->cameFrom.count(cell)) return true;
    return grid.walls.count(cell) > 0;
}
