#pragma once
// The third boss (kind 42): heals itself every enemy_heal_trigger_time seconds and stops the towers
// around it every enemy_towerstop_trigger_time seconds; its removal, at the goal too, counts as
// the boss killed. Without its boss record it only walks and uses its enemy skill.

#include "battle/units/enemy.h"

class BossData;

class Enemy_Boss3 : public Enemy {
public:
    void initData(int side) override;
    void die(bool killed) override;
    // The enemy skill first, then the heal and the tower stop, whose clocks run only while the
    // boss walks freely (not exiting, in a portal or casting).
    void checkSkill(float dt) override;
    Enemy* func() override { return this; }

    void runAni_heal();
    void runSkill_heal();
    void runAni_stoptower();
    void runSkill_stoptower();

    float healTimer = 0.0f;
    float towerStopTimer = 0.0f;
    BossData* bossData = nullptr;  // not owned
};
