// The second stage's battle tutorial through the host: a phone that has cleared the first stage
// plays the second by taps on named nodes, and the next launch shows the tutorial done.

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace host
