#include "platform/network/http_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "local_http_server.h"
#include "platform/engine/director.h"
#include "platform/engine/scheduler.h"
#include "platform/network/http_request.h"
#include "platform/network/http_response.h"

namespace network {
namespace {

using namespace std::chrono_literals;
using test_server::ClosedPort;
using test_server::LocalHttpServer;
using test_server::Reply;
using test_server::SeenRequest;
using Clock = std::chrono::steady_clock;
using Type = HttpRequest::Type;

constexpr float kFrame = 1.0f / 60.0f;
const char* const kForm = "application/x-www-form-urlencoded";

// Counts live requests, so a test sees the client let go of every one it held.
class CountedRequest : public HttpRequest {
public:
    static inline int alive = 0;
    CountedRequest() { ++alive; }
    ~CountedRequest() override { --alive; }
};

// What one callback saw.
struct Outcome {
    int calls = 0;
    bool succeed = false;
    long code = 0;
    std::string body;
    std::string header;
    std::string error;
    std::string tag;
    std::thread::id thread;
};

HttpRequest* makeRequest(Type type, const std::string& url, Outcome* outcome, std::vector<std::string>* order = nullptr) {
    auto* request = engine::createAutoreleased<CountedRequest>();
    request->setRequestType(type);
    request->setUrl(url);
    request->setResponseCallback([outcome, order](HttpClient*, HttpResponse* response) {
        ++outcome->calls;
        outcome->succeed = response->isSucceed();
        outcome->code = response->getResponseCode();
        outcome->body = response->getResponseDataString();
        outcome->header.assign(response->getResponseHeader()->begin(), response->getResponseHeader()->end());
        outcome->error = response->getErrorBuffer();
        outcome->tag = response->getHttpRequest()->getTag();
        outcome->thread = std::this_thread::get_id();
        if (order) order->push_back(outcome->tag);
    });
    return request;
}

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override { CountedRequest::alive = 0; }
    void TearDown() override {
        HttpClient::destroyInstance();
        engine::Director::getInstance()->end();
        EXPECT_EQ(CountedRequest::alive, 0);
    }

    static HttpClient* client() { return HttpClient::getInstance(); }

    // Runs frames until `done`, bounded by wall time.
    static bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
        const auto deadline = Clock::now() + limit;
        while (!done()) {
            if (Clock::now() >= deadline) return false;
            engine::Director::getInstance()->mainLoop(kFrame);
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }
    static void pumpFrames(int frames) {
        for (int i = 0; i < frames; ++i) {
            engine::Director::getInstance()->mainLoop(kFrame);
            std::this_thread::sleep_for(1ms);
        }
    }
    // Waits, without running frames, until the worker has handed `count` completions over.
    static bool waitForPostedCompletions(size_t count) {
        engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
        const auto deadline = Clock::now() + 10s;
        while (scheduler->pendingMainThreadFunctions() < count) {
            if (Clock::now() >= deadline) return false;
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }
};

TEST_F(HttpClientTest, FormPostReachesTheServerAndTheReplyArrivesOnTheMainThread) {
    LocalHttpServer server([](const SeenRequest&) { return Reply{200, "welcome", "text/plain"}; });
    ASSERT_TRUE(server.ok());

    Outcome outcome;
    int marker = 0;
    HttpRequest* request = makeRequest(Type::POST, server.url("/login?x=1"), &outcome);
    const std::string form = "idx=abc&gameid=1221";
    request->setRequestData(form.data(), form.size());
    request->setHeaders({"X-Game: 7"});
    request->setTag("login");
    request->setUserData(&marker);
    client()->send(request);
    EXPECT_EQ(outcome.calls, 0);  // never from inside send: only a later frame delivers
    // The transfer uses what the request said when it was sent.
    request->setUrl("http://127.0.0.1:1/elsewhere");
    request->setRequestData("changed", 7);
    engine::ReleasePool::instance().drain();  // the client's reference is the only one left

    ASSERT_TRUE(pumpUntil([&] { return outcome.calls > 0; }));
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_EQ(outcome.thread, std::this_thread::get_id());
    EXPECT_TRUE(outcome.succeed);
    EXPECT_EQ(outcome.code, 200);
    EXPECT_EQ(outcome.body, "welcome");
    EXPECT_NE(outcome.header.find("Content-Type: text/plain"), std::string::npos);
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.tag, "login");

    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].target, "/login?x=1");
    EXPECT_EQ(seen[0].body, form);
    EXPECT_EQ(seen[0].header("content-type"), kForm);
    EXPECT_EQ(seen[0].header("x-game"), "7");
    EXPECT_EQ(seen[0].header("expect"), "");

    pumpFrames(2);
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_EQ(client()->getPendingRequestCount(), 0u);
    EXPECT_EQ(CountedRequest::alive, 0);
}

TEST_F(HttpClientTest, MethodsCarryTheirBodiesAndCompleteInOrder) {
    struct Case {
        const char* tag;
        Type type;
        std::string body;
        std::vector<std::string> headers;
        const char* method;
        std::string bodySeen;
        std::string contentType;
    };
    const std::vector<Case> cases = {
        {"get", Type::GET, "ignored=1", {}, "GET", "", ""},
        {"empty post", Type::POST, "", {}, "POST", "", kForm},
        {"put", Type::PUT, "a=1", {}, "PUT", "a=1", kForm},
        {"delete", Type::DELETE, "", {}, "DELETE", "", ""},
        {"delete with body", Type::DELETE, "id=3", {}, "DELETE", "id=3", kForm},
        {"json post", Type::POST, "{}", {"content-type: application/json"}, "POST", "{}", "application/json"},
    };
    LocalHttpServer server([](const SeenRequest& seen) { return Reply{200, seen.method}; },
                           static_cast<int>(cases.size()));
    ASSERT_TRUE(server.ok());

    std::vector<Outcome> outcomes(cases.size());
    std::vector<std::string> order;
    for (size_t i = 0; i < cases.size(); ++i) {
        HttpRequest* request = makeRequest(cases[i].type, server.url("/item/" + std::to_string(i)), &outcomes[i], &order);
        request->setTag(cases[i].tag);
        request->setRequestData(cases[i].body.data(), cases[i].body.size());
        request->setHeaders(cases[i].headers);
        client()->send(request);
    }
    ASSERT_TRUE(pumpUntil([&] { return order.size() == cases.size(); }));

    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].tag);
        EXPECT_EQ(order[i], cases[i].tag);
        EXPECT_TRUE(outcomes[i].succeed);
        EXPECT_EQ(outcomes[i].body, cases[i].method);
        EXPECT_EQ(seen[i].method, cases[i].method);
        EXPECT_EQ(seen[i].target, "/item/" + std::to_string(i));
        EXPECT_EQ(seen[i].body, cases[i].bodySeen);
        EXPECT_EQ(seen[i].header("content-type"), cases[i].contentType);
        EXPECT_LE(seen[i].contentTypeCount, 1u);
    }
}

TEST_F(HttpClientTest, StatusBelow400IsSuccess) {
    struct Case {
        int status;
        bool succeed;
    };
    const std::vector<Case> cases = {{200, true}, {201, true}, {204, true}, {302, true}, {404, false}, {500, false}};
    LocalHttpServer server(
        [](const SeenRequest& seen) {
            const int status = std::stoi(seen.target.substr(1));
            return Reply{status, status == 204 ? "" : "status " + std::to_string(status)};
        },
        static_cast<int>(cases.size()));
    ASSERT_TRUE(server.ok());

    std::vector<Outcome> outcomes(cases.size());
    for (size_t i = 0; i < cases.size(); ++i)
        client()->send(makeRequest(Type::GET, server.url("/" + std::to_string(cases[i].status)), &outcomes[i]));
    ASSERT_TRUE(pumpUntil([&] { return outcomes.back().calls > 0; }));

    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].status);
        EXPECT_EQ(outcomes[i].calls, 1);
        EXPECT_EQ(outcomes[i].code, cases[i].status);
        EXPECT_EQ(outcomes[i].succeed, cases[i].succeed);
        // The body arrives whatever the status; a failure always says why.
        EXPECT_EQ(outcomes[i].body, cases[i].status == 204 ? "" : "status " + std::to_string(cases[i].status));
        EXPECT_EQ(outcomes[i].error.empty(), cases[i].succeed);
    }
}

TEST_F(HttpClientTest, FailedTransfersReportNoStatusAndAnError) {
    ClosedPort closed;
    ASSERT_NE(closed.port(), 0);
    const std::string port = std::to_string(closed.port());
    const std::vector<std::string> urls = {
        "http://127.0.0.1:" + port + "/refused",
        "",
        "http://",
        "http://127.0.0.1:99999/",
        "ftp://127.0.0.1:" + port + "/file",
        "file:///etc/hostname",
    };

    std::vector<Outcome> outcomes(urls.size());
    for (size_t i = 0; i < urls.size(); ++i) client()->send(makeRequest(Type::GET, urls[i], &outcomes[i]));
    ASSERT_TRUE(pumpUntil([&] { return outcomes.back().calls > 0; }));

    for (size_t i = 0; i < urls.size(); ++i) {
        SCOPED_TRACE(urls[i]);
        EXPECT_EQ(outcomes[i].calls, 1);
        EXPECT_FALSE(outcomes[i].succeed);
        EXPECT_EQ(outcomes[i].code, -1);
        EXPECT_FALSE(outcomes[i].error.empty());
        EXPECT_EQ(outcomes[i].body, "");
    }
}

TEST_F(HttpClientTest, ReadTimeOutEndsARequestTheServerNeverAnswers) {
    auto server = LocalHttpServer::silent();
    ASSERT_TRUE(server.ok());
    client()->setTimeoutForRead(1);

    Outcome outcome;
    const auto start = Clock::now();
    client()->send(makeRequest(Type::GET, server.url("/slow"), &outcome));
    ASSERT_TRUE(pumpUntil([&] { return outcome.calls > 0; }));
    const auto elapsed = Clock::now() - start;

    EXPECT_GE(elapsed, 900ms);
    EXPECT_LT(elapsed, 6s);
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_FALSE(outcome.succeed);
    EXPECT_EQ(outcome.code, -1);
    EXPECT_FALSE(outcome.error.empty());
}

TEST_F(HttpClientTest, LargeBodiesTravelWhole) {
    auto pattern = [](size_t size, unsigned seed) {
        std::string text(size, '\0');
        for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>((i * 131 + seed) % 251);
        return text;
    };
    const std::string upload = pattern(3u << 20, 7);
    const std::string download = pattern(8u << 20, 3);
    LocalHttpServer server([&](const SeenRequest&) { return Reply{200, download, "application/octet-stream"}; });
    ASSERT_TRUE(server.ok());

    Outcome outcome;
    HttpRequest* request = makeRequest(Type::POST, server.url("/upload"), &outcome);
    request->setRequestData(upload.data(), upload.size());
    client()->send(request);
    ASSERT_TRUE(pumpUntil([&] { return outcome.calls > 0; }, 30s));

    EXPECT_TRUE(outcome.succeed) << outcome.error;
    EXPECT_TRUE(outcome.body == download) << "received " << outcome.body.size() << " bytes";
    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].body == upload) << "server received " << seen[0].body.size() << " bytes";
    EXPECT_EQ(seen[0].header("expect"), "");
}

// Both ways of shutting the client down must leave nothing behind.
enum class Stop { DirectorEnd, DestroyInstance };

class HttpClientStopTest : public HttpClientTest, public ::testing::WithParamInterface<Stop> {
protected:
    void stop() {
        if (GetParam() == Stop::DirectorEnd)
            engine::Director::getInstance()->end();
        else
            HttpClient::destroyInstance();
    }
    // After a stop the client (or a new one) serves requests again.
    void expectServesAgain() {
        LocalHttpServer server([](const SeenRequest&) { return Reply{200, "again"}; });
        ASSERT_TRUE(server.ok());
        Outcome outcome;
        client()->send(makeRequest(Type::GET, server.url("/"), &outcome));
        ASSERT_TRUE(pumpUntil([&] { return outcome.calls > 0; }));
        EXPECT_EQ(outcome.body, "again");
    }
};

TEST_P(HttpClientStopTest, StoppingAbortsTheRunningTransferAndDropsTheQueue) {
    auto server = LocalHttpServer::silent();
    ASSERT_TRUE(server.ok());

    std::vector<Outcome> outcomes(3);
    for (Outcome& outcome : outcomes) client()->send(makeRequest(Type::GET, server.url("/hang"), &outcome));
    ASSERT_TRUE(pumpUntil([&] { return server.requests().size() == 1; }));
    ASSERT_EQ(CountedRequest::alive, 3);

    const auto start = Clock::now();
    stop();
    EXPECT_LT(Clock::now() - start, 100ms);  // woken at once, not at the next progress tick
    engine::ReleasePool::instance().drain();
    EXPECT_EQ(CountedRequest::alive, 0);

    pumpFrames(10);
    for (const Outcome& outcome : outcomes) EXPECT_EQ(outcome.calls, 0);
    EXPECT_EQ(server.connectionsAccepted(), 1);
    expectServesAgain();
}

TEST_P(HttpClientStopTest, StoppingDropsCompletionsNotYetDelivered) {
    LocalHttpServer server([](const SeenRequest&) { return Reply{200, "late"}; });
    ASSERT_TRUE(server.ok());

    Outcome outcome;
    client()->send(makeRequest(Type::GET, server.url("/"), &outcome));
    engine::ReleasePool::instance().drain();
    ASSERT_TRUE(waitForPostedCompletions(1));

    stop();
    EXPECT_EQ(CountedRequest::alive, 0);
    pumpFrames(3);  // a completion still queued after destroyInstance must find nothing to do
    EXPECT_EQ(outcome.calls, 0);
    expectServesAgain();
}

INSTANTIATE_TEST_SUITE_P(Stops, HttpClientStopTest, ::testing::Values(Stop::DirectorEnd, Stop::DestroyInstance),
                         [](const auto& info) {
                             return info.param == Stop::DirectorEnd ? std::string("DirectorEnd")
                                                                    : std::string("DestroyInstance");
                         });

}  // namespace
}  // namespace network

namespace network {
namespace {

// A stand-in that keeps each request with its reply, answering when the test says.
struct HeldRequests {
    struct Held {
        std::string url;
        std::string body;
        HttpClient::StandInReply reply;
    };
    std::vector<Held> held;
    HttpClient::StandIn standIn() {
        return [this](const HttpRequest& request, HttpClient::StandInReply reply) {
            held.push_back({request.getUrl(),
                            std::string(request.getRequestData(), request.getRequestDataSize()), std::move(reply)});
        };
    }
};

StandInAnswer answer(bool transferred, long status, const std::string& body) {
    return {transferred, status, std::vector<char>(body.begin(), body.end()), ""};
}

TEST_F(HttpClientTest, AStandInAnswersInPlaceOfTheNetworkInALaterFrame) {
    LocalHttpServer server([](const SeenRequest&) { return Reply{200, "from the network", "text/plain"}; });
    ASSERT_TRUE(server.ok());
    HeldRequests stand;
    client()->setStandIn(stand.standIn());

    const struct {
        StandInAnswer given;
        bool succeed;
        long code;
        const char* error;
    } cases[] = {
        {answer(true, 200, "25"), true, 200, ""},
        {answer(true, 500, "busy"), false, 500, "HTTP status 500"},
        {answer(false, 200, ""), false, -1, "no connection"},
        {{false, 0, {}, "timed out"}, false, -1, "timed out"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        stand.held.clear();
        Outcome outcome;
        HttpRequest* request = makeRequest(Type::POST, server.url("/reward"), &outcome);
        request->setRequestData("idx=abc", 7);
        client()->send(request);
        ASSERT_EQ(stand.held.size(), 1u);
        EXPECT_EQ(stand.held[0].url, server.url("/reward"));
        EXPECT_EQ(stand.held[0].body, "idx=abc");
        pumpFrames(2);
        EXPECT_EQ(outcome.calls, 0) << "held until the stand-in answers";
        stand.held[0].reply(c.given);
        EXPECT_EQ(outcome.calls, 0) << "never from inside the reply";
        stand.held[0].reply(answer(true, 200, "again"));
        pumpFrames(2);
        EXPECT_EQ(outcome.calls, 1);
        EXPECT_EQ(outcome.succeed, c.succeed);
        EXPECT_EQ(outcome.code, c.code);
        EXPECT_EQ(outcome.body, c.succeed ? "25" : std::string(c.given.body.begin(), c.given.body.end()));
        EXPECT_EQ(outcome.error, c.error);
    }
    EXPECT_EQ(server.connectionsAccepted(), 0);
    EXPECT_EQ(client()->getPendingRequestCount(), 0u);
    client()->setStandIn(nullptr);
}

TEST_F(HttpClientTest, AStandInsReplyAfterTheDirectorsEndDoesNothing) {
    HeldRequests stand;
    client()->setStandIn(stand.standIn());
    Outcome outcome;
    client()->send(makeRequest(Type::GET, "https://cdn.example.invalid/list.json", &outcome));
    ASSERT_EQ(stand.held.size(), 1u);
    engine::Director::getInstance()->end();
    EXPECT_EQ(client()->getPendingRequestCount(), 0u);
    HttpClient::destroyInstance();
    // The client is gone and the request released: the late reply must touch neither.
    stand.held[0].reply(answer(true, 200, "late"));
    pumpFrames(2);
    EXPECT_EQ(outcome.calls, 0);
    EXPECT_EQ(CountedRequest::alive, 0);
}

}  // namespace

TEST(HttpClientRedirects, OnlyAnAddressSentOverHttpsKeepsItsRedirectsOnHttps) {
    const struct {
        const char* url;
        bool secure;
    } cases[] = {
        {"https://data.example.test/door", true}, {"HTTPS://data.example.test/door", true},
        {"http://data.example.test/door", false}, {"https:/data.example.test", false},
        {"ftp://data.example.test", false},       {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(HttpClient::redirectsStaySecure(c.url), c.secure) << c.url;
}

}  // namespace network
