// The host's account of a run on a phone that has played before: the taps and what took them,
// the pop-ups, the battle, the currencies and the summary, and the same account for the same
// run.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>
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
// app to the background), the quit pop-up opened and answered no, then a battle of stage index 2 on hard: an archer bought, the first
// wave called (the second tap by the button's point), and its ten lives gone in the second wave.
const std::string kRun = std::string("wait 4.5\ntap 640 360\nwait 1.5\n") +
                         "tap @menu_ruby\nwait 0.5\ntap @shop_item_1\nwait 0.2\n"
                         "background\npay td_shop_ruby_2\nforeground\nwait 1\ntap @shop_close\nwait 0.5\n"
                         "tap @menu_exit\nwait 0.5\ntap @quit_no\nwait 0.5\n" +
                         played_phone::menuToBattle(2, 2, kQuestIndex) +
                         "wait 2\nkey back\ntap @base_0\ntap @ring_0\ntap @ring_0\n"
                         "tap @speed\ntap @wave\ntap 237 44\nwait 40\n";

struct RunAccountTest : host_launch::HostLaunchTest {
    void SetUp() override { ASSERT_EQ(played_phone::prepare(writable.path(), {kQuestIndex, {{0, 2, 2}}}), ""); }

    // The lines, in this order, each found after the one before.
    void expectInOrder(const std::vector<std::string>& expected) const {
        size_t at = 0;
        for (const std::string& line : expected) {
            size_t found = at;
            while (found < lines.size() && lines[found] != line) ++found;
            ASSERT_LT(found, lines.size()) << "no \"" << line << "\" after line " << at << "\n" << all();
            at = found + 1;
        }
    }
};

TEST_F(RunAccountTest, TellsTheTapsTheirTakersThePopupsTheBattleTheCurrenciesAndSumsUp) {
    ASSERT_EQ(launch(kRun), 0) << errors;
    expectInOrder({
        "currencies: rubies 30, gold 8000",
        "tap 640 360 -> title_start",
        "scene Scene(MenuScene)",
        "tap @menu_ruby (112 38)",
        "popup ShopScene",
        "store: paid td_shop_ruby_2 (payment 1)",
        "currencies: rubies 130, gold 8000",
        "tap @shop_close (1150 100)",
        "popup ShopScene closed",
        "popup CCPopLayer (quit_more, quit_yes, quit_no)",  // a message box is told by its buttons
        "tap @quit_no (823 447)",
        "popup CCPopLayer (quit_more, quit_yes, quit_no) closed",
        "scene Scene(PlayScene)",
        "popup battle_tower_open",  // a first battle opens with it; Back closes it
        "battle: lives 10",
        "battle: gold 260",
        "popup battle_tower_open closed",
        "tap @ring_0 (222 561)",
        "battle: gold 190",
        "tap 237 44 -> wave",
        "battle: wave 1 of 10",
        "battle: lives 8",
        "battle: wave 2 of 10",
        "battle: lives 0",
        "popup battle_result",
        "battle: lost",
        "summary: screens Logo, TitleScene, MenuScene, StageScene, PlayScene",
        "summary: battles won 0, lost 1",
        "summary: currencies rubies 130, gold 8000",
        "library unloaded",
    });
    EXPECT_EQ(countStarting("currencies: "), 2u) << "once at the start, once for the pack\n" << all();
    EXPECT_EQ(countStarting("battle: lost"), 1u) << all();
    EXPECT_EQ(countStarting("summary: virtual "), 1u) << all();
    EXPECT_EQ(countStarting("summary: wall "), 1u) << all();
    EXPECT_EQ(countStarting("java com/velotan/util/JniMethods.getPayment()"), 0u) << "polls are left out\n" << all();
}

TEST_F(RunAccountTest, ThePollingJavaCallsAreToldOnlyWhenAskedFor) {
    ASSERT_EQ(launch(played_phone::roadToMenu() + "wait 1\n",
                     [](HostOptions& options) { options.javaPolls = true; }),
              0)
        << errors;
    // The store's payment is polled every 0.1 s in the menu.
    EXPECT_GE(countStarting("java com/velotan/util/JniMethods.getPayment()"), 10u) << all();
}

// Runs a script on `dir` without the wall time and the store's file, keeping every line as
// printed, its time stamp included.
struct StampedRun : RunAccountTest {
    std::string account(const std::string& dir, const std::string& script = kRun) {
        const std::string path = scratch.path() + "account.txt";
        EXPECT_EQ(launch(script,
                         [&](HostOptions& options) {
                             options.writableDir = dir;
                             options.storePath.clear();
                             options.wallTime = false;
                             static std::ofstream* file = nullptr;
                             file = new std::ofstream(path);
                             setReportSink([](const std::string& line) { *file << line << std::endl; });
                         }),
                  0)
            << errors;
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    engine_test::TempDir copy;
};

TEST_F(StampedRun, TheSameRunFromTheSameDirectoryPrintsTheSameAccountAndWritesTheSameSave) {
    std::filesystem::copy(writable.path(), copy.path(), std::filesystem::copy_options::recursive);
    const std::string first = account(writable.path());
    const std::string second = account(copy.path());
    ASSERT_NE(first.find("battle: lost"), std::string::npos) << first;
    EXPECT_EQ(first.find("summary: wall"), std::string::npos) << "--no-wall-time leaves the wall line out";
    EXPECT_EQ(first, second);
    EXPECT_EQ(writable.read("vlsave0.sav"), copy.read("vlsave0.sav"));
}

TEST_F(StampedRun, TheFilesWrittenInOneFrameAreToldInTheOrderOfTheirNamesNotTheDirectorys) {
    const std::string account = this->account(copy.path(), "wait 0.2\n");
    // The first launch writes the settings, their backup and both saves in its first frame.
    std::vector<std::string> names;
    std::string frame;  // the time stamp of the first
    std::istringstream lines(account);
    for (std::string line; std::getline(lines, line);) {
        const size_t at = line.find("] file written ");
        if (at == std::string::npos) continue;
        if (frame.empty()) frame = line.substr(0, at);
        if (line.compare(0, at, frame) == 0) names.push_back(line.substr(at + 15, line.find(' ', at + 15) - at - 15));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"settings.plist", "settings.plist.bak", "vlsave0.sav", "vlsi.sav"}))
        << account;
}

}  // namespace
}  // namespace host
