#include "app/save_damage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

#include "app/save_data.h"
#include "app/save_info_data.h"
#include "app/save_value.h"

namespace {

using save_value::member;

constexpr int64_t kInt32Min = std::numeric_limits<int32_t>::min();
constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();
constexpr int64_t kInt64Min = std::numeric_limits<int64_t>::min();
constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();

// A whole number (an integer, or a real without a fraction) within [low, high].
template <class Value>
bool isWhole(const Value* value, int64_t low, int64_t high) {
    if (!value || !value->isInt64()) return false;
    const int64_t whole = value->asInt64();
    return whole >= low && whole <= high;
}

template <class Value>
bool isInt32(const Value* value) { return isWhole(value, kInt32Min, kInt32Max); }
template <class Value>
bool isInt64(const Value* value) { return isWhole(value, kInt64Min, kInt64Max); }
// Flags are written as booleans; earlier files and the stage list carry them as 0 or 1.
template <class Value>
bool isFlag(const Value* value) { return value && (value->isBool() || isWhole(value, 0, 1)); }
// The stage list's open and cleared marks, read as whole numbers.
template <class Value>
bool isMark(const Value* value) { return value && (value->isBool() || isInt32(value)); }
template <class Value>
bool isText(const Value* value) { return value && value->isString(); }
// A real whose hundredths fit the 32-bit store.
template <class Value>
bool isHundredths(const Value* value) {
    if (!value || value->isBool() || !value->isNumeric()) return false;
    const double hundredths = std::round(value->asDouble() * 100.0);
    return hundredths >= -2147483648.0 && hundredths <= 2147483647.0;
}

struct Count {
    int damaged = 0;
    void require(bool sound) {
        if (!sound) ++damaged;
    }
    // A member that older versions may lack: damage only when it is there and unsound.
    template <class Value, class Check>
    void optional(const Value& root, const char* key, Check check) {
        if (const Value* value = member(root, key)) require(check(value));
    }
};

// A counted list: its count must be a whole number equal to the entries listed, and, when
// `expected` is set, equal to it. Each entry that `entrySound` rejects is one damaged member.
// A list missing with its count is damage only when `required`.
template <class Value, class EntrySound>
void checkList(Count& count, const Value& root, const char* countKey, const char* listKey, bool required,
               std::optional<int64_t> expected, EntrySound entrySound) {
    const Value* counted = member(root, countKey);
    const Value* list = member(root, listKey);
    if (!counted && !list) {
        count.require(!required);
        return;
    }
    if (!list || !list->isArray()) {
        count.require(false);
        return;
    }
    const int64_t size = list->size();
    count.require(isWhole(counted, size, size) && (!expected || *expected == size));
    for (const Value& entry : *list) count.require(entry.isObject() && entrySound(entry));
}

template <class Value>
bool inRange(const Value* value, int64_t count) { return isWhole(value, 0, count - 1); }

template <class Value>
bool stageSound(const Value& entry) {
    const Value* mode = member(entry, "mode");
    const Value* level = member(entry, "level");
    if (!inRange(mode, SaveData::kModeCount) || !inRange(level, SaveData::kLevelCount)) return false;
    return inRange(member(entry, "stage"), SaveData::stageCount(mode->asInt(), level->asInt())) &&
           isInt32(member(entry, "star")) && isInt64(member(entry, "score")) &&
           isMark(member(entry, "locked")) && isMark(member(entry, "clred"));
}

template <class Value>
std::optional<int> damagedMembersOfSave(const Value& root) {
    static const char* const kScalarKeys[] = {
        "m_savename", "m_savenameon", "file_version", "m_saveIdx", "breviewclicked", "m_win", "m_draw",
        "m_lose", "zerotime", "vipendtime", "logtime", "attcnt", "notigold", "notiruby",
    };
    static const char* const kListKeys[] = {"questidxcnt", "questidxlist", "levelStageDataListCnt",
                                            "levelStageDataList", "appdatacnt", "appdatalist"};
    const auto carried = [&root](const char* key) { return member(root, key) != nullptr; };
    if (std::none_of(std::begin(kScalarKeys), std::end(kScalarKeys), carried) &&
        std::none_of(std::begin(kListKeys), std::end(kListKeys), carried))
        return std::nullopt;

    Count count;
    // The counter and the version are in every version of the file. A counter of 0 or below is
    // never written: the first write already makes it 1.
    const Value* version = member(root, "file_version");
    const bool versionSound = isWhole(version, 0, SaveData::kFileVersion);
    count.require(versionSound);
    count.require(isWhole(member(root, "m_saveIdx"), 1, kInt64Max));
    // A damaged version is judged as the current one: the strictest reading.
    const bool current = !versionSound || version->asInt() == SaveData::kFileVersion;

    count.optional(root, "m_savename", isText<Value>);
    count.optional(root, "m_savenameon", isFlag<Value>);
    count.optional(root, "breviewclicked", isFlag<Value>);
    for (const char* key : {"m_win", "m_draw", "m_lose", "attcnt", "notigold", "notiruby"})
        count.optional(root, key, isInt32<Value>);
    for (const char* key : {"zerotime", "vipendtime", "logtime"}) count.optional(root, key, isInt64<Value>);
    for (int slot = 0; slot < SaveData::kUpgradeSlotCount; ++slot) {
        char key[32];
        std::snprintf(key, sizeof key, "upgradestate%d", slot);
        count.optional(root, key, isInt32<Value>);
        std::snprintf(key, sizeof key, "upgradeendtime%d", slot);
        count.optional(root, key, isInt64<Value>);
    }

    // Older versions carried fewer app-data codes; the current one carries every list whole.
    const auto whole = [current](int total) { return current ? std::optional<int64_t>(total) : std::nullopt; };
    checkList(count, root, "questidxcnt", "questidxlist", current, whole(SaveData::questIndexCount()),
              [](const Value& entry) {
                  return inRange(member(entry, "mode"), SaveData::kModeCount) &&
                         inRange(member(entry, "level"), SaveData::kLevelCount) && isInt32(member(entry, "value"));
              });
    checkList(count, root, "levelStageDataListCnt", "levelStageDataList", current, whole(SaveData::stageTotalCount()),
              stageSound<Value>);
    checkList(count, root, "appdatacnt", "appdatalist", current, whole(SaveData::appDataTotalCount()),
              [](const Value& entry) {
                  const Value* main = member(entry, "m");
                  return inRange(main, SaveData::kAppDataMainCount) &&
                         inRange(member(entry, "s"), SaveData::appDataSubCount(main->asInt())) &&
                         isHundredths(member(entry, "v"));
              });
    return count.damaged;
}

template <class Value>
std::optional<int> damagedMembersOfSaveInfo(const Value& root) {
    if (!member(root, "appdatacnt") && !member(root, "appdatalist") && !member(root, "saveidcnt") &&
        !member(root, "saveidnamelist"))
        return std::nullopt;

    Count count;
    // The slot count as the record will read it, when the code list carries a sound one.
    std::optional<int64_t> slots;
    checkList(count, root, "appdatacnt", "appdatalist", true, std::nullopt, [&slots](const Value& entry) {
        const Value* main = member(entry, "maincode");
        const Value* sub = member(entry, "subcode");
        const Value* value = member(entry, "value");
        if (!inRange(main, SaveInfoData::kMainCount) || !inRange(sub, SaveInfoData::subCount(main->asInt())) ||
            !isHundredths(value))
            return false;
        if (main->asInt() == 0 && sub->asInt() == 0) {
            SaveInfoData record;
            record.setAppDataHundredths(0, 0, save_value::hundredthsOfReal(value->asDouble()));
            slots = record.slotCount();
        }
        return true;
    });
    checkList(count, root, "saveidcnt", "saveidnamelist", true, slots, [](const Value& entry) {
        return inRange(member(entry, "uid"), SaveInfoData::kMaxSlots) && isText(member(entry, "uname"));
    });
    return count.damaged;
}

}  // namespace

std::optional<int> damagedSaveMembers(const Json::Value& root) { return damagedMembersOfSave(root); }
std::optional<int> damagedSaveMembers(const FlatJsonNode& root) { return damagedMembersOfSave(root); }
std::optional<int> damagedSaveInfoMembers(const Json::Value& root) { return damagedMembersOfSaveInfo(root); }
std::optional<int> damagedSaveInfoMembers(const FlatJsonNode& root) { return damagedMembersOfSaveInfo(root); }
