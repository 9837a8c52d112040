#include "gamedata/tower_hero_lv_up_data.h"

#include "gamedata/record_costs.h"
#include "kit/u_var_encrypt.h"

namespace {
constexpr const char* kCostKey = "TWRHROLVDT_CST%d";
}

TowerHeroLvUpData::TowerHeroLvUpData() : costs(new UVarEncrypt()) {}

TowerHeroLvUpData::~TowerHeroLvUpData() { delete costs; }

void TowerHeroLvUpData::setCost(int n, float cost) { record_costs::store(costs, record_costs::key(kCostKey, n), cost); }

float TowerHeroLvUpData::getCost(int n) const { return record_costs::read(costs, record_costs::key(kCostKey, n)); }
