/*
 * Reads a stage entry, its map and its decorations from packed data files and copies them into the
 * battle's record. Stage and map loads parse into a temporary record first and touch the target
 * only after parsing succeeds. loadStageData also checks that the map loads, then hands over to
 * setStageData, which fetches the map through loadMapData and setMapData before it creates the
 * tower bases. With a view, these functions also report what to draw; a null view gives a
 * data-only load. setObjs changes no record and just passes decorations on.
 */
#include "battle/rules/stage_loader.h"

#include <optional>
#include <vector>

#include "app/app_manager.h"
#include "battle/rules/obj_pos_data.h"
#include "platform/engine/file_utils.h"

namespace {

constexpr const char* kStageFile = "raw/stage_all.dat";
constexpr const char* kMapFile = "raw/map_all.dat";
constexpr const char* kObjFile = "raw/gd_obj.dat";

std::optional<std::vector<uint8_t>> readPacked(const char* name) {
    return engine::FileUtils::getInstance()->getDataFromFile(name);
}

// Makes `to` a deep copy of `from`, so the two records own separate elements. `from` must be a
// different list without null entries: the old elements are deleted first, and each source element
// is dereferenced.
template <typename T>
void copyList(std::vector<T*>& to, int& count, const std::vector<T*>& from) {
    for (T* element : to) delete element;
    to.clear();
    for (const T* element : from) to.push_back(new T(*element));
    count = static_cast<int>(to.size());
}

}  // namespace

// Endless stage 3 gives entry 28, while stage 3 in the other modes stays entry 3.
int stageEntryIndex(int stage, int gamemode) { return gamemode == 1 ? stage + kStageEntriesBeforeEndless : stage; }

int stageRemoveTowerCount(int gamemode, int challengeMission, int removeTowerBackCnt) {
    return gamemode == 2 && challengeMission == 2 ? removeTowerBackCnt : 0;
}

bool loadStageData(StageData& target, int entryIndex, int removeCount, StageLoadView* view) {
    const auto bytes = readPacked(kStageFile);
    if (!bytes) return false;
    StageData parsed;
    if (!parsed.setStageDataByte(*bytes, entryIndex, removeCount)) return false;
    // A stage whose map cannot be loaded fails before the battle's record is touched.
    StageData mapCheck;
    if (!loadMapData(mapCheck, parsed.mapNumber, nullptr)) return false;
    return setStageData(target, parsed, false, view);
}

bool setStageData(StageData& target, const StageData& source, bool noBackground, StageLoadView* view) {
    target.initStage();
    if (!loadMapData(target, source.mapNumber, view)) return false;
    // The map load just above filled in the background number, so this cannot move ahead of it.
    if (!noBackground && view != nullptr) view->load_backImg(target.backgroundNumber);
    target.waveNumber = source.waveNumber;
    // setMapData has already stored the number held by the parsed map; the number the stage asked
    // for replaces it.
    target.mapNumber = source.mapNumber;
    for (int i = 0; i < 4; ++i) target.stageWords[i] = source.stageWords[i];

    for (const TowerBackGroundInfo* base : source.towerPointList) {
        target.addTowerPointData(base->x, base->y);
        if (view != nullptr) {
            // The view gets the record just appended to the target, not the source's, which in
            // loadStageData is a local that ends with the load.
            view->addTowerSprite(0, static_cast<int>(base->x), static_cast<int>(base->y), target.towerPointList.back());
        }
    }
    for (const TowerBackGroundInfo* base : source.heroTowerPointList) {
        target.addHeroTowerPointData(base->x, base->y);
        if (view != nullptr) {
            view->addTowerSprite(0, static_cast<int>(base->x), static_cast<int>(base->y),
                                 target.heroTowerPointList.back());
        }
    }
    if (view != nullptr) view->refreshUI();
    return true;
}

bool loadMapData(StageData& target, int mapNumber, StageLoadView* view) {
    const auto bytes = readPacked(kMapFile);
    if (!bytes) return false;
    StageData parsed;
    // Map number 0 (or less) names no entry: the index is checked on both sides.
    if (!parsed.setMapDataByte(*bytes, mapNumber - 1)) return false;
    setMapData(target, parsed, view);
    return true;
}

void setMapData(StageData& target, const StageData& source, StageLoadView* view) {
    target.initMap();
    target.mapNumber = source.mapNumber;
    for (int i = 0; i < 6; ++i) target.mapWords[i] = source.mapWords[i];
    target.backgroundNumber = source.backgroundNumber;
    target.cellSize = source.cellSize;
    target.mapWidth = source.mapWidth;
    target.mapHeight = source.mapHeight;
    target.gridWidth = source.gridWidth;
    target.gridHeight = source.gridHeight;
    copyList(target.wallList, target.wallCount, source.wallList);
    for (int g = 0; g < StageData::kBlockGroupCount; ++g) {
        copyList(target.blockRectList[g], target.blockRectCount[g], source.blockRectList[g]);
    }
    copyList(target.wavePointList, target.wavePointCount, source.wavePointList);
    copyList(target.goalPointList, target.goalPointCount, source.goalPointList);
    copyList(target.portalPointList, target.portalPointCount, source.portalPointList);
    if (view != nullptr) view->refreshUI();
}

int setObjs(int entryIndex, StageLoadView* view) {
    // Not const, because decBytes works on this buffer in place before it is parsed.
    auto bytes = readPacked(kObjFile);
    if (!bytes) return 0;
    AppManager::decBytes(bytes->data(), bytes->size());
    const std::vector<ObjPosData> objs =
        parseObjPosData(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    int shown = 0;
    for (const ObjPosData& obj : objs) {
        // Decoration stages count from 1: entry 0 takes the records marked 1, and endless stage 0,
        // which is entry 25, takes those marked 26.
        if (obj.stage != entryIndex + 1) continue;
        if (view != nullptr) {
            view->addObjectImg(obj.name, obj.start, obj.count, obj.secframe, obj.delaytime, obj.x, obj.y, obj.over);
        }
        ++shown;
    }
    return shown;
}

void printStageInfo(const StageData&) {}
