#pragma once
// The special-shot heroes: plain shooters that now and then arm a special shot. The shots of
// an armed trigger carry the skill's extra damage as their shot value and play the kind's big
// sound. The gauge hero arms after a number of shots, the time hero gathers up to four charges
// over time (the extra damage once per charge), the random hero arms by chance after a normal
// trigger. The projectiles read the shot value when the trigger creates them; shootEndAll,
// which the base calls once after a trigger (a volley tower only when the trigger shot), moves
// the state on for the next trigger.

#include "battle/units/tower.h"

class CCTiledSprite;
class TowerHeroSkillData;

class HeroSpecialBase : public Tower {
public:
    ~HeroSpecialBase() override;
    Tower* func() override { return this; }
    void initSprite() override;
    void initData() override;
    bool isBulletExtraSkill() override;

    int specialCount = 0;
    bool specialArmed = false;
    TowerHeroSkillData* heroSkill = nullptr;  // owned
    float specialValue = 0.0f;

protected:
    HeroSpecialBase() = default;
    // The figure of the kind's frame list, idling in a loop.
    void initFigure(const char* const* frames, int count);
    // The skill's values; 0 when the record was missing.
    float attackCount() const;
    float attackDamage() const;
};

// Hero 4: a gauge of five pictures counts the shots.
class HeroSpecialGage : public HeroSpecialBase {
public:
    ~HeroSpecialGage() override;
    Tower* func() override { return this; }
    void initAnimationSprite() override;
    void initData() override;
    void runAni(int dir) override;
    float getOffsetY(int dir) override;
    void shootStart() override;
    void shootEndAll() override;

    void initChildAnimationSprite();
    engine::Animation* getChildAnimation(int key) const { return findAnimation(childAnimations, key); }
    // 0 the normal attack overlay, 1 the special one.
    void runChildAni(int a);
    void hideObjectAndRunAni(engine::Node* node) { hideObject(node); }

    engine::Sprite* attackSprite = nullptr;         // retained
    engine::Sprite* specialAttackSprite = nullptr;  // retained
    CCTiledSprite* chargeGauge = nullptr;           // belongs to the picture
    AnimationMap childAnimations;
};

// Hero 5: one charge every "b_attack_cnt" seconds, up to four, each shown by a flame.
class HeroSpecialTime : public HeroSpecialBase {
public:
    static constexpr int kMaxCharges = 4;

    ~HeroSpecialTime() override;
    Tower* func() override { return this; }
    void initAnimationSprite() override;
    void initData() override;
    void runAni(int dir) override;
    void constructEnd() override;
    void onTimer(float dt) override;
    float getOffsetY(int dir) override;
    void shootStart() override;
    void shootEndAll() override;

    void initChildAnimationSprite();
    engine::Animation* getChildAnimation(int key) const { return findAnimation(childAnimations, key); }
    // Animation `key` of flame 0-3; null for another flame or key.
    engine::Animation* getChildAnimation_Sub(int flame, int key) const;
    void runChildAni(int a);
    // Flame 0-3: 0 lights it (then it burns), 1 burns in a loop, 2 puts it out.
    void runChildAni_Sub(int flame, int anim);
    // Hides the node; a flame that has lit up then burns on.
    void hideObjectAndRunAni(engine::Node* node);

    engine::Sprite* ballSprite = nullptr;  // retained
    engine::Sprite* flameSprites[kMaxCharges] = {};  // retained; tags 1 to 4
    AnimationMap childAnimations;
    AnimationMap flameAnimations[kMaxCharges];
    float chargeElapsed = 0.0f;
};

// Hero 6: after each normal trigger a roll arms the next one.
class HeroSpecialRandom : public HeroSpecialBase {
public:
    ~HeroSpecialRandom() override;
    Tower* func() override { return this; }
    void initAnimationSprite() override;
    void initData() override;
    void runAni(int dir) override;
    void constructEnd() override;
    float getOffsetY(int dir) override;
    void shootStart() override;
    void shootEndAll() override;

    void initChildAnimationSprite();
    engine::Animation* getChildAnimation(int key) const { return findAnimation(childAnimations, key); }
    void runChildAni(int a);
    void hideObjectAndRunAni(engine::Node* node) { hideObject(node); }

    engine::Sprite* starSprite = nullptr;           // retained
    engine::Sprite* attackSprite = nullptr;         // retained
    engine::Sprite* specialAttackSprite = nullptr;  // retained
    AnimationMap childAnimations;
};
