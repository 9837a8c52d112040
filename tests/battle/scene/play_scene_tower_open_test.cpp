// The pop-up that lists the tower kinds a battle opens, shown at the first step of play.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/loading_layer.h"
#include "battle/rules/game_data.h"
#include "battle/rules/stage_solver.h"
#include "battle/scene/pause_layer.h"
#include "battle/scene/play_scene.h"
#include "platform/engine/director.h"
#include "platform/engine/event.h"
#include "platform/engine/file_utils.h"
#include "platform/engine/gl_view.h"
#include "platform/engine/scene.h"
#include "platform/engine/sprite_frame_cache.h"
#include "tests/battle/rules/stage_solver_fixture.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class TowerOpenPopTest : public solver_test::SolverTest {
protected:
    void SetUp() override {
        SolverTest::SetUp();
        engine::FileUtils::getInstance()->setSearchPaths(
            {content.path(), std::string(GRENDMOOR_CONTENT_DIR) + "/gfx/game/small", GRENDMOOR_CONTENT_DIR});
        for (const char* sheet : {"tower_0.plist", "tower_1.plist", "common.plist"})
            engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        engine::Director::getInstance()->setOpenGLView(engine::GLView::create("test"));
        screenScene = PlayScene::scene();
        engine::Director::getInstance()->runWithScene(screenScene);
        run(kFrame);
        screen = dynamic_cast<PlayScene*>(screenScene->getChildren().front());
        ASSERT_NE(screen, nullptr);
    }
    void TearDown() override {
        engine::Director::getInstance()->end();
        engine::ReleasePool::instance().drain();
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
        SolverTest::TearDown();
    }
    void run(float seconds) {
        for (float t = 0.0f; t < seconds; t += kFrame) engine::Director::getInstance()->mainLoop(kFrame);
    }
    // An entry of the pop-up: on its panel, the layer's first child.
    engine::Node* entry(int tag) const {
        const auto& children = screen->towerOpenLayer->getChildren();
        return children.empty() ? nullptr : children.front()->getChildByTag(tag);
    }
    // The heights of the shown entries' labels, in their order.
    std::vector<float> labelHeights() const {
        std::vector<float> heights;
        for (int n = 0; engine::Node* label = entry(3020 + n); ++n)
            heights.push_back(label->getPosition().y);
        return heights;
    }

    engine::Scene* screenScene = nullptr;
    PlayScene* screen = nullptr;
};

TEST_F(TowerOpenPopTest, ListsTheLowestFourNewlyOpenedKindsAtTheirHeights) {
    const struct {
        uint32_t bits;
        std::vector<float> heights;
    } cases[] = {
        {0x1, {323}},
        {0x3, {400, 240}},
        {0x7, {239, 325, 406}},
        {0xF, {195, 280, 365, 450}},
        {0x1F, {195, 280, 365, 450}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits);
        screen->stageSolver->firstOpenBits = c.bits;
        screen->createTowerOpenPop();
        EXPECT_EQ(labelHeights(), c.heights);
        for (size_t n = 0; n < c.heights.size(); ++n) {
            engine::Node* picture = entry(2020 + static_cast<int>(n));
            ASSERT_NE(picture, nullptr);
            EXPECT_EQ(picture->getPosition(), engine::Vec2(110.0f, c.heights[n]));
            EXPECT_FLOAT_EQ(picture->getScale(), 0.75f);
        }
        EXPECT_EQ(entry(2020 + static_cast<int>(c.heights.size())), nullptr);
        screen->hideTowerOpenPop();
        EXPECT_TRUE(screen->towerOpenLayer->getChildren().empty());
    }
}

TEST_F(TowerOpenPopTest, ShownOnceAtTheFirstStepOfPlayOverAPausedBattleAndBackClosesIt) {
    screen->stageSolver->firstOpenBits = 0x6;
    run(0.2f);
    EXPECT_TRUE(screen->popLayer->isVisible());
    EXPECT_TRUE(screen->towerOpenLayer->isVisible());
    EXPECT_EQ(labelHeights(), (std::vector<float>{400, 240}));
    EXPECT_EQ(screen->stageSolver->gameData->state, GameData::State_Paused);
    EXPECT_FALSE(screen->stageSolver->running);

    screen->onKeyReleased(engine::KeyCode::KEY_BACK, nullptr);
    EXPECT_FALSE(screen->popLayer->isVisible());
    EXPECT_EQ(screen->stageSolver->gameData->state, GameData::State_Playing);
    EXPECT_TRUE(screen->stageSolver->running);
    EXPECT_NE(screen->pauseLayer->getParent(), screen);
    run(0.2f);
    EXPECT_FALSE(screen->popLayer->isVisible());  // only the first step of play looks
}

TEST_F(TowerOpenPopTest, NoNewKindNoPopUp) {
    screen->stageSolver->firstOpenBits = 0;
    run(0.2f);
    EXPECT_EQ(screen->stageSolver->gameData->state, GameData::State_Playing);
    EXPECT_FALSE(screen->popLayer->isVisible());
}

}  // namespace
