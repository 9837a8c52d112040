#pragma once
// The flame tower's shot: a ring of fire that grows from the muzzle to the tower's range
// ellipse in T, burning each enemy it reaches once. It has no hit sound and no end animation.

#include <map>

#include "battle/units/bullet.h"

namespace engine {
class Animation;
}

class FlameBullet : public Bullet {
public:
    FlameBullet() = default;
    ~FlameBullet() override;

    FlameBullet* func() override { return this; }
    void initSprite() override;
    // The front runs half the range to the right in T, never scaled by distance.
    void initData() override;
    void shootEnd(float unused) override;
    void die(bool withAnimation) override;
    void dieEnd() override;
    void onTimer(float dt) override;
    void onTarget() override {}
    // The front.
    engine::Vec2 getCollideCheckCenter() override;
    float getCollideCheckWidth() override;
    // The ring, centred on the muzzle: half the front's way across, flattened to the ground.
    CollisionEllipse hitEllipse(Bullet* b) override;

    void initAnimationSprite();
    void runAni(int key);
    engine::Animation* getAnimation(int key) const;

    std::map<int, engine::Animation*> animations;  // each retained
    engine::Sprite* fireSprite = nullptr;           // retained

private:
    // The tower's range: shoot range and range bonus.
    float ringRange() const;
};
