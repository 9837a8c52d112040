// A two-player battle started with `twoplayer` answering a scripted peer through the host's
// message channel, against the same script in a battle started from stage select.

#include <gtest/gtest.h>

#include <string>

#include "tests/host/host_launch.h"
#include "tests/host/played_phone.h"

namespace host {
namespace {

constexpr int kQuestIndex = 2;

// A peer command as the Java side hands it to the channel: an "onmessage" event.
std::string peer(const std::string& payload) {
    std::string escaped;
    for (char c : payload) {
        if (c == '"' || c == '\\') escaped += '\\';
        escaped += c;
    }
    return "message {\"cmd\":\"onmessage\",\"rmsg\":\"" + escaped + "\"}\n";
}
std::string room(const std::string& event) {
    return "message {\"cmd\":\"onsetdata\",\"rmsg\":\"{\\\"setdatacom\\\":\\\"" + event + "\\\"}\"}\n";
}

// The peer's script in a running battle (the tower-open pop-up of a first battle closed): a
// ping, turns with a replay and an out-of-order one, malformed payloads, then a pause.
std::string peerScript() {
    return "wait 2\nkey back\n" + peer(R"({"cmd":"ping"})") + peer(R"({"cmd":"mg_trnd","ki":1,"ti":1})") +
           peer(R"({"cmd":"mg_trnd","ki":1,"ti":1})") + peer(R"({"cmd":"mg_trnd","ki":1,"ti":3})") +
           peer(R"({"cmd":"mg_trnd","ki":1,"ti":2})") + peer("not json") + peer(R"({"cmd":"mg_end"})") +
           peer(R"({"cmd":"mg_end","result":"0"})") + peer(R"({"cmd":7})") + "wait 0.2\n" +
           peer(R"({"cmd":"mg_pas"})") + peer(R"({"cmd":"mg_res"})") + "wait 1\n";
}

struct TwoPlayerScript : host_launch::HostLaunchTest {
    void SetUp() override { ASSERT_EQ(played_phone::prepare(writable.path(), {kQuestIndex, {}}), ""); }

    // Lines from `from` up to `to` holding `text`.
    int countHolding(const std::string& text, size_t from = 0, size_t to = std::string::npos) const {
        int n = 0;
        for (size_t i = from; i < lines.size() && i < to; ++i) n += lines[i].find(text) != std::string::npos;
        return n;
    }
    // The replies sent to the peer with that inner command.
    int replies(const std::string& name) const {
        int n = 0;
        for (const std::string& line : lines)
            n += line.find("vlPlayGameMessage") != std::string::npos && line.find("sndmsg") != std::string::npos &&
                 line.find(name) != std::string::npos;
        return n;
    }
};

TEST_F(TwoPlayerScript, ABattleStartedTwoPlayerAnswersItsPeerAndCreditsOneWin) {
    const std::string script = played_phone::roadToMenu() + "save win\ntwoplayer 2 0\n" + peerScript() +
                               // Still paused with the resume queued: the pause pop-up is there.
                               "tap @pause_continue\nwait 0.2\n" + peer(R"({"cmd":"mg_end","result":0})") +
                               "wait 1\n" + peer(R"({"cmd":"mg_end","result":1})") + peer(R"({"cmd":"mg_pas"})") +
                               room("oppout") + "wait 0.2\nsave win\n" +
                               // The leave's message goes to the menu; a second battle (no tower-open
                               // pop-up any more), which the opponent leaves during play, twice.
                               "tap @play_message_pop_ok\nwait 2\ntwoplayer 2 0\nwait 2\n" + room("oppout") +
                               "wait 0.2\nsave win\n" + room("oppout") + "wait 0.2\nsave win\n";
    ASSERT_EQ(launch(script), 0) << errors << all();
    EXPECT_EQ(replies("pingack"), 1) << all();
    EXPECT_EQ(replies("mg_trnd_a"), 2) << all();
    EXPECT_EQ(replies(""), 3);
    const size_t second = indexOf("twoplayer 2 0", indexOf("twoplayer 2 0") + 1);
    ASSERT_LT(second, lines.size());
    EXPECT_LT(indexOf("scene Scene(MenuScene)", indexOf("twoplayer 2 0")), second);
    // The late messages after the peer's end changed nothing; the second battle's leave is one
    // saved and synced win.
    EXPECT_EQ(countHolding("save win = 0", 0, second), 2);
    EXPECT_EQ(countHolding("changejavadata", 0, second), 0);
    EXPECT_EQ(countHolding("save win = 1", second), 2);
    EXPECT_EQ(countHolding("changejavadata", second), 1);
}

TEST_F(TwoPlayerScript, ABattleFromStageSelectTakesNoPeerMessage) {
    const std::string script = played_phone::roadToBattle(2, 0, kQuestIndex) + peerScript() +
                               peer(R"({"cmd":"mg_end","result":0})") + peer(R"({"cmd":"mg_gvup"})") + room("oppout") +
                               "wait 1\nsave win\n";
    ASSERT_EQ(launch(script), 0) << errors << all();
    const size_t battle = indexOf("scene Scene(PlayScene)");
    ASSERT_LT(battle, lines.size());
    EXPECT_EQ(replies(""), 0);
    EXPECT_EQ(countHolding("changejavadata", battle), 0);
    EXPECT_TRUE(saw("save win = 0"));
    // No pause held, no end: the battle plays on and still takes the player's own pause.
    EXPECT_EQ(countHolding("scene ", battle + 1), 0) << all();
    EXPECT_EQ(launch(script + "tap @pause\nwait 0.2\ntap @pause_continue\n"), 0) << errors;
}

}  // namespace
}  // namespace host
