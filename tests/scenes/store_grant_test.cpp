/*
 * Runs the payment polls of the shop and the menu against the in-process Java store and checks
 * what each payment leaves in the wallet, the save on disk and the tracking log. A test queues
 * payment strings, runs one poll step and compares the live save with one read back from disk. The
 * store keeps reporting its front payment until that id is confirmed, so payments are handled in
 * queue order. Granted ids stay in the save, so the looped cases take a new id each time.
 */
#include "scenes/store_grant.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "app/var_list.h"
#include "kit/wall_clock.h"
#include "scenes/menu_scene.h"
#include "tests/scenes/store_fixture.h"

namespace {

using store_test::callsOf;
using store_test::JavaHandlers;
using store_test::savedOnDisk;
using store_test::trackerEvents;

// Must equal the wallet value StoreTest::SetUp writes to disk, because the expected balances are
// built on it.
constexpr int kStartRubies = 30;

// A false tick means that a payment was handled and none is left behind it. A tick that finds the
// queue empty from the start returns true, so the poll goes on waiting for a purchase.
class StoreGrantTest : public store_test::StoreTest {
protected:
    // One tick of the shop's poll on a weekday; true while it keeps polling.
    bool tick(int weekday = 0) { return store_grant::pollStore(store_grant::kShopScreen, weekday, &granted); }

    // Passes when nothing was confirmed at all, so its callers also check the wallet or the
    // confirmed ids.
    void expectEveryConfirmationSaved() {
        for (size_t i = 0; i < store.idSavedAtConfirm.size(); ++i)
            EXPECT_TRUE(store.idSavedAtConfirm[i]) << "confirmation " << i << " came before its id was saved";
    }
    // In milliseconds; 0 stands for no VIP.
    void setVipEnd(int64_t ms) { manager->saveData->setVipEndTime(ms); }

    // pollStore also writes false here, so a true left by an earlier tick cannot pass for a new
    // grant.
    bool granted = false;
};

// A package gives more rubies at a higher discount: package 1 at 10% gives 3000 x 60 / 2700 = 66,
// the fraction dropped. At 100% or more no price is left to divide by, so it gives 0 rubies but
// still counts as granted and is confirmed. The mixed-case row shows that the product lookup
// ignores case.
TEST_F(StoreGrantTest, EachProductGrantsItsRubiesSavedWithItsIdBeforeTheConfirmation) {
    const struct {
        const char* product;
        int percent;  // the daily discount of weekday 0
        int rubies;
    } cases[] = {
        {"td_shop_ruby_1", 10, 60},       {"td_shop_ruby_2", 10, 100},      {"td_shop_ruby_6", 10, 2800},
        {"TD_Shop_Ruby_3", 10, 210},      {"td_shop_package_1", 10, 66},    {"td_shop_package_2", 10, 111},
        {"td_shop_package_3", 10, 233},   {"td_shop_package_4", 10, 733},   {"td_shop_package_5", 10, 1333},
        {"td_shop_package_6", 10, 3111},  {"td_shop_package_6", 100, 0},    {"td_shop_package_1", 150, 0},
        {"td_big_chance", 10, 200},
    };
    // A repeated id would be taken for a payment already granted, so each row gets its own, from
    // 101 up.
    int id = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.product) + " at " + std::to_string(c.percent) + "%");
        // The discount is kept per weekday, and tick() polls with weekday 0 unless told otherwise.
        VarList::getInstance()->setShop_SalePercent(0, 0, c.percent);
        manager->saveData->setAppData(SaveData::kWallet, 1, kStartRubies);
        // Only the call log is emptied; the tick below still needs the installed handlers.
        JavaHandlers::instance().clearCalls();
        store.rubiesSavedAtConfirm.clear();
        store.idSavedAtConfirm.clear();
        ++id;
        store.pending = {std::to_string(id) + "|t|" + c.product + "|0|0"};

        EXPECT_FALSE(tick());
        EXPECT_TRUE(granted);
        EXPECT_EQ(rubies(), kStartRubies + c.rubies);
        // Confirmed once, with the rubies and the id already on disk; the label is the table's id.
        ASSERT_EQ(store.rubiesSavedAtConfirm.size(), 1u);
        EXPECT_EQ(store.rubiesSavedAtConfirm[0], kStartRubies + c.rubies);
        EXPECT_TRUE(store.idSavedAtConfirm[0]);
        std::string label = c.product;
        // The cast to unsigned char is needed because tolower is undefined for negative values
        // other than EOF.
        for (char& ch : label) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_EQ(trackerEvents(), std::vector<std::string>{"SHOP " + label});
        EXPECT_EQ(callsOf("confirmPayment").size(), 1u);
    }
    // VarList is shared by the whole test process and the last percentages were extreme, so the
    // 10% that other tests count on is put back.
    VarList::getInstance()->setShop_SalePercent(0, 0, 10);
}

// The tenth is taken from the amount after the discount: package 1 gives 66 at 10%, and a tenth of
// that makes 72.6, cut to 72. Only an end time of 0 means no bonus; an end of 1 ms, long past,
// still gives 110 for 100.
TEST_F(StoreGrantTest, AVipEndTimeAddsATenthTruncatedWhetherOrNotItHasPassed) {
    const struct {
        const char* what;
        const char* product;
        int64_t vipEnd;
        int rubies;
    } cases[] = {
        {"no VIP", "td_shop_ruby_2", 0, 100},
        {"VIP running", "td_shop_ruby_2", 1, 110},  // an end time long past counts as set
        {"VIP running, 60", "td_shop_ruby_1", manager->nowMs() + 1000, 66},
        {"VIP, a package", "td_shop_package_1", manager->nowMs() + 1000, 72},
    };
    int id = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting from zero makes the balance equal to the grant itself.
        manager->saveData->setAppData(SaveData::kWallet, 1, 0);
        setVipEnd(c.vipEnd);
        store.pending = {std::to_string(id++) + "|t|" + c.product + "|0|0"};
        EXPECT_FALSE(tick());
        EXPECT_EQ(rubies(), c.rubies);
        EXPECT_EQ(store_test::rubiesOf(*savedOnDisk()), c.rubies);
    }
}

// One tick handles one payment. The first returns true because payment 2 is still queued, and the
// second returns false because the queue has run out.
TEST_F(StoreGrantTest, TwoQueuedPaymentsAreGrantedOverTwoTicksAndThenThePollStops) {
    store.pending = {"1|t|td_shop_ruby_1|0|0", "2|t|td_shop_ruby_2|0|0"};
    EXPECT_TRUE(tick());
    EXPECT_EQ(rubies(), kStartRubies + 60);
    EXPECT_FALSE(tick());
    EXPECT_EQ(rubies(), kStartRubies + 160);
    EXPECT_EQ(store.confirmed, (std::vector<int32_t>{1, 2}));
    expectEveryConfirmationSaved();
    // Nothing pending: the poll keeps running, and nothing changes.
    EXPECT_TRUE(tick());
    EXPECT_FALSE(granted);
}

// A repeat is confirmed again, otherwise the store would report it forever, but it adds no rubies
// and sends no second tracking event.
TEST_F(StoreGrantTest, APaymentTheStoreReportsAgainIsGrantedOnceAlsoAfterARelaunch) {
    // The store lost the first confirmation: payment 7 comes again in this run...
    store.pending = {"7|t|td_shop_ruby_2|0|0", "7|t|td_shop_ruby_2|0|0"};
    EXPECT_TRUE(tick());
    EXPECT_FALSE(tick());
    EXPECT_FALSE(granted);
    EXPECT_EQ(rubies(), kStartRubies + 100);
    // ... and once more in the next one.
    relaunch();
    // The relaunch replaced the save in memory, so the poll can know id 7 only from the list of
    // granted ids read from disk.
    store.pending = {"7|t|td_shop_ruby_2|0|0"};
    EXPECT_FALSE(tick());
    EXPECT_FALSE(granted);
    EXPECT_EQ(rubies(), kStartRubies + 100);
    EXPECT_EQ(store_test::rubiesOf(*savedOnDisk()), kStartRubies + 100);
    EXPECT_EQ(store.confirmed, (std::vector<int32_t>{7, 7, 7}));
    EXPECT_EQ(trackerEvents().size(), 1u);
}

// An unknown product has to be confirmed too: left at the front of the queue, it would block every
// payment behind it.
TEST_F(StoreGrantTest, AnUnknownProductIsConfirmedWithoutAGrantAndTheNextOneIsGranted) {
    store.pending = {"3|x|td_old_offer|0|0", "4|x|td_shop_ruby_2|0|0"};
    EXPECT_TRUE(tick());
    EXPECT_FALSE(granted);
    EXPECT_EQ(rubies(), kStartRubies);
    EXPECT_FALSE(tick());
    EXPECT_TRUE(granted);
    EXPECT_EQ(rubies(), kStartRubies + 100);
    EXPECT_EQ(store.confirmed, (std::vector<int32_t>{3, 4}));
    EXPECT_EQ(trackerEvents(), std::vector<std::string>{"SHOP td_shop_ruby_2"});
}

// The flag is the fourth field of the payment string. It wins over a known product, here one worth
// 2800 rubies.
TEST_F(StoreGrantTest, TheNoGrantFlagIsConfirmedAndGrantsNothing) {
    store.pending = {"5|a|td_shop_ruby_6|1|0"};
    EXPECT_FALSE(tick());
    EXPECT_FALSE(granted);
    EXPECT_EQ(rubies(), kStartRubies);
    EXPECT_EQ(store.confirmed, (std::vector<int32_t>{5}));
    EXPECT_TRUE(trackerEvents().empty());
}

// Hero 3 becomes owned even when no slot is free; it is equipped only if a slot holds -1, and the
// first such slot is taken. The 200 rubies come in every case, also without an offer.
TEST_F(StoreGrantTest, TheBigChanceGrantsTheOfferKeptInTheSaveEvenInALaterRun) {
    const struct {
        const char* what;
        int offer;  // -1: none kept
        int slots[3];
        int equippedAfter[3];
    } cases[] = {
        {"first free slot", 3, {5, -1, -1}, {5, 3, -1}},
        {"every slot full", 3, {5, 1, 2}, {5, 1, 2}},
        {"no offer kept", -1, {5, -1, -1}, {5, -1, -1}},
    };
    int id = 20;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SaveData& save = *manager->saveData;
        save.setAppData(SaveData::kWallet, 1, kStartRubies);
        save.setAppData(SaveData::kHeroOwned, 3, 0);
        for (int slot = 0; slot < 3; ++slot) save.setAppData(SaveData::kHeroEquipped, slot, c.slots[slot]);
        if (c.offer >= 0) {
            // Nothing else saves in this branch before the relaunch, so keepBigChanceOffer itself
            // must write the save, with the wallet and slots set above.
            store_grant::keepBigChanceOffer(c.offer);
        } else {
            save.setOfferedHero(-1);
            ASSERT_TRUE(manager->saveSaveData());
        }
        // The purchase started in one run is granted in the next, which made no offer.
        relaunch();
        store.pending = {std::to_string(++id) + "|t|td_big_chance|0|0"};
        EXPECT_FALSE(tick());
        const std::unique_ptr<SaveData> onDisk = savedOnDisk();
        // The same checks run on the live save and on the file, so a change made after the last
        // write would show up.
        for (const SaveData* held : {manager->saveData.get(), onDisk.get()}) {
            EXPECT_EQ(store_test::rubiesOf(*held), kStartRubies + 200);
            EXPECT_EQ(held->getAppData(SaveData::kHeroOwned, 3), c.offer == 3 ? 1.0f : 0.0f);
            for (int slot = 0; slot < 3; ++slot)
                EXPECT_EQ(held->getAppData(SaveData::kHeroEquipped, slot), c.equippedAfter[slot]) << slot;
            // The offer is spent with its grant.
            EXPECT_EQ(held->getOfferedHero(), -1);
            EXPECT_TRUE(held->isPaymentGranted(id));
        }
        EXPECT_EQ(manager->saveData->getAppData(SaveData::kHeroOwned, 0), 0.0f);  // never hero 0 by default
        expectEveryConfirmationSaved();
    }
}

// 8 is accepted, while 9, a negative number, a string and a missing key all read as -1.
TEST_F(StoreGrantTest, AKeptOfferSurvivesTheSaveFileAndADamagedOneReadsAsNone) {
    manager->saveData->setOfferedHero(8);
    ASSERT_TRUE(manager->saveSaveData());
    EXPECT_EQ(savedOnDisk()->getOfferedHero(), 8);
    for (const char* text : {R"({"m_saveIdx": 90, "offerhero": 9})", R"({"m_saveIdx": 91, "offerhero": -2})",
                             R"({"m_saveIdx": 92, "offerhero": "3"})", R"({"m_saveIdx": 93})"}) {
        SaveData save;
        // A valid offer is set first, so the -1 must come from setData and not from a fresh
        // object's default.
        save.setOfferedHero(2);
        ASSERT_TRUE(save.setData(text));
        EXPECT_EQ(save.getOfferedHero(), -1) << text;
    }
}

// --- the menu's poll ---------------------------------------------------------------------------

int64_t g_fixedSeconds = 0;
// The clock source is a plain function pointer without captures, so the time it reports sits in a
// global.
vlutils::WallTime fixedClock() {
    vlutils::WallTime t;
    t.seconds = g_fixedSeconds;
    return t;
}

class MenuPollTest : public StoreGrantTest {
protected:
    // The weekday depends on the local time zone, so the zone is fixed to UTC and the clock
    // replaced before the menu is created.
    void SetUp() override {
        StoreGrantTest::SetUp();
        const char* zone = std::getenv("TZ");
        savedZone = zone ? zone : "";
        // Tells an unset TZ from an empty one, so TearDown can restore either.
        hadZone = zone != nullptr;
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        vlutils::setWallClockSource(&fixedClock);
        menu = MenuScene::create();
        ASSERT_NE(menu, nullptr);
        menu->retain();
    }
    // The menu is null if SetUp stopped at its assertion. It is released while the manager and the
    // Java handlers are still in place.
    void TearDown() override {
        if (menu) menu->release();
        vlutils::setWallClockSource(nullptr);
        if (hadZone) ::setenv("TZ", savedZone.c_str(), 1);
        else ::unsetenv("TZ");
        ::tzset();
        StoreGrantTest::TearDown();
    }
    MenuScene* menu = nullptr;
    std::string savedZone;
    bool hadZone = false;
};

// The timer method is called directly, so no frames need to run; it is scheduled first only to
// show whether the poll unschedules itself.
TEST_F(MenuPollTest, TheMenusPollReportsAsTheMenuUsesTheWeekdayOfTheGrantAndStopsWhenDone) {
    // 2026-03-04 is a Wednesday (weekday 3); its discount differs from Sunday's.
    g_fixedSeconds = 1772625600;  // 2026-03-04 12:00:00 UTC
    VarList::getInstance()->setShop_SalePercent(0, 3, 50);
    menu->schedule(&MenuScene::purchaseBuyTimer, 0.1f);
    menu->purchaseBuyTimer(0.1f);
    EXPECT_TRUE(menu->isScheduled(&MenuScene::purchaseBuyTimer));  // nothing pending: it goes on

    store.pending = {"9|t|td_shop_package_1|0|0", "10|t|td_shop_ruby_1|0|0"};
    menu->purchaseBuyTimer(0.1f);
    EXPECT_TRUE(menu->isScheduled(&MenuScene::purchaseBuyTimer));
    // With Sunday's 10% this would be 66, so 120 proves that the discount of weekday 3 was used.
    EXPECT_EQ(rubies(), kStartRubies + 120);  // 3000 x 60 / 1500
    menu->purchaseBuyTimer(0.1f);
    EXPECT_FALSE(menu->isScheduled(&MenuScene::purchaseBuyTimer));
    EXPECT_EQ(rubies(), kStartRubies + 180);
    EXPECT_EQ(trackerEvents(), (std::vector<std::string>{"MENU td_shop_package_1", "MENU td_shop_ruby_1"}));
    expectEveryConfirmationSaved();
    // Puts the shared discount of weekday 3 back for later tests.
    VarList::getInstance()->setShop_SalePercent(0, 3, 10);
}

}  // namespace
