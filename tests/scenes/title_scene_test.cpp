/*
 * Opens the title screen and checks its entry animation and where a tap or Back leads from it. The
 * ways out are the more-games screen, the story event and the menu, chosen by the launch count,
 * the state of the promotion and whether the story of event 0 is due. The first two are looked up
 * as the running scene, while the menu is recognised by the id the loading overlay was given.
 * Manager, promotion and audio log are shared state, so each case sets what it depends on before
 * it enters the title.
 */
#include "scenes/title_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/loading_layer.h"
#include "app/more_manager.h"
#include "app/safe_file_name.h"
#include "gamedata/event_data.h"
#include "gamedata/game_raw_data.h"
#include "platform/audio/audio_engine.h"
#include "platform/engine/director.h"
#include "platform/engine/file_utils.h"
#include "platform/engine/label.h"
#include "platform/engine/sprite.h"
#include "platform/engine/transition.h"
#include "scenes/event_scene.h"
#include "scenes/menu_scene.h"
#include "scenes/more_scene.h"
#include "tests/platform/engine/file_fixtures.h"
#include "tests/scenes/front_end_fixture.h"
#include "tests/scenes/more_catalogue.h"

namespace {

using front_end_test::FrontEndTest;
using front_end_test::kFrame;

// By default this is a first launch with the story already seen, which leads to the menu.
class TitleTest : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        // The effects registered as loaded, whatever an earlier test left.
        manager->soundLoad();
        // Only the flags are set, on whatever entries soundLoad registered; the registry may be
        // null.
        if (manager->soundRegistry)
            for (auto& entry : *manager->soundRegistry) entry.second = true;
        manager->setPlayCnt(1);
        manager->setEventEnd(0, true);  // the story of event 0 seen, unless a case says otherwise
        // Starts as true so that a case expecting false proves that the title wrote it.
        MoreScene::bLaunchFromTitle = true;  // the title sets it either way
        freshOverlay();
    }
    // The writable path is put back only if promotionReady changed it. The old overlays go last,
    // after the base class has taken down the screens that may still use them.
    void TearDown() override {
        MoreManager::closeInstance();
        MoreManager::setImageCheckForTests(nullptr);
        if (!savedWritable.empty()) engine::FileUtils::getInstance()->setWritablePath(savedWritable);
        FrontEndTest::TearDown();
        for (LoadingLayer* old : oldOverlays) engine::safeRelease(old);
    }

    // A fresh overlay: it ignores a repeat of the screen it is already loading. The used ones
    // are kept until the test ends, while the screens that held them may still go.
    void freshOverlay() {
        // The overlay being replaced joins the list and is released in TearDown; the new one is
        // retained here and is not on the list.
        oldOverlays.push_back(manager->loadingLayer);
        overlay = manager->loadingLayer = LoadingLayer::create();
        engine::safeRetain(overlay);
    }

    // The title behind its 0.5 s entry fade, as the splash opens it.
    TitleScene* enterThroughFade() {
        // A transition needs a scene to leave, so an empty one runs first.
        engine::Director::getInstance()->runWithScene(engine::Scene::create());
        run(kFrame);
        engine::Scene* scene = TitleScene::scene();
        engine::Director::getInstance()->replaceScene(engine::TransitionFade::create(0.5f, scene));
        run(kFrame);
        // The title is taken from its own scene because the running scene is still the transition.
        // The result is null if the first child is of another type.
        return dynamic_cast<TitleScene*>(scene->getChildren().front());
    }

    // Counts since the call log was last cleared, so a test with several cases has to clear it
    // between them.
    static int leaveSounds() {
        int count = 0;
        for (const audio::CallRecord& call : audio::AudioEngine::getInstance()->getCallLog())
            if (call.operation == "playEffect" && call.file.find("stage_start_title_touch") != std::string::npos)
                ++count;
        return count;
    }
    // The screen the running scene (or the transition into it) holds, by type name.
    static std::string nextScreen() {
        // During a fade the running scene is the transition, so the incoming scene is looked at
        // instead. An empty string means there is no scene or it has no child.
        engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
        if (auto* fade = dynamic_cast<engine::TransitionScene*>(scene)) scene = fade->getInScene();
        if (!scene || scene->getChildren().empty()) return "";
        return scene->getChildren().front()->typeName();
    }
    // The sample content has story event 0; a case may take it out.
    void setStoryEvent0(bool present) {
        // Does nothing when the event is already in the wanted state, so cases can call it in any
        // order. The list holds raw pointers: the event is deleted before its entry is erased, and
        // an added one stays with the list.
        std::vector<EventData*>& events = manager->gameRawData->eventList;
        const bool there = manager->gameRawData->getEventData(0) != nullptr;
        if (present && !there) {
            auto* event = new EventData();
            event->stage = 0;
            events.push_back(event);
        }
        if (!present && there) {
            const auto at = std::find(events.begin(), events.end(), manager->gameRawData->getEventData(0));
            delete *at;
            events.erase(at);
        }
    }

    // The promotion's catalogue of 12 games with every picture already downloaded, shown to
    // `rate` percent of the players (every one by default): the more-games list may show.
    void promotionReady(int rate = 100) {
        // Closing the old instance makes each call start from a new catalogue. The image check and
        // the writable path are set before the new instance is created, so it never works with the
        // real folder.
        MoreManager::closeInstance();
        MoreManager::setImageCheckForTests([](const std::string&) { return true; });
        // Saved only the first time; a second call would otherwise store the temporary folder as
        // the path to restore.
        if (savedWritable.empty()) savedWritable = engine::FileUtils::getInstance()->getWritablePath();
        engine::FileUtils::getInstance()->setWritablePath(downloads.path());
        MoreManager::getInstance()->setMoreJson(front_end_test::readyMoreCatalogue(downloads, "", rate));
        ASSERT_TRUE(MoreManager::getInstance()->isReady());
    }

    LoadingLayer* overlay = nullptr;
    std::vector<LoadingLayer*> oldOverlays;
    engine_test::TempDir downloads;
    std::string savedWritable;
};

// The checks follow the timeline: title above the screen and start text hidden in the first frame,
// music after about 0.6 s, title at rest and text blinking after about 1.1 s.
TEST_F(TitleTest, TitleDropsInThenTheStartTextBlinksWithItsSoundAndTheMusic) {
    TitleScene* title = enterThroughFade();
    ASSERT_NE(title, nullptr);
    ASSERT_NE(title->title, nullptr);
    ASSERT_NE(title->startText, nullptr);
    EXPECT_GT(title->title->getPosition().y, 720.0f) << "it starts above the screen";
    EXPECT_FALSE(title->startText->isVisible());
    EXPECT_EQ(title->getName(), "title_start");

    bool versionShown = false;
    // The version label has no member to reach it by, so it is searched for among the children by
    // its text.
    for (engine::Node* child : title->getChildren())
        if (auto* label = dynamic_cast<engine::Label*>(child)) versionShown |= label->getString() == "Ver 1.4.2GG";
    EXPECT_TRUE(versionShown);

    run(0.6f);
    EXPECT_EQ(audio::AudioEngine::getInstance()->getBackgroundMusicFile().find("007.ogg") != std::string::npos, true)
        << audio::AudioEngine::getInstance()->getBackgroundMusicFile();
    run(0.5f);
    EXPECT_FLOAT_EQ(title->title->getPosition().y, 480.0f);
    EXPECT_FLOAT_EQ(title->title->getPosition().x, 640.0f);
    EXPECT_GT(title->startText->getNumberOfRunningActions(), 0u) << "blinking";
    bool titleSound = false;
    for (const audio::CallRecord& call : audio::AudioEngine::getInstance()->getCallLog())
        titleSound |= call.operation == "playEffect" && call.file.find("title_txt") != std::string::npos;
    EXPECT_TRUE(titleSound);
    // The title's own sound must not be mistaken for the one played on leaving.
    EXPECT_EQ(leaveSounds(), 0);
}

// The first Back comes during the 0.5 s fade and is ignored. After 0.6 s two more and a tap follow
// in a row, and only the first of them may act, hence one sound.
TEST_F(TitleTest, BackWaitsForTheEntryTransitionThenLeavesOnce) {
    TitleScene* title = enterThroughFade();
    ASSERT_NE(title, nullptr);
    back(title);
    EXPECT_FALSE(title->leaving) << "Back during the entry fade";
    run(0.6f);
    back(title);
    back(title);
    tap(engine::Vec2(640.0f, 360.0f));
    EXPECT_TRUE(title->leaving);
    EXPECT_EQ(leaveSounds(), 1);
    EXPECT_FALSE(title->startText->isVisible());
    EXPECT_EQ(overlay->getLoadingId(), LoadingLayer::kMenuScreen);
}

// The story is shown only if event 0 exists and has not been seen; the launch count alone does not
// change that, as the row with 3 launches shows. The first row takes the event out and the second
// adds it again, so the order of the rows exercises both.
TEST_F(TitleTest, LeavesByTheLaunchCountAndTheStoryOfEventZero) {
    const struct {
        const char* what;
        int launches;
        bool story;
        bool storySeen;
        const char* next;  // the screen faded to; "" for the menu through the loading overlay
    } cases[] = {
        {"a first launch without a story", 1, false, false, ""},
        {"a first launch with the story due", 1, true, false, "EventScene"},
        {"the story seen", 1, true, true, ""},
        {"a later launch, the promotion not ready", 3, true, false, "EventScene"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        manager->setPlayCnt(c.launches);
        manager->setEventEnd(0, c.storySeen);
        setStoryEvent0(c.story);
        // Any value but 0 would do; it shows that the title resets the index even when it goes to
        // the menu.
        manager->eventIndex = 5;
        MoreScene::bLaunchFromTitle = true;
        freshOverlay();

        TitleScene* title = enter<TitleScene>(TitleScene::scene());
        ASSERT_NE(title, nullptr);
        run(0.1f);
        tap(engine::Vec2(640.0f, 360.0f));
        // The second tap must not start another exit; the sound count below would then be 2.
        tap(engine::Vec2(640.0f, 360.0f));
        run(kFrame);
        EXPECT_EQ(manager->eventIndex, 0);
        EXPECT_FALSE(MoreScene::bLaunchFromTitle);
        if (std::string(c.next).empty()) {
            EXPECT_EQ(overlay->getLoadingId(), LoadingLayer::kMenuScreen);
        } else {
            // -1 means the overlay was never asked to load, so the screen was reached by a direct
            // fade.
            EXPECT_EQ(overlay->getLoadingId(), -1);
            EXPECT_EQ(nextScreen(), c.next);
        }
        EXPECT_EQ(leaveSounds(), 1);
        // Without this the next case would count this case's sound as well.
        audio::AudioEngine::getInstance()->clearCallLog();
    }
}

// The promotion comes before a story that is due, but needs a second launch or later. If it does
// not show, the choice falls back to story or menu as usual. Rates of 0 and 100 leave nothing to
// chance, so the outcome is fixed.
TEST_F(TitleTest, FromTheSecondLaunchAReadyPromotionThatMayShowOpensTheMoreGamesScreenFromTheTitle) {
    const struct {
        const char* what;
        int launches;
        int rate;  // the catalogue's chance of showing, in percent
        bool storyDue;
        const char* next;  // "" for the menu through the loading overlay
        bool fromTitle;
    } cases[] = {
        {"the second launch", 2, 100, false, "MoreScene", true},
        {"a later launch, the story due as well", 3, 100, true, "MoreScene", true},
        {"the first launch", 1, 100, false, "", false},
        {"the first launch, the story due", 1, 100, true, "EventScene", false},
        {"the catalogue not shown this time", 2, 0, false, "", false},
        {"the catalogue not shown, the story due", 2, 0, true, "EventScene", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        promotionReady(c.rate);
        manager->setPlayCnt(c.launches);
        // Event 0 comes from the sample content here, so the seen flag alone decides whether the
        // story is due.
        manager->setEventEnd(0, !c.storyDue);
        manager->eventIndex = 5;
        freshOverlay();
        TitleScene* title = enter<TitleScene>(TitleScene::scene());
        ASSERT_NE(title, nullptr);
        run(0.1f);
        tap(engine::Vec2(640.0f, 360.0f));
        run(kFrame);
        EXPECT_EQ(manager->eventIndex, 0);
        // The third row follows two that left the flag true, so its false must have been written
        // by this title.
        EXPECT_EQ(MoreScene::bLaunchFromTitle, c.fromTitle);
        if (std::string(c.next).empty()) {
            EXPECT_EQ(overlay->getLoadingId(), LoadingLayer::kMenuScreen);
        } else {
            EXPECT_EQ(overlay->getLoadingId(), -1);
            EXPECT_EQ(nextScreen(), c.next);
        }
    }
}

}  // namespace
