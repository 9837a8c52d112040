/*
 * Makes and tears down the process-wide manager and runs its clock, tutorial flags, reward
 * forwarding and worker threads. The first sharedAppManager call runs init, which sets the clock,
 * builds the owned objects, loads sounds, strings and the save, and then schedules tick and the
 * message pump on the director's scheduler. Those callbacks are registered with the manager's own
 * pointer, so the destructor has to remove them while the director still exists. Threads are
 * polled from the main thread instead of calling back into the manager.
 */
#include "app/app_manager.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <mutex>

#include "app/image_downloader.h"
#include "app/loading_layer.h"
#include "app/reward_listener.h"
#include "app/var_list.h"
#include "gamedata/game_raw_data.h"
#include "gamedata/player_data_info.h"
#include "kit/game_random.h"
#include "kit/ui_sound.h"
#include "kit/wall_clock.h"
#include "platform/android/java_glue.h"
#include "platform/engine/director.h"
#include "platform/engine/scene.h"
#include "platform/engine/scheduler.h"
#include "scenes/agree_scene.h"

bool continueAndroidAgree = false;

UMutex AppManager::msglock;
std::list<std::string>* AppManager::s_vlPlayGameMessageArr = new std::list<std::string>();

namespace {

AppManager* g_manager = nullptr;
// Stays true after a purge, so a null g_manager then means the manager is gone for good, not that
// one should be made.
bool g_made = false;

constexpr float kTickInterval = 1.0f / 60.0f;
constexpr float kNoticePollInterval = 0.5f;
constexpr const char* kAndroidAgreeKey = "checkAndroidAgree";

engine::Scheduler* scheduler() { return engine::Director::getInstance()->getScheduler(); }

// The device's local wall-clock time as if it were UTC, in milliseconds: calendar days of the
// game follow the player's time zone.
int64_t localWallClockMs() {
    const time_t seconds = static_cast<time_t>(vlutils::wallClockNow().seconds);
    std::tm local{};
    if (!localtime_r(&seconds, &local)) return 0;
    vlutils::_timeData fields;
    fields.year = local.tm_year + 1900;
    // The month stays zero-based while the year gets its offset: 5 March 2024 is passed as 2024,
    // 2, 5.
    fields.month = local.tm_mon;
    fields.day = local.tm_mday;
    fields.hour = local.tm_hour;
    fields.minute = local.tm_min;
    fields.second = local.tm_sec;
    fields.millisecond = 0;
    const int64_t ms = vlutils::_gettimems(&fields);
    return ms < 0 ? 0 : ms;
}

}  // namespace

// --- singleton ---------------------------------------------------------------------------------

AppManager* AppManager::sharedAppManager() {
    // The flag is raised before the constructor runs, so a nested call cannot make a second
    // manager; during construction such a call answers null.
    if (!g_made) {
        g_made = true;
        g_manager = new AppManager();
        // Recorded before init: init and what it calls use the singleton.
        g_manager->init();
    }
    return g_manager;
}

void AppManager::purgeSharedAppManager() {
    AppManager* manager = g_manager;
    // Cleared before the release, so code that the destructor reaches gets null from
    // sharedAppManager instead of a half-destroyed manager.
    g_manager = nullptr;
    if (manager) manager->release();
}

// --- construction, init, destruction -----------------------------------------------------------

AppManager::AppManager() : gameSetup(new uint8_t[8]()) {
    skeletonCache.max_load_factor(1.0f);
    ImageDownloader::init();
}

bool AppManager::init() {
    const int64_t nowMs = localWallClockMs();

    setVerIng(false);
    messageHold = false;
    // The argument is in seconds despite the method's name: 5000 ms is passed as 5 and stored as
    // 5000 again.
    setSvrTimeMs(nowMs / 1000);
    menuEntered = false;

    VarList::getInstance()->setInitVar();

    loadingLayer = LoadingLayer::create();
    // The manager keeps its own reference to the overlay, which the destructor gives back.
    engine::safeRetain(loadingLayer);

    myInfo = new PlayerDataInfo();
    oppInfo = new PlayerDataInfo();

    // The manager is always the first listener.
    listeners = new std::list<VlPlayGameListener*>();
    listeners->push_back(this);

    soundLoad();
    // The manager is looked up on each call and not captured, so a sound asked for after the purge
    // is dropped.
    ui_sound::setPlayer([](const char* name) {
        if (AppManager* manager = AppManager::sharedAppManager()) manager->playSoundEffect(name);
    });
    stringLoad();
    vlutils::srand();

    inBattle = false;
    loggedIn = false;
    loginInvited = false;
    invited = false;
    menuShowing = false;
    menuPopShown = false;

    loadSaveAtStart();
    // Copied after the save is loaded, so the profile starts with the saved record; otherCount
    // holds the draws.
    myInfo->winCount = saveData->getWin();
    myInfo->otherCount = saveData->getDraw();
    myInfo->loseCount = saveData->getLose();

    gameSpeed = getGameSpeed();
    setYoutubeShowOn(true);

    rewardListener = nullptr;

    scheduler()->schedule(&AppManager::tick, this, kTickInterval, engine::Scheduler::REPEAT_FOREVER, 0.0f, false);
    scheduler()->schedule(&AppManager::gameMessageTimer, this, 0.02f, engine::Scheduler::REPEAT_FOREVER, 0.0f,
                          false);
    requestItemPriceData();
    return true;
}

AppManager::~AppManager() {
    // Has to come before soundMap and soundRegistry are deleted below, since it unloads the
    // effects they list.
    soundUnLoad();

    if (listeners) {
        // The list holds borrowed pointers, the manager's own among them, so entries are dropped
        // without deleting any listener.
        listeners->remove(this);
        listeners->clear();
    }

    engine::safeRelease(oppInfo);
    oppInfo = nullptr;
    engine::safeRelease(myInfo);
    myInfo = nullptr;

    delete soundMap;
    soundMap = nullptr;
    delete soundRegistry;
    soundRegistry = nullptr;
    delete stringMap;
    stringMap = nullptr;

    messageHold = true;
    scheduler()->unschedule(&AppManager::tick, this);
    scheduler()->unschedule(&AppManager::gameMessageTimer, this);
    // The notice poll and the agreement check are not started by init, so they may not be
    // scheduled at this point.
    scheduler()->unschedule(&AppManager::readNotice, this);
    scheduler()->unschedule(kAndroidAgreeKey, this);

    {
        // A message that arrives from now on finds no queue and is dropped.
        std::lock_guard<UMutex> lock(msglock);
        delete s_vlPlayGameMessageArr;
        s_vlPlayGameMessageArr = nullptr;
    }

    delete listeners;
    listeners = nullptr;

    ImageDownloader::destroy();
    CCImageNotificationCenter::purgeInstance();

    delete[] gameSetup;
    gameSetup = nullptr;

    engine::safeRelease(loadingLayer);
    loadingLayer = nullptr;

    delete gameRawData;
    gameRawData = nullptr;

    cleanupCache();
}

// --- app clock ---------------------------------------------------------------------------------

void AppManager::tick(float dt) {
    // A frame is never longer than a day; anything else is not a frame time.
    if (!(dt > 0.0f) || dt > 86400.0f) return;
    // Frames of 1/60 s add 16, 17 and 17 ms: 16.67 leaves 0.67, the next total 17.33 leaves 0.33,
    // and the third comes to 17. A NaN frame time never gets here, because the test above is
    // written as a negated comparison.
    const double total = clockCarryMs_ + static_cast<double>(dt) * 1000.0;
    // The small allowance keeps float frame times such as 1/60 s from losing a millisecond
    // to rounding at the end of a second.
    const double whole = std::floor(total + 1e-6);
    clockMs += static_cast<int64_t>(whole);
    // The allowance can round a total just below a whole number up, which would leave a tiny
    // negative carry; it is cut to zero.
    clockCarryMs_ = std::max(0.0, total - whole);
}

void AppManager::setSvrTimeMs(int64_t seconds) {
    clockMs = seconds * 1000;
    clockCarryMs_ = 0.0;
    refreshTime();
}

void AppManager::refreshTime() { vlutils::gettime(&clockTime, clockMs); }

vlutils::_timeData AppManager::getTime() {
    // tick moves only clockMs, so clockTime is out of date until it is refreshed here.
    refreshTime();
    return clockTime;
}

// --- main layer and rewarded videos ------------------------------------------------------------

void AppManager::onChangeState(bool available) {
    if (rewardListener) rewardListener->onChangeState(available);
}

void AppManager::onReward(int amount) {
    if (rewardListener) rewardListener->onReward(amount);
}

// --- tutorials and stories ---------------------------------------------------------------------

void AppManager::setTutorEnd(int n, bool done, bool saveNow) {
    setTutorLocalEnd(n, done);
    // Stored as exactly 1 or 0, which getTutorEnd relies on when it compares with 1.0f.
    saveData->setAppData(SaveData::kTutorial, n, done ? 1.0f : 0.0f);
    if (saveNow) {
        saveSaveData();
        syncSavedGameData();
    }
}

bool AppManager::getTutorEnd(int n) {
    const bool local = getTutorLocalEnd(n);
    const bool saved = saveData->getAppData(SaveData::kTutorial, n) == 1.0f;
    // A disagreement resolves to done, never to undone. After a reinstall the local flag is false
    // and the restored save holds 1, so the local flag is raised; the save itself is not written
    // here.
    if (local != saved) setTutorEnd(n, true, false);
    return local || saved;
}

bool AppManager::checkEventShow(int n) {
    if (!gameRawData || getEventEnd(n)) return false;
    return gameRawData->getEventData(n) != nullptr;
}

// --- other -------------------------------------------------------------------------------------

void AppManager::vibrate(long long milliseconds) {
    // The signature means one Java long and no result, so the argument has to be passed as a
    // 64-bit integer.
    android::callStaticVoid("com/velotan/util/JniMethods", "vibrate", "(J)V",
                            {static_cast<int64_t>(milliseconds)});
}

bool AppManager::checkAndroidAgree(float) {
    if (!continueAndroidAgree) return false;
    // continueAndroidAgree stays set, so removing the callback is what keeps the scene from being
    // run again on the next poll.
    scheduler()->unschedule(kAndroidAgreeKey, this);
    engine::Director* director = engine::Director::getInstance();
    engine::Scene* scene = AgreeScene::scene();
    if (director->getRunningScene())
        director->replaceScene(scene);
    else
        director->runWithScene(scene);
    return true;
}

void AppManager::startPauseThread() {
    // The one thread object serves every run, so the earlier run is closed and its state reset
    // before it starts again.
    pauseThread.Close();
    pauseThread._init();
    pauseThread.StartThread();
}

void AppManager::stopPauseThread() {
    if (!pauseThread.isFinished()) pauseThread._stop();
}

void AppManager::startNotice() {
    noticeStarted = true;
    noticeDone = false;
    // Removing an earlier poll first leaves one poll per start and keeps it from reading the
    // thread while it is being reset.
    scheduler()->unschedule(&AppManager::readNotice, this);
    startThread.Close();
    startThread._init();
    startThread.StartThread();
    scheduler()->schedule(&AppManager::readNotice, this, kNoticePollInterval, engine::Scheduler::REPEAT_FOREVER,
                          0.0f, false);
}

void AppManager::readNotice(float) {
    if (!startThread.isFinished()) return;
    scheduler()->unschedule(&AppManager::readNotice, this);
    // A failed run also ends the polling but leaves noticeDone false, so only another startNotice
    // tries again.
    if (startThread.isSucceeded()) noticeDone = true;
}
