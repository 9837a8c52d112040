/*
 * Builds a hero shot that strikes down on its aim point in place of flying there from the tower.
 * initSprite makes the shot's picture and the strike's animation, initData adds the hero bonus and
 * sets both points above the aim, and shootEnd shows the picture and launches the strike.
 */
#include "battle/units/force_multi_bullet.h"

#include "app/app_manager.h"
#include "battle/units/hero_bullets.h"
#include "platform/engine/animation.h"
#include "platform/engine/sprite.h"
#include "platform/engine/sprite_frame.h"

namespace {

constexpr int kStrikeFrames = 4;
constexpr float kFrameTime = 0.1f;
constexpr float kStartRise = 50.0f;
constexpr float kArmRise = 75.0f;
// Four frames of T / 4: the strike lasts the flight.
constexpr float kStrikeShare = 0.25f;

}  // namespace

ForceMultiBullet::ForceMultiBullet() : StrikeBullet(kStrikeShare) {}

void ForceMultiBullet::initSprite() {
    Bullet::initSprite();
    initChildAnimationSprite();
}

void ForceMultiBullet::initChildAnimationSprite() {
    AppManager* app = AppManager::sharedAppManager();
    if (!app) return;
    engine::RefVector<engine::SpriteFrame> frames =
        app->getAnimation("tower_hero/tower_s_multi_bullet%02d.webp", kStrikeFrames, 1);
    if (frames.empty()) return;
    keepAnimation(0, engine::Animation::createWithSpriteFrames(frames, kFrameTime));
    makeStrike(frames.at(0));
}

void ForceMultiBullet::initData() {
    Bullet::initData();
    hero_bullet::applyHeroShot(*this);
    const engine::Vec3 aim = aimPoint;
    // For an aim at (200, 100) the shot starts at (200, 150) and arms at (200, 175), while the
    // strike is placed on the aim itself.
    startPos = prevPos = curPos = engine::Vec3(aim.x, aim.y + kStartRise, 0.0f);
    armPoint = engine::Vec3(aim.x, aim.y + kArmRise, 0.0f);
    placeStrike(aim.x, aim.y);
}

void ForceMultiBullet::shootEnd(float unused) {
    (void)unused;
    fired = true;
    if (sprite) sprite->setVisible(true);
    launchStrike();
}
