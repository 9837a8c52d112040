/*
 * Flies a piercing ball out to its aim point and back to its start. The trail joins the layer
 * hidden, appears when shootEnd releases the shot and is hidden again at the turn. Each step moves
 * the ball first and tests hits second; then two flags steer it: targetHit ends the homing, armed
 * marks the way home.
 */
#include "battle/units/warlock_bullet.h"

#include "battle/rules/stage_solver.h"
#include "platform/engine/particle_system.h"
#include "platform/engine/sprite.h"

namespace {

constexpr float kArmShare = 1.0f;   // the turn, at the latest
// With a flight time of 0.8 s the ball turns by 0.8 s and is given up once past 1.6 s.
constexpr float kGiveUpShare = 2.0f;

}  // namespace

WarlockBullet::~WarlockBullet() {
    if (!trail) return;
    trail->removeFromParentAndCleanup(true);
    trail->release();
}

void WarlockBullet::initSprite() {
    trail = engine::ParticleSystemQuad::create("par/warlock.plist");
    if (trail) {
        trail->retain();
        if (layer) layer->addChild(trail);
        trail->setVisible(false);
        trail->setPosition(engine::Vec2(curPos.x, curPos.y));
    }
    Bullet::initSprite();
}

void WarlockBullet::initData() {
    Bullet::initData();
    targetHit = false;
}

void WarlockBullet::shootEnd(float unused) {
    (void)unused;
    fired = true;
    if (sprite) sprite->setVisible(true);
    if (trail) trail->setVisible(true);
}

void WarlockBullet::onTimer(float dt) {
    if (!alive) return;
    if (!passLaunchDelay(dt)) return;
    elapsed += dt;
    const bool homing = !targetHit && data.b_enemyfollow == 1 && target;
    fly(elapsed, dt, lineGoal(homing));

    checkCrossBulletEnemy(this);
    if (!targetHit && target && checkEnemyList(target)) {
        targetHit = true;
        onTarget();
    }

    if (!armed) {
        armed = checkCrossGround(this, aimPoint.x, aimPoint.y) >= 0.0f || elapsed >= kArmShare * flightTime;
        if (armed) {
            // The turn: everyone can be hit again on the way home.
            hitList.clear();
            // With the start as the new aim point, the same ground test below detects the arrival
            // home, beginning in this very step.
            aimPoint = engine::Vec3(startPos.x, startPos.y, aimPoint.z);
            if (trail) trail->setVisible(false);
        }
    }
    if (armed) {
        if (checkCrossGround(this, aimPoint.x, aimPoint.y) >= 0.0f) {
            vanish(true);
        } else if (elapsed > kGiveUpShare * flightTime) {
            vanish(false);
        }
    }
    if (trail) trail->setPosition(engine::Vec2(curPos.x, curPos.y));
}
