#include "battle/rules/paht_finder.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <limits>
#include <vector>

namespace {

// The search on the maps themselves: for maps that already hold cells, or a start that is no
// whole cell of the grid.
void searchOnMaps(const _SquareGrid& grid, const GridCell& start, std::map<GridCell, GridCell, GridCellLess>& cameFrom,
                  std::map<GridCell, int, GridCellLess>& cost, int mask) {
    std::deque<GridCell> frontier;
    frontier.push_back(start);
    cameFrom[start] = start;
    cost[start] = 0;
    while (!frontier.empty()) {
        const GridCell current = frontier.front();
        frontier.pop_front();
        const int here = cost[current];
        for (const GridCell& next : grid.neighbors(current)) {
            const int newCost = here + grid.getCost(mask, next);
            const auto known = cost.find(next);
            // A cell is queued again whenever a cheaper way to it turns up.
            if (known == cost.end() || newCost < known->second) {
                frontier.push_back(next);
                cameFrom[next] = current;
                cost[next] = newCost;
            }
        }
    }
}

}  // namespace

void PahtFinder::breadth_first_search(_SquareGrid grid, GridCell start_,
                                      std::map<GridCell, GridCell, GridCellLess>& cameFrom,
                                      std::map<GridCell, int, GridCellLess>& cost, int mask) {
    start = start_;
    const int sx = static_cast<int>(start.x);
    const int sy = static_cast<int>(start.y);
    if (!cameFrom.empty() || !cost.empty() || static_cast<float>(sx) != start.x || static_cast<float>(sy) != start.y ||
        !grid.in_bounds(start)) {
        searchOnMaps(grid, start, cameFrom, cost, mask);
        return;
    }

    // The same search over arrays of the grid's cells, column by column (the maps' own order):
    // the same neighbour order, the same queue and the same improvements give the same fields,
    // without a map look-up at every step.
    const int width = grid.width;
    const int height = grid.height;
    const auto index = [height](int x, int y) { return static_cast<size_t>(x) * static_cast<size_t>(height) + static_cast<size_t>(y); };
    const size_t cells = static_cast<size_t>(width) * static_cast<size_t>(height);
    std::vector<uint8_t> wall(cells, 0);
    for (const GridCell& c : grid.walls)
        if (grid.in_bounds(c)) wall[index(static_cast<int>(c.x), static_cast<int>(c.y))] = 1;
    std::vector<int> stepCost(cells, 1);
    if (mask > 0) {
        for (int g = 0; g < _SquareGrid::kRoadBlockGroupCount; ++g) {
            if (!(mask & (1 << g))) continue;
            for (const GridCell& c : grid.blocks[static_cast<size_t>(g)])
                if (grid.in_bounds(c)) stepCost[index(static_cast<int>(c.x), static_cast<int>(c.y))] = _SquareGrid::kRoadBlockCost;
        }
    }
    constexpr int kUnknown = std::numeric_limits<int>::max();
    std::vector<int> best(cells, kUnknown);
    std::vector<size_t> from(cells, 0);

    std::deque<size_t> frontier;
    const size_t first = index(sx, sy);
    frontier.push_back(first);
    best[first] = 0;
    from[first] = first;
    size_t steps[4];
    while (!frontier.empty()) {
        const size_t current = frontier.front();
        frontier.pop_front();
        const int x = static_cast<int>(current / static_cast<size_t>(height));
        const int y = static_cast<int>(current % static_cast<size_t>(height));
        int count = 0;
        for (const GridCell& d : grid.dirs4) {
            const int nx = x + static_cast<int>(d.x);
            const int ny = y + static_cast<int>(d.y);
            if (nx < 0 || nx >= width || ny < 0 || ny >= height || wall[index(nx, ny)]) continue;
            if (count < 4) steps[count++] = index(nx, ny);
        }
        if ((x + y) % 2 == 0) std::reverse(steps, steps + count);
        const int here = best[current];
        for (int k = 0; k < count; ++k) {
            const size_t next = steps[k];
            const int newCost = here + stepCost[next];
            if (best[next] == kUnknown || newCost < best[next]) {
                frontier.push_back(next);
                from[next] = current;
                best[next] = newCost;
            }
        }
    }

    const auto cellAt = [height](size_t i) {
        return GridCell(static_cast<float>(i / static_cast<size_t>(height)), static_cast<float>(i % static_cast<size_t>(height)));
    };
    for (size_t i = 0; i < cells; ++i) {
        if (best[i] == kUnknown) continue;
        const GridCell cell = cellAt(i);
        cost.emplace_hint(cost.end(), cell, best[i]);
        cameFrom.emplace_hint(cameFrom.end(), cell, cellAt(from[i]));
    }
}
