#include <gtest/gtest.h>

#include <string>

#include "host/host_run.h"
#include "tests/host/host_launch.h"

namespace host {
namespace {

using StartRoadTest = host_launch::HostLaunchTest;

constexpr const char* kLogo = "scene Scene(Logo)";
constexpr const char* kTitle = "scene Scene(TitleScene name=title_start)";
constexpr const char* kMenu = "scene Scene(MenuScene)";
constexpr const char* kStory = "scene Scene(EventScene)";

TEST_F(StartRoadTest, AFreshPhoneWalksFromTheLogoAndTheTitleThroughTheFirstStoryIntoTheMenu) {
    ASSERT_EQ(launch("wait 4.5\ntap @title_start\nwait 1\ntap @event_skip\nwait 1.5\n"), 0) << errors;
    const size_t logo = indexOf(kLogo);
    const size_t title = indexOf(kTitle);
    const size_t tap = indexOf("tap @title_start");
    const size_t story = indexOf(kStory);
    const size_t skip = indexOf("tap @event_skip");
    const size_t menu = indexOf(kMenu);
    EXPECT_LT(logo, title) << all();
    EXPECT_LT(title, tap) << all();
    EXPECT_LT(tap, story) << all();
    EXPECT_LT(story, skip) << all();
    EXPECT_LT(skip, menu) << all();
    EXPECT_LT(menu, lines.size()) << all();
    EXPECT_LT(indexOf("sound playBackgroundMusic mfx/007.ogg"), tap) << all();
    EXPECT_EQ(indexOf("scene Scene(MoreScene)"), lines.size()) << all();

    // Seen once, the story does not come again: the next launch goes from the title to the menu.
    ASSERT_EQ(launch("wait 4.5\ntap @title_start\nwait 1.5\n"), 0) << errors;
    EXPECT_LT(indexOf("tap @title_start"), indexOf(kMenu)) << all();
    EXPECT_LT(indexOf(kMenu), lines.size()) << all();
    EXPECT_EQ(indexOf(kStory), lines.size()) << all();
}

TEST_F(StartRoadTest, TheFirstStoryEndsByItselfAfterItsCutsAndTheMenuFollows) {
    // Three cuts of 2.5 s from the end of its entry fade: the launch is over before they are,
    // so the story is not seen yet and the next launch shows it again, to its end.
    ASSERT_EQ(launch("wait 4.5\ntap @title_start\nwait 7.4\n"), 0) << errors;
    EXPECT_LT(indexOf(kStory), lines.size()) << all();
    EXPECT_EQ(indexOf(kMenu), lines.size()) << all();
    ASSERT_EQ(launch("wait 4.5\ntap @title_start\nwait 10\n"), 0) << errors;
    EXPECT_LT(indexOf(kStory), indexOf(kMenu)) << all();
    EXPECT_LT(indexOf(kMenu), lines.size()) << all();
}

TEST_F(StartRoadTest, TheTitleIsNotThereToTapBeforeTheLogoHasRunItsTime) {
    // Six ticks of the logo (3 s) are not enough; the seventh brings the title.
    EXPECT_EQ(launch("wait 3.4\ntap @title_start\n"), 2);
    EXPECT_NE(errors.find("script line 2"), std::string::npos) << errors;
    EXPECT_EQ(indexOf(kTitle), lines.size()) << all();
}

}  // namespace
}  // namespace host
