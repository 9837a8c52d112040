#pragma once
// A battle screen entered as the loading overlay opens it, on a running director with the
// small solver fixture's content, and stepped by whole engine frames.

#include <gtest/gtest.h>

#include <vector>

#include "app/app_manager.h"
#include "app/loading_layer.h"
#include "battle/rules/game_data.h"
#include "battle/rules/stage_solver.h"
#include "battle/scene/pause_layer.h"
#include "battle/scene/play_scene.h"
#include "platform/engine/director.h"
#include "platform/engine/event.h"
#include "platform/engine/gl_view.h"
#include "platform/engine/scene.h"
#include "tests/battle/rules/stage_solver_fixture.h"

namespace play_scene_test {

inline constexpr float kFrame = 1.0f / 60.0f;

class PlaySceneTest : public solver_test::SolverTest {
protected:
    void SetUp() override {
        SolverTest::SetUp();
        manager->gameSpeed = 0;  // a test that tapped the speed button may have saved the fast speed
        engine::Director* director = engine::Director::getInstance();
        director->setOpenGLView(engine::GLView::create("test"));
    }

    void TearDown() override {
        engine::Director::getInstance()->end();
        engine::ReleasePool::instance().drain();
        for (LoadingLayer* overlay : oldOverlays) engine::safeRelease(overlay);
        oldOverlays.clear();
        manager->setReviewClicked(false);
        manager->setFullAdPoint(0);
        SolverTest::TearDown();
    }

    // The battle as the loading overlay opens it, run until the state machine has nothing left
    // to do at the start.
    PlayScene* enterBattle(int mode = 0, int stage = 0, bool stepFirstFrame = true) {
        PlayScene::m_gamemode = mode;
        PlayScene::m_stageIdx = stage;
        // A fresh overlay: it ignores a repeat of the screen it is already loading. The used
        // ones are kept until the test ends, while the screens that held them may still go.
        oldOverlays.push_back(manager->loadingLayer);
        manager->loadingLayer = LoadingLayer::create();
        engine::safeRetain(manager->loadingLayer);
        engine::Scene* scene = PlayScene::scene();
        EXPECT_NE(scene, nullptr);
        engine::Director::getInstance()->runWithScene(scene);
        if (stepFirstFrame) run(kFrame);  // the scene enters
        PlayScene* screen = scene->getChildren().empty() ? nullptr
                                                           : dynamic_cast<PlayScene*>(scene->getChildren().front());
        EXPECT_NE(screen, nullptr);
        return screen;
    }

    void run(float seconds) {
        for (float t = 0.0f; t < seconds; t += kFrame) engine::Director::getInstance()->mainLoop(kFrame);
    }

    std::vector<LoadingLayer*> oldOverlays;

    static GameData* game(PlayScene* screen) { return screen->stageSolver->gameData; }
    static int state(PlayScene* screen) { return game(screen)->state; }

    static void back(PlayScene* screen) { screen->onKeyReleased(engine::KeyCode::KEY_BACK, nullptr); }

    bool pausePopUpShown(PlayScene* screen) const { return screen->pauseLayer->getParent() == screen; }
};

}  // namespace play_scene_test
