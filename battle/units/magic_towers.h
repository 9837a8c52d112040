#pragma once
// The magic family: a casting figure with a glowing orb or ball that blinks just before the
// spell leaves. The wizard's two balls fly as its projectiles and come home when those end; the
// warlock's ball idles in a loop, and the warlock aims at the enemies nearest its range's edge.

#include "battle/units/tower.h"

class MagicBase : public Tower {
public:
    void initSprite() override;
    void initData() override;
    float getOffsetX(int dir) override;
    float getOffsetY(int dir) override;
};

// The magician, the mage and the sorcerer: an orb on the figure that blinks as the spell leaves.
class OrbMagicTower : public MagicBase {
public:
    ~OrbMagicTower() override;
    void initAnimationSprite() override;
    void runAni(int dir) override;
    float getOffsetX(int dir) override;
    float getOffsetY(int dir) override;

    void initChildAnimationSprite();
    void runChildAni(int key);
    engine::Animation* getChildAnimation(int key) const { return findAnimation(orbAnimations, key); }
    void hideObjectAndRunAni(engine::Node* node) { (void)node; }
    void showObject(engine::Node* node) {
        if (node) node->setVisible(true);
    }

    engine::Sprite* orb = nullptr;  // retained
    AnimationMap orbAnimations;

protected:
    OrbMagicTower(const char* const* frames, int frameCount, float launchX)
        : frames_(frames), frameCount_(frameCount), launchX_(launchX) {}

private:
    const char* const* frames_;
    int frameCount_;
    float launchX_;
};

class Magician : public OrbMagicTower {
public:
    Magician();
    Tower* func() override { return this; }
};

class Mage : public OrbMagicTower {
public:
    Mage();
    Tower* func() override { return this; }
};

class Sorcerer : public OrbMagicTower {
public:
    Sorcerer();
    Tower* func() override { return this; }
    void constructEnd() override;
};

class Wizard : public MagicBase {
public:
    ~Wizard() override;
    Tower* func() override { return this; }
    void initAnimationSprite() override;
    void initData() override;
    void runAni(int dir) override;
    void constructEnd() override;

    void initChildAnimationSprite();
    // ball 0 or 1; mode 0 idle loop, 1 blink and hide.
    void runChildAni(int ball, int mode);
    engine::Animation* getChildAnimation(int ball, int key) const;
    // A ball back home: in place, shown and idling. Called by the wizard's projectile when it
    // ends; any other sprite is ignored.
    void setChildTowerPos(engine::Sprite* ball);

    engine::Sprite* ball1 = nullptr;  // child of the image, retained
    engine::Sprite* ball2 = nullptr;
    AnimationMap ball1Animations;
    AnimationMap ball2Animations;
};

class Warlock : public MagicBase {
public:
    ~Warlock() override;
    Tower* func() override { return this; }
    void initAnimationSprite() override;
    void initData() override;
    void runAni(int dir) override;
    void constructEnd() override;
    float getOffsetX(int dir) override;
    float getOffsetY(int dir) override;

    void initChildAnimationSprite();
    // 0 the idle loop, 1 the blink (then idle again).
    void runChildAni(int key);
    engine::Animation* getChildAnimation(int key) const { return findAnimation(orbAnimations, key); }
    void hideObjectAndRunAni(engine::Node* node);
    void showObject(engine::Node* node) {
        if (node) node->setVisible(true);
    }

    engine::Sprite* orb = nullptr;  // the ball, retained
    AnimationMap orbAnimations;
};
