/*
 * Exercises the upgrade screen as a whole: entry on a chosen tab, tab switching, leaving by button
 * or Back key, the shop overlay, the tick that applies ended upgrades, and the first-visit
 * tutorial. Each test opens the screen through a fixture that first sets two static inputs, the
 * tab and where the screen was opened from. Input goes in as taps or key events through the view,
 * time is advanced with run, and results are read from the screen, the save and the loading
 * overlay, whose id tells which screen was asked for. A last test checks the time, price and gauge
 * arithmetic without a screen.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/app_manager.h"
#include "app/loading_layer.h"
#include "app/save_data.h"
#include "app/var_list.h"
#include "platform/engine/director.h"
#include "platform/engine/gl_view.h"
#include "platform/engine/label.h"
#include "platform/engine/scene.h"
#include "platform/engine/transition.h"
#include "scenes/shop_scene.h"
#include "scenes/upgrade_scene.h"
#include "tests/scenes/front_end_fixture.h"

namespace {

// Gives each test its own loading overlay, a finished tutorial and reset static inputs. The
// members are shared with the tutorial tests, which derive from this class and turn the tutorial
// back on.
class UpgradeSceneTest : public front_end_test::FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        loadSheets({"common.plist", "upgrade.plist", "stageback.plist"});
        // A fresh overlay: one that loaded before would ignore a repeat of its id.
        oldOverlay = manager->loadingLayer;
        // The manager's pointer is replaced, so the fixture takes a reference of its own here and
        // gives it back in TearDown. A test that swaps the overlay again has to release and retain
        // in the same way to keep that balance.
        manager->loadingLayer = LoadingLayer::create();
        engine::safeRetain(manager->loadingLayer);
        manager->setTutorEnd(1, true, false);
        // Both are statics of the screen and outlive a test, so a tab left behind by one would
        // otherwise decide where the next one starts.
        UpgradeScene::initTapIndex = 0;
        UpgradeScene::beforemode = 0;
    }
    void TearDown() override {
        // The base class is torn down while this test's overlay is still in place. Only then is
        // the overlay released and the earlier one put back.
        FrontEndTest::TearDown();
        engine::safeRelease(manager->loadingLayer);
        manager->loadingLayer = oldOverlay;
    }

    UpgradeScene* open(int tab, int beforemode = 0) {
        // The statics must be written before the scene is created, since the screen takes its
        // starting tab and way back from them. The result can be null, so callers assert it first.
        UpgradeScene::initTapIndex = tab;
        UpgradeScene::beforemode = beforemode;
        return enter<UpgradeScene>(UpgradeScene::scene());
    }

    SaveData& save() { return *manager->saveData; }
    // Reads -1 as long as no screen change was requested, which is how the tests show that nobody
    // left.
    int loadingId() const { return manager->loadingLayer->getLoadingId(); }
    static bool shown(const engine::Node* node) { return node && node->isVisible(); }

    // Which tab the screen shows: its layer and its "on" button, every other tab's "off" button.
    static void expectTab(const UpgradeScene* screen, int tab) {
        // For an index outside 0 to 2 no comparison matches, so the helper then expects all three
        // layers and "on" buttons hidden and all three "off" buttons shown.
        const engine::Node* layers[] = {screen->towerLayer, screen->skillLayer, screen->specialLayer};
        const CCTouchSprite* on[] = {screen->towerTapOnBtn, screen->skillTapOnBtn, screen->specialTapOnBtn};
        const CCTouchSprite* off[] = {screen->towerTapOffBtn, screen->skillTapOffBtn, screen->specialTapOffBtn};
        for (int t = 0; t < 3; ++t) {
            SCOPED_TRACE(t);
            ASSERT_NE(on[t], nullptr);
            ASSERT_NE(off[t], nullptr);
            EXPECT_EQ(shown(layers[t]), t == tab);
            EXPECT_EQ(shown(on[t]), t == tab);
            EXPECT_EQ(shown(off[t]), t != tab);
        }
    }

    // The Back key from the device, through the view.
    static void pressBack() {
        engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
        // Press and release are both sent, so the key runs its full course and is not left held
        // down for the next press.
        view->handleKey(engine::KeyCode::KEY_BACK, true);
        view->handleKey(engine::KeyCode::KEY_BACK, false);
    }

    // Only the pointer is remembered; the fixture neither retains nor releases the earlier
    // overlay.
    LoadingLayer* oldOverlay = nullptr;
};

TEST_F(UpgradeSceneTest, EntryBuildsEveryTabAndShowsTheOpenersTab) {
    save().setAppData(0, 1, 42.0f);
    save().setAppData(0, 2, 1234.0f);
    // The indices 5 and -1 match no tab. The screen must keep them as they are, still build all
    // three tabs and leave each of them hidden.
    for (int tab : {0, 1, 2, 5, -1}) {
        SCOPED_TRACE(tab);
        UpgradeScene* screen = open(tab);
        ASSERT_NE(screen, nullptr);
        EXPECT_TRUE(screen->towerTabCreated && screen->skillTabCreated && screen->specialTabCreated);
        EXPECT_EQ(screen->tapIndex, tab);
        expectTab(screen, tab);
        // An index outside the tabs still refreshes the counters.
        ASSERT_NE(screen->rubyLabel, nullptr);
        // Key (0, 1) holds the rubies and (0, 2) the gold. The labels print whole numbers although
        // the save stores floats.
        EXPECT_EQ(screen->rubyLabel->getString(), "42");
        EXPECT_EQ(screen->goldLabel->getString(), "1234");
        EXPECT_NE(screen->bgSprite, nullptr);
    }
}

TEST_F(UpgradeSceneTest, TheTabButtonsSwitchTabsThroughTheView) {
    UpgradeScene* screen = open(0);
    ASSERT_NE(screen, nullptr);
    // Each index differs from the tab shown before it, because the "off" button of the current tab
    // is hidden and couldn't be tapped.
    for (int tab : {1, 2, 0, 2}) {
        SCOPED_TRACE(tab);
        const CCTouchSprite* off[] = {screen->towerTapOffBtn, screen->skillTapOffBtn, screen->specialTapOffBtn};
        tap(off[tab]);
        expectTab(screen, tab);
    }
    // A tap on the shown tab's own button changes nothing.
    tap(screen->specialTapOnBtn);
    expectTab(screen, 2);
}

TEST_F(UpgradeSceneTest, BackButtonAndBackKeyLeaveOnceToWhereTheScreenWasOpenedFrom) {
    const struct {
        int beforemode;
        bool byKey;
        int screen;
    } cases[] = {
        {0, false, LoadingLayer::kMenuScreen},  {1, false, LoadingLayer::kStageScreen},
        {7, false, LoadingLayer::kMenuScreen},  {0, true, LoadingLayer::kMenuScreen},
        {1, true, LoadingLayer::kStageScreen},  {-1, true, LoadingLayer::kMenuScreen},
    };
    // Only a beforemode of 1 leads back to the stage screen; 0, 7 and -1 all end at the menu.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.beforemode << (c.byKey ? " key" : " button"));
        // Each pass needs an unused overlay, since the one from the pass before has already taken
        // a screen id and could ignore the same one.
        engine::safeRelease(manager->loadingLayer);
        manager->loadingLayer = LoadingLayer::create();
        engine::safeRetain(manager->loadingLayer);
        UpgradeScene* screen = open(0, c.beforemode);
        ASSERT_NE(screen, nullptr);
        if (c.byKey) {
            pressBack();
            EXPECT_FALSE(screen->getTouchListener()->isEnabled()) << "no tap while the key waits";
            EXPECT_EQ(loadingId(), -1) << "the key leaves after 0.1 s";
            // The second press falls into the 0.1 s wait of the first and must neither start
            // another exit nor cancel the one under way. The run of 0.15 s then outlasts the wait.
            pressBack();
            run(0.15f);
        } else {
            engine::Node* backButton = screen->topLayer->getChildByName("upgrade_back");
            ASSERT_NE(backButton, nullptr);
            tap(backButton);
        }
        EXPECT_EQ(loadingId(), c.screen);
        EXPECT_EQ(manager->loadingLayer->getOwnerLayer(), screen);
        EXPECT_TRUE(screen->leaving);
        EXPECT_FALSE(screen->getTouchListener()->isEnabled());
        // A second way out asks for nothing more.
        const size_t stack = screen->getLayerStack().size();
        // Calls the exit handler directly, as the touch listener is already off. With leaving set,
        // neither the layer stack nor the requested screen may change.
        screen->OnClick_Quit_End();
        EXPECT_EQ(screen->getLayerStack().size(), stack);
        EXPECT_EQ(loadingId(), c.screen);
    }
}

TEST_F(UpgradeSceneTest, TheBackKeyDuringTheEntryTransitionDoesNothing) {
    // An empty scene runs first so that the fade has something to fade out from.
    engine::Director::getInstance()->runWithScene(engine::Scene::create());
    run(front_end_test::kFrame);
    engine::Scene* scene = UpgradeScene::scene();
    ASSERT_NE(scene, nullptr);
    auto* screen = dynamic_cast<UpgradeScene*>(scene->getChildren().front());
    ASSERT_NE(screen, nullptr);
    engine::Director::getInstance()->replaceScene(engine::TransitionFade::create(0.5f, scene));
    // At 0.3 s the 0.5 s fade is still going on, so the key arrives before the screen has fully
    // entered.
    run(0.3f);
    ASSERT_FALSE(screen->enteredFully);
    pressBack();
    // This passes the end of the fade and also the 0.1 s a Back key waits before leaving. An id of
    // -1 after it proves the key was dropped and not merely delayed.
    run(0.5f);
    EXPECT_TRUE(screen->enteredFully);
    EXPECT_EQ(loadingId(), -1);
    EXPECT_TRUE(screen->getTouchListener()->isEnabled());
    EXPECT_FALSE(screen->leaving);
}

TEST_F(UpgradeSceneTest, TheCountersOpenTheShopAtTheirTabAndBackClosesOnlyTheShop) {
    const struct {
        const char* counter;
        int tab;
    } cases[] = {{"upgrade_ruby", 0}, {"upgrade_gold", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.counter);
        UpgradeScene* screen = open(1);
        ASSERT_NE(screen, nullptr);
        tap(screen->topLayer->getChildByName(c.counter));
        // The shop needs a frame to enter before its state and tab can be read.
        run(front_end_test::kFrame);
        ShopScene* shop = screen->shopLayer;
        ASSERT_NE(shop, nullptr);
        EXPECT_TRUE(shop->isEnteredFully());
        EXPECT_EQ(shop->getTapIndex(), c.tab);
        ASSERT_EQ(screen->getLayerStack().size(), 1u);
        EXPECT_EQ(screen->getLayerStack()[0].layer, shop);
        EXPECT_FALSE(screen->getTouchListener()->isEnabled());
        EXPECT_TRUE(screen->getKeyboardListener()->isEnabled()) << "Back still reaches the screen";

        // The amounts change while the shop is open, as a purchase would change them. The labels
        // must show them once the shop closes, so closing has to refresh the counters.
        save().setAppData(0, 1, 77.0f);
        save().setAppData(0, 2, 88.0f);
        pressBack();
        run(0.3f);
        // The shop is detached but still readable because the screen keeps hold of it. If closing
        // destroyed it, this pointer and the reopening below would be invalid.
        EXPECT_EQ(shop->getParent(), nullptr);
        EXPECT_EQ(loadingId(), -1) << "Back went to the shop, the screen stays";
        EXPECT_FALSE(screen->leaving);
        EXPECT_TRUE(screen->getTouchListener()->isEnabled());
        EXPECT_EQ(screen->rubyLabel->getString(), "77");
        EXPECT_EQ(screen->goldLabel->getString(), "88");
        expectTab(screen, 1);

        // Opened again: the same overlay, kept by the screen.
        screen->noGoldEnd();
        run(front_end_test::kFrame);
        EXPECT_EQ(screen->shopLayer, shop);
        EXPECT_EQ(shop->getTapIndex(), 1);
        EXPECT_EQ(shop->getParent(), screen);
    }
}

// --- timers ---------------------------------------------------------------------------------------

TEST_F(UpgradeSceneTest, TheTickAppliesTheVisibleTabsEndedAndFinishedSlotsOnce) {
    // A slot is its number in the save, and main and sub are the key of its level. State 1 is
    // running with an end time, state 2 is finished and waiting to be applied.
    const struct {
        const char* name;
        int tab;
        int slot;
        int main, sub;
        int state;
    } cases[] = {
        {"archer running past its end", 0, 0, 5, 0, 1},
        {"hero stone finished", 0, 4, 5, 16, 2},
        {"meteo finished", 1, 6, 1, 4, 2},
        {"sticky running past its end", 1, 7, 1, 5, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UpgradeScene* screen = open(c.tab);
        ASSERT_NE(screen, nullptr);
        // The slot is changed only after the screen has opened, so it must be the tick that
        // applies it and not the entry. Being 1 ms past its end is enough for a running slot.
        save().setAppData(c.main, c.sub, 3.0f);
        save().setUpgradeState(c.slot, c.state);
        save().setUpgradeEndTime(c.slot, c.state == 1 ? manager->nowMs() - 1 : 0);
        manager->setUpgradeEndShow(c.slot, false);
        run(0.25f);
        EXPECT_EQ(save().getAppData(c.main, c.sub), 4.0f);
        EXPECT_EQ(save().getUpgradeState(c.slot), 0);
        EXPECT_EQ(save().getUpgradeEndTime(c.slot), 0);
        const UpgradeScene::UpgradeTab& tab = c.tab == 0 ? screen->towerTab : screen->skillTab;
        // Rows count from the tab's first slot: on the skill tab slot 6 is row 6 - 5 = 1, the
        // meteo.
        EXPECT_NE(tab.rows[c.slot - tab.firstSlot].icon->getChildByName("upgrade_effect"), nullptr)
            << "the completion effect plays";
        EXPECT_FALSE(manager->getUpgradeEndShow(c.slot));
        // More ticks follow because a slot whose state wasn't cleared would gain a level on each
        // of them, giving 5 or more instead of 4.
        run(0.3f);
        EXPECT_EQ(save().getAppData(c.main, c.sub), 4.0f) << "applied once";
    }
}

TEST_F(UpgradeSceneTest, ARunningSlotIsAppliedWhenItsEndPassesAndNotBefore) {
    UpgradeScene* screen = open(0);
    ASSERT_NE(screen, nullptr);
    save().setAppData(5, 2, 9.0f);
    const int64_t end = manager->nowMs() + 60000;
    save().setUpgradeState(2, 1);
    save().setUpgradeEndTime(2, end);
    run(0.3f);
    EXPECT_EQ(save().getUpgradeState(2), 1);
    EXPECT_EQ(save().getAppData(5, 2), 9.0f);
    // The argument is in seconds, so the division drops up to 999 ms. The added 2000 ms keep the
    // new time more than a second past the end even then.
    manager->setSvrTimeMs((end + 2000) / 1000);
    run(0.3f);
    EXPECT_EQ(save().getUpgradeState(2), 0);
    EXPECT_EQ(save().getAppData(5, 2), 10.0f);
}

TEST_F(UpgradeSceneTest, AHiddenTabsEndedSlotWaitsForTheTabSwitch) {
    UpgradeScene* screen = open(0);
    ASSERT_NE(screen, nullptr);
    save().setAppData(1, 3, 5.0f);
    save().setUpgradeState(5, 2);
    run(0.5f);
    // State and level stay as they were for half a second, because the tick handles only the tab
    // being shown. Switching to the skill tab applies the waiting slot, so level 5 becomes 6 once.
    EXPECT_EQ(save().getUpgradeState(5), 2) << "the tower tab's tick leaves the skills alone";
    EXPECT_EQ(save().getAppData(1, 3), 5.0f);
    tap(screen->skillTapOffBtn);
    EXPECT_EQ(save().getUpgradeState(5), 0);
    EXPECT_EQ(save().getAppData(1, 3), 6.0f);
    run(0.3f);
    EXPECT_EQ(save().getAppData(1, 3), 6.0f);
}

TEST_F(UpgradeSceneTest, ADamagedLevelOfAFinishedSlotStaysWithinItsRange) {
    UpgradeScene* screen = open(0);
    ASSERT_NE(screen, nullptr);
    save().setAppData(5, 16, 40.0f);
    save().setUpgradeState(4, 2);
    run(0.2f);
    EXPECT_EQ(save().getUpgradeState(4), 0);
    // A saved level of 40 must not become 41. The slot is still cleared, and the level ends at the
    // stone's maximum.
    EXPECT_EQ(save().getAppData(5, 16), static_cast<float>(AppManager::kHeroStoneMaxLevel));
}

// --- tutorial -------------------------------------------------------------------------------------

class UpgradeTutorialTest : public UpgradeSceneTest {
protected:
    void SetUp() override {
        UpgradeSceneTest::SetUp();
        // Has to come after the base SetUp, which marks the tutorial as done.
        manager->setTutorEnd(1, false, false);
    }
    // The one shape of the step that shows besides the back button's.
    static std::string shownShape(const UpgradeScene* screen) {
        // Names are joined, so two holes open at once give a string such as "bombskill" that
        // matches no expected shape. An empty result means that at most the exit hole is open.
        std::string shape;
        for (engine::Node* hole : screen->tutorStencil->getChildren())
            if (hole->isVisible() && hole->getName() != "exit") shape += hole->getName();
        return shape;
    }
};

TEST_F(UpgradeTutorialTest, TheFirstStepPassesOverUpgradesAlreadyMade) {
    const struct {
        float bomb, fire;
        int step;
        const char* shape;
    } cases[] = {
        {0, 0, 0, "bomb"}, {4, 5, 0, "bomb"}, {5, 0, 2, "skill"}, {5, 5, 5, "hero"}, {12, 15, 5, "hero"},
    };
    // An upgrade counts as made from level 5. A bomb tower at 4 keeps the tutorial at step 0 even
    // if the fire skill is at 5, since the steps are checked in order; with the bomb at 5 and the
    // fire at 0 it starts at step 2.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bomb << " " << c.fire);
        save().setAppData(5, 1, c.bomb);
        save().setAppData(1, 3, c.fire);
        UpgradeScene* screen = open(0);
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(screen->tutorOn);
        EXPECT_TRUE(shown(screen->tutorLayer));
        EXPECT_EQ(screen->tutorStep, c.step);
        EXPECT_EQ(shownShape(screen), c.shape);
        EXPECT_TRUE(shown(screen->tutorStencil->getChildByName("exit")));
        EXPECT_TRUE(shown(screen->tutorTopLayer->getChildByName("skip")));
    }
}

TEST_F(UpgradeTutorialTest, TheStepsFollowTheTableAndHideSkipFromTheHeroList) {
    UpgradeScene* screen = open(0);
    ASSERT_NE(screen, nullptr);
    const char* shapes[] = {"bomb", "upgrade", "skill", "fireball", "upgrade", "hero", "herotower1", "equip", "exit"};
    for (int step = 0; step < 9; ++step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(screen->tutorStep, step);
        // Step 8 is the exit, which shownShape leaves out, so the expected string is empty
        // although the table names the shape.
        EXPECT_EQ(shownShape(screen), step == 8 ? "" : shapes[step]);
        EXPECT_EQ(shown(screen->tutorTopLayer->getChildByName("skip")), step < 6);
        // Each call moves on by one step. After the ninth the step lies beyond the table, and this
        // must open no further hole.
        screen->checkTutorMode();
    }
    EXPECT_EQ(shownShape(screen), "") << "past the last step only the way out shows";
}

TEST_F(UpgradeTutorialTest, ATabSwitchThroughItsHoleMovesTheStepOnAndOtherTapsAreSwallowed) {
    // A bomb tower at level 5 makes the tutorial start at step 2, where the skill tab's button is
    // the open hole.
    save().setAppData(5, 1, 5.0f);
    UpgradeScene* screen = open(0);
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->tutorStep, 2);
    tap(screen->specialTapOffBtn);
    EXPECT_EQ(screen->tapIndex, 0) << "the hero tab's button lies under the dim";
    tap(screen->skillTapOffBtn);
    EXPECT_EQ(screen->tapIndex, 1);
    EXPECT_EQ(screen->tutorStep, 3);
    EXPECT_EQ(shownShape(screen), "fireball");
    tap(screen->topLayer->getChildByName("upgrade_back"));
    EXPECT_EQ(loadingId(), LoadingLayer::kMenuScreen) << "the way out is always open";
}

TEST_F(UpgradeTutorialTest, LeavingMarksTheTutorialDoneOnlyFromTheHeroListOn) {
    for (int step : {3, 5, 6, 8}) {
        SCOPED_TRACE(step);
        // The flag is reset in each pass, because leaving at step 6 sets it and would otherwise
        // hide the result for step 8.
        manager->setTutorEnd(1, false, false);
        engine::safeRelease(manager->loadingLayer);
        manager->loadingLayer = LoadingLayer::create();
        engine::safeRetain(manager->loadingLayer);
        UpgradeScene* screen = open(0);
        ASSERT_NE(screen, nullptr);
        // The step is set directly, so that only the exit's own rule is tested: steps 3 and 5
        // leave the tutorial to be shown again, 6 and 8 end it.
        screen->tutorStep = step;
        screen->OnClick_Quit_End();
        EXPECT_FALSE(shown(screen->tutorLayer));
        EXPECT_EQ(manager->getTutorEnd(1), step >= 6);
    }
}

TEST_F(UpgradeTutorialTest, SkipEquipsHeroFiveOnlyIntoAnEmptyFirstSlotWhereNoSlotHoldsIt) {
    const struct {
        const char* name;
        int step;
        float slots[3];
        float after[3];
    } cases[] = {
        {"step 2, nothing equipped", 2, {-1, -1, -1}, {5, -1, -1}},
        {"step 2, hero 5 in the second slot", 2, {-1, 5, -1}, {-1, 5, -1}},
        {"step 5, first slot taken", 5, {3, -1, -1}, {3, -1, -1}},
        {"step 6", 6, {-1, -1, -1}, {-1, -1, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        manager->setTutorEnd(1, false, false);
        // Key 4 holds the hero equipped in each of the three slots, with -1 for an empty one.
        // Writing all three undoes what the skip of the previous case put there.
        for (int slot = 0; slot < 3; ++slot) save().setAppData(4, slot, c.slots[slot]);
        UpgradeScene* screen = open(0);
        ASSERT_NE(screen, nullptr);
        screen->tutorStep = c.step;
        // Writing tutorStep alone doesn't touch what is displayed. This call brings the holes and
        // the skip button in line with the new step.
        screen->setTutorMode();
        engine::Node* skip = screen->tutorTopLayer->getChildByName("skip");
        ASSERT_NE(skip, nullptr);
        if (c.step >= 6) skip->setVisible(true);  // hidden from the hero list on; reached anyway
        tap(skip);
        // Skipping ends the tutorial at whichever of these steps it happens, unlike leaving, which
        // does so only from step 6.
        EXPECT_TRUE(manager->getTutorEnd(1));
        EXPECT_FALSE(shown(screen->tutorLayer));
        for (int slot = 0; slot < 3; ++slot) EXPECT_EQ(save().getAppData(4, slot), c.after[slot]) << slot;
    }
}

TEST(UpgradeTimeDisplayTest, TimeLabelPriceAndGaugeOfARunningUpgrade) {
    VarList* vars = VarList::getInstance();
    // Sets the price to 5 rubies per started block of 20 minutes. These values live in a shared
    // instance, which is purged at the end so that they don't carry over into other tests.
    vars->setTowerHeroSkillUpDefaultRuby(5);
    vars->setTowerHeroSkillUpBaseTime(20);
    const struct {
        int64_t remainingMs;
        int minutes;
        const char* text;
        int rubies;
        float gauge;
    } cases[] = {
        {7530000, 240, "2h 05m", 35, 192.0f * 7529999.0f / 14400000.0f},
        {59500, 1, "59s", 5, 192.0f * 59499.0f / 60000.0f},
        {60000, 1, "59s", 5, 192.0f * 59999.0f / 60000.0f},      // a whole minute: one block
        {60001, 2, "1m 00s", 5, 96.0f},
        {1200001, 20, "20m 00s", 10, 192.0f},                     // into the second block
        {3600000, 60, "59m 59s", 15, 192.0f * 3599999.0f / 3600000.0f},
        {3600001, 120, "1h 00m", 20, 96.0f},
        {90000001, 2000, "1d 01h", 380, 192.0f * 90000000.0f / 120000000.0f},
        {86400001LL * 40, 60, "40d 00h", 14405, 192.0f},  // clock set back
        {1, 30, "0s", 5, 0.0f},
        {5000, 0, "4s", 5, 0.0f},  // a duration that reads 0 draws an empty gauge
    };
    // One millisecond comes off before all three results. So 60,000 ms reads "59s" and 60,001 ms
    // "1m 00s", and 1,200,001 ms leaves exactly one full block and costs (1 + 1) x 5 = 10. The
    // gauge takes the same reduced time as a share of the duration and stops at 192, even with 40
    // days left of a one-hour upgrade.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.remainingMs);
        EXPECT_EQ(UpgradeScene::upTimeText(c.remainingMs), c.text);
        EXPECT_EQ(vars->getTowerHeroSkillUpQuickRuby(c.remainingMs), c.rubies);
        EXPECT_NEAR(UpgradeScene::upGaugeWidth(c.remainingMs, c.minutes), c.gauge, 0.01f);
    }
    VarList::purgeSharedVarLIst();
}

}  // namespace
