// The second stage's battle tutorial through the host: a phone that has cleared the first stage
// plays the second by taps on named nodes, and the next launch shows the tutorial done. With hero
// 5 equipped on the upgrade screen first, the tutorial goes on to build that hero.

#include <gtest/gtest.h>

#include <string>

#include "app/save_data.h"
#include "platform/engine/file_utils.h"

#include "tests/host/host_launch.h"
#include "tests/host/played_phone.h"
#include "tests/host/printed_trees.h"

namespace host {
namespace {

using printed_trees::shows;
using printed_trees::treesOf;

// The phone has cleared the first stage: the second is the map's cursor.
constexpr int kQuestIndex = 1;

// Into the second stage on easy.
const std::string kRoadToTheStage = played_phone::roadToBattle(1, 0, kQuestIndex) + "wait 2\n";
// Back closes the tower-open pop-up of the phone's first battle.
const std::string kRoadToTheTutorial = kRoadToTheStage + "key back\n";

// The tutorial's steps, each a tap inside the hole it shows: the blocked hero base (the last
// base button) and its stone removal, the first tower base and its archer, the 2 s wait, the
// archer and its upgrade, the wave call. Without hero 5 equipped the tutorial ends there.
const char* const kTutorialTaps =
    "tap @base_1\n"  // outside every hole: swallowed
    "tap @base_9\ntap @ring_0\ntap @ring_0\n"
    "tap @base_0\ntap @ring_0\ntap @ring_0\n"
    "wait 2.5\n"
    "tap @tower_0\ntap @ring_0\ntap @ring_0\n"
    "tap @wave_0\ntap @wave_0\n";

struct BattleTutorialRoad : host_launch::HostLaunchTest {
    void SetUp() override {
        played_phone::PlayedBefore played;
        played.questIndex = kQuestIndex;
        played.secondBattleTutorialDone = false;
        ASSERT_EQ(played_phone::prepare(writable.path(), played), "");
    }
    // Lines from `from` up to `to` that begin with `text`.
    size_t count(const std::string& text, size_t from, size_t to) const {
        size_t n = 0;
        for (size_t i = from; i < lines.size() && i < to; ++i) n += lines[i].rfind(text, 0) == 0;
        return n;
    }
};

TEST_F(BattleTutorialRoad, TheSecondStageTeachesItsStepsOnceByTaps) {
    ASSERT_EQ(launch(kRoadToTheTutorial + "tree\nsave app 8 4\n" + kTutorialTaps + "wait 1\ntree\nsave app 8 4\n"), 0)
        << errors;
    const auto trees = treesOf(printed);
    ASSERT_EQ(trees.size(), 2u) << printed;
    EXPECT_TRUE(shows(trees[0], "blackback")) << "the cover is up at the start";
    EXPECT_TRUE(shows(trees[0], "skip"));
    EXPECT_FALSE(shows(trees[1], "blackback")) << "the cover is gone after the wave call";
    EXPECT_TRUE(saw("save app 8 4 = 0")) << all();
    EXPECT_TRUE(saw("save app 8 4 = 1")) << all();

    const std::string touchSound = "sound playEffect mfx/tower_base_touch_mainmenu_stage_select.wav";
    const size_t swallowed = indexOf("tap @base_1");
    const size_t heroBase = indexOf("tap @base_9");
    ASSERT_LT(heroBase, lines.size()) << all();
    EXPECT_EQ(count(touchSound, swallowed, heroBase), 0u) << "a tap outside the holes reaches no base";
    EXPECT_EQ(count(touchSound, heroBase, indexOf("tap @ring_0", heroBase)), 1u) << all();
    // The stone removal, the archer and its upgrade bought, the wave called.
    EXPECT_EQ(count("sound playEffect mfx/tower_build_basebuild_upgrade_start.wav", heroBase, lines.size()), 3u)
        << all();
    EXPECT_EQ(count("sound playEffect mfx/wave_start.wav", heroBase, lines.size()), 1u) << all();

    // The next launch: the same stage plays without the guide.
    ASSERT_EQ(launch(kRoadToTheStage + "tree\nsave app 8 4\n"), 0) << errors;
    const auto again = treesOf(printed);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_FALSE(shows(again[0], "blackback"));
    EXPECT_TRUE(saw("save app 8 4 = 1")) << all();
}

// The hero-tower tab on the upgrade screen (its button shares its name with the skill tab's: the
// first tap shows the skill tab, whose own button then hides). A new game owns hero 5 and equips
// none: hero 2 bought, which fills the first slot, then hero 5 equipped into the second; back to
// the menu.
const char* const kHeroFiveInTheSecondSlot =
    "until @menu_upgrade\ntap @menu_upgrade\nuntil @k_skillTapOff\ntap @k_skillTapOff\ntap @k_skillTapOff\n"
    "tap @upgrade_hero_2\ntap @upgrade_hero_unlock\nexpect save 3 2 1\nexpect save 4 0 2\n"
    "tap @upgrade_hero_5\nexpect save 3 5 1\nexpect save 4 1 -1\n"
    "tap @upgrade_hero_equip\nexpect save 4 1 5\n"
    "tap @upgrade_back\nuntil scene MenuScene\nuntil @menu_cursor\n";

// After the wave call: free play until the stone of the hero base is gone (the tutorial looks
// once a second), then the paused step on the freed base, and the ring's slot holding hero 5.
const char* const kHeroTaps =
    "until @blackback 120\n"
    "tap @base_9\n"
    "tap @ring_0\n"  // hero 2's slot: outside the hole, swallowed
    "tap @ring_1\ntap @ring_1\n"
    "until @tower_9 10\nexpect save 8 4 1\nwait 1\ntree\n";

TEST_F(BattleTutorialRoad, HeroFiveEquippedOnTheUpgradeScreenIsBuiltByTheTutorialsLastSteps) {
    ASSERT_EQ(played_phone::changeSave(writable.path(),
                                       [](SaveData& save) {
                                           save.setAppData(SaveData::kWallet, 1, 5000.0f);
                                           save.setAppData(SaveData::kWallet, 2, 50000.0f);
                                       }),
              "");
    const std::string road = played_phone::roadToMenu() + kHeroFiveInTheSecondSlot +
                             played_phone::menuToBattle(1, 0, kQuestIndex) + "wait 2\nkey back\n";
    ASSERT_EQ(launch(road + "expect save 8 4 0\n" + kTutorialTaps + kHeroTaps), 0) << errors << all();
    const auto trees = treesOf(printed);
    ASSERT_EQ(trees.size(), 1u) << printed;
    EXPECT_FALSE(shows(trees[0], "blackback")) << "the cover is gone once the hero stands";

    const std::string selectSound = "sound playEffect mfx/tower_select_upgrade_btn_tab.wav";
    const std::string buildSound = "sound playEffect mfx/tower_build_basebuild_upgrade_start.wav";
    const size_t waveCall = indexOf("sound playEffect mfx/wave_start.wav");
    const size_t otherSlot = indexOf("tap @ring_0", indexOf("until @blackback", waveCall));
    const size_t heroSlot = indexOf("tap @ring_1", otherSlot);
    ASSERT_LT(heroSlot, lines.size()) << all();
    // The gold is topped up to hero 5's own price, which its build then takes whole.
    EXPECT_LT(indexOf("battle: gold 200", waveCall), otherSlot) << all();
    EXPECT_EQ(count(selectSound, otherSlot, heroSlot), 0u) << "hero 2's slot lies outside the hole" << all();
    EXPECT_EQ(count(buildSound, heroSlot, lines.size()), 1u) << all();
    EXPECT_LT(indexOf("battle: gold 0", heroSlot), indexOf("until @tower_9", heroSlot)) << all();

    const engine::ValueMap settings =
        engine::FileUtils::getInstance()->getValueMapFromFile(writable.path() + "settings.plist");
    const auto done = settings.find("TTRLCND4");
    ASSERT_NE(done, settings.end());
    EXPECT_TRUE(done->second.asBool());

    // The next launch: the same stage plays without the guide.
    ASSERT_EQ(launch(kRoadToTheStage + "expect save 8 4 1\ntree\n"), 0) << errors;
    const auto again = treesOf(printed);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_FALSE(shows(again[0], "blackback"));
}

}  // namespace
}  // namespace host
