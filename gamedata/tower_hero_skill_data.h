#pragma once
// One hero tower's skill: the buff of the buff heroes, the special shot of the special heroes
// and the slow and poison added to the hero's projectiles.

#include <string>

class TowerHeroSkillData {
public:
    // Copies every field; nothing for null.
    void setData(const TowerHeroSkillData* src);

    std::string name = "tower_skill_hero_1";
    int t_open_kind = 0;   // loaded only
    float t_price = 0.0f;  // loaded only
    float b_buffkind = 0.0f;  // 1 attack, 2 range, 4 speed
    float b_buff = 0.0f;
    float b_buffrage = 0.0f;     // loaded only
    float b_attack_type = 0.0f;  // loaded only
    float b_attack_cnt = 0.0f;   // trigger of the special shot
    float b_attack_dmg = 0.0f;   // damage a special shot adds
    float b_attack_move_reduce = 0.0f;
    float b_attack_move_reduce_time = 0.0f;
    float b_attack_poison = 0.0f;
    float b_attack_poison_interval = 0.0f;
    float b_attack_poison_time = 0.0f;
};
