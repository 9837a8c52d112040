#include "gamedata/tower_hero_stone_remove_lv_up_data.h"

#include "gamedata/record_costs.h"
#include "kit/u_var_encrypt.h"

namespace {
constexpr const char* kCostKey = "HROSTNRMVDT_CST%d";
}

TowerHeroStoneRemoveLvUpData::TowerHeroStoneRemoveLvUpData() : costs(new UVarEncrypt()) {}

TowerHeroStoneRemoveLvUpData::~TowerHeroStoneRemoveLvUpData() { delete costs; }

void TowerHeroStoneRemoveLvUpData::setCost(int n, float cost) {
    record_costs::store(costs, record_costs::key(kCostKey, n), cost);
}

float TowerHeroStoneRemoveLvUpData::getCost(int n) const {
    return record_costs::read(costs, record_costs::key(kCostKey, n));
}
