#pragma once
// The slow line's ice shots: the base flight; the blizzard's shot is invisible and ends in an
// ice spark.

#include "battle/units/bullet.h"

class ColdBullet : public Bullet {
public:
    ColdBullet* func() override { return this; }
};

class IceBullet : public Bullet {
public:
    IceBullet* func() override { return this; }
};

class FrozenBullet : public Bullet {
public:
    FrozenBullet* func() override { return this; }
};

class BlizzardBullet : public Bullet {
public:
    BlizzardBullet* func() override { return this; }
    // The base step, with the picture kept hidden.
    void onTimer(float dt) override;
    void dieAni() override;
};

class AlchemistBullet : public Bullet {
public:
    AlchemistBullet* func() override { return this; }
};
