#pragma once
// The waves of a loaded stage: each wave lists, per spawn point, the squads that leave that point
// one after the other. Built by StageSolver::loadWaveData from the stage's entry of
// "raw/wave.dat" and owned by the solver's wave list.

#include <cstdint>
#include <string>
#include <vector>

#include "gamedata/squad_data.h"

// One spawn point of a wave; owns its squads.
class PointWave {
public:
    PointWave() = default;
    ~PointWave();
    PointWave(const PointWave&) = delete;
    PointWave& operator=(const PointWave&) = delete;

    int Pos = 0;                      // index into the map's spawn list
    std::vector<SquadData*> squads;   // owned, sorted by order
    float timer = 0.0f;               // seconds since this point last released a squad
};

// One wave; owns its points.
class WaveData {
public:
    WaveData() = default;
    ~WaveData();
    WaveData(const WaveData&) = delete;
    WaveData& operator=(const WaveData&) = delete;

    std::string ID;
    int No = 0;
    std::vector<PointWave*> points;  // owned, file order
    float elapsed = 0.0f;            // seconds since the wave started
    uint8_t ended = 0;
    float Delay = 0.0f;       // seconds from the end of the previous wave's spawning (or the first call)
    float Reward = 0.0f;      // early-call gold
    float RewardGold = 0.0f;  // saved gold added when the wave starts
};

// Sort predicates of the stable sorts of the wave list and of a point's squads.
bool waveUpOrder(const WaveData* a, const WaveData* b);
bool squadUpOrder(const SquadData* a, const SquadData* b);

// Read and advanced by Enemy::start while one squad's enemies are placed in formation.
struct SpawnFormation {
    static constexpr int kSlotCount = 9;
    int unitCount = 0;
    int placedCount = 0;
    uint8_t slots[kSlotCount] = {};

    void clear() { *this = SpawnFormation(); }
};
