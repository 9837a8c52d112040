#pragma once
// EnemyBodyIndex: the solver's live enemies binned on a uniform grid by the bounds of their
// bodies (Enemy::getCollideCheckBody), so that a pass of one shape over every enemy tests only
// the enemies near it. It answers exactly: every enemy the shape's ellipsesSurelyApart test does
// not reject is a candidate, and the candidates come in the solver's order.
//
// The members are the solver's enemy array (StageSolver::enemiesInOrder), followed whenever the
// array is rebuilt. A member's body changes only through its picture's position and size and its
// collision box, and each such change marks the member (Enemy::bodyChanged); marked members are
// binned again before the next query, so a query made after a hit (which may move, resize, add
// or kill enemies) sees the bodies as they are then.

#include <cstdint>
#include <vector>

#include "battle/rules/collision_shapes.h"

class Enemy;

class EnemyBodyIndex {
public:
    // Map pixels per grid cell, and the grid's extent; bodies beyond it fall in its border cells.
    static constexpr float kCellSize = 64.0f;
    static constexpr int kColumns = 48;
    static constexpr int kRows = 32;

    // The members become `order` (kept by reference until the next call): binned at the next query.
    void follow(const std::vector<Enemy*>& order);
    // Forgets the members (the solver's array is going away).
    void clear();
    // The member's body changed (the enemy has set its bodyMarked); ignored for an enemy that is
    // not a member now.
    void bodyChanged(const Enemy* enemy);

    // Moves at every follow and clear.
    uint64_t followCount() const { return follows_; }
    // Whether a member's body changed since the last answer.
    bool hasChanges() const { return !marked_.empty(); }

    // The positions in the order, ascending and above `after` (-1 for all), of the members that
    // `shape` may meet: every member for which ellipsesSurelyApart(shape, body) is false is among
    // them. Valid until the next call.
    const std::vector<uint32_t>& candidates(const CollisionEllipse& shape, int after);

private:
    struct CellRange {
        int16_t x0 = 0, y0 = 0, x1 = -1, y1 = -1;  // empty while x1 < x0
        bool operator==(const CellRange&) const = default;
    };
    struct Member {
        Enemy* enemy = nullptr;
        CellRange cells;
        // A body the bounds cannot judge, or one whose changes go untold (a picture other than
        // an EnemyPicture): a candidate of every query.
        bool loose = false;
    };

    // The cells a body or a query shape covers, widened beyond the surely-apart margin; false
    // when the shape's bounds say nothing (a half-axis not positive, or a value not finite).
    static bool cellsOf(const CollisionEllipse& shape, CellRange& range);
    // Follows the array given last: members kept when it only grew, else binned afresh.
    void sync();
    void place(uint32_t slot);
    void unplace(uint32_t slot);
    void rebin(uint32_t slot);
    std::vector<uint32_t>& cell(int x, int y) { return grid_[static_cast<size_t>(y) * kColumns + x]; }

    const std::vector<Enemy*>* order_ = nullptr;
    bool pending_ = false;
    std::vector<Member> members_;
    std::vector<std::vector<uint32_t>> grid_ = std::vector<std::vector<uint32_t>>(kColumns * kRows);
    std::vector<uint32_t> loose_;
    std::vector<uint32_t> marked_;
    std::vector<uint32_t> found_;
    std::vector<uint64_t> taken_;  // a bit per member, set while a query gathers
    uint64_t follows_ = 0;
};
