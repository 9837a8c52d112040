#include "battle/rules/tower_back_ground_info.h"

#include "gamedata/record_costs.h"
#include "kit/u_var_encrypt.h"

TowerBackGroundInfo::TowerBackGroundInfo(float x_, float y_, int kind_, float cost)
    : store(new UVarEncrypt), x(x_), y(y_), kind(kind_) {
    setBlockCost(cost);
}

TowerBackGroundInfo::~TowerBackGroundInfo() { delete store; }

// Saturates like the other price records: a cost past the 32-bit range must not wrap negative.
void TowerBackGroundInfo::setBlockCost(float cost) { record_costs::store(store, "BLK_CST", cost); }

float TowerBackGroundInfo::getBlockCost() const { return static_cast<float>(store->GetVarInt32("BLK_CST") / 100.0); }

void TowerBackGroundInfo::resetBuildState() {
    built = 0;
    tower = nullptr;
    stoneRemoved = 0;
    stoneRemoving = 0;
    stonePaid = 0;
    stoneElapsed = 0.0f;
}
