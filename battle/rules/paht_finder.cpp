#include "battle/rules/paht_finder.h"

#include <algorithm>

void PahtFinder::breadth_first_search(const _SquareGrid& grid, GridCell start_, PathData& field, int mask) {
    start = start_;
    const int32_t cells = grid.cellCount();
    const int width = cells > 0 ? grid.width : 0;
    const int height = cells > 0 ? grid.height : 0;
    field.width = width;
    field.height = height;
    field.targetCell = start;
    field.from.assign(static_cast<size_t>(cells) + 1, PathData::kNoSlot);
    field.costs.assign(static_cast<size_t>(cells) + 1, 0);

    // A target on no whole cell of the grid still maps to itself, in the slot after the cells.
    int32_t first = grid.cellIndex(start);
    field.targetOffCells = first < 0;
    if (first < 0) first = cells;
    field.from[static_cast<size_t>(first)] = first;
    field.reached = 1;

    // Steps onto a cell of an active group cost more; a mask of 0 or less activates none.
    const uint16_t blockBits = mask > 0 ? static_cast<uint16_t>(mask & 0xFF) : 0;
    int32_t* const from = field.from.data();
    int32_t* const costs = field.costs.data();

    frontier.clear();
    frontier.push_back(first);
    for (size_t head = 0; head < frontier.size(); ++head) {
        const int32_t current = frontier[head];
        int x;
        int y;
        if (current < cells) {
            x = current % width;
            y = current / width;
        } else {
            // The off-cell target: its neighbours are those of its truncated coordinates, and a
            // target more than a cell away from the grid has none (nor an int too large to hold).
            if (!(start.x > -2.0f && start.x < static_cast<float>(width) + 1.0f && start.y > -2.0f &&
                  start.y < static_cast<float>(height) + 1.0f))
                continue;
            x = static_cast<int>(start.x);
            y = static_cast<int>(start.y);
        }
        // The neighbour order (0, 1), (1, 0), (0, -1), (-1, 0), reversed on even x + y, without
        // walls and cells off the grid: it decides the ties.
        int32_t steps[4];
        int count = 0;
        const bool columnOnGrid = 0 <= x && x < width;
        const bool rowOnGrid = 0 <= y && y < height;
        const auto add = [&](int nx, int ny) {
            const int32_t next = ny * width + nx;
            if (!(grid.cellFlags(next) & _SquareGrid::kWallFlag)) steps[count++] = next;
        };
        if (columnOnGrid && 0 <= y + 1 && y + 1 < height) add(x, y + 1);
        if (rowOnGrid && 0 <= x + 1 && x + 1 < width) add(x + 1, y);
        if (columnOnGrid && 0 <= y - 1 && y - 1 < height) add(x, y - 1);
        if (rowOnGrid && 0 <= x - 1 && x - 1 < width) add(x - 1, y);
        if ((x + y) % 2 == 0) std::reverse(steps, steps + count);

        const int here = costs[current];
        for (int k = 0; k < count; ++k) {
            const int32_t next = steps[k];
            const int newCost = here + ((grid.cellFlags(next) & blockBits) ? _SquareGrid::kRoadBlockCost : 1);
            // A cell is queued again whenever a strictly cheaper way to it turns up.
            if (from[next] == PathData::kNoSlot) {
                ++field.reached;
            } else if (newCost >= costs[next]) {
                continue;
            }
            frontier.push_back(next);
            from[next] = current;
            costs[next] = newCost;
        }
    }
}
