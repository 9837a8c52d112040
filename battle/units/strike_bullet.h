#pragma once
// The base of the shots that strike from above (the wizard's, the multi hero's): a strike picture
// stands by its foot on the aim, goes on the layer at the launch and plays its animation once
// over the flight time, following a living target; then it hides.

#include <map>

#include "battle/units/bullet.h"

namespace engine {
class Animation;
class SpriteFrame;
}  // namespace engine

class StrikeBullet : public Bullet {
public:
    // Releases the animations and takes the strike off the layer.
    ~StrikeBullet() override;

    // The base step, then the strike stands on a living target.
    void onTimer(float dt) override;

    // Plays animation `key` once on the strike, each frame lasting the kind's share of the
    // flight time, then hides the strike.
    void runAni(int key);
    engine::Animation* getAnimation(int key) const;

    std::map<int, engine::Animation*> animations;  // each retained
    engine::Sprite* strikeSprite = nullptr;         // retained
    engine::Vec2 strikePos;

protected:
    explicit StrikeBullet(float frameShare) : frameShare(frameShare) {}

    // Keeps `animation` (retained) under `key`; null is ignored.
    void keepAnimation(int key, engine::Animation* animation);
    // The strike from its first frame, hidden, stood on the aim; nothing without a frame.
    void makeStrike(engine::SpriteFrame* first);
    // The launch's part of the strike: on the layer, shown, playing animation 0.
    void launchStrike();
    // Stands the strike on (x, y) by its foot.
    void placeStrike(float x, float y);

private:
    float frameShare;
};
