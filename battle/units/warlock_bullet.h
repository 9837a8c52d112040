#pragma once
// The warlock's ball: it pierces everything on its way out, homes on its target until it has
// hit it, turns back at its aim point (or after T) and pierces again on the way home. It never
// plays an end animation; its trail of particles shows on the way out.

#include "battle/units/bullet.h"

namespace engine {
class ParticleSystem;
}

class WarlockBullet : public Bullet {
public:
    WarlockBullet() = default;
    // Takes the trail off the layer.
    ~WarlockBullet() override;

    WarlockBullet* func() override { return this; }
    void initSprite() override;
    void initData() override;
    void shootEnd(float unused) override;
    void onTimer(float dt) override;

    bool targetHit = false;
    engine::ParticleSystem* trail = nullptr;  // retained
};
