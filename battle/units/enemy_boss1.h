#pragma once
// The first boss (kind 40): every 30 s of walking it takes a rest; its removal, at the goal too,
// counts as the boss killed.

#include "battle/units/enemy.h"

class BossData;

class Enemy_Boss1 : public Enemy {
public:
    static constexpr float kRestPeriod = 30.0f;

    void initData(int side) override;
    void die(bool killed) override;
    void onTimer(float dt) override;
    Enemy* func() override { return this; }

    // Counts the walking time and starts a rest (state 3) when one is due.
    void checkTired(float dt);

    BossData* bossData = nullptr;  // not owned; kept, no timing of it is used
    float restTimer = 0.0f;
};
