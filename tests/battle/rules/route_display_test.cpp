#include "battle/rules/enemy_route_display.h"
#include "battle/rules/goal_path_info_data.h"
#include "battle/rules/goal_route.h"
#include "battle/rules/stage_paths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/engine/layer.h"
#include "platform/engine/sprite_frame.h"
#include "tests/platform/engine/image_fixtures.h"
#include "tests/platform/engine/widget_fixtures.h"

namespace {

using C = GridCell;

PathMap openFields(const _SquareGrid& grid, const std::vector<C>& goals) {
    PathMap pathMap;
    PahtFinder finder;
    computeFlowFields(pathMap, grid, finder, {}, goals, {});
    return pathMap;
}

TEST(GoalRoute, StraightCorridorShowsTheFourCellsBeforeTheGoalFarthestFirst) {
    _SquareGrid grid;
    grid.init(7, 1);
    const PathMap pathMap = openFields(grid, {C(0, 0)});
    const auto arrows = goalRouteArrows(pathMap, C(0, 0), {C(6, 0)}, 35);
    ASSERT_TRUE(arrows);
    ASSERT_EQ(arrows->size(), 4u);
    for (int i = 0; i < 4; ++i) {
        const float cellX = static_cast<float>(4 - i);  // cells 4, 3, 2, 1
        EXPECT_FLOAT_EQ((*arrows)[i].position.x, 17.0f + cellX * 35.0f);
        EXPECT_FLOAT_EQ((*arrows)[i].position.y, 17.0f);
        // atan2(-0, -1): -180, the same heading as 180, toward -x.
        EXPECT_NEAR(std::fabs((*arrows)[i].rotation), 180.0f, 0.01f);
    }
}

// Two steps forming an L become one diagonal step; the arrows then point down-left (135 degrees
// clockwise from +x).
TEST(GoalRoute, LShapedStepsAreCutDiagonally) {
    _SquareGrid grid;
    grid.init(3, 3);
    const PathMap pathMap = openFields(grid, {C(0, 0)});
    const PathData* field = findField(pathMap, C(0, 0), 0);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(walkRoute(*field, C(2, 2), C(0, 0)), (std::vector<C>{C(2, 2), C(1, 1), C(0, 0)}));
    EXPECT_TRUE(walkRoute(*field, C(5, 5), C(0, 0)).empty());

    const auto arrows = goalRouteArrows(pathMap, C(0, 0), {C(2, 2)}, 40);
    ASSERT_TRUE(arrows);
    ASSERT_EQ(arrows->size(), 2u);
    EXPECT_EQ((*arrows)[0].position, engine::Vec2(100, 100));
    EXPECT_EQ((*arrows)[1].position, engine::Vec2(60, 60));
    EXPECT_NEAR((*arrows)[0].rotation, 135.0f, 0.01f);
    EXPECT_NEAR((*arrows)[1].rotation, 135.0f, 0.01f);
}

TEST(GoalRoute, OnlyTheFirstSpawnPointThatReachesTheGoalIsDrawn) {
    _SquareGrid grid;
    grid.init(6, 3);
    grid.add_rect(4, 0, 1, 3);  // (5, *) walled off
    const PathMap pathMap = openFields(grid, {C(0, 2), C(5, 1)});
    // The first spawn cannot reach goal (0, 2): the second one is drawn.
    const auto fromSecond = goalRouteArrows(pathMap, C(0, 2), {C(5, 0), C(2, 2), C(3, 2)}, 35);
    ASSERT_TRUE(fromSecond);
    ASSERT_EQ(fromSecond->size(), 2u);
    EXPECT_FLOAT_EQ(fromSecond->front().position.x, 17.0f + 2 * 35.0f);
    // No spawn reaches goal (5, 1); a goal without an open field shows nothing either.
    EXPECT_FALSE(goalRouteArrows(pathMap, C(5, 1), {C(0, 0), C(3, 2)}, 35));
    EXPECT_FALSE(goalRouteArrows(pathMap, C(1, 1), {C(0, 0)}, 35));
    // A spawn on the goal itself: a route with no arrow.
    const auto onGoal = goalRouteArrows(pathMap, C(0, 2), {C(0, 2)}, 35);
    ASSERT_TRUE(onGoal);
    EXPECT_TRUE(onGoal->empty());
}

class RouteDisplay : public engine_test::StageTest {
protected:
    void SetUp() override {
        StageTest::SetUp();
        dir_.write("sheet.png", engine_test::pngHeader(64, 64));
        engine::Texture2D* sheet = engine::TextureCache::getInstance()->addImage("sheet.png");
        ASSERT_NE(sheet, nullptr);
        engine::SpriteFrameCache::getInstance()->addSpriteFrame(
            engine::SpriteFrame::createWithTexture(sheet, engine::Rect(0, 0, 20, 10)), "game/goal_arrowright.webp");
        layer = engine::Node::create();
        scene_->addChild(layer);

        // A 6 x 3 map, two goals on the left edge and one spawn; 35-pixel cells.
        stage.gridWidth = 6;
        stage.gridHeight = 3;
        stage.addRectData(1, 1, 4, 1);  // the middle row is a wall except its ends
        stage.addGoalPointData(0, 0);
        stage.addGoalPointData(0, 2);
        stage.addWavePointData(5, 0);
        stage.addBlockRectData(0, 2, 0, 1, 1);
        setupPathGrid(grid, stage);
        PahtFinder finder;
        computeStageFlowFields(pathMap, grid, finder, stage, {1});
    }
    void TearDown() override {
        clearEnemyRoutes(routes);
        StageTest::TearDown();
    }

    int visibleArrows(const GoalPathInfoData* route) const {
        int count = 0;
        for (const engine::Sprite* arrow : route->getArrows()) count += arrow->isVisible() ? 1 : 0;
        return count;
    }

    StageData stage;
    _SquareGrid grid;
    PathMap pathMap;
    engine::Node* layer = nullptr;
    std::vector<GoalPathInfoData*> routes;
};

TEST_F(RouteDisplay, StageGridHoldsTheWallsAndGroupsAndEveryGoalGetsItsRoute) {
    EXPECT_EQ(grid.width, 6);
    EXPECT_EQ(grid.walls.size(), 4u);
    EXPECT_EQ(grid.blocks[0].size(), 1u);
    EXPECT_NE(findField(pathMap, C(0, 0), 1), nullptr);
    EXPECT_NE(findField(pathMap, C(0, 2), 0), nullptr);
    // Under the block's mask the way round by the top row is cheaper than through (2, 0).
    EXPECT_EQ(findField(pathMap, C(0, 0), 1)->cost.at(C(5, 0)), 9);
    EXPECT_EQ(findField(pathMap, C(0, 0), 0)->cost.at(C(5, 0)), 5);

    routes = buildEnemyRoutes(pathMap, stage, layer);
    ASSERT_EQ(routes.size(), 2u);
    ASSERT_EQ(routes[0]->getArrows().size(), 4u);
    EXPECT_EQ(routes[0]->getArrows().back()->getPosition(), engine::Vec2(17 + 35, 17));  // nearest the goal
    EXPECT_EQ(layer->getChildrenCount(), routes[0]->getArrows().size() + routes[1]->getArrows().size());
    EXPECT_EQ(visibleArrows(routes[0]), 0);
    EXPECT_TRUE(routes[0]->canAniStart());
}

// Arrow i lights at i x 0.5 s for 0.75 s; the route restarts only once all are dark again.
TEST_F(RouteDisplay, ArrowsLightUpOneAfterAnotherTowardTheGoal) {
    routes = buildEnemyRoutes(pathMap, stage, layer);
    GoalPathInfoData* route = routes[0];
    const auto& arrows = route->getArrows();
    refreshEnemyRoutes(routes);
    frames(6);  // 0.1 s
    EXPECT_TRUE(arrows[0]->isVisible());
    EXPECT_FALSE(arrows[1]->isVisible());
    EXPECT_FALSE(route->canAniStart());
    frames(30);  // 0.6 s
    EXPECT_TRUE(arrows[1]->isVisible());
    EXPECT_TRUE(arrows[0]->isVisible());
    EXPECT_FALSE(arrows[2]->isVisible());
    frames(12);  // 0.8 s
    EXPECT_FALSE(arrows[0]->isVisible());
    refreshEnemyRoutes(routes);  // still running: not restarted
    EXPECT_TRUE(arrows[1]->isVisible());
    frames(110);  // 2.63 s: the last arrow (1.5 s + 0.75 s) is dark
    EXPECT_EQ(visibleArrows(route), 0);
    EXPECT_TRUE(route->canAniStart());
    EXPECT_EQ(arrows.back()->getOpacity(), 0);
}

TEST_F(RouteDisplay, ClearingTheRoutesRemovesEveryArrow) {
    routes = buildEnemyRoutes(pathMap, stage, layer);
    refreshEnemyRoutes(routes);
    frames(6);
    clearEnemyRoutes(routes);
    EXPECT_TRUE(routes.empty());
    EXPECT_EQ(layer->getChildrenCount(), 0u);
    frames(120);  // the stopped animations touch nothing
}

TEST_F(RouteDisplay, AMissingArrowFrameShowsNoArrow) {
    engine::SpriteFrameCache::getInstance()->removeSpriteFrameByName("game/goal_arrowright.webp");
    routes = buildEnemyRoutes(pathMap, stage, layer);
    ASSERT_EQ(routes.size(), 2u);
    EXPECT_TRUE(routes[0]->getArrows().empty());
    EXPECT_TRUE(routes[0]->canAniStart());
    refreshEnemyRoutes(routes);
    EXPECT_EQ(layer->getChildrenCount(), 0u);
}

// Stage start: routes built and refreshed every 0.5 s; the first wave takes them away for good.
TEST_F(RouteDisplay, TheRefreshRunsUntilTheRoutesAreHidden) {
    EnemyRouteDisplay display;
    display.setEnemyRoute(pathMap, stage, layer);
    display.setEnemyRoute(pathMap, stage, layer);  // a retry rebuilds instead of adding
    ASSERT_EQ(display.getRoutes().size(), 2u);
    const size_t arrowCount = layer->getChildrenCount();
    EXPECT_EQ(arrowCount, display.getRoutes()[0]->getArrows().size() + display.getRoutes()[1]->getArrows().size());

    display.showEnemyRoute();
    EXPECT_TRUE(display.isRefreshScheduled());
    EXPECT_EQ(visibleArrows(display.getRoutes()[0]), 0);
    frames(33);  // past the first 0.5 s refresh
    EXPECT_EQ(visibleArrows(display.getRoutes()[0]), 1);

    display.hideEnemyRoute();
    EXPECT_FALSE(display.isRefreshScheduled());
    EXPECT_TRUE(display.getRoutes().empty());
    EXPECT_EQ(layer->getChildrenCount(), 0u);
    frames(60);
}

TEST(PathMap, StraightRunsOfOpenCellsFromACell) {
    _SquareGrid grid;
    grid.init(6, 4);
    grid.add_rect(4, 0, 1, 4);
    int up = 1, right = 0, down = 0, left = 0;
    getContWavePathDirCnt(grid, C(1, 1), up, right, down, left);
    EXPECT_EQ(up, 1 + 2);
    EXPECT_EQ(right, 2);  // stops at the wall column
    EXPECT_EQ(down, 1);
    EXPECT_EQ(left, 1);
}

}  // namespace
