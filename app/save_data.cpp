#include "app/save_data.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>

#include "app/app_manager.h"
#include "app/save_value.h"
#include "kit/flat_json.h"
#include "kit/styled_json_writer.h"
#include "kit/u_var_encrypt.h"

namespace {

// Sub codes that the save file carries per main code.
constexpr int kAppDataSubCounts[SaveData::kAppDataMainCount] = {5, 6, 20, 9, 4, 17, 45, 45, 5, 16, 2, 9, 29, 29, 8};

// Stages per (mode, level).
constexpr int kStageCounts[SaveData::kModeCount][SaveData::kLevelCount] = {{25, 25, 25}, {5, 5, 25}, {25, 25, 25}};

// Store keys are patterns of "%d" fields (no other conversion) over small numbers; 64 bytes
// hold any of them. A save reads or writes a thousand of them, so the fields are filled in
// without printf, with the same digits.
struct Key {
    template <class... Args>
    explicit Key(const char* pattern, Args... args) {
        const int values[sizeof...(Args) + 1] = {static_cast<int>(args)..., 0};
        size_t next = 0;
        char* out = text;
        char* const end = text + sizeof text - 1;
        for (const char* p = pattern; *p && out < end; ++p) {
            if (p[0] == '%' && p[1] == 'd' && next < sizeof...(Args)) {
                out = std::to_chars(out, end, values[next++]).ptr;
                ++p;
            } else {
                *out++ = *p;
            }
        }
        *out = '\0';
    }
    operator const char*() const { return text; }
    char text[64];
};

// a + b, stopping at the ends of T's range.
template <class T>
T saturatingSum(T a, T b) {
    T sum;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
}

bool inGrid(int mode, int level) { return mode >= 0 && mode < SaveData::kModeCount && level >= 0 && level < SaveData::kLevelCount; }

}  // namespace

int SaveData::stageCount(int mode, int level) { return inGrid(mode, level) ? kStageCounts[mode][level] : 0; }

int SaveData::appDataSubCount(int main) {
    return main >= 0 && main < kAppDataMainCount ? kAppDataSubCounts[main] : 0;
}

int SaveData::questIndexCount() { return kModeCount * kLevelCount; }

int SaveData::stageTotalCount() {
    int total = 0;
    for (int mode = 0; mode < kModeCount; ++mode)
        for (int level = 0; level < kLevelCount; ++level) total += stageCount(mode, level);
    return total;
}

int SaveData::appDataTotalCount() {
    int total = 0;
    for (int main = 0; main < kAppDataMainCount; ++main) total += appDataSubCount(main);
    return total;
}

SaveData::SaveData() : store_(std::make_unique<UVarEncrypt>()) {
    // Room for every code of a full save (the grids and lists, and the few dozen single members),
    // so that reading one does not grow the table step by step.
    store_->reserve(static_cast<size_t>(4 * stageTotalCount() + appDataTotalCount() + questIndexCount() + 128));
}
SaveData::~SaveData() = default;

int SaveData::getFileVersion() const { return store_->GetVarInt32("SVDT_FLVRSN"); }
void SaveData::setFileVersion(int version) { store_->SetVarInt32("SVDT_FLVRSN", version); }
std::string SaveData::getSaveName() const { return store_->GetVarString("SVDT_SVNAME", "local"); }
void SaveData::setSaveName(const std::string& name) { store_->SetVarString("SVDT_SVNAME", name.c_str()); }
bool SaveData::getSaveSvrNameOn() const { return store_->GetVarInt32("SVDT_SVNAMEON") == 1; }
void SaveData::setSaveSvrNameOn(bool on) { store_->SetVarInt32("SVDT_SVNAMEON", on ? 1 : 0); }
int64_t SaveData::getSaveIdx() const { return store_->GetVarInt64("SVDT_SVIDX"); }
void SaveData::setSaveIdx(int64_t index) { store_->SetVarInt64("SVDT_SVIDX", index); }
void SaveData::raiseSaveIdx() {
    const int64_t index = getSaveIdx();
    if (index < kMaxSaveIdx) setSaveIdx(index + 1);
}
bool SaveData::getReviewClicked() const { return store_->GetVarInt32("SVDT_RVWCLKD") == 1; }
void SaveData::setReviewClicked(bool clicked) { store_->SetVarInt32("SVDT_RVWCLKD", clicked ? 1 : 0); }

int SaveData::getWin() const { return store_->GetVarInt32("SVDT_WIN"); }
void SaveData::setWin(int count) { store_->SetVarInt32("SVDT_WIN", count); }
int SaveData::getDraw() const { return store_->GetVarInt32("SVDT_DRAW"); }
void SaveData::setDraw(int count) { store_->SetVarInt32("SVDT_DRAW", count); }
int SaveData::getLose() const { return store_->GetVarInt32("SVDT_LOSE"); }
void SaveData::setLose(int count) { store_->SetVarInt32("SVDT_LOSE", count); }

int64_t SaveData::getItemZeroTime() const { return store_->GetVarInt64("SVDT_ITMZROTM"); }
void SaveData::setItemZeroTime(int64_t ms) { store_->SetVarInt64("SVDT_ITMZROTM", ms); }
int64_t SaveData::getVipEndTime() const { return store_->GetVarInt64("SVDT_VIPENDTM"); }
void SaveData::setVipEndTime(int64_t ms) { store_->SetVarInt64("SVDT_VIPENDTM", ms); }

void SaveData::addVipEndTime(int64_t ms, int64_t nowMs) {
    // A period that has already run out counts from now: extending from its past end would lose
    // part of what was just bought.
    setVipEndTime(saturatingSum(std::max(getVipEndTime(), nowMs), ms));
}

void SaveData::addVipEndTime(int64_t ms) {
    AppManager* manager = AppManager::sharedAppManager();
    if (!manager) return;
    vlutils::_timeData now = manager->getTime();
    addVipEndTime(ms, vlutils::_gettimems(&now));
}

int64_t SaveData::getLoginTime() const { return store_->GetVarInt64("SVDT_LGNTM"); }
void SaveData::setLoginTime(int64_t ms) { store_->SetVarInt64("SVDT_LGNTM", ms); }
int SaveData::getAttendanceCnt() const { return store_->GetVarInt32("SVDT_HNTCNT"); }
void SaveData::setAttendanceCnt(int count) { store_->SetVarInt32("SVDT_HNTCNT", count); }
int SaveData::getNotiGiftCnt(int kind) const { return store_->GetVarInt32(Key("SVDT_NTIGFT%dK", kind)); }
void SaveData::setNotiGiftCnt(int kind, int count) { store_->SetVarInt32(Key("SVDT_NTIGFT%dK", kind), count); }
int SaveData::getQuestIndex(int mode, int level) const {
    return store_->GetVarInt32(Key("SVDT_QSTIDXMD%dLV%d", mode, level));
}
void SaveData::setQuestIndex(int mode, int level, int index) {
    store_->SetVarInt32(Key("SVDT_QSTIDXMD%dLV%d", mode, level), index);
}

int SaveData::getSingleStageStarPoint(int mode, int level, int stage) const {
    return store_->GetVarInt32(Key("SVDT_SSSPM%dL%dS%d", mode, level, stage));
}
void SaveData::setSingleStageStarPoint(int mode, int level, int stage, int stars) {
    store_->SetVarInt32(Key("SVDT_SSSPM%dL%dS%d", mode, level, stage), stars);
}
int64_t SaveData::getSingleStageScore(int mode, int level, int stage) const {
    return store_->GetVarInt64(Key("SVDT_SSSCRM%dL%dS%d", mode, level, stage));
}
void SaveData::setSingleStageScore(int mode, int level, int stage, int64_t score) {
    store_->SetVarInt64(Key("SVDT_SSSCRM%dL%dS%d", mode, level, stage), score);
}
int SaveData::getSingleStageLocked(int mode, int level, int stage) const {
    return store_->GetVarInt32(Key("SVDT_SSLOCKM%dL%dS%d", mode, level, stage));
}
void SaveData::setSingleStageLocked(int mode, int level, int stage, int open) {
    store_->SetVarInt32(Key("SVDT_SSLOCKM%dL%dS%d", mode, level, stage), open);
}
int SaveData::getSingleStageCleared(int mode, int level, int stage) const {
    return store_->GetVarInt32(Key("SVDT_SSCLREDM%dL%dS%d", mode, level, stage));
}
void SaveData::setSingleStageCleared(int mode, int level, int stage, int cleared) {
    store_->SetVarInt32(Key("SVDT_SSCLREDM%dL%dS%d", mode, level, stage), cleared);
}

float SaveData::getAppData(int main, int sub) const {
    return static_cast<float>(getAppDataHundredths(main, sub)) / 100.0f;
}
void SaveData::setAppData(int main, int sub, float value) {
    setAppDataHundredths(main, sub, save_value::hundredthsOf(value));
}
int32_t SaveData::getAppDataHundredths(int main, int sub) const {
    return store_->GetVarInt32(Key("SVDT_MAINCD%dSUBCD%d", main, sub));
}
void SaveData::setAppDataHundredths(int main, int sub, int32_t hundredths) {
    store_->SetVarInt32(Key("SVDT_MAINCD%dSUBCD%d", main, sub), hundredths);
}
uint64_t SaveData::revision() const { return store_->revision(); }

int SaveData::getUpgradeState(int slot) const { return store_->GetVarInt32(Key("GM_UPSTATE%d", slot)); }
void SaveData::setUpgradeState(int slot, int state) { store_->SetVarInt32(Key("GM_UPSTATE%d", slot), state); }
int64_t SaveData::getUpgradeEndTime(int slot) const { return store_->GetVarInt64(Key("GM_UPENDTM%d", slot)); }
void SaveData::setUpgradeEndTime(int slot, int64_t ms) { store_->SetVarInt64(Key("GM_UPENDTM%d", slot), ms); }

std::vector<int32_t> SaveData::getGrantedPayments() const {
    const int count = std::clamp(store_->GetVarInt32("SVDT_PAIDCNT"), 0, kGrantedPaymentCount);
    std::vector<int32_t> ids;
    ids.reserve(count);
    for (int n = 0; n < count; ++n) ids.push_back(store_->GetVarInt32(Key("SVDT_PAIDID%d", n)));
    return ids;
}

bool SaveData::isPaymentGranted(int32_t paymentId) const {
    const std::vector<int32_t> ids = getGrantedPayments();
    return std::find(ids.begin(), ids.end(), paymentId) != ids.end();
}

void SaveData::addGrantedPayment(int32_t paymentId) {
    std::vector<int32_t> ids = getGrantedPayments();
    ids.push_back(paymentId);
    setGrantedPayments(ids);
}

void SaveData::setGrantedPayments(const std::vector<int32_t>& ids) {
    const size_t first = ids.size() > kGrantedPaymentCount ? ids.size() - kGrantedPaymentCount : 0;
    int count = 0;
    for (size_t i = first; i < ids.size(); ++i) store_->SetVarInt32(Key("SVDT_PAIDID%d", count++), ids[i]);
    store_->SetVarInt32("SVDT_PAIDCNT", count);
}

// Stored as day + 1, so that a store without the record keeps no claim.
int SaveData::getAttendanceClaim() const {
    const int stored = store_->GetVarInt32("SVDT_ATTCLM");
    return stored >= 1 && stored <= kAttendanceDays ? stored - 1 : -1;
}
void SaveData::setAttendanceClaim(int day) {
    store_->SetVarInt32("SVDT_ATTCLM", day >= 0 && day < kAttendanceDays ? day + 1 : 0);
}

// Stored as hero + 1, so that a save without the record keeps no offer.
int SaveData::getOfferedHero() const {
    const int stored = store_->GetVarInt32("SVDT_OFRHRO");
    return stored >= 1 && stored <= kHeroCount ? stored - 1 : -1;
}
void SaveData::setOfferedHero(int hero) {
    store_->SetVarInt32("SVDT_OFRHRO", hero >= 0 && hero < kHeroCount ? hero + 1 : 0);
}

int SaveData::getSingleStageStarLevelTotalPoint(int mode, int level) const {
    int total = 0;
    for (int stage = 0; stage < stageCount(mode, level); ++stage)
        total = saturatingSum(total, getSingleStageStarPoint(mode, level, stage));
    return total;
}

int SaveData::getSingleStageStarAllTotalPoint(int mode) const {
    int total = 0;
    for (int level = 0; level < kLevelCount; ++level)
        total = saturatingSum(total, getSingleStageStarLevelTotalPoint(mode, level));
    return total;
}

int64_t SaveData::getSingleStageScoreLevelTotalPoint(int mode, int level) const {
    int64_t total = 0;
    for (int stage = 0; stage < stageCount(mode, level); ++stage)
        total = saturatingSum(total, getSingleStageScore(mode, level, stage));
    return total;
}

int64_t SaveData::getSingleStageScoreAllTotalPoint(int mode) const {
    int64_t total = 0;
    for (int level = 0; level < kLevelCount; ++level)
        total = saturatingSum(total, getSingleStageScoreLevelTotalPoint(mode, level));
    return total;
}

int SaveData::getSingleStageClearedLevelTotal(int mode, int level) const {
    int total = 0;
    for (int stage = 0; stage < stageCount(mode, level); ++stage)
        if (getSingleStageCleared(mode, level, stage) == 1) ++total;
    return total;
}

int SaveData::getSingleStageClearedAllTotal(int mode) const {
    int total = 0;
    for (int level = 0; level < kLevelCount; ++level) total += getSingleStageClearedLevelTotal(mode, level);
    return total;
}

int SaveData::getSingleBigStageStarPoint(int mode, int stage) const {
    if (!inGrid(mode, 0)) return 0;
    int total = 0;
    for (int level = 0; level < kLevelCount; ++level)
        total = saturatingSum(total, getSingleStageStarPoint(mode, level, stage));
    return total;
}

// The file's text written straight from the store, member by member in the key order of
// JsonCpp's StyledWriter, which wrote these files first: the same bytes as writing a JsonCpp tree
// of the same members.
std::string SaveData::toJsonStr() const {
    StyledJsonWriter out;
    out.beginObject();
    out.name("appdatacnt");
    out.integer(appDataTotalCount());
    // "v" stays a real so that earlier builds, which read it as a whole number, still load the
    // file; it is written from the exact hundredths (not through a float), so the nearest
    // hundredth of the real is always the stored amount.
    out.name("appdatalist");
    out.beginArray();
    for (int main = 0; main < kAppDataMainCount; ++main) {
        for (int sub = 0; sub < appDataSubCount(main); ++sub) {
            out.nextElement();
            out.beginObject();
            out.name("m");
            out.integer(main);
            out.name("s");
            out.integer(sub);
            out.name("v");
            out.real(static_cast<double>(getAppDataHundredths(main, sub)) / 100.0);
            out.endObject();
        }
    }
    out.endArray();
    // Written only while a claim is kept: a save without one keeps the bytes earlier builds wrote.
    if (getAttendanceClaim() >= 0) {
        out.name("attclaim");
        out.integer(getAttendanceClaim());
    }
    out.name("attcnt");
    out.integer(getAttendanceCnt());
    out.name("breviewclicked");
    out.boolean(getReviewClicked());
    out.name("file_version");
    out.integer(kFileVersion);
    out.name("levelStageDataList");
    out.beginArray();
    for (int mode = 0; mode < kModeCount; ++mode) {
        for (int level = 0; level < kLevelCount; ++level) {
            for (int stage = 0; stage < stageCount(mode, level); ++stage) {
                out.nextElement();
                out.beginObject();
                out.name("clred");
                out.integer(getSingleStageCleared(mode, level, stage));
                out.name("level");
                out.integer(level);
                out.name("locked");
                out.integer(getSingleStageLocked(mode, level, stage));
                out.name("mode");
                out.integer(mode);
                out.name("score");
                out.integer(getSingleStageScore(mode, level, stage));
                out.name("stage");
                out.integer(stage);
                out.name("star");
                out.integer(getSingleStageStarPoint(mode, level, stage));
                out.endObject();
            }
        }
    }
    out.endArray();
    out.name("levelStageDataListCnt");
    out.integer(stageTotalCount());
    out.name("logtime");
    out.integer(getLoginTime());
    out.name("m_draw");
    out.integer(getDraw());
    out.name("m_lose");
    out.integer(getLose());
    out.name("m_saveIdx");
    out.integer(getSaveIdx());
    out.name("m_savename");
    out.string(getSaveName());
    out.name("m_savenameon");
    out.boolean(getSaveSvrNameOn());
    out.name("m_win");
    out.integer(getWin());
    out.name("notigold");
    out.integer(getNotiGiftCnt(2));
    out.name("notiruby");
    out.integer(getNotiGiftCnt(1));
    // Written only while an offer is kept: a save without one keeps the bytes earlier builds wrote.
    if (getOfferedHero() >= 0) {
        out.name("offerhero");
        out.integer(getOfferedHero());
    }
    out.name("paidids");
    const std::vector<int32_t> paid = getGrantedPayments();
    out.scalarArray(paid.size(), [&out, &paid] {
        for (const int32_t id : paid) {
            out.nextElement();
            out.integer(id);
        }
    });
    out.name("questidxcnt");
    out.integer(questIndexCount());
    out.name("questidxlist");
    out.beginArray();
    for (int mode = 0; mode < kModeCount; ++mode) {
        for (int level = 0; level < kLevelCount; ++level) {
            out.nextElement();
            out.beginObject();
            out.name("level");
            out.integer(level);
            out.name("mode");
            out.integer(mode);
            out.name("value");
            out.integer(getQuestIndex(mode, level));
            out.endObject();
        }
    }
    out.endArray();
    for (int slot = 0; slot < kUpgradeSlotCount; ++slot) {
        out.name(Key("upgradeendtime%d", slot).text);
        out.integer(getUpgradeEndTime(slot));
    }
    for (int slot = 0; slot < kUpgradeSlotCount; ++slot) {
        out.name(Key("upgradestate%d", slot).text);
        out.integer(getUpgradeState(slot));
    }
    out.name("vipendtime");
    out.integer(getVipEndTime());
    out.name("zerotime");
    out.integer(getItemZeroTime());
    out.endObject();
    return out.take();
}

bool SaveData::setData(const std::string& text) {
    FlatJson root;
    return save_value::parseObject(text, root) && setParsedData(root.root());
}

bool SaveData::setParsedData(const Json::Value& root) { return setParsed(root); }
bool SaveData::setParsedData(const FlatJsonNode& root) { return setParsed(root); }

template <class Value>
bool SaveData::setParsed(const Value& root) {
    using namespace save_value;
    if (!root.isObject()) return false;
    const int64_t saveIdx = toInt64(member(root, "m_saveIdx"));
    if (getSaveIdx() >= saveIdx) return false;
    takeOver(root, saveIdx);
    return true;
}

bool SaveData::replaceWith(const std::string& text) {
    FlatJson root;
    return save_value::parseObject(text, root) && replaceWithParsed(root.root());
}

bool SaveData::replaceWithParsed(const Json::Value& root) { return replaceWithParsedValue(root); }
bool SaveData::replaceWithParsed(const FlatJsonNode& root) { return replaceWithParsedValue(root); }

template <class Value>
bool SaveData::replaceWithParsedValue(const Value& root) {
    using namespace save_value;
    if (!root.isObject()) return false;
    takeOver(root, std::max<int64_t>(toInt64(member(root, "m_saveIdx")), 0));
    return true;
}

template <class Value>
void SaveData::takeOver(const Value& root, int64_t saveIdx) {
    using namespace save_value;
    setFileVersion(toInt32(member(root, "file_version")));
    setSaveName(toText(member(root, "m_savename"), "local"));
    setSaveSvrNameOn(toBool(member(root, "m_savenameon")));
    setSaveIdx(saveIdx);
    setWin(toInt32(member(root, "m_win")));
    setDraw(toInt32(member(root, "m_draw")));
    setLose(toInt32(member(root, "m_lose")));
    for (int slot = 0; slot < kUpgradeSlotCount; ++slot) {
        setUpgradeState(slot, toInt32(member(root, Key("upgradestate%d", slot))));
        setUpgradeEndTime(slot, toInt64(member(root, Key("upgradeendtime%d", slot))));
    }
    setVipEndTime(toInt64(member(root, "vipendtime")));
    setItemZeroTime(toInt64(member(root, "zerotime")));
    setLoginTime(toInt64(member(root, "logtime")));
    setAttendanceCnt(toInt32(member(root, "attcnt")));
    // A save without the record keeps no claim.
    setAttendanceClaim(toInt32(member(root, "attclaim"), -1));
    setReviewClicked(toBool(member(root, "breviewclicked")));
    setNotiGiftCnt(1, toInt32(member(root, "notiruby")));
    setNotiGiftCnt(2, toInt32(member(root, "notigold")));

    forEachListed(root, "questidxcnt", "questidxlist", [this](const Value& entry) {
        setQuestIndex(toInt32(member(entry, "mode")), toInt32(member(entry, "level")),
                      toInt32(member(entry, "value")));
    });
    forEachListed(root, "levelStageDataListCnt", "levelStageDataList", [this](const Value& entry) {
        const int mode = toInt32(member(entry, "mode"));
        const int level = toInt32(member(entry, "level"));
        const int stage = toInt32(member(entry, "stage"));
        setSingleStageStarPoint(mode, level, stage, toInt32(member(entry, "star")));
        setSingleStageScore(mode, level, stage, toInt64(member(entry, "score")));
        setSingleStageLocked(mode, level, stage, toInt32(member(entry, "locked")));
        setSingleStageCleared(mode, level, stage, toInt32(member(entry, "clred")));
    });
    // The nearest hundredth of "v", where earlier builds dropped the fraction at every load.
    forEachListed(root, "appdatacnt", "appdatalist", [this](const Value& entry) {
        setAppDataHundredths(toInt32(member(entry, "m")), toInt32(member(entry, "s")),
                             hundredthsOfReal(toReal(member(entry, "v"))));
    });
    // Saves from before the list have none; an entry that is no payment id is skipped.
    std::vector<int32_t> paid;
    if (const Value* list = member(root, "paidids"); list && list->isArray()) {
        for (const Value& entry : *list) {
            const int64_t id = toInt64(&entry);
            if (id != 0 && id >= std::numeric_limits<int32_t>::min() && id <= std::numeric_limits<int32_t>::max())
                paid.push_back(static_cast<int32_t>(id));
        }
    }
    setGrantedPayments(paid);
    // Anything but a hero number keeps no offer.
    const int64_t offer = toInt64(member(root, "offerhero"), -1);
    setOfferedHero(offer >= 0 && offer < kHeroCount ? static_cast<int>(offer) : -1);
}
