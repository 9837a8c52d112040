#pragma once
// The route shown before the first wave: for each goal, arrows on the last cells before it on
// the way from the first spawn point that reaches it, pointing toward the goal.

#include <optional>
#include <vector>

#include "battle/rules/path_map.h"

struct RouteArrow {
    engine::Vec2 position;  // layer pixels: the cell's centre
    float rotation = 0.0f;  // degrees clockwise; 0 points toward +x
};

// The cells from `from` to the field's target, a diagonal step taken wherever two steps of the
// field form an L. Empty when `from` is not in the field.
std::vector<GridCell> walkRoute(const PathData& field, const GridCell& from, const GridCell& target);

// A goal's arrows, from the one farthest from the goal to the nearest, at most `maxArrows`;
// only the first spawn point (in map order) that reaches the goal is drawn. No route at all
// when the goal has no mask-0 field or no spawn point reaches it.
std::optional<std::vector<RouteArrow>> goalRouteArrows(const PathMap& pathMap, const GridCell& goal,
                                        const std::vector<GridCell>& spawns, int cellSize, int maxArrows = 4);
