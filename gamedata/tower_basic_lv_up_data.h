#pragma once
// The research line of one basic tower family: per research level 0 to 15 its price, its
// picture index and the rates it adds, and the three skills gained at levels 5, 10 and 15.

#include <string>

class UVarEncrypt;

class TowerBasicLvUpData {
public:
    static constexpr int kLevelCount = 16;

    TowerBasicLvUpData();
    ~TowerBasicLvUpData();
    TowerBasicLvUpData(const TowerBasicLvUpData&) = delete;
    TowerBasicLvUpData& operator=(const TowerBasicLvUpData&) = delete;

    // The price of research level n ("TWRBSCLVDT_CST%d"); 0 when never set.
    void setCost(int n, float cost);
    float getCost(int n) const;

    UVarEncrypt* costs = nullptr;  // owned
    std::string name = "tower_archer";
    int lv_up_index[kLevelCount] = {};
    float lv_up_attack[kLevelCount] = {};
    float lv_up_range[kLevelCount] = {};
    float lv_up_speed[kLevelCount] = {};
    float lv_up_lv5_vlaue = 0.0f;   // chance in percent of the level-5 skill
    float lv_up_lv10_vlaue = 0.0f;
    float lv_up_lv15_vlaue = 0.0f;
    int lv_up_lv5 = 0;   // basic skill kind 0 to 11 (-1 when the file names none)
    int lv_up_lv10 = 0;
    int lv_up_lv15 = 0;
};
