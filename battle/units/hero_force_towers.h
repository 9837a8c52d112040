#pragma once
// The force heroes: plain shooters with hero looks. Their strength is in their records and
// their projectiles, which carry the hero skill's slow and poison; the kinds add their figures,
// launch points and sounds, and the missile hero shoots the strongest enemy first.

#include "battle/units/tower.h"

class TowerHeroSkillData;

class HeroForceBase : public Tower {
public:
    ~HeroForceBase() override;
    Tower* func() override { return this; }
    void initSprite() override;
    void initData() override;
    bool isBulletExtraSkill() override;

    TowerHeroSkillData* heroSkill = nullptr;  // owned
    // The shot value the projectiles copy: always 0, the force heroes have no special shot.
    float specialValue = 0.0f;
};

// Hero 7: a looping figure with a launch overlay, shooting the strongest enemy first.
class HeroForceMissile : public HeroForceBase {
public:
    ~HeroForceMissile() override;
    Tower* func() override { return this; }
    void initAnimationSprite() override;
    void initData() override;
    void runAni(int dir) override;
    float getOffsetX(int dir) override;
    float getOffsetY(int dir) override;
    void shootStart() override;

    void initChildAnimationSprite();
    engine::Animation* getChildAnimation(int key) const { return findAnimation(childAnimations, key); }
    // Plays the launch for a = 0; any other value only stops the overlay.
    void runChildAni(int a);
    void hideObjectAndRunAni(engine::Node* node) { hideObject(node); }

    engine::Sprite* cannonSprite = nullptr;  // retained
    AnimationMap childAnimations;
};

// Hero 8: the figure plays once a shot; the shot leaves from the side it faces.
class HeroForceRapid : public HeroForceBase {
public:
    Tower* func() override { return this; }
    void initAnimationSprite() override;
    void initData() override;
    void runAni(int dir) override;
    void constructEnd() override;
    float getOffsetX(int dir) override;
    float getOffsetY(int dir) override;
    void shootStart() override;
};

// Hero 9: the figure plays once a shot; its projectiles strike from above.
class HeroForceMulti : public HeroForceBase {
public:
    Tower* func() override { return this; }
    void initAnimationSprite() override;
    void initData() override;
    void runAni(int dir) override;
    void constructEnd() override;
    float getOffsetX(int dir) override;
    float getOffsetY(int dir) override;
    void shootStart() override;
};
