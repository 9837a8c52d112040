#pragma once
// One hero tower's level-up table: per hero level 0 to 5 its price and its rates.

#include <string>

class UVarEncrypt;

class TowerHeroLvUpData {
public:
    static constexpr int kLevelCount = 6;

    TowerHeroLvUpData();
    ~TowerHeroLvUpData();
    TowerHeroLvUpData(const TowerHeroLvUpData&) = delete;
    TowerHeroLvUpData& operator=(const TowerHeroLvUpData&) = delete;

    // The price of hero level n ("TWRHROLVDT_CST%d"); 0 when never set.
    void setCost(int n, float cost);
    float getCost(int n) const;

    UVarEncrypt* costs = nullptr;  // owned
    std::string name = "tower_kind_hero_1";  // loaded records are "tower_hero_1" to "tower_hero_9"
    float lv_up_attack[kLevelCount] = {};
    float lv_up_range[kLevelCount] = {};
    float lv_up_speed[kLevelCount] = {};
};
