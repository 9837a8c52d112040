#pragma once
// The fourth boss (kind 43): shields itself with a strengthen every enemy_shield_trigger_time
// seconds (a running one is not renewed) and stops the towers around it every
// enemy_towerstop_trigger_time seconds; its removal, at the goal too, counts as the boss killed.
// Without its boss record it only walks and uses its enemy skill.

#include "battle/units/enemy.h"

class BossData;

class Enemy_Boss4 : public Enemy {
public:
    void initData(int side) override;
    void die(bool killed) override;
    // The enemy skill first, then the shield and the tower stop, whose clocks run only while the
    // boss walks freely (not exiting, in a portal or casting).
    void checkSkill(float dt) override;
    Enemy* func() override { return this; }

    void runAni_shield();
    void runSkill_shield();
    void runAni_stoptower();
    void runSkill_stoptower();

    float shieldTimer = 0.0f;
    float towerStopTimer = 0.0f;
    BossData* bossData = nullptr;  // not owned
};
