#pragma once
// Skill_Fire: the fire ball. Thrown up from above the cast point, it falls back and bursts on
// the ground: damage and side effects once, then, with a lasting time, side effects at every
// effect tick; its burst animation ends it.

#include "battle/units/skill.h"

class Skill_Fire : public Skill {
public:
    Skill_Fire* func() override { return this; }
    void initData() override;
    void initAnimationSprite() override;
    void initChildAnimationSprite() override;
    void runChildAni(int key) override;
    void onTimer(float dt) override;
    float getCollideCheckWidth() override { return 10.0f; }

    float riseHeight = 74.0f;  // the throw up before the fall
    float risen = 0.0f;

private:
    void land();
    void end();
};
