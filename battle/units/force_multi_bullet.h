#pragma once
// The multi hero's shot: a strike from above, like the wizard's. It starts 50 px above its aim
// point and arms at 75; its strike animation follows a living target and lasts the flight time.

#include <map>

#include "battle/units/bullet.h"

namespace engine {
class Animation;
}

class ForceMultiBullet : public Bullet {
public:
    ForceMultiBullet() = default;
    // Releases the animations and takes the strike off the layer.
    ~ForceMultiBullet() override;

    ForceMultiBullet* func() override { return this; }
    void initSprite() override;
    // The hero shot, then the shot starts above its aim.
    void initData() override;
    void shootEnd(float unused) override;
    void onTimer(float dt) override;

    void initChildAnimationSprite();
    void runAni(int key);
    engine::Animation* getAnimation(int key) const;

    std::map<int, engine::Animation*> animations;  // each retained
    engine::Sprite* strikeSprite = nullptr;         // retained
    engine::Vec2 strikePos;

private:
    // Stands the strike on (x, y) by its foot.
    void placeStrike(float x, float y);
};
