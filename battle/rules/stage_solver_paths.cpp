// StageSolver: the flow fields of the loaded waves and the route display before the first wave.

#include "battle/rules/stage_data.h"
#include "battle/rules/stage_paths.h"
#include "battle/rules/stage_solver.h"
#include "battle/scene/play_scene.h"

// The member shares its name with the free function, so the leading :: is needed; without it the
// call would not reach the free function.
engine::Vec2 StageSolver::getNextPoint(const PathData& field, const engine::Vec2& cell) const {
    return ::getNextPoint(field, cell);
}

// The goal cells are converted from the stage's goal list on each call, so stageData must be set
// before this is asked.
bool StageSolver::getPassable(const engine::Vec2& cell) const {
    return ::getPassable(pathMap, grid, pointCells(stageData->goalPointList), cell);
}

void StageSolver::clearGoalPathDat() { pathMap.clear(); }

// Reads pathMap, so the flow fields must be computed first; without an owner the display gets a
// null layer.
void StageSolver::setEnemyRoute() {
    routeDisplay.setEnemyRoute(pathMap, *stageData, owner ? owner->routeLayer : nullptr);
}

void StageSolver::showEnemyRoute() { routeDisplay.showEnemyRoute(); }

void StageSolver::refreshEnemyRoute(float dt) { routeDisplay.refreshEnemyRoute(dt); }

void StageSolver::hideEnemyRoute() { routeDisplay.hideEnemyRoute(); }

void StageSolver::getContWavePathDirCnt(const engine::Vec2& cell, int& up, int& right, int& down, int& left) const {
    ::getContWavePathDirCnt(grid, cell, up, right, down, left);
}
