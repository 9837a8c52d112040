#pragma once
// StageData: one loaded stage together with its map (grid, walls, road-block groups, spawn, goal
// and portal points, tower and hero bases), plus the battle's life, mana and gold.
//
// Filled from entries of "raw/stage_all.dat" and "raw/map_all.dat" (stage_container.h); the
// battle owns one, the stage-select screen reads entries with temporary ones. Points and bases
// are in grid cells; every list owns its elements and its count always equals its size.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "battle/rules/tower_back_ground_info.h"
#include "platform/engine/types.h"

class UVarEncrypt;

// A wall or road-block rectangle, in cells.
struct _WallRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

class StageData {
public:
    static constexpr int kBlockGroupCount = 8;  // road-block groups 0-7
    static constexpr int kMaxGridCells = 255;   // the widest and tallest grid a map entry may have
    // The most points of each kind a map entry may have.
    static constexpr size_t kMaxSpawnPoints = 8;
    static constexpr size_t kMaxGoalPoints = 4;
    static constexpr size_t kMaxPortalPoints = 8;

    StageData();
    ~StageData();
    StageData(const StageData&) = delete;
    StageData& operator=(const StageData&) = delete;

    // Cell size 35, then initMap and initStage.
    void init();
    // The default map (37 x 21 cells of 35 pixels, 1280 x 720) with no walls, groups or points.
    void initMap();
    // No bases, stage words 0; life, mana, gold and their initial values 1.
    void initStage();

    void clearMapData();    // walls, road-block rectangles, spawn, goal and portal points
    void clearStageData();  // tower and hero bases
    void clearData();
    void clearRectData();
    void clearBlockRectData();
    void clearBlockRectData(int group);  // nothing outside 0-7
    void clearWavePointData();
    void clearGoalPointData();
    void clearPortalPointData();
    void clearTowerPointData();
    void clearHeroTowerPointData();

    void addRectData(int x, int y, int w, int h);
    void addBlockRectData(int group, int x, int y, int w, int h);  // nothing outside 0-7
    void addWavePointData(float x, float y);
    void addGoalPointData(float x, float y);
    void addPortalPointData(float x, float y);
    // Bases are added with cost 0 and their own kind.
    void addTowerPointData(float x, float y);
    void addHeroTowerPointData(float x, float y);

    // The economy is kept as whole hundredths: (int)(value x 100), read back as stored / 100.
    void setLife(float value);
    void setMana(float value);
    void setResource(float value);
    void setInitLife(float value);
    void setInitMana(float value);
    void setInitResource(float value);
    float getLife() const;  // 0 when never set
    float getMana() const;
    float getResource() const;
    float getInitLife() const;
    float getInitMana() const;
    float getInitResource() const;
    // Changes with every write of the amounts above and never repeats (see
    // UVarEncrypt::revision).
    uint64_t revision() const;

    // Parse entry `index` of a whole "raw/map_all.dat" / "raw/stage_all.dat" image. False, with
    // this object unchanged, when the container is damaged, the index is outside [0, N) or the
    // entry is shorter than its counts say; a map entry also when its grid is empty or larger
    // than kMaxGridCells either way, when it has more points of a kind than the limits above,
    // or a point lies off the grid (rectangles are cut to the grid).
    // A stage entry drops `removeCount` tower bases at random (the challenge that takes bases
    // away); hero bases always stay.
    bool setMapDataByte(std::span<const uint8_t> bytes, int index);
    bool setStageDataByte(std::span<const uint8_t> bytes, int index, int removeCount);
    // The same for one bare entry without a container header.
    bool setMapDataByteOne(std::span<const uint8_t> entry);
    bool setStageDataByteOne(std::span<const uint8_t> entry);

    // --- from the stage entry ---
    int waveNumber = 1;        // 1-based entry of this stage in "raw/wave.dat"
    int stageWords[4] = {};    // kept as read; no rule reads them
    // --- from the map entry ---
    int mapNumber = 1;         // 1-based entry in "raw/map_all.dat"
    int mapWords[6] = {};      // map words 1-4 and 5-6, kept as read
    int backgroundNumber = 1;  // the background the battle screen shows
    int cellSize = 35;         // pixels
    int mapWidth = 1280;       // pixels
    int mapHeight = 720;
    int gridWidth = 37;        // cells
    int gridHeight = 21;

    int wallCount = 0;
    std::vector<_WallRect*> wallList;
    int blockRectCount[kBlockGroupCount] = {};
    std::vector<_WallRect*> blockRectList[kBlockGroupCount];
    int wavePointCount = 0;  // spawn points
    std::vector<engine::Vec2*> wavePointList;
    int goalPointCount = 0;
    std::vector<engine::Vec2*> goalPointList;
    int portalPointCount = 0;
    std::vector<engine::Vec2*> portalPointList;

    int towerPointCount = 0;
    std::vector<TowerBackGroundInfo*> towerPointList;      // kind 0
    int heroTowerPointCount = 0;
    std::vector<TowerBackGroundInfo*> heroTowerPointList;  // kind 1

    // "STGDT_LF", "STGDT_MNA", "STGDT_RSRC" and their "STGDT_INT_" initial values.
    UVarEncrypt* store = nullptr;  // owned
};
