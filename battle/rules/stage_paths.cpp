/*
 * Turns a loaded stage into what path finding and the route display need. setupPathGrid must come
 * first, since the flow fields are computed on its grid; buildEnemyRoutes then reads the finished
 * PathMap and makes arrow records. Those records are raw pointers that stay with the caller until
 * clearEnemyRoutes frees them.
 */
#include "battle/rules/stage_paths.h"

#include <algorithm>
#include <cstdint>

namespace {

// The grid cells the rectangles cover, each once. Every rectangle marks where its run starts
// and ends in each of its columns, and one sweep of the grid collects the covered cells in
// the order of the grid's cell sets: overlapping rectangles cost no more than the cells they cover.
template <class AddCell>
void addCoveredCells(const std::vector<_WallRect*>& rects, int width, int height, AddCell add) {
    if (rects.empty() || width <= 0 || height <= 0) return;
    // One slot more than the height, so a run that reaches the top edge has a place for its end
    // mark.
    const auto column = static_cast<size_t>(height) + 1;
    std::vector<int> runs(static_cast<size_t>(width) * column, 0);
    for (const _WallRect* r : rects) {
        if (!r) continue;
        // Clips the rectangle to the grid. The sums are made in 64 bits so that a large x plus
        // width cannot overflow before it is clipped.
        const int left = static_cast<int>(std::max<int64_t>(r->x, 0));
        const int right = static_cast<int>(std::min<int64_t>(int64_t{r->x} + r->width, width));
        const int bottom = static_cast<int>(std::max<int64_t>(r->y, 0));
        const int top = static_cast<int>(std::min<int64_t>(int64_t{r->y} + r->height, height));
        if (left >= right || bottom >= top) continue;
        for (int i = left; i < right; ++i) {
            // A rectangle with y 2 and height 3 puts +1 at row 2 and -1 at row 5. With a second
            // one at y 4, height 3, the depth over rows 2 to 6 is 1, 1, 2, 1, 1, so each row is
            // added once.
            ++runs[static_cast<size_t>(i) * column + static_cast<size_t>(bottom)];
            --runs[static_cast<size_t>(i) * column + static_cast<size_t>(top)];
        }
    }
    for (int i = 0; i < width; ++i) {
        int depth = 0;
        for (int j = 0; j < height; ++j) {
            depth += runs[static_cast<size_t>(i) * column + static_cast<size_t>(j)];
            if (depth > 0) add(i, j);
        }
    }
}

}  // namespace

void setupPathGrid(_SquareGrid& grid, const StageData& stage) {
    // The grid takes its size here, and the calls below clip against that size.
    grid.init(stage.gridWidth, stage.gridHeight);
    addCoveredCells(stage.wallList, grid.width, grid.height, [&grid](int x, int y) { grid.add_wall(x, y); });
    for (int g = 0; g < StageData::kBlockGroupCount; ++g)
        addCoveredCells(stage.blockRectList[g], grid.width, grid.height, [&grid, g](int x, int y) { grid.add_block(g, x, y); });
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
        // A goal without a route adds no record, so an index into the result is not a goal index.
        if (!arrows) continue;
        auto* route = new GoalPathInfoData();
        route->addArrows(*arrows, layer);
        routes.push_back(route);
    }
    return routes;
}

void clearEnemyRoutes(std::vector<GoalPathInfoData*>& routes) {
    for (GoalPathInfoData* route : routes) {
        // The arrows come off the layer while the record that holds them still exists.
        route->removeArrows();
        delete route;
    }
    routes.clear();
}

void refreshEnemyRoutes(const std::vector<GoalPathInfoData*>& routes) {
    for (GoalPathInfoData* route : routes)
        if (route->canAniStart()) route->showAni();
}
