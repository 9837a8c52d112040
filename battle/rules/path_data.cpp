#include "battle/rules/path_data.h"

#include <stdexcept>

int32_t PathData::slotOf(const GridCell& cell) const {
    if (targetOffCells && cell.x == targetCell.x && cell.y == targetCell.y) return width * height;
    // Compared as floats first: no cast of a value an int cannot hold.
    if (!(cell.x >= 0.0f && cell.x < static_cast<float>(width) && cell.y >= 0.0f && cell.y < static_cast<float>(height)))
        return kNoSlot;
    const int x = static_cast<int>(cell.x);
    const int y = static_cast<int>(cell.y);
    if (static_cast<float>(x) != cell.x || static_cast<float>(y) != cell.y) return kNoSlot;
    const int32_t slot = y * width + x;
    return from[static_cast<size_t>(slot)] != kNoSlot ? slot : kNoSlot;
}

GridCell PathData::cellAt(int32_t slot) const {
    if (slot == width * height) return targetCell;
    return GridCell(static_cast<float>(slot % width), static_cast<float>(slot / width));
}

GridCell PathData::CameFrom::at(const GridCell& cell) const {
    const int32_t slot = field->slotOf(cell);
    if (slot == kNoSlot) throw std::out_of_range("cell not in the flow field");
    return field->cellAt(field->nextSlot(slot));
}

int PathData::Cost::at(const GridCell& cell) const {
    const int32_t slot = field->slotOf(cell);
    if (slot == kNoSlot) throw std::out_of_range("cell not in the flow field");
    return field->costAt(slot);
}
