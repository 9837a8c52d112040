#pragma once
// One basic tower skill: what it adds to a projectile when the tower's skill roll wins.

#include <string>

struct TowerBasicSkillData {
    std::string name = "tower_archer_1";
    float t_skill_damage = 0.0f;
    float t_skill_damagerange = 0.0f;
    int t_skill_kind = 0;  // loaded only: the battle takes the kind from the research record
    float t_skill_effectrange = 0.0f;
    float t_skill_onwshotcnt = 0.0f;  // extra shots or targets
    float t_skill_move_reduce = 0.0f;
    float t_skill_move_reduce_time = 0.0f;
    float t_skill_poison = 0.0f;
    float t_skill_poison_interval = 0.0f;
    float t_skill_poison_time = 0.0f;
};
