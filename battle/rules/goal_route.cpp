#include "battle/rules/goal_route.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace {

bool isEightDirection(const GridCell& step) {
    return std::fabs(step.x) <= 1.0f && std::fabs(step.y) <= 1.0f && !(step.x == 0.0f && step.y == 0.0f);
}

}  // namespace

std::vector<GridCell> walkRoute(const PathData& field, const GridCell& from, const GridCell& target) {
    std::vector<GridCell> path;
    int32_t slot = field.slotOf(from);
    if (slot == PathData::kNoSlot) return path;
    path.push_back(from);
    GridCell cur = from;
    // A field is a tree toward its target; the bound only guards a damaged one. Every step of
    // a field leads to a cell of the same field.
    size_t steps = field.cameFrom.size() + 1;
    while (!(cur == target) && steps-- > 0) {
        const int32_t next = field.nextSlot(slot);
        const int32_t after = field.nextSlot(next);
        slot = isEightDirection(field.cellAt(after) - cur) ? after : next;
        cur = field.cellAt(slot);
        path.push_back(cur);
    }
    return path;
}

std::optional<std::vector<RouteArrow>> goalRouteArrows(const PathMap& pathMap, const GridCell& goal,
                                        const std::vector<GridCell>& spawns, int cellSize, int maxArrows) {
    std::deque<RouteArrow> arrows;
    const PathData* field = findField(pathMap, goal, 0);
    if (!field) return std::nullopt;
    const auto spawn = std::find_if(spawns.begin(), spawns.end(),
                                    [&](const GridCell& s) { return field->cameFrom.count(s) > 0; });
    if (spawn == spawns.end()) return std::nullopt;

    const std::vector<GridCell> path = walkRoute(*field, *spawn, goal);
    const float half = static_cast<float>(cellSize / 2);
    GridCell prev = goal;
    for (auto p = path.rbegin(); p != path.rend() && static_cast<int>(arrows.size()) < maxArrows; ++p) {
        if (*p == prev) continue;
        const GridCell d = prev - *p;
        RouteArrow arrow;
        arrow.rotation = std::atan2(-d.y, d.x) * 180.0f / 3.14159f;
        arrow.position = engine::Vec2(half + p->x * static_cast<float>(cellSize), half + p->y * static_cast<float>(cellSize));
        arrows.push_front(arrow);
        prev = *p;
    }
    return std::vector<RouteArrow>(arrows.begin(), arrows.end());
}
