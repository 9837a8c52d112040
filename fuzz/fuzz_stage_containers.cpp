// Drives the stage and map containers with arbitrary bytes: the container table, the entry
// lookup at the edges of the entry range, and every entry through the stage and the map entry
// readers. The same bytes go to the decorations reader as the table's unscrambled text.
//
// Beyond memory safety it checks what the battle relies on: a read that fails leaves the
// record as it was, and every list's count equals its size.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "battle/rules/obj_pos_data.h"
#include "battle/rules/stage_container.h"
#include "battle/rules/stage_data.h"

namespace {

void require(bool condition) {
    if (!condition) __builtin_trap();
}

// Every field a reader may change, counts and list sizes included.
std::vector<float> snapshot(const StageData& stage) {
    std::vector<float> out = {static_cast<float>(stage.waveNumber), static_cast<float>(stage.mapNumber),
                              static_cast<float>(stage.backgroundNumber), static_cast<float>(stage.cellSize),
                              static_cast<float>(stage.mapWidth), static_cast<float>(stage.mapHeight),
                              static_cast<float>(stage.gridWidth), static_cast<float>(stage.gridHeight)};
    for (int word : stage.stageWords) out.push_back(static_cast<float>(word));
    for (int word : stage.mapWords) out.push_back(static_cast<float>(word));
    const auto rects = [&out](const std::vector<_WallRect*>& list) {
        out.push_back(static_cast<float>(list.size()));
        for (const _WallRect* r : list)
            out.insert(out.end(), {1.0f * r->x, 1.0f * r->y, 1.0f * r->width, 1.0f * r->height});
    };
    rects(stage.wallList);
    for (const auto& group : stage.blockRectList) rects(group);
    for (const auto* list : {&stage.wavePointList, &stage.goalPointList, &stage.portalPointList}) {
        out.push_back(static_cast<float>(list->size()));
        for (const engine::Vec2* point : *list) out.insert(out.end(), {point->x, point->y});
    }
    for (const auto* list : {&stage.towerPointList, &stage.heroTowerPointList}) {
        out.push_back(static_cast<float>(list->size()));
        for (const TowerBackGroundInfo* base : *list) out.insert(out.end(), {base->x, base->y});
    }
    return out;
}

void checkCounts(const StageData& stage) {
    require(stage.wallCount == static_cast<int>(stage.wallList.size()));
    for (int g = 0; g < StageData::kBlockGroupCount; ++g)
        require(stage.blockRectCount[g] == static_cast<int>(stage.blockRectList[g].size()));
    require(stage.wavePointCount == static_cast<int>(stage.wavePointList.size()));
    require(stage.goalPointCount == static_cast<int>(stage.goalPointList.size()));
    require(stage.portalPointCount == static_cast<int>(stage.portalPointList.size()));
    require(stage.towerPointCount == static_cast<int>(stage.towerPointList.size()));
    require(stage.heroTowerPointCount == static_cast<int>(stage.heroTowerPointList.size()));
}

// A read into `stage` that must either succeed or leave it untouched.
template <typename Read>
void readInto(StageData& stage, Read read) {
    const std::vector<float> before = snapshot(stage);
    if (!read()) require(snapshot(stage) == before);
    checkCounts(stage);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    // One of the header's unused words picks how many bases the challenge takes away.
    const int removeCount = size > 4 ? data[4] % 8 : 0;

    const std::optional<std::vector<ContainerEntry>> entries = parseContainer(bytes);
    const int count = entries ? static_cast<int>(entries->size()) : 0;
    for (int index : {-1, 0, count - 1, count, count + 1}) {
        const auto entry = containerEntry(bytes, index);
        require(entry.has_value() == (entries && index >= 0 && index < count));
        StageData stage;
        readInto(stage, [&] { return stage.setStageDataByte(bytes, index, removeCount); });
        readInto(stage, [&] { return stage.setMapDataByte(bytes, index); });
    }

    if (entries) {
        // One record through every entry, as the stage-select screen reads them one after another.
        StageData stage;
        for (const ContainerEntry& entry : *entries) {
            require(entry.start <= size && entry.size <= size - entry.start);
            const std::span<const uint8_t> one = bytes.subspan(entry.start, entry.size);
            readInto(stage, [&] { return stage.setStageDataByteOne(one); });
            readInto(stage, [&] { return stage.setMapDataByteOne(one); });
        }
    }

    volatile size_t sink = 0;
    for (const ObjPosData& obj : parseObjPosData(std::string_view(reinterpret_cast<const char*>(data), size)))
        sink = sink + obj.name.size() + static_cast<size_t>(obj.stage);
    return 0;
}
