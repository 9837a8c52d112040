/*
 * Checks the menu's world map against saved progress: which stage nodes, roads, stars and endless
 * maps appear, where the cursor and the view stand, and what a touch on them opens. Tests write
 * progress into the save data first and then enter the menu, because the map is expected to
 * reflect what was saved at entry. Touches go in at screen points, and their effect is read from
 * the loading overlay, the static stage selection and the sound log. The last tests cover the two
 * tutorials, whose dim layer blocks taps except through its holes. Tests that loop over cases on a
 * changing save renew it for each one, so no progress leaks between them.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>

#include "app/save_data.h"
#include "kit/vl_zoom_scroll_view.h"
#include "platform/engine/label.h"
#include "platform/engine/touch.h"
#include "tests/scenes/menu_fixture.h"

namespace {

using menu_test::MenuTest;

class MenuMapTest : public MenuTest {
protected:
    // Roads are found by tag and stage nodes by name, both as direct children of the world map.
    static engine::Node* road(MenuScene* menu, int i) { return menu->worldMap->getChildByTag(MenuScene::kRoadTag + i); }
    static engine::Node* stageNode(MenuScene* menu, int s) {
        return menu->worldMap->getChildByName("menu_stage_" + std::to_string(s));
    }
    // The star pictures a node shows, by frame number ("01", "10", ...).
    static std::set<std::string> starsShown(MenuScene* menu, int s) {
        static const struct {
            int tag;
            const char* name;
        } kStars[] = {{MenuScene::kStarEasy1Tag, "01"}, {MenuScene::kStarEasy2Tag, "02"},
                      {MenuScene::kStarEasy3Tag, "03"}, {MenuScene::kStarNoneTag, "10"},
                      {MenuScene::kStarNormalTag, "11"}, {MenuScene::kStarHardTag, "21"}};
        // A missing node gives an empty set, which differs from a node without stars, as that one
        // shows "10".
        std::set<std::string> names;
        engine::Node* node = stageNode(menu, s);
        for (const auto& star : kStars) {
            if (node && shown(node->getChildByTag(star.tag))) names.insert(star.name);
        }
        return names;
    }
};

TEST_F(MenuMapTest, NodesRoadsCursorAndViewFollowTheQuestIndex) {
    // The view's x is 640 minus the cursor's x, held between -1280 and 0. Index 12 gives 640 -
    // 1365 = -725; index 0 would give 532 and is held at 0; index 25 would give -1670 and is held
    // at -1280.
    const struct {
        int saved;
        int q;             // the index the map shows
        float cursorX;     // the cursor's row
        float cursorY;
        float viewX;       // the inner container: centred on the row, held to the map's ends
    } cases[] = {
        {0, 0, 108, 233, 0},
        {12, 12, 1365, 311, -725},
        {25, 25, 2310, 318, -1280},
        {-4, 0, 108, 233, 0},       // damaged: below the table
        {99, 25, 2310, 318, -1280},  // damaged: past the table
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        freshSave();
        manager->saveData->setQuestIndex(0, 0, c.saved);
        MenuScene* menu = enterMenu();
        ASSERT_NE(menu, nullptr);
        // Nodes and roads show strictly below the index. With 12, stages 0 to 11 and roads 0 to 11
        // are visible, and stage 12 is marked by the cursor alone.
        for (int s = 0; s < MenuScene::kStageCount; ++s) EXPECT_EQ(shown(stageNode(menu, s)), s < c.q) << s;
        for (int i = 0; i < 24; ++i) EXPECT_EQ(shown(road(menu, i)), i < c.q) << i;
        // At index 25 the cursor is hidden, so its position is not compared, though the view still
        // uses that row.
        EXPECT_EQ(menu->stageCursor->isVisible(), c.q < 25);
        if (c.q < 25) {
            EXPECT_EQ(menu->stageCursor->getPosition(), engine::Vec2(c.cursorX, c.cursorY));
        }
        ASSERT_NE(menu->stageCursorNumber, nullptr);
        // The label counts from one, so index 12 reads "13". It is checked even when the cursor is
        // hidden.
        EXPECT_EQ(menu->stageCursorNumber->getString(), std::to_string(c.q + 1));
        const engine::Vec2 view = menu->worldMapView->getInnerContainerPosition();
        EXPECT_FLOAT_EQ(view.x, c.viewX);
        EXPECT_FLOAT_EQ(view.y, 0.0f);
    }
}

TEST_F(MenuMapTest, EachClearedNodeShowsItsStarCombination) {
    // The easy count picks one of "01" to "03", while normal and hard each add a single picture
    // however many stars they have. "10" appears only when both normal and hard are zero, so {0,
    // 0, 2} shows just "21" and {3, 0, 0} shows "03" with "10".
    const struct {
        int easy, normal, hard;
        std::set<std::string> stars;
    } cases[] = {
        {2, 1, 0, {"02", "11"}},
        {3, 1, 1, {"03", "11", "21"}},
        {1, 0, 0, {"01", "10"}},
        {3, 0, 0, {"03", "10"}},
        {0, 0, 2, {"21"}},
        {0, 0, 0, {"10"}},
    };
    // Setting the index to the number of cases makes each case's stage a cleared one, since nodes
    // show only below the index.
    const int count = static_cast<int>(std::size(cases));
    manager->saveData->setQuestIndex(0, 0, count);
    for (int s = 0; s < count; ++s) {
        // The second argument is the difficulty: 0 for easy, 1 for normal, 2 for hard.
        manager->saveData->setSingleStageStarPoint(0, 0, s, cases[s].easy);
        manager->saveData->setSingleStageStarPoint(0, 1, s, cases[s].normal);
        manager->saveData->setSingleStageStarPoint(0, 2, s, cases[s].hard);
    }
    MenuScene* menu = enterMenu();
    ASSERT_NE(menu, nullptr);
    for (int s = 0; s < count; ++s) EXPECT_EQ(starsShown(menu, s), cases[s].stars) << s;
}

TEST_F(MenuMapTest, OnlyOpenEndlessMapsHaveANodeAndARoad) {
    // A stored 1 means the endless map is open: maps 0 and 3 get a node, the untouched ones do
    // not.
    manager->saveData->setSingleStageLocked(1, 0, 0, 1);
    manager->saveData->setSingleStageLocked(1, 0, 3, 1);
    MenuScene* menu = enterMenu();
    ASSERT_NE(menu, nullptr);
    for (int i = 0; i < MenuScene::kEndlessCount; ++i) {
        const bool open = i == 0 || i == 3;
        // Unlike stage nodes, which may be there but hidden, a closed endless map has no node or
        // road at all.
        EXPECT_EQ(menu->worldMap->getChildByName("menu_endless_" + std::to_string(i)) != nullptr, open) << i;
        EXPECT_EQ(menu->worldMap->getChildByTag(MenuScene::kEndlessRoadTag + i) != nullptr, open) << i;
    }
    EXPECT_EQ(menu->endlessNodes.size(), 2u);
}

// Touches on the map's nodes go through the view as a finger would: the map scrolls under it,
// and only the last move point decides between a tap and a drag.
TEST_F(MenuMapTest, ANodeOpensStageSelectOnATapButNotAfterADrag) {
    const char* kSelectSound = "mfx/tower_base_touch_mainmenu_stage_select.wav";
    const struct {
        const char* name;
        const char* node;
        std::vector<engine::Vec2> moves;  // screen offsets from the touch-down point
        int mode;                          // -1: nothing opens
        int index;
        const char* item;
        int sounds;  // the release sound plays whenever the finger is lifted over the node
        bool optionOpen = false;
    } cases[] = {
        {"tap", "menu_stage_10", {}, 0, 10, "stage_11", 1},
        // The map scrolls along, so the finger is lifted over the node.
        {"drag sideways", "menu_stage_10", {{20, 0}, {60, 0}}, -1, -1, nullptr, 1},
        // The map does not scroll upwards: the finger leaves the node.
        {"drag upwards", "menu_stage_10", {{0, 50}}, -1, -1, nullptr, 0},
        {"wander and return", "menu_stage_10", {{60, 0}, {10, 5}}, 0, 10, "stage_11", 1},
        {"endless map", "menu_endless_1", {{5, 5}}, 1, 1, "unlimit_stage_2", 1},
        {"cursor", "menu_cursor", {}, 0, 12, "stage_13", 1},
        // The handler gate: nothing acts behind the option panel.
        {"option panel open", "menu_stage_10", {}, -1, -1, nullptr, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshSave();
        // With index 12, stage 10 is cleared and has a node, and the cursor stands on stage 12,
        // which is why its tap selects "stage_13".
        manager->saveData->setQuestIndex(0, 0, 12);
        manager->saveData->setSingleStageLocked(1, 0, 1, 1);
        freshOverlay();
        // These are static and outlive the scene, so they are reset to -1 to tell "nothing opened"
        // from the previous case's choice.
        StageScene::gamemode = -1;
        StageScene::stageIdx = -1;
        MenuScene* menu = enterMenu();
        ASSERT_NE(menu, nullptr);
        run(0.1f);
        // Only the flag is set and the panel itself is not opened, so this tests the handlers' own
        // check and not a panel covering the node.
        menu->optionShown = c.optionOpen;
        // Cleared after entering and running the menu, so only what the touch causes is counted.
        android::JavaHandlers::instance().clearCalls();
        audio::AudioEngine::getInstance()->clearCallLog();
        const engine::Node* node = menu->worldMap->getChildByName(c.node);
        ASSERT_NE(node, nullptr);
        // Taken once, before the touch: the map may scroll under the finger, and the moves are
        // offsets from this fixed screen point, not from the node.
        const engine::Vec2 down = centreOnScreen(node);
        touch(0, down);
        engine::Vec2 last = down;
        for (const engine::Vec2& move : c.moves) {
            last = down + move;
            touch(1, last);
        }
        // The finger lifts at the last move point, or at the touch-down point when there are no
        // moves. In "wander and return" that is (10, 5) from the start, near enough to count as a
        // tap despite the earlier 60.
        touch(2, last);
        EXPECT_EQ(effects(kSelectSound), c.sounds);
        EXPECT_EQ(StageScene::gamemode, c.mode);
        EXPECT_EQ(StageScene::stageIdx, c.index);
        EXPECT_EQ(loadingId(), c.mode < 0 ? -1 : LoadingLayer::kStageScreen);
        EXPECT_EQ(selectedContent(), c.item ? std::vector<std::string>{c.item} : std::vector<std::string>{});
    }
}

// With both tutorials pending the first one runs, and it holds the map view disabled. The tap on
// the cursor does two things at once: it opens stage 0 and ends the tutorial.
TEST_F(MenuMapTest, TheCursorEndsTheFirstTutorial) {
    manager->setTutorEnd(0, false, false);
    manager->setTutorEnd(1, false, false);
    MenuScene* menu = enterMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->tutorOn);
    EXPECT_TRUE(shown(menu->tutorLayer));
    EXPECT_FALSE(menu->worldMapView->isEnabled());
    // The dim back lies over the whole screen; its hole lets the cursor's tap through.
    tap(menu->stageCursor);
    EXPECT_EQ(loadingId(), LoadingLayer::kStageScreen);
    EXPECT_EQ(StageScene::stageIdx, 0);
    EXPECT_TRUE(manager->getTutorEnd(0));
    // The end is also written to the save data, not just kept in the manager.
    EXPECT_EQ(manager->saveData->getAppData(8, 0), 1.0f);
    EXPECT_FALSE(shown(menu->tutorLayer));
}

// Clearing the first stage makes its tutorial pointless, so entering the menu marks it ended
// without showing the layer. The second tutorial stays pending and does not start during the same
// entry.
TEST_F(MenuMapTest, AFirstTutorialPendingOnAClearedFirstStageClosesAtOnce) {
    manager->setTutorEnd(0, false, false);
    manager->setTutorEnd(1, false, false);
    manager->saveData->setSingleStageCleared(0, 0, 0, 1);
    manager->saveData->setQuestIndex(0, 0, 1);
    MenuScene* menu = enterMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->tutorOn);
    EXPECT_FALSE(shown(menu->tutorLayer));
    EXPECT_TRUE(menu->worldMapView->isEnabled());
    EXPECT_TRUE(manager->getTutorEnd(0));
    EXPECT_FALSE(manager->getTutorEnd(1));
}

TEST_F(MenuMapTest, TheUpgradeTutorialLetsOnlyTheUpgradeAndExitButtonsThrough) {
    manager->setTutorEnd(1, false, false);
    MenuScene* menu = enterMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->tutorOn);
    ASSERT_NE(menu->tutorStencil, nullptr);
    // The stencil holds the shapes of the holes, and only those of the running tutorial are shown.
    EXPECT_FALSE(shown(menu->tutorStencil->getChildByName("stage1")));
    EXPECT_TRUE(shown(menu->tutorStencil->getChildByName("upgrade")));
    const struct {
        const char* name;
        engine::Vec2 at;  // screen point, origin bottom left
        bool passes;
    } cases[] = {
        {"upgrade button", {602, 59}, true},
        {"exit button", {1213, 668}, true},
        {"first stage", {108, 233}, false},
        {"gold counter", {340, 682}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Touch* finger = engine::Touch::create();
        // Touch positions count y from the top of the 720-high screen while the table counts from
        // the bottom, so 59 becomes 661.
        finger->setTouchInfo(0, c.at.x, 720.0f - c.at.y);
        // The dim back returns true when it keeps a touch and false when it lets it through, hence
        // the negation.
        EXPECT_EQ(menu->onClick_TutorBlackBack(nullptr, finger, CLICK_EVENT_BEGAN, 0, true), !c.passes);
    }
}

// The tutorial's holes lie over the real buttons: a tap through the view on a highlighted
// button reaches it, any other tap stops at the dim back.
TEST_F(MenuMapTest, ATutorialLetsTapsThroughItsHolesOnlyToTheButtonsBeneath) {
    enum Effect { Nothing, StageSelect, Upgrade, QuitPopUp };
    const struct {
        const char* name;
        // Picks the tutorial: false leaves both pending and the first runs, true leaves only the
        // second.
        bool firstTutorialDone;
        const char* button;  // on the hud, or the map's cursor
        Effect effect;
    } cases[] = {
        {"first: the cursor", false, "menu_cursor", StageSelect},
        {"first: exit", false, "menu_exit", QuitPopUp},
        {"first: upgrade", false, "menu_upgrade", Nothing},
        {"first: ruby counter", false, "menu_ruby", Nothing},
        {"upgrade: the upgrade button", true, "menu_upgrade", Upgrade},
        {"upgrade: exit", true, "menu_exit", QuitPopUp},
        {"upgrade: the cursor", true, "menu_cursor", Nothing},
        {"upgrade: challenge", true, "menu_challenge", Nothing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshSave();
        manager->setTutorEnd(0, c.firstTutorialDone, false);
        manager->setTutorEnd(1, false, false);
        // The overlay is renewed so that a loading screen opened by the previous case cannot
        // satisfy this one.
        freshOverlay();
        MenuScene* menu = enterMenu();
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(menu->tutorOn);
        // The cursor sits on the scrolling map and the other buttons on the hud, so they are
        // looked up in different places. The std::string makes the comparison go by text, not by
        // pointer.
        engine::Node* button = c.button == std::string("menu_cursor") ? menu->stageCursor
                                                                      : menu->hudLayer->getChildByName(c.button);
        ASSERT_NE(button, nullptr);
        tap(button);
        // Quitting opens a pop-up and no loading screen, so it expects -1 here just as a blocked
        // tap does; the quit flag below tells the two apart.
        EXPECT_EQ(loadingId(), c.effect == StageSelect ? LoadingLayer::kStageScreen
                               : c.effect == Upgrade   ? LoadingLayer::kUpgradeScreen
                                                       : -1);
        EXPECT_EQ(menu->quitShown, c.effect == QuitPopUp);
        // Holds for each case, and matters most for the ruby counter, whose tap must stop at the
        // dim back.
        EXPECT_FALSE(menu->shopCreated);
    }
}

}  // namespace
