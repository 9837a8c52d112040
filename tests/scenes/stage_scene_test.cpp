// The stage-select screen on the packed sample content: the level cursor and stars, the challenge
// list's position, the base counts, the hero slots, tap against drag on the list, the start, the
// ways out and the first-visit tutorial.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/app_manager.h"
#include "app/loading_layer.h"
#include "app/save_data.h"
#include "battle/scene/play_scene.h"
#include "kit/cc_pop_layer.h"
#include "kit/cc_tiled_sprite.h"
#include "platform/android/java_handlers.h"
#include "platform/audio/audio_engine.h"
#include "platform/engine/label.h"
#include "platform/engine/sprite.h"
#include "platform/engine/ui_scroll_view.h"
#include "scenes/stage_scene.h"
#include "scenes/upgrade_scene.h"
#include "tests/battle/rules/stage_fixtures.h"
#include "tests/scenes/front_end_fixture.h"

namespace {

// Fixture shared by all tests here. It gives each test its own loading overlay, because the id
// that overlay holds is how the tests see which screen was asked for, and it puts the scene
// statics back to known values, since statics outlive a test.
class StageSceneTest : public front_end_test::FrontEndTest {
protected:
    // The base set-up runs first because the lines after it already use the manager. The sheets
    // must be loaded before a screen opens, as the tests compare sprite frames looked up by name.
    void SetUp() override {
        FrontEndTest::SetUp();
        loadSheets({"common.plist", "stage.plist", "stageback.plist", "tower_main.plist"});
        // A fresh overlay: one that loaded before would ignore a repeat of its id.
        oldOverlay = manager->loadingLayer;
        manager->loadingLayer = LoadingLayer::create();
        // The fixture holds its own reference to the overlay, paired with the release in TearDown.
        // A test that swaps the overlay must release the old one and retain the new one to keep
        // that pair balanced.
        engine::safeRetain(manager->loadingLayer);
        // Tutorial 2 counts as done by default, so its dim layer does not swallow the taps of the
        // other tests. The tutorial tests set it back to false before they open the screen.
        manager->setTutorEnd(2, true, false);
        android::JavaHandlers::instance().clearCalls();
        StageScene::gamemode = 0;
        StageScene::stageIdx = 0;
        // -1 is a value the upgrade buttons do not write, so a test can tell an untouched static
        // from tab 0.
        UpgradeScene::initTapIndex = -1;
        UpgradeScene::beforemode = -1;
    }
    // The base tears down while this test's overlay is still in the manager. Only then is the
    // overlay released and the earlier pointer put back, so the manager is not left with a pointer
    // to a released object.
    void TearDown() override {
        FrontEndTest::TearDown();
        engine::safeRelease(manager->loadingLayer);
        manager->loadingLayer = oldOverlay;
    }

    // Opens the screen by way of the statics, which must be set before scene() is called. Mode 0
    // is the stage mode, 1 endless and 2 the challenge list; the stage counts from 0. In mode 2
    // the saved quest index decides the stage, so the stage passed here is overwritten.
    StageScene* open(int mode, int stage) {
        StageScene::gamemode = mode;
        StageScene::stageIdx = stage;
        return enter<StageScene>(StageScene::scene());
    }

    SaveData& save() { return *manager->saveData; }
    // Tells where the screen is heading: a start, an upgrade button or a way out shows up here as
    // the overlay's loading id.
    int loadingId() const { return manager->loadingLayer->getLoadingId(); }

    // A missing label gives a text of its own, so a test that expects an empty label does not pass
    // on a null one.
    static std::string text(const engine::Label* label) { return label ? label->getString() : "<none>"; }
    // Null counts as hidden. An EXPECT_FALSE on this therefore also passes when the node was not
    // made at all.
    static bool shown(const engine::Node* node) { return node && node->isVisible(); }

    // Whether the button shows the frame as its normal image.
    static bool looksLike(const CCTouchSprite* button, const char* frame) {
        // A null button, or a normal image that is not a sprite, gives false. The match is by
        // frame pointer against the cache, not by name.
        auto* image = button ? dynamic_cast<engine::Sprite*>(button->getNormalImage()) : nullptr;
        return image && image->getSpriteFrame() ==
                            engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame);
    }

    // Whether challenge item n lies wholly inside the list's window.
    static bool itemInView(const StageScene* screen, int n) {
        // The 75 items are 116 high and fill 8700 from the top down, so item 0 is centred at 8700
        // - 58 = 8642. The window is 390 high and shows the container from -y to 390 - y. At the
        // top y is -8310, which shows 8310 to 8700: item 2 spans 8352 to 8468 and is inside, item
        // 3 spans 8236 to 8352 and is not.
        const float centre = 8642.0f - 116.0f * static_cast<float>(n);
        const float y = screen->listView->getInnerContainer()->getPosition().y;
        return centre - 58.0f >= -y && centre + 58.0f <= 390.0f - y;
    }

    // Picks the sendAnalytics calls out of the recorded Java calls and joins name and body with a
    // space, in call order. A call with fewer than two arguments, or with either of the first two
    // not a string, is skipped. SetUp clears the record, so the result covers the current test.
    std::vector<std::string> analyticsEvents() const {
        std::vector<std::string> events;
        for (const android::JavaCall& call : android::JavaHandlers::instance().calls()) {
            if (call.methodName != "sendAnalytics" || call.args.size() < 2) continue;
            const auto* name = std::get_if<std::string>(&call.args[0].value);
            const auto* body = std::get_if<std::string>(&call.args[1].value);
            if (name && body) events.push_back(*name + " " + *body);
        }
        return events;
    }

    // The overlay the manager held before SetUp. It is a bare pointer with no reference taken,
    // kept just so TearDown can hand it back.
    LoadingLayer* oldOverlay = nullptr;
};

// Checks the rule for the opening level. Easy must be open with three stars to move on to normal,
// and normal must be open with a star to move on to hard. A level that fails its test stops the
// cursor there.
TEST_F(StageSceneTest, LevelCursorAndStarsFollowTheSavedLevels) {
    const struct {
        int easyOpen, easyStars, normalOpen, normalStars;
        int level;  // the level the screen opens on
        int marks;  // earned stars shown
        int tile;   // the first star's frame: plain, silver, gold
    } cases[] = {
        {1, 3, 1, 1, 2, 0, 2},  // hard is chosen whether it is open or not
        {1, 3, 1, 0, 1, 0, 1},
        {1, 3, 0, 1, 1, 1, 1},  // a locked normal level's star does not move the cursor on
        {1, 2, 1, 1, 0, 2, 0},
        {0, 3, 1, 1, 0, 3, 0},  // nor a locked easy level's three
        {1, 1, 0, 0, 0, 1, 0},
    };
    for (const auto& c : cases) {
        // Names the case in a failure message by its four inputs, 1311 for the first one.
        SCOPED_TRACE(testing::Message() << c.easyOpen << c.easyStars << c.normalOpen << c.normalStars);
        // Starts every case from a fresh save, so stars and locks of the case before cannot leak
        // in.
        manager->initSaveData();
        // The arguments are mode, level, stage and value. Despite the method's name, a value of 1
        // means the level is open and 0 means it is locked.
        save().setSingleStageLocked(0, 0, 4, c.easyOpen);
        save().setSingleStageStarPoint(0, 0, 4, c.easyStars);
        save().setSingleStageLocked(0, 1, 4, c.normalOpen);
        save().setSingleStageStarPoint(0, 1, 4, c.normalStars);
        // Hard stays locked in every case, yet the first case still expects the cursor on it.
        save().setSingleStageLocked(0, 2, 4, 0);
        StageScene* screen = open(0, 4);
        // A failed ASSERT leaves the whole test, not just this case; the lines below dereference
        // the screen.
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->selLevel, c.level);
        for (int level = 0; level < 3; ++level) {
            EXPECT_EQ(shown(screen->levelOnBtns[level]), level == c.level) << level;
            EXPECT_EQ(shown(screen->levelOffBtns[level]), level != c.level) << level;
        }
        int marks = 0;
        for (engine::Node* mark : screen->starMarks) marks += shown(mark) ? 1 : 0;
        EXPECT_EQ(marks, c.marks);
        ASSERT_NE(screen->firstStarMark, nullptr);
        EXPECT_EQ(screen->firstStarMark->getTileIndex(), c.tile);
        EXPECT_TRUE(shown(screen->starSlots[0]));
        // Easy can earn three stars and so shows the further slots, while normal and hard show the
        // first slot alone.
        EXPECT_EQ(shown(screen->starSlots[1]), c.level == 0);
    }
}

// An item number packs stage and level as stage * 3 + level. Saved 47 gives stage 15 and level 2.
// Numbers outside 0 to 74 are pulled to the nearest end: -1 opens item 0 and 200 opens item 74.
TEST_F(StageSceneTest, ChallengeListReopensOnTheSavedPositionClampedToTheList) {
    const struct {
        int saved, item;
    } cases[] = {{47, 47}, {0, 0}, {74, 74}, {-1, 0}, {200, 74}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        manager->initSaveData();
        // Opens all 75 items, 25 stages of three levels each; n / 3 is the stage and n % 3 the
        // level.
        for (int n = 0; n < 75; ++n) save().setSingleStageLocked(2, n % 3, n / 3, 1);
        save().setQuestIndex(2, 0, c.saved);
        // Stage 9 belongs to none of the cases, so the check on stageIdx below proves that the
        // saved item replaced it.
        StageScene* screen = open(2, 9);
        ASSERT_NE(screen, nullptr);
        ASSERT_NE(screen->listView, nullptr);
        EXPECT_EQ(StageScene::stageIdx, c.item / 3);
        EXPECT_EQ(screen->selLevel, c.item % 3);
        EXPECT_TRUE(shown(screen->listView));
        ASSERT_EQ(screen->listItems.size(), 75u);
        for (int n = 0; n < 75; ++n)
            EXPECT_EQ(looksLike(screen->listItem(n), "stage/list01.webp"), n == c.item) << n;
        EXPECT_TRUE(itemInView(screen, c.item));
        // The list is decorated over a few ticks, not at once.
        EXPECT_FALSE(screen->listFilled);
        run(1.0f);
        EXPECT_TRUE(screen->listFilled);
        // The index of the next item to decorate, which ends one past the last item.
        EXPECT_EQ(screen->listNext, 75);
    }
}

TEST_F(StageSceneTest, BasesOfATenBaseStageLessAQuarterForTheFewerBasesMission) {
    // Stage 3 has ten tower bases and three hero bases; its challenge missions are 1, 2 and 3.
    const struct {
        int mode, item;
        const char* towers;
        int remove;
    } cases[] = {
        {0, -1, "x10", 0},
        {2, 6, "x10", 2},
        {2, 7, "x8", 2},
        {2, 8, "x10", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        manager->initSaveData();
        for (int level = 0; level < 3; ++level) save().setSingleStageLocked(2, level, 2, 1);
        save().setSingleStageLocked(0, 0, 2, 1);
        // Item -1 marks the stage mode case, which has no list position to save.
        if (c.item >= 0) save().setQuestIndex(2, 0, c.item);
        StageScene* screen = open(c.mode, 2);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(text(screen->towerBaseLabel), c.towers);
        EXPECT_EQ(text(screen->heroBaseLabel), "x3");
        EXPECT_EQ(screen->removeBaseCnt, c.remove);

        // A marker that a challenge start must overwrite with 2 and a stage start must leave
        // alone.
        PlayScene::challenge_mission_removeTowerBackCnt = -1;
        tap(screen->startBtn);
        EXPECT_EQ(loadingId(), LoadingLayer::kBattleScreen);
        EXPECT_EQ(PlayScene::m_gamemode, c.mode);
        EXPECT_EQ(PlayScene::m_stageIdx, 2);
        EXPECT_EQ(PlayScene::m_levelIdx, c.item >= 0 ? c.item % 3 : 0);
        if (c.mode == 2) {
            EXPECT_EQ(PlayScene::challenge_mission_index, screen->missionIdx);
            EXPECT_EQ(PlayScene::challenge_mission_removeTowerBackCnt, 2);
        } else {
            EXPECT_EQ(PlayScene::challenge_mission_removeTowerBackCnt, -1);  // not the stage mode's business
        }
        // The start tap has asked for the battle, so the engine is ended and rebuilt before the
        // next case: the pool is drained, then a new view is set and the sheets are loaded again.
        // The overlay is replaced too, because the next case asks for the same id and a repeat
        // would be ignored.
        engine::Director::getInstance()->end();
        engine::ReleasePool::instance().drain();
        engine::Director::getInstance()->setOpenGLView(engine::GLView::create("test"));
        loadSheets({"common.plist", "stage.plist", "stageback.plist", "tower_main.plist"});
        engine::safeRelease(manager->loadingLayer);
        manager->loadingLayer = LoadingLayer::create();
        engine::safeRetain(manager->loadingLayer);
    }
}

TEST_F(StageSceneTest, HeroSlotsShowTheEquippedHeroesWithTheirFreeMarks) {
    // App data row 4 holds the hero number for each of the three slots. Slot 0 gets hero 3, slot 1
    // is empty with -1, and slot 2 gets hero 8.
    save().setAppData(4, 0, 3);
    save().setAppData(4, 1, -1);
    save().setAppData(4, 2, 8);
    save().setAppData(11, 8, 2);  // two free uses of hero 8 left
    StageScene* screen = open(0, 1);
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->heroSlotBtn, nullptr);
    auto* first = dynamic_cast<engine::Sprite*>(screen->heroSlotBtn->getChildByTag(StageScene::kTagHeroSlotPicture));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getSpriteFrame(),
              engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("towermain/tower_s_gage.webp"));
    EXPECT_EQ(screen->heroSlotBtn->getChildByTag(StageScene::kTagHeroSlotPicture + 1), nullptr);
    EXPECT_NE(screen->heroSlotBtn->getChildByTag(StageScene::kTagHeroSlotPicture + 2), nullptr);
    // Hero 3 was given no free uses, so its slot has a picture but no mark. The tags run in step
    // with the slots: base tag plus slot number.
    EXPECT_EQ(screen->heroSlotBtn->getChildByTag(StageScene::kTagHeroSlotFree), nullptr);
    engine::Node* free = screen->heroSlotBtn->getChildByTag(StageScene::kTagHeroSlotFree + 2);
    ASSERT_NE(free, nullptr);
    EXPECT_EQ(free->getPosition(), engine::Vec2(269.0f, 10.0f));
    const size_t children = screen->heroSlotBtn->getChildrenCount();
    // A second refresh (a level change) redraws the slots rather than stacking them.
    screen->onChangeData();
    EXPECT_EQ(screen->heroSlotBtn->getChildrenCount(), children);
}

// Numbers past either end of the heroes must draw nothing, even -2, which is not the usual -1 for
// an empty slot. Hero 0 in the next slot must still be drawn, so 0 is not taken for empty and one
// bad slot does not spoil the others.
TEST_F(StageSceneTest, DamagedHeroNumbersLeaveTheirSlotsEmpty) {
    for (float hero : {9.0f, -2.0f, 1000.0f}) {
        SCOPED_TRACE(hero);
        manager->initSaveData();
        save().setAppData(4, 0, hero);
        save().setAppData(4, 1, 0);
        save().setAppData(4, 2, -1);
        StageScene* screen = open(0, 1);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->heroSlotBtn->getChildByTag(StageScene::kTagHeroSlotPicture), nullptr);
        EXPECT_NE(screen->heroSlotBtn->getChildByTag(StageScene::kTagHeroSlotPicture + 1), nullptr);
    }
}

// One finger movement can mean a choice or a scroll. The saved quest index tells which it was: it
// stays 0 after the drag and becomes 2 after the tap.
TEST_F(StageSceneTest, ATapOnTheListChoosesAnItemAndADragOnlyScrolls) {
    for (int n = 0; n < 75; ++n) save().setSingleStageLocked(2, n % 3, n / 3, 1);
    save().setQuestIndex(2, 0, 0);
    StageScene* screen = open(2, 0);
    ASSERT_NE(screen, nullptr);
    run(0.4f);

    // A drag of more than half an item from item 1 scrolls the list and chooses nothing.
    const engine::Vec2 second = centreOnScreen(screen->listItem(1));
    const float before = screen->listView->getInnerContainer()->getPosition().y;
    // The first argument is the touch phase: 0 puts the finger down, 1 moves it and 2 lifts it.
    // The finger ends 70 from where it began, more than the 58 that make half an item.
    touch(0, second);
    touch(1, second + engine::Vec2(0.0f, 30.0f));
    touch(1, second + engine::Vec2(0.0f, 70.0f));
    touch(2, second + engine::Vec2(0.0f, 70.0f));
    run(0.5f);
    EXPECT_EQ(save().getQuestIndex(2, 0), 0);
    EXPECT_NE(screen->listView->getInnerContainer()->getPosition().y, before);
    EXPECT_TRUE(looksLike(screen->listItem(0), "stage/list01.webp"));

    // A tap chooses the item, in memory only, and shows its stage and level.
    screen->listView->setInnerContainerPosition(engine::Vec2(0.0f, 390.0f - 8700.0f));
    tap(screen->listItem(2));
    EXPECT_EQ(save().getQuestIndex(2, 0), 2);
    EXPECT_EQ(StageScene::stageIdx, 0);
    EXPECT_EQ(screen->selLevel, 2);
    EXPECT_TRUE(looksLike(screen->listItem(2), "stage/list01.webp"));
    EXPECT_TRUE(looksLike(screen->listItem(0), "stage/list00.webp"));
}

TEST_F(StageSceneTest, AnItemScrolledOutOfTheListsWindowTakesNoTap) {
    for (int n = 0; n < 75; ++n) save().setSingleStageLocked(2, n % 3, n / 3, 1);
    save().setQuestIndex(2, 0, 0);
    StageScene* screen = open(2, 0);
    ASSERT_NE(screen, nullptr);
    run(1.0f);
    // The list shows its top: the centre of item 3 lies below the window, clipped from view yet still there.
    ASSERT_FALSE(itemInView(screen, 3));
    const engine::Vec2 below = centreOnScreen(screen->listItem(3));
    // The point is still on the screen, so if the tap does nothing the reason is the list's window
    // and not the edge of the screen.
    ASSERT_GT(below.y, 0.0f);
    tap(below);
    EXPECT_EQ(save().getQuestIndex(2, 0), 0);
    EXPECT_EQ(screen->selLevel, 0);
    EXPECT_TRUE(looksLike(screen->listItem(3), "stage/list00.webp"));
    // In view, the same item takes the tap.
    screen->listView->setInnerContainerPosition(engine::Vec2(0.0f, 390.0f - 8700.0f + 3 * 116.0f));
    ASSERT_TRUE(itemInView(screen, 3));
    tap(screen->listItem(3));
    EXPECT_EQ(save().getQuestIndex(2, 0), 3);
}

TEST_F(StageSceneTest, ALockedStartOnlyPlaysItsSound) {
    save().setSingleStageLocked(0, 0, 6, 0);
    // A stage number that no start would write, so the check below shows that the locked start
    // left the battle's statics alone.
    PlayScene::m_stageIdx = 99;
    StageScene* screen = open(0, 6);
    ASSERT_NE(screen, nullptr);
    // Drops the sounds made while the screen opened, so the count below covers the tap alone.
    audio::AudioEngine::getInstance()->clearCallLog();
    tap(screen->startBtn);
    int startSounds = 0;
    for (const audio::CallRecord& call : audio::AudioEngine::getInstance()->getCallLog())
        startSounds += call.operation == "playEffect" && call.file.find("stage_start_title_touch") != std::string::npos;
    EXPECT_EQ(startSounds, 1);
    EXPECT_NE(loadingId(), LoadingLayer::kBattleScreen);
    EXPECT_EQ(PlayScene::m_stageIdx, 99);
    // The screen is not being left, so it must go on taking touches.
    EXPECT_TRUE(screen->getTouchListener()->isEnabled());
    EXPECT_TRUE(analyticsEvents().empty());
}

TEST_F(StageSceneTest, AnOpenStartWritesTheStaticsAndLoadsTheBattle) {
    save().setSingleStageLocked(0, 0, 6, 1);
    save().setSingleStageLocked(0, 1, 6, 1);
    StageScene* screen = open(0, 6);
    ASSERT_NE(screen, nullptr);
    // The off button of a level is the one shown while that level is not chosen, so it is the one
    // to tap for a change from easy to normal.
    tap(screen->levelOffBtns[1]);
    EXPECT_EQ(screen->selLevel, 1);
    tap(screen->startBtn);
    EXPECT_EQ(loadingId(), LoadingLayer::kBattleScreen);
    EXPECT_EQ(PlayScene::m_gamemode, 0);
    EXPECT_EQ(PlayScene::m_stageIdx, 6);
    EXPECT_EQ(PlayScene::m_levelIdx, 1);
    EXPECT_EQ(manager->gameSetup[0], 1);
    // Touches go off together with the start, unlike after a locked start, so the screen takes no
    // further tap while the battle loads.
    EXPECT_FALSE(screen->getTouchListener()->isEnabled());
    const std::vector<std::string> events = analyticsEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_NE(events[0].find("select_content"), std::string::npos);
    // The event counts stages from 1, so stage index 6 is sent as 7.
    EXPECT_NE(events[0].find("\"stagestart_7\""), std::string::npos);
}

TEST_F(StageSceneTest, ALockedLevelTapOpensItsMessage) {
    save().setSingleStageLocked(0, 0, 3, 1);
    save().setSingleStageLocked(0, 1, 3, 0);
    StageScene* screen = open(0, 3);
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(screen->levelOffBtns[1]->isEnabled());
    EXPECT_TRUE(shown(screen->clearHints[0]));
    // The button is disabled, yet a tap on it is still answered: it opens the message and leaves
    // the chosen level as it was.
    tap(screen->levelOffBtns[1]);
    EXPECT_EQ(screen->selLevel, 0);
    ASSERT_EQ(screen->getLayerStack().size(), 1u);
    auto* pop = dynamic_cast<CCPopLayer*>(screen->getLayerStack().front().layer);
    ASSERT_NE(pop, nullptr);
    EXPECT_EQ(text(pop->getMessageLabel()), manager->getstringDataStr("nonormal"));
}

// Back goes through the view, as a phone's does: the message hears it, the screen behind it not.
TEST_F(StageSceneTest, TheLockedLevelMessageClosesByItsOkOrByBackAndTheScreenStays) {
    const struct {
        int level;
        const char* key;
        bool byBack;
    } cases[] = {{1, "nonormal", false}, {2, "nohard", true}, {1, "nonormal", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << (c.byBack ? " Back" : " Ok"));
        // Each case gets an unused overlay, so a loading id seen at its end was set by that case.
        engine::safeRelease(manager->loadingLayer);
        manager->loadingLayer = LoadingLayer::create();
        engine::safeRetain(manager->loadingLayer);
        save().setSingleStageLocked(0, 0, 3, 1);
        // For the hard message normal must be open, so that hard is the level that is missing; for
        // the normal message normal itself is locked.
        save().setSingleStageLocked(0, 1, 3, c.level == 2 ? 1 : 0);
        save().setSingleStageLocked(0, 2, 3, 0);
        StageScene* screen = open(0, 3);
        ASSERT_NE(screen, nullptr);
        // Lets the entry transition finish first, as Back does nothing while it is running.
        run(0.6f);
        tap(screen->levelOffBtns[c.level]);
        ASSERT_EQ(screen->getLayerStack().size(), 1u);
        auto* pop = dynamic_cast<CCPopLayer*>(screen->getLayerStack().front().layer);
        ASSERT_NE(pop, nullptr);
        EXPECT_EQ(text(pop->getMessageLabel()), manager->getstringDataStr(c.key));
        // The screen behind must not take touches while the message is up; they come back once it
        // closes.
        EXPECT_FALSE(screen->getTouchListener()->isEnabled());
        run(front_end_test::kFrame);
        if (c.byBack) {
            engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
            view->handleKey(engine::KeyCode::KEY_BACK, true);
            view->handleKey(engine::KeyCode::KEY_BACK, false);
        } else {
            // Searches the message's nodes depth first for the Ok button by its name. The function
            // is held in a named std::function and captured by reference because a lambda cannot
            // otherwise call itself here.
            const std::function<engine::Node*(engine::Node*)> findOk = [&findOk](engine::Node* node) {
                if (node->getName() == "stage_pop_ok") return node;
                for (engine::Node* child : node->getChildren())
                    if (engine::Node* found = findOk(child)) return found;
                // The cast is needed: the lambda's return type is deduced, and a bare nullptr
                // would clash with the Node pointers returned above.
                return static_cast<engine::Node*>(nullptr);
            };
            engine::Node* ok = findOk(pop);
            ASSERT_NE(ok, nullptr);
            tap(ok);
        }
        // Longer than the half second Back takes to reach the menu. Had the screen behind heard
        // the key too, the menu would be loading by now and the last check would fail.
        run(0.6f);
        EXPECT_TRUE(screen->getLayerStack().empty());
        EXPECT_EQ(screen->selLevel, 0);
        EXPECT_TRUE(screen->getTouchListener()->isEnabled());
        EXPECT_NE(loadingId(), LoadingLayer::kMenuScreen) << "Back was the message's";
    }
}

// The tower side opens tab 0 and the hero side tab 2.
TEST_F(StageSceneTest, UpgradeButtonsOpenTheUpgradeScreenOnTheirTab) {
    const struct {
        const char* name;
        int tab;
    } cases[] = {{"stage_upgrade", 0}, {"stage_towerbase", 0}, {"stage_herobase", 2}, {"stage_heroslot", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UpgradeScene::initTapIndex = -1;
        UpgradeScene::beforemode = -1;
        // All four cases ask for the same loading id, and an overlay ignores an id it has already
        // loaded, so each case needs a new one.
        engine::safeRelease(manager->loadingLayer);
        manager->loadingLayer = LoadingLayer::create();
        engine::safeRetain(manager->loadingLayer);
        StageScene* screen = open(0, 1);
        ASSERT_NE(screen, nullptr);
        engine::Node* button = nullptr;
        // Finds the button by node name among the four, so a renamed button fails the test as
        // well.
        for (CCTouchSprite* candidate : {screen->upgradeBtn, screen->towerBaseBtn, screen->heroBaseBtn,
                                         screen->heroSlotBtn})
            if (candidate && candidate->getName() == c.name) button = candidate;
        ASSERT_NE(button, nullptr);
        tap(button);
        EXPECT_EQ(UpgradeScene::initTapIndex, c.tab);
        EXPECT_EQ(UpgradeScene::beforemode, 1);
        EXPECT_EQ(loadingId(), LoadingLayer::kUpgradeScreen);
    }
}

TEST_F(StageSceneTest, BackLeavesForTheMenuHalfASecondLater) {
    StageScene* screen = open(0, 1);
    ASSERT_NE(screen, nullptr);
    back(screen);
    EXPECT_FALSE(screen->getTouchListener()->isEnabled());
    // The two runs bracket the delay: after 0.4 seconds nothing has been asked for, after 0.6 the
    // menu has. Touches are already off in between.
    run(0.4f);
    EXPECT_NE(loadingId(), LoadingLayer::kMenuScreen);
    run(0.2f);
    EXPECT_EQ(loadingId(), LoadingLayer::kMenuScreen);
}

TEST_F(StageSceneTest, BackDuringTheEntryTransitionDoesNothing) {
    StageScene::gamemode = 0;
    StageScene::stageIdx = 1;
    engine::Scene* scene = StageScene::scene();
    ASSERT_NE(scene, nullptr);
    auto* screen = dynamic_cast<StageScene*>(scene->getChildren().front());
    ASSERT_NE(screen, nullptr);
    // Enters the screen by hand and does not report the transition as finished, which is the state
    // Back must ignore. onExit below balances this call.
    screen->onEnter();
    back(screen);
    screen->onExit();
    EXPECT_TRUE(screen->getTouchListener()->isEnabled());
    // Back leaves by way of this timer, so with no timer set there is no late exit half a second
    // on.
    EXPECT_FALSE(screen->isScheduled(&StageScene::onKeyBackTimer));
}

TEST_F(StageSceneTest, TutorialOnStageOneLetsOnlyStartAndBackThrough) {
    // Makes the tutorial due again, undoing what SetUp did. It then shows on stage index 0.
    manager->setTutorEnd(2, false, false);
    save().setSingleStageLocked(0, 0, 0, 1);
    StageScene* screen = open(0, 0);
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->tutorOn);
    EXPECT_TRUE(shown(screen->tutorLayer));

    // A tap outside the holes is swallowed by the dim back.
    tap(screen->towerBaseBtn);
    // Still the -1 from SetUp, so the tap did not reach the button under the dim layer.
    EXPECT_EQ(UpgradeScene::initTapIndex, -1);
    EXPECT_NE(loadingId(), LoadingLayer::kUpgradeScreen);

    // Start, through its hole, marks the tutorial done.
    tap(screen->startBtn);
    EXPECT_EQ(loadingId(), LoadingLayer::kBattleScreen);
    EXPECT_TRUE(manager->getTutorEnd(2));
    EXPECT_FALSE(shown(screen->tutorLayer));
}

// Item 1 is stage 0 on its middle level. The battle starts as usual, but a challenge start neither
// marks the tutorial done nor sends the event that a stage start sends.
TEST_F(StageSceneTest, AChallengeStartedUnderTheTutorialLeavesItDueAndSendsNoStageStart) {
    manager->setTutorEnd(2, false, false);
    save().setSingleStageLocked(2, 1, 0, 1);
    save().setQuestIndex(2, 0, 1);
    StageScene* screen = open(2, 0);
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(screen->tutorOn);
    tap(screen->startBtn);
    EXPECT_EQ(loadingId(), LoadingLayer::kBattleScreen);
    EXPECT_EQ(PlayScene::m_gamemode, 2);
    EXPECT_EQ(PlayScene::m_levelIdx, 1);
    EXPECT_FALSE(manager->getTutorEnd(2));
    EXPECT_TRUE(analyticsEvents().empty());
}

TEST_F(StageSceneTest, TutorialBackHoleReachesTheBackButton) {
    manager->setTutorEnd(2, false, false);
    StageScene* screen = open(2, 0);  // the challenge list on its first item shows it too
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->tutorOn);
    tap(screen->backBtn);
    EXPECT_EQ(loadingId(), LoadingLayer::kMenuScreen);
    // Leaving by the back button does not count as finishing the tutorial, so it stays due.
    EXPECT_FALSE(manager->getTutorEnd(2));
}

TEST_F(StageSceneTest, EndlessModeHidesTheLevelsAndShowsNoWaves) {
    save().setSingleStageScore(1, 0, 2, 37);
    StageScene* screen = open(1, 2);
    ASSERT_NE(screen, nullptr);
    // Endless stage 2 takes its numbers from row 25 of the wave tables, not from row 2. The life
    // check at the end shows that the row really was read.
    EXPECT_EQ(screen->stageRow, 25);
    for (int level = 0; level < 3; ++level) {
        EXPECT_FALSE(shown(screen->levelOnBtns[level]));
        EXPECT_FALSE(shown(screen->levelOffBtns[level]));
    }
    EXPECT_EQ(text(screen->waveLabel), "0");
    EXPECT_EQ(text(screen->bestWaveLabel), "37");
    EXPECT_NE(text(screen->lifeLabel), "0");
}

// The text keys count stages from 1, so stage index 4 uses the key ending in 5. In the challenge
// mode the key comes from the item's mission instead of its stage: items 7 and 6 belong to one
// stage but have different texts.
TEST_F(StageSceneTest, TheDescriptionFollowsTheMode) {
    const struct {
        int mode, stage, item;
        const char* key;
    } cases[] = {
        {0, 4, -1, "stage_desc0_5"},
        {1, 2, -1, "unlimitstage_desc0_3"},
        {2, 0, 7, "challenge_maxtower"},  // stage 3, normal: the fewer-bases mission
        {2, 0, 6, "challenge_survial"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        manager->initSaveData();
        if (c.item >= 0) save().setQuestIndex(2, 0, c.item);
        StageScene* screen = open(c.mode, c.stage);
        ASSERT_NE(screen, nullptr);
        // If the key had no text, both sides of the next check could be empty and it would pass
        // for nothing.
        ASSERT_FALSE(manager->getstringDataStr(c.key).empty());
        EXPECT_EQ(text(screen->descLabel), manager->getstringDataStr(c.key));
    }
}

TEST_F(StageSceneTest, AMissionOrBadgeOutsideTheTablesShowsNoTextAndNoPicture) {
    writeWaves({R"({"Modes": [{"name": "game_level_challenge_easy", "chmissionidx": 7, "chmode": -3}]})"});
    save().setSingleStageLocked(2, 0, 0, 1);
    save().setQuestIndex(2, 0, 0);
    StageScene* screen = open(2, 0);
    ASSERT_NE(screen, nullptr);
    // The number is kept as read, out of range or not. It is the look-ups for text and pictures
    // that must refuse it.
    EXPECT_EQ(screen->missionIdx, 7);
    EXPECT_EQ(text(screen->descLabel), "");
    run(1.0f);
    ASSERT_TRUE(screen->listFilled);
    // Only the reward plate and the number: no mission picture, no badge.
    const CCTouchSprite* item = screen->listItem(0);
    ASSERT_NE(item, nullptr);
    int pictures = 0;
    // Counts sprite children but leaves out the button's own three state images, which are
    // children as well. What remains is the reward plate.
    for (const engine::Node* child : item->getChildren())
        if (dynamic_cast<const engine::Sprite*>(child) && child != item->getNormalImage() &&
            child != item->getSelectedImage() && child != item->getDisabledImage())
            ++pictures;
    EXPECT_EQ(pictures, 1);
}

// Each item must draw from its own entry. The badge follows chmode and not the level, so the
// normal entry with chmode 2 shows the hard badge and the hard entry with chmode 1 shows the
// normal one. The last entry belongs to the stage mode, and its 99 must not turn up in a reward.
TEST_F(StageSceneTest, ChallengeItemsShowTheirMissionBadgeStarsAndRewardByTheirOwnEntries) {
    // Stage 0's three challenge entries, each with its own mission, badge and reward.
    writeWaves({R"({"Modes": [
        {"name": "game_level_challenge_easy", "chmissionidx": 2, "chmode": 0, "star1ruby": 5},
        {"name": "game_level_challenge_normal", "chmissionidx": 4, "chmode": 2, "star1ruby": 10},
        {"name": "game_level_challenge_hard", "chmissionidx": 0, "chmode": 1, "star1ruby": 4},
        {"name": "game_level_easy", "chmissionidx": 3, "star1ruby": 99}]})"});
    save().setSingleStageLocked(2, 0, 0, 1);
    save().setSingleStageStarPoint(2, 0, 0, 3);
    save().setSingleStageLocked(2, 1, 0, 1);
    save().setSingleStageStarPoint(2, 1, 0, 1);
    save().setSingleStageLocked(2, 2, 0, 0);
    save().setSingleStageStarPoint(2, 2, 0, 2);  // stars of a locked item are not shown
    StageScene* screen = open(2, 0);
    ASSERT_NE(screen, nullptr);
    run(1.0f);
    ASSERT_TRUE(screen->listFilled);

    // The reward reads stars earned, then three times star1ruby: 3/15 from 5, 1/30 from 10 and
    // 0/12 from 4. The locked third item counts its two saved stars as 0. The complete mark goes
    // with three stars, and the number is the item index plus 1.
    const struct {
        int item;
        std::vector<const char*> shows, lacks;
        const char* number;
        const char* reward;
    } cases[] = {
        {0, {"stage/list_maxtower.webp", "stage/easy.webp", "stage/list_star3.webp", "stage/complete.webp"},
         {"stage/list_lock.webp"}, "1", "3/15"},
        {1, {"stage/list_rush.webp", "stage/hard.webp", "stage/list_star1.webp"},
         {"stage/complete.webp", "stage/list_lock.webp"}, "2", "1/30"},
        {2, {"stage/list_nomana.webp", "stage/normal.webp", "stage/list_lock.webp"},
         {"stage/list_star2.webp", "stage/complete.webp"}, "3", "0/12"},
    };
    const auto* cache = engine::SpriteFrameCache::getInstance();
    // Looks through the direct children alone, so a picture set deeper, such as on the reward
    // plate, is not found. Frames are compared by pointer.
    const auto childShowing = [cache](const engine::Node* parent, const char* frame) -> const engine::Node* {
        for (const engine::Node* child : parent->getChildren()) {
            const auto* sprite = dynamic_cast<const engine::Sprite*>(child);
            if (sprite && sprite->getSpriteFrame() == cache->getSpriteFrameByName(frame)) return child;
        }
        return nullptr;
    };
    const auto labelsOf = [](const engine::Node* parent) {
        std::vector<std::string> texts;
        for (const engine::Node* child : parent->getChildren())
            if (const auto* label = dynamic_cast<const engine::Label*>(child)) texts.push_back(label->getString());
        return texts;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        const CCTouchSprite* item = screen->listItem(c.item);
        ASSERT_NE(item, nullptr);
        for (const char* frame : c.shows) EXPECT_NE(childShowing(item, frame), nullptr) << frame;
        for (const char* frame : c.lacks) EXPECT_EQ(childShowing(item, frame), nullptr) << frame;
        // Comparing the whole list also proves that the item carries no second label.
        EXPECT_EQ(labelsOf(item), std::vector<std::string>{c.number});
        const engine::Node* reward = childShowing(item, "stage/reward.webp");
        ASSERT_NE(reward, nullptr);
        EXPECT_EQ(labelsOf(reward), std::vector<std::string>{c.reward});
    }
}

TEST_F(StageSceneTest, LockedChallengeItemsTakeNoTapAndTheVipTitleShowsWithAnEndTime) {
    save().setSingleStageLocked(2, 0, 0, 1);
    save().setSingleStageLocked(2, 1, 0, 0);
    // An end time 60000 ahead on the manager's own clock, which is enough for the title to show.
    save().setVipEndTime(manager->clockMs + 60000);
    StageScene* screen = open(2, 0);
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->listItem(0)->isEnabled());
    EXPECT_FALSE(screen->listItem(1)->isEnabled());
    EXPECT_TRUE(shown(screen->vipTitle));
    tap(screen->listItem(1));
    EXPECT_EQ(save().getQuestIndex(2, 0), 0);
    EXPECT_EQ(screen->selLevel, 0);
}

// --- the data files ----------------------------------------------------------------------------

TEST_F(StageSceneTest, WaveModesAreMatchedInAnyLetterCaseAndUnknownOnesSkipped) {
    writeWaves({R"({"Modes": [{"name": "GAME_LEVEL_EASY", "life": 7, "wavecnt": 4},
                              {"name": "game_level_nightmare", "life": 99, "wavecnt": 99},
                              {"name": "game_level_normal", "life": 5}]})"});
    StageScene* screen = open(0, 0);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->stageLife[0][0], 7);
    EXPECT_EQ(screen->stageWaveCnt[0][0], 4);
    EXPECT_EQ(screen->stageLife[0][1], 5);
    EXPECT_EQ(screen->stageWaveCnt[0][1], 0);
    EXPECT_EQ(text(screen->lifeLabel), "7");
    EXPECT_EQ(text(screen->waveLabel), "4");
}

TEST_F(StageSceneTest, ReadingTheWavesStopsAtTheContainersEntryCount) {
    const std::string mode = R"({"Modes": [{"name": "game_level_challenge_easy", "life": 9, "chmissionidx": 4}]})";
    // Two identical entries fill rows 0 and 1. Every row after them must keep its 0, which shows
    // that reading ends with the count and does not run on.
    writeWaves({mode, mode});
    StageScene* screen = open(2, 0);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->stageLife[0][3], 9);
    EXPECT_EQ(screen->stageLife[1][3], 9);
    EXPECT_EQ(screen->stageMission[1][3], 4);
    for (int row = 2; row < StageScene::kRowCount; ++row) EXPECT_EQ(screen->stageLife[row][3], 0) << row;
}

TEST_F(StageSceneTest, AStageOrMapContainerThatCannotBeReadLeavesItsCountsAndPictureAtZero) {
    // The sample's stage 3: ten tower bases, three hero bases, a map picture of its own.
    StageScene* intact = open(0, 2);
    ASSERT_NE(intact, nullptr);
    ASSERT_EQ(text(intact->towerBaseLabel), "x10");
    ASSERT_NE(intact->mapBgNo, 0);

    // The base counts come from the stage container, so losing the map container costs only the
    // picture. Without the stage container both counts and the picture number stay at zero. The
    // byte strings give their length because they contain zero bytes, at which a plain literal
    // would be cut off.
    const struct {
        const char* name;
        const char* file;  // put in front of the sample's own
        std::string bytes;
        const char* towers;
        const char* heroes;
    } cases[] = {
        {"stage container empty", "raw/stage_all.dat", "", "x0", "x0"},
        {"stage container cut short", "raw/stage_all.dat", std::string("\x05\x00\x00\x00\x00", 5), "x0", "x0"},
        {"map container empty", "raw/map_all.dat", "", "x10", "x3"},
        {"map container's count past its table", "raw/map_all.dat", std::string("\xff\xff\xff\x7f\x00\x00", 6),
         "x10", "x3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        content.write(c.file, c.bytes);
        // The engine remembers files it has found. Without this it could go on using the sample's
        // file after the write, or the damaged one after the removal.
        engine::FileUtils::getInstance()->purgeCachedEntries();
        StageScene* screen = open(0, 2);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(text(screen->towerBaseLabel), c.towers);
        EXPECT_EQ(text(screen->heroBaseLabel), c.heroes);
        EXPECT_EQ(screen->mapBgNo, 0);
        std::filesystem::remove(content.path() + "/" + c.file);
        engine::FileUtils::getInstance()->purgeCachedEntries();
    }
}

TEST_F(StageSceneTest, ADamagedWaveContainerLeavesEveryRowAtZero) {
    // A sound entry with a life of 7, put into the damaged containers so that any row read from
    // them by mistake would show up as a 7.
    const std::vector<uint8_t> good = solver_test::waveEntry(R"({"Modes": [{"name": "game_level_easy", "life": 7}]})");
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        // Two entries, the second said to start far past the end of the file.
        {"offset past the end", [&] {
             stage_test::Bytes b;
             b.u32(2).u32(0).u32(0).u32(0).u32(0).u32(0).u32(100000);
             b.data.insert(b.data.end(), good.begin(), good.end());
             return b.data;
         }()},
        // More entries than the offset table has room for.
        {"count past the table", [&] {
             stage_test::Bytes b;
             b.u32(0x7fffffff).u32(0).u32(0).u32(0).u32(0).u32(0);
             b.data.insert(b.data.end(), good.begin(), good.end());
             return b.data;
         }()},
        {"short header", {0, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        content.write("raw/wave.dat", std::string(c.bytes.begin(), c.bytes.end()));
        StageScene* screen = open(0, 0);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->stageLife[0][0], 0);
        EXPECT_EQ(text(screen->lifeLabel), "0");
        EXPECT_EQ(text(screen->waveLabel), "0");
    }
}

}  // namespace
