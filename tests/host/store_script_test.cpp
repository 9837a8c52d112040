// Store purchases through the host, from start-up: the shop opened from the menu, the store's
// dialog answered by the script, and launches on one writable directory and one store file.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "app/save_data.h"
#include "app/save_file_reader.h"
#include "host/host_run.h"
#include "kit/scramble.h"
#include "tests/host/host_launch.h"
#include "tests/host/played_phone.h"

namespace host {
namespace {

// From start-up into the menu: the logo's time, the title's tap, the fade.
constexpr const char* kToTheMenu = "wait 4.5\ntap @title_start\nwait 1.5\n";
// The shop from the menu's ruby counter; its ruby tab shows.
constexpr const char* kOpenTheShop = "tap @menu_ruby\nwait 0.5\n";

// The ruby tab's second pack, td_shop_ruby_2: 100 rubies. The store's dialog takes the app to
// the background; the script pays there and the app comes back.
constexpr const char* kBuyThePack = "tap @shop_item_1\nwait 0.2\n";
constexpr const char* kPayIt = "background\npay td_shop_ruby_2\nforeground\n";

constexpr const char* kNewSaveRubies = "save app 0 1 = 30";
// The tracking event of the pack's grant, from the shop's poll or the menu's.
constexpr const char* kTrackerBuy = "\"RUBY\", \"BUY\", \"td_shop_ruby_2\", 1L)";

struct StoreScriptTest : host_launch::HostLaunchTest {
    // A phone that has played before: its save written by a first launch, the menu's first-play
    // tutorials done (the second ends only in the upgrade screen), the first story seen.
    void SetUp() override {
        ASSERT_EQ(launch("wait 0.2\n"), 0) << errors;
        ASSERT_TRUE(played_phone::markFirstStorySeen(writable.path()));
        SaveData save;
        ASSERT_TRUE(readSave(save));
        save.setAppData(SaveData::kTutorial, 0, 1.0f);
        save.setAppData(SaveData::kTutorial, 1, 1.0f);
        played_phone::markMenuVisited(save);
        save.raiseSaveIdx();
        writable.write("vlsave0.sav", scrambledCopy(save.toJsonStr()));
    }

    // The save on the disk, as the next launch reads it; false when it does not read.
    bool readSave(SaveData& save) const {
        const std::optional<std::string> text = readableSaveText(writable.read("vlsave0.sav"));
        return text && save.replaceWith(*text);
    }
    size_t countContaining(const std::string& text) const {
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }
};

TEST_F(StoreScriptTest, ARubyPackBoughtInTheShopIsGrantedOnceSavedBeforeItsConfirmationAndShownOnceNextLaunch) {
    listWrites = true;
    const std::string script =
        std::string(kToTheMenu) + "save app 0 1\n" + kOpenTheShop + kBuyThePack + kPayIt + "wait 1\nsave app 0 1\n";
    ASSERT_EQ(launch(script), 0) << errors;
    EXPECT_TRUE(saw(kNewSaveRubies)) << all();
    const size_t purchase = indexOf("store: purchase td_shop_ruby_2 price 5000");
    const size_t paid = indexOf("store: paid td_shop_ruby_2 (payment 1)");
    const size_t confirmed = indexOf("store: confirmPayment 1 td_shop_ruby_2");
    EXPECT_LT(purchase, paid) << all();
    EXPECT_LT(indexOf("durable write vlsave0.sav", paid), confirmed) << "the grant is saved first\n" << all();
    EXPECT_LT(confirmed, lines.size()) << all();
    EXPECT_EQ(countStarting("store: confirmPayment"), 1u) << all();
    EXPECT_EQ(countContaining(kTrackerBuy), 1u) << all();
    EXPECT_EQ(lines[indexOf("save app 0 1", confirmed)], "save app 0 1 = 130") << all();

    ASSERT_EQ(launch(std::string(kToTheMenu) + "wait 1\nsave app 0 1\n"), 0) << errors;
    EXPECT_TRUE(saw("store: 0 pending, next payment 2")) << all();
    EXPECT_TRUE(saw("save app 0 1 = 130")) << all();
    EXPECT_EQ(countStarting("store: confirmPayment"), 0u) << all();
    EXPECT_EQ(countContaining(kTrackerBuy), 0u) << all();
}

TEST_F(StoreScriptTest, UnderVipDaysBoughtWithGrantedRubiesAPackGrantsATenthMore) {
    const std::string script = std::string(kToTheMenu) + kOpenTheShop + kBuyThePack + kPayIt +
                               "wait 0.5\n"
                               "save app 0 1\n"
                               "tap @shop_tab_2\n"
                               "tap @shop_item_2\n"  // 3 days for 50 rubies
                               "save app 0 1\n"
                               "tap @shop_tab_0\n" +
                               kBuyThePack + kPayIt + "wait 1\nsave app 0 1\n";
    ASSERT_EQ(launch(script), 0) << errors;
    const size_t first = indexOf("store: confirmPayment 1 td_shop_ruby_2");
    const size_t vip = indexOf("tap @shop_item_2");
    const size_t second = indexOf("store: confirmPayment 2 td_shop_ruby_2");
    ASSERT_LT(first, vip) << all();
    ASSERT_LT(second, lines.size()) << all();
    EXPECT_EQ(lines[indexOf("save app 0 1", first)], "save app 0 1 = 130") << all();
    EXPECT_EQ(lines[indexOf("save app 0 1", vip)], "save app 0 1 = 80") << all();
    EXPECT_EQ(lines[indexOf("save app 0 1", second)], "save app 0 1 = 190") << all();
    EXPECT_EQ(countStarting("store: confirmPayment"), 2u) << all();

    ASSERT_EQ(launch(std::string(kToTheMenu) + "wait 1\nsave app 0 1\n"), 0) << errors;
    EXPECT_TRUE(saw("store: 0 pending, next payment 3")) << all();
    EXPECT_TRUE(saw("save app 0 1 = 190")) << all();
    EXPECT_EQ(countStarting("store: confirmPayment"), 0u) << all();
}

TEST_F(StoreScriptTest, AnUnknownProductIsConfirmedWithoutAGrantAndThePackBehindItIsGranted) {
    const std::string script = std::string(kToTheMenu) + kOpenTheShop + kBuyThePack +
                               "background\n"
                               "pay td_shop_gem_1\n"
                               "pay td_shop_ruby_2\n"
                               "foreground\n"
                               "wait 1\n"
                               "save app 0 1\n";
    ASSERT_EQ(launch(script), 0) << errors;
    const size_t unknown = indexOf("store: confirmPayment 1 td_shop_gem_1");
    const size_t pack = indexOf("store: confirmPayment 2 td_shop_ruby_2");
    EXPECT_LT(unknown, pack) << all();
    EXPECT_LT(pack, lines.size()) << all();
    EXPECT_EQ(countContaining("td_shop_gem_1\", 1L)"), 0u) << "no tracking event for it\n" << all();
    EXPECT_EQ(countContaining(kTrackerBuy), 1u) << all();
    EXPECT_TRUE(saw("save app 0 1 = 130")) << all();

    ASSERT_EQ(launch(std::string(kToTheMenu) + "save app 0 1\n"), 0) << errors;
    EXPECT_TRUE(saw("store: 0 pending, next payment 3")) << all();
    EXPECT_TRUE(saw("save app 0 1 = 130")) << all();
}

TEST_F(StoreScriptTest, APackPaidWhileTheAppIsKilledInTheStoresDialogIsGrantedOnceByTheNextLaunchsMenu) {
    ASSERT_EQ(launch(std::string(kToTheMenu) + kOpenTheShop + kBuyThePack + "background\npay td_shop_ruby_2\nkill\n"),
              kKilledExitCode)
        << errors;
    EXPECT_TRUE(saw("store: purchase td_shop_ruby_2 price 5000")) << all();
    EXPECT_TRUE(saw("store: paid td_shop_ruby_2 (payment 1)")) << all();
    EXPECT_EQ(countStarting("store: confirmPayment"), 0u) << all();

    listWrites = true;
    ASSERT_EQ(launch(std::string(kToTheMenu) + "wait 1\nsave app 0 1\n"), 0) << errors;
    EXPECT_TRUE(saw("store: 1 pending, next payment 2")) << all();
    EXPECT_TRUE(saw("store: pending 1 td_shop_ruby_2")) << all();
    const size_t menu = indexOf("tap @title_start");
    const size_t confirmed = indexOf("store: confirmPayment 1 td_shop_ruby_2");
    EXPECT_LT(menu, confirmed) << "the menu's poll grants it\n" << all();
    EXPECT_LT(indexOf("durable write vlsave0.sav", menu), confirmed) << "the grant is saved first\n" << all();
    EXPECT_LT(confirmed, lines.size()) << all();
    EXPECT_EQ(countStarting("store: confirmPayment"), 1u) << all();
    EXPECT_EQ(countContaining(std::string("sendTrackerInfo(\"MENU\", ") + kTrackerBuy), 1u) << all();
    EXPECT_TRUE(saw("save app 0 1 = 130")) << all();
    SaveData onDisk;
    ASSERT_TRUE(readSave(onDisk));
    EXPECT_TRUE(onDisk.isPaymentGranted(1));
    EXPECT_EQ(onDisk.getAppData(0, 1), 130.0f);

    ASSERT_EQ(launch(std::string(kToTheMenu) + "wait 1\nsave app 0 1\n"), 0) << errors;
    EXPECT_TRUE(saw("store: 0 pending, next payment 2")) << all();
    EXPECT_EQ(countStarting("store: pending"), 0u) << all();
    EXPECT_EQ(countStarting("store: confirmPayment"), 0u) << all();
    EXPECT_TRUE(saw("save app 0 1 = 130")) << all();
}

// The text of the shop's ruby counter in the scene tree the script printed last.
std::string shopRubyCounter(const std::string& printed) {
    const size_t counter = printed.rfind("frame=shop/myruby.webp");
    const size_t text = printed.find("text=\"", counter);
    if (counter == std::string::npos || text == std::string::npos) return "";
    return printed.substr(text + 6, printed.find('"', text + 6) - text - 6);
}

// Disabled: the menu's poll grants first and refreshes only the menu's counters; the shop's stays at 30.
TEST_F(StoreScriptTest, TheOpenShopsCounterShowsThePackGrantedByTheMenusPoll) {
    ASSERT_EQ(launch(std::string(kToTheMenu) + kOpenTheShop + kBuyThePack + kPayIt + "wait 1\nsave app 0 1\ntree\n"), 0)
        << errors;
    ASSERT_TRUE(saw("save app 0 1 = 130")) << all();
    EXPECT_EQ(shopRubyCounter(printed), "130");
}

}  // namespace
}  // namespace host
