#pragma once
// The wizard's shot: a strike that falls on the target from above while the tower's ball that
// cast it is away. The strike's animation lasts the flight time T and follows a living target;
// when the shot ends its ball goes home. A shot whose tower was removed puts no ball back.

#include <map>

#include "battle/units/bullet.h"

namespace engine {
class Animation;
}

class WizardBullet : public Bullet {
public:
    WizardBullet() = default;
    // Releases the animations and takes the strike off the layer.
    ~WizardBullet() override;

    WizardBullet* func() override { return this; }
    void initSprite() override;
    // The base solution, then the shot starts 50 px above the aim and arms at 75.
    void initData() override;
    void shootEnd(float unused) override;
    void die(bool withAnimation) override;
    // Puts the ball back on the tower, then ends as the base does.
    void dieEnd() override;
    void onTimer(float dt) override;
    void onTowerRemoved() override;

    void initChildAnimationSprite();
    void runAni(int key);
    engine::Animation* getAnimation(int key) const;

    engine::Sprite* ball = nullptr;  // the tower's ball this shot came from; not owned
    std::map<int, engine::Animation*> animations;  // each retained
    engine::Sprite* strikeSprite = nullptr;         // retained
    engine::Vec2 strikePos;

private:
    // Stands the strike on (x, y) by its foot.
    void placeStrike(float x, float y);
};
