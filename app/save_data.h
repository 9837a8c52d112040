#pragma once
// SaveData: the player's save (currencies, unlocks, upgrade levels, stage results, timers and
// counters) in a typed value store under short text keys.
//
// Setters change memory only; the application manager writes the file (app_manager_save.cpp).
// App data, addressed by (main code, sub code), is stored as whole hundredths: 30 rubies are
// 3000, and amounts beyond the 32-bit range stop at its ends.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class FlatJsonNode;
class UVarEncrypt;
namespace Json {
class Value;
}

class SaveData {
public:
    // The version of every save file written.
    static constexpr int kFileVersion = 3;
    static constexpr int kModeCount = 3;   // 0 stage, 1 endless, 2 challenge
    static constexpr int kLevelCount = 3;  // 0 easy, 1 normal, 2 hard
    static constexpr int kUpgradeSlotCount = 8;
    static constexpr int kAppDataMainCount = 15;
    // Store payments remembered as granted: enough to outlast any confirmation that the store
    // is late to take in, few enough to keep the file small.
    static constexpr int kGrantedPaymentCount = 32;

    // Main codes of the app data.
    enum AppDataMain {
        kWallet = 0,           // 1 rubies, 2 gold, 4 hero-trial gift state
        kMana = 1,             // 1 mana maximum, 2 mana per second, 3-5 player-skill levels
        kTowerOpened = 2,      // basic tower kind n opened
        kHeroOwned = 3,        // hero tower n owned
        kHeroEquipped = 4,     // equipped slot n: hero index or -1
        kUpgradeLevel = 5,     // 0-3 tower families, 16 hero stone
        kMonsterMet = 6,       // monster kind n met
        kMonsterReward = 7,    // monster-book reward n taken
        kTutorial = 8,         // tutorial n done
        kStatistics = 9,       // play statistics
        kGiftBox = 10,         // 0 first gift due, 1 waiting
        kHeroTrial = 11,       // trial copies of hero n
        kTowerBook = 12,       // tower-book entry n opened
        kTowerBookReward = 13, // tower-book reward n taken
        kCoupon = 14,          // coupon slot n used
    };

    // Stages of (mode, level); 0 outside the grid.
    static int stageCount(int mode, int level);
    // How many sub codes of a main code the save file carries; 0 for an unknown main code.
    static int appDataSubCount(int main);
    // Entries of the file's three lists: 9 progress indices, 185 stages, 249 app-data codes.
    static int questIndexCount();
    static int stageTotalCount();
    static int appDataTotalCount();

    SaveData();
    ~SaveData();
    SaveData(const SaveData&) = delete;
    SaveData& operator=(const SaveData&) = delete;

    int getFileVersion() const;
    void setFileVersion(int version);
    // "local" until a name is stored.
    std::string getSaveName() const;
    void setSaveName(const std::string& name);
    // The save's name came from the game service.
    bool getSaveSvrNameOn() const;
    void setSaveSvrNameOn(bool on);
    // The save counter: raised by every file write and cloud sync.
    int64_t getSaveIdx() const;
    void setSaveIdx(int64_t index);
    // The counter stops rising here (2^53, far beyond any real count) rather than wrapping
    // negative: a damaged save or cloud copy may bring any counter.
    static constexpr int64_t kMaxSaveIdx = int64_t{1} << 53;
    // One count up, up to kMaxSaveIdx; a larger counter stays as it is.
    void raiseSaveIdx();
    bool getReviewClicked() const;
    void setReviewClicked(bool clicked);

    int getWin() const;
    void setWin(int count);
    int getDraw() const;
    void setDraw(int count);
    int getLose() const;
    void setLose(int count);

    int64_t getItemZeroTime() const;
    void setItemZeroTime(int64_t ms);
    int64_t getVipEndTime() const;
    void setVipEndTime(int64_t ms);
    // Extends VIP time by `ms`: a running period from its end, otherwise (none set, or run out
    // but not yet cleared) from `nowMs`. The end saturates at the 64-bit range.
    void addVipEndTime(int64_t ms, int64_t nowMs);
    // The same, counting from the application manager's clock.
    void addVipEndTime(int64_t ms);
    int64_t getLoginTime() const;
    void setLoginTime(int64_t ms);
    int getAttendanceCnt() const;
    void setAttendanceCnt(int count);
    // The attendance day (0-27) whose reward this save holds while the day's taken mark in the
    // save-info file may not have been written yet: the reward and this record go to the disk
    // in one write, the mark after it. -1 when none is kept (also for a damaged value).
    static constexpr int kAttendanceDays = 28;
    int getAttendanceClaim() const;
    // Outside 0-27: none kept.
    void setAttendanceClaim(int day);
    // Kind 1 rubies, kind 2 gold.
    int getNotiGiftCnt(int kind) const;
    void setNotiGiftCnt(int kind, int count);
    int getQuestIndex(int mode, int level) const;
    void setQuestIndex(int mode, int level, int index);

    // Stage results of (mode, level, stage).
    int getSingleStageStarPoint(int mode, int level, int stage) const;
    void setSingleStageStarPoint(int mode, int level, int stage, int stars);
    int64_t getSingleStageScore(int mode, int level, int stage) const;
    void setSingleStageScore(int mode, int level, int stage, int64_t score);
    // 1 open, 0 locked.
    int getSingleStageLocked(int mode, int level, int stage) const;
    void setSingleStageLocked(int mode, int level, int stage, int open);
    // 1 cleared.
    int getSingleStageCleared(int mode, int level, int stage) const;
    void setSingleStageCleared(int mode, int level, int stage, int cleared);

    // App data: stored hundredths / 100 in single precision, 0 when never stored.
    float getAppData(int main, int sub) const;
    // Stores value x 100 (single precision, truncated toward zero, clamped to 32 bits).
    void setAppData(int main, int sub, float value);
    // The stored whole hundredths themselves, exact at any size.
    int32_t getAppDataHundredths(int main, int sub) const;
    void setAppDataHundredths(int main, int sub, int32_t hundredths);
    // Changes with every write to the save and never repeats (see UVarEncrypt::revision): a
    // reader that kept it with the values it read may keep them while it stands.
    uint64_t revision() const;

    // Timed-upgrade slots: state 0 idle, 1 running, 2 finished; end time of a running slot.
    int getUpgradeState(int slot) const;
    void setUpgradeState(int slot, int state);
    int64_t getUpgradeEndTime(int slot) const;
    void setUpgradeEndTime(int slot, int64_t ms);

    // Ids of the store payments granted into this save, oldest first, at most
    // kGrantedPaymentCount (adding one more drops the oldest). A save without the list has none.
    std::vector<int32_t> getGrantedPayments() const;
    bool isPaymentGranted(int32_t paymentId) const;
    void addGrantedPayment(int32_t paymentId);

    // The hero tower offered with the big-chance purchase under way: kept in the save from the
    // start of the purchase to its grant, which may come in a later run. 0-8, or -1 when none
    // is kept (also for a damaged value).
    static constexpr int kHeroCount = 9;
    int getOfferedHero() const;
    // Outside 0-8: none kept.
    void setOfferedHero(int hero);

    // Totals over the stage grid; 0 for a mode outside 0-2 or a level outside 0-2. The sums
    // saturate at their type's range (a damaged save may hold any value).
    int getSingleStageStarLevelTotalPoint(int mode, int level) const;
    int getSingleStageStarAllTotalPoint(int mode) const;
    int64_t getSingleStageScoreLevelTotalPoint(int mode, int level) const;
    int64_t getSingleStageScoreAllTotalPoint(int mode) const;
    int getSingleStageClearedLevelTotal(int mode, int level) const;
    int getSingleStageClearedAllTotal(int mode) const;
    // The stars of one stage summed over the three levels.
    int getSingleBigStageStarPoint(int mode, int stage) const;

    // The save file's JSON text (JsonCpp styled writer).
    std::string toJsonStr() const;
    // Takes over a save's JSON text, but only when its counter is larger than this record's: an
    // older or equal save never replaces a newer one. True when the text was taken over; text
    // that is not a JSON object changes nothing.
    bool setData(const std::string& text);
    // The same for a text already parsed; false for a root that is no object.
    bool setParsedData(const Json::Value& root);
    bool setParsedData(const FlatJsonNode& root);
    bool setfromJsonString(const std::string& text) { return setData(text); }
    // Takes over a save's JSON text whatever its counter: the start-up's own save is the player's
    // progress even when its counter is damaged. A counter below 0 reads as 0. False, changing
    // nothing, for text that is not a JSON object.
    bool replaceWith(const std::string& text);
    // The same for a text already parsed; false, changing nothing, when `root` is no object.
    bool replaceWithParsed(const Json::Value& root);
    bool replaceWithParsed(const FlatJsonNode& root);

private:
    template <class Value>
    bool setParsed(const Value& root);
    template <class Value>
    bool replaceWithParsedValue(const Value& root);
    template <class Value>
    void takeOver(const Value& root, int64_t saveIdx);
    // Keeps the last kGrantedPaymentCount of `ids`.
    void setGrantedPayments(const std::vector<int32_t>& ids);

    std::unique_ptr<UVarEncrypt> store_;
};
