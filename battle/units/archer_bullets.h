#pragma once
// The archer line's projectiles: arrows that end stuck in the ground, and the musket's
// invisible shot (its muzzle flash is the tower's).

#include "battle/units/bullet.h"

class ArcherBullet : public Bullet {
public:
    ArcherBullet* func() override { return this; }
    void dieAni() override;
};

class BowmanBullet : public Bullet {
public:
    BowmanBullet* func() override { return this; }
    void dieAni() override;
};

class HunterBullet : public Bullet {
public:
    HunterBullet* func() override { return this; }
    void dieAni() override;
};

class MusketBullet : public Bullet {
public:
    MusketBullet* func() override { return this; }
    // The base step, with the picture kept hidden.
    void onTimer(float dt) override;
};

class RangerBullet : public Bullet {
public:
    RangerBullet* func() override { return this; }
    void dieAni() override;
};
