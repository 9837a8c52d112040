#pragma once
// The cannon line's shells (the flame has its own file): each ends in an explosion scaled by
// its splash range.

#include "battle/units/bullet.h"

class BombBullet : public Bullet {
public:
    BombBullet* func() override { return this; }
    void dieAni() override;
};

class MidbombBullet : public Bullet {
public:
    MidbombBullet* func() override { return this; }
    void dieAni() override;
};

class BigbombBullet : public Bullet {
public:
    BigbombBullet* func() override { return this; }
    void dieAni() override;
};

class MultibombBullet : public Bullet {
public:
    MultibombBullet* func() override { return this; }
    void dieAni() override;
};
