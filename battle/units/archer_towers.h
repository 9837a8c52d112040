#pragma once
// The archer family: a small figure on the tower that turns towards its target, shown from the
// front or the back and mirrored for targets on the left. The musket adds a muzzle flash on the
// side it fires to.

#include "battle/units/tower.h"

class ArcherBase : public Tower {
public:
    // Shooting animation keys.
    static constexpr int kFrontView = 0;
    static constexpr int kBackView = 1;

    void initSprite() override;
    void initAnimationSprite() override;
    void initData() override;
    void runAni(int dir) override;
    float getOffsetX(int dir) override;
    float getOffsetY(int dir) override;
};

class Archer : public ArcherBase {
public:
    Tower* func() override { return this; }
};

class Bowman : public ArcherBase {
public:
    Tower* func() override { return this; }
};

class Hunter : public ArcherBase {
public:
    Tower* func() override { return this; }
};

class Ranger : public ArcherBase {
public:
    Tower* func() override { return this; }
};

class Musket : public ArcherBase {
public:
    ~Musket() override;
    Tower* func() override { return this; }
    void initAnimationSprite() override;
    void runAni(int dir) override;

    void initChildAnimationSprite();
    // side 0: facing right, 1: facing left.
    void runChildAni(int side);
    engine::Animation* getChildAnimation(int key) const { return findAnimation(fireAnimations, key); }
    void hideObjectAndRunAni(engine::Node* node) { hideObject(node); }

    engine::Sprite* fireLeft = nullptr;   // retained
    engine::Sprite* fireRight = nullptr;  // retained
    AnimationMap fireAnimations;
};
