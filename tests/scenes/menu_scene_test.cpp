/*
 * Drives a built menu scene through taps, key presses, frames and direct calls, then reads back
 * its fields, its layer stack, the recorded Java calls and the audio log. Every test gets its
 * scene from enterMenu(), and a second call stands for a later entry in the same run. The save,
 * the clock and the entry flags live in the shared manager rather than in the scene, so a test
 * writes them before the entry that is meant to read them. Tests that loop over cases build a new
 * menu per row, which keeps an open shop or pop-up from covering the next one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>

#include "app/save_data.h"
#include "app/save_info_data.h"
#include "kit/cc_pop_layer.h"
#include "kit/calendar_time.h"
#include "platform/engine/director.h"
#include "platform/engine/label.h"
#include "scenes/shop_scene.h"
#include "tests/scenes/menu_fixture.h"

namespace {

using menu_test::MenuTest;

// Adds date, clock and saved-table helpers to the shared menu fixture, plus a way to open the shop
// through the real button.
class MenuFrameTest : public MenuTest {
protected:
    // Milliseconds of a UTC calendar date at 10:00.
    static int64_t dayMs(int year, int month, int day) {
        // With the hour fixed at 10, two neighbouring dates are exactly 86,400,000 ms apart, so
        // the 10th and the 11th differ by one calendar day and never sit near midnight.
        vlutils::_timeData t;
        t.year = year;
        t.month = month;
        t.day = day;
        t.hour = 10;
        return vlutils::_gettimems(&t);
    }
    // The dates here are in milliseconds while the manager's setter is handed whole seconds, hence
    // the division by 1000.
    void setClock(int64_t ms) { manager->setSvrTimeMs(ms / 1000); }
    // Reads the attendance tables: (1, 0) is the running counter, (2, d) marks day d as reached
    // and (3, d) marks its gift as taken.
    float info(int main, int sub) const { return manager->saveInfo->getAppData(main, sub); }

    // The shop over the menu, opened by a tap on the menu's ruby counter; run until its entry
    // is over.
    ShopScene* openShop(MenuScene* menu) {
        engine::Node* ruby = menu->hudLayer->getChildByName("menu_ruby");
        EXPECT_NE(ruby, nullptr);
        // A plain return follows the EXPECT because gtest's ASSERT macros work only in functions
        // that return void.
        if (!ruby) return nullptr;
        tap(ruby);
        run(front_end_test::kFrame);
        EXPECT_TRUE(menu->shop && menu->shop->isEnteredFully());
        return menu->shop;
    }
};

// Whatever the menu hands to the manager on entry has to be taken back on exit: the manager lives
// on and would otherwise call into a scene that is gone.
TEST_F(MenuFrameTest, EntryTakesTheScreenAndExitLetsEverythingGo) {
    MenuScene* menu = enterMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isEnteredFully());
    EXPECT_EQ(manager->rewardListener, menu);
    EXPECT_EQ(manager->getMainLayer(), menu);
    // menuEntered records that the run has seen the menu, menuShowing that the menu is up now.
    // Only the second is expected to drop on exit.
    EXPECT_TRUE(manager->menuEntered);
    EXPECT_TRUE(manager->menuShowing);
    EXPECT_TRUE(menu->isScheduled(&MenuScene::purchaseBuyTimer));
    EXPECT_TRUE(menu->isScheduled(&MenuScene::onTimer));
    EXPECT_EQ(audio::AudioEngine::getInstance()->getBackgroundMusicFile(), "mfx/006.ogg");

    // A door or coupon answer still on its way when the menu leaves.
    manager->setVLDoorEndCallback(menu, &MenuScene::receivedGift);
    manager->setVLCouponEndCallback(menu, &MenuScene::receivedCoupon);
    // An empty scene replaces the menu, and one frame is run so that the exit has happened before
    // the checks.
    engine::Director::getInstance()->replaceScene(engine::Scene::create());
    run(front_end_test::kFrame);
    EXPECT_FALSE(manager->doorEndCallback);
    EXPECT_FALSE(manager->couponEndCallback);
    EXPECT_EQ(manager->rewardListener, nullptr);
    EXPECT_EQ(manager->getMainLayer(), nullptr);
    EXPECT_FALSE(manager->menuShowing);
    const auto* listeners = manager->getVlPlayGameListener();
    ASSERT_NE(listeners, nullptr);
    // The list outlives the menu, which must merely be absent from it. The old pointer serves as
    // an address to compare, cast to the type the list stores.
    for (VlPlayGameListener* listener : *listeners) EXPECT_NE(listener, static_cast<VlPlayGameListener*>(menu));
}

TEST_F(MenuFrameTest, ThePanelsLieOverTheScreenInTheirOrder) {
    MenuScene* menu = enterMenu();
    ASSERT_NE(menu, nullptr);
    // Back to front: the dim back the option and game-service panels share, the game-service
    // panel, then the option panel, all over the map, the bar and the in-scene panels.
    const engine::Node* order[] = {menu->bgLayer,      menu->mapLayer,     menu->hudLayer,
                                   menu->popRoot,      menu->panelDimBack, menu->servicePanel,
                                   menu->optionPanel};
    // The position among the children stands for the drawing order. Positions must rise strictly
    // but need not be adjacent, so other children may lie between the listed ones.
    const auto& children = menu->getChildren();
    size_t previous = 0;
    for (size_t i = 0; i < std::size(order); ++i) {
        SCOPED_TRACE(i);
        const auto at = std::find(children.begin(), children.end(), order[i]);
        ASSERT_NE(at, children.end());
        const size_t position = static_cast<size_t>(at - children.begin());
        if (i > 0) {
            EXPECT_GT(position, previous);
        }
        previous = position;
    }
}

// Every bar button of the built menu, tapped where it stands on the screen, reaches its own
// handler.
TEST_F(MenuFrameTest, EachBarButtonTappedOnTheScreenDoesItsOwnThing) {
    // The last two fields default to false, so most rows leave them out. The shop tab tells the
    // two counters apart: ruby opens tab 0, gold opens tab 1.
    const struct {
        const char* name;
        const char* sound;       // the effect file the tap plays
        const char* javaMethod;  // the Java call it makes, or null
        int shopTab;             // -1: no shop
        bool quit;
        bool option;
        int loading;  // the screen it loads, -1 none
        bool youtubeShown = false;
        bool videoReady = false;
    } cases[] = {
        {"menu_ruby", "mfx/btn_click.wav", nullptr, 0, false, false, -1},
        {"menu_gold", "mfx/btn_click.wav", nullptr, 1, false, false, -1},
        {"menu_exit", "mfx/btn_cancle_quit.wav", "showMidAd", -1, true, false, -1},
        {"menu_option", "mfx/btn_click.wav", "showMidAd", -1, false, true, -1},
        {"menu_more", "mfx/btn_click.wav", "goGoogleVelotan", -1, false, false, -1},
        {"menu_share", "mfx/btn_click.wav", "goshare", -1, false, false, -1},
        {"menu_facebook", "mfx/btn_click.wav", "openUrl", -1, false, false, -1, false},
        {"menu_youtube", "mfx/btn_click.wav", "goVelotanYouTube", -1, false, false, -1, true},
        {"menu_video", "mfx/btn_click.wav", "showVideoAd", -1, false, false, -1, false, true},
        {"menu_challenge", "mfx/btn_click.wav", nullptr, -1, false, false, LoadingLayer::kStageScreen},
        {"menu_upgrade", "mfx/btn_click.wav", nullptr, -1, false, false, LoadingLayer::kUpgradeScreen},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshOverlay();
        // Has to precede the entry, because the build decides which of the two social buttons is
        // visible. They share one spot, so the wrong choice would fail the visibility check below.
        manager->setYoutubeShowOn(c.youtubeShown);
        MenuScene* menu = enterMenu();
        ASSERT_NE(menu, nullptr);
        // The video button is disabled after entry until an ad is reported ready; without this
        // call its tap would do nothing.
        if (c.videoReady) menu->onChangeState(true);
        engine::Node* button = menu->hudLayer->getChildByName(c.name);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible());
        // Both logs are emptied after the entry, so the counts below hold what the tap caused and
        // nothing the entry did.
        android::JavaHandlers::instance().clearCalls();
        audio::AudioEngine::getInstance()->clearCallLog();
        tap(button);

        EXPECT_EQ(effects(c.sound), 1);
        // Counts calls of the expected method alone. Where the row names no method the sum stays
        // 0, so such a row says nothing about other Java calls.
        int javaCalls = 0;
        for (const android::JavaCall& call : android::JavaHandlers::instance().calls())
            javaCalls += c.javaMethod && call.methodName == c.javaMethod ? 1 : 0;
        EXPECT_EQ(javaCalls, c.javaMethod ? 1 : 0);
        const auto& stack = menu->getLayerStack();
        // The shop, the quit pop-up or the loading overlay: one layer over the menu at most.
        EXPECT_EQ(stack.size(), c.shopTab >= 0 || c.quit || c.loading >= 0 ? 1u : 0u);
        if (c.shopTab >= 0) {
            // The size check above is not fatal, so an empty stack has to stop the test here
            // before stack[0] is read.
            ASSERT_FALSE(stack.empty());
            EXPECT_EQ(stack[0].layer, menu->shop);
            EXPECT_EQ(menu->shop->getTapIndex(), c.shopTab);
        }
        EXPECT_EQ(menu->quitShown, c.quit);
        if (c.quit) {
            ASSERT_FALSE(stack.empty());
            EXPECT_NE(dynamic_cast<CCPopLayer*>(stack[0].layer), nullptr);
        }
        EXPECT_EQ(menu->optionShown, c.option);
        EXPECT_EQ(shown(menu->optionPanel), c.option);
        EXPECT_EQ(loadingId(), c.loading);
    }
}

// One press of Back closes one thing, in the order shop, service panel, option panel, pop root,
// and opens the quit pop-up when none of them is open. A visible gift box, an open quit pop-up, a
// moving panel or an unfinished entry makes the press do nothing.
TEST_F(MenuFrameTest, BackClosesTheTopmostThingFirst) {
    // The values are separate bits, so a row can combine them: kPanel | kGift is 8 + 16 = 24, and
    // testing 24 against kShop gives 0.
    enum Setup { kShop = 1, kService = 2, kOption = 4, kPanel = 8, kGift = 16, kQuit = 32, kMoving = 64,
                 kEntering = 128 };
    const struct {
        const char* name;
        int setup;
        bool serviceShownAfter;
        bool optionShownAfter;
        bool popRootShownAfter;
        bool quitOpens = false;
    } cases[] = {
        {"shop over everything", kShop | kService | kOption | kPanel, true, true, true},
        {"service panel before the option panel", kService | kOption | kPanel, false, true, true},
        {"option panel before the pop root", kOption | kPanel, false, false, true},
        {"attendance or book panel", kPanel, false, false, false},
        {"gift box stays", kPanel | kGift, false, false, true},
        {"nothing open: the quit pop-up", 0, false, false, false, true},
        {"quit pop-up open: ignored", kService | kPanel | kQuit, true, false, true},
        {"service panel moving: ignored", kService | kPanel | kMoving, true, false, true},
        {"entry fade: ignored", kService | kPanel | kEntering, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MenuScene* menu = enterMenu();
        ASSERT_NE(menu, nullptr);
        ShopScene* shop = (c.setup & kShop) ? openShop(menu) : nullptr;
        // The flag and the visibility are set by hand, which skips the opening animation; both
        // must agree, as the flag decides what Back does and the visibility is what the player
        // sees.
        menu->serviceShown = (c.setup & kService) != 0;
        if (menu->servicePanel) menu->servicePanel->setVisible(menu->serviceShown);
        if (c.setup & kOption) menu->showOption();
        menu->popRoot->setVisible((c.setup & kPanel) != 0);
        menu->giftPanel->setVisible((c.setup & kGift) != 0);
        menu->quitShown = (c.setup & kQuit) != 0;
        menu->serviceMoving = (c.setup & kMoving) != 0;
        // The flag is cleared rather than set from the row, since enterMenu() returns with the
        // entry already finished.
        if (c.setup & kEntering) menu->enteredFully = false;
        back(menu);
        run(0.3f);  // the game-service panel shrinks away in 0.26 s
        if (shop) {
            EXPECT_NE(shop->getParent(), menu) << "the shop closes 0.05 s after Back";
        }
        EXPECT_EQ(menu->serviceShown, c.serviceShownAfter);
        EXPECT_EQ(menu->optionShown, c.optionShownAfter);
        EXPECT_EQ(shown(menu->optionPanel), c.optionShownAfter);
        EXPECT_EQ(menu->popRoot->isVisible(), c.popRootShownAfter);
        // The emptiness test must come first, because back() on an empty vector is undefined. In
        // the kQuit row only the flag was set and no pop-up exists, so finding none proves that
        // Back did not open one.
        const bool quitOpen = !menu->getLayerStack().empty() &&
                              dynamic_cast<CCPopLayer*>(menu->getLayerStack().back().layer) != nullptr;
        EXPECT_EQ(quitOpen, c.quitOpens);
        // quitShown is checked in the opening row alone; the kQuit row set it by hand, so there it
        // would prove nothing.
        if (c.quitOpens) {
            EXPECT_TRUE(menu->quitShown);
        }
    }
}

TEST_F(MenuFrameTest, ClosingTheShopResumesTheMenuAndRefreshesItsCounters) {
    MenuScene* menu = enterMenu();
    ASSERT_NE(menu, nullptr);
    ShopScene* shop = openShop(menu);
    // An open shop switches the menu's own touch listener off, so taps do not fall through to the
    // bar beneath it.
    EXPECT_FALSE(menu->getTouchListener()->isEnabled());
    // Changes the rubies behind the shop's back. The label can show 530 afterwards only if closing
    // the shop makes the menu read the save again.
    manager->saveData->setAppData(0, 1, 530.0f);
    // Back from the device, through the view: the menu hands it to the shop.
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    view->handleKey(engine::KeyCode::KEY_BACK, true);
    view->handleKey(engine::KeyCode::KEY_BACK, false);
    // Long enough for the shop's 0.05 s closing delay to run out.
    run(0.1f);
    EXPECT_EQ(shop->getParent(), nullptr);
    EXPECT_FALSE(menu->quitShown);
    EXPECT_TRUE(menu->getLayerStack().empty());
    EXPECT_TRUE(menu->getTouchListener()->isEnabled());
    EXPECT_EQ(menu->rubyLabel->getString(), "530");
    // The map's cursor pulses again.
    const float scale = menu->stageCursor->getScale();
    // A menu left paused would keep the cursor at the same scale through these 0.2 s.
    run(0.2f);
    EXPECT_NE(menu->stageCursor->getScale(), scale);
}

// The counter moves when the last login lies on an earlier day and the run has not entered the
// menu yet. With 5 stored, entry makes it 6 and marks day index 5. With 28 it becomes 29, the
// 28-day tables are emptied and the mark goes to index 0. A negative counter restarts: -3 becomes
// 1, again with empty tables and a mark at index 0.
TEST_F(MenuFrameTest, TheAttendanceCounterAdvancesOnceOnTheFirstEntryOfANewDay) {
    const struct {
        const char* name;
        int64_t lastLogin;
        bool enteredThisRun;
        float counter;
        float counterAfter;
        bool due;
        int dayReached;        // -1: no new mark
        bool tablesCleared;
    } cases[] = {
        {"same day", dayMs(2026, 2, 11), false, 5, 5, false, -1, false},
        {"second entry of the run", dayMs(2026, 2, 10), true, 5, 5, false, -1, false},
        {"new day", dayMs(2026, 2, 10), false, 5, 6, true, 5, false},
        {"28th advance", dayMs(2026, 2, 10), false, 28, 29, true, 0, true},
        {"damaged counter", dayMs(2026, 2, 10), false, -3, 1, true, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshSave();
        setClock(dayMs(2026, 2, 11));
        manager->saveData->setLoginTime(c.lastLogin);
        manager->menuEntered = c.enteredThisRun;
        SaveInfoData* days = manager->saveInfo.get();
        // Days 0 to 2 start as reached and days 0 and 1 as taken, so a cleared table can be told
        // from a kept one.
        for (int d = 0; d < 28; ++d) {
            days->setAppData(2, d, d < 3 ? 1.0f : 0.0f);
            days->setAppData(3, d, d < 2 ? 1.0f : 0.0f);
        }
        days->setAppData(1, 0, c.counter);
        const std::filesystem::path infoFile = std::filesystem::path(writable.path()) / "vlsi.sav";
        // With the old file gone, finding it after the entry proves that the advance was written
        // to disk; in rows without an advance it must stay absent.
        std::filesystem::remove(infoFile);
        // A notice ahead of the attendance in the entry chain: the due mark waits for its turn.
        manager->setUpgradeEndOn(true);

        MenuScene* menu = enterMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->attendanceDue, c.due);
        EXPECT_EQ(info(1, 0), c.counterAfter);
        EXPECT_EQ(std::filesystem::exists(infoFile), c.due);
        for (int d = 0; d < 28; ++d) {
            // For the plain new day this expects 1 at indexes 0, 1, 2 and 5. After a clearing only
            // index 0 holds 1, and the taken table is all zero.
            const float reached = d == c.dayReached ? 1.0f : (!c.tablesCleared && d < 3 ? 1.0f : 0.0f);
            const float taken = !c.tablesCleared && d < 2 ? 1.0f : 0.0f;
            EXPECT_EQ(info(2, d), reached) << d;
            EXPECT_EQ(info(3, d), taken) << d;
        }
        // The next entry of the same run moves nothing.
        MenuScene* again = enterMenu();
        // The first entry has set menuEntered, so this one neither advances the counter nor raises
        // the due mark, even in the rows where the day was new.
        ASSERT_NE(again, nullptr);
        EXPECT_FALSE(again->attendanceDue);
        EXPECT_EQ(info(1, 0), c.counterAfter);
        manager->menuEntered = false;
    }
}

TEST_F(MenuFrameTest, SuccessiveBuildsAlternateTheSocialPageAndTheVideoChannel) {
    bool youtubeBefore = false;
    for (int build = 0; build < 3; ++build) {
        SCOPED_TRACE(build);
        MenuScene* menu = enterMenu();
        ASSERT_NE(menu, nullptr);
        const bool youtube = menu->youtubeBtn->isVisible();
        EXPECT_NE(menu->facebookBtn->isVisible(), youtube);
        // The first build has nothing to be compared with, so the test leaves open which button
        // starts and asks only that each later build swaps them.
        if (build > 0) {
            EXPECT_NE(youtube, youtubeBefore);
        }
        EXPECT_EQ(menu->youtubeBtn->getPosition(), menu->facebookBtn->getPosition());
        youtubeBefore = youtube;
    }
}

TEST_F(MenuFrameTest, AWatchedVideoPaysSixRubiesWhateverTheAmount) {
    manager->saveData->setAppData(0, 1, 30.0f);
    MenuScene* menu = enterMenu();
    ASSERT_NE(menu, nullptr);
    // The button follows the ad's readiness: off at entry, on after onChangeState(true), and off
    // again once clicked, so one ready ad cannot be asked for twice.
    EXPECT_FALSE(menu->rewardVideoBtn->isEnabled());
    menu->onChangeState(true);
    EXPECT_TRUE(menu->rewardVideoBtn->isEnabled());
    android::JavaHandlers::instance().clearCalls();
    menu->onClickReward();
    EXPECT_FALSE(menu->rewardVideoBtn->isEnabled());
    int asked = 0;
    for (const android::JavaCall& call : android::JavaHandlers::instance().calls()) {
        asked += call.methodName == "showVideoAd" ? 1 : 0;
    }
    EXPECT_EQ(asked, 1);

    // The reported amount is ignored: 30 rubies plus the fixed 6 give 36, although 1000 is passed
    // in.
    manager->onReward(1000);
    EXPECT_EQ(manager->saveData->getAppData(0, 1), 36.0f);
    EXPECT_EQ(menu->rubyLabel->getString(), "36");
    // Written at once.
    manager->saveData = std::make_unique<SaveData>();
    // The save object was just replaced by a new one, so the 36 read next must come from storage
    // and not from memory.
    ASSERT_TRUE(manager->loadSaveData());
    EXPECT_EQ(manager->saveData->getAppData(0, 1), 36.0f);
}

// The counters drop the fraction instead of rounding: 1234.75 shows as 1234, not 1235.
TEST_F(MenuFrameTest, TheCountersAndTheVipTitleFollowTheSave) {
    manager->saveData->setAppData(0, 1, 1234.75f);
    manager->saveData->setAppData(0, 2, 98765.0f);
    // Sets today to the 11th before the entry, which makes a VIP end on the 12th still valid and
    // one on the 10th expired.
    setClock(dayMs(2026, 2, 11));
    manager->saveData->setVipEndTime(dayMs(2026, 2, 12));
    MenuScene* menu = enterMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->rubyLabel->getString(), "1234");
    EXPECT_EQ(menu->goldLabel->getString(), "98765");
    EXPECT_TRUE(menu->vipTitle->isVisible());

    // An expired VIP period ends on the next entry.
    manager->saveData->setVipEndTime(dayMs(2026, 2, 10));
    MenuScene* later = enterMenu();
    ASSERT_NE(later, nullptr);
    // An expired end time is reset to 0 in the save, not merely hidden on the screen.
    EXPECT_EQ(manager->saveData->getVipEndTime(), 0);
    EXPECT_FALSE(later->vipTitle->isVisible());
}

}  // namespace
