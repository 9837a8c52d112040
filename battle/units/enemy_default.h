#pragma once
// Enemy_Default: every enemy kind without a class of its own (all but the bosses 40-45; the
// second part of boss 2, kind 46, too). The base's rules unchanged.

#include "battle/units/enemy.h"

class Enemy_Default : public Enemy {
public:
    Enemy* func() override;
};
