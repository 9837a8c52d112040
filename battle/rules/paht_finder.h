#pragma once
// The flow-field search: from the target outward, cheapest cost first where a cheaper way to a
// cell turns up later.

#include <cstdint>
#include <vector>

#include "battle/rules/path_data.h"
#include "battle/rules/square_grid.h"

class PahtFinder {
public:
    // Replaces the field with the one toward `start` under `mask`, read from the battle's grid.
    void breadth_first_search(const _SquareGrid& grid, GridCell start, PathData& field, int mask);

    GridCell getStart() const { return start; }

private:
    GridCell start;                // of the last search
    std::vector<int32_t> frontier;  // kept between searches, so that only the first one allocates it
};
