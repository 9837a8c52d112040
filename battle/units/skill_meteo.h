#pragma once
// Skill_Meteo: the meteor. It falls from high above the cast point and explodes on the ground:
// damage and side effects once. From level 10, with a lasting time, the ground then burns, with
// side effects at every effect tick, until a last flare ends it.

#include "battle/units/skill.h"

class Skill_Meteo : public Skill {
public:
    Skill_Meteo* func() override { return this; }
    void initData() override;
    void initAnimationSprite() override;
    void runAni(int key) override;
    void initChildAnimationSprite() override;
    void runChildAni(int key) override;
    void onTimer(float dt) override;
    float getCollideCheckWidth() override { return 10.0f; }

    // The explosion's first half is over: its second half plays on the ground layer.
    void aniEndDamage();
    // The explosion is over: the burning ground shows in its place.
    void aniEndDamage2();

private:
    void land();
};
