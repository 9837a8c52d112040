/*
 * Routes the death of four shell types to one explosion routine, passing the shell itself.
 */
#include "battle/units/bomb_bullets.h"

#include "battle/units/bullet_end_animations.h"

void BombBullet::dieAni() { playExplosion(*this); }

void MidbombBullet::dieAni() { playExplosion(*this); }

void BigbombBullet::dieAni() { playExplosion(*this); }

void MultibombBullet::dieAni() { playExplosion(*this); }
