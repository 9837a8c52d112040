/*
 * Runs the base flight first, then hides the blizzard's picture, at every step.
 */
#include "battle/units/slow_bullets.h"

#include "battle/units/bullet_end_animations.h"
#include "platform/engine/sprite.h"

void BlizzardBullet::onTimer(float dt) {
    Bullet::onTimer(dt);
    if (sprite) sprite->setVisible(false);
}

void BlizzardBullet::dieAni() { playIceSpark(*this); }
