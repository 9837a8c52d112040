#pragma once
// One tower kind: its build, upgrade and sell prices, its class and targets, its two upgrade
// choices and the projectile block its shots copy.

#include <string>

#include "gamedata/bullet_data.h"
#include "gamedata/tower_kind.h"

class UVarEncrypt;

class TowerData {
public:
    TowerData();
    ~TowerData();
    TowerData(const TowerData&) = delete;
    TowerData& operator=(const TowerData&) = delete;

    void setConstCost(float cost);
    float getConstCost() const;
    // i = 0 or 1: the first or second upgrade choice.
    void setUpCost(int i, float cost);
    float getUpCost(int i) const;
    void setSelCost(float cost);
    float getSelCost() const;

    // Copies everything loaded from the data file; the four bonus fields of `bullet` stay as
    // they are, so a fresh copy starts with them at 0. Nothing for null.
    void setData(const TowerData* src);

    UVarEncrypt* costs = nullptr;  // owned: "TWRDT_CONSTCST", "TWRDT_UPCST%d", "TWRDT_SLCST"
    std::string name;
    int kind = 0;  // Tower_Kind of name
    int t_kind = 0;  // 0 archer, 1 bomb, 2 magic, 3 slow, 4 hero
    int t_type = 0;  // bits of the enemy types it targets: 1 land, 2 sky
    float t_constructTime = 0.0f;
    int upgradeKind1 = -1;  // Tower_Kind or -1
    int upgradeKind2 = -1;
    BulletData bullet;
};
