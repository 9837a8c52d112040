#pragma once
// The second boss (kind 41). Its split (kind 45) counts as the boss killed when it dies; when the
// boss ends without leaving a split behind (it left the map, died where or while it could not
// split, or has no split at all), the boss itself counts as killed, so the stage can be won.

#include "battle/units/enemy.h"

class BossData;

class Enemy_Boss2 : public Enemy {
public:
    void initData(int side) override;
    void dieEnd() override;
    Enemy* func() override { return this; }

    BossData* bossData = nullptr;  // not owned; kept, no timing of it is used
};
