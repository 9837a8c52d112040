#include "gamedata/tower_data.h"

#include "gamedata/record_costs.h"
#include "kit/u_var_encrypt.h"

namespace {
constexpr const char* kConstCostKey = "TWRDT_CONSTCST";
constexpr const char* kUpCostKey = "TWRDT_UPCST%d";
constexpr const char* kSellCostKey = "TWRDT_SLCST";
}  // namespace

TowerData::TowerData() : costs(new UVarEncrypt()) {}

TowerData::~TowerData() { delete costs; }

void TowerData::setConstCost(float cost) { record_costs::store(costs, kConstCostKey, cost); }
float TowerData::getConstCost() const { return record_costs::read(costs, kConstCostKey); }
void TowerData::setUpCost(int i, float cost) { record_costs::store(costs, record_costs::key(kUpCostKey, i), cost); }
float TowerData::getUpCost(int i) const { return record_costs::read(costs, record_costs::key(kUpCostKey, i)); }
void TowerData::setSelCost(float cost) { record_costs::store(costs, kSellCostKey, cost); }
float TowerData::getSelCost() const { return record_costs::read(costs, kSellCostKey); }

void TowerData::setData(const TowerData* src) {
    if (!src || src == this) return;
    name = src->name;
    kind = src->kind;
    t_kind = src->t_kind;
    t_type = src->t_type;
    t_constructTime = src->t_constructTime;
    record_costs::copy(src->costs, costs, kConstCostKey);
    record_costs::copy(src->costs, costs, record_costs::key(kUpCostKey, 0));
    record_costs::copy(src->costs, costs, record_costs::key(kUpCostKey, 1));
    record_costs::copy(src->costs, costs, kSellCostKey);
    upgradeKind1 = src->upgradeKind1;
    upgradeKind2 = src->upgradeKind2;

    const BulletData& from = src->bullet;
    bullet.b_damage = from.b_damage;
    bullet.b_damagerange = from.b_damagerange;
    bullet.b_shootrange = from.b_shootrange;
    bullet.b_targettime = from.b_targettime;
    bullet.b_reloadtime = from.b_reloadtime;
    bullet.b_enemyfollow = from.b_enemyfollow;
    bullet.b_kind = from.b_kind;
    bullet.b_gravity = from.b_gravity;
    bullet.b_effectrange = from.b_effectrange;
    bullet.b_onwshotcnt = from.b_onwshotcnt;
    bullet.b_canmultishot = from.b_canmultishot;
    bullet.b_move_reduce = from.b_move_reduce;
    bullet.b_move_reduce_time = from.b_move_reduce_time;
    bullet.b_poison = from.b_poison;
    bullet.b_poison_interval = from.b_poison_interval;
    bullet.b_poison_time = from.b_poison_time;
}
