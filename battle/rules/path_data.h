#pragma once
// One flow field toward a target cell: for every cell the search reached, the neighbour one
// step closer to the target and the accumulated cost from it.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "battle/rules/square_grid.h"

class PahtFinder;

class PathData {
public:
    // A slot per whole cell of the grid the field was searched on (its cell index y * width + x),
    // and one more after them for a target that is no such cell (off the grid or between cells):
    // the field holds that target all the same, mapped to itself at cost 0.
    static constexpr int32_t kNoSlot = -1;

    // The six look-ups of an ordered map that the readers use, on the field's slots.
    class CameFrom {
    public:
        explicit CameFrom(const PathData* field) : field(field) {}
        // The cell one step closer to the target; std::out_of_range for a cell not in the field.
        GridCell at(const GridCell& cell) const;
        size_t count(const GridCell& cell) const { return field->slotOf(cell) != kNoSlot ? 1 : 0; }
        size_t size() const { return field->reached; }

    private:
        const PathData* field;
    };
    class Cost {
    public:
        explicit Cost(const PathData* field) : field(field) {}
        // The cost from the cell to the target; std::out_of_range for a cell not in the field.
        int at(const GridCell& cell) const;
        size_t count(const GridCell& cell) const { return field->slotOf(cell) != kNoSlot ? 1 : 0; }
        size_t size() const { return field->reached; }

    private:
        const PathData* field;
    };

    PathData() = default;
    // The views belong to their own field: copies take the data, never the other's views.
    PathData(const PathData& other) { assign(other); }
    PathData& operator=(const PathData& other) {
        if (this != &other) assign(other);
        return *this;
    }
    PathData(PathData&& other) noexcept { take(other); }
    PathData& operator=(PathData&& other) noexcept {
        if (this != &other) take(other);
        return *this;
    }

    // Slot look-ups for readers that walk a field step by step without a float pair per step.
    // The cell's slot when the field reached it, else kNoSlot.
    int32_t slotOf(const GridCell& cell) const;
    // For a slot of slotOf: the slot one step closer to the target, the cost, the cell.
    int32_t nextSlot(int32_t slot) const { return from[static_cast<size_t>(slot)]; }
    int costAt(int32_t slot) const { return costs[static_cast<size_t>(slot)]; }
    GridCell cellAt(int32_t slot) const;
    GridCell target() const { return targetCell; }

    CameFrom cameFrom{this};  // the target maps to itself
    Cost cost{this};          // 0 at the target

private:
    friend class PahtFinder;

    void assign(const PathData& other) {
        width = other.width;
        height = other.height;
        targetCell = other.targetCell;
        targetOffCells = other.targetOffCells;
        reached = other.reached;
        from = other.from;
        costs = other.costs;
    }

    void take(PathData& other) noexcept {
        width = other.width;
        height = other.height;
        targetCell = other.targetCell;
        targetOffCells = other.targetOffCells;
        reached = other.reached;
        from = std::move(other.from);
        costs = std::move(other.costs);
        other.width = 0;
        other.height = 0;
        other.targetOffCells = false;
        other.reached = 0;
        other.from.clear();
        other.costs.clear();
    }

    int width = 0;
    int height = 0;
    GridCell targetCell;
    bool targetOffCells = false;  // the target sits in the slot after the grid's cells
    size_t reached = 0;
    std::vector<int32_t> from;   // kNoSlot: not reached
    std::vector<int32_t> costs;  // meaningful where from is not kNoSlot
};
