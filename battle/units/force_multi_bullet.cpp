#include "battle/units/force_multi_bullet.h"

#include "app/app_manager.h"
#include "battle/units/enemy.h"
#include "battle/units/hero_bullets.h"
#include "platform/engine/actions_instant.h"
#include "platform/engine/actions_interval.h"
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

ForceMultiBullet::~ForceMultiBullet() {
    for (auto& [key, animation] : animations) animation->release();
    animations.clear();
    if (strikeSprite) {
        strikeSprite->removeFromParentAndCleanup(true);
        strikeSprite->release();
    }
}

void ForceMultiBullet::initSprite() {
    Bullet::initSprite();
    initChildAnimationSprite();
}

void ForceMultiBullet::initChildAnimationSprite() {
    AppManager* app = AppManager::sharedAppManager();
    if (app) {
        engine::RefVector<engine::SpriteFrame> frames =
            app->getAnimation("tower_hero/tower_s_multi_bullet%02d.webp", kStrikeFrames, 1);
        if (!frames.empty()) {
            engine::Animation* strike = engine::Animation::createWithSpriteFrames(frames, kFrameTime);
            strike->retain();
            animations[0] = strike;
            strikeSprite = engine::Sprite::createWithSpriteFrame(frames.at(0));
        }
    }
    if (!strikeSprite) return;
    strikeSprite->setPosition(engine::Vec2(0.0f, 0.0f));
    strikeSprite->setVisible(false);
    strikeSprite->retain();
    // The strike's size is known only now: stand it on the aim.
    placeStrike(aimPoint.x, aimPoint.y);
}

void ForceMultiBullet::initData() {
    Bullet::initData();
    hero_bullet::applyHeroShot(*this);
    const engine::Vec3 aim = aimPoint;
    startPos = prevPos = curPos = engine::Vec3(aim.x, aim.y + kStartRise, 0.0f);
    armPoint = engine::Vec3(aim.x, aim.y + kArmRise, 0.0f);
    placeStrike(aim.x, aim.y);
}

void ForceMultiBullet::placeStrike(float x, float y) {
    const float h = strikeSprite ? strikeSprite->getContentSize().height : 0.0f;
    strikePos = engine::Vec2(x, y + h / 2.0f);
    if (strikeSprite) strikeSprite->setPosition(strikePos);
}

void ForceMultiBullet::shootEnd(float unused) {
    (void)unused;
    fired = true;
    if (sprite) sprite->setVisible(true);
    if (strikeSprite) {
        if (layer && !strikeSprite->getParent()) layer->addChild(strikeSprite);
        strikeSprite->setVisible(true);
    }
    runAni(0);
}

engine::Animation* ForceMultiBullet::getAnimation(int key) const {
    auto it = animations.find(key);
    return it == animations.end() ? nullptr : it->second;
}

void ForceMultiBullet::runAni(int key) {
    if (!strikeSprite) return;
    strikeSprite->stopAllActions();
    strikeSprite->setVisible(true);
    engine::Animation* animation = getAnimation(key);
    if (!animation) return;
    animation->setDelayPerUnit(flightTime * kStrikeShare / speedFactor());
    strikeSprite->runAction(engine::Sequence::create(
        engine::Animate::create(animation), engine::CallFuncN::create([](engine::Node* node) { hideObject(node); })));
}

void ForceMultiBullet::onTimer(float dt) {
    Bullet::onTimer(dt);
    if (target && target->sprite) {
        const engine::Vec2 at = target->sprite->getPosition();
        placeStrike(at.x, at.y);
    }
}
