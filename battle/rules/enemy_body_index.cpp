#include "battle/rules/enemy_body_index.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "battle/units/enemy.h"

namespace {

// Wider than ellipsesSurelyApart's relative margin (1.001), plus a pixel each side for the
// rounding of the centres: a shape and a body whose widened bounds lie in disjoint cells are
// surely apart by that test.
constexpr float kRelativeMargin = 1.002f;
constexpr float kPixelMargin = 1.0f;

int16_t cellIndex(float pixel, int cells) {
    // Clamping keeps the order of values, so bounds that overlap still share a cell; above 0
    // the truncation is the floor.
    const float c = pixel * (1.0f / EnemyBodyIndex::kCellSize);
    if (!(c > 0.0f)) return 0;
    if (c >= static_cast<float>(cells - 1)) return static_cast<int16_t>(cells - 1);
    return static_cast<int16_t>(c);
}

}  // namespace

bool EnemyBodyIndex::cellsOf(const CollisionEllipse& shape, CellRange& range) {
    const float hw = shape.halfWidth, hh = shape.halfHeight;
    if (!(hw > 0.0f && hh > 0.0f) || !std::isfinite(hw) || !std::isfinite(hh) || !std::isfinite(shape.centre.x) ||
        !std::isfinite(shape.centre.y))
        return false;
    const float w = hw * kRelativeMargin + kPixelMargin, h = hh * kRelativeMargin + kPixelMargin;
    range.x0 = cellIndex(shape.centre.x - w, kColumns);
    range.x1 = cellIndex(shape.centre.x + w, kColumns);
    range.y0 = cellIndex(shape.centre.y - h, kRows);
    range.y1 = cellIndex(shape.centre.y + h, kRows);
    return true;
}

void EnemyBodyIndex::follow(const std::vector<Enemy*>& order) {
    order_ = &order;
    pending_ = true;
    ++follows_;
}

void EnemyBodyIndex::clear() {
    ++follows_;
    order_ = nullptr;
    pending_ = false;
    members_.clear();
    for (std::vector<uint32_t>& c : grid_) c.clear();
    loose_.clear();
    marked_.clear();
}

void EnemyBodyIndex::bodyChanged(const Enemy* enemy) {
    const int slot = enemy->bodySlot;
    if (slot < 0 || static_cast<size_t>(slot) >= members_.size()) return;
    if (members_[static_cast<size_t>(slot)].enemy != enemy) return;
    marked_.push_back(static_cast<uint32_t>(slot));
}

void EnemyBodyIndex::sync() {
    pending_ = false;
    const size_t kept = members_.size();
    const size_t size = order_ ? order_->size() : 0;
    // The array is mostly rebuilt as it was, or with enemies added at its end: the members
    // binned already keep their cells (their changes since were marked). A member is the same
    // only with its slot: an enemy made since at a freed one's address has none yet.
    bool same = size >= kept;
    for (size_t slot = 0; same && slot < kept; ++slot) {
        const Enemy* enemy = (*order_)[slot];
        same = members_[slot].enemy == enemy && enemy->bodySlot == static_cast<int>(slot);
    }
    if (!same) {
        for (Member& member : members_) {
            if (member.loose) continue;
            for (int y = member.cells.y0; y <= member.cells.y1; ++y)
                for (int x = member.cells.x0; x <= member.cells.x1; ++x) cell(x, y).clear();
        }
        members_.clear();
        loose_.clear();
        marked_.clear();
    }
    const size_t from = members_.size();
    members_.resize(size);
    for (size_t slot = from; slot < size; ++slot) {
        Enemy* enemy = (*order_)[slot];
        enemy->bodySlot = static_cast<int>(slot);
        members_[slot] = Member{};
        members_[slot].enemy = enemy;
        place(static_cast<uint32_t>(slot));
    }
}

void EnemyBodyIndex::place(uint32_t slot) {
    Member& member = members_[slot];
    member.enemy->bodyMarked = false;
    member.loose = !member.enemy->bodyWatched() || !cellsOf(member.enemy->getCollideCheckBody(), member.cells);
    if (member.loose) {
        loose_.push_back(slot);
        return;
    }
    for (int y = member.cells.y0; y <= member.cells.y1; ++y)
        for (int x = member.cells.x0; x <= member.cells.x1; ++x) cell(x, y).push_back(slot);
}

void EnemyBodyIndex::unplace(uint32_t slot) {
    const Member& member = members_[slot];
    auto drop = [slot](std::vector<uint32_t>& slots) {
        auto it = std::find(slots.begin(), slots.end(), slot);
        if (it == slots.end()) return;
        *it = slots.back();
        slots.pop_back();
    };
    if (member.loose) {
        drop(loose_);
        return;
    }
    for (int y = member.cells.y0; y <= member.cells.y1; ++y)
        for (int x = member.cells.x0; x <= member.cells.x1; ++x) drop(cell(x, y));
}

void EnemyBodyIndex::rebin(uint32_t slot) {
    Member& member = members_[slot];
    member.enemy->bodyMarked = false;
    CellRange cells;
    const bool loose = !member.enemy->bodyWatched() || !cellsOf(member.enemy->getCollideCheckBody(), cells);
    // Most moves stay within the cells already covered.
    if (loose == member.loose && (loose || cells == member.cells)) return;
    unplace(slot);
    place(slot);
}

const std::vector<uint32_t>& EnemyBodyIndex::candidates(const CollisionEllipse& shape, int after) {
    if (pending_) sync();
    for (uint32_t slot : marked_) rebin(slot);
    marked_.clear();
    found_.clear();
    const uint32_t first = static_cast<uint32_t>(after + 1);
    CellRange range;
    if (!cellsOf(shape, range)) {
        // The test rejects nothing for such a shape.
        for (uint32_t slot = first; slot < members_.size(); ++slot) found_.push_back(slot);
        return found_;
    }
    // Members covering several cells are met once each through a bit per member, and the bits
    // read in order give the candidates in the solver's order.
    const size_t words = (members_.size() + 63) / 64;
    if (taken_.size() < words) taken_.resize(words, 0);
    auto take = [&](uint32_t slot) {
        if (slot >= first) taken_[slot >> 6] |= uint64_t{1} << (slot & 63);
    };
    for (int y = range.y0; y <= range.y1; ++y)
        for (int x = range.x0; x <= range.x1; ++x)
            for (uint32_t slot : cell(x, y)) take(slot);
    for (uint32_t slot : loose_) take(slot);
    for (size_t w = first >> 6; w < words; ++w) {
        uint64_t word = taken_[w];
        taken_[w] = 0;
        while (word) {
            found_.push_back(static_cast<uint32_t>(w * 64 + static_cast<size_t>(std::countr_zero(word))));
            word &= word - 1;
        }
    }
    return found_;
}
