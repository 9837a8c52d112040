#include "battle/rules/stage_paths.h"


void setupPathGrid(_SquareGrid& grid, const StageData& stage) {
    grid.init(stage.gridWidth, stage.gridHeight);
    for (const _WallRect* r : stage.wallList)
        if (r) grid.add_rect(r->x, r->y, r->width, r->height);
    for (int g = 0; g < StageData::kBlockGroupCount; ++g)
        for (const _WallRect* r : stage.blockRectList[g])
            if (r) grid.add_blockRect(g, r->x, r->y, r->width, r->height);
}

std::vector<GridCell> pointCells(const std::vector<engine::Vec2*>& points) {
    std::vector<GridCell> cells;
    cells.reserve(points.size());
    for (const engine::Vec2* p : points)
        if (p) cells.push_back(*p);
    return cells;
}

void computeStageFlowFields(PathMap& pathMap, const _SquareGrid& grid, PahtFinder& finder, const StageData& stage,
                            const std::vector<int>& squadMasks) {
    computeFlowFields(pathMap, grid, finder, pointCells(stage.portalPointList), pointCells(stage.goalPointList),
                      squadMasks);
}

std::vector<GoalPathInfoData*> buildEnemyRoutes(const PathMap& pathMap, const StageData& stage, engine::Node* layer) {
    std::vector<GoalPathInfoData*> routes;
    const std::vector<GridCell> spawns = pointCells(stage.wavePointList);
    for (const GridCell& goal : pointCells(stage.goalPointList)) {
        const auto arrows = goalRouteArrows(pathMap, goal, spawns, stage.cellSize);
        if (!arrows) continue;
        auto* route = new GoalPathInfoData();
        route->addArrows(*arrows, layer);
        routes.push_back(route);
    }
    return routes;
}

void clearEnemyRoutes(std::vector<GoalPathInfoData*>& routes) {
    for (GoalPathInfoData* route : routes) {
        route->removeArrows();
        delete route;
    }
    routes.clear();
}

void refreshEnemyRoutes(const std::vector<GoalPathInfoData*>& routes) {
    for (GoalPathInfoData* route : routes)
        if (route->canAniStart()) route->showAni();
}
