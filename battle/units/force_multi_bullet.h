#pragma once
// The multi hero's shot: a strike from above, like the wizard's. It starts 50 px above its aim
// point and arms at 75; its strike animation follows a living target and lasts the flight time.

#include "battle/units/strike_bullet.h"

class ForceMultiBullet : public StrikeBullet {
public:
    ForceMultiBullet();

    ForceMultiBullet* func() override { return this; }
    void initSprite() override;
    // The hero shot, then the shot starts above its aim.
    void initData() override;
    void shootEnd(float unused) override;

    void initChildAnimationSprite();
};
