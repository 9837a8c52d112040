#pragma once
// The split of the second boss (kind 45): the end of its death counts as the boss killed.

#include "battle/units/enemy.h"

class Enemy_Boss2_1 : public Enemy {
public:
    void dieEnd() override;
    Enemy* func() override { return this; }
};
