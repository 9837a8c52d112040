#pragma once
// The fifth boss (kind 44): the third boss's heal and tower stop under its own kind, which gives
// it its own records and its own freeze pictures on the towers it stops.

#include "battle/units/enemy_boss3.h"

class Enemy_Boss5 : public Enemy_Boss3 {
public:
    Enemy* func() override { return this; }
};
