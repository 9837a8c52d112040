// Timers of the save (timed upgrades, VIP, free gift box, daily check-in) on the app clock, and
// the upgrade questions of the menus.

#include <cstdint>

#include "app/app_manager.h"
#include "app/var_list.h"
#include "gamedata/game_raw_data.h"
#include "kit/calendar_time.h"

namespace {

constexpr int kUpgradeSlots = SaveData::kUpgradeSlotCount;
constexpr int64_t kMinuteMs = 60000;
constexpr int kCalendarDays = 28;

// The app-data code whose level a completed slot raises.
struct LevelCode {
    int main;
    int sub;
};
constexpr LevelCode kSlotLevel[kUpgradeSlots] = {
    {SaveData::kUpgradeLevel, 0}, {SaveData::kUpgradeLevel, 1}, {SaveData::kUpgradeLevel, 2},
    {SaveData::kUpgradeLevel, 3}, {SaveData::kUpgradeLevel, 16}, {SaveData::kMana, 3},
    {SaveData::kMana, 4},         {SaveData::kMana, 5},
};

// Tunable duration group: tower families, hero stone, player skills.
int durationGroup(int slot) {
    if (slot == 4) return 1;
    if (slot >= 5 && slot <= 7) return 2;
    return 0;
}

// (year, month, day) ordering of two calendar records.
int compareDates(const vlutils::_timeData& a, const vlutils::_timeData& b) {
    if (a.year != b.year) return a.year < b.year ? -1 : 1;
    if (a.month != b.month) return a.month < b.month ? -1 : 1;
    if (a.day != b.day) return a.day < b.day ? -1 : 1;
    return 0;
}

void saveAndSync(AppManager* manager) {
    manager->saveSaveData();
    AppManager::syncSavedGameData();
}

// The check-in calendar of the save-info: the attendance index and the 28 days' two marks.
void resetCalendar(AppManager* manager) {
    SaveInfoData& info = *manager->saveInfo;
    info.setAppData(1, 0, 0);
    for (int day = 0; day < kCalendarDays; ++day) {
        info.setAppData(2, day, 0);
        info.setAppData(3, day, 0);
    }
    AppManager::saveSaveDataInfo();
}

}  // namespace

int64_t AppManager::nowMs() {
    refreshTime();
    vlutils::_timeData now = clockTime;
    return vlutils::_gettimems(&now);
}

// --- timed upgrades ----------------------------------------------------------------------------

void AppManager::setUpgradeTime(int slot, int level) {
    if (saveData->getUpgradeState(slot) != 0) return;
    const int minutes = VarList::getInstance()->getTowerHeroSkillUpMinute(durationGroup(slot), level);
    // In 64 bits: a 32-bit product would wrap after about 24 days' worth of minutes.
    saveData->setUpgradeEndTime(slot, nowMs() + static_cast<int64_t>(minutes) * kMinuteMs);
    saveData->setUpgradeState(slot, 1);
    saveAndSync(this);
}

int64_t AppManager::getUpgradeRamainTime(int slot) {
    if (saveData->getUpgradeState(slot) != 1) return 0;
    const int64_t now = nowMs();
    const int64_t end = saveData->getUpgradeEndTime(slot);
    if (!(end < now)) return end - now;
    saveData->setUpgradeState(slot, 2);
    saveData->setUpgradeEndTime(slot, 0);
    saveAndSync(this);
    setUpgradeEndShow(slot, true);
    return 0;
}

bool AppManager::checkUpgradeTime() {
    AppManager* manager = sharedAppManager();
    if (!manager) return false;
    SaveData& save = *manager->saveData;
    bool completed = false;
    for (int slot = 0; slot < kUpgradeSlots; ++slot) {
        const int state = save.getUpgradeState(slot);
        const bool done = state == 2 || (state == 1 && save.getUpgradeEndTime(slot) < manager->nowMs());
        if (!done) continue;
        save.setUpgradeEndTime(slot, 0);
        const LevelCode code = kSlotLevel[slot];
        save.setAppData(code.main, code.sub, static_cast<float>(static_cast<int>(save.getAppData(code.main, code.sub)) + 1));
        save.setUpgradeState(slot, 0);
        manager->setUpgradeEndShow(slot, true);
        saveAndSync(manager);
        completed = true;
    }
    return completed;
}

bool AppManager::checkUpgradeAnyDone() { return checkUpgradeTime(); }

// --- VIP -----------------------------------------------------------------------------------------

void AppManager::checkVipTime() {
    AppManager* manager = sharedAppManager();
    if (!manager) return;
    const int64_t end = manager->saveData->getVipEndTime();
    if (end == 0 || !(end < manager->nowMs())) return;
    manager->saveData->setVipEndTime(0);
    saveAndSync(manager);
}

bool AppManager::isVipActive() {
    AppManager* manager = sharedAppManager();
    if (!manager) return false;
    const int64_t end = manager->saveData->getVipEndTime();
    return end > 0 && !(end < manager->nowMs());
}

// --- free gift box -------------------------------------------------------------------------------

bool AppManager::checkItemZeroTime() {
    // Moved to the side of now, so a damaged stored time cannot overflow the sum.
    return saveData->getItemZeroTime() < nowMs() - kItemZeroDelayMs;
}

// --- daily check-in ------------------------------------------------------------------------------

bool AppManager::checkLogOnTimeOldDay(const vlutils::_timeData& a, const vlutils::_timeData& b) {
    return compareDates(a, b) < 0;
}

bool AppManager::checkLogOnTimeDiffDay(const vlutils::_timeData& a, const vlutils::_timeData& b) {
    return compareDates(a, b) > 0;
}

int64_t AppManager::getLoginTime() { return saveData->getLoginTime(); }
void AppManager::setLoginTime(int64_t ms) { saveData->setLoginTime(ms); }

bool AppManager::checkLogIn() {
    vlutils::_timeData last;
    vlutils::gettime(&last, getLoginTime());
    const int64_t now = nowMs();
    const vlutils::_timeData today = clockTime;

    if (checkLogOnTimeOldDay(today, last)) resetCalendar(this);
    if (!checkLogOnTimeDiffDay(today, last)) return false;

    setLoginTime(now);
    saveAndSync(this);
    if (today.month != last.month || today.day == 1) resetCalendar(this);
    return true;
}

// --- upgrade questions -----------------------------------------------------------------------------

namespace {

// The records of the tower families (slots 0-3) and of the player skills (slots 5-7).
constexpr const char* kTowerFamilyRecords[4] = {"tower_archer", "tower_bomb", "tower_magic", "tower_slow"};
constexpr const char* kSkillRecords[3] = {"skill_kind_fire", "skill_kind_meteo", "skill_kind_sticky"};
constexpr int kHeroTowerCount = 9;

int wholeAppData(const SaveData& save, int main, int sub) { return static_cast<int>(save.getAppData(main, sub)); }

int gold(const SaveData& save) { return wholeAppData(save, SaveData::kWallet, 2); }

// Gold covers the price of the level after `level`; a record that is not there sells nothing.
template <class Record>
bool affordsNext(const SaveData& save, const Record* record, int level) {
    return record && gold(save) >= static_cast<int>(record->getCost(level + 1));
}

}  // namespace

bool AppManager::canUpgradeTower() {
    AppManager* manager = sharedAppManager();
    if (!manager || !manager->gameRawData) return false;
    const SaveData& save = *manager->saveData;
    const GameRawData& tables = *manager->gameRawData;
    for (int family = 0; family < 4; ++family) {
        const int level = wholeAppData(save, kSlotLevel[family].main, kSlotLevel[family].sub);
        if (level < kTowerFamilyMaxLevel && affordsNext(save, tables.getTowerLvUpData(kTowerFamilyRecords[family]), level))
            return true;
    }
    const int stone = wholeAppData(save, kSlotLevel[4].main, kSlotLevel[4].sub);
    return stone < kHeroStoneMaxLevel && affordsNext(save, tables.heroTowerStoneRemoveLvUpData, stone);
}

bool AppManager::canUpgradeSkill() {
    AppManager* manager = sharedAppManager();
    if (!manager || !manager->gameRawData) return false;
    const SaveData& save = *manager->saveData;
    for (int skill = 0; skill < 3; ++skill) {
        const LevelCode code = kSlotLevel[5 + skill];
        const int level = wholeAppData(save, code.main, code.sub);
        if (level < kSkillMaxLevel && affordsNext(save, manager->gameRawData->getHeroSkillData(kSkillRecords[skill]), level))
            return true;
    }
    return false;
}

bool AppManager::isFullUpgradeTowerSkill() {
    AppManager* manager = sharedAppManager();
    if (!manager) return false;
    const SaveData& save = *manager->saveData;
    for (int slot = 0; slot < kUpgradeSlots; ++slot) {
        const int maxLevel = slot < 4 ? kTowerFamilyMaxLevel : slot == 4 ? kHeroStoneMaxLevel : kSkillMaxLevel;
        if (wholeAppData(save, kSlotLevel[slot].main, kSlotLevel[slot].sub) < maxLevel) return false;
    }
    return true;
}

bool AppManager::isTowerTrialOn() {
    AppManager* manager = sharedAppManager();
    if (!manager) return false;
    for (int hero = 0; hero < kHeroTowerCount; ++hero)
        if (wholeAppData(*manager->saveData, SaveData::kHeroTrial, hero) > 0) return true;
    return false;
}
