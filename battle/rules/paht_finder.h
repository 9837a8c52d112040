#pragma once
// The flow-field search: from the target outward, cheapest cost first where a cheaper way to a
// cell turns up later.

#include "battle/rules/path_data.h"
#include "battle/rules/square_grid.h"

class PahtFinder {
public:
    // The grid comes by value: every search works on its own copy.
    void breadth_first_search(_SquareGrid grid, GridCell start, std::map<GridCell, GridCell, GridCellLess>& cameFrom,
                              std::map<GridCell, int, GridCellLess>& cost, int mask);

    GridCell getStart() const { return start; }

private:
    GridCell start;  // of the last search
};
