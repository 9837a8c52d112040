#pragma once
// The hero-stone upgrade, levels 0 to 5: per level its gold price, its picture index and the
// fractions it takes off a battle's stone-clearing time and cost.

class UVarEncrypt;

class TowerHeroStoneRemoveLvUpData {
public:
    static constexpr int kLevelCount = 6;

    TowerHeroStoneRemoveLvUpData();
    ~TowerHeroStoneRemoveLvUpData();
    TowerHeroStoneRemoveLvUpData(const TowerHeroStoneRemoveLvUpData&) = delete;
    TowerHeroStoneRemoveLvUpData& operator=(const TowerHeroStoneRemoveLvUpData&) = delete;

    // The gold price of level n ("HROSTNRMVDT_CST%d", from "stone_gold"); 0 when never set.
    void setCost(int n, float cost);
    float getCost(int n) const;

    UVarEncrypt* costs = nullptr;  // owned
    float lv_up_index[kLevelCount] = {};
    float stone_time[kLevelCount] = {};
    float stone_cost[kLevelCount] = {};
};
