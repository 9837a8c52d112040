#pragma once
// The magic line's plain spells (the wizard's and the warlock's have their own files): the base
// flight, no end animation.

#include "battle/units/bullet.h"

class MagicianBullet : public Bullet {
public:
    MagicianBullet* func() override { return this; }
};

class MageBullet : public Bullet {
public:
    MageBullet* func() override { return this; }
};

class SorcererBullet : public Bullet {
public:
    SorcererBullet* func() override { return this; }
};
