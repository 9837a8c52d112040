#pragma once
// One enemy skill ("raw/en_sk.dat").

#include <string>

class EnemySkillData {
public:
    std::string name;  // "enemy_skill_rush" ...
    int kind = 0;      // EnemySkillKind of name, -1 when unknown
    int es_range = 0;  // pixels
    float es_maintainTime = 0.0f;  // seconds
    float es_effect_vlaue = 0.0f;  // size of the effect
    int es_effect_type = 0;        // bit set of the enemy types affected: 1 land, 2 sky
};
