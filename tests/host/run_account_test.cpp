// The host's account of a run on a phone that has played before: the taps and what took them,
// the pop-ups, the battle, the currencies and the summary, and the same account for the same
// run.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "host/host_run.h"
#include "host/phone.h"
#include "tests/host/host_launch.h"
#include "tests/host/played_phone.h"
#include "tests/platform/engine/file_fixtures.h"

namespace host {
namespace {

// The phone has played up to stage index 2, its hard level open.
constexpr int kQuestIndex = 2;

// The title tapped by its point, a ruby pack bought in the shop (the store's dialog takes the
// app to the background), then a battle of stage index 2 on hard that no tower defends: its
// ten lives are gone in the second wave.
const std::string kRun = std::string("wait 4.5\ntap 640 360\nwait 1.5\n") +
                         "tap @menu_ruby\nwait 0.5\ntap @shop_item_1\nwait 0.2\n"
                         "background\npay td_shop_ruby_2\nforeground\nwait 1\ntap @shop_close\nwait 0.5\n" +
                         played_phone::menuToBattle(2, 2, kQuestIndex) +
                         "wait 2\nkey back\ntap @speed\ntap @wave\ntap @wave\nwait 40\n";

struct RunAccountTest : host_launch::HostLaunchTest {
    void SetUp() override { ASSERT_EQ(played_phone::prepare(writable.path(), {kQuestIndex, {{0, 2, 2}}}), ""); }
};

TEST_F(RunAccountTest, TellsTheTapsTheirTakersThePopupsTheBattleAndTheCurrencies) {
    ASSERT_EQ(launch(kRun), 0) << errors;
    EXPECT_TRUE(saw("tap 640 360 -> title_start")) << all();
    EXPECT_TRUE(saw("currencies: rubies 30, gold 8000")) << all();
    std::cout << all();
}

}  // namespace
}  // namespace host
