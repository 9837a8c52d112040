/*
 * Keeps a skill's prices in an owned UVarEncrypt store, one entry per level, while its other
 * values are plain fields. Setter, getter and setData build their keys from the same pattern, so
 * they meet at the same entry.
 */
#include "gamedata/hero_skill_data.h"

#include <algorithm>

#include "gamedata/record_costs.h"
#include "kit/u_var_encrypt.h"

namespace {
// Level 3, for example, gives the key "SKLDT_CST3".
constexpr const char* kCostKey = "SKLDT_CST%d";
}

HeroSkillData::HeroSkillData() : costs(new UVarEncrypt()) {}

HeroSkillData::~HeroSkillData() { delete costs; }

void HeroSkillData::setCost(int n, float cost) { record_costs::store(costs, record_costs::key(kCostKey, n), cost); }

float HeroSkillData::getCost(int n) const { return record_costs::read(costs, record_costs::key(kCostKey, n)); }

void HeroSkillData::setData(const HeroSkillData* src) {
    if (!src || src == this) return;
    // Copied entry by entry, since each record deletes its own store; sharing the pointer would
    // delete it twice. A field added to the class must be added here by hand.
    for (int n = 0; n < kLevelCount; ++n) record_costs::copy(src->costs, costs, record_costs::key(kCostKey, n));
    name = src->name;
    kind = src->kind;
    std::copy(std::begin(src->skill_up), std::end(src->skill_up), std::begin(skill_up));
    skill_range = src->skill_range;
    skill_maintainTime = src->skill_maintainTime;
    skill_damage = src->skill_damage;
    skill_lv5 = src->skill_lv5;
    skill_lv10 = src->skill_lv10;
    skill_lv15 = src->skill_lv15;
    skill_cooltime = src->skill_cooltime;
    skill_spendmana = src->skill_spendmana;
    skill_readyTime = src->skill_readyTime;
    skill_damagetick = src->skill_damagetick;
    skill_move_reduce = src->skill_move_reduce;
    skill_move_reduce_time = src->skill_move_reduce_time;
    skill_poison = src->skill_poison;
    skill_poison_interval = src->skill_poison_interval;
    skill_poison_time = src->skill_poison_time;
}
