#pragma once
// The wizard's shot: a strike that falls on the target from above while the tower's ball that
// cast it is away. The strike's animation lasts the flight time T and follows a living target;
// when the shot ends its ball goes home. A shot whose tower was removed puts no ball back.

#include "battle/units/strike_bullet.h"

class WizardBullet : public StrikeBullet {
public:
    WizardBullet();

    WizardBullet* func() override { return this; }
    void initSprite() override;
    // The base solution, then the shot starts 50 px above the aim and arms at 75.
    void initData() override;
    void shootEnd(float unused) override;
    void die(bool withAnimation) override;
    // Puts the ball back on the tower, then ends as the base does.
    void dieEnd() override;
    void onTowerRemoved() override;

    void initChildAnimationSprite();

    engine::Sprite* ball = nullptr;  // the tower's ball this shot came from; not owned
};
