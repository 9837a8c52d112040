/*
 * Gives a bullet a second picture, a strike that stands on the aim and follows the target while
 * its animation plays. keepAnimation and makeStrike prepare it, launchStrike puts it on the layer
 * and plays animation 0, and onTimer moves it after each base step. The bullet holds its own
 * references to the sprite and the animations until its destructor.
 */
#include "battle/units/strike_bullet.h"

#include "battle/units/enemy.h"
#include "platform/engine/actions_instant.h"
#include "platform/engine/actions_interval.h"
#include "platform/engine/animation.h"
#include "platform/engine/sprite.h"
#include "platform/engine/sprite_frame.h"

StrikeBullet::~StrikeBullet() {
    for (auto& [key, animation] : animations) animation->release();
    animations.clear();
    if (strikeSprite) {
        // Cleanup ends the strike's running actions before the bullet gives up its reference.
        strikeSprite->removeFromParentAndCleanup(true);
        strikeSprite->release();
    }
}

void StrikeBullet::keepAnimation(int key, engine::Animation* animation) {
    if (!animation) return;
    animation->retain();
    animations[key] = animation;
}

void StrikeBullet::makeStrike(engine::SpriteFrame* first) {
    // Without a first frame no sprite is made, and the other methods then skip their picture work.
    if (first) strikeSprite = engine::Sprite::createWithSpriteFrame(first);
    if (!strikeSprite) return;
    strikeSprite->setPosition(engine::Vec2(0.0f, 0.0f));
    strikeSprite->setVisible(false);
    strikeSprite->retain();
    // The strike's size is known only now: stand it on the aim.
    placeStrike(aimPoint.x, aimPoint.y);
}

void StrikeBullet::placeStrike(float x, float y) {
    const float h = strikeSprite ? strikeSprite->getContentSize().height : 0.0f;
    // Raises the middle by half the height so that the strike's foot is on the point: a height of
    // 120 at y 200 gives 260.
    strikePos = engine::Vec2(x, y + h / 2.0f);
    if (strikeSprite) strikeSprite->setPosition(strikePos);
}

void StrikeBullet::launchStrike() {
    if (strikeSprite) {
        // The parent check keeps a second launch from adding the sprite twice.
        if (layer && !strikeSprite->getParent()) layer->addChild(strikeSprite);
        strikeSprite->setVisible(true);
    }
    runAni(0);
}

engine::Animation* StrikeBullet::getAnimation(int key) const {
    auto it = animations.find(key);
    return it == animations.end() ? nullptr : it->second;
}

void StrikeBullet::runAni(int key) {
    if (!strikeSprite) return;
    strikeSprite->stopAllActions();
    strikeSprite->setVisible(true);
    engine::Animation* animation = getAnimation(key);
    if (!animation) return;
    // Each frame lasts a share of the flight: a flightTime of 0.4 and a frameShare of 0.25 give
    // 0.1 s at speed 1.0.
    animation->setDelayPerUnit(flightTime * frameShare / speedFactor());
    strikeSprite->runAction(engine::Sequence::create(
        engine::Animate::create(animation), engine::CallFuncN::create([](engine::Node* node) { hideObject(node); })));
}

void StrikeBullet::onTimer(float dt) {
    Bullet::onTimer(dt);
    // Once the target or its picture is gone, the strike stays at its last place.
    if (target && target->sprite) {
        const engine::Vec2 at = target->sprite->getPosition();
        placeStrike(at.x, at.y);
    }
}
