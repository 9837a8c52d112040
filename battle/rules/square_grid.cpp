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
    flags.assign(width > 0 && height > 0 ? static_cast<size_t>(width) * static_cast<size_t>(height) : 0, 0);
}

namespace {

// Only the part of the rectangle on the grid: cells outside it could never be visited, and a
// rectangle far larger than the grid must cost no more than the grid.
template <class AddCell>
void forCellsOnGrid(int x, int y, int w, int h, int width, int height, AddCell add) {
    const int left = static_cast<int>(std::max<int64_t>(x, 0));
    const int right = static_cast<int>(std::min<int64_t>(int64_t{x} + w, width));
    const int bottom = static_cast<int>(std::max<int64_t>(y, 0));
    const int top = static_cast<int>(std::min<int64_t>(int64_t{y} + h, height));
    for (int i = left; i < right; ++i)
        for (int j = bottom; j < top; ++j) add(i, j);
}

}  // namespace

void _SquareGrid::add_rect(int x, int y, int w, int h) {
    forCellsOnGrid(x, y, w, h, width, height, [this](int i, int j) { add_wall(i, j); });
}

void _SquareGrid::add_blockRect(int g, int x, int y, int w, int h) {
    if (g < 0 || g >= kRoadBlockGroupCount) return;
    forCellsOnGrid(x, y, w, h, width, height, [this, g](int i, int j) { add_block(g, i, j); });
}

void _SquareGrid::add_wall(int x, int y) {
    if (x < 0 || x >= width || y < 0 || y >= height) return;
    uint16_t& f = flags[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    if (f & kWallFlag) return;
    f |= kWallFlag;
    walls.insert(walls.end(), GridCell(static_cast<float>(x), static_cast<float>(y)));
}

void _SquareGrid::add_block(int g, int x, int y) {
    if (g < 0 || g >= kRoadBlockGroupCount || x < 0 || x >= width || y < 0 || y >= height) return;
    uint16_t& f = flags[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    const auto bit = static_cast<uint16_t>(1u << g);
    if (f & bit) return;
    f |= bit;
    GridCellSet& group = blocks[static_cast<size_t>(g)];
    group.insert(group.end(), GridCell(static_cast<float>(x), static_cast<float>(y)));
}

int32_t _SquareGrid::cellIndex(const GridCell& cell) const {
    // Compared as floats first: no cast of a value an int cannot hold.
    if (!(cell.x >= 0.0f && cell.x < static_cast<float>(width) && cell.y >= 0.0f && cell.y < static_cast<float>(height)))
        return -1;
    const int x = static_cast<int>(cell.x);
    const int y = static_cast<int>(cell.y);
    if (static_cast<float>(x) != cell.x || static_cast<float>(y) != cell.y) return -1;
    return y * width + x;
}

bool _SquareGrid::in_bounds(const GridCell& cell) const {
    // The cell's whole part is on the grid; compared as floats, so that no value an int cannot
    // hold is cast.
    return width > 0 && height > 0 && cell.x > -1.0f && cell.x < static_cast<float>(width) && cell.y > -1.0f &&
           cell.y < static_cast<float>(height);
}

bool _SquareGrid::passable(const GridCell& cell) const {
    const int32_t i = cellIndex(cell);
    return i < 0 || !(cellFlags(i) & kWallFlag);
}

std::vector<GridCell> _SquareGrid::neighbors(const GridCell& cell) const {
    std::vector<GridCell> result;
    // A cell more than a step away from the grid has no neighbour on it.
    if (!(cell.x > -2.0f && cell.x < static_cast<float>(width) + 1.0f && cell.y > -2.0f &&
          cell.y < static_cast<float>(height) + 1.0f))
        return result;
    const int x = static_cast<int>(cell.x);
    const int y = static_cast<int>(cell.y);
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
    const int32_t i = cellIndex(cell);
    return i >= 0 && (cellFlags(i) & mask & 0xFF) ? kRoadBlockCost : 1;
}
