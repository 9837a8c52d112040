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
    EXPECT_EQ(lines.back(), "library unloaded") << all();
}

}  // namespace
}  // namespace host
