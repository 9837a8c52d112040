#include "battle/units/skill_fire.h"

#include <algorithm>

#include "app/app_manager.h"
#include "platform/engine/actions_instant.h"
#include "platform/engine/actions_interval.h"
#include "platform/engine/sprite.h"
#include "platform/engine/sprite_frame.h"

namespace {

// The ball starts this far above the cast point, rises riseHeight more and lands 24 px above
// it: a fall of 124 px from the top of the throw to the ground point.
constexpr float kStartHeight = 74.0f;
constexpr float kGroundHeight = 24.0f;
constexpr float kFallDistance = 124.0f;
// The burst picture's own size, to which the skill's range is scaled.
constexpr float kBurstWidth = 140.0f;
constexpr float kBurstHeight = 82.0f;
constexpr float kSpinDegrees = 270.0f;
constexpr float kFrameSeconds = 0.1f;
constexpr int kBurst = 0;

}  // namespace

void Skill_Fire::initData() {
    curPos = engine::Vec3(targetPoint.x, targetPoint.y + kStartHeight, 0.0f);
    groundPoint = engine::Vec3(targetPoint.x, targetPoint.y + kGroundHeight, 0.0f);
    collideOffset = engine::Vec2(0.0f, kGroundHeight);
    riseHeight = kStartHeight;
    risen = 0.0f;
    fallSpeed = wholeFallSpeed(kFallDistance);
    if (stagger > 0.0f) curPos.y += stagger * static_cast<float>(fallSpeed);
}

void Skill_Fire::initAnimationSprite() {
    engine::assignRetained(childSprite, pictureOf("effect/tnt_effect00.webp"));
    if (childSprite) {
        childSprite->setPosition(engine::Vec2(groundPoint.x, groundPoint.y));
        childSprite->setVisible(false);
        if (spriteLayer) spriteLayer->addChild(childSprite);
    }
    addRangeMarker();
    initChildAnimationSprite();
    // The spin keeps the fall time of real time at either game speed.
    if (sprite) sprite->runAction(engine::RotateBy::create(std::max(0.0f, fallTime), kSpinDegrees));
}

void Skill_Fire::initChildAnimationSprite() {
    AppManager* manager = AppManager::sharedAppManager();
    if (!manager) return;
    storeAnimation(childAnimations, kBurst, manager->getAnimation("effect/tnt_effect%02d.webp", 7, 0), kFrameSeconds,
                   false);
}

void Skill_Fire::runChildAni(int key) {
    if (key != kBurst) return;
    if (sprite) sprite->setVisible(false);
    if (childSprite) {
        childSprite->stopAllActions();
        childSprite->setVisible(false);
    }
    playOnce(childSprite, getChildAnimation(kBurst), kFrameSeconds, engine::CallFunc::create(this, &Skill::aniEndDie));
    if (childSprite) {
        childSprite->setVisible(true);
        scaleToRange(childSprite, kBurstWidth, kBurstHeight);
    }
}

void Skill_Fire::onTimer(float dt) {
    if (!alive) return;
    if (!landed) {
        if (reachedGround()) {
            land();
            return;
        }
        const float step = static_cast<float>(fallSpeed) * dt;
        risen += step;
        if (risen < riseHeight) {
            curPos.y += step;
        } else {
            curPos.y -= step;
        }
        if (sprite) sprite->setPosition(engine::Vec2(curPos.x, curPos.y));
        return;
    }
    if (lastingStep(dt)) end();
}

void Skill_Fire::land() {
    landWithImpact("HIT_SKILL_FIRE");
    // Without a lasting time the fire is over with its burst.
    if (!(skillRecord.skill_maintainTime > 0.0f)) end();
}

void Skill_Fire::end() {
    alive = false;
    runChildAni(kBurst);
}
