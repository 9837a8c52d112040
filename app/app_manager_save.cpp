// AppManager's save members: the save and save-info files, the start-up migration and name
// reconciliation, the cloud hand-off and the list of downloaded images.

#include <json/value.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/app_manager.h"
#include "app/bridge/platform_bridge.h"
#include "app/launch_records.h"
#include "app/save_file_reader.h"
#include "gamedata/player_data_info.h"
#include "kit/scramble.h"
#include "kit/text_utils.h"
#include "kit/whole_file.h"
#include "platform/engine/file_utils.h"
#include "platform/engine/settings_store.h"

namespace {

constexpr const char* kSaveInfoFile = "vlsi.sav";
constexpr const char* kDownListFile = "kdownlist.lst";
// The previous good copy of a file, written just before the file is replaced.
constexpr const char* kBackupSuffix = ".bak";
// The latest damaged or unreadable copy of a file, kept when a write replaces it: the backup
// holds the player's progress, this is only for recovery by hand.
constexpr const char* kDamagedSuffix = ".damaged";
// A save that the name reconciliation replaced: "<file>.kept1", "<file>.kept2", ...
constexpr const char* kKeptSuffix = ".kept";
constexpr int kMaxKeptCopies = 999;
// The download list is masked with one byte (it holds only image names).
constexpr unsigned char kDownListMask = 0x5C;

std::string saveFileName(int slot) {
    char name[32];
    std::snprintf(name, sizeof name, "%s%d.sav", "vlsave", slot);
    return name;
}

std::string writablePath(const std::string& name) { return engine::FileUtils::getInstance()->getWritablePath() + name; }

std::optional<std::string> readWritableFile(const std::string& name) {
    size_t size = 0;
    unsigned char* bytes = vlutils::loadFile(name.c_str(), "rb", &size);
    if (!bytes) return std::nullopt;
    std::string data(reinterpret_cast<const char*>(bytes), size);
    delete[] bytes;
    return data;
}

struct SaveFile {
    std::string name;        // the file it came from
    std::string bytes;       // as on the disk
    std::string text;        // unscrambled
    FlatJson parsed;         // the text parsed
    int damagedMembers = 0;  // 0: clean
};

// The bytes last read or written clean for each file name. A write compares the file it is about
// to replace with them instead of parsing and judging it again: on a save after a save it is the
// same file, byte for byte.
std::map<std::string, std::string>& knownCleanBytes() {
    static std::map<std::string, std::string> files;
    return files;
}

bool isKnownClean(const std::string& name, const std::string& bytes) {
    const auto it = knownCleanBytes().find(name);
    return it != knownCleanBytes().end() && it->second == bytes;
}

std::optional<SaveFile> readSaveCopy(const std::string& name, SaveFileKind kind) {
    std::optional<std::string> bytes = readWritableFile(name);
    if (!bytes) return std::nullopt;
    std::optional<SaveText> text = readSaveText(*bytes, kind);
    if (!text) return std::nullopt;
    if (text->damagedMembers == 0) knownCleanBytes()[name] = *bytes;
    return SaveFile{name, std::move(*bytes), std::move(text->text), std::move(text->parsed), text->damagedMembers};
}

// The best copy of `name`: the file itself when it is clean, else its backup when that is clean,
// else the one of the two with fewer damaged members (the file itself, the newer, on a tie).
std::optional<SaveFile> readSaveFile(const std::string& name, SaveFileKind kind) {
    std::optional<SaveFile> file = readSaveCopy(name, kind);
    if (file && file->damagedMembers == 0) return file;
    std::optional<SaveFile> backup = readSaveCopy(name + kBackupSuffix, kind);
    if (backup && (!file || backup->damagedMembers < file->damagedMembers)) return backup;
    return file;
}

// Writes `text` scrambled over `name`. The file it replaces becomes the backup first, but only
// when it is clean: a damaged file must not push a good backup out. Any other file there is kept
// as "<name>.damaged" instead; when that copy cannot be written, neither is the file.
bool writeSaveFile(const std::string& name, const std::string& text, SaveFileKind kind) {
    if (std::optional<std::string> old = readWritableFile(name); old && !old->empty()) {
        bool clean = isKnownClean(name, *old);
        if (!clean) {
            const std::optional<SaveText> oldText = readSaveText(*old, kind);
            clean = oldText && oldText->damagedMembers == 0;
        }
        if (clean)
            vlutils::saveFile((name + kBackupSuffix).c_str(), old->data(), old->size());
        else if (!vlutils::saveFile((name + kDamagedSuffix).c_str(), old->data(), old->size()))
            return false;
    }
    std::string bytes = scrambledCopy(text);
    if (!vlutils::saveFile(name.c_str(), bytes.data(), bytes.size())) return false;
    // What the game writes is clean by construction: a text of every member in its range.
    knownCleanBytes()[name] = std::move(bytes);
    return true;
}

// Copies the best save of `name` (itself or its backup) to the first free "<name>.kept<n>".
// True when there was nothing readable to keep or the copy was written.
bool keepSaveAside(const std::string& name) {
    const std::optional<SaveFile> file = readSaveFile(name, SaveFileKind::Save);
    if (!file) return true;
    for (int n = 1; n <= kMaxKeptCopies; ++n) {
        const std::string aside = name + kKeptSuffix + std::to_string(n);
        if (vlutils::bExistFile(writablePath(aside).c_str())) continue;
        return vlutils::saveFile(aside.c_str(), file->bytes.data(), file->bytes.size());
    }
    return false;
}

// Takes a save text over into `current` by the counter rule. A save of another player (another
// name, ignoring case) replaces the one in `fileName` only once that file is kept aside.
bool takeOverSave(SaveData& current, const std::string& fileName, const std::string& text) {
    SaveData incoming;
    if (!incoming.setData(text) || incoming.getSaveIdx() <= current.getSaveIdx()) return false;
    if (!vlutils::iequals(incoming.getSaveName(), current.getSaveName()) && !keepSaveAside(fileName)) return false;
    return current.setData(text);
}

// The list may only name files directly in the writable directory, and never one of the files
// that the save system or the settings store keep there.
bool isDeletableDownloadName(const std::string& name) {
    if (name.empty() || name.find_first_of(std::string("/\\,\0", 4)) != std::string::npos) return false;
    if (name.find("..") != std::string::npos || name == ".") return false;
    if (name.rfind("vlsave", 0) == 0 || name.rfind(kSaveInfoFile, 0) == 0 || name == kDownListFile ||
        name == engine::SettingsStore::kFileName)
        return false;
    return true;
}

}  // namespace

void AppManager::encBytes(void* buffer, size_t length) { scrambleBytes(buffer, length); }

void AppManager::decBytes(void* buffer, size_t length) { scrambleBytes(buffer, length); }

void AppManager::initSaveData() {
    saveData = std::make_unique<SaveData>();
    SaveData& save = *saveData;
    if (myInfo) {
        myInfo->winCount = save.getWin();
        myInfo->otherCount = save.getDraw();
        myInfo->loseCount = save.getLose();
    }
    save.setSaveName(saveInfo->getUserName(saveIndex));
    save.setSaveSvrNameOn(false);

    const auto fill = [&save](int main, int first, int last, float value) {
        for (int sub = first; sub <= last; ++sub) save.setAppData(main, sub, value);
    };
    save.setAppData(0, 0, 0);
    save.setAppData(0, 1, 30);
    save.setAppData(0, 2, 8000);
    fill(0, 3, 4, 0);
    save.setAppData(1, 0, 0);
    save.setAppData(1, 1, 100);
    save.setAppData(1, 2, 1);
    fill(1, 3, 5, 0);
    fill(2, 0, 19, 0);
    fill(3, 0, 8, 0);
    save.setAppData(3, 5, 1);
    fill(11, 0, 8, 0);
    fill(4, 0, 3, -1);
    fill(5, 0, 16, 0);
    fill(6, 0, 44, 0);
    fill(7, 0, 44, 0);
    fill(12, 0, 28, 0);
    fill(13, 0, 28, 0);
    fill(12, 20, 28, 1);

    // Tutorials 0-4 not done, in the save and in the device settings alike.
    for (int n = 0; n <= 4; ++n) setTutorEnd(n, false, false);

    fill(9, 0, 15, 0);
    save.setAppData(10, 0, 1);
    save.setAppData(10, 1, 0);
    fill(14, 0, 7, 0);

    for (int mode = 0; mode <= 1; ++mode)
        for (int level = 0; level < SaveData::kLevelCount; ++level)
            for (int stage = 0; stage < SaveData::stageCount(mode, level); ++stage)
                save.setSingleStageLocked(mode, level, stage, 0);
    save.setSingleStageLocked(0, 0, 0, 1);
    for (int level = 0; level < SaveData::kLevelCount; ++level)
        for (int stage = 0; stage < SaveData::stageCount(2, level); ++stage) save.setSingleStageLocked(2, level, stage, 0);
}

bool AppManager::saveSaveData() {
    saveData->raiseSaveIdx();
    return writeSaveFile(saveFileName(saveIndex), saveData->toJsonStr(), SaveFileKind::Save);
}

bool AppManager::loadSaveData() {
    const std::optional<SaveFile> file = readSaveFile(saveFileName(saveIndex), SaveFileKind::Save);
    if (!file) return false;
    saveData->setParsedData(file->parsed.root());
    return true;
}

std::string AppManager::loadSaveDataIndex(int slot) {
    std::optional<SaveFile> file = readSaveFile(saveFileName(slot), SaveFileKind::Save);
    return file ? std::move(file->text) : std::string();
}

bool AppManager::saveSaveDataInfo() {
    AppManager* manager = sharedAppManager();
    if (!manager) return false;
    return writeSaveFile(kSaveInfoFile, manager->saveInfo->toJsonStr(), SaveFileKind::SaveInfo);
}

bool AppManager::loadSaveDataInfo() {
    const std::optional<SaveFile> file = readSaveFile(kSaveInfoFile, SaveFileKind::SaveInfo);
    if (!file) return false;
    saveInfo->setfromJsonString(file->text);
    return true;
}

void AppManager::syncSavedGameData() {
    AppManager* manager = sharedAppManager();
    if (!manager) return;
    manager->saveData->raiseSaveIdx();
    Json::Value command(Json::objectValue);
    command["cmd"] = "changejavadata";
    command["value"] = manager->saveData->toJsonStr();
    vlPlayGameMessage(command);
}

bool AppManager::checkSaveFileIdName(const std::string& name, const std::string& json) {
    saveName = name;
    saveInfo->setUserIndexName(saveIndex, name);
    const bool infoWritten = saveSaveDataInfo();
    takeOverSave(*saveData, saveFileName(saveIndex), json);
    const bool saveWritten = saveSaveData();
    syncSavedGameData();
    return infoWritten && saveWritten;
}

bool AppManager::loadSaveAtStart() {
    // Without a readable slot record (and none in memory) the name check below would take the
    // saves for another player's.
    if (!loadSaveDataInfo() && saveInfo->slotCount() == 0) rebuildSlotRecord(*this);
    saveIndex = static_cast<int32_t>(saveInfo->getAppData(0, 1));
    // A damaged slot index must not point at some other file.
    if (saveIndex < 0 || saveIndex >= SaveInfoData::kMaxSlots) saveIndex = 0;
    saveName = saveInfo->getUserName(saveIndex);

    // The best copy is the player's progress whatever its counter: the counter decides between
    // two saves, never between a save and the empty record in memory.
    const std::optional<SaveFile> file = readSaveFile(saveFileName(saveIndex), SaveFileKind::Save);
    if (file && saveData->replaceWithParsed(file->parsed.root())) checkSaveFileVersion();
    checkSaveName();
    return file.has_value();
}

void AppManager::checkSaveFileVersion() {
    SaveData& save = *saveData;
    const int version = save.getFileVersion();
    if (version >= SaveData::kFileVersion) return;
    if (version < 2) {
        // Hard stages cleared before the endless mode had a hard level open it.
        for (int stage = 0; stage < SaveData::stageCount(0, 2); ++stage) {
            if (save.getSingleStageLocked(0, 2, stage) == 1 && save.getSingleStageCleared(0, 2, stage) == 1)
                save.setSingleStageLocked(1, 2, stage, 1);
        }
        if (getReviewClicked()) save.setReviewClicked(true);
    }
    // The tower book came later: towers already opened count as seen, their reward as taken.
    for (int kind = 0; kind <= 28; ++kind) {
        if (save.getAppData(SaveData::kTowerOpened, kind) == 1 && save.getAppData(SaveData::kTowerBook, kind) == 0) {
            save.setAppData(SaveData::kTowerBook, kind, 1);
            save.setAppData(SaveData::kTowerBookReward, kind, 1);
        }
    }
    for (int kind = 20; kind <= 28; ++kind) save.setAppData(SaveData::kTowerBook, kind, 1);
    save.setFileVersion(SaveData::kFileVersion);
    saveSaveData();
}

void AppManager::checkSaveName() {
    if (!saveData->getSaveSvrNameOn() || vlutils::iequals(saveData->getSaveName(), saveName)) return;
    for (int slot = 0; slot < saveInfo->slotCount(); ++slot) {
        const std::string text = loadSaveDataIndex(slot);
        SaveData candidate;
        if (!candidate.setData(text)) continue;
        if (vlutils::iequals(candidate.getSaveName(), saveName)) {
            takeOverSave(*saveData, saveFileName(saveIndex), text);
            return;
        }
    }
    // No save of this player: continue from a fresh one, but never at the cost of the save
    // that was there; when it cannot be kept aside, it stays in use.
    if (!keepSaveAside(saveFileName(saveIndex))) return;
    initSaveData();
    saveSaveData();
}

bool AppManager::addDownImgFiles(const std::string& name) {
    if (!isDeletableDownloadName(name)) return false;
    std::string bytes = name + ",";
    for (char& c : bytes) c = static_cast<char>(static_cast<unsigned char>(c) ^ kDownListMask);
    std::FILE* file = std::fopen(writablePath(kDownListFile).c_str(), "ab");
    if (!file) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

void AppManager::checkDownImgFiles() {
    const std::string listPath = writablePath(kDownListFile);
    if (!vlutils::bExistFile(listPath.c_str())) return;
    std::string text = readWritableFile(kDownListFile).value_or(std::string());
    for (char& c : text) c = static_cast<char>(static_cast<unsigned char>(c) ^ kDownListMask);
    auto* files = engine::FileUtils::getInstance();
    for (const std::string& name : vlutils::str_split(text, ',')) {
        if (isDeletableDownloadName(name)) files->removeFile(writablePath(name));
    }
    files->removeFile(listPath);
}

void AppManager::removeDownImgFiles() {}
