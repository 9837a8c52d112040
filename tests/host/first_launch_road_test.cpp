// Whole launches of a new phone through the host: the first, from the consent screens through
// the start-up screens into the menu and its first-play tutorials; the next day's, with the
// menu's entry pop-ups; and later ones with the maker's promotion lists served.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/host_run.h"
#include "tests/host/host_launch.h"
#include "tests/host/played_phone.h"
#include "tests/host/printed_trees.h"
#include "tests/host/served_promotions.h"

namespace host {
namespace {

constexpr const char* kAgree = "scene Scene(AgreeScene)";
constexpr const char* kGate = "scene Scene(GdprScene)";
constexpr const char* kLogo = "scene Scene(Logo)";
constexpr const char* kTitle = "scene Scene(TitleScene name=title_start)";
constexpr const char* kStory = "scene Scene(EventScene)";
constexpr const char* kMore = "scene Scene(MoreScene)";
constexpr const char* kMenu = "scene Scene(MenuScene)";

// A mid-month day, so that the attendance calendar's days are those of one month.
constexpr const char* kFirstDay = "2026-03-14 09:00:00";
constexpr const char* kNextDay = "2026-03-15 10:00:00";
constexpr const char* kNextDayLater = "2026-03-15 18:00:00";

// From the menu's first-play tutorial on: the cursor on the first stage into stage select and
// back, then the upgrade button; on the upgrade screen the tutorial's steps up to the hero tab
// (the upgrades of the bomb family's first tier and of the fire skill asked for on the way),
// and the screen left there, which ends that tutorial.
constexpr const char* kTutorials =
    "tap @menu_cursor\nwait 1.5\ntap @stage_back\nwait 1.5\n"
    "tap @menu_upgrade\nwait 1.5\n"
    "tap @k_tower_bomb_5\ntap @k_tower_upgrade\nwait 0.5\n"
    "tap @k_skillTapOff\nwait 0.5\ntap @k_skill_fire_5\ntap @k_skill_upgrade\nwait 0.5\n"
    "tap 629 148\nwait 0.5\n"
    "tap @upgrade_back\nwait 1.5\n";

struct FirstLaunchRoadTest : host_launch::HostLaunchTest {
    std::vector<printed_trees::Tree> trees() const { return printed_trees::treesOf(printed); }
    // The value a `save app MAIN SUB` line printed, from the `nth` such line (0 the first).
    std::string saved(const std::string& key, size_t nth = 0) const {
        const std::string head = "save app " + key + " = ";
        size_t at = 0;
        for (size_t n = 0;; ++n, ++at) {
            at = indexOf(head, at);
            if (at == lines.size()) return "";
            if (n == nth) return lines[at].substr(head.size());
        }
    }
    // Asserts that the launch's lines hold each of `texts`, in that order.
    void expectInOrder(const std::vector<std::string>& texts) const {
        size_t at = 0;
        for (const std::string& text : texts) {
            const size_t next = indexOf(text, at);
            EXPECT_LT(next, lines.size()) << text << " after line " << at << ": " << all();
            if (next == lines.size()) return;
            at = next + 1;
        }
    }
};

TEST_F(FirstLaunchRoadTest, AFirstLaunchGoesFromTheConsentScreensThroughTheStartUpAndTheStoryIntoTheMenu) {
    const struct {
        const char* name;
        const char* country;
        const char* language;
        const char* consent;  // the script's answer
        const char* first;    // the screen that asks
    } cases[] = {
        {"a European phone", "DE", "en", "wait 0.5\ntap @gdpr_agree\n", kGate},
        {"a Korean phone", "KR", "ko", "wait 0.5\ntap @agree_service\ntap @agree_personal\nwait 1\n", kAgree},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& name : writable.list()) std::filesystem::remove_all(writable.path() + name);
        const auto phone = [&](HostOptions& options) {
            options.country = c.country;
            options.language = c.language;
        };
        ASSERT_EQ(launch(std::string(c.consent) + "wait 4.5\ntap @title_start\nwait 1\ntap @event_skip\nwait 1.5\n",
                         phone),
                  0)
            << errors;
        expectInOrder({c.first, kLogo, kTitle, "tap @title_start", kStory, "tap @event_skip", kMenu});
        // Only the one screen asks.
        EXPECT_EQ(indexOf(std::string(c.first) == kGate ? kAgree : kGate), lines.size()) << all();
        EXPECT_EQ(indexOf(kMore), lines.size()) << all();
    }
}

TEST_F(FirstLaunchRoadTest, TheNextDaysLaunchShowsTheFinishedUpgradeThenTheAttendanceEachPaidOnce) {
    const auto european = [](const char* clock) {
        return [clock](HostOptions& options) {
            options.country = "DE";
            options.clock = clock;
        };
    };
    ASSERT_EQ(launch(std::string("wait 0.5\ntap @gdpr_agree\nwait 4.5\ntap @title_start\nwait 1\ntap @event_skip\n"
                                 "wait 1.5\n") +
                         kTutorials + "save app 8 0\nsave app 8 1\n",
                     european(kFirstDay)),
              0)
        << errors << all();
    expectInOrder({kGate, kLogo, kTitle, kStory, kMenu, "scene Scene(StageScene)", kMenu, "scene Scene(UpgradeScene)",
                   kMenu});
    EXPECT_EQ(saved("8 0"), "1") << "the menu's tutorial: " << all();
    EXPECT_EQ(saved("8 1"), "1") << "the upgrade screen's tutorial: " << all();

    // The next day: no gate, no story; the upgrade's end, then the calendar with its first two
    // days to take.
    const std::string entry =
        "wait 4.5\ntap @title_start\nwait 1.5\ntree\nsave app 0 2\nsave app 0 1\ntap @chain_ok\nwait 0.5\ntree\n"
        "tap @menu_attendance_day_0\ntap @menu_attendance_day_1\nsave app 0 2\nsave app 0 1\n"
        "tap @menu_attendance_close\nwait 0.5\ntree\n";
    ASSERT_EQ(launch(entry, european(kNextDay)), 0) << errors << all();
    expectInOrder({kLogo, kTitle, kMenu});
    EXPECT_EQ(indexOf(kGate), lines.size()) << all();
    EXPECT_EQ(indexOf(kStory), lines.size()) << all();
    std::vector<printed_trees::Tree> shown = trees();
    ASSERT_EQ(shown.size(), 3u) << printed;
    EXPECT_TRUE(printed_trees::shows(shown[0], "chain_upend")) << printed;
    EXPECT_FALSE(printed_trees::shows(shown[0], "menu_attendance_day_0")) << printed;
    EXPECT_FALSE(printed_trees::shows(shown[1], "chain_upend")) << printed;
    EXPECT_TRUE(printed_trees::shows(shown[1], "menu_attendance_day_0")) << printed;
    EXPECT_TRUE(printed_trees::shows(shown[1], "menu_attendance_day_1")) << printed;
    EXPECT_FALSE(printed_trees::shows(shown[1], "menu_attendance_day_2")) << printed;
    EXPECT_FALSE(printed_trees::shows(shown[2], "menu_attendance_day_0")) << printed;
    // The calendar's first week pays 1000 gold a day.
    const std::string gold = saved("0 2", 1), rubies = saved("0 1", 1);
    EXPECT_EQ(std::stod(gold), std::stod(saved("0 2")) + 2000.0) << all();
    EXPECT_EQ(rubies, saved("0 1")) << all();

    // Later that day neither comes again, and nothing more is paid.
    ASSERT_EQ(launch("wait 4.5\ntap @title_start\nwait 1.5\ntree\nsave app 0 2\nsave app 0 1\n",
                     european(kNextDayLater)),
              0)
        << errors << all();
    shown = trees();
    ASSERT_EQ(shown.size(), 1u) << printed;
    EXPECT_FALSE(printed_trees::shows(shown[0], "chain_upend")) << printed;
    EXPECT_FALSE(printed_trees::shows(shown[0], "menu_attendance_day_0")) << printed;
    EXPECT_EQ(saved("0 2"), gold) << all();
    EXPECT_EQ(saved("0 1"), rubies) << all();
}

struct PromotedLaunchTest : FirstLaunchRoadTest {
    void SetUp() override { ASSERT_EQ(played_phone::prepare(writable.path(), {2, {}}), ""); }
    engine_test::TempDir served;
};

TEST_F(PromotedLaunchTest, WithTheMoreGamesCatalogueTheTitleLeadsToItAndTheCrossListIsOffThatRun) {
    served_promotions::writeMoreCatalogue(served, 12, 100);
    served_promotions::writeCrossList(served, {{"cross_a", "com.other.a"}});
    ASSERT_EQ(launch("wait 4.5\ntap @title_start\nwait 1\ntap @more_start\nwait 1.5\ntree\n",
                     [&](HostOptions& options) {
                         options.moreDir = served.path();
                         options.crossDir = served.path();
                         options.promotionImages = "png";
                     }),
              0)
        << errors << all();
    expectInOrder({kLogo, kTitle, "tap @title_start", kMore, "tap @more_start", kMenu});
    EXPECT_EQ(indexOf(kStory), lines.size()) << all();
    const std::vector<printed_trees::Tree> shown = trees();
    ASSERT_EQ(shown.size(), 1u) << printed;
    EXPECT_FALSE(printed_trees::shows(shown[0], "chain_cross")) << printed;
}

TEST_F(PromotedLaunchTest, WithOnlyTheCrossListTheMenuOpensWithItsPopUp) {
    served_promotions::writeCrossList(served, {{"cross_a", "com.other.a"}});
    ASSERT_EQ(launch("wait 4.5\ntap @title_start\nwait 1.5\ntree\ntap @chain_cross_close\nwait 0.5\ntree\n",
                     [&](HostOptions& options) {
                         options.crossDir = served.path();
                         options.promotionImages = "png";
                     }),
              0)
        << errors << all();
    expectInOrder({kLogo, kTitle, "tap @title_start", kMenu});
    EXPECT_EQ(indexOf(kMore), lines.size()) << all();
    const std::vector<printed_trees::Tree> shown = trees();
    ASSERT_EQ(shown.size(), 2u) << printed;
    EXPECT_TRUE(printed_trees::shows(shown[0], "chain_cross")) << printed;
    EXPECT_FALSE(printed_trees::shows(shown[1], "chain_cross")) << printed;
}

}  // namespace
}  // namespace host
