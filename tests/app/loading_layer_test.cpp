/*
 * Runs the loading overlay inside the director's loop and watches the screen being left, the
 * running scene and the manager's resource set. A test calls loadScene on the screen in from, then
 * lets frames poll the load or feeds readLoadingThread chosen time steps by hand. A load is over
 * when the loading id is -1, either by completion, which fades to a new scene, or by giving up,
 * which does not. Sheets arrive from another thread, so waits combine simulated frames with short
 * real sleeps.
 */
#include "app/loading_layer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "app/app_manager.h"
#include "app/loading_thread.h"
#include "platform/engine/director.h"
#include "platform/engine/label.h"
#include "platform/engine/scene.h"
#include "platform/engine/sprite.h"
#include "platform/engine/sprite_frame.h"
#include "platform/engine/sprite_frame_cache.h"
#include "platform/engine/texture_cache.h"
#include "tests/app/app_manager_fixture.h"

namespace {

// Keeps factory scenes apart from untagged ones: screen 3 gives 703, while -1 from runningTag
// means no scene runs.
constexpr int kSceneTagBase = 700;

const char* const kFont = R"(info face="Arial" size=32 bold=0 italic=0 charset="" unicode=1 padding=0,0,0,0
common lineHeight=32 base=26 scaleW=256 scaleH=256 pages=1 packed=0
page id=0 file="vlarial.png"
chars count=1
char id=76 x=0 y=0 width=9 height=20 xoffset=0 yoffset=6 xadvance=10 page=0 chnl=15
)";

struct LoadingLayerTest : app_test::AppManagerTest {
    void SetUp() override {
        AppManagerTest::SetUp();
        content.write("fonts/vlarial.fnt", kFont);
        // The menu and battle sets' textures; their frame lists may be missing.
        for (const int set : {1, 2})
            for (const std::string& sheet : AppManager::resourceSheets(set))
                content.write(sheet + ".pvr.ccz", "CCZ!packed");
        engine::Texture2D* texture = engine::TextureCache::getInstance()->addPlaceholderTexture("common.pvr.ccz");
        engine::SpriteFrameCache::getInstance()->addSpriteFrame(
            engine::SpriteFrame::createWithTexture(texture, engine::Rect(0, 0, 32, 32)), "common/loading.webp");
        for (int id = 0; id < LoadingLayer::kScreenCount; ++id) {
            // The factories are static state that would outlast the test, so TearDown clears them.
            // The id is captured by value because a factory runs after this loop has ended.
            LoadingLayer::setSceneFactory(id, [id] {
                engine::Scene* scene = engine::Scene::create();
                scene->setTag(kSceneTagBase + id);
                return scene;
            });
        }
        // Held as the manager holds its own.
        overlay = LoadingLayer::create();
        // The overlay has no parent between loads, so this reference keeps it alive until the
        // release in TearDown.
        overlay->retain();
        from = showScreen();
    }
    void TearDown() override {
        for (int id = 0; id < LoadingLayer::kScreenCount; ++id) LoadingLayer::setSceneFactory(id, nullptr);
        // Pending image callbacks go before the frame, so that it cannot hand a late sheet to an
        // overlay about to be released.
        engine::TextureCache::getInstance()->unbindAllImageAsync();
        frames(1);
        overlay->release();
        AppManagerTest::TearDown();
    }

    // A screen on a scene of its own, running from the next frame.
    VlLayer* showScreen() {
        engine::Scene* scene = engine::Scene::create();
        VlLayer* layer = VlLayer::create();
        scene->addChild(layer);
        engine::Director* director = engine::Director::getInstance();
        if (director->getRunningScene())
            director->replaceScene(scene);
        else
            director->runWithScene(scene);
        frames(1);
        return layer;
    }

    static void frames(int n, float dt = 0.1f) {
        for (int i = 0; i < n; ++i) engine::Director::getInstance()->mainLoop(dt);
    }
    // Frames of 0.1 s until the load is over; the sheets arrive from the loader thread.
    void untilSwitched() {
        // 400 frames are 40 s of simulated time, below the 60 s after which the overlay gives up,
        // so a stuck load leaves the id set instead of passing for a finished one.
        for (int i = 0; i < 400 && overlay->getLoadingId() != -1; ++i) {
            frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    static int runningTag() {
        engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
        return scene ? scene->getTag() : -1;
    }
    // Exactly one entry is required, so an overlay pushed twice by a repeated request fails here
    // too.
    bool onStackOf(VlLayer* layer) const {
        return layer->getLayerStack().size() == 1 && layer->getLayerStack()[0].layer == overlay &&
               layer->getLayerStack()[0].modal;
    }

    LoadingLayer* overlay = nullptr;
    VlLayer* from = nullptr;
};

TEST_F(LoadingLayerTest, EachScreenLoadsItsSetAndFadesToItsSceneOnceComplete) {
    // Screens 0 to 2 share set 1 and screen 3 needs set 2, so the second and third passes load a
    // set that was loaded before.
    const struct {
        int id;
        int set;
    } cases[] = {{0, 1}, {1, 1}, {2, 1}, {3, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        overlay->loadScene(from, c.id);
        EXPECT_EQ(overlay->getLoadingId(), c.id);
        EXPECT_EQ(manager->resourceKind, c.set);
        EXPECT_TRUE(onStackOf(from));
        EXPECT_FALSE(from->getTouchListener()->isEnabled());  // the overlay is modal
        EXPECT_TRUE(overlay->isScheduled(&LoadingLayer::readLoadingThread));

        untilSwitched();
        ASSERT_EQ(overlay->getLoadingId(), -1);
        EXPECT_TRUE(overlay->isLoaded() && overlay->isPollStopped());
        EXPECT_FALSE(overlay->isScheduled(&LoadingLayer::readLoadingThread));
        EXPECT_TRUE(from->getLayerStack().empty());
        EXPECT_EQ(overlay->getParent(), nullptr);

        // A fade of 0.5 s, then the new screen.
        frames(1, 0.05f);
        engine::Scene* running = engine::Director::getInstance()->getRunningScene();
        ASSERT_NE(running, nullptr);
        EXPECT_TRUE(running->isTransition());
        // With these 7 frames the fade is at 8 x 0.05 = 0.40 s of its 0.5 s, so the transition
        // must still be the running scene.
        frames(7, 0.05f);
        EXPECT_TRUE(engine::Director::getInstance()->getRunningScene()->isTransition());
        // Four more reach 0.60 s, past the end of the fade; the extra frame lets the target scene
        // take over from the transition.
        frames(4, 0.05f);
        frames(1);
        EXPECT_EQ(runningTag(), kSceneTagBase + c.id);

        from = VlLayer::create();
        engine::Director::getInstance()->getRunningScene()->addChild(from);
        frames(1);
    }
}

TEST_F(LoadingLayerTest, ARepeatedRequestIsIgnoredAndTheLabelAndSpinnerAreMadeOnce) {
    overlay->loadScene(from, 1);
    engine::Label* label = overlay->getLabel();
    engine::Sprite* spinner = overlay->getSpinner();
    ASSERT_NE(label, nullptr);
    ASSERT_NE(spinner, nullptr);
    EXPECT_EQ(label->getString(), "Loading...");
    EXPECT_EQ(overlay->getChildrenCount(), 2u);
    EXPECT_EQ(spinner->getNumberOfRunningActions(), 1u);

    // A poll by hand, without a frame, leaves exactly 0.5 s on the clock; a restarted poll would
    // show 0 instead.
    overlay->readLoadingThread(0.5f);
    overlay->loadScene(from, 1);
    EXPECT_EQ(overlay->getElapsed(), 0.5f) << "the poll was not restarted";
    EXPECT_TRUE(onStackOf(from));
    EXPECT_EQ(spinner->getNumberOfRunningActions(), 1u);

    untilSwitched();
    // 0.8 s outlasts the fade, so the new layer below joins the target scene and not the
    // transition.
    frames(8);
    from = VlLayer::create();
    engine::Director::getInstance()->getRunningScene()->addChild(from);
    frames(1);

    overlay->loadScene(from, 2);
    EXPECT_EQ(overlay->getLabel(), label);
    EXPECT_EQ(overlay->getSpinner(), spinner);
    EXPECT_EQ(overlay->getChildrenCount(), 2u);
    EXPECT_EQ(spinner->getNumberOfRunningActions(), 1u) << "the spin runs again on the new load";
}

TEST_F(LoadingLayerTest, AnIncompleteSetGivesUpAfterSixtySecondsAndTheSameScreenCanBeAskedAgain) {
    overlay->loadScene(from, 3);
    // The sheets never arrive.
    engine::TextureCache::getInstance()->unbindAllImageAsync();
    ASSERT_FALSE(manager->checkLoadResourceEnd());
    const int before = runningTag();

    // Steps of 0.5 add up without rounding in binary, so 120 polls give exactly 60.0 and test the
    // limit itself; the next poll, at 60.5, is the first one over it.
    for (int i = 0; i < 120; ++i) overlay->readLoadingThread(0.5f);
    EXPECT_EQ(overlay->getElapsed(), 60.0f);
    EXPECT_EQ(overlay->getLoadingId(), 3) << "60 s is not yet over 60 s";
    EXPECT_TRUE(onStackOf(from));
    EXPECT_FALSE(overlay->getTouchListener()->isEnabled());

    overlay->readLoadingThread(0.5f);
    EXPECT_EQ(overlay->getLoadingId(), -1);
    EXPECT_TRUE(overlay->isPollStopped());
    EXPECT_FALSE(overlay->isScheduled(&LoadingLayer::readLoadingThread));
    EXPECT_TRUE(from->getLayerStack().empty());
    EXPECT_TRUE(from->getTouchListener()->isEnabled()) << "the leaving screen has its input back";
    frames(10);
    EXPECT_EQ(runningTag(), before) << "no switch after giving up";

    // During a load the same id is ignored; giving up resets the id to -1, which lets this request
    // through with the clock at 0.
    overlay->loadScene(from, 3);
    EXPECT_EQ(overlay->getLoadingId(), 3);
    EXPECT_EQ(overlay->getElapsed(), 0.0f);
    EXPECT_TRUE(onStackOf(from));
    untilSwitched();
    frames(8);
    EXPECT_EQ(runningTag(), kSceneTagBase + 3);
}

TEST_F(LoadingLayerTest, ASetWithAMissingTextureNeverCompletesAndTheOverlayGivesUpWithoutSwitching) {
    std::remove((content.path() + "effect.pvr.ccz").c_str());
    const int before = runningTag();
    overlay->loadScene(from, 3);
    // Polls of 0.1 s with time for the loader thread, over 60 s in all.
    for (int i = 0; i < 601; ++i) {
        // The check comes before the frame, so on the last pass, i = 600, a nominal 60.0 s at most
        // has been polled. Steps of 0.1 are rounded, and the frame after the loop leaves room for
        // that.
        EXPECT_EQ(overlay->getLoadingId(), 3) << "still loading at poll " << i;
        frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(manager->checkLoadResourceEnd());
    EXPECT_EQ(manager->resourceCount, 14) << "every sheet before the missing one is in";
    frames(1);
    EXPECT_EQ(overlay->getLoadingId(), -1);
    EXPECT_TRUE(overlay->isPollStopped());
    // The poll is stopped after success as well; this flag is what tells giving up from
    // completing.
    EXPECT_FALSE(overlay->isLoaded());
    EXPECT_TRUE(from->getLayerStack().empty());
    frames(10);
    EXPECT_EQ(runningTag(), before) << "no switch after giving up";
}

TEST_F(LoadingLayerTest, ScreensWithoutAFactoryGetAPlainSceneAndUnknownIdsNone) {
    LoadingLayer::setSceneFactory(0, nullptr);
    engine::Scene* plain = LoadingLayer::createScreenScene(0);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getTag(), engine::Node().getTag());
    EXPECT_EQ(LoadingLayer::createScreenScene(-1), nullptr);
    EXPECT_EQ(LoadingLayer::createScreenScene(4), nullptr);

    // An unknown id asks for no set: with the last set complete, the load ends at once and
    // switches nowhere.
    manager->loadResource(0);
    const int before = runningTag();
    overlay->loadScene(from, 9);
    untilSwitched();
    frames(8);
    EXPECT_EQ(overlay->getLoadingId(), -1);
    EXPECT_TRUE(from->getLayerStack().empty());
    EXPECT_EQ(runningTag(), before);
}

TEST_F(LoadingLayerTest, TheWorkerFormChecksTheSetOnceAndReportsStoppedAndFinished) {
    manager->loadResource(0);  // complete at once
    LoadingThread worker;
    worker._init(overlay);
    EXPECT_TRUE(worker.isRunning());
    EXPECT_FALSE(worker.isStopped() || worker.isFinished());
    ASSERT_TRUE(worker.StartThread());
    // The results are read right after Close with no wait, so Close must return only when the
    // worker's check is done.
    worker.Close();
    EXPECT_TRUE(overlay->isLoaded());
    EXPECT_TRUE(worker.isStopped() && worker.isFinished());

    // A second _init reuses the worker and has to clear both flags left by the first run; _stop
    // then works without another StartThread.
    worker._init(overlay);
    EXPECT_FALSE(worker.isStopped() || worker.isFinished());
    worker._stop();
    EXPECT_TRUE(worker.isStopped());
    EXPECT_FALSE(worker.isRunning());
}

}  // namespace
