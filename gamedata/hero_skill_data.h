#pragma once
// One player-cast skill (fire, meteo, sticky): its prices and rates per skill level 0 to 15
// and its base values.

#include <string>

class UVarEncrypt;

class HeroSkillData {
public:
    static constexpr int kLevelCount = 16;

    HeroSkillData();
    ~HeroSkillData();
    HeroSkillData(const HeroSkillData&) = delete;
    HeroSkillData& operator=(const HeroSkillData&) = delete;

    // The price of skill level n ("SKLDT_CST%d", from "skill_up_cost"); 0 when never set.
    void setCost(int n, float cost);
    float getCost(int n) const;

    // Copies every field, the sixteen prices included; nothing for null.
    void setData(const HeroSkillData* src);

    UVarEncrypt* costs = nullptr;  // owned
    std::string name = "skill_kind_fire";
    int kind = 0;  // 0 fire, 1 meteo, 2 sticky
    float skill_up[kLevelCount] = {};
    float skill_range = 10.0f;
    float skill_maintainTime = 1.0f;
    float skill_damage = 10.0f;
    float skill_lv5 = 0.0f;
    float skill_lv10 = 0.0f;
    float skill_lv15 = 0.0f;
    float skill_cooltime = 10.0f;
    float skill_spendmana = 0.0f;
    float skill_readyTime = 0.0f;
    float skill_damagetick = 0.0f;
    float skill_move_reduce = 0.0f;
    float skill_move_reduce_time = 0.0f;
    float skill_poison = 0.0f;
    float skill_poison_interval = 0.0f;
    float skill_poison_time = 0.0f;
};
