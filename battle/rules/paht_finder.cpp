#include "battle/rules/paht_finder.h"

#include <deque>

void PahtFinder::breadth_first_search(_SquareGrid grid, GridCell start_,
                                      std::map<GridCell, GridCell, GridCellLess>& cameFrom,
                                      std::map<GridCell, int, GridCellLess>& cost, int mask) {
    start = start_;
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
