// The menu's exit button and its quit pop-up through the host: Yes ends the app, and with it
// the host's run.

#include <gtest/gtest.h>

#include <string>

#include "tests/host/host_launch.h"
#include "tests/host/played_phone.h"

namespace host {
namespace {

using MenuExitTest = host_launch::HostLaunchTest;

TEST_F(MenuExitTest, YesOnTheQuitPopUpEndsTheHostAndNoLeavesTheMenuRunning) {
    ASSERT_EQ(played_phone::prepare(writable.path(), {2, {}}), "");
    // No first: the menu runs on, and its exit button opens the pop-up again.
    ASSERT_EQ(launch(played_phone::roadToMenu() +
                     "tap @menu_exit\nwait 0.5\ntap @quit_no\nwait 0.5\ntap @menu_exit\nwait 0.5\ntap @quit_yes\n"
                     "wait 1\ntap @menu_exit\n"),
              0)
        << errors;
    EXPECT_EQ(errors, "") << "the lines after the end are not run";
    const size_t yes = indexOf("tap @quit_yes");
    ASSERT_LT(yes, lines.size()) << all();
    EXPECT_EQ(indexOf("tap @quit_no"), indexOf("tap @quit_")) << all();
    EXPECT_EQ(indexOf("tap @menu_exit", yes), lines.size()) << all();
    // The director ends: no scene runs any more, no frame follows, and the host unloads the app.
    EXPECT_LT(indexOf("scene none", yes), lines.size()) << all();
    EXPECT_EQ(indexOf("scene none"), indexOf("scene none", yes)) << "not before the Yes";
    EXPECT_EQ(indexOf("java com/velotan/util/JniMethods.getPayment()", yes), lines.size()) << "the menu's poll stopped";
    // The host says so in the frame of the end, names the first line it did not run (the Yes
    // ends the app during the wait after it), and exits.
    const size_t end = indexOf("app ended", yes);
    ASSERT_LT(end + 1, lines.size()) << all();
    EXPECT_EQ(indexOf("app ended"), end) << all();
    EXPECT_EQ(lines[end + 1], "scene none") << all();
    EXPECT_LT(indexOf("script: line 11 and after not run, the app has ended", end), lines.size()) << all();
    EXPECT_EQ(lines.back(), "library unloaded") << all();
}

}  // namespace
}  // namespace host
