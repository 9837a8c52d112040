/*
 * Drives the shop overlay from a small opener screen and checks its tabs, purchases, VIP time,
 * daily pack and store prices. Opener creates the overlay once, reuses it for later openings and
 * forwards Back to it, while the fixture supplies the wall clock, the app clock and the save data.
 * The two clocks are set apart from each other: the wall clock picks the weekday's pack and the
 * app clock drives the countdown and VIP time. Store purchases start with a Java call and are
 * granted later by a poll that reads store.pending. Results are read from labels, the save in
 * memory and on disk, and the recorded calls.
 */
#include "scenes/shop_scene.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "app/var_list.h"
#include "kit/cc_pop_layer.h"
#include "kit/wall_clock.h"
#include "platform/engine/label.h"
#include "platform/engine/scene.h"
#include "tests/scenes/store_fixture.h"

namespace {

using front_end_test::kFrame;
using store_test::callsOf;
using store_test::JavaCall;
using store_test::JavaHandlers;
using store_test::savedOnDisk;
using store_test::text;

// One day in milliseconds, the unit of nowMs, the VIP end time and the countdowns. The wall clock
// and middayOf count in seconds.
constexpr int64_t kDayMs = 86400000;

// A screen that opens the shop as every opener does, and hands it Back while it is entered.
class Opener : public VlLayer {
public:
    static Opener* create() { return engine::createAutoreleased<Opener>(); }
    // Gives back the reference that open took; releasing a null shop is the case where it was
    // never opened.
    ~Opener() override { engine::safeRelease(shop); }

    // The overlay is made on the first opening and retained, so it outlives being removed from the
    // opener when it closes. The tab is set before the overlay is added, so it enters already on
    // that tab.
    void open(int tab) {
        if (!shop) {
            shop = ShopScene::create();
            engine::safeRetain(shop);
        }
        shop->setTapIndex(tab);
        childAllPauseActionScheduler(this);
        addLayer(shop, true, 0);
        // Comes after the pause and the adding, so that the opener goes on hearing Back while its
        // touches are off. The overlay gets the key only through onKeyReleased below.
        getKeyboardListener()->setEnabled(true);
    }
    // Passes the key on only once the overlay has been entered fully; before that, or with no shop
    // made yet, the key does nothing.
    void onKeyReleased(engine::KeyCode keyCode, engine::Event* event) override {
        if (shop && shop->isEnteredFully()) shop->onKeyReleased(keyCode, event);
    }
    // Counts the returns from the overlay, so a test can tell that closing resumed the opener
    // exactly once.
    void onResume() override { ++resumed; }
    // A button of the opener's that answers every touch, whatever the opener's own state.
    bool onClick_Under(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID, int, bool) {
        ++underTouches;
        return true;
    }

    ShopScene* shop = nullptr;
    int resumed = 0;
    int underTouches = 0;
};

// A global because the clock source is a plain function pointer and cannot carry the fixture.
// Tests move the weekday by assigning to it, and SetUp puts it back to Sunday midday.
int64_t g_wallSeconds = 0;
vlutils::WallTime fixedWallClock() {
    vlutils::WallTime t;
    t.seconds = g_wallSeconds;
    return t;
}
// Midday UTC of 2026-03-01 (a Sunday) plus `weekday` days.
int64_t middayOf(int weekday) { return 1772366400 + weekday * 86400; }

class ShopSceneTest : public store_test::StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        const char* zone = std::getenv("TZ");
        // Kept apart from the text, so that TearDown can tell a variable that was unset from one
        // that was set but empty. The value is copied because setenv may invalidate the pointer
        // getenv returned.
        hadZone = zone != nullptr;
        savedZone = zone ? zone : "";
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        g_wallSeconds = middayOf(0);
        // The fixed clock and the UTC zone are in place before the opener and the shop exist, so
        // the weekday does not depend on the machine running the test.
        vlutils::setWallClockSource(&fixedWallClock);
        loadSheets({"common.plist", "shop.plist", "monsterback.plist", "attendance.plist"});
        // Throws away the texts already loaded and reads them again. The pointer is cleared
        // between the two steps so that stringLoad never meets a deleted map.
        delete manager->stringMap;
        manager->stringMap = nullptr;
        manager->stringLoad();
        // Takes seconds in spite of its name: middayOf returns seconds, and a later test divides
        // milliseconds by 1000 before calling it.
        manager->setSvrTimeMs(middayOf(0));
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(Opener::create());
        opener = enter<Opener>(scene);
        ASSERT_NE(opener, nullptr);
    }
    void TearDown() override {
        // The clock source and the time zone belong to the whole process, so both are put back for
        // the tests that follow.
        vlutils::setWallClockSource(nullptr);
        if (hadZone) ::setenv("TZ", savedZone.c_str(), 1);
        else ::unsetenv("TZ");
        ::tzset();
        StoreTest::TearDown();
    }

    // Opens through the opener and runs one frame, so labels and countdowns have had an update
    // when the caller reads them.
    ShopScene* open(int tab) {
        opener->open(tab);
        run(kFrame);
        return opener->shop;
    }
    // The node and its parents must all be visible, as a tab hidden by its layer leaves its
    // children's own flags set. A null node counts as not shown.
    static bool shown(const engine::Node* node) { return node && getIsParentVisible(node); }
    static std::string labelText(const engine::Label* label) { return label ? label->getString() : "<none>"; }
    engine::Node* shownNamed(const std::string& name) const { return findShown(opener->shop, name); }
    // A hidden node ends the search of its whole branch. Item names repeat from tab to tab, so
    // this is what makes a name such as shop_item_1 mean the item of the tab on show.
    static engine::Node* findShown(engine::Node* node, const std::string& name) {
        if (!node || !node->isVisible()) return nullptr;
        if (node->getName() == name) return node;
        for (engine::Node* child : node->getChildren())
            if (engine::Node* found = findShown(child, name)) return found;
        return nullptr;
    }
    void tapNamed(const std::string& name) {
        engine::Node* node = shownNamed(name);
        ASSERT_NE(node, nullptr) << name;
        tap(node);
    }
    // The JSON texts sent to the Java side's message channel.
    static std::vector<std::string> messages(const char* cmd) {
        std::vector<std::string> found;
        // The command is matched as a substring of the whole JSON text, so a longer command that
        // contains it would be counted as well.
        for (const JavaCall& call : callsOf("vlPlayGameMessage"))
            if (text(call.args.at(0)).find(cmd) != std::string::npos) found.push_back(text(call.args.at(0)));
        return found;
    }
    // Looks only at the top of the shop's layer stack. Null means that the shop was never opened,
    // that nothing lies over it, or that the top layer is of another type.
    CCPopLayer* noRubyPop() const {
        if (!opener->shop || opener->shop->getLayerStack().empty()) return nullptr;
        return dynamic_cast<CCPopLayer*>(opener->shop->getLayerStack().back().layer);
    }

    Opener* opener = nullptr;
    bool hadZone = false;
    std::string savedZone;
};

TEST_F(ShopSceneTest, OpensOnTheOpenersTabShowsTheVipTabByItsButtonAndBackCloses) {
    // The second pass reopens the overlay that the first one closed, so it also shows that a
    // reused overlay takes the new tab instead of keeping tab 2.
    for (int tab : {0, 1}) {
        SCOPED_TRACE(tab);
        ShopScene* shop = open(tab);
        ASSERT_NE(shop, nullptr);
        EXPECT_EQ(shop, opener->shop);  // one overlay for every opening
        EXPECT_EQ(shop->getTapIndex(), tab);
        for (int t = 0; t < ShopScene::kTabCount; ++t) {
            EXPECT_EQ(shown(shop->tabLayers[t]), t == tab) << t;
            EXPECT_EQ(shown(shop->tabSelected[t]), t == tab) << t;
            EXPECT_EQ(shown(shop->tabUnselected[t]), t != tab) << t;
        }
        EXPECT_TRUE(shown(shop->dailyLayer));
        // The opener's touches are off while the overlay is up; they must be on again after it
        // closes.
        EXPECT_FALSE(opener->getTouchListener()->isEnabled());

        tapNamed("shop_tab_2");
        EXPECT_EQ(shop->getTapIndex(), 2);
        EXPECT_TRUE(shown(shop->tabLayers[2]));
        EXPECT_FALSE(shown(shop->tabLayers[tab]));
        EXPECT_NE(shownNamed("shop_item_2"), nullptr);
        // The search skips hidden tabs, so a fourth item on another tab cannot be found here.
        EXPECT_EQ(shownNamed("shop_item_3"), nullptr);  // three VIP items

        const int resumed = opener->resumed;
        back(opener);
        // Closing is not immediate: the overlay is still a child of the opener right after the key
        // and is gone once a little time has run.
        EXPECT_EQ(shop->getParent(), opener);
        run(0.1f);
        EXPECT_EQ(shop->getParent(), nullptr);
        EXPECT_EQ(opener->resumed, resumed + 1);
        EXPECT_TRUE(opener->getTouchListener()->isEnabled());
    }
    // The close button does the same.
    ShopScene* shop = open(0);
    tapNamed("shop_close");
    run(0.1f);
    EXPECT_EQ(shop->getParent(), nullptr);
}

TEST_F(ShopSceneTest, TheDimBackKeepsEveryTouchFromTheOpenersButtonsBeneath) {
    CCTouchSprite* under =
        CCTouchSprite::createWithSpriteFrameName(nullptr, nullptr, nullptr, opener, &Opener::onClick_Under);
    ASSERT_NE(under, nullptr);
    under->setContentSize(engine::Size(1280.0f, 720.0f));
    under->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    under->setPosition(engine::Vec2(640.0f, 360.0f));
    // A full-screen button below the opener's other children, so a touch that gets past the
    // overlay is counted wherever it lands.
    opener->addChild(under, -1);
    tap(engine::Vec2(640.0f, 360.0f));
    // Without this check, the zero expected later would also hold for a button that never answered
    // at all.
    ASSERT_GT(opener->underTouches, 0) << "the button answers while the shop is closed";

    opener->underTouches = 0;
    ShopScene* shop = open(0);
    // Outside the panel, on the panel's empty middle, and a drag across the screen.
    tap(engine::Vec2(40.0f, 40.0f));
    tap(engine::Vec2(1240.0f, 700.0f));
    touch(0, engine::Vec2(60.0f, 600.0f));
    touch(1, engine::Vec2(600.0f, 600.0f));
    touch(2, engine::Vec2(1200.0f, 600.0f));
    EXPECT_EQ(opener->underTouches, 0);
    EXPECT_EQ(shop->getParent(), opener);

    shop->OnClick_Quit_End();
    run(kFrame);
    tap(engine::Vec2(40.0f, 40.0f));
    // The same spot answers again after the close, so it was the overlay that held the touches
    // back, not a button left disabled.
    EXPECT_GT(opener->underTouches, 0);
}

// Each item is tried at the edge of its price. Gold 1 costs 10 and is tapped with 10 rubies,
// leaving 0; gold 6 costs 2000 and is tapped with 1999, which must leave the wallet untouched and
// bring up the pop-up.
TEST_F(ShopSceneTest, ItemsForRubiesBuyWithExactlyThePriceAndOneShortShowsNoRuby) {
    const struct {
        const char* what;
        int tab, item, price;
        bool bought;
        const char* itemName;
    } cases[] = {
        {"gold 1, exactly", 1, 0, 10, true, "gold1"},
        {"gold 6, one short", 1, 5, 2000, false, nullptr},
        {"VIP 7 days, exactly", 2, 1, 100, true, "vip7"},
        {"VIP 15 days, one short", 2, 0, 200, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SaveData& save = *manager->saveData;
        const int rubies = c.bought ? c.price : c.price - 1;
        // Wallet slot 1 holds the rubies and slot 2 the gold. Both are set again for each row,
        // along with the VIP end time, so that no row inherits an earlier purchase.
        save.setAppData(SaveData::kWallet, 1, static_cast<float>(rubies));
        save.setAppData(SaveData::kWallet, 2, 5);
        save.setVipEndTime(0);
        ShopScene* shop = open(c.tab);
        JavaHandlers::instance().clearCalls();
        tapNamed("shop_item_" + std::to_string(c.item));

        // Only a completed purchase on tab 1 adds gold, by the amount VarList gives for that item.
        // In the other rows the 5 set above must remain.
        const int gold = 5 + (c.bought && c.tab == 1 ? VarList::getInstance()->getShop_ItemCnt(1, c.item) : 0);
        const std::unique_ptr<SaveData> onDisk = savedOnDisk();  // written either way
        // The save in memory and the one read back from disk must agree, so a purchase that is
        // applied but not written fails here.
        for (const SaveData* held : {manager->saveData.get(), onDisk.get()}) {
            EXPECT_EQ(store_test::rubiesOf(*held), c.bought ? 0 : rubies);
            EXPECT_EQ(held->getAppData(SaveData::kWallet, 2), static_cast<float>(gold));
            EXPECT_EQ(held->getVipEndTime() != 0, c.bought && c.tab == 2);
        }
        EXPECT_EQ(labelText(shop->rubyLabel), std::to_string(c.bought ? 0 : rubies));
        const std::vector<JavaCall> spent = callsOf("sendAnalytics");
        ASSERT_EQ(spent.size(), c.bought ? 1u : 0u);
        if (c.bought) {
            EXPECT_EQ(text(spent[0].args.at(0)), "spend_virtual_currency");
            // The quotes keep the name from matching inside a longer one.
            EXPECT_NE(text(spent[0].args.at(1)).find("\"" + std::string(c.itemName) + "\""), std::string::npos);
        }
        CCPopLayer* pop = noRubyPop();
        EXPECT_EQ(pop != nullptr, !c.bought);
        if (pop) {
            EXPECT_EQ(labelText(pop->getMessageLabel()), "Not enough rubies.\nGet more in the shop?");
            engine::Node* ok = findShown(pop, "shop_noruby_ok");
            ASSERT_NE(ok, nullptr);
            // Ok closes the pop-up and moves the shop to tab 0, where rubies are sold.
            tap(ok);
            run(0.05f);
            EXPECT_EQ(shop->getTapIndex(), 0);
            EXPECT_TRUE(shop->getLayerStack().empty());
        }
        // Closes the overlay so that the next row can open it afresh on its own tab.
        shop->OnClick_Quit_End();
    }
}

// The key goes through the view, as a phone's does: the pop-up hears it on its own listener, the
// overlay only through its opener.
TEST_F(ShopSceneTest, BackOnTheNoRubyPopUpAnswersItsOkAndClosesTheOverlayThroughTheOpener) {
    manager->saveData->setAppData(SaveData::kWallet, 1, 9);  // one short of the cheapest gold
    ShopScene* shop = open(1);
    tapNamed("shop_item_0");
    run(kFrame);
    ASSERT_NE(noRubyPop(), nullptr);
    EXPECT_EQ(shop->getTapIndex(), 1);

    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    view->handleKey(engine::KeyCode::KEY_BACK, true);
    view->handleKey(engine::KeyCode::KEY_BACK, false);
    // One key press has two effects, spread over time. The pop-up answers at once and the tab
    // changes, then the pop-up goes, and a little later the overlay closes as well.
    EXPECT_EQ(shop->getTapIndex(), 0);  // the pop-up's Ok: the ruby tab
    EXPECT_TRUE(shown(shop->tabLayers[0]));
    run(0.02f);
    EXPECT_EQ(noRubyPop(), nullptr);
    EXPECT_EQ(shop->getParent(), opener);
    run(0.05f);
    EXPECT_EQ(shop->getParent(), nullptr);
    // The opener resumes once for the overlay; the pop-up closing above the shop does not count as
    // a return to it.
    EXPECT_EQ(opener->resumed, 1);
    EXPECT_EQ(store_test::rubiesOf(*manager->saveData), 9);
}

TEST_F(ShopSceneTest, VipDaysCountFromNowWithoutVipTimeAndAddToAnEndTimeSet) {
    // 300 rubies cover both purchases: the 7 days cost 100 and the 3 days 50, which leaves the 150
    // checked at the end.
    manager->saveData->setAppData(SaveData::kWallet, 1, 300);
    manager->saveData->setVipEndTime(0);
    open(2);
    const int64_t now = manager->nowMs();
    tapNamed("shop_item_1");
    // With no VIP time set, the days start from now. The next purchase starts from the end time
    // just stored, giving 7 + 3 = 10 days.
    EXPECT_EQ(manager->saveData->getVipEndTime(), now + 7 * kDayMs);
    tapNamed("shop_item_2");
    EXPECT_EQ(manager->saveData->getVipEndTime(), now + 10 * kDayMs);
    EXPECT_EQ(savedOnDisk()->getVipEndTime(), now + 10 * kDayMs);
    EXPECT_EQ(store_test::rubiesOf(*manager->saveData), 150);
}

// Smaller units are cut off, not rounded: one millisecond short of a day reads 23h 59m. The second
// unit has two digits and the first is not padded. Below a minute only seconds remain, and a
// negative time reads as zero.
TEST(ShopCountdown, ShowsTheTwoLargestUnitsLeft) {
    const struct {
        int64_t ms;
        const char* text;
    } cases[] = {
        {2 * kDayMs + 3 * 3600000 + 59 * 60000, "2d 03h"},
        {kDayMs, "1d 00h"},
        {kDayMs - 1, "23h 59m"},
        {3 * 3600000 + 5 * 60000 + 30000, "3h 05m"},
        {3600000, "1h 00m"},
        {59 * 60000 + 59999, "59m 59s"},
        {61000, "1m 01s"},
        {59999, "59s"},
        {999, "0s"},
        {-5000, "0s"},
    };
    for (const auto& c : cases) EXPECT_EQ(ShopScene::remainText(c.ms), c.text) << c.ms;
}

TEST_F(ShopSceneTest, TheDailyCountdownRunsToTheAppClocksMidnightAndStartsAgain) {
    manager->setSvrTimeMs(middayOf(0) + 11 * 3600 + 59 * 60 + 30);  // 23:59:30
    ShopScene* shop = open(0);
    // From 23:59:30 there are 30 s to midnight. The tolerance allows for the frame already run,
    // and the label reads 29s because the part of a second lost to that frame is cut off.
    EXPECT_NEAR(static_cast<double>(shop->dailyRemainMs), 30000.0, 100.0);
    EXPECT_EQ(labelText(shop->dailyRemainLabel), "29s");
    // Run out: the next midnight is a day away again.
    manager->setSvrTimeMs(middayOf(1) - 12 * 3600 + 5);  // 00:00:05 of the next day
    // Leaves less than the 1/60 s, about 16.7 ms, passed to the tick below, so that single step
    // runs the countdown out. At 00:00:05 the new value is 86400000 - 5000 = 86395000 ms.
    shop->dailyRemainMs = 10;
    shop->shopTick(1.0f / 60.0f);
    EXPECT_EQ(shop->dailyRemainMs, kDayMs - 5000);
}

TEST_F(ShopSceneTest, TheDailyPackFollowsTheWeekdayAndIsBoughtThroughTheStore) {
    // Tuesday: package 4 (td_shop_package_5) at 10 %.
    g_wallSeconds = middayOf(2);
    // The wall clock must be moved before this call, because the weekday and its pack are chosen
    // as the shop opens.
    ShopScene* shop = open(0);
    EXPECT_EQ(shop->weekday, 2);
    EXPECT_EQ(labelText(shop->dailyAmountLabel), "1333");
    JavaHandlers::instance().clearCalls();
    tapNamed("shop_daily");
    const std::vector<JavaCall> started = callsOf("purchase");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(text(started[0].args.at(0)), "");
    EXPECT_EQ(text(started[0].args.at(1)), "td_shop_package_5");
    // Package index 4 has the store id ending in 5, and the price goes to Java as the third
    // argument. The tap only starts the purchase; the rubies come with the poll.
    EXPECT_EQ(std::get<int32_t>(started[0].args.at(2).value), 50000);
    EXPECT_TRUE(shop->isScheduled(&ShopScene::purchaseBuyTimer));

    // The store reports it; the poll grants it by Tuesday's pack and stops.
    store.pending = {"31|t|td_shop_package_5|0|0"};
    run(0.15f);
    EXPECT_EQ(store_test::rubiesOf(*manager->saveData), 30 + 1333);
    EXPECT_EQ(labelText(shop->rubyLabel), std::to_string(30 + 1333));
    EXPECT_EQ(store.confirmed, std::vector<int32_t>{31});
    EXPECT_FALSE(shop->isScheduled(&ShopScene::purchaseBuyTimer));
    EXPECT_EQ(store_test::trackerEvents(), std::vector<std::string>{"SHOP td_shop_package_5"});

    // Reopened on Wednesday: package 2 (233 rubies).
    shop->OnClick_Quit_End();
    g_wallSeconds = middayOf(3);
    open(0);
    EXPECT_EQ(shop->weekday, 3);
    EXPECT_EQ(labelText(shop->dailyAmountLabel), "233");
}

TEST_F(ShopSceneTest, ANewWeekdayRebuildsTheDailyPackWhenTheCountdownRunsOutWhileShown) {
    g_wallSeconds = middayOf(2);  // Tuesday: package 4
    ShopScene* shop = open(0);
    ASSERT_EQ(labelText(shop->dailyAmountLabel), "1333");
    g_wallSeconds = middayOf(3);  // Wednesday on the device: package 2
    run(0.1f);
    // The device is already on Wednesday, but the shop keeps Tuesday's pack until its own
    // countdown ends. The pack on sale therefore does not change under the player halfway through.
    EXPECT_EQ(shop->weekday, 2);  // the countdown has not run out yet
    // Shortens the countdown so that it runs out in the next frame, which is when the weekday is
    // read again.
    shop->dailyRemainMs = 10;
    run(kFrame);
    EXPECT_EQ(shop->weekday, 3);
    EXPECT_EQ(labelText(shop->dailyAmountLabel), "233");
    EXPECT_EQ(shop->dailyLayer->getChildrenCount(), 1u);  // the old box went
    // The rebuilt box sells the new pack and carries the VIP mark the refresh looks after.
    manager->saveData->setVipEndTime(manager->nowMs() + kDayMs);
    run(kFrame);
    // The mark has to be looked up on the box made by the rebuild; a refresh still holding the old
    // box would leave this one unmarked.
    EXPECT_TRUE(shop->dailyBox->getChildByTag(ShopScene::kVipMarkTag)->isVisible());
    JavaHandlers::instance().clearCalls();
    tapNamed("shop_daily");
    const std::vector<JavaCall> started = callsOf("purchase");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(text(started[0].args.at(1)), "td_shop_package_3");
}

TEST_F(ShopSceneTest, TheShopGrantsAPackageAtTheDiscountOfTheWeekdayItOpenedOn) {
    // VarList is shared by the whole process, so the 10 restored at the end of the test matters to
    // the tests that run after it.
    VarList::getInstance()->setShop_SalePercent(0, 2, 50);
    g_wallSeconds = middayOf(2);
    ShopScene* shop = open(0);
    // The tap is there to start the poll; the purchase reported below is of another package,
    // td_shop_package_1.
    tapNamed("shop_daily");
    // Midnight passes on the device while the overlay stays open; its countdown has not run out.
    g_wallSeconds = middayOf(3);
    store.pending = {"33|t|td_shop_package_1|0|0"};
    run(0.15f);
    // Half off turns a price of 3000 into 1500, so 60 rubies become 3000 x 60 / 1500 = 120. The
    // device already says Wednesday, so this amount shows that Tuesday's discount was kept from
    // the opening.
    EXPECT_EQ(store_test::rubiesOf(*manager->saveData), 30 + 120);  // 3000 x 60 / 1500
    EXPECT_FALSE(shop->isScheduled(&ShopScene::purchaseBuyTimer));
    VarList::getInstance()->setShop_SalePercent(0, 2, 10);
}

TEST_F(ShopSceneTest, ARubyPackIsBoughtThroughTheStoreAndClosingStopsThePoll) {
    // An end time one millisecond in the past is over but not yet zero, which is the state the
    // purchase start has to tidy up.
    manager->saveData->setVipEndTime(manager->nowMs() - 1);  // run out, not cleared yet
    ShopScene* shop = open(0);
    JavaHandlers::instance().clearCalls();
    tapNamed("shop_item_1");
    EXPECT_EQ(manager->saveData->getVipEndTime(), 0);  // the purchase start clears it
    const std::vector<JavaCall> started = callsOf("purchase");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(text(started[0].args.at(1)), "td_shop_ruby_2");
    EXPECT_EQ(std::get<int32_t>(started[0].args.at(2).value), 5000);
    run(0.3f);  // nothing pending yet: still polling
    EXPECT_TRUE(shop->isScheduled(&ShopScene::purchaseBuyTimer));
    shop->OnClick_Quit_End();
    EXPECT_FALSE(shop->isScheduled(&ShopScene::purchaseBuyTimer));
    // The store reports the purchase only after the overlay has closed. With the poll stopped
    // nothing confirms it, so it stays pending instead of being lost.
    store.pending = {"40|t|td_shop_ruby_2|0|0"};
    run(0.3f);
    EXPECT_TRUE(store.confirmed.empty());  // left to the next poll that runs
}

TEST_F(ShopSceneTest, VipTimeShowsItsBoxAndMarksAndItsExpiryIsSavedOnce) {
    const int64_t now = manager->nowMs();
    // The extra 30 s keep the label at 1h 30m while frames run, since the seconds are not shown
    // when hours are.
    manager->saveData->setVipEndTime(now + 90 * 60000 + 30000);
    ShopScene* shop = open(0);
    run(kFrame);
    EXPECT_TRUE(shop->vipTimeBox->isVisible());
    EXPECT_EQ(labelText(shop->vipRemainLabel), "1h 30m");
    EXPECT_TRUE(shop->rubyBoxes[0]->getChildByTag(ShopScene::kVipMarkTag)->isVisible());
    EXPECT_TRUE(shop->dailyBox->getChildByTag(ShopScene::kVipMarkTag)->isVisible());

    JavaHandlers::instance().clearCalls();
    // Converts the end time to seconds, and the added second makes up for what the division cuts
    // off, so the app clock is surely past the end.
    manager->setSvrTimeMs((now + 90 * 60000 + 30000) / 1000 + 1);
    run(0.2f);
    EXPECT_EQ(manager->saveData->getVipEndTime(), 0);
    EXPECT_EQ(savedOnDisk()->getVipEndTime(), 0);
    // Several frames pass in the 0.2 s, yet one message goes out: setting the end time to zero
    // keeps later frames from treating it as a new expiry.
    EXPECT_EQ(messages("changejavadata").size(), 1u);
    EXPECT_FALSE(shop->vipTimeBox->isVisible());
    EXPECT_FALSE(shop->rubyBoxes[5]->getChildByTag(ShopScene::kVipMarkTag)->isVisible());
    EXPECT_FALSE(shop->dailyBox->getChildByTag(ShopScene::kVipMarkTag)->isVisible());
}

TEST_F(ShopSceneTest, TheStoresPricesAreAskedForUntilTheyArriveAndShownAtTheNextOpening) {
    // Makes the manager forget that prices have arrived, so that opening the shop has to ask for
    // them.
    manager->pricesReceived = false;
    JavaHandlers::instance().clearCalls();
    ShopScene* shop = open(0);
    EXPECT_EQ(messages("reqitemprice").size(), 1u);
    EXPECT_EQ(labelText(shop->rubyPriceLabels[1]), "BUY");
    shop->OnClick_Quit_End();
    // The prices arrive while the overlay is closed. The same overlay is reused, so its label can
    // change from BUY only if opening it writes the labels again.
    manager->setItemPriceData(R"({"td_shop_ruby_2": "$4.99", "td_shop_package_1": "$2.99"})");
    open(0);
    EXPECT_EQ(labelText(shop->rubyPriceLabels[1]), "$4.99");
    // A second overlay is made no more once the prices are in.
    JavaHandlers::instance().clearCalls();
    engine::ReleasePool::instance().drain();
    ShopScene* another = ShopScene::create();
    ASSERT_NE(another, nullptr);
    EXPECT_TRUE(messages("reqitemprice").empty());
}

}  // namespace
