/*
 * Flies one shot from launch to its end and decides what it hits. Set-up copies the tower's damage
 * block, solves the arc and hangs the hidden picture on the layer. Each onTimer call then spends
 * the launch delay, moves the shot and, once it is armed, lets testHits choose between flying on
 * and one of three endings. Every ending clears alive and queues the shot with the solver; the
 * later die call gives up the reference that init took. The planned flight time is the common
 * scale: arming, leaving the arc, hit tests and giving up are all shares of it.
 */
#include "battle/units/bullet.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "app/app_manager.h"
#include "app/game_definitions.h"
#include "battle/rules/stage_solver.h"
#include "battle/units/enemy.h"
#include "battle/units/tower.h"
#include "gamedata/tower_basic_skill_data.h"
#include "gamedata/tower_kind.h"
#include "platform/engine/sprite.h"

namespace {

constexpr float kPi = 3.14159f;
// The tilted frame: 30 degrees about the screen's horizontal axis.
constexpr float kTiltCos = 0.8660254f;
constexpr float kTiltSin = 0.5f;

// Shares of the planned flight time T. With T = 0.8 s a shot is armed by 0.4 s at the latest,
// leaves the arc after 0.52 s, tests for hits from 0.6 s and gives up after 1.08 s.
constexpr float kArcShare = 0.65f;
constexpr float kArmShare = 0.5f;
constexpr float kFirstHitShare = 0.75f;
constexpr float kGiveUpShare = 1.35f;
constexpr float kGroundMargin = 5.0f;
constexpr float kDefaultGravity = 0.1f;

engine::Vec2 spritePosition(const Enemy* enemy) {
    return enemy && enemy->sprite ? enemy->sprite->getPosition() : engine::Vec2();
}

}  // namespace

Bullet::Bullet() = default;

Bullet::~Bullet() {
    // Still on the board only when an end animation was cut short.
    if (sprite) {
        sprite->removeFromParentAndCleanup(true);
        sprite->release();
    }
    sprite = nullptr;
    hitList.clear();
}

void Bullet::init(int kind_, float x, float y, StageSolver* solver_, _SquareGrid* grid_, Tower* tower_, Enemy* enemy,
                  engine::Node* layer_, float delay) {
    solver = solver_;
    tower = tower_;
    grid = grid_;
    layer = layer_;
    kind = kind_;
    // A dying enemy is no target, so the shot does not home on it, yet its picture still gives the
    // aim below.
    target = (enemy && enemy->alive) ? enemy : nullptr;
    hitList.clear();
    alive = true;
    fired = false;
    launchDelay = delay;
    skillShot = false;
    heroShot = false;
    if (solver) serial = solver->bulletSerial;

    // The block is copied before the skill bonuses are added, so they raise this one shot and
    // leave the tower's own record as it was.
    if (tower && tower->data) data = tower->data->bullet;
    if (tower && tower->skillFired) {
        skillShot = true;
        if (const TowerBasicSkillData* skill = tower->skillData) {
            data.b_damage += skill->t_skill_damage;
            data.b_damagerange += skill->t_skill_damagerange;
            const float range = static_cast<float>(data.b_effectrange) + skill->t_skill_effectrange;
            // The sum is cut to whole pixels: 60 plus 12.5 gives 72. The clamp keeps the cast
            // inside int, and a sum that is not finite becomes 0, which testHits takes as no
            // splash.
            data.b_effectrange = std::isfinite(range) ? static_cast<int>(std::clamp(range, -1e9f, 1e9f)) : 0;
            data.b_move_reduce += skill->t_skill_move_reduce;
            data.b_move_reduce_time += skill->t_skill_move_reduce_time;
            data.b_poison += skill->t_skill_poison;
            data.b_poison_interval += skill->t_skill_poison_interval;
            data.b_poison_time += skill->t_skill_poison_time;
        }
    }

    armed = false;
    endAnim = 0;
    elapsed = 0.0f;
    startHeight = kStartHeight;
    aimTime = data.b_targettime;
    // A record gravity of 0 or less becomes 0.1 here, so initData can divide by this field.
    // data.b_gravity keeps the record's value and still selects the kind of flight.
    gravity = data.b_gravity > 0.0f ? data.b_gravity : kDefaultGravity;

    startPos = engine::Vec3(x, y, kStartHeight);
    prevPos = curPos = armPoint = engine::Vec3(x, y, 0.0f);
    // The aim is where the enemy's picture stands, even for one already dying; without an
    // enemy (or its picture) the shot aims at its own launch point.
    const engine::Vec2 aim = enemy && enemy->sprite ? spritePosition(enemy) : engine::Vec2(x, y);
    aimPoint = aimScreen = engine::Vec3(aim.x, aim.y, 0.0f);
    velocity = engine::Vec3(0.0f, 0.0f, 0.0f);
    speed = 0;
    flightTime = aimTime;

    initData();
    initSprite();
    // The extra reference outlasts the autorelease pool and keeps the shot alive until dieEnd, or
    // until its end animation, gives it up.
    retain();
    autorelease();
}

// A kind outside the image table gets the archer's picture. If no sprite can be made the field
// stays null and the shot flies without one; its position then comes from curPos.
void Bullet::initSprite() {
    const char* frame = kind >= 0 && kind < static_cast<int>(std::size(g_towerBulletImages))
                            ? g_towerBulletImages[kind]
                            : g_towerBulletImages[tower_kind_archer];
    sprite = engine::Sprite::createWithSpriteFrameName(frame);
    if (!sprite) return;
    sprite->setPosition(engine::Vec2(curPos.x, curPos.y));
    // The shot's own reference keeps the pointer valid after the picture has left the layer; the
    // destructor gives it back.
    sprite->retain();
    sprite->setVisible(false);
    if (layer) layer->addChild(sprite);
}

// Turns the aim into the tilted frame and solves the launch velocity there. For an aim 100 to the
// right at the same y, dh is -25 and the tilted aim is (x + 100, y + 12.5, 3.35).
void Bullet::initData() {
    // The aim in the tilted frame; the height part of the displacement is 0 - 25.
    const float dx = aimPoint.x - startPos.x, dy = aimPoint.y - startPos.y, dh = aimPoint.z - startPos.z;
    aimPoint = engine::Vec3(startPos.x + dx, startPos.y + kTiltCos * dy - kTiltSin * dh,
                            startPos.z + kTiltCos * dh + kTiltSin * dy);

    const float dist = std::hypot(aimPoint.x - startPos.x, aimPoint.y - startPos.y);
    float t = aimTime;
    // Without gravity the flight time grows with the distance.
    if (data.b_gravity == 0.0f) t = t * dist / data.b_shootrange;
    // An aim on the launch point can give a time of 0, and a shooting range of 0 gives no finite
    // time. Both become one step, so the divisions by t below stay finite.
    t = usableFlightTime(t);

    const float a = std::atan2(aimPoint.y - startPos.y, aimPoint.x - startPos.x);
    const float vx = dist / t * std::cos(a), vy = dist / t * std::sin(a);
    // This term alone brings the shot back to its launch height at T, measured in the tilted
    // frame; a record without gravity stops here.
    float vz = 0.5f * gravity * t * t;
    // With gravity the arc ends on the tilted aim point at T.
    if (data.b_gravity != 0.0f) vz -= kStartHeight - aimPoint.z;
    vz /= t;
    velocity = engine::Vec3(vx, vy, vz);
    speed = truncatedSpeed(std::sqrt(vx * vx + vy * vy + vz * vz));
    armPoint = engine::Vec3(startPos.x + vy / gravity * vx, startPos.y + vy / gravity * vy, 0.0f);
    flightTime = t;
}

void Bullet::shootEnd(float unused) {
    (void)unused;
    fired = true;
    if (sprite) sprite->setVisible(true);
}

// explode and vanish(true) set endAnim. After strike or vanish(false) it is still 0, so the shot
// ends at once even when an animation is asked for.
void Bullet::die(bool withAnimation) {
    alive = false;
    if (withAnimation && endAnim == 1) {
        dieAni();
    } else {
        dieEnd();
    }
}

// The release can destroy the shot, so it comes last and nothing may touch the object after it.
// The sprite pointer stays set for the destructor.
void Bullet::dieEnd() {
    if (sprite) sprite->removeFromParentAndCleanup(true);
    release();
}

void Bullet::endAnimationDone() {
    if (sprite) sprite->removeFromParentAndCleanup(true);
}

// The time by which a step overshoots the delay is dropped. With a delay of 0.04 s and steps of
// 1/60 s, the third step reaches 0.05 s, launches and restarts elapsed at 0, so the first flight
// step runs at e = 1/60 s.
bool Bullet::passLaunchDelay(float dt) {
    if (fired) return true;
    elapsed += dt;
    if (elapsed < launchDelay) return false;
    shootEnd(0.0f);
    elapsed = 0.0f;
    return true;
}

// A homing shot that loses its target falls back to the aim point, so the line always has a goal.
engine::Vec2 Bullet::lineGoal(bool homing) const {
    if (homing && target && target->sprite) return target->sprite->getPosition();
    return engine::Vec2(aimPoint.x, aimPoint.y);
}

void Bullet::fly(float e, float dt, engine::Vec2 goal) {
    float rotation = 0.0f;
    if (e <= kArcShare * flightTime) {
        // The displacement is computed from the launch point, not added up step by step, and then
        // turned back by 30 degrees. That undoes the turn in initData: with a record gravity the
        // full arc would end at T on the aim as it was on screen.
        const float wx = velocity.x * e, wy = velocity.y * e, wh = velocity.z * e - 0.5f * gravity * e * e;
        curPos = engine::Vec3(startPos.x + wx, startPos.y + kTiltCos * wy + kTiltSin * wh,
                              startPos.z + kTiltCos * wh - kTiltSin * wy);
        rotation = std::atan2(curPos.y - prevPos.y, prevPos.x - curPos.x) * 180.0f / kPi + 180.0f;
    } else {
        // Rotation counts clockwise while y grows upward, hence the two minus signs. For a goal
        // straight above, a is -90 degrees, y grows by the whole step and the picture turns to
        // -90.
        const float a = std::atan2(-(goal.y - prevPos.y), goal.x - prevPos.x);
        const float step = static_cast<float>(speed) * dt;
        curPos = engine::Vec3(prevPos.x + step * std::cos(a), prevPos.y - step * std::sin(a), 0.0f);
        rotation = a * 180.0f / kPi;
    }
    if (sprite) {
        sprite->setPosition(engine::Vec2(curPos.x, curPos.y));
        sprite->setRotation(rotation);
    }
    prevPos = curPos;
}

void Bullet::onTimer(float dt) {
    if (!alive) return;
    if (!passLaunchDelay(dt)) return;
    elapsed += dt;
    const float e = elapsed;
    const float t = flightTime;
    const bool homing = data.b_enemyfollow == 1 && target;
    fly(e, dt, lineGoal(homing));

    // The step that arms the shot ends here, so hits are tested from the next one on. A shot with
    // the minimum T of one step arms on its first step; on the second, at e = 2 T, it is already
    // past the give-up share.
    if (!armed) {
        armed = checkCrossGround(this, armPoint.x, armPoint.y) >= 0.0f || e >= kArmShare * t;
        return;
    }
    testHits(e);
}

// A splash shot explodes even when it gives up, so its area damage is not lost. Without splash,
// only a homing shot strikes its enemy; one that flies to the aim point just vanishes there.
void Bullet::testHits(float e) {
    const float t = flightTime;
    const bool homing = data.b_enemyfollow == 1 && target;
    const bool splash = data.b_effectrange >= 1;
    const bool testing = e >= kFirstHitShare * t;
    const bool late = e > kGiveUpShare * t;
    const bool onAim = testing && checkCrossGround(this, aimPoint.x, aimPoint.y) >= 0.0f;
    if (target) {
        if (splash) {
            const bool hit = homing ? testing && checkCrossBullet(this, target) >= 0.0f : onAim;
            if (hit || late) explode();
        } else if (homing) {
            if (testing && checkCrossBullet(this, target) >= 0.0f) {
                strike();
            } else if (late) {
                vanish(false);
            }
        } else if (onAim) {
            vanish(true);
        } else if (late) {
            vanish(false);
        }
    } else if (splash) {
        if (onAim || late) explode();
    } else if (onAim || e > t) {
        vanish(true);
    }
}

void Bullet::explode() {
    onTarget();
    if (solver) solver->effectBullet(this, curPos.x, curPos.y, &data);
    // Set before the shot is queued, so that die(true) finds it and plays the animation.
    endAnim = 1;
    alive = false;
    if (solver) solver->removeBullet(this);
}

void Bullet::strike() {
    onTarget();
    if (target) hitEnemy(target);
    alive = false;
    if (solver) solver->removeBullet(this);
}

void Bullet::vanish(bool withEndAnimation) {
    alive = false;
    if (withEndAnimation) endAnim = 1;
    if (solver) solver->removeBullet(this);
}

void Bullet::hitEnemy(Enemy* enemy) {
    if (heroShot) {
        enemy->setSubHeroBulletDamage(&data);
    } else {
        enemy->setSubBulletDamage(&data);
    }
    enemy->setDamage(this, &data, 1.0f);
}

void Bullet::onTarget() {
    if (kind < 0 || kind >= static_cast<int>(std::size(g_towerHitEffects))) return;
    const char* sound = g_towerHitEffects[kind];
    AppManager* app = AppManager::sharedAppManager();
    if (app && sound && sound[0]) app->playSoundEffect(sound);
}

engine::Vec2 Bullet::getCollideCheckCenter() {
    return sprite ? sprite->getPosition() : engine::Vec2(curPos.x, curPos.y);
}

float Bullet::getCollideCheckWidth() { return sprite ? sprite->getContentSize().width : 0.0f; }

float Bullet::getCollideCheckHeight() { return sprite ? sprite->getContentSize().height : 0.0f; }

CollisionEllipse Bullet::hitEllipse(Bullet* b) {
    return boxEllipse(b->getCollideCheckCenter(), b->getCollideCheckWidth(), b->getCollideCheckHeight());
}

// The result is negative only without a touch, so callers test for >= 0. With half sizes of 10 x 5
// for the shot and 20 x 30 for the body, m is max(30, 35) = 35, and centres 12 apart give a depth
// of 23.
float Bullet::checkCrossBullet(Bullet* b, Enemy* e) {
    if (!b || !e || !solver) return -1.0f;
    const CollisionEllipse shot = hitEllipse(b);
    const engine::Vec2 c = shot.centre;
    const engine::Vec2 ec = e->getCollideCheckCenter();
    const float ew = e->getCollideCheckWidth(), eh = e->getCollideCheckHeight();
    if (!solver->checkCrossCircles(c.x, c.y, shot.halfWidth, shot.halfHeight, ec.x, ec.y, ew / 2.0f, eh / 2.0f))
        return -1.0f;
    const float m = std::max(shot.halfWidth + ew / 2.0f, shot.halfHeight + eh / 2.0f);
    const float d = std::hypot(c.x - ec.x, c.y - ec.y);
    return d > m ? 0.0f : m - d;
}

float Bullet::checkCrossGround(Bullet* b, engine::Vec2 p) {
    if (!b) return -1.0f;
    // A picture 20 wide gives r = 15: a point 9 away returns 6, one exactly 15 away returns 0 and
    // still counts, one 16 away returns -1. Without a picture r is just the margin of 5.
    const float r = b->getCollideCheckWidth() / 2.0f + kGroundMargin;
    const engine::Vec2 c = b->getCollideCheckCenter();
    const float d = std::hypot(c.x - p.x, c.y - p.y);
    return d <= r ? r - d : -1.0f;
}

float Bullet::checkCrossGround(Bullet* b, float x, float y) { return checkCrossGround(b, engine::Vec2(x, y)); }

void Bullet::checkCrossBulletEnemy(Bullet* b) {
    if (!b || !solver) return;
    // The shot keeps its shape through the pass; only the enemies near it are tested.
    const CollisionEllipse shot = b->hitEllipse(b);
    solver->forEnemiesNear(shot, [&](Enemy* enemy) {
        if (!enemy->alive) return false;
        if (ellipsesSurelyApart(shot, enemy->getCollideCheckBody())) return false;
        // The overlap first: few enemies pass it, so the hit list is walked only for those.
        if (b->checkCrossBullet(b, enemy) < 0.0f || b->checkEnemyList(enemy)) return false;
        // The enemy joins the hit list right after its damage, so a later pass of the same shot
        // skips it.
        b->hitEnemy(enemy);
        b->addEnemyList(enemy);
        return true;
    });
}

bool Bullet::checkEnemyList(Enemy* enemy) const {
    return std::find(hitList.begin(), hitList.end(), enemy) != hitList.end();
}

void Bullet::addEnemyList(Enemy* enemy) { hitList.push_back(enemy); }

void Bullet::hideObject(engine::Node* node) {
    if (!node) return;
    node->stopAllActions();
    node->setVisible(false);
}

void Bullet::removeObject(engine::Node* node) {
    if (!node) return;
    node->stopAllActions();
    node->removeFromParentAndCleanup(true);
}

float Bullet::speedFactor() const {
    if (!solver) return StageSolver::kSpeedFactors[0];
    // Any index other than 1 takes the first factor, so a bad value cannot read outside the table.
    return StageSolver::kSpeedFactors[solver->speedIndex == 1 ? 1 : 0];
}

float Bullet::usableFlightTime(float t) { return std::isfinite(t) && t > 0.0f ? t : kMinFlightTime; }

int Bullet::truncatedSpeed(float v) {
    // Written as a negation so that a NaN speed also gives 0 instead of reaching the cast.
    if (!(v > 0.0f)) return 0;
    constexpr float kMax = 2147483520.0f;  // the largest float below INT_MAX
    return v >= kMax ? std::numeric_limits<int>::max() : static_cast<int>(v);
}
