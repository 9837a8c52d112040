// The reward and coupon calls against a real HTTP server on 127.0.0.1.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <json/value.h>

#include "app/app_manager.h"
#include "platform/android/java_handlers.h"
#include "platform/engine/director.h"
#include "platform/network/http_client.h"
#include "tests/app/app_manager_fixture.h"
#include "tests/platform/network/local_http_server.h"

namespace {

using namespace std::chrono_literals;
using network::test_server::ClosedPort;
using network::test_server::LocalHttpServer;
using network::test_server::Reply;
using network::test_server::SeenRequest;

constexpr int64_t kDayMs = 86'400'000;
constexpr int64_t kVipBefore = 4'102'444'800'000;  // a running period (ends in 2100) is extended from its end

// A screen that registers for the end of a request.
struct Screen {
    int calls = 0;
    void done() { ++calls; }
};

LocalHttpServer answering(const std::string& body) {
    return LocalHttpServer([body](const SeenRequest&) { return Reply{200, body, "text/plain"}; });
}

class ServerCallsTest : public app_test::AppManagerTest {
protected:
    void SetUp() override {
        AppManagerTest::SetUp();
        resetState();
    }
    // A fresh save with 10.5 rubies and a set VIP end time, and no request state.
    void resetState() {
        manager->initSaveData();
        manager->saveData->setAppDataHundredths(0, 1, 1050);  // 10.5 rubies
        manager->saveData->setVipEndTime(kVipBefore);
        manager->doorEndCallback = nullptr;
        manager->couponEndCallback = nullptr;
        manager->doorRewardAmount = 0;
        manager->couponCode = "";
        manager->couponTier = -1;
        manager->couponResult = 1;
    }
    void TearDown() override {
        network::HttpClient::getInstance()->cancelAll();
        AppManager::setGameDataServer(AppManager::kGameDataServerScheme, AppManager::kGameDataServerHost,
                                      AppManager::kGameDataServerPort);
        AppManager::setGameDataServerTimeout(AppManager::kGameDataServerTimeoutSeconds);
        AppManagerTest::TearDown();
    }

    void useServerAt(uint16_t port) { AppManager::setGameDataServer("http", "127.0.0.1", port); }

    // Runs frames until every request has had its completion.
    static bool pumpUntilAnswered() {
        network::HttpClient* client = network::HttpClient::getInstance();
        const auto deadline = std::chrono::steady_clock::now() + 15s;
        while (client->getPendingRequestCount() > 0) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            engine::Director::getInstance()->mainLoop(1.0f / 60.0f);
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    int32_t rubyHundredths() const { return manager->saveData->getAppDataHundredths(0, 1); }
    bool slotUsed(int slot) const { return manager->saveData->getAppDataHundredths(14, slot) == 100; }
};

TEST_F(ServerCallsTest, DoorRequestIsAFormPostOfTheEscapedUuidAndTheGameNumber) {
    LocalHttpServer server = answering("0");
    ASSERT_TRUE(server.ok());
    useServerAt(server.port());
    manager->setUUID("ab c&d=\xC3\xA9");
    Screen screen;
    android::JavaHandlers::instance().clearCalls();
    manager->connectDoor(&screen, &Screen::done);
    ASSERT_TRUE(pumpUntilAnswered());

    // The network check is asked on the way, as on the phone.
    bool askedNet = false;
    for (const auto& call : android::JavaHandlers::instance().calls())
        askedNet |= call.className == "com/velotan/util/JniMethods" && call.methodName == "checkNet";
    EXPECT_TRUE(askedNet);

    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].target, "/VelotanGameData/GameReward.aspx");
    EXPECT_EQ(seen[0].body, "idx=ab+c%26d%3D%C3%A9&gameid=1221");
    EXPECT_EQ(seen[0].header("content-type"), "application/x-www-form-urlencoded");
}

TEST_F(ServerCallsTest, DoorAnswerGrantsOnlyAWholeNumberFromOneToTheCap) {
    struct Case {
        const char* answer;
        int32_t granted;  // 0: nothing changes and the callback stays
    };
    const std::string cap = std::to_string(AppManager::kDoorRewardCap);
    const std::string overCap = std::to_string(AppManager::kDoorRewardCap + 1);
    const std::vector<Case> cases = {
        {"25", 25},       {" 25\r\n", 25}, {cap.c_str(), AppManager::kDoorRewardCap},
        {"0", 0},         {"-5", 0},       {overCap.c_str(), 0},
        {"99999999999999999999", 0},       {"12abc", 0},
        {"abc", 0},       {"", 0},         {"+7", 0},
        {"<html>error</html>", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("answer \"") + c.answer + "\"");
        resetState();
        LocalHttpServer server = answering(c.answer);
        ASSERT_TRUE(server.ok());
        useServerAt(server.port());
        const int64_t saveIdx = manager->saveData->getSaveIdx();
        Screen screen;
        manager->connectDoor(&screen, &Screen::done);
        ASSERT_TRUE(pumpUntilAnswered());
        if (c.granted > 0) {
            EXPECT_EQ(rubyHundredths(), (10 + c.granted) * 100);  // the whole part plus the reward
            EXPECT_EQ(manager->doorRewardAmount, c.granted);
            EXPECT_GT(manager->saveData->getSaveIdx(), saveIdx);  // saved
            EXPECT_EQ(screen.calls, 1);
            EXPECT_FALSE(manager->doorEndCallback);
        } else {
            EXPECT_EQ(rubyHundredths(), 1050);
            EXPECT_EQ(manager->doorRewardAmount, 0);
            EXPECT_EQ(manager->saveData->getSaveIdx(), saveIdx);
            EXPECT_EQ(screen.calls, 0);
            EXPECT_TRUE(manager->doorEndCallback);  // still waiting for a reward
        }
    }
}

TEST_F(ServerCallsTest, DoorCallbackRunsOnceAndIsClearedSoALaterRewardCallsNoOne) {
    LocalHttpServer server = answering("25");
    ASSERT_TRUE(server.ok());
    useServerAt(server.port());
    Screen screen;
    manager->connectDoor(&screen, &Screen::done);
    ASSERT_TRUE(pumpUntilAnswered());
    EXPECT_EQ(screen.calls, 1);

    // A second reward arriving for a request sent without a screen.
    manager->connectDoorWith(nullptr);
    ASSERT_TRUE(pumpUntilAnswered());
    EXPECT_EQ(screen.calls, 1);
    EXPECT_EQ(rubyHundredths(), (10 + 50) * 100);
}

TEST_F(ServerCallsTest, ScreenThatClearedItsCallbacksIsNotCalled) {
    LocalHttpServer doorServer = answering("25");
    ASSERT_TRUE(doorServer.ok());
    useServerAt(doorServer.port());
    Screen screen;
    manager->connectDoor(&screen, &Screen::done);
    manager->setVLDoorEndCallback(nullptr, nullptr);  // the screen left before the answer
    ASSERT_TRUE(pumpUntilAnswered());
    EXPECT_EQ(screen.calls, 0);
    EXPECT_EQ(rubyHundredths(), 3500);  // the reward itself is still granted

    LocalHttpServer couponServer = answering("OKAB");
    ASSERT_TRUE(couponServer.ok());
    useServerAt(couponServer.port());
    manager->connectCoupon(&screen, &Screen::done);
    manager->setVLCouponEndCallback(nullptr, nullptr);
    ASSERT_TRUE(pumpUntilAnswered());
    EXPECT_EQ(screen.calls, 0);
    EXPECT_EQ(manager->couponResult, 0);
}

TEST_F(ServerCallsTest, CouponRequestCarriesTheEscapedCode) {
    LocalHttpServer server = answering("ERR01");
    ASSERT_TRUE(server.ok());
    useServerAt(server.port());
    manager->couponCode = "A B&C=1%";
    Screen screen;
    manager->connectCoupon(&screen, &Screen::done);
    ASSERT_TRUE(pumpUntilAnswered());
    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].target, "/VelotanGameData/CouponCheck.aspx");
    EXPECT_EQ(seen[0].body, "coupon=A+B%26C%3D1%25");
}

TEST_F(ServerCallsTest, EachCouponAnswer) {
    struct Case {
        const char* answer;
        int usedSlotBefore;  // -1: every slot free
        int32_t result;
        int32_t tier;
        int32_t rubies;  // added to the whole 10
        int32_t vipDays;
        int markedSlot;  // -1: no slot newly marked
    };
    const std::vector<Case> cases = {
        {"OKAB", -1, 0, 1, 400, 3, 0},
        {"okab", 0, -1, -1, 0, 0, -1},  // slot already used: nothing granted
        {"OKAA", -1, 0, 0, 200, 1, 0},
        {"OKBC", -1, 0, 2, 50, 0, 1},
        {"OkCD", -1, 0, 3, 50, 3, 2},
        {"OKHE", -1, 0, 4, 100, 3, 7},
        {"OKZC", -1, 0, 2, 50, 0, -1},  // no slot: may be granted again and again
        {"OKZC", 0, 0, 2, 50, 0, -1},
        {"OKAZ", -1, 0, -1, 0, 0, 0},   // slot used up, no tier granted
        {"OKIA", -1, 0, 0, 200, 1, -1},  // "I" is beyond the eight slots
        {"OK", -1, 0, -1, 0, 0, -1},
        {"OKA", -1, 0, -1, 0, 0, 0},
        {"ERR01", -1, 1, -1, 0, 0, -1},
        {"ERR02", -1, 2, -1, 0, 0, -1},
        {"ERR03", -1, 3, -1, 0, 0, -1},
        {"ERR04", -1, 4, -1, 0, 0, -1},
        {"ERR98", -1, 98, -1, 0, 0, -1},
        {"err99", -1, 99, -1, 0, 0, -1},
        {"ERR42", -1, 1, -1, 0, 0, -1},
        {"ERR", -1, 1, -1, 0, 0, -1},
        {"ERR9", -1, 1, -1, 0, 0, -1},
        {"E", -1, 1, -1, 0, 0, -1},
        {"", -1, 1, -1, 0, 0, -1},
        {"<html>Server Error</html>", -1, 1, -1, 0, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("answer \"") + c.answer + "\"");
        resetState();
        if (c.usedSlotBefore >= 0) manager->saveData->setAppData(14, c.usedSlotBefore, 1.0f);
        LocalHttpServer server = answering(c.answer);
        ASSERT_TRUE(server.ok());
        useServerAt(server.port());
        manager->couponCode = "CODE1";
        Screen screen;
        manager->connectCoupon(&screen, &Screen::done);
        ASSERT_TRUE(pumpUntilAnswered());

        EXPECT_EQ(manager->couponResult, c.result);
        EXPECT_EQ(manager->couponTier, c.tier);
        EXPECT_EQ(rubyHundredths(), c.rubies ? (10 + c.rubies) * 100 : 1050);
        EXPECT_EQ(manager->saveData->getVipEndTime(), kVipBefore + c.vipDays * kDayMs);
        for (int slot = 0; slot < 8; ++slot) {
            EXPECT_EQ(slotUsed(slot), slot == c.markedSlot || slot == c.usedSlotBefore) << "slot " << slot;
        }
        EXPECT_EQ(screen.calls, 1);
        EXPECT_FALSE(manager->couponEndCallback);
    }
}

TEST_F(ServerCallsTest, FailedRequestsChangeNothingAndCallNoOne) {
    struct Case {
        const char* what;
        std::function<uint16_t()> port;
    };
    ClosedPort closed;
    LocalHttpServer silent = LocalHttpServer::silent();
    LocalHttpServer failing([](const SeenRequest&) { return Reply{500, "25", "text/plain"}; });
    ASSERT_TRUE(silent.ok());
    ASSERT_TRUE(failing.ok());
    AppManager::setGameDataServerTimeout(1);
    const std::vector<Case> cases = {
        {"refused", [&] { return closed.port(); }},
        {"time-out", [&] { return silent.port(); }},
        {"HTTP 500", [&] { return failing.port(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetState();
        useServerAt(c.port());
        Screen door, coupon;
        manager->connectDoor(&door, &Screen::done);
        manager->couponCode = "X";
        manager->connectCoupon(&coupon, &Screen::done);
        ASSERT_TRUE(pumpUntilAnswered());
        EXPECT_EQ(door.calls, 0);
        EXPECT_EQ(coupon.calls, 0);
        EXPECT_EQ(rubyHundredths(), 1050);
        EXPECT_EQ(manager->doorRewardAmount, 0);
        EXPECT_EQ(manager->couponResult, 1);
        EXPECT_EQ(manager->couponTier, -1);
        // Ended all the same: the player may try again.
        EXPECT_FALSE(manager->isDoorRequestPending());
        EXPECT_FALSE(manager->isCouponRequestPending());
    }
}

TEST_F(ServerCallsTest, OneDoorAndOneCouponRequestAtATime) {
    LocalHttpServer server([](const SeenRequest& request) {
        return Reply{200, request.target == AppManager::kDoorRewardPath ? "25" : "OKAC", "text/plain"};
    });
    ASSERT_TRUE(server.ok());
    useServerAt(server.port());
    Screen door, coupon;
    manager->couponCode = "CODE";
    EXPECT_TRUE(manager->connectDoor(&door, &Screen::done));
    EXPECT_TRUE(manager->connectCoupon(&coupon, &Screen::done));
    // A second tap of either button while its request is out sends nothing.
    EXPECT_FALSE(manager->connectDoor(&door, &Screen::done));
    EXPECT_FALSE(manager->connectCoupon(&coupon, &Screen::done));
    EXPECT_TRUE(manager->isDoorRequestPending());
    EXPECT_TRUE(manager->isCouponRequestPending());
    ASSERT_TRUE(pumpUntilAnswered());
    EXPECT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(door.calls, 1);
    EXPECT_EQ(coupon.calls, 1);
    EXPECT_EQ(rubyHundredths(), (10 + 25 + 50) * 100);
    EXPECT_FALSE(manager->isDoorRequestPending());
    EXPECT_FALSE(manager->isCouponRequestPending());

    // Answered, a request of the kind may go again; one without a reward ends it too.
    EXPECT_TRUE(manager->connectDoor(&door, &Screen::done));
    ASSERT_TRUE(pumpUntilAnswered());
    EXPECT_EQ(server.requests().size(), 3u);

    // A request the client drops (the director's end) ends it as well.
    EXPECT_TRUE(manager->connectDoor(&door, &Screen::done));
    network::HttpClient::getInstance()->cancelAll();
    EXPECT_FALSE(manager->isDoorRequestPending());
}

TEST_F(ServerCallsTest, TheShippedServerIsReachedOverHttps) {
    const std::string url = AppManager::gameDataServerUrl(AppManager::kCouponCheckPath);
    EXPECT_EQ(url.rfind("https://", 0), 0u) << url;
    EXPECT_NE(url.find(AppManager::kGameDataServerHost), std::string::npos);
}

TEST_F(ServerCallsTest, JsonEnvelopeRoundTripsAndRejectsDamage) {
    Json::Value value;
    value["uuid"] = "0123";
    value["rubies"] = 25;
    const std::string envelope = AppManager::makeJsonData(value);
    ASSERT_FALSE(envelope.empty());
    const std::string plain = AppManager::decriptJsonData(envelope);
    EXPECT_NE(plain.find("\"rubies\" : 25"), std::string::npos);
    EXPECT_EQ(AppManager::decriptJsonData("not base64 !!"), "");
    EXPECT_EQ(AppManager::decriptJsonData(""), "");
}

}  // namespace
