#include "battle/rules/tower_back_ground_info.h"

#include "kit/u_var_encrypt.h"

TowerBackGroundInfo::TowerBackGroundInfo(float x_, float y_, int kind_, float cost)
    : store(new UVarEncrypt), x(x_), y(y_), kind(kind_) {
    setBlockCost(cost);
}

TowerBackGroundInfo::~TowerBackGroundInfo() { delete store; }

void TowerBackGroundInfo::setBlockCost(float cost) { store->SetVarInt32("BLK_CST", static_cast<int>(cost * 100.0f)); }

float TowerBackGroundInfo::getBlockCost() const { return static_cast<float>(store->GetVarInt32("BLK_CST") / 100.0); }

void TowerBackGroundInfo::resetBuildState() {
    built = 0;
    tower = nullptr;
    stoneRemoved = 0;
    stoneRemoving = 0;
    stonePaid = 0;
    stoneElapsed = 0.0f;
}
