#include "platform/android/app_glue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/android/library_load.h"
#include "platform/engine/application.h"
#include "platform/engine/director.h"
#include "platform/engine/gl_view.h"
#include "platform/engine/ref.h"

namespace {

std::vector<std::string> g_calls;

// An application that notes which callbacks the glue made.
struct NotingApp : engine::Application {
    bool applicationDidFinishLaunching() override {
        g_calls.push_back("launch");
        return true;
    }
    void applicationDidEnterBackground() override { g_calls.push_back("background"); }
    void applicationWillEnterForeground() override { g_calls.push_back("foreground"); }
    void initGLContextAttrs() override { g_calls.push_back("attrs"); }
    void applicationScreenSizeChanged(int w, int h) override {
        g_calls.push_back("size " + std::to_string(w) + "x" + std::to_string(h));
    }
};

NotingApp* g_app = nullptr;

class AppGlueTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_calls.clear();
        previousHook_ = android::getAppInitHook();
        android::setAppInitHook([] {
            g_calls.push_back("hook");
            delete g_app;
            g_app = new NotingApp();
        });
        android::setApplicationHolderReset([] {
            g_calls.push_back("reset");
            delete g_app;
            g_app = nullptr;
        });
        engine::Director::getInstance()->setOpenGLView(nullptr);
    }
    void TearDown() override {
        android::unloadLibrary();
        android::setApplicationHolderReset(nullptr);
        android::setAppInitHook(previousHook_);
        engine::Director::getInstance()->setOpenGLView(nullptr);
        engine::ReleasePool::instance().drain();
    }
    android::AppInitHook previousHook_ = nullptr;
};

TEST_F(AppGlueTest, TheActivityLifecycleReachesTheApplicationInThePhonesOrder) {
    android::loadLibrary();
    ASSERT_NE(g_app, nullptr);
    EXPECT_EQ(engine::Application::getInstance(), g_app);
    android::pause();  // before the launch: nothing to pause
    android::surfaceCreated(854, 480);
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getFrameSize().width, 854.0f);
    EXPECT_EQ(view->getFrameSize().height, 480.0f);
    android::surfaceChanged(480, 854);
    android::pause();
    android::pause();
    android::resume();
    android::resume();
    android::surfaceCreated(480, 854);  // the surface made again: no second launch
    android::unloadLibrary();
    EXPECT_EQ(g_app, nullptr);
    EXPECT_EQ(engine::Application::getInstance(), nullptr);
    const std::vector<std::string> expected = {"hook",       "attrs",      "launch", "size 480x854",
                                               "background", "foreground", "reset"};
    EXPECT_EQ(g_calls, expected);
}

TEST_F(AppGlueTest, ASurfaceWithoutAnApplicationOnlyMakesTheView) {
    android::surfaceCreated(1280, 720);
    ASSERT_NE(engine::Director::getInstance()->getOpenGLView(), nullptr);
    android::pause();
    android::surfaceChanged(100, 100);
    EXPECT_TRUE(g_calls.empty());

    // An existing view is kept and resized; the launch then runs on it.
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    android::loadLibrary();
    android::surfaceCreated(1920, 1080);
    EXPECT_EQ(engine::Director::getInstance()->getOpenGLView(), view);
    EXPECT_EQ(view->getFrameSize().width, 1920.0f);
    const std::vector<std::string> expected = {"hook", "attrs", "launch"};
    EXPECT_EQ(g_calls, expected);
}

TEST(ApplicationTest, TheNewestLiveObjectIsTheInstance) {
    EXPECT_EQ(engine::Application::getInstance(), nullptr);
    {
        NotingApp first;
        EXPECT_EQ(engine::Application::getInstance(), &first);
        auto* second = new NotingApp();
        EXPECT_EQ(engine::Application::getInstance(), second);
        delete second;
        EXPECT_EQ(engine::Application::getInstance(), nullptr);
    }
    EXPECT_EQ(engine::Application::getInstance(), nullptr);
}

}  // namespace
