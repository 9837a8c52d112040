#include "gamedata/tower_basic_lv_up_data.h"

#include "gamedata/record_costs.h"
#include "kit/u_var_encrypt.h"

namespace {
constexpr const char* kCostKey = "TWRBSCLVDT_CST%d";
}

TowerBasicLvUpData::TowerBasicLvUpData() : costs(new UVarEncrypt()) {}

TowerBasicLvUpData::~TowerBasicLvUpData() { delete costs; }

void TowerBasicLvUpData::setCost(int n, float cost) { record_costs::store(costs, record_costs::key(kCostKey, n), cost); }

float TowerBasicLvUpData::getCost(int n) const { return record_costs::read(costs, record_costs::key(kCostKey, n)); }
