#pragma once
// A front-end screen on a running director: the shared manager with a fresh save and the
// packed sample content, the screens' sprite sheets in the frame cache, and touches and keys
// injected through the view. Stepped by whole engine frames.

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>

#include "app/loading_layer.h"
#include "platform/engine/director.h"
#include "platform/engine/event.h"
#include "platform/engine/file_utils.h"
#include "platform/engine/gl_view.h"
#include "platform/engine/scene.h"
#include "platform/engine/sprite_frame_cache.h"
#include "tests/battle/rules/stage_solver_fixture.h"

namespace front_end_test {

inline constexpr float kFrame = 1.0f / 60.0f;

class FrontEndTest : public solver_test::SolverTest {
protected:
    void SetUp() override {
        SolverTest::SetUp();
        engine::FileUtils::getInstance()->setSearchPaths(
            {content.path(), std::string(GRENDMOOR_CONTENT_DIR) + "/gfx/game/small", GRENDMOOR_CONTENT_DIR});
        engine::Director::getInstance()->setOpenGLView(engine::GLView::create("test"));
    }
    void TearDown() override {
        engine::Director::getInstance()->end();
        engine::ReleasePool::instance().drain();
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
        SolverTest::TearDown();
    }

    static void loadSheets(std::initializer_list<const char*> sheets) {
        for (const char* sheet : sheets) engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
    }

    // Runs `scene` (or replaces the running one), steps one frame so it enters, and returns its
    // screen: the scene's first child as T.
    template <class T>
    T* enter(engine::Scene* scene) {
        EXPECT_NE(scene, nullptr);
        if (!scene) return nullptr;
        engine::Director* director = engine::Director::getInstance();
        if (director->getRunningScene()) director->replaceScene(scene);
        else director->runWithScene(scene);
        run(kFrame);
        T* screen = scene->getChildren().empty() ? nullptr : dynamic_cast<T*>(scene->getChildren().front());
        EXPECT_NE(screen, nullptr);
        return screen;
    }

    static void run(float seconds) {
        for (float t = 0.0f; t < seconds; t += kFrame) engine::Director::getInstance()->mainLoop(kFrame);
    }

    // A finger on the screen (design coordinates, origin bottom left): phase 0 down, 1 move, 2 up.
    static void touch(int phase, engine::Vec2 at) {
        const intptr_t id = 1;
        const float x = at.x;
        const float y = 720.0f - at.y;
        engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
        if (phase == 0) view->handleTouchesBegin(1, &id, &x, &y);
        if (phase == 1) view->handleTouchesMove(1, &id, &x, &y);
        if (phase == 2) view->handleTouchesEnd(1, &id, &x, &y);
    }
    static void tap(engine::Vec2 at) {
        touch(0, at);
        touch(2, at);
    }
    static engine::Vec2 centreOnScreen(const engine::Node* node) {
        const engine::Size size = node->getContentSize();
        return node->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
    }
    static void tap(const engine::Node* node) { tap(centreOnScreen(node)); }
    // The first visible node of that name under the running scene, depth first.
    static engine::Node* named(const std::string& name) {
        std::function<engine::Node*(engine::Node*)> search = [&](engine::Node* node) -> engine::Node* {
            if (!node->isVisible()) return nullptr;
            if (node->getName() == name) return node;
            for (engine::Node* child : node->getChildren())
                if (engine::Node* found = search(child)) return found;
            return nullptr;
        };
        engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
        return scene ? search(scene) : nullptr;
    }
    // Taps it; a test failure when there is none.
    static bool tapNamed(const std::string& name) {
        engine::Node* node = named(name);
        EXPECT_NE(node, nullptr) << name;
        if (!node) return false;
        tap(node);
        return true;
    }

    static void back(VlLayer* screen) { screen->onKeyReleased(engine::KeyCode::KEY_BACK, nullptr); }
};

}  // namespace front_end_test
