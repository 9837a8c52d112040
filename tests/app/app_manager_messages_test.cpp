// The game-service message channel of the manager and the native entries the Java side calls.

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include <json/reader.h>

#include "app/app_manager.h"
#include "app/bridge/native_exports.h"
#include "app/reward_listener.h"
#include "app/var_list.h"
#include "gamedata/player_data_info.h"
#include "kit/vl_layer.h"
#include "platform/android/java_glue.h"
#include "platform/android/java_handlers.h"
#include "platform/engine/director.h"
#include "platform/engine/scene.h"
#include "tests/app/app_manager_fixture.h"

namespace {

using app_test::AppManagerTest;

struct RecordingListener : VlPlayGameListener {
    std::vector<std::string> events;
    std::function<void(const std::string&)> onMessageHook;
    void onLoginSuccess() override { events.push_back("loginSuccess"); }
    void onLoginFail() override { events.push_back("loginFail"); }
    void onLogoutSuccess() override { events.push_back("logoutSuccess"); }
    void onLogoutFail() override { events.push_back("logoutFail"); }
    void onLoginInvited() override { events.push_back("loginInvited"); }
    void onInvited() override { events.push_back("invited"); }
    void onError(const std::string& text) override { events.push_back("error:" + text); }
    void onMessage(const std::string& text) override {
        events.push_back("message:" + text);
        if (onMessageHook) onMessageHook(text);
    }
    void onSetData(const std::string& text) override { events.push_back("setData:" + text); }
};

struct MessagesTest : AppManagerTest {
    void SetUp() override {
        AppManagerTest::SetUp();
        android::setBackend(android::JavaBackend::Handlers);
        android::JavaHandlers::instance().clear();
        clearQueue();
        manager->messageHold = false;
        manager->addVlPlayGameListener(&listener);
    }
    void TearDown() override {
        manager->removeVlPlayGameListener(&listener);
        manager->messageHold = false;
        clearQueue();
        android::JavaHandlers::instance().clear();
        android::setBackend(android::JavaBackend::Automatic);
        AppManagerTest::TearDown();
    }
    static void clearQueue() {
        std::lock_guard<UMutex> lock(AppManager::msglock);
        if (AppManager::s_vlPlayGameMessageArr) AppManager::s_vlPlayGameMessageArr->clear();
    }
    static size_t queued() {
        std::lock_guard<UMutex> lock(AppManager::msglock);
        return AppManager::s_vlPlayGameMessageArr ? AppManager::s_vlPlayGameMessageArr->size() : 0;
    }
    void pump(int ticks = 1) {
        for (int i = 0; i < ticks; ++i) manager->gameMessageTimer(0.02f);
    }
    static void frames(int n) {
        for (int i = 0; i < n; ++i) engine::Director::getInstance()->mainLoop(0.02f);
    }
    RecordingListener listener;
};

TEST_F(MessagesTest, TheCommandChoosesTheListenerOperationWithoutRegardToCase) {
    struct Case {
        std::string message;
        std::vector<std::string> events;
    };
    const std::vector<Case> cases = {
        {R"({"cmd":"GoogleLogin","ret_code":"0"})", {"loginSuccess"}},
        {R"({"cmd":"googlelogin","ret_code":"1"})", {"loginFail"}},
        {R"({"cmd":"googlelogin","ret_code":"2"})", {}},
        {R"({"cmd":"googlelogout","ret_code":"0"})", {"logoutSuccess"}},
        {R"({"cmd":"googlelogout","ret_code":"50001"})", {"logoutFail"}},
        {R"({"cmd":"onerror","rmsg":"boom"})", {"error:boom"}},
        {R"({"cmd":"gcminviteed"})", {"loginInvited"}},
        {R"({"cmd":"googleinviteed"})", {"invited"}},
        {R"({"cmd":"ONMESSAGE"})", {"message:"}},
        {R"({"cmd":"onsetdata","rmsg":"x"})", {"setData:x"}},
        {R"({"cmd":"unknown"})", {}},
        {R"({"ret_code":"0"})", {}},
        {"not json", {}},
        {"[1,2]", {}},
        {R"({"cmd":"googlelogin","ret_code":"0","a":)" + std::string(5000, '['), {}},  // nested past the parser's limit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.substr(0, 60));
        listener.events.clear();
        manager->VlPlayGameMessageEnd(c.message);
        EXPECT_EQ(listener.events, c.events);
    }
}

TEST_F(MessagesTest, LoginAndLogoutResultsSetTheLoggedInFlag) {
    struct Case {
        const char* message;
        bool before;
        bool after;
    };
    const Case cases[] = {
        {R"({"cmd":"googlelogin","ret_code":"0"})", false, true},
        {R"({"cmd":"googlelogin","ret_code":"50001"})", true, false},
        {R"({"cmd":"googlelogin","ret_code":2})", false, false},
        {R"({"cmd":"googlelogout","ret_code":"0"})", true, false},
        {R"({"cmd":"googlelogout","ret_code":"50001"})", true, true},
        {R"({"cmd":"googlelogout","ret_code":"1"})", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        manager->loggedIn = c.before;
        manager->VlPlayGameMessageEnd(c.message);
        EXPECT_EQ(manager->loggedIn, c.after);
    }
    manager->loggedIn = false;
}

TEST_F(MessagesTest, ThePumpHandsOutOneDistinctMessageATickAndDropsItsCopies) {
    const std::string a = R"({"cmd":"onerror","rmsg":"A"})";
    const std::string b = R"({"cmd":"onerror","rmsg":"B"})";
    for (const std::string& text : {a, a, b, a}) AppManager::setGameMessage(text);
    pump();
    EXPECT_EQ(listener.events, (std::vector<std::string>{"error:A"}));
    EXPECT_EQ(queued(), 1u);
    pump(3);
    EXPECT_EQ(listener.events, (std::vector<std::string>{"error:A", "error:B"}));
    EXPECT_EQ(queued(), 0u);
}

TEST_F(MessagesTest, AHeldPumpKeepsTheQueueInOrderUntilReleased) {
    AppManager::setGameMessage(R"({"cmd":"onerror","rmsg":"1"})");
    AppManager::setGameMessage(R"({"cmd":"onerror","rmsg":"2"})");
    manager->messageHold = true;
    frames(20);
    EXPECT_TRUE(listener.events.empty());
    EXPECT_EQ(queued(), 2u);
    manager->messageHold = false;
    frames(5);
    EXPECT_EQ(listener.events, (std::vector<std::string>{"error:1", "error:2"}));
}

TEST_F(MessagesTest, TheEngineRunsThePumpEveryFrame) {
    AppManager::setGameMessage(R"({"cmd":"onerror","rmsg":"1"})");
    AppManager::setGameMessage(R"({"cmd":"onerror","rmsg":"2"})");
    frames(1);
    EXPECT_LE(listener.events.size(), 1u);
    frames(5);
    EXPECT_EQ(listener.events, (std::vector<std::string>{"error:1", "error:2"}));
}

TEST_F(MessagesTest, AListenerMayQueueAMessageFromInsideItsDispatch) {
    listener.onMessageHook = [](const std::string& text) {
        if (text == "first") nativeVlPlayGameMessageEnd(R"({"cmd":"onmessage","rmsg":"second"})");
    };
    AppManager::setGameMessage(R"({"cmd":"onmessage","rmsg":"first"})");
    pump(2);
    EXPECT_EQ(listener.events, (std::vector<std::string>{"message:first", "message:second"}));
}

TEST_F(MessagesTest, MessagesFromOtherThreadsAllArrive) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 25; ++i)
                nativeVlPlayGameMessageEnd(R"({"cmd":"onerror","rmsg":")" + std::to_string(t * 100 + i) + "\"}");
        });
    pump(20);  // the pump runs while they queue
    for (std::thread& thread : threads) thread.join();
    pump(200);
    EXPECT_EQ(listener.events.size(), 100u);
}

TEST_F(MessagesTest, ARemovedListenerHearsNothing) {
    manager->addVlPlayGameListener(&listener);
    manager->removeVlPlayGameListener(&listener);
    manager->VlPlayGameMessageEnd(R"({"cmd":"gcminviteed"})");
    EXPECT_TRUE(listener.events.empty());
    manager->addVlPlayGameListener(&listener);  // for TearDown's removal
}

TEST_F(MessagesTest, TheManagerKeepsWhatThePeerAndTheServiceTellIt) {
    manager->loginInvited = manager->invited = false;
    manager->VlPlayGameMessageEnd(R"({"cmd":"gcminviteed"})");
    manager->VlPlayGameMessageEnd(R"({"cmd":"googleinviteed"})");
    EXPECT_TRUE(manager->loginInvited);
    EXPECT_TRUE(manager->invited);

    manager->onMessage(R"({"cmd":"SendMyData","realname":"R","id":"7","parid":"P","name":"unused"})");
    manager->onMessage(R"({"cmd":"sendsavedata","win":4,"lose":"x"})");
    manager->onMessage("not json");
    EXPECT_EQ(manager->oppInfo->realname, "R");
    EXPECT_EQ(manager->oppInfo->id, "7");
    EXPECT_EQ(manager->oppInfo->parentId, "P");
    EXPECT_EQ(manager->oppInfo->winCount, 4);
    EXPECT_EQ(manager->oppInfo->loseCount, 0);

    manager->onSetData(R"({"setdatacom":"setmy","realname":"me","name":"n","id":"1","parid":"p"})");
    EXPECT_EQ(manager->myInfo->name, "n");
    EXPECT_EQ(manager->myInfo->parentId, "p");
    EXPECT_EQ(manager->myInfo->country, VarList::getInstance()->getSVR_VAR_Country());
}

TEST_F(MessagesTest, AnOpponentGetsTheOwnRecordInReturn) {
    std::string sent;
    android::JavaHandlers::instance().set("com/velotan/grendmoor/AppActivity", "vlPlayGameMessage",
                                          "(Ljava/lang/String;)Ljava/lang/String;",
                                          [&sent](const std::vector<android::JavaArg>& args) {
                                              sent = std::get<std::string>(args.at(0).value);
                                              return android::JavaValue("{}");
                                          });
    manager->myInfo->winCount = 3;
    manager->myInfo->loseCount = 2;
    manager->onSetData(R"({"setdatacom":"SETOPP","name":"rival"})");
    EXPECT_EQ(manager->oppInfo->name, "rival");
    Json::Value outer, inner;
    Json::Reader reader;
    ASSERT_TRUE(reader.parse(sent, outer));
    EXPECT_EQ(outer["cmd"].asString(), "sndmsg");
    ASSERT_TRUE(reader.parse(outer["rmsg"].asString(), inner));
    EXPECT_EQ(inner["cmd"].asString(), "sendsavedata");
    EXPECT_EQ(inner["win"].asInt(), 3);
    EXPECT_EQ(inner["lose"].asInt(), 2);
    EXPECT_EQ(inner["ver"].asInt(), 1);
}

TEST_F(MessagesTest, PricesArriveThroughSetData) {
    VarList::getInstance()->setShop_ItemPriceString(0, 0, "old");
    manager->pricesReceived = false;
    manager->VlPlayGameMessageEnd(
        R"({"cmd":"onsetdata","rmsg":"{\"setdatacom\":\"setitemprice\",\"value\":\"{}\"}"})");
    EXPECT_TRUE(manager->pricesReceived);
    for (int i = 0; i < 13; ++i) EXPECT_EQ(VarList::getInstance()->getShop_ItemPriceString(0, i), "") << i;

    manager->setItemPriceData(R"({"td_shop_ruby_1":"$1","td_shop_ruby_2":1200,"td_big_chance":"$9"})");
    EXPECT_EQ(VarList::getInstance()->getShop_ItemPriceString(0, 0), "$1");
    EXPECT_EQ(VarList::getInstance()->getShop_ItemPriceString(0, 1), "1200") << "a number is shown as its text";
    EXPECT_EQ(VarList::getInstance()->getShop_ItemPriceString(0, 12), "$9");
    manager->setItemPriceData("damaged");
    EXPECT_EQ(VarList::getInstance()->getShop_ItemPriceString(0, 0), "$1");

    manager->setItemPriceDataIos("a|b");
    EXPECT_EQ(VarList::getInstance()->getShop_ItemPriceString(0, 0), "a");
    EXPECT_EQ(VarList::getInstance()->getShop_ItemPriceString(0, 1), "b");
}

TEST_F(MessagesTest, ThePriceRequestNamesTheThirteenProductsInOrder) {
    std::string sent;
    android::JavaHandlers::instance().set("com/velotan/grendmoor/AppActivity", "vlPlayGameMessage",
                                          "(Ljava/lang/String;)Ljava/lang/String;",
                                          [&sent](const std::vector<android::JavaArg>& args) {
                                              sent = std::get<std::string>(args.at(0).value);
                                              return android::JavaValue("{}");
                                          });
    AppManager::requestItemPriceData();
    Json::Value request;
    ASSERT_TRUE(Json::Reader().parse(sent, request));
    EXPECT_EQ(request["cmd"].asString(), "reqitemprice");
    EXPECT_EQ(request["pidscnt"].asInt(), 13);
    ASSERT_EQ(request["pids"].size(), 13u);
    EXPECT_EQ(request["pids"][0]["pid"].asString(), "td_shop_ruby_1");
    EXPECT_EQ(request["pids"][6]["pid"].asString(), "td_shop_package_1");
    EXPECT_EQ(request["pids"][12]["pid"].asString(), "td_big_chance");
}

// --- the native entries --------------------------------------------------------------------------

struct CountingReward : RewardListener {
    int total = 0;
    std::vector<bool> states;
    void onChangeState(bool available) override { states.push_back(available); }
    void onReward(int amount) override { total += amount; }
};

TEST_F(MessagesTest, EntriesOtherThanTheMessageOneWaitForTheNextFrame) {
    m_bIsKor = false;
    nativeCountryCode(1);
    EXPECT_FALSE(m_bIsKor);
    frames(1);
    EXPECT_TRUE(m_bIsKor);
    for (int code : {0, 2, -1}) {
        nativeCountryCode(code);
        frames(1);
        EXPECT_FALSE(m_bIsKor) << code;
    }
    nativeContinueGame(true);
    frames(1);
    EXPECT_TRUE(continueAndroidAgree);
    nativeContinueGame(false);
    frames(1);
    EXPECT_FALSE(continueAndroidAgree);
}

TEST_F(MessagesTest, AWatchedVideoPaysEvenWithNoScreenListening) {
    manager->rewardListener = nullptr;
    manager->takePendingVideoReward();
    manager->requestRewardVideo();
    nativeVideoReward(6);
    frames(1);
    EXPECT_EQ(manager->pendingVideoReward, 6);
    EXPECT_EQ(manager->pendingVideoRewardCount, 1);
    EXPECT_EQ(manager->takePendingVideoReward(), 6);
    EXPECT_EQ(manager->pendingVideoReward, 0);
    EXPECT_EQ(manager->pendingVideoRewardCount, 0);

    CountingReward screen;
    manager->rewardListener = &screen;
    manager->requestRewardVideo();
    nativeVideoReward(3);
    nativeVideoSet(true);
    frames(1);
    manager->rewardListener = nullptr;
    EXPECT_EQ(screen.total, 3);
    EXPECT_EQ(screen.states, std::vector<bool>{true});
    EXPECT_EQ(manager->pendingVideoReward, 0);

    // Rewards that add up past the 32-bit range stop at its end instead of turning negative.
    for (int amount : {INT32_MAX, INT32_MAX}) {
        manager->requestRewardVideo();
        nativeVideoReward(amount);
        frames(1);
    }
    EXPECT_EQ(manager->takePendingVideoReward(), INT32_MAX);
    for (int amount : {INT32_MIN, -1}) {
        manager->requestRewardVideo();
        nativeVideoReward(amount);
        frames(1);
    }
    EXPECT_EQ(manager->takePendingVideoReward(), INT32_MIN);
}

TEST_F(MessagesTest, EachVideoAskedForPaysOnceHoweverOftenItIsReported) {
    CountingReward screen;
    struct Case {
        const char* name;
        bool listening;
        int asks;     // requestRewardVideo calls before the reports
        int reports;  // reports of a watched video
        int paid;     // rewards the screen got, or the manager kept
    } cases[] = {
        {"reported twice to a screen", true, 1, 2, 1},
        {"reported twice with no screen", false, 1, 2, 1},
        {"never asked for", true, 0, 1, 0},
        {"never asked for, no screen", false, 0, 1, 0},
        // One video shows at a time: an ask that was never reported is replaced by the next.
        {"asked twice, reported twice", true, 2, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        screen.total = 0;
        manager->openVideoRequests = 0;
        manager->takePendingVideoReward();
        manager->rewardListener = c.listening ? &screen : nullptr;
        for (int i = 0; i < c.asks; ++i) manager->requestRewardVideo();
        for (int i = 0; i < c.reports; ++i) nativeVideoReward(6);
        frames(1);
        manager->rewardListener = nullptr;
        EXPECT_EQ(c.listening ? screen.total / 6 : manager->takePendingVideoRewardCount(), c.paid);
        // Nothing is left to pay a later report.
        nativeVideoReward(6);
        frames(1);
        EXPECT_EQ(manager->takePendingVideoRewardCount(), 0);
    }
}

TEST_F(MessagesTest, SoundSwitchesActOnlyOnceStartUpHasFinished) {
    manager->setMusicOn(true);
    manager->setSoundOn(true);
    g_bAppInitEnd = false;
    nativeSetSoundMuteOn();
    frames(1);
    EXPECT_TRUE(manager->getMusicOn());
    EXPECT_TRUE(manager->getSoundOn());

    g_bAppInitEnd = true;
    nativeSetSoundMuteOn();
    frames(1);
    EXPECT_FALSE(manager->getMusicOn());
    EXPECT_FALSE(manager->getSoundOn());
    nativeSetSoundMuteOff();
    frames(1);
    EXPECT_TRUE(manager->getMusicOn());
    EXPECT_TRUE(manager->getSoundOn());

    g_pauseApp = true;
    nativeSetSoundResume();
    nativeSetSoundResume();
    frames(1);
    EXPECT_FALSE(g_pauseApp);
    g_bAppInitEnd = false;
}

TEST_F(MessagesTest, TheCloudResetFlagIsKeptInTheSettings) {
    nativeSetCloudReset(true);
    frames(1);
    EXPECT_TRUE(nativeGetCloudReset());
    nativeSetCloudReset(false);
    frames(1);
    EXPECT_FALSE(nativeGetCloudReset());
}

TEST_F(MessagesTest, MusicResumesOnceAfterThePauseAndOnlyThen) {
    g_bAppInitEnd = true;
    audio::AudioEngine* audio = audio::AudioEngine::getInstance();
    audio->clearCallLog();
    nativeSetSoundResume();  // not paused: nothing to resume
    frames(1);
    EXPECT_TRUE(audio->findCalls("resumeBackgroundMusic").empty());

    g_pauseApp = true;
    nativeSetSoundResume();
    nativeSetSoundResume();
    frames(1);
    EXPECT_EQ(audio->findCalls("resumeBackgroundMusic").size(), 1u);
    EXPECT_FALSE(g_pauseApp);
    g_bAppInitEnd = false;
}

// A screen that counts the pauses the Java side sends it.
struct PausedScreen : VlLayer {
    void onPause() override { ++pauses; }
    int pauses = 0;
};

TEST_F(MessagesTest, PauseReachesTheMainLayerOfARunningScene) {
    auto* screen = engine::createAutoreleasedWith<PausedScreen>([](PausedScreen* s) { return s->init(); });
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(screen);
    scene->retain();  // the main layer is not owned by the manager
    manager->setMainLayer(screen);
    nativeSetPause();  // no running scene yet: nothing to pause
    frames(1);
    EXPECT_EQ(screen->pauses, 0);

    engine::Director::getInstance()->runWithScene(scene);
    scene->release();
    frames(1);
    nativeSetPause();
    EXPECT_EQ(screen->pauses, 0);  // handed to the main thread, not run on the caller's
    frames(1);
    EXPECT_EQ(screen->pauses, 1);

    manager->setMainLayer(nullptr);
    nativeSetPause();
    frames(1);  // no layer to reach
    EXPECT_EQ(screen->pauses, 1);
    engine::Director::getInstance()->end();
}

}  // namespace
