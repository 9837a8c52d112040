#pragma once
// One tower base (kind 0) or hero base (kind 1) of a stage, owned by the StageData list that
// holds it. A hero base may carry a stone that the player clears for gold; the battle screen
// keeps the state of that removal here.

#include <cstdint>

class Tower;
class UVarEncrypt;

class TowerBackGroundInfo {
public:
    static constexpr int kTowerBase = 0;
    static constexpr int kHeroBase = 1;

    TowerBackGroundInfo(float x, float y, int kind, float cost);
    ~TowerBackGroundInfo();
    TowerBackGroundInfo(const TowerBackGroundInfo&) = delete;
    TowerBackGroundInfo& operator=(const TowerBackGroundInfo&) = delete;

    // The stone-removal cost in gold, kept as whole hundredths (truncated toward zero).
    void setBlockCost(float cost);
    float getBlockCost() const;

    // No tower, and the stone state of a fresh base (what a retry restores).
    void resetBuildState();

    UVarEncrypt* store = nullptr;  // owned: "BLK_CST"
    float x = 0.0f;                // grid cell
    float y = 0.0f;
    uint8_t built = 0;             // 1 exactly while `tower` is set
    int kind = kTowerBase;
    Tower* tower = nullptr;        // not owned

    // The battle screen's stone removal on a hero base.
    uint8_t stoneRemoved = 0;   // cleared in this battle
    uint8_t stoneRemoving = 0;  // a removal is running
    uint8_t stonePaid = 0;      // the running removal is paid and completes at the next step
    float stoneElapsed = 0.0f;  // seconds the running removal has run
};
