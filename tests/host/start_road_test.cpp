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

TEST_F(StartRoadTest, AFreshPhoneWalksFromTheLogoAndTheTitleIntoTheMenu) {
    ASSERT_EQ(launch("wait 4.5\ntap @title_start\nwait 1.5\n"), 0) << errors;
    const size_t logo = indexOf(kLogo);
    const size_t title = indexOf(kTitle);
    const size_t tap = indexOf("tap @title_start");
    const size_t menu = indexOf(kMenu);
    EXPECT_LT(logo, title) << all();
    EXPECT_LT(title, tap) << all();
    EXPECT_LT(tap, menu) << all();
    EXPECT_LT(menu, lines.size()) << all();
    EXPECT_LT(indexOf("sound playBackgroundMusic mfx/007.ogg"), tap) << all();
    EXPECT_EQ(indexOf("scene Scene(EventScene)"), lines.size()) << "the sample content has no story event 0";
    EXPECT_EQ(indexOf("scene Scene(MoreScene)"), lines.size()) << all();
}

TEST_F(StartRoadTest, TheTitleIsNotThereToTapBeforeTheLogoHasRunItsTime) {
    // Six ticks of the logo (3 s) are not enough; the seventh brings the title.
    EXPECT_EQ(launch("wait 3.4\ntap @title_start\n"), 2);
    EXPECT_NE(errors.find("script line 2"), std::string::npos) << errors;
    EXPECT_EQ(indexOf(kTitle), lines.size()) << all();
}

}  // namespace
}  // namespace host
