#pragma once
// The application manager: the process-wide owner of what outlives a screen.
//
// It holds the app clock, the settings (one getter and one setter per key of the engine's
// settings store), the localized strings, the sound registry, the sprite-sheet sets and the
// skeletal-animation cache, the loading overlay, the two player profiles, the game-service
// listener list and the flags that screens hand to each other. Everything here runs on the
// main thread except the message queue's two statics.
//
// Other parts of the manager live in their own files: the save records and files in
// app_manager_save.cpp; strings, sounds, sprite sheets and animations in
// app_manager_strings.cpp, app_manager_sounds.cpp and app_manager_resources.cpp; the settings in
// app_manager_settings.cpp.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/save_data.h"
#include "app/save_info_data.h"
#include "app/vl_play_game_listener.h"
#include "app/vl_worker_threads.h"
#include "kit/calendar_time.h"
#include "kit/u_thread.h"
#include "platform/engine/ref.h"
#include "platform/engine/value.h"

namespace Json {
class Value;
}  // namespace Json
namespace network {
class HttpClient;
class HttpResponse;
}  // namespace network
namespace engine {
class SpriteFrame;
class Texture2D;
}  // namespace engine
namespace skeleton {
class Atlas;
class SkeletonAnimation;
class SkeletonData;
}  // namespace skeleton

class GameRawData;
class LoadingLayer;
class PlayerDataInfo;
class RewardListener;
class VlLayer;

// Set from the Java side when the terms were accepted there; read by checkAndroidAgree.
extern bool continueAndroidAgree;

class AppManager : public engine::Ref, public VlPlayGameListener {
public:
    // --- singleton ---------------------------------------------------------------------------
    // Made and initialised on first use (a call made while init runs answers the same manager);
    // null after purgeSharedAppManager(), which never makes a second one.
    static AppManager* sharedAppManager();
    // Releases the manager's reference and forgets it.
    static void purgeSharedAppManager();

    ~AppManager() override;

    // --- app clock ---------------------------------------------------------------------------
    // Every 1/60 s. Adds the frame time in whole milliseconds and carries the fraction to the
    // next frame, so the clock keeps pace with the frames (60 frames of 1/60 s add 1000 ms).
    void tick(float dt);
    // Sets the clock to that many seconds (local wall-clock time read as UTC).
    void setSvrTimeMs(int64_t seconds);
    // clockTime from clockMs.
    void refreshTime();
    vlutils::_timeData getTime();

    // --- settings: each setter stores and flushes at once --------------------------------------
    bool getMusicOn();
    void setMusicOn(bool on);
    bool getSoundOn();
    void setSoundOn(bool on);
    bool getAgree();
    void setAgree(bool agreed);
    bool getCloudRest();
    void setCloudRest(bool on);
    bool getReviewClicked();
    void setReviewClicked(bool clicked);
    bool getYoutubeShowOn();
    void setYoutubeShowOn(bool on);
    bool getEventEnd(int n);
    void setEventEnd(int n, bool shown);
    bool getVerIng();
    void setVerIng(bool on);
    bool getTutorLocalEnd(int n);
    void setTutorLocalEnd(int n, bool done);
    bool getAchivRegistered(int n);
    void setAchivRegistered(int n, bool registered);
    bool getUpgradeEndShow(int slot);
    void setUpgradeEndShow(int slot, bool pending);
    int getPlayCnt();
    void setPlayCnt(int count);
    int getTutorPlayCnt(int n);
    void setTutorPlayCnt(int n, int count);
    // Tutorials 0, 1 and 2.
    int getTutorTotalPlayCnt();
    int getReviewPlayCnt();
    void setReviewPlayCnt(int count);
    int getFullAdPoint();
    void setFullAdPoint(int points);
    std::string getUUID();
    void setUUID(const std::string& uuid);
    bool getNewChallengeOpenOn();
    void setNewChallengeOpenOn(bool on);
    bool getEndlessOpenOn();
    void setEndlessOpenOn(bool on);
    bool getStageOpenOn();
    void setStageOpenOn(bool on);
    bool getUpgradeEndOn();
    void setUpgradeEndOn(bool on);
    bool getSavedPopEnd();
    void setSavedPopEnd(bool on);
    int getGameOverPlayCnt();
    void setGameOverPlayCnt(int count);
    int getGameSpeed();
    // Sets gameSpeed and stores it for the next launch.
    void setGameSpeed(int speedIndex);

    // --- main layer and rewarded videos ------------------------------------------------------
    VlLayer* getMainLayer() const { return mainLayer; }
    void setMainLayer(VlLayer* layer) { mainLayer = layer; }
    // Forwarded to rewardListener; dropped while none is set.
    void onChangeState(bool available);
    void onReward(int amount);

    // --- tutorials and stories -----------------------------------------------------------------
    // A tutorial's flag is kept twice: in the device settings ("TTRLCND%d") and in the save
    // (app data (8, n)), so a restored save or a reinstalled app both remember it.
    // Stores both; with saveNow, also writes the save and hands it to the Java side.
    void setTutorEnd(int n, bool done, bool saveNow);
    // Done when either copy says so; a copy that disagrees is brought in line (in memory only).
    bool getTutorEnd(int n);
    // Event n not shown yet and the story table has one; false before the tables exist.
    bool checkEventShow(int n);

    // --- other ---------------------------------------------------------------------------------
    void vibrate(long long milliseconds);
    // When the Java side has reported the accepted terms: runs the agreement screen, true.
    bool checkAndroidAgree(float dt);
    void startPauseThread();
    void stopPauseThread();
    void startNotice();
    void readNotice(float dt);

    // --- strings -------------------------------------------------------------------------------
    // The game-string, string and feature-string files of a language, in merge order.
    struct StringFiles {
        std::string gameStrings;
        std::string strings;
        std::string featureStrings;
    };
    static StringFiles stringFilesForLanguage(const std::string& language);
    // The English files, which stand in for a language file that is missing.
    static StringFiles englishStringFiles() { return stringFilesForLanguage("en"); }

    // Merges the three files of the device language into stringMap (a key keeps the text of the
    // first file that has it); does nothing once loaded.
    bool stringLoad();
    bool stringUnLoad() { return true; }
    // The key's text, or "" when the key or the map is missing.
    std::string getstringDataStr(const char* key);
    // The same with every "|" turned into a line break: how the screens show a text.
    std::string getstringDataLines(const char* key);
    // Valid while the map lives.
    const char* getstringData(const char* key);
    // Read from that file on every call.
    std::string getstringData(const char* file, const char* key);

    // --- sounds --------------------------------------------------------------------------------
    // Reads "raw/SoundEffects.plist" and preloads every effect; does nothing once loaded.
    bool soundLoad();
    // Unloads every effect; false when nothing was loaded.
    bool soundUnLoad();
    // Plays a registered, preloaded effect once while sound is on; answers the engine's effect
    // id, or 0 when nothing plays.
    unsigned playSoundEffect(const char* name);
    void stopSoundEffect(int id);
    // Stops the current track (keeping it loaded), then plays this one looping while music is on.
    void playBackgroundTrack(const char* file);
    void stopBackgroundTrack();
    void soundResume();

    // --- sprite-sheet sets ---------------------------------------------------------------------
    // 0 common (at once), 1 menu or 2 battle (asynchronously, one sheet after another).
    // Asking again, for any set, gives up the load in progress.
    void loadResource(int kind);
    // The completion of the texture of sheet resourceCount of the set being loaded.
    void pvrPlistImageAsyncCallback(engine::Texture2D* texture);
    bool checkLoadResourceEnd();
    void unLoadResource(int kind) { (void)kind; }
    // The sheets of a set in loading order (frame lists without their ".plist"); empty for
    // any other kind.
    static const std::vector<std::string>& resourceSheets(int kind);

    // --- frame lists and skeletal animations ---------------------------------------------------
    // Frames pattern % first .. pattern % (first + count - 1) that the sprite-frame cache has.
    engine::RefVector<engine::SpriteFrame> getAnimation(const char* pattern, int count, int first);
    // A node on the cached skeleton of the JSON file (loaded at the given scale the first time);
    // null when a file cannot be loaded.
    skeleton::SkeletonAnimation* createWithFile(const char* jsonFile, const char* atlasFile, float scale);
    void cleanupCache();

    // --- fields --------------------------------------------------------------------------------
    // getAnimation's answers by pattern, each kept with the sprite-frame cache's generation it
    // was made in: shots ask for the same frames again and again.
    struct AnimationFrames {
        int count = 0;
        int first = 0;
        uint64_t generation = 0;
        std::vector<engine::SpriteFrame*> frames;  // not retained: valid while the generation holds
    };
    struct PatternHash {
        using is_transparent = void;
        size_t operator()(std::string_view pattern) const { return std::hash<std::string_view>{}(pattern); }
    };
    std::unordered_map<std::string, std::vector<AnimationFrames>, PatternHash, std::equal_to<>> animationFrameCache;
    std::unordered_map<std::string, skeleton::SkeletonData*> skeletonCache;  // retained
    std::vector<skeleton::Atlas*> atlasList;                                  // retained
    vlutils::_timeData clockTime;
    int64_t clockMs = 0;
    PlayerDataInfo* myInfo = nullptr;   // owned
    PlayerDataInfo* oppInfo = nullptr;  // owned
    bool noticeStarted = false;
    bool noticeDone = false;
    bool menuEntered = false;
    int32_t eventIndex = 0;
    std::unordered_map<std::string, engine::Value>* stringMap = nullptr;
    // Effect name -> sound file name, and effect name -> whether the effect is preloaded. Both
    // are looked up by a name as given, without copying it (effects play many times a step).
    struct SoundNameHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };
    using SoundFileMap = std::unordered_map<std::string, engine::Value, SoundNameHash, std::equal_to<>>;
    using SoundRegistry = std::map<std::string, bool, std::less<>>;
    SoundFileMap* soundMap = nullptr;
    SoundRegistry* soundRegistry = nullptr;
    VlLayer* mainLayer = nullptr;  // not owned
    bool messageHold = false;
    LoadingLayer* loadingLayer = nullptr;  // retained
    int32_t resourceKind = 0;
    int32_t resourceCount = 0;
    VLPauseThread pauseThread;
    VLStartThread startThread;
    std::list<VlPlayGameListener*>* listeners = nullptr;
    bool menuPopShown = false;
    int32_t offerHero = 0;
    bool loginInvited = false;
    bool invited = false;
    bool menuShowing = false;
    bool inBattle = false;
    bool loggedIn = false;
    uint8_t* gameSetup = nullptr;  // 8 bytes; the first is the local player's side
    int32_t gameSpeed = 0;
    GameRawData* gameRawData = nullptr;  // owned
    bool pricesReceived = false;
    int32_t trialHeroes[2] = {0, 0};
    RewardListener* rewardListener = nullptr;  // not owned

    // The incoming game-service messages and their lock; both exist from library load, so a
    // message can be queued at any time. The queue is deleted with the manager.
    static UMutex msglock;
    static std::list<std::string>* s_vlPlayGameMessageArr;

    // ---- Save data and save files (app_manager_save.cpp) ------------------------------------
    // Save fields of the manager's field list; the records are made with the manager and owned
    // by it.
    std::string saveName;                   // name of the current save slot
    int32_t saveIndex = 0;                  // index of the current save slot
    std::unique_ptr<SaveData> saveData = std::make_unique<SaveData>();          // the current save
    std::unique_ptr<SaveInfoData> saveInfo = std::make_unique<SaveInfoData>();  // the slot record

    // Replaces the save in memory with a fresh one (not written: callers save it).
    void initSaveData();
    // Raises the save counter and writes the save file of slot saveIndex, keeping the earlier
    // good file as "<file>.bak". False when the file could not be written.
    bool saveSaveData();
    // Reads the current slot's save file (its backup when the file itself is unreadable) into
    // saveData, by the counter rule. False when neither holds a readable save.
    bool loadSaveData();
    // The unscrambled JSON text of slot n's save file (or of its backup), empty when neither
    // holds a readable save.
    std::string loadSaveDataIndex(int slot);
    // Writes the save-info file "vlsi.sav" the same way; false when it could not be written.
    static bool saveSaveDataInfo();
    // Reads the save-info file (or its backup) into saveInfo; false when neither is readable.
    bool loadSaveDataInfo();
    // Raises the save counter (memory only) and sends the save to the Java side.
    static void syncSavedGameData();
    // Takes over the save that the Java side delivers for the player `name` (by the counter
    // rule; a save of another name is kept aside first), writes and syncs. False when a file
    // could not be written.
    bool checkSaveFileIdName(const std::string& name, const std::string& json);

    // The start-up part of init: the save-info file, the current slot, the save file, then the
    // version migration and the name reconciliation. True when a save was read.
    bool loadSaveAtStart();
    // Upgrades a save of an earlier file version and writes it back; nothing for version 3.
    void checkSaveFileVersion();
    // When the save's name came from the game service and differs (ignoring case) from the
    // current slot's name: takes over the slot save of that name, or, with none, continues
    // from a fresh save. Either way the replaced file is first kept aside as "<file>.kept<n>";
    // when that fails, the save in use stays.
    void checkSaveName();

    // The save files' scramble, in place.
    static void encBytes(void* buffer, size_t length);
    static void decBytes(void* buffer, size_t length);

    // The list of downloaded images, "kdownlist.lst" in the writable directory. Adding refuses
    // (false) a name that is not a plain file name; checking deletes the listed plain file
    // names there, then the list.
    bool addDownImgFiles(const std::string& name);
    void checkDownImgFiles();
    void removeDownImgFiles();
    // ---- end of save data and save files ----------------------------------------------------

    // ---- Game-service message channel (app_manager_messages.cpp) ---------------------------
    // Appends a copy of the text to the queue under msglock; any thread. Dropped once the
    // queue is gone.
    static void setGameMessage(const std::string& text);
    // The pump, every 0.02 s on the main thread: hands out the front message and drops its
    // queued copies. The lock is not held while listeners run, so a listener may queue.
    void gameMessageTimer(float dt);
    // Decodes one message by its "cmd" and calls every listener.
    void VlPlayGameMessageEnd(const std::string& text);
    void addVlPlayGameListener(VlPlayGameListener* listener);
    // Removes every entry equal to the pointer.
    void removeVlPlayGameListener(VlPlayGameListener* listener);
    void setVlPlayGameListener(std::list<VlPlayGameListener*>* list) { listeners = list; }
    std::list<VlPlayGameListener*>* getVlPlayGameListener() const { return listeners; }

    void onLoginSuccess() override;
    void onLoginInvited() override;
    void onInvited() override;
    void onMessage(const std::string& text) override;
    void onSetData(const std::string& text) override;

    // Tells the opponent the own win/lose record.
    void sendMyWinLose();
    // Asks the Java side for the prices of the 13 store products.
    static void requestItemPriceData();
    // pricesReceived = true; the answer's price texts go to VarList::setShop_ItemPriceStrings.
    void setItemPriceData(const std::string& json);
    // Stores the "|"-separated prices in product order.
    void setItemPriceDataIos(const std::string& text);
    // The 13 store product ids in price order.
    static const std::vector<std::string>& shopProductIds();

    // Each video asked for pays one reward: the Java side may report a watched video twice,
    // and a report nobody asked for pays nothing. One video shows at a time, so a new ask
    // replaces one that was never reported.
    int32_t openVideoRequests = 0;
    // Shows a rewarded video (the Java side) and opens its request.
    void requestRewardVideo();
    // A rewarded video watched while no screen listens is kept here instead of being lost;
    // the next screen that shows rewards takes it. Kept as reports and their summed amounts:
    // screens pay a fixed amount per video.
    int32_t pendingVideoReward = 0;
    int32_t pendingVideoRewardCount = 0;
    // With an open request: closes it and forwards to rewardListener, or keeps the reward when
    // none is set. Without one: nothing.
    void deliverVideoReward(int amount);
    // Answers the kept total and clears what is kept.
    int32_t takePendingVideoReward();
    // Answers how many watched videos are kept and clears what is kept.
    int32_t takePendingVideoRewardCount();
    // ---- end of game-service message channel ------------------------------------------------

    // ---- Reward and coupon server calls (app_manager_server.cpp) ----------------------------
    // Where the game-data server is. Process-wide settings (main thread); the defaults are the
    // shipped server. Tests point them at a local server.
    static constexpr const char* kGameDataServerScheme = "https";
    static constexpr const char* kGameDataServerHost = "gamedata.grendmoor.net";
    static constexpr int kGameDataServerPort = 33364;
    static void setGameDataServer(const std::string& scheme, const std::string& host, int port);
    // Connect and idle limits of the door and coupon requests, in seconds, so that a server that
    // never answers still ends its request.
    static constexpr int kGameDataServerTimeoutSeconds = 10;
    static void setGameDataServerTimeout(int seconds);
    static std::string gameDataServerUrl(const std::string& path);
    static constexpr const char* kDoorRewardPath = "/VelotanGameData/GameReward.aspx";
    static constexpr const char* kCouponCheckPath = "/VelotanGameData/CouponCheck.aspx";
    static constexpr const char* kDoorGameId = "1221";
    // The largest door reward believed: a bigger (or negative) answer is a broken or forged one.
    static constexpr int32_t kDoorRewardCap = 100000;

    using ServerCompletion = std::function<void(network::HttpClient*, network::HttpResponse*)>;
    // POSTs the first `length` bytes of body (form-encoded by the client) to url.
    void conSvrData(const std::string& url, const char* body, size_t length, ServerCompletion completion,
                    void* userData);
    void conSvr(const std::string& url, const char* body, size_t length, ServerCompletion completion) {
        conSvrData(url, body, length, std::move(completion), nullptr);
    }

    // A screen's end-of-request callback: a member function without arguments. The target is
    // not retained; a screen clears its callback (null target) when it leaves the stage.
    template <class T>
    static std::function<void()> serverCallback(T* target, void (T::*method)()) {
        if (!target || !method) return nullptr;
        return [target, method] { (target->*method)(); };
    }
    // Each sends its request unless one of its kind is still in flight (then false, nothing
    // changed); the mark clears when the request ends, answered, failed, timed out or dropped.
    template <class T>
    bool connectDoor(T* target, void (T::*method)()) { return connectDoorWith(serverCallback(target, method)); }
    template <class T>
    void setVLDoorEndCallback(T* target, void (T::*method)()) { doorEndCallback = serverCallback(target, method); }
    template <class T>
    bool connectCoupon(T* target, void (T::*method)()) { return connectCouponWith(serverCallback(target, method)); }
    template <class T>
    void setVLCouponEndCallback(T* target, void (T::*method)()) { couponEndCallback = serverCallback(target, method); }
    // What a leaving screen calls: setVLDoorEndCallback(nullptr, nullptr).
    void setVLDoorEndCallback(std::nullptr_t, std::nullptr_t) { doorEndCallback = nullptr; }
    void setVLCouponEndCallback(std::nullptr_t, std::nullptr_t) { couponEndCallback = nullptr; }
    bool connectDoorWith(std::function<void()> callback);
    bool connectCouponWith(std::function<void()> callback);
    bool isDoorRequestPending() const { return !doorInFlight.expired(); }
    bool isCouponRequestPending() const { return !couponInFlight.expired(); }
    // Completions, on the main thread.
    void connectDoorEnd(network::HttpClient* client, network::HttpResponse* response);
    void connectCouponEnd(network::HttpClient* client, network::HttpResponse* response);

    // Rubies and VIP days of coupon tiers 0-4 ("A"-"E").
    static constexpr int32_t kCouponTierRubies[5] = {200, 400, 50, 50, 100};
    static constexpr int32_t kCouponTierVipDays[5] = {1, 3, 0, 3, 3};
    static constexpr int kCouponSlotMainCode = 14;

    // The SEED envelope for server data (kit/seed_envelope.h); an empty text for a bad envelope.
    static std::string makeJsonData(const Json::Value& value);
    static std::string decriptJsonData(const std::string& text);

    std::function<void()> doorEndCallback;    // run once when a door reward was granted
    int32_t doorRewardAmount = 0;             // rubies of the last door reward
    std::function<void()> couponEndCallback;  // run once when a coupon answer was handled
    // Alive while a request of the kind is in flight: its completion holds the only owner, so a
    // request the client drops (at the director's end) clears the mark too.
    std::weak_ptr<void> doorInFlight;
    std::weak_ptr<void> couponInFlight;
    std::string couponCode;                   // set by the menu's coupon field
    int32_t couponTier = -1;                  // 0-4, -1 none
    int32_t couponResult = 1;                 // 0 accepted, -1 slot used, else the server's error
    // ---- end of reward and coupon server calls ----------------------------------------------

    // ---- Timers and upgrade rules (app_manager_timers.cpp) -----------------------------------
    // Every stored time (upgrade ends, VIP end, gift box, check-in) is milliseconds of the app
    // clock; "passed" means strictly earlier than now.
    static constexpr int kTowerFamilyMaxLevel = 15;
    static constexpr int kHeroStoneMaxLevel = 5;
    static constexpr int kSkillMaxLevel = 15;
    static constexpr int64_t kItemZeroDelayMs = 2700000;  // the free gift box: 45 minutes

    // Now by the app clock (refreshTime, then clockTime in milliseconds).
    int64_t nowMs();

    // Timed-upgrade slots 0-3 tower families, 4 hero stone, 5-7 player skills.
    // Starts slot's upgrade to the duration the tunables give for `level`; nothing while the
    // slot is not idle. Writes and syncs the save.
    void setUpgradeTime(int slot, int level);
    // Milliseconds left on a running slot, else 0. A running slot whose end has passed is
    // marked finished (written, synced, its notice flagged); its level rises only in
    // checkUpgradeTime.
    int64_t getUpgradeRamainTime(int slot);
    // Raises the level of every finished slot and of every running slot whose end has passed;
    // true when any did.
    static bool checkUpgradeTime();
    static bool checkUpgradeAnyDone();

    // Ends an expired VIP period (written and synced).
    static void checkVipTime();
    // VIP time is set and has not passed by the app clock. The one answer to "is VIP on" that
    // the battle rules and screens use: an end time that has passed does not count even before
    // checkVipTime has cleared it.
    static bool isVipActive();

    // The free gift box's delay has passed since its stored time.
    bool checkItemZeroTime();

    // The daily check-in: true on the first call of a new day (stores the day); resets the
    // 28-day calendar of the save-info when the date went back, the month changed or today is
    // the 1st.
    bool checkLogIn();
    // (year, month, day) of a earlier / later than that of b.
    static bool checkLogOnTimeOldDay(const vlutils::_timeData& a, const vlutils::_timeData& b);
    static bool checkLogOnTimeDiffDay(const vlutils::_timeData& a, const vlutils::_timeData& b);
    int64_t getLoginTime();
    void setLoginTime(int64_t ms);

    // Upgrade questions of the menus. A cost whose record is missing (no tables, or no record
    // of that name) makes that upgrade impossible.
    static bool canUpgradeTower();
    static bool canUpgradeSkill();
    static bool isFullUpgradeTowerSkill();
    // Some hero tower 0-8 has trial copies left.
    static bool isTowerTrialOn();
    // ---- end of timers and upgrade rules ----------------------------------------------------

private:
    AppManager();
    bool init();

    // Starts loading the texture of sheet resourceCount of the set being loaded.
    void loadNextSheet();

    // Texts handed out by getstringData(key), kept while the string map lives.
    std::unordered_map<std::string, std::string> stringTexts_;
    // Fraction of a millisecond that tick has not added yet.
    double clockCarryMs_ = 0.0;
    // Numbers each sprite-sheet load; a completion of an earlier one is stale. Completions hold
    // it weakly, so one that arrives after the manager is gone does nothing.
    std::shared_ptr<uint64_t> resourceLoad_ = std::make_shared<uint64_t>(0);
};
