// The menu's game-service panel through the host: a sign-in answered by the game service, which
// opens the service pages, and a sign-out.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/host/host_launch.h"
#include "tests/host/played_phone.h"

namespace host {
namespace {

using ServicePanelTest = host_launch::HostLaunchTest;

TEST_F(ServicePanelTest, ASignInAnsweredByTheServiceOpensItsPagesAndASignOutClosesThemAgain) {
    ASSERT_EQ(played_phone::prepare(writable.path(), {2, {}}), "");
    ASSERT_EQ(launch(played_phone::roadToMenu() +
                     "tap @menu_service\nwait 0.5\n"
                     "tap @service_achievements\nwait 0.5\n"
                     "tap @service_sign_in\nwait 0.5\n"
                     "message {\"cmd\": \"googlelogin\", \"ret_code\": \"0\"}\nwait 0.5\n"
                     "tap @service_achievements\nwait 0.5\n"
                     "tap @service_leaderboards\nwait 0.5\n"
                     "tap @service_sign_out\nwait 0.5\n"
                     "message {\"cmd\": \"googlelogout\", \"ret_code\": \"0\"}\nwait 0.5\n"
                     "tap @service_leaderboards\nwait 0.5\n"
                     "tap @service_close\nwait 0.5\n"),
              0)
        << errors;
    EXPECT_EQ(errors, "") << "every named button was found";
    // The command of the first request sent after the first line from `from` on that begins
    // with `line`, before the script's next line; "(none)" when there is none.
    const std::string sent = "java com/velotan/grendmoor/AppActivity.vlPlayGameMessage(\"{\\\"cmd\\\" : \\\"";
    const auto commandAfter = [&](const std::string& line, size_t from) {
        const size_t at = indexOf(line, from);
        const size_t next = std::min(indexOf("tap @", at + 1), indexOf("message ", at + 1));
        const size_t request = indexOf(sent, at);
        if (at >= lines.size() || request >= next) return std::string("(none)");
        const std::string& found = lines[request];
        return found.substr(sent.size(), found.find('\\', sent.size()) - sent.size());
    };
    const size_t signedIn = indexOf("message {\"cmd\": \"googlelogin\"");
    const size_t signedOut = indexOf("message {\"cmd\": \"googlelogout\"");
    ASSERT_LT(signedOut, lines.size()) << all();
    // Signed out, the pages' buttons are dimmed and take no touch.
    EXPECT_EQ(commandAfter("tap @service_achievements", 0), "(none)") << all();
    EXPECT_EQ(commandAfter("tap @service_sign_in", 0), "googlelogin") << all();
    EXPECT_EQ(commandAfter("tap @service_achievements", signedIn), "googleachivement") << all();
    EXPECT_EQ(commandAfter("tap @service_leaderboards", signedIn), "googleleaderboard") << all();
    EXPECT_EQ(commandAfter("tap @service_sign_out", signedIn), "googlelogout") << all();
    EXPECT_EQ(commandAfter("tap @service_leaderboards", signedOut), "(none)") << all();
    EXPECT_LT(indexOf("java com/velotan/util/JniMethods.sendTrackerInfo(\"MENU\", \"SIDEBAR\", \"SELECT\", "
                      "\"SIDE_LEADERBOARDS\", 1L)"),
              signedOut)
        << all();
}

}  // namespace
}  // namespace host
