#pragma once
// The end animations the basic projectiles share: each hides the shot's picture and plays on a
// sprite of its own on the projectile layer, whose action holds the shot until it is over (or
// until the board takes the sprite away first). A shot whose animation cannot be shown (no
// layer, no frames) ends at once (dieEnd).

class Bullet;

// Which ground picture an arrow leaves for its last rotation, and whether it is mirrored.
struct ArrowGroundPicture {
    const char* frame;
    bool mirrored;
};
ArrowGroundPicture arrowGroundPicture(float rotationDegrees);

// The arrow stuck in the ground for 0.25 s.
void playArrowInGround(Bullet& bullet);
// Eight explosion frames, scaled by the splash range, 31 px above the shot.
void playExplosion(Bullet& bullet);
// The two frames of the ice spark.
void playIceSpark(Bullet& bullet);
