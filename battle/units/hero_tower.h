#pragma once
// HeroTower: the hero kinds until their own classes come. A hero tower stands on its base with
// its record and its build clock; once built it neither shoots nor buffs (a freeze still runs
// its clock out).

#include "battle/units/tower.h"

class HeroTower : public Tower {
public:
    Tower* func() override { return this; }
    void initSprite() override { initFamilySprites(); }
    void onTimer(float dt) override;
};
