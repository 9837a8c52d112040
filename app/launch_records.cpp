#include "app/launch_records.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "app/app_manager.h"
#include "app/device_id.h"
#include "app/save_data.h"
#include "app/save_info_data.h"
#include "platform/engine/settings_store.h"

namespace {

constexpr const char* kDeviceIdKey = "UUID";
constexpr size_t kDeviceIdLength = 16;
constexpr const char* kFirstSlotName = "local";
// Save files beside a lost counter: this is not the first launch.
constexpr int kLeastCountWithSaves = 2;

bool isDeviceId(const engine::Value& value) {
    return value.getType() == engine::Value::Type::String && value.asString().size() == kDeviceIdLength;
}

// The stored id, else one that another copy of the settings still holds, else a new one: the
// reward server knows the player by it.
std::string keptDeviceId() {
    engine::SettingsStore* store = engine::SettingsStore::getInstance();
    const engine::Value stored = store->getValueForKey(kDeviceIdKey);
    if (isDeviceId(stored)) return stored.asString();
    for (const engine::Value& copy : store->valuesInOtherCopies(kDeviceIdKey))
        if (isDeviceId(copy)) return copy.asString();
    return makeDeviceId();
}

}  // namespace

bool rebuildSlotRecord(AppManager& manager) {
    int slotCount = 0;
    int current = 0;
    int64_t latest = INT64_MIN;
    SaveInfoData& info = *manager.saveInfo;
    for (int slot = 0; slot < SaveInfoData::kMaxSlots; ++slot) {
        SaveData save;
        if (!save.setData(manager.loadSaveDataIndex(slot))) continue;
        const std::string name = save.getSaveName();
        info.setUserIndexName(slot, name.empty() ? kFirstSlotName : name);
        slotCount = slot + 1;
        if (save.getSaveIdx() > latest) {
            latest = save.getSaveIdx();
            current = slot;
        }
    }
    if (slotCount == 0) return false;
    info.setAppData(0, 0, static_cast<float>(slotCount));
    info.setAppData(0, 1, static_cast<float>(current));
    AppManager::saveSaveDataInfo();
    return true;
}

LaunchFiles prepareLaunchRecords(AppManager& manager) {
    LaunchFiles files;
    const bool fresh = !manager.loadSaveDataInfo();

    const int previous = std::max(manager.getPlayCnt(), 0);
    int count = previous == INT_MAX ? INT_MAX : previous + 1;
    if (!fresh) count = std::max(count, kLeastCountWithSaves);
    manager.setPlayCnt(count);

    // Every launch: a kill during the first one may have left the id unmade.
    manager.setUUID(keptDeviceId());

    if (fresh) {
        manager.setStageOpenOn(true);
        SaveInfoData& info = *manager.saveInfo;
        info.setUserIndexName(0, kFirstSlotName);
        info.setAppData(0, 0, 1.0f);
        info.setAppData(0, 1, 0.0f);
        manager.saveIndex = static_cast<int32_t>(info.getAppData(0, 1));
        manager.saveName = info.getUserName(manager.saveIndex);
        files.saveInfo = true;
    }
    // Even with no slot record a save may be readable (the record could not be rebuilt): it stays.
    if (!manager.loadSaveData()) {
        manager.initSaveData();
        files.save = true;
    }
    return files;
}

void writeLaunchFiles(AppManager& manager, const LaunchFiles& files) {
    if (files.saveInfo) AppManager::saveSaveDataInfo();
    if (files.save) manager.saveSaveData();
}
