#include "app/app_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>

#include "app/loading_layer.h"
#include "app/reward_listener.h"
#include "app/save_data.h"
#include "gamedata/game_raw_data.h"
#include "gamedata/player_data_info.h"
#include "kit/wall_clock.h"
#include "platform/android/java_glue.h"
#include "platform/android/java_handlers.h"
#include "platform/engine/director.h"
#include "platform/engine/scene.h"
#include "platform/engine/scheduler.h"
#include "platform/engine/sprite_frame_cache.h"
#include "tests/app/app_manager_fixture.h"

namespace {

using app_test::AppDirsTest;
using app_test::AppManagerTest;
using app_test::Checks;

// 2024-02-29 23:30:00 UTC.
constexpr int64_t kFixedSeconds = 1709249400;
vlutils::WallTime fixedClock() { return {kFixedSeconds, 250000}; }

// --- making and ending the manager ---------------------------------------------------------

struct AppManagerLifecycleTest : AppDirsTest {};

TEST_F(AppManagerLifecycleTest, InitStartsTheClockAtLocalTimeAndReadsTheSettingsSaveStringsAndSounds) {
    content.write("raw/SoundEffects.plist", app_test::stringPlist({{"BTN_CLICK", "click.ogg"}}));
    content.write("mfx/click.ogg", "ogg");
    content.write("raw/gm_string_j.xml", app_test::stringPlist({{"appname", "Grendmoor ja"}}));
    {
        // A save from an earlier run, with the player's two-player results.
        SaveData save;
        save.setFileVersion(3);
        save.setSaveIdx(5);
        save.setWin(4);
        save.setDraw(2);
        save.setLose(1);
        std::string bytes = save.toJsonStr();
        AppManager::encBytes(bytes.data(), bytes.size());
        writable.write("vlsave0.sav", bytes);
    }
    engine::SettingsStore::getInstance()->setIntegerForKey("GMSPDIDX", 1);
    engine::SettingsStore::getInstance()->setBoolForKey("vrfyxprded", true);
    engine::SettingsStore::getInstance()->flush();

    APP_EXPECT_IN_FRESH_PROCESS([](Checks& checks) {
        // Nine hours east of UTC: the app clock shows the local wall-clock time.
        setenv("TZ", "JST-9", 1);
        tzset();
        vlutils::setWallClockSource(fixedClock);
        // The device's language comes from the Java side while the manager starts.
        android::JavaHandlers::instance().set("com/velotan/util/JniMethods", "getLanguage", "()Ljava/lang/String;",
                                              [](const std::vector<android::JavaArg>&) { return "ja_JP"; });
        AppManager* manager = AppManager::sharedAppManager();
        checks.expect(manager && AppManager::sharedAppManager() == manager, "one manager");
        if (!manager) return;

        checks.expect(manager->clockMs == (kFixedSeconds + 9 * 3600) * 1000, "clock at local time, whole seconds");
        const vlutils::_timeData now = manager->getTime();
        checks.expect(now.year == 2024 && now.month == 2 && now.day == 1 && now.hour == 8 && now.minute == 30,
                      "local calendar fields");
        checks.expect(manager->gameSpeed == 1, "game speed copied from GMSPDIDX");
        checks.expect(manager->listeners && manager->listeners->size() == 1 &&
                          manager->listeners->front() == static_cast<VlPlayGameListener*>(manager),
                      "the manager is the first listener");
        checks.expect(manager->loadingLayer && manager->loadingLayer->getReferenceCount() >= 1, "overlay kept");
        checks.expect(manager->myInfo && manager->oppInfo && manager->myInfo != manager->oppInfo, "two profiles");
        checks.expect(manager->saveData->getSaveIdx() == 5, "the save was read");
        checks.expect(manager->myInfo && manager->myInfo->winCount == 4 && manager->myInfo->otherCount == 2 &&
                          manager->myInfo->loseCount == 1,
                      "the own profile holds the saved results");
        checks.expect(manager->getstringDataStr("appname") == "Grendmoor ja", "strings of the device language");
        checks.expect(audio::AudioEngine::getInstance()->isEffectPreloaded("mfx/click.ogg"), "effects preloaded");
        checks.expect(manager->gameSetup && manager->gameSetup[0] == 0 && manager->gameSetup[7] == 0,
                      "zero-filled setup record");
        checks.expect(!manager->messageHold && !manager->menuEntered && !manager->inBattle && !manager->loggedIn,
                      "run-time flags start cleared");
        checks.expect(manager->rewardListener == nullptr && manager->gameRawData == nullptr, "no listener, no tables");

        // Written and flushed by every start.
        engine::SettingsStore::destroyInstance();
        checks.expect(!manager->getVerIng(), "vrfyxprded written false");
        checks.expect(manager->getYoutubeShowOn(), "ytbshwn written true");

        // The clock runs with the frames from the end of init on.
        const int64_t before = manager->clockMs;
        for (int i = 0; i < 60; ++i) engine::Director::getInstance()->mainLoop(1.0f / 60.0f);
        checks.expect(manager->clockMs - before == 1000, "60 frames of 1/60 s add one second");
    });
}

TEST_F(AppManagerLifecycleTest, PurgeEndsTheManagerForGoodAndItsLateWorkFindsNothing) {
    content.write("raw/SoundEffects.plist", app_test::stringPlist({{"BTN_CLICK", "click.ogg"}}));
    content.write("mfx/click.ogg", "ogg");
    content.write("menu.plist", "<plist><dict><key>frames</key><dict/></dict></plist>");

    APP_EXPECT_IN_FRESH_PROCESS([](Checks& checks) {
        AppManager* manager = AppManager::sharedAppManager();
        manager->retain();  // kept to look at it after the purge
        manager->loadResource(1);  // a texture completion still on its way
        AppManager::purgeSharedAppManager();

        checks.expect(AppManager::sharedAppManager() == nullptr, "no second manager");
        checks.expect(AppManager::sharedAppManager() == nullptr, "still none");
        checks.expect(manager->getReferenceCount() == 1, "the purge dropped the manager's own reference");

        engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
        manager->release();  // the destructor runs now
        checks.expect(!scheduler->isScheduled(&AppManager::tick, manager), "tick unscheduled");
        checks.expect(AppManager::s_vlPlayGameMessageArr == nullptr, "message queue gone");
        checks.expect(!audio::AudioEngine::getInstance()->isEffectPreloaded("mfx/click.ogg"), "effects unloaded");
        // The completion arrives after the manager is gone and must do nothing.
        for (int i = 0; i < 30; ++i) engine::Director::getInstance()->mainLoop(1.0f / 60.0f);
        checks.expect(!engine::SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded("menu.plist"),
                      "nothing registered after the end");
    });
}

// --- the app clock -----------------------------------------------------------------------------

TEST_F(AppManagerTest, TheClockAddsWholeMillisecondsAndCarriesTheRest) {
    struct Case {
        float dt;
        int frames;
        int64_t addedMs;
    };
    const Case cases[] = {
        {0.0166f, 1, 16},                // truncated, not rounded up
        {1.0f / 60.0f, 60, 1000},        // the fraction is carried, not lost every frame
        {1.0f / 60.0f, 60 * 3600, 3600000},  // and does not drift over an hour
        {2.0f / 60.0f, 30, 1000},        // frames that were run together
        {0.0f, 10, 0},
        {-0.5f, 3, 0},                   // not a frame time
        {NAN, 3, 0},
        {INFINITY, 3, 0},
    };
    for (const Case& c : cases) {
        manager->setSvrTimeMs(1000);
        for (int i = 0; i < c.frames; ++i) manager->tick(c.dt);
        EXPECT_EQ(manager->clockMs - 1000000, c.addedMs) << "dt " << c.dt << " x " << c.frames;
    }
}

TEST_F(AppManagerTest, SettingTheClockDropsTheCarriedFractionAndRefreshesTheFields) {
    manager->setSvrTimeMs(0);
    manager->tick(0.0009f);  // 0.9 ms carried
    manager->setSvrTimeMs(86400 + 3661);
    EXPECT_EQ(manager->clockMs, int64_t{90061000});
    EXPECT_EQ(manager->clockTime.day, 2);
    EXPECT_EQ(manager->clockTime.hour, 1);
    manager->tick(0.0005f);
    EXPECT_EQ(manager->clockMs, int64_t{90061000}) << "the earlier 0.9 ms must not come back";
    // Seconds past 2038 fit.
    manager->setSvrTimeMs(int64_t{4102444800});
    EXPECT_EQ(manager->getTime().year, 2100);
}

// --- hooks the screens use ---------------------------------------------------------------------

struct RecordingRewardListener : RewardListener {
    void onChangeState(bool available) override { states.push_back(available); }
    void onReward(int amount) override { rewards.push_back(amount); }
    std::vector<bool> states;
    std::vector<int> rewards;
};

TEST_F(AppManagerTest, RewardsReachOnlyTheListenerSetAtTheTime) {
    manager->rewardListener = nullptr;
    manager->onReward(5);
    manager->onChangeState(true);

    RecordingRewardListener listener;
    manager->rewardListener = &listener;
    EXPECT_TRUE(listener.rewards.empty()) << "a reward with no listener is dropped, not kept";
    manager->onChangeState(true);
    manager->onReward(3);
    manager->rewardListener = nullptr;
    EXPECT_EQ(listener.states, std::vector<bool>{true});
    EXPECT_EQ(listener.rewards, std::vector<int>{3});
}

TEST_F(AppManagerTest, AStoryIsDueWhenTheTableHasItAndItWasNotShown) {
    delete manager->gameRawData;
    manager->gameRawData = nullptr;
    EXPECT_FALSE(manager->checkEventShow(2)) << "no tables yet";

    manager->gameRawData = new GameRawData();
    auto* event = new EventData();
    event->stage = 2;
    manager->gameRawData->eventList.push_back(event);

    EXPECT_TRUE(manager->checkEventShow(2));
    EXPECT_FALSE(manager->checkEventShow(3)) << "the table has no story 3";
    manager->setEventEnd(2, true);
    EXPECT_FALSE(manager->checkEventShow(2)) << "already shown";

    delete manager->gameRawData;
    manager->gameRawData = nullptr;
}

TEST_F(AppManagerTest, TheLateAgreementCheckRunsTheAgreementScreenOnlyOnceTheJavaSideSaidSo) {
    continueAndroidAgree = false;
    EXPECT_FALSE(manager->checkAndroidAgree(0.1f));
    engine::Director* director = engine::Director::getInstance();
    EXPECT_EQ(director->getNextScene(), nullptr);

    continueAndroidAgree = true;
    EXPECT_TRUE(manager->checkAndroidAgree(0.1f));
    continueAndroidAgree = false;
    director->mainLoop(1.0f / 60.0f);
    engine::Scene* running = director->getRunningScene();
    ASSERT_NE(running, nullptr);
    ASSERT_EQ(running->getChildrenCount(), 1u);
    EXPECT_STREQ(running->getChildren().front()->typeName(), "AgreeScene");
    director->end();
}

TEST_F(AppManagerTest, VibrationGoesToTheJavaSideAsALong) {
    android::JavaHandlers::instance().clear();
    manager->vibrate(250);
    const auto calls = android::JavaHandlers::instance().calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].className, "com/velotan/util/JniMethods");
    EXPECT_EQ(calls[0].methodName, "vibrate");
    EXPECT_EQ(calls[0].signature, "(J)V");
    EXPECT_EQ(calls[0].args, std::vector<android::JavaArg>{android::JavaArg(int64_t{250})});
    android::JavaHandlers::instance().clear();
}

TEST_F(AppManagerTest, TheNoticePollStopsOnceItsWorkerHasFinished) {
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    manager->startNotice();
    EXPECT_TRUE(manager->noticeStarted);
    EXPECT_FALSE(manager->noticeDone);
    ASSERT_TRUE(scheduler->isScheduled(&AppManager::readNotice, manager));

    manager->readNotice(0.5f);
    EXPECT_TRUE(scheduler->isScheduled(&AppManager::readNotice, manager)) << "the worker has not finished";

    manager->startThread._stop();  // finished, without success
    manager->readNotice(0.5f);
    EXPECT_FALSE(scheduler->isScheduled(&AppManager::readNotice, manager));
    EXPECT_FALSE(manager->noticeDone);
}

TEST(PlayerDataInfoTest, TheCreatorHoldsTheOnlyReferenceAfterTheFrame) {
    auto* info = new PlayerDataInfo();
    engine::ReleasePool::instance().drain();
    EXPECT_EQ(info->getReferenceCount(), 1u);

    auto* other = new PlayerDataInfo();
    other->realname = "r";
    other->name = "n";
    other->id = "i";
    other->parentId = "p";
    other->country = "kr";
    other->winCount = 3;
    other->otherCount = 2;
    other->loseCount = 1;
    info->setUserInfo(other);
    other->release();
    EXPECT_EQ(info->realname + info->name + info->id + info->parentId + info->country, "rnipkr");
    EXPECT_EQ(info->winCount * 100 + info->otherCount * 10 + info->loseCount, 321);
    info->setUserInfo(nullptr);
    EXPECT_EQ(info->name, "n");
    engine::ReleasePool::instance().drain();
    info->release();
}

}  // namespace
