/*
 * Ends the archer line's arrows with one shared stuck-in-the-ground animation, and hides the
 * musket's picture after each base step while its shot flies.
 */
#include "battle/units/archer_bullets.h"

#include "battle/units/bullet_end_animations.h"
#include "platform/engine/sprite.h"

void ArcherBullet::dieAni() { playArrowInGround(*this); }

void BowmanBullet::dieAni() { playArrowInGround(*this); }

void HunterBullet::dieAni() { playArrowInGround(*this); }

void MusketBullet::onTimer(float dt) {
    Bullet::onTimer(dt);
    if (alive && fired && sprite) sprite->setVisible(false);
}

void RangerBullet::dieAni() { playArrowInGround(*this); }
