/*
 * Moves an unseen front from the muzzle to a point half the range to the right and takes the
 * burning ring from the distance covered. initData sets the aim and speed, shootEnd starts the
 * fire picture, and onTimer moves the front, tests the enemies and ends the shot. The picture runs
 * on its own animation clock, while hits depend on curPos alone.
 */
#include "battle/units/flame_bullet.h"

#include <cmath>

#include "app/app_manager.h"
#include "platform/engine/actions_instant.h"
#include "platform/engine/actions_interval.h"
#include "platform/engine/animation.h"
#include "platform/engine/sprite.h"
#include "platform/engine/sprite_frame.h"

namespace {

constexpr int kFireFrames = 7;
constexpr float kFireFrameTime = 0.1f;
constexpr float kFireUnit = 475.0f;
constexpr float kGroundSquash = 0.65f;
// The front's collision width: the ring is complete within 10 px of its aim.
constexpr float kFrontWidth = 10.0f;

}  // namespace

FlameBullet::~FlameBullet() {
    for (auto& [key, animation] : animations) animation->release();
    animations.clear();
    if (fireSprite) fireSprite->release();
}

float FlameBullet::ringRange() const { return data.b_shootrange + data.rangeBonus; }

void FlameBullet::initSprite() {
    Bullet::initSprite();
    initAnimationSprite();
}

void FlameBullet::initAnimationSprite() {
    AppManager* app = AppManager::sharedAppManager();
    if (!app) return;
    engine::RefVector<engine::SpriteFrame> frames = app->getAnimation("tower/fire_attack%d.webp", kFireFrames, 1);
    if (frames.empty()) return;
    if (engine::Animation* animation = engine::Animation::createWithSpriteFrames(frames, kFireFrameTime)) {
        animation->retain();
        animations[0] = animation;
    }
    fireSprite = engine::Sprite::createWithSpriteFrame(frames.at(0));
    if (!fireSprite) return;
    fireSprite->setPosition(sprite ? sprite->getPosition() : engine::Vec2(curPos.x, curPos.y));
    if (layer) layer->addChild(fireSprite);
    fireSprite->setVisible(false);
    // Keeps the pointer valid after dieEnd takes the sprite off the layer; the destructor releases
    // it.
    fireSprite->retain();
    // A range of 380 gives 380 / 475 = 0.8 across and 0.52 in height.
    const float scale = ringRange() / kFireUnit;
    fireSprite->setScaleX(scale);
    fireSprite->setScaleY(scale * kGroundSquash);
}

void FlameBullet::initData() {
    // The front's way is the ring's half width, so a range of 200 needs a way of 100.
    const float reach = ringRange() / 2.0f;
    aimPoint = armPoint = engine::Vec3(startPos.x + reach, startPos.y, startPos.z);
    const float t = usableFlightTime(aimTime);
    const float vx = reach / t, vz = 0.5f * gravity * t;
    velocity = engine::Vec3(vx, 0.0f, vz);
    speed = truncatedSpeed(std::sqrt(vx * vx + vz * vz));
    flightTime = t;
}

void FlameBullet::shootEnd(float unused) {
    (void)unused;
    fired = true;
    if (sprite) {
        sprite->setVisible(true);
        sprite->setVisible(false);
    }
    runAni(0);
}

// Looks up with find because operator[] would store a null for an unknown key, and the destructor
// calls release on every entry.
engine::Animation* FlameBullet::getAnimation(int key) const {
    auto it = animations.find(key);
    return it == animations.end() ? nullptr : it->second;
}

void FlameBullet::runAni(int key) {
    if (!fireSprite) return;
    // Otherwise the closing step of an earlier run could hide the picture during the new one.
    fireSprite->stopAllActions();
    engine::Animation* animation = getAnimation(key);
    if (!animation) return;
    animation->setDelayPerUnit(flightTime / 5.0f / speedFactor());
    fireSprite->runAction(engine::Sequence::create(
        engine::Animate::create(animation), engine::CallFuncN::create([](engine::Node* node) { hideObject(node); })));
    fireSprite->setVisible(true);
}

void FlameBullet::onTimer(float dt) {
    if (!alive) return;
    if (!passLaunchDelay(dt)) return;
    prevPos = curPos;
    elapsed += dt;
    // The minus here and the one in the y step below cancel out, so the front moves towards the
    // aim.
    const float a = std::atan2(-(aimPoint.y - prevPos.y), aimPoint.x - prevPos.x);
    const float step = static_cast<float>(speed) * dt;
    curPos = engine::Vec3(prevPos.x + step * std::cos(a), prevPos.y - step * std::sin(a), 0.0f);
    if (sprite) sprite->setPosition(engine::Vec2(curPos.x, curPos.y));

    // Tested before the shot can end, so the ring of the last step still burns.
    checkCrossBulletEnemy(this);
    // Arrival goes before the time limit: a front that does both in one step counts as arrived.
    if (checkCrossGround(this, aimPoint.x, aimPoint.y) >= 0.0f) {
        vanish(true);
    } else if (elapsed > flightTime) {
        vanish(false);
    }
}

engine::Vec2 FlameBullet::getCollideCheckCenter() { return engine::Vec2(curPos.x, curPos.y); }

float FlameBullet::getCollideCheckWidth() { return kFrontWidth; }

// A front 60 px from the muzzle gives half axes of 60 and 39.
CollisionEllipse FlameBullet::hitEllipse(Bullet* b) {
    const float half = b->curPos.x - b->startPos.x;  // W / 2
    return CollisionEllipse{engine::Vec2(b->startPos.x, b->startPos.y), half, kGroundSquash * half};
}

// With no end animation to wait for, dieEnd follows in the same call.
void FlameBullet::die(bool withAnimation) {
    (void)withAnimation;
    if (fireSprite) fireSprite->stopAllActions();
    alive = false;
    dieEnd();
}

void FlameBullet::dieEnd() {
    if (fireSprite) fireSprite->removeFromParentAndCleanup(true);
    Bullet::dieEnd();
}
