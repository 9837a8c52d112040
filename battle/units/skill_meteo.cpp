/*
 * Drops a picture straight down onto the cast point, explodes it there and, for a burning skill,
 * keeps the side effects going until a last flare. onTimer drives it: it moves the fall, hands
 * over to land and later closes the lasting phase. Beside it the pictures run as a chain of end
 * callbacks, from runAni to aniEndDamage to aniEndDamage2, and runChildAni plays the flare that
 * leads to aniEndDie. Clearing alive stops the timer's work alone, so an end animation still plays
 * out afterwards.
 */
#include "battle/units/skill_meteo.h"

#include <string>

#include "app/app_manager.h"
#include "platform/engine/actions_instant.h"
#include "platform/engine/animation.h"
#include "platform/engine/node.h"
#include "platform/engine/sprite.h"
#include "platform/engine/sprite_frame.h"
#include "platform/engine/sprite_frame_cache.h"

namespace {

constexpr float kStartHeight = 720.0f;
constexpr float kGroundHeight = 55.0f;
// Equals kStartHeight - kGroundHeight, 720 - 55; change the three together, or the fall no longer
// takes fallTime.
constexpr float kFallDistance = 665.0f;  // from the start down to the ground point
// The explosion picture's own size, to which the skill's range is scaled.
constexpr float kExplosionWidth = 172.0f;
constexpr float kExplosionHeight = 110.0f;
constexpr float kFrameSeconds = 0.1f;
// The burning ground comes from this level on, given a lasting time.
constexpr int kBurningLevel = 10;

// Keys of the explosion's two halves and of the last flare.
constexpr int kExplosionFirst = 0;
constexpr int kExplosionSecond = 1;
constexpr int kFlare = 0;
// runAni's keys: the plain explosion, the first and the second half of a burning one.
constexpr int kExplodeAndEnd = 0;
constexpr int kExplodeThenBurn = 1;
constexpr int kExplosionEnd = 2;

// Moves a picture to another layer, its actions kept.
void moveTo(engine::Node* picture, engine::Node* layer) {
    if (!picture || !layer) return;
    // The skill's own reference keeps the picture in existence while it has no parent.
    picture->removeFromParentAndCleanup(false);
    layer->addChild(picture);
}

}  // namespace

void Skill_Meteo::initData() {
    curPos = engine::Vec3(targetPoint.x, targetPoint.y + kStartHeight, 0.0f);
    groundPoint = engine::Vec3(targetPoint.x, targetPoint.y + kGroundHeight, 0.0f);
    collideOffset = engine::Vec2(0.0f, kGroundHeight);
    fallSpeed = wholeFallSpeed(kFallDistance);
    // A staggered meteor starts higher by the distance it falls in that time: a fallTime of 0.5
    // gives a speed of 1330, so a stagger of 0.5 adds 665 px and the landing comes half a second
    // later.
    if (stagger > 0.0f) curPos.y += stagger * static_cast<float>(fallSpeed);
}

void Skill_Meteo::initAnimationSprite() {
    if (AppManager* manager = AppManager::sharedAppManager()) {
        storeAnimation(animations, kExplosionFirst, manager->getAnimation("effect/meteo_explosion%02d.webp", 3, 1),
                       kFrameSeconds, false);
        storeAnimation(animations, kExplosionSecond, manager->getAnimation("effect/meteo_explosion%02d.webp", 3, 4),
                       kFrameSeconds, false);
    }
    engine::assignRetained(childSprite, pictureOf("effect/meteo_explosion06_1sec.webp"));
    if (childSprite) {
        childSprite->setPosition(engine::Vec2(groundPoint.x, groundPoint.y));
        childSprite->setVisible(false);
        if (spriteLayer) spriteLayer->addChild(childSprite);
    }
    addRangeMarker();
    initChildAnimationSprite();
}

void Skill_Meteo::initChildAnimationSprite() {
    engine::RefVector<engine::SpriteFrame> frames;
    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
    for (const char* name : {"meteo_explosion06_1sec", "meteo_explosion07"}) {
        // A frame the cache lacks is left out, so the flare gets shorter instead of holding a null
        // frame.
        if (engine::SpriteFrame* frame = cache->getSpriteFrameByName(std::string("effect/") + name + ".webp")) {
            frames.pushBack(frame);
        }
    }
    storeAnimation(childAnimations, kFlare, frames, kFrameSeconds, true);
}

void Skill_Meteo::runAni(int key) {
    engine::CallFunc* then = nullptr;
    if (key == kExplodeAndEnd) {
        then = engine::CallFunc::create(this, &Skill::aniEndDie);
    } else if (key == kExplodeThenBurn) {
        then = engine::CallFunc::create(this, &Skill_Meteo::aniEndDamage);
    } else if (key == kExplosionEnd) {
        then = engine::CallFunc::create(this, &Skill_Meteo::aniEndDamage2);
    }
    // The key names a stage, not a stored animation: stage 2 plays animation 1, the other stages
    // play animation 0. Without a picture or animation playOnce runs the callback at once, so the
    // chain still goes on.
    playOnce(sprite, getAnimation(key == kExplosionEnd ? kExplosionSecond : kExplosionFirst), kFrameSeconds, then);
    scaleToRange(sprite, kExplosionWidth, kExplosionHeight);
}

void Skill_Meteo::aniEndDamage() {
    // The second half survives the change of layer because moveTo keeps actions; a move with
    // cleanup would drop it, and the call to aniEndDamage2 with it.
    runAni(kExplosionEnd);
    moveTo(sprite, groundLayer);
    moveTo(childSprite, groundLayer);
}

void Skill_Meteo::aniEndDamage2() {
    if (!childSprite) return;
    scaleToRange(childSprite, kExplosionWidth, kExplosionHeight);
    if (sprite) {
        // onTimer moves in whole steps and tests for the ground before moving, so the picture can
        // rest a little off groundPoint; the burning ground takes over its real place.
        childSprite->setPosition(sprite->getPosition());
        sprite->setVisible(false);
    }
    childSprite->setVisible(true);
}

void Skill_Meteo::runChildAni(int key) {
    if (!childSprite) return;
    if (key != kFlare) {
        childSprite->setVisible(false);
        return;
    }
    childSprite->stopAllActions();
    childSprite->setVisible(false);
    playOnce(childSprite, getChildAnimation(kFlare), kFrameSeconds, engine::CallFunc::create(this, &Skill::aniEndDie));
    childSprite->setVisible(true);
}

void Skill_Meteo::onTimer(float dt) {
    if (!alive) return;
    if (!landed) {
        if (reachedGround()) {
            land();
            return;
        }
        curPos.y -= static_cast<float>(fallSpeed) * dt;
        if (sprite) sprite->setPosition(engine::Vec2(curPos.x, curPos.y));
        return;
    }
    if (lastingStep(dt)) {
        // Cleared before the flare, so that later steps return at once instead of starting it
        // again.
        alive = false;
        runChildAni(kFlare);
    }
}

void Skill_Meteo::land() {
    landWithImpact("HIT_SKILL_METEO");
    // Both conditions count: level 9 with a lasting time of 5 s, or level 10 with none, takes the
    // plain explosion below.
    if (level >= kBurningLevel && skillRecord.skill_maintainTime > 0.0f) {
        runAni(kExplodeThenBurn);  // it stays alive while the ground burns
        return;
    }
    alive = false;
    runAni(kExplodeAndEnd);
}
