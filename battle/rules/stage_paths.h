#pragma once
// The path grid, the flow fields and the route display of one loaded stage: what the battle
// rules run at stage start, on retry and when the first wave is called.

#include <vector>

#include "battle/rules/goal_path_info_data.h"
#include "battle/rules/path_map.h"
#include "battle/rules/stage_data.h"

// The grid of the stage's size with its walls and its road-block groups' rectangles (the parts
// of them on the grid).
void setupPathGrid(_SquareGrid& grid, const StageData& stage);

// The cells of a point list (null entries are left out).
std::vector<GridCell> pointCells(const std::vector<engine::Vec2*>& points);

// The fields of the stage's portals and goals for the road-block masks of the loaded squads
// (one entry per squad, in load order), then of every goal without road blocks.
void computeStageFlowFields(PathMap& pathMap, const _SquareGrid& grid, PahtFinder& finder, const StageData& stage,
                            const std::vector<int>& squadMasks);

// One route record per goal that a spawn point reaches, in goal order, its arrows hidden on
// `layer`; the caller owns the records.
std::vector<GoalPathInfoData*> buildEnemyRoutes(const PathMap& pathMap, const StageData& stage, engine::Node* layer);

// Removes every arrow from its layer, deletes the records and empties the list.
void clearEnemyRoutes(std::vector<GoalPathInfoData*>& routes);

// The 0.5 s refresh: every route whose arrows are all dark lights up again.
void refreshEnemyRoutes(const std::vector<GoalPathInfoData*>& routes);
