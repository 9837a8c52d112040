// The host's network: the game-data server's answers paired with its requests in order, the
// served directories, and the addresses that reach neither.

#include "host/simulated_network.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "host/game_data_server.h"
#include "host/phone.h"
#include "platform/engine/director.h"
#include "platform/network/http_request.h"
#include "platform/network/http_response.h"
#include "tests/platform/engine/file_fixtures.h"

namespace host {
namespace {

using Kind = GameDataServer::Kind;

// What each reply a request was given carried: its body, or "fail".
struct Replies {
    // In the order the replies came; a request still held adds nothing, which is how the tests
    // tell waiting from failing.
    std::vector<std::string> got;
    // The callback keeps a pointer to this object, so a Replies must stay in place for as long as
    // a request given its reply may still be answered.
    network::HttpClient::StandInReply reply() {
        return [this](network::StandInAnswer answer) {
            got.push_back(answer.transferred ? std::string(answer.body.begin(), answer.body.end()) : "fail");
        };
    }
};

// Collects the host's report lines without their prefix, so that tests can compare them word for
// word.
struct SimulatedNetworkTest : ::testing::Test {
    void SetUp() override {
        setReportSink([this](const std::string& line) { lines.push_back(line.substr(line.find(']') + 2)); });
    }
    // The sink points at this fixture and must be gone before the fixture is.
    void TearDown() override { setReportSink(nullptr); }
    std::vector<std::string> lines;
};

// Scheme, host and port play no part and a query is cut off, but the path must match as a whole:
// "/GameReward.aspx/more" and the bare directory have no kind. An address that is only a path
// still counts, while one without a path, or an empty one, gives nullopt.
TEST_F(SimulatedNetworkTest, TheServersRequestsAreKnownByTheirPathsWhateverTheAddress) {
    const struct {
        const char* url;
        std::optional<Kind> kind;
    } cases[] = {
        {"http://gamedata.grendmoor.net:33364/VelotanGameData/GameReward.aspx", Kind::Door},
        {"https://127.0.0.1/VelotanGameData/CouponCheck.aspx?x=1", Kind::Coupon},
        {"https://gamedata.grendmoor.net:33364/VelotanGameData/GameReward.aspx/more", std::nullopt},
        {"https://gamedata.grendmoor.net:33364/VelotanGameData/", std::nullopt},
        {"/VelotanGameData/GameReward.aspx", Kind::Door},
        {"https://gamedata.grendmoor.net", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(GameDataServer::kindOf(c.url), c.kind) << c.url;
}

// Each kind has its own line of waiting answers and held requests, so a coupon request cannot use
// up a door answer. The first door request takes the waiting "25" at once; the second finds
// nothing left and is held beside the coupon request.
TEST_F(SimulatedNetworkTest, AnswersPairWithRequestsOfTheirKindInOrder) {
    GameDataServer server;
    Replies door, coupon;
    // An answer given first waits for its request; a request first is held for its answer.
    server.give(Kind::Door, {false, "25"});
    server.take(Kind::Coupon, "coupon=ABC", coupon.reply());
    server.take(Kind::Door, "idx=1&gameid=1221", door.reply());
    server.take(Kind::Door, "idx=1&gameid=1221", door.reply());
    EXPECT_EQ(door.got, std::vector<std::string>{"25"});
    EXPECT_TRUE(coupon.got.empty());
    EXPECT_EQ(server.heldRequests(Kind::Door), 1u);
    EXPECT_EQ(server.heldRequests(Kind::Coupon), 1u);

    // OKAB goes to the held coupon request and the failure to the held door request. The "3" then
    // finds no request and waits, so it leaves one waiting answer and no third reply.
    server.give(Kind::Coupon, {false, "OKAB"});
    server.give(Kind::Door, {true, ""});
    server.give(Kind::Door, {false, "3"});
    EXPECT_EQ(coupon.got, std::vector<std::string>{"OKAB"});
    EXPECT_EQ(door.got, (std::vector<std::string>{"25", "fail"}));
    EXPECT_EQ(server.heldRequests(Kind::Door), 0u);
    EXPECT_EQ(server.waitingAnswers(Kind::Door), 1u);

    // A request is reported when it is taken, an answer when it is delivered. That is why "door
    // answer 25" follows the first door request though it was given before it, and why the waiting
    // "3" has no line.
    const std::vector<std::string> expected = {
        "server: coupon request coupon=ABC",     "server: door request idx=1&gameid=1221",
        "server: door answer 25",                "server: door request idx=1&gameid=1221",
        "server: coupon answer OKAB",            "server: door answer fail (no connection)",
    };
    EXPECT_EQ(lines, expected);
}

// The limit is the client's own read time-out, counted from when the request was taken. A
// hundredth of a second short of it the request is still held; at exactly the limit it fails. The
// last step relies on the phone's clock standing still between reading start and taking the
// requests.
TEST_F(SimulatedNetworkTest, ARequestHeldPastTheClientsReadTimeOutFailsAndTheNextAnswerWaits) {
    GameDataServer server;
    Replies door, coupon;
    const double start = phoneTime();
    const int timeOut = network::HttpClient::getInstance()->getTimeoutForRead();
    // With a zero time-out the first expire call would ask about a moment before the request was
    // taken and prove nothing.
    ASSERT_GT(timeOut, 0);
    server.take(Kind::Door, "idx=1&gameid=1221", door.reply());
    server.take(Kind::Coupon, "coupon=A", coupon.reply());
    server.expire(start + timeOut - 0.01);
    EXPECT_TRUE(door.got.empty());
    // Answering takes the coupon request off the held ones, so the expire call that follows must
    // not reply to it a second time.
    server.give(Kind::Coupon, {false, "OKAB"});
    server.expire(start + timeOut);
    EXPECT_EQ(door.got, std::vector<std::string>{"fail"});
    EXPECT_EQ(coupon.got, std::vector<std::string>{"OKAB"}) << "answered before its time ran out";
    EXPECT_EQ(lines.back(), "server: door request timed out");
    // The answer that comes too late is the next request's.
    server.give(Kind::Door, {false, "25"});
    // The expired request is no longer held, so the late answer is kept, and the old request's
    // callback is not called again.
    EXPECT_EQ(server.waitingAnswers(Kind::Door), 1u);
    EXPECT_EQ(door.got.size(), 1u);
}

// The first word must be a whole kind, so "doors" does not read. Spaces around the rest are
// dropped and those inside it kept: "  coupon   OK AB  " gives "OK AB". A bare "door" is a
// successful answer with an empty body, unlike "door fail".
TEST_F(SimulatedNetworkTest, AnswerLinesAndFilesReadOrStopAtTheLineThatDoesNot) {
    const struct {
        const char* line;
        bool reads;
        Kind kind;
        bool fails;
        const char* body;
    } cases[] = {
        {"door 25", true, Kind::Door, false, "25"},
        {"  coupon   OK AB  ", true, Kind::Coupon, false, "OK AB"},
        {"door fail", true, Kind::Door, true, ""},
        {"door", true, Kind::Door, false, ""},
        {"doors 25", false, Kind::Door, false, ""},
        {"", false, Kind::Door, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Kind kind = Kind::Door;
        GameDataServer::Answer answer;
        ASSERT_EQ(GameDataServer::readAnswer(c.line, kind, answer), c.reads);
        // For a line that does not read, the last three columns of the table are only fillers.
        if (!c.reads) continue;
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(answer.fails, c.fails);
        EXPECT_EQ(answer.body, c.body);
    }

    GameDataServer server;
    std::istringstream file("# the first two requests\ndoor 5\n\ncoupon ERR02\nhello\ndoor 6\n");
    std::string why;
    EXPECT_FALSE(server.giveAnswers(file, why));
    EXPECT_NE(why.find("line 5"), std::string::npos) << why;
    EXPECT_EQ(server.waitingAnswers(Kind::Door), 1u);
    EXPECT_EQ(server.waitingAnswers(Kind::Coupon), 1u);
}

TEST_F(SimulatedNetworkTest, AServedDirectoryAnswersBySafeFileNamesOnly) {
    engine_test::TempDir first, second, outside;
    // Both directories hold an icon0.png, so the check below shows that the directory served first
    // wins.
    first.write("icon0.png", "first");
    second.write("icon0.png", "second");
    second.write("more.json", "{}");
    outside.write("secret.txt", "no");
    SimulatedNetwork network;
    network.serve(first.path());
    network.serve(second.path());
    // A refused or missing file becomes "none", which keeps it apart from a file that is there but
    // empty.
    const auto served = [&](const std::string& url) {
        const std::optional<std::vector<char>> file = network.servedFile(url);
        return file ? std::string(file->begin(), file->end()) : std::string("none");
    };
    // Only the last part of the path names the file: "/a/icon0.png" is looked up as icon0.png, and
    // "?v=3" is dropped from more.json. A last part that is empty or ".." names no file.
    EXPECT_EQ(served("http://cdn.test/a/icon0.png"), "first");
    EXPECT_EQ(served("https://promotion.host.invalid/more.json?v=3"), "{}");
    EXPECT_EQ(served("http://cdn.test/icon1.png"), "none");
    EXPECT_EQ(served("http://cdn.test/" + outside.path() + "secret.txt/.."), "none");
    EXPECT_EQ(served("http://cdn.test/.."), "none");
    EXPECT_EQ(served("http://cdn.test/"), "none");
}

TEST_F(SimulatedNetworkTest, EveryRequestTheAppSendsStaysInTheHost) {
    engine_test::TempDir served;
    served.write("more.json", "{\"RATE\":100}");
    SimulatedNetwork network;
    network.serve(served.path());
    network.install();
    struct Outcome {
        int calls = 0;
        bool succeed = false;
        std::string body;
    };
    // Sized once, before sending: the callbacks hold references to the elements, which growing the
    // vector would invalidate.
    std::vector<Outcome> outcomes(4);
    const auto send = [&](network::HttpRequest::Type type, const std::string& url, Outcome& outcome) {
        auto* request = new network::HttpRequest();
        request->setRequestType(type);
        request->setUrl(url);
        request->setResponseCallback([&outcome](network::HttpClient*, network::HttpResponse* response) {
            ++outcome.calls;
            outcome.succeed = response->isSucceed();
            outcome.body = response->getResponseDataString();
        });
        network::HttpClient::getInstance()->send(request);
        // Gives up the reference that new made. The callbacks run in later frames, so the client
        // has to hold its own until then.
        request->release();
    };
    using Type = network::HttpRequest::Type;
    send(Type::GET, "https://promotion.host.invalid/more.json", outcomes[0]);
    send(Type::GET, "https://www.example.com/index.html", outcomes[1]);
    // The same address goes out twice and differs only in its method: the GET is refused like any
    // unserved address, while the POST is taken as a door request and held.
    send(Type::GET, "http://gamedata.grendmoor.net:33364/VelotanGameData/GameReward.aspx", outcomes[2]);
    send(Type::POST, "http://gamedata.grendmoor.net:33364/VelotanGameData/GameReward.aspx", outcomes[3]);
    for (int frame = 0; frame < 3; ++frame) engine::Director::getInstance()->mainLoop(Phone::kFrameTime);

    EXPECT_TRUE(outcomes[0].succeed);
    EXPECT_EQ(outcomes[0].body, "{\"RATE\":100}");
    EXPECT_EQ(outcomes[1].calls, 1);
    EXPECT_FALSE(outcomes[1].succeed);
    EXPECT_EQ(outcomes[2].calls, 1) << "the server takes only its posts";
    EXPECT_FALSE(outcomes[2].succeed);
    EXPECT_EQ(outcomes[3].calls, 0) << "held for the script's answer";
    network.gameData().give(GameDataServer::Kind::Door, {false, "25"});
    // The answer reaches the app's callback through the client, so a frame has to run after give
    // before the outcome is filled in.
    engine::Director::getInstance()->mainLoop(Phone::kFrameTime);
    EXPECT_TRUE(outcomes[3].succeed);
    EXPECT_EQ(outcomes[3].body, "25");

    // {"RATE":100} is 12 bytes long. The door request line ends in a space because the POST was
    // sent without data.
    const std::vector<std::string> expected = {
        "net: served more.json (12 bytes)",
        "net: GET https://www.example.com/index.html refused, no network",
        "net: GET http://gamedata.grendmoor.net:33364/VelotanGameData/GameReward.aspx refused, no network",
        "server: door request ",
        "server: door answer 25",
    };
    EXPECT_EQ(lines, expected);
    // The installed network is a local object, so it is taken out before it goes out of scope.
    SimulatedNetwork::uninstall();
    engine::Director::getInstance()->end();
}

}  // namespace
}  // namespace host
