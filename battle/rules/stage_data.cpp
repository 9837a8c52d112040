#include "battle/rules/stage_data.h"

#include <algorithm>
#include <utility>

#include "battle/rules/big_endian.h"
#include "battle/rules/stage_container.h"
#include "gamedata/record_costs.h"
#include "kit/game_random.h"
#include "kit/u_var_encrypt.h"

namespace {

// Reads an entry front to back; any read past its end marks the whole read bad and gives 0,
// so the counts inside an entry can never lead outside it.
class EntryReader {
public:
    explicit EntryReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    int u8() { return take(1); }
    int u16() { return take(2); }
    // A count of `count` records of `width` bytes each: 0, and the read bad, when the entry
    // does not hold that many, so nothing is built for records that are not there.
    int count(int width) {
        const int n = u16();
        if (ok_ && static_cast<size_t>(n) * static_cast<size_t>(width) > bytes_.size() - pos_) ok_ = false;
        return ok_ ? n : 0;
    }
    bool ok() const { return ok_; }

private:
    int take(size_t n) {
        if (!ok_ || bytes_.size() - pos_ < n) {
            ok_ = false;
            return 0;
        }
        const int value = bytesToInt(bytes_.data() + pos_, static_cast<int>(n));
        pos_ += n;
        return value;
    }

    std::span<const uint8_t> bytes_;
    size_t pos_ = 0;
    bool ok_ = true;
};

template <typename T>
void deleteAll(std::vector<T*>& list) {
    for (T* element : list) delete element;
    list.clear();
}

// A stage entry into a fresh object: the stage fields only.
bool readStageEntry(std::span<const uint8_t> entry, int removeCount, StageData& out) {
    EntryReader in(entry);
    out.waveNumber = in.u16();
    for (int& word : out.stageWords) word = in.u16();
    out.mapNumber = in.u16();

    const int towerCount = in.count(2);
    // The challenge that takes bases away: mark r distinct bases at random, then skip them.
    std::vector<uint8_t> removed(static_cast<size_t>(towerCount), 0);
    int remaining = std::min(towerCount, std::max(removeCount, 0));
    while (remaining > 0) {
        const uint32_t i = vlutils::rand() % static_cast<uint32_t>(towerCount);
        if (removed[i] == 0) {
            removed[i] = 1;
            --remaining;
        }
    }
    for (int i = 0; i < towerCount; ++i) {
        const int x = in.u8();
        const int y = in.u8();
        if (removed[static_cast<size_t>(i)] == 0) out.addTowerPointData(static_cast<float>(x), static_cast<float>(y));
    }

    const int heroCount = in.count(2);
    for (int i = 0; i < heroCount; ++i) {
        const int x = in.u8();
        const int y = in.u8();
        out.addHeroTowerPointData(static_cast<float>(x), static_cast<float>(y));
    }
    return in.ok();
}

bool insideGrid(const std::vector<engine::Vec2*>& points, const StageData& map) {
    return std::all_of(points.begin(), points.end(), [&](const engine::Vec2* p) {
        return p->x < static_cast<float>(map.gridWidth) && p->y < static_cast<float>(map.gridHeight);
    });
}

// A map entry into a fresh object: the map fields only.
bool readMapEntry(std::span<const uint8_t> entry, StageData& out) {
    EntryReader in(entry);
    out.mapNumber = in.u16();
    for (int i = 0; i < 4; ++i) out.mapWords[i] = in.u16();
    out.cellSize = in.u16();
    out.backgroundNumber = in.u16();
    out.mapWidth = in.u16();
    out.mapHeight = in.u16();
    out.gridWidth = in.u16();
    out.gridHeight = in.u16();
    out.mapWords[4] = in.u16();
    out.mapWords[5] = in.u16();
    // Routes are computed on the grid from these numbers: an empty grid cannot be played, and
    // one larger than any packed map would only cost the stage start time and memory.
    if (out.cellSize <= 0 || out.gridWidth <= 0 || out.gridHeight <= 0 || out.gridWidth > StageData::kMaxGridCells ||
        out.gridHeight > StageData::kMaxGridCells)
        return false;

    // A rectangle is kept as the part of it on the grid (empty when it lies wholly off it).
    auto readRects = [&in, &out](auto add) {
        const int count = in.count(4);
        for (int i = 0; i < count && in.ok(); ++i) {
            const int x = std::min(in.u8(), out.gridWidth);
            const int y = std::min(in.u8(), out.gridHeight);
            const int w = std::min(in.u8(), out.gridWidth - x);
            const int h = std::min(in.u8(), out.gridHeight - y);
            if (in.ok()) add(x, y, w, h);
        }
    };
    auto readPoints = [&in](auto add) {
        const int count = in.count(2);
        for (int i = 0; i < count && in.ok(); ++i) {
            const int x = in.u8();
            const int y = in.u8();
            if (in.ok()) add(static_cast<float>(x), static_cast<float>(y));
        }
    };
    readRects([&](int x, int y, int w, int h) { out.addRectData(x, y, w, h); });
    for (int g = 0; g < StageData::kBlockGroupCount; ++g) {
        readRects([&](int x, int y, int w, int h) { out.addBlockRectData(g, x, y, w, h); });
    }
    readPoints([&](float x, float y) { out.addWavePointData(x, y); });
    readPoints([&](float x, float y) { out.addGoalPointData(x, y); });
    readPoints([&](float x, float y) { out.addPortalPointData(x, y); });
    if (!in.ok()) return false;

    // Every goal and portal is the target of a flow field per road-block mask, each a search
    // of the whole grid: no packed map has more points than these, and a damaged entry with
    // thousands would hold the stage start for minutes.
    if (out.wavePointList.size() > StageData::kMaxSpawnPoints || out.goalPointList.size() > StageData::kMaxGoalPoints ||
        out.portalPointList.size() > StageData::kMaxPortalPoints)
        return false;
    // A point off the grid would lead the path finding outside its cells.
    return insideGrid(out.wavePointList, out) && insideGrid(out.goalPointList, out) &&
           insideGrid(out.portalPointList, out);
}

// Moves the map fields of `from` into `to`; `from` is left with `to`'s old elements to delete.
void takeMap(StageData& to, StageData& from) {
    to.mapNumber = from.mapNumber;
    std::copy(std::begin(from.mapWords), std::end(from.mapWords), std::begin(to.mapWords));
    to.backgroundNumber = from.backgroundNumber;
    to.cellSize = from.cellSize;
    to.mapWidth = from.mapWidth;
    to.mapHeight = from.mapHeight;
    to.gridWidth = from.gridWidth;
    to.gridHeight = from.gridHeight;
    std::swap(to.wallList, from.wallList);
    to.wallCount = static_cast<int>(to.wallList.size());
    for (int g = 0; g < StageData::kBlockGroupCount; ++g) {
        std::swap(to.blockRectList[g], from.blockRectList[g]);
        to.blockRectCount[g] = static_cast<int>(to.blockRectList[g].size());
    }
    std::swap(to.wavePointList, from.wavePointList);
    to.wavePointCount = static_cast<int>(to.wavePointList.size());
    std::swap(to.goalPointList, from.goalPointList);
    to.goalPointCount = static_cast<int>(to.goalPointList.size());
    std::swap(to.portalPointList, from.portalPointList);
    to.portalPointCount = static_cast<int>(to.portalPointList.size());
}

void takeStage(StageData& to, StageData& from) {
    to.waveNumber = from.waveNumber;
    std::copy(std::begin(from.stageWords), std::end(from.stageWords), std::begin(to.stageWords));
    to.mapNumber = from.mapNumber;
    std::swap(to.towerPointList, from.towerPointList);
    to.towerPointCount = static_cast<int>(to.towerPointList.size());
    std::swap(to.heroTowerPointList, from.heroTowerPointList);
    to.heroTowerPointCount = static_cast<int>(to.heroTowerPointList.size());
}

constexpr const char* kLife = "STGDT_LF";
constexpr const char* kMana = "STGDT_MNA";
constexpr const char* kResource = "STGDT_RSRC";
constexpr const char* kInitLife = "STGDT_INT_LF";
constexpr const char* kInitMana = "STGDT_INT_MNA";
constexpr const char* kInitResource = "STGDT_INT_RSRC";

}  // namespace

StageData::StageData() : store(new UVarEncrypt) {
    init();
    mapNumber = 1;
    backgroundNumber = 1;
    waveNumber = 1;
}

StageData::~StageData() {
    clearData();
    delete store;
}

void StageData::init() {
    cellSize = 35;
    initMap();
    initStage();
}

void StageData::initMap() {
    gridHeight = 21;
    std::fill(std::begin(mapWords), std::end(mapWords), 0);
    cellSize = 35;
    mapWidth = 1280;
    mapHeight = 720;
    gridWidth = 37;
    clearMapData();
}

void StageData::initStage() {
    std::fill(std::begin(stageWords), std::end(stageWords), 0);
    setLife(1);
    setMana(1);
    setResource(1);
    setInitLife(1);
    setInitMana(1);
    setInitResource(1);
    clearStageData();
}

void StageData::clearMapData() {
    clearRectData();
    clearBlockRectData();
    clearWavePointData();
    clearGoalPointData();
    clearPortalPointData();
}

void StageData::clearStageData() {
    clearTowerPointData();
    clearHeroTowerPointData();
}

void StageData::clearData() {
    clearMapData();
    clearStageData();
}

void StageData::clearRectData() {
    deleteAll(wallList);
    wallCount = 0;
}

void StageData::clearBlockRectData() {
    for (int g = 0; g < kBlockGroupCount; ++g) clearBlockRectData(g);
}

void StageData::clearBlockRectData(int group) {
    if (group < 0 || group >= kBlockGroupCount) return;
    deleteAll(blockRectList[group]);
    blockRectCount[group] = 0;
}

void StageData::clearWavePointData() {
    deleteAll(wavePointList);
    wavePointCount = 0;
}

void StageData::clearGoalPointData() {
    deleteAll(goalPointList);
    goalPointCount = 0;
}

void StageData::clearPortalPointData() {
    deleteAll(portalPointList);
    portalPointCount = 0;
}

void StageData::clearTowerPointData() {
    deleteAll(towerPointList);
    towerPointCount = 0;
}

void StageData::clearHeroTowerPointData() {
    deleteAll(heroTowerPointList);
    heroTowerPointCount = 0;
}

void StageData::addRectData(int x, int y, int w, int h) {
    wallList.push_back(new _WallRect{x, y, w, h});
    ++wallCount;
}

void StageData::addBlockRectData(int group, int x, int y, int w, int h) {
    if (group < 0 || group >= kBlockGroupCount) return;
    blockRectList[group].push_back(new _WallRect{x, y, w, h});
    ++blockRectCount[group];
}

void StageData::addWavePointData(float x, float y) {
    wavePointList.push_back(new engine::Vec2(x, y));
    ++wavePointCount;
}

void StageData::addGoalPointData(float x, float y) {
    goalPointList.push_back(new engine::Vec2(x, y));
    ++goalPointCount;
}

void StageData::addPortalPointData(float x, float y) {
    portalPointList.push_back(new engine::Vec2(x, y));
    ++portalPointCount;
}

void StageData::addTowerPointData(float x, float y) {
    towerPointList.push_back(new TowerBackGroundInfo(x, y, TowerBackGroundInfo::kTowerBase, 0.0f));
    ++towerPointCount;
}

void StageData::addHeroTowerPointData(float x, float y) {
    heroTowerPointList.push_back(new TowerBackGroundInfo(x, y, TowerBackGroundInfo::kHeroBase, 0.0f));
    ++heroTowerPointCount;
}

namespace {
// Amounts from a damaged data file may lie past the 32-bit range; they saturate rather than
// wrap (a huge life must not turn negative).
void storeHundredths(UVarEncrypt* store, const char* key, float value) { record_costs::store(store, key, value); }
float readHundredths(const UVarEncrypt* store, const char* key) {
    return static_cast<float>(store->GetVarInt32(key) / 100.0);
}
}  // namespace

void StageData::setLife(float value) { storeHundredths(store, kLife, value); }
void StageData::setMana(float value) { storeHundredths(store, kMana, value); }
void StageData::setResource(float value) { storeHundredths(store, kResource, value); }
void StageData::setInitLife(float value) { storeHundredths(store, kInitLife, value); }
void StageData::setInitMana(float value) { storeHundredths(store, kInitMana, value); }
void StageData::setInitResource(float value) { storeHundredths(store, kInitResource, value); }
float StageData::getLife() const { return readHundredths(store, kLife); }
float StageData::getMana() const { return readHundredths(store, kMana); }
float StageData::getResource() const { return readHundredths(store, kResource); }
float StageData::getInitLife() const { return readHundredths(store, kInitLife); }
float StageData::getInitMana() const { return readHundredths(store, kInitMana); }
float StageData::getInitResource() const { return readHundredths(store, kInitResource); }
uint64_t StageData::revision() const { return store->revision(); }

bool StageData::setMapDataByte(std::span<const uint8_t> bytes, int index) {
    const auto entry = containerEntry(bytes, index);
    return entry && setMapDataByteOne(*entry);
}

bool StageData::setStageDataByte(std::span<const uint8_t> bytes, int index, int removeCount) {
    const auto entry = containerEntry(bytes, index);
    if (!entry) return false;
    StageData parsed;
    if (!readStageEntry(*entry, removeCount, parsed)) return false;
    takeStage(*this, parsed);
    return true;
}

bool StageData::setMapDataByteOne(std::span<const uint8_t> entry) {
    StageData parsed;
    if (!readMapEntry(entry, parsed)) return false;
    takeMap(*this, parsed);
    return true;
}

bool StageData::setStageDataByteOne(std::span<const uint8_t> entry) {
    StageData parsed;
    if (!readStageEntry(entry, 0, parsed)) return false;
    takeStage(*this, parsed);
    return true;
}
