/*
 * Flies a missile in two phases: along a curve prepared at launch, then straight at its aim with
 * rising speed. shootEnd has buildPath fill the path, and onTimer picks points from it by elapsed
 * time until armed is set; from then on it steers, speeds up and tests for hits. Both phases leave
 * their position in prevPos for the next step, and the smoke follows curPos throughout.
 */
#include "battle/units/force_missile_bullet.h"

#include <cmath>

#include "battle/units/bullet_end_animations.h"
#include "battle/units/enemy.h"
#include "battle/units/hero_bullets.h"
#include "kit/game_random.h"
#include "platform/engine/particle_system.h"
#include "platform/engine/sprite.h"

namespace {

constexpr float kPi = 3.14159f;
constexpr float kAccelPeriod = 0.1f;
constexpr float kAccelRate = 1.05f;
constexpr float kLoopFrameTime = 0.1f;
constexpr int kControlPoints = 9;
constexpr int kRows = 6;

// Control-point offsets from the launch point, y upwards: rows 0-2 for a target on the right,
// 3-5 on the left.
constexpr float kOffsetX[kRows][kControlPoints] = {
    {0, 40, 49, -13, -64, -42, 25, 60, 72},     {0, 42, 89, 81, 28, -34, -87, -44, -23},
    {0, -28, 0, 50, 97, 67, 25, 73, 93},        {0, -46, -48, 12, 66, 57, 11, -49, -57},
    {0, -52, -100, -103, -43, 28, 114, 77, 23}, {0, 35, 12, -39, -81, -96, -25, -35, -78},
};
constexpr float kOffsetY[kRows][kControlPoints] = {
    {0, 44, 81, 110, 149, 206, 205, 163, 134}, {0, 44, 63, 103, 107, 93, 125, 146, 113},
    {0, 48, 94, 115, 153, 199, 157, 107, 85},  {0, 39, 87, 107, 139, 185, 205, 172, 139},
    {0, 51, 68, 95, 116, 117, 149, 195, 164},  {0, 45, 85, 99, 125, 175, 178, 128, 74},
};

engine::Vec2 midpoint(engine::Vec2 a, engine::Vec2 b) { return engine::Vec2((a.x + b.x) / 2, (a.y + b.y) / 2); }

}  // namespace

ForceMissileBullet::ForceMissileBullet() {
    launchCurve.p0 = launchCurve.p1 = launchCurve.p2 = engine::Vec2(0.0f, 0.0f);
}

ForceMissileBullet::~ForceMissileBullet() {
    if (smoke) {
        // The smoke is taken off its parent before the reference from initSprite is given up, so
        // the pointer is still valid for the call.
        smoke->removeFromParentAndCleanup(true);
        smoke->release();
    }
    path.clear();
}

void ForceMissileBullet::initData() {
    Bullet::initData();
    // Follows the base call, so it works on the values set there.
    hero_bullet::applyHeroShot(*this);
}

void ForceMissileBullet::initSprite() {
    smoke = engine::ParticleSystemQuad::create("par/smoke.plist");
    if (smoke) {
        smoke->retain();
        if (layer) layer->addChild(smoke);
        smoke->setVisible(false);
        smoke->setPosition(engine::Vec2(curPos.x, curPos.y));
    }
    hero_bullet::createPicture(*this, "tower_hero/tower_s_homming_missile01.webp");
    hero_bullet::loopPicture(*this, "tower_hero/tower_s_homming_missile%02d.webp", 2, kLoopFrameTime);
}

int ForceMissileBullet::launchRow(int draw, bool targetOnLeft) {
    // The unsigned cast keeps a negative draw from giving a negative row. A draw of 7 gives row 1,
    // or row 4 for a target on the left.
    const int row = static_cast<int>(static_cast<unsigned>(draw) % 3u);
    return targetOnLeft ? row + 3 : row;
}

void ForceMissileBullet::shootEnd(float unused) {
    (void)unused;
    fired = true;
    if (sprite) sprite->setVisible(true);
    if (smoke) smoke->setVisible(true);
    // The side is settled once, at launch; an aim straight above or below counts as right.
    buildPath(launchRow(vlutils::rand(), aimScreen.x < startPos.x));
    // elapsed also counts the time on the curve, so the flight time grows by the same amount.
    flightTime += kLaunchTime;
}

void ForceMissileBullet::buildPath(int row) {
    engine::Vec2 q[kControlPoints];
    for (int i = 0; i < kControlPoints; ++i)
        q[i] = engine::Vec2(startPos.x + kOffsetX[row][i], startPos.y + kOffsetY[row][i]);
    // The points are numbered from 0 without gaps, because onTimer reads any index below the
    // path's size.
    path.clear();
    int m = 0;
    // Seven quadratic pieces joined at the midpoints between their control points.
    for (int k = 1; k <= kControlPoints - 2; ++k) {
        // In row 0 the first two pieces meet at offset (44.5, 62.5), midway between (40, 44) and
        // (49, 81). Both run along the line through those points there, so the path has no kink.
        const engine::Vec2 from = k == 1 ? q[0] : midpoint(q[k - 1], q[k]);
        const engine::Vec2 to = k < kControlPoints - 2 ? midpoint(q[k], q[k + 1]) : q[kControlPoints - 1];
        const int n = launchCurve.init(from, q[k], to, kPathStep);
        // Starts at 1 because point 0 of a piece is the end of the one before and would be stored
        // twice.
        for (int j = 1; j <= n; ++j) path[m++] = launchCurve.getAnchorPoint(static_cast<float>(j));
    }
}

void ForceMissileBullet::onTimer(float dt) {
    if (!alive) return;
    if (!passLaunchDelay(dt)) return;
    elapsed += dt;

    bool launching = !armed;
    float rotation = sprite ? sprite->getRotation() : 0.0f;
    if (launching) {
        const int n = static_cast<int>(path.size());
        // Picks the point by time, not by step count: with 140 points, half of kLaunchTime gives
        // index 70, and a long step skips points. An empty path gives index 0, which is above n -
        // 1, so the hunt begins without a read.
        const int i = static_cast<int>(static_cast<double>(elapsed) * n / kLaunchTime);
        if (i > n - 1) {
            // The curve is walked: the hunt starts with the next step.
            armed = true;
            accelTimer = 0.0f;
            // The missile stays where it is in this step but already goes on to testHits.
            launching = false;
        } else {
            const engine::Vec3& point = path[i];
            curPos = engine::Vec3(point.x, point.y, 0.0f);
            // Without movement atan2 would get two zeros and turn the picture to 0 degrees, so the
            // old rotation is kept.
            if (curPos.x != prevPos.x || curPos.y != prevPos.y)
                rotation = std::atan2(-(curPos.y - prevPos.y), curPos.x - prevPos.x) * 180.0f / kPi;
        }
    } else {
        accelTimer += dt;
        if (accelTimer > kAccelPeriod) {
            speed = truncatedSpeed(static_cast<float>(speed) * kAccelRate);
            // Keeps the remainder: 0.13 s leaves 0.03 s. Speed rises once per step at most.
            accelTimer -= kAccelPeriod;
        }
        // Without following, or once the target or its sprite is gone, the missile flies on to the
        // last aim point.
        if (data.b_enemyfollow == 1 && target && target->sprite) {
            const engine::Vec2 at = target->sprite->getPosition();
            aimPoint.x = at.x;
            aimPoint.y = at.y;
        }
        const float a = std::atan2(-(aimPoint.y - prevPos.y), aimPoint.x - prevPos.x);
        const float step = static_cast<float>(speed) * dt;
        curPos = engine::Vec3(prevPos.x + step * std::cos(a), prevPos.y - step * std::sin(a), 0.0f);
        rotation = a * 180.0f / kPi;
    }
    if (sprite) {
        sprite->setPosition(engine::Vec2(curPos.x, curPos.y));
        sprite->setRotation(rotation);
    }
    prevPos = curPos;
    if (smoke) smoke->setPosition(engine::Vec2(curPos.x, curPos.y));

    if (launching) {
        if (elapsed >= kLaunchTime) {
            armed = true;
            accelTimer = 0.0f;
        }
        // On the curve the missile hits nothing, even if it crosses an enemy.
        return;
    }
    testHits(elapsed);
}

void ForceMissileBullet::die(bool withAnimation) {
    // Only hidden here; the destructor removes and releases the smoke.
    if (smoke) smoke->setVisible(false);
    Bullet::die(withAnimation);
}

void ForceMissileBullet::dieAni() { playExplosion(*this); }
