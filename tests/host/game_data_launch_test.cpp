// The game-data server's stand-in through the host, from start-up: the menu's user-id button
// asks for the door gift, and the answer the script or the answer file gives is what the app
// grants; no request leaves the host.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "tests/host/host_launch.h"
#include "tests/host/played_phone.h"

namespace host {
namespace {

// The option panel's user-id button asks the server for the door gift.
constexpr const char* kAskForTheGift = "tap @menu_option\nwait 0.5\ntap @option_uuid\nwait 0.5\n";
constexpr const char* kDoorRequest = "server: door request idx=";

struct GameDataLaunchTest : host_launch::HostLaunchTest {
    // A phone that has played before, its save new but for the tutorials and the quest index:
    // 30 rubies.
    void playedPhone() {
        for (const auto& entry : std::filesystem::directory_iterator(writable.path()))
            std::filesystem::remove_all(entry.path());
        ASSERT_EQ(played_phone::prepare(writable.path(), {2, {}}), "");
    }
};

TEST_F(GameDataLaunchTest, TheDoorGiftIsWhatTheScriptOrTheAnswerFileAnswers) {
    const struct {
        const char* name;
        const char* answerFile;  // empty: none
        const char* scriptAnswer;  // after the request, before the second save line
        const char* rubiesAfter;
        const char* ending;  // how the request ended; "" while it is held
    } cases[] = {
        {"a late answer from the script", "", "server door 25\n", "save app 0 1 = 55", "server: door answer 25"},
        {"an answer the file gave first", "# the first door request\ndoor 7\n", "", "save app 0 1 = 37",
         "server: door answer 7"},
        {"no connection", "", "server door fail\n", "save app 0 1 = 30", "server: door answer fail (no connection)"},
        {"no answer yet: the request is held", "", "", "save app 0 1 = 30", ""},
        {"no answer in the client's time: it times out", "", "wait 60\nserver door 25\n", "save app 0 1 = 30",
         "server: door request timed out"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        playedPhone();
        const std::string answers = std::string(c.answerFile).empty() ? "" : scratch.write("answers.txt", c.answerFile);
        ASSERT_EQ(launch(played_phone::roadToMenu() + "save app 0 1\n" + kAskForTheGift + "wait 1\n" +
                             c.scriptAnswer + "wait 0.5\nsave app 0 1\n",
                         [&](HostOptions& options) { options.serverAnswers = answers; }),
                  0)
            << errors;
        const size_t request = indexOf(kDoorRequest);
        ASSERT_LT(request, lines.size()) << all();
        EXPECT_NE(lines[request].find("&gameid=1221"), std::string::npos) << lines[request];
        EXPECT_EQ(countStarting(kDoorRequest), 1u) << all();
        EXPECT_LT(indexOf("save app 0 1 = 30"), request) << all();
        EXPECT_LT(request, indexOf(c.rubiesAfter, request)) << all();
        if (*c.ending) {
            EXPECT_LT(indexOf(c.ending, request), indexOf(c.rubiesAfter, request)) << all();
        }
        EXPECT_EQ(countStarting("server: door answer") + countStarting("server: door request timed out"),
                  *c.ending ? 1u : 0u)
            << all();
        EXPECT_EQ(countStarting("net: "), 0u) << "nothing else went out: " << all();
        // The grant is in the save on the disk: the next launch reads it.
        ASSERT_EQ(launch("save app 0 1\n"), 0) << errors;
        EXPECT_TRUE(saw(c.rubiesAfter)) << all();
    }
}

TEST_F(GameDataLaunchTest, AnAnswerFileThatDoesNotReadStopsTheHostBeforeTheApp) {
    const std::string answers = scratch.write("answers.txt", "door 5\ncoupons OK\n");
    EXPECT_EQ(launch("wait 1\n", [&](HostOptions& options) { options.serverAnswers = answers; }), 2);
    EXPECT_NE(errors.find("line 2"), std::string::npos) << errors;
    EXPECT_EQ(indexOf("library loaded"), lines.size()) << all();
    EXPECT_EQ(launch("wait 1\n", [&](HostOptions& options) { options.serverAnswers = scratch.path() + "none"; }), 2);
    EXPECT_NE(errors.find("cannot open the server's answers"), std::string::npos) << errors;
}

}  // namespace
}  // namespace host
