#include "battle/rules/square_grid.h"

#include <algorithm>
#include <cstdint>

void _SquareGrid::init(int width_, int height_) {
    width = width_;
    height = height_;
    dirs4 = {GridCell(0, 1), GridCell(1, 0), GridCell(0, -1), GridCell(-1, 0)};
    dirs8 = {GridCell(0, 1),  GridCell(1, 1),   GridCell(1, 0),  GridCell(1, -1),
             GridCell(0, -1), GridCell(-1, -1), GridCell(-1, 0), GridCell(-1, 1)};
    walls.clear();
    for (GridCellSet& group : blocks) group.clear();
}

namespace {

// Only the part of the rectangle on the grid: cells outside it could never be visited, and a
// rectangle far larger than the grid must cost no more than the grid.
void addCells(GridCellSet& cells, int x, int y, int w, int h, int width, int height) {
    const int left = static_cast<int>(std::max<int64_t>(x, 0));
    const int right = static_cast<int>(std::min<int64_t>(int64_t{x} + w, width));
    const int bottom = static_cast<int>(std::max<int64_t>(y, 0));
    const int top = static_cast<int>(std::min<int64_t>(int64_t{y} + h, height));
    for (int i = left; i < right; ++i)
        for (int j = bottom; j < top; ++j) cells.insert(GridCell(static_cast<float>(i), static_cast<float>(j)));
}

}  // namespace

void _SquareGrid::add_rect(int x, int y, int w, int h) { addCells(walls, x, y, w, h, width, height); }

void _SquareGrid::add_blockRect(int g, int x, int y, int w, int h) {
    if (g < 0 || g >= kRoadBlockGroupCount) return;
    addCells(blocks[g], x, y, w, h, width, height);
}

bool _SquareGrid::in_bounds(const GridCell& cell) const {
    const int x = static_cast<int>(cell.x);
    const int y = static_cast<int>(cell.y);
    return 0 <= x && x < width && 0 <= y && y < height;
}

bool _SquareGrid::passable(const GridCell& cell) const { return walls.find(cell) == walls.end(); }

std::vector<GridCell> _SquareGrid::neighbors(const GridCell& cell) const {
    const int x = static_cast<int>(cell.x);
    const int y = static_cast<int>(cell.y);
    std::vector<GridCell> result;
    result.reserve(4);
    for (const GridCell& d : dirs4) {
        const GridCell next(static_cast<float>(x + static_cast<int>(d.x)), static_cast<float>(y + static_cast<int>(d.y)));
        if (in_bounds(next) && passable(next)) result.push_back(next);
    }
    // Alternating the order cell by cell makes straight-line ties zigzag instead of hugging one side.
    if ((x + y) % 2 == 0) std::reverse(result.begin(), result.end());
    return result;
}

int _SquareGrid::getCost(int mask, const GridCell& cell) const {
    if (mask <= 0) return 1;
    for (int g = 0; g < kRoadBlockGroupCount; ++g)
        if ((mask & (1 << g)) && blocks[g].count(cell)) return kRoadBlockCost;
    return 1;
}
