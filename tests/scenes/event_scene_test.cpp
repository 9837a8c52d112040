#include "scenes/event_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/app_manager.h"
#include "app/loading_layer.h"
#include "gamedata/event_data.h"
#include "gamedata/game_raw_data.h"
#include "platform/android/java_handlers.h"
#include "platform/audio/audio_engine.h"
#include "platform/engine/director.h"
#include "platform/engine/gl_view.h"
#include "platform/engine/sprite.h"
#include "platform/engine/transition.h"
#include "tests/scenes/front_end_fixture.h"

namespace {

using front_end_test::FrontEndTest;
using front_end_test::kFrame;

// A story number of the test's own, beside the sample content's events.
constexpr int kStory = 90;

class EventSceneTest : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        loadSheets({"common.plist"});
        android::JavaHandlers::instance().clearCalls();
        freshOverlay();
    }
    void TearDown() override {
        for (EventScene* story : kept) engine::safeRelease(story);
        FrontEndTest::TearDown();
        for (LoadingLayer* old : oldOverlays) engine::safeRelease(old);
    }
    // The overlay took the menu's load; it forgets the id once the menu's sheets are in.
    bool menuAsked() const { return overlay->getLoadingId() == LoadingLayer::kMenuScreen || overlay->isLoaded(); }
    void freshOverlay() {
        oldOverlays.push_back(manager->loadingLayer);
        overlay = manager->loadingLayer = LoadingLayer::create();
        engine::safeRetain(overlay);
    }

    // Story kStory of cuts (order, picture, seconds), in the given list order.
    void addStory(const std::vector<CutData>& cuts) {
        auto* event = new EventData();
        event->stage = kStory;
        for (const CutData& cut : cuts) event->cuts.push_back(new CutData(cut));
        manager->gameRawData->eventList.push_back(event);
        manager->setEventEnd(kStory, false);
    }

    // The story behind its 0.5 s entry fade, as the title and the battle open it.
    EventScene* enterThroughFade(int storyIndex = kStory) {
        manager->eventIndex = storyIndex;
        engine::Director::getInstance()->runWithScene(engine::Scene::create());
        run(kFrame);
        engine::Scene* scene = EventScene::scene();
        engine::Director::getInstance()->replaceScene(engine::TransitionFade::create(0.5f, scene));
        run(kFrame);
        auto* story = dynamic_cast<EventScene*>(scene->getChildren().front());
        if (story) story->retain();
        kept.push_back(story);
        return story;
    }
    // Steps whole 0.1 s ticks' worth of frames.
    static void runTicks(int ticks) { run(ticks * 0.1f - kFrame / 2); }

    static size_t cutsShown(const EventScene* story) { return story->frameLayer->getChildrenCount(); }
    static int javaCallCount(const std::string& method) {
        int count = 0;
        for (const android::JavaCall& call : android::JavaHandlers::instance().calls())
            count += call.methodName == method;
        return count;
    }
    static void pressBack() {
        engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
        view->handleKey(engine::KeyCode::KEY_BACK, true);
        view->handleKey(engine::KeyCode::KEY_BACK, false);
    }

    LoadingLayer* overlay = nullptr;
    std::vector<LoadingLayer*> oldOverlays;
    // The screens entered, kept while the test reads them.
    std::vector<EventScene*> kept;
};

TEST_F(EventSceneTest, ShowsTheCutsByOrderNumberEachForItsTimeThenMarksTheStorySeenAndLoadsTheMenu) {
    // Listed out of order: the order numbers decide.
    addStory({{2, "event00_3", 3.0f, 640, 360}, {0, "event00_1", 2.0f, 600, 300}, {1, "event00_2", 2.0f, 640, 360}});
    EventScene* story = enterThroughFade();
    ASSERT_NE(story, nullptr);
    ASSERT_EQ(cutsShown(story), 1u) << "the first cut shows at once";
    auto* first = dynamic_cast<engine::Sprite*>(story->frameLayer->getChildren().front());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getPosition(), engine::Vec2(600.0f, 300.0f));
    EXPECT_FLOAT_EQ(first->getContentSize().width, 1280.0f) << "the picture file event/event00_1.webp";

    run(0.5f);  // the entry fade
    EXPECT_NE(audio::AudioEngine::getInstance()->getBackgroundMusicFile().find("007.ogg"), std::string::npos);
    // Each cut's time is counted in 0.1 s ticks: it ends on the tick that reaches it, or the next.
    runTicks(19);
    EXPECT_EQ(cutsShown(story), 1u);
    runTicks(2);
    EXPECT_EQ(cutsShown(story), 2u);
    runTicks(18);
    EXPECT_EQ(cutsShown(story), 2u);
    runTicks(2);
    EXPECT_EQ(cutsShown(story), 3u) << "later cuts cover earlier ones";
    runTicks(27);  // 6.8 s
    EXPECT_FALSE(story->ended);
    EXPECT_FALSE(manager->getEventEnd(kStory));
    EXPECT_FALSE(menuAsked());
    runTicks(4);  // 7.2 s after the entry
    EXPECT_TRUE(story->ended);
    EXPECT_TRUE(manager->getEventEnd(kStory));
    EXPECT_FALSE(manager->checkEventShow(kStory));
    EXPECT_TRUE(menuAsked());
}

TEST_F(EventSceneTest, EndsAtAMissingOrderNumberAndGoesToTheMenuForAStoryWithoutCutsOrRecord) {
    const struct {
        const char* what;
        bool record;
        std::vector<CutData> cuts;
        int endTick;   // 0.1 s ticks after the entry transition
        size_t shown;  // cuts shown at the end
    } cases[] = {
        {"order 2 missing", true, {{0, "event00_1", 1.0f, 640, 360}, {1, "event00_2", 1.0f, 640, 360},
                                   {3, "event00_3", 1.0f, 640, 360}}, 20, 2},
        {"no order 0", true, {{1, "event00_1", 1.0f, 640, 360}}, 1, 0},
        {"no cuts", true, {}, 1, 0},
        {"no record", false, {}, 1, 0},
        {"a picture that does not load", true, {{0, "nowhere", 1.0f, 640, 360}, {1, "../event00_1", 1.0f, 0, 0}},
         20, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        manager->gameRawData->eventList.erase(
            std::remove_if(manager->gameRawData->eventList.begin(), manager->gameRawData->eventList.end(),
                           [](EventData* event) {
                               if (event->stage != kStory) return false;
                               delete event;
                               return true;
                           }),
            manager->gameRawData->eventList.end());
        manager->setEventEnd(kStory, false);
        if (c.record) addStory(c.cuts);
        freshOverlay();

        EventScene* story = enterThroughFade();
        ASSERT_NE(story, nullptr);
        run(0.5f);
        if (c.endTick > 1) {
            runTicks(c.endTick - 2);
            EXPECT_FALSE(story->ended);
        }
        runTicks(2);
        EXPECT_TRUE(story->ended);
        EXPECT_EQ(cutsShown(story), c.shown);
        EXPECT_TRUE(manager->getEventEnd(kStory));
        EXPECT_TRUE(menuAsked());
    }
}

TEST_F(EventSceneTest, TheSkipButtonATapAnywhereAndBackEachEndTheWholeStoryOnce) {
    enum class Way { Skip, Anywhere, Back };
    const struct {
        const char* what;
        Way way;
    } cases[] = {{"skip", Way::Skip}, {"a tap anywhere", Way::Anywhere}, {"Back", Way::Back}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        addStory({{0, "event00_1", 5.0f, 640, 360}, {1, "event00_2", 5.0f, 640, 360}});
        freshOverlay();
        android::JavaHandlers::instance().clearCalls();
        EventScene* story = enterThroughFade();
        ASSERT_NE(story, nullptr);
        if (c.way == Way::Back) {
            pressBack();  // during the entry fade: ignored
            run(0.1f);
            EXPECT_FALSE(story->ended);
        }
        run(0.6f);
        const engine::Node* skip = story->getChildByName(EventScene::kSkipName);
        ASSERT_NE(skip, nullptr);
        if (c.way == Way::Skip) tap(skip);
        if (c.way == Way::Anywhere) tap(engine::Vec2(300.0f, 200.0f));
        if (c.way == Way::Back) pressBack();
        EXPECT_TRUE(story->ended);
        EXPECT_FALSE(skip->isVisible());
        EXPECT_EQ(cutsShown(story), 1u) << "the cuts are not stepped one by one";
        EXPECT_TRUE(manager->getEventEnd(kStory));
        EXPECT_TRUE(menuAsked());
        EXPECT_EQ(javaCallCount("showMidAd"), c.way == Way::Back ? 1 : 0);
        // Nothing more from further taps and keys while the menu loads.
        pressBack();
        tap(engine::Vec2(300.0f, 200.0f));
        EXPECT_EQ(javaCallCount("showMidAd"), c.way == Way::Back ? 1 : 0);
        // This overlay's menu load would finish whenever the loader thread gets to it, maybe in
        // the middle of the next case, and take its screen away.
        overlay->unscheduleAllCallbacks();
    }
}

}  // namespace
