#pragma once
// The hero shots: each carries its tower's current shot value as its second damage bonus and
// the hero skill's slow and poison on top of its own (on every shot, special or not), and its
// side effects go to the enemy's hero slots. The special heroes' shots show a bigger or other
// picture when their tower's special shot is armed; they and the rapid hero's arrow fly as the
// base does, without an end animation. The missile and the multi shot have files of their own.

#include "battle/units/bullet.h"

namespace hero_bullet {

// The hero shot rule, run by each hero kind's initData after the base's.
void applyHeroShot(Bullet& bullet);
// True when the firing tower is a special hero with its special shot armed.
bool specialArmed(const Bullet& bullet);
// The firing tower's gathered charges (the time hero), else 0.
int specialCount(const Bullet& bullet);
// The shot's picture `frame` at its position, retained, hidden, on the projectile layer (the
// base's picture rule with another frame).
void createPicture(Bullet& bullet, const char* frame);
// Loops the frames pattern 1..count on the picture at frameTime a frame, divided by the
// game-speed factor; nothing without a picture or frames.
void loopPicture(Bullet& bullet, const char* pattern, int count, float frameTime);

}  // namespace hero_bullet

class SpecialGageBullet : public Bullet {
public:
    SpecialGageBullet* func() override { return this; }
    void initSprite() override;
    void initData() override;
};

class SpecialTimeBullet : public Bullet {
public:
    SpecialTimeBullet* func() override { return this; }
    void initSprite() override;
    void initData() override;
};

class SpecialRandomBullet : public Bullet {
public:
    SpecialRandomBullet* func() override { return this; }
    void initSprite() override;
    void initData() override;
};

class ForceRapidBullet : public Bullet {
public:
    ForceRapidBullet* func() override { return this; }
    void initData() override;
};
