#pragma once
// The missile hero's shot: it first flies one of six fixed launch curves (three for a target on
// its right, three for one on its left, drawn at random) in exactly 1.5 s, however long the
// curve is, then hunts its target with a speed that grows by 5 % every 0.1 s. Its give-up times
// count from the launch, the curve included. A trail of smoke follows it; it ends in the
// cannons' explosion.

#include <map>

#include "battle/units/bezier.h"
#include "battle/units/bullet.h"

namespace engine {
class ParticleSystem;
}

class ForceMissileBullet : public Bullet {
public:
    // The launch curve's length in battle time.
    static constexpr float kLaunchTime = 1.5f;
    // Spacing of the launch path's points.
    static constexpr int kPathStep = 10;

    ForceMissileBullet();
    // Takes the smoke off the layer.
    ~ForceMissileBullet() override;

    ForceMissileBullet* func() override { return this; }
    void initSprite() override;
    void initData() override;
    // The launch: picture and smoke shown, the curve drawn and walked into the path.
    void shootEnd(float unused) override;
    void die(bool withAnimation) override;
    void dieAni() override;
    void onTimer(float dt) override;

    // The launch curve's row for a draw and the target's side: 0-2 right, 3-5 left.
    static int launchRow(int draw, bool targetOnLeft);

    engine::ParticleSystem* smoke = nullptr;  // retained
    Bezier launchCurve;
    std::map<int, engine::Vec3> path;  // (x, y, tangent angle) about 10 px apart
    float accelTimer = 0.0f;

private:
    void buildPath(int row);
};
