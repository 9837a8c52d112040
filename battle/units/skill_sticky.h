#pragma once
// Skill_Sticky: the sticky poison. A drop plays on the cast point for the fall time, then a
// puddle lies there for the lasting time, slowing and poisoning the enemies inside it at every
// effect tick; it never deals direct damage. Its drying animation ends it.

#include "battle/units/skill.h"

class Skill_Sticky : public Skill {
public:
    Skill_Sticky* func() override { return this; }
    void initData() override;
    void initAnimationSprite() override;
    void runAni(int key) override;
    void initChildAnimationSprite() override;
    void runChildAni(int key) override;
    void onTimer(float dt) override;
    float getCollideCheckWidth() override { return 10.0f; }

    // The end of the drop: nothing more to do, the landing comes with the fall time.
    void aniEndDamage() {}
};
