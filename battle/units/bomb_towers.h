#pragma once
// The bomb family: after the build only the animated cannon shows (the tower picture turns
// transparent and still takes taps). Each shot plays the cannon's recoil and, except for the
// flame, a muzzle blast; the multi-cannon alternates a one-shot and a two-shot animation so its
// volleys look like separate barrels firing.

#include "battle/units/tower.h"

class BombBase : public Tower {
public:
    ~BombBase() override;
    void initSprite() override;
    void initData() override;
    void constructEnd() override;
    float getOffsetX(int dir) override;
    float getOffsetY(int dir) override;

    virtual void initChildAnimationSprite();
    virtual engine::Animation* getChildAnimation(int key) { return findAnimation(blastAnimations, key); }
    virtual void runChildAni(int key);

    engine::Sprite* blast = nullptr;  // child of the figure, retained
    AnimationMap blastAnimations;

protected:
    // A one-animation cannon: frames as animation key 0, the figure at the image's centre and,
    // with `blasts`, the muzzle blast.
    void initCannon(const char* const* frames, int count, bool blasts);
};

class Bomb : public BombBase {
public:
    Tower* func() override { return this; }
    void initAnimationSprite() override;
    void runAni(int dir) override;
};

class Midbomb : public BombBase {
public:
    Tower* func() override { return this; }
    void initAnimationSprite() override;
    void runAni(int dir) override;
};

class Bigbomb : public BombBase {
public:
    Tower* func() override { return this; }
    void initAnimationSprite() override;
    void runAni(int dir) override;
};

// The flame thrower: no blast, and its flame leaves below the image position.
class Flame : public BombBase {
public:
    Tower* func() override { return this; }
    void initAnimationSprite() override;
    void runAni(int dir) override;
    float getOffsetX(int dir) override;
    float getOffsetY(int dir) override;
};

class Multibomb : public BombBase {
public:
    ~Multibomb() override;
    Tower* func() override { return this; }
    void initAnimationSprite() override;
    void runAni(int dir) override;
    void initChildAnimationSprite() override;
    void runChildAni(int key) override;

    engine::Sprite* blast2 = nullptr;  // the second barrel's blast, retained
};
