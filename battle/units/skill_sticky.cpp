/*
 * Plays a drop in place on the cast point, swaps it for a looping puddle and ends with a drying
 * animation. onTimer alone decides the phases: elapsed first measures the drop against fallTime,
 * then is reset for the lasting phase that lastingStep runs. The drop's own end callback changes
 * nothing, and the drying animation's callback queues the removal. Landing here does not go
 * through landWithImpact, so no damage is dealt at that moment.
 */
#include "battle/units/skill_sticky.h"

#include <algorithm>

#include "app/app_manager.h"
#include "platform/engine/actions_instant.h"
#include "platform/engine/sprite.h"
#include "platform/engine/sprite_frame.h"

namespace {

constexpr float kStartHeight = 720.0f;
// The picture's own size, to which the skill's range is scaled.
constexpr float kPictureSize = 96.0f;
constexpr float kFrameSeconds = 0.1f;
constexpr float kPuddleFrameSeconds = 0.5f;
constexpr float kDryingFrameSeconds = 0.25f;
constexpr int kDropFrames = 3;  // the drop plays its frames over the fall time

constexpr int kDrop = 0;
// Shares the value 0 with kDrop without a clash: the drop is stored in animations, the puddle and
// the drying in childAnimations.
constexpr int kPuddle = 0;
constexpr int kDrying = 1;

}  // namespace

void Skill_Sticky::initData() {
    curPos = engine::Vec3(targetPoint.x, targetPoint.y + kStartHeight, 0.0f);
    groundPoint = engine::Vec3(targetPoint.x, targetPoint.y, 0.0f);
    collideOffset = engine::Vec2(0.0f, 0.0f);
    // With no real fall to start higher, a stagger lengthens the drop instead: a fallTime of 1.0
    // and a stagger of 0.5 give 1.5 s, or 0.5 s for each of the three frames. It must come before
    // the speed is worked out.
    if (stagger > 0.0f) fallTime += stagger;
    fallSpeed = wholeFallSpeed(kStartHeight);  // kept for the record; the drop does not move
}

void Skill_Sticky::initAnimationSprite() {
    if (AppManager* manager = AppManager::sharedAppManager()) {
        storeAnimation(animations, kDrop, manager->getAnimation("effect/slow_poison%d.webp", kDropFrames, 1),
                       kFrameSeconds, false);
    }
    engine::assignRetained(childSprite, pictureOf("effect/slow_poison8.webp"));
    if (childSprite) {
        childSprite->setPosition(engine::Vec2(groundPoint.x, groundPoint.y));
        childSprite->setVisible(false);
        if (spriteLayer) spriteLayer->addChild(childSprite);
    }
    initChildAnimationSprite();
}

void Skill_Sticky::initChildAnimationSprite() {
    AppManager* manager = AppManager::sharedAppManager();
    if (!manager) return;
    // The frame time stored here is not the one seen: runChildAni plays the puddle at
    // kPuddleFrameSeconds, so 11 frames make a loop of 5.5 s.
    storeAnimation(childAnimations, kPuddle, manager->getAnimation("effect/slow_poison%d.webp", 11, 4), kFrameSeconds,
                   true);
    storeAnimation(childAnimations, kDrying, manager->getAnimation("effect/slow_poison%d.webp", 9, 15),
                   kDryingFrameSeconds, true);
}

void Skill_Sticky::runAni(int key) {
    if (key != kDrop) return;
    // Spreads the frames over the whole fall time, so the drop ends about when onTimer lands the
    // skill. The max keeps a negative fallTime from giving a negative frame time.
    playOnce(sprite, getAnimation(kDrop), std::max(0.0f, fallTime) / kDropFrames,
             engine::CallFunc::create(this, &Skill_Sticky::aniEndDamage));
    scaleToRange(sprite, kPictureSize, kPictureSize);
}

void Skill_Sticky::runChildAni(int key) {
    if (sprite) sprite->setVisible(false);
    if (!childSprite) return;
    scaleToRange(childSprite, kPictureSize, kPictureSize);
    if (sprite) childSprite->setPosition(sprite->getPosition());
    childSprite->setVisible(true);
    // The puddle loops until stopped, so it has to be halted before the drying animation starts.
    childSprite->stopAllActions();
    if (key == kPuddle) {
        playForever(childSprite, getChildAnimation(kPuddle), kPuddleFrameSeconds);
    } else if (key == kDrying) {
        playOnce(childSprite, getChildAnimation(kDrying), kDryingFrameSeconds,
                 engine::CallFunc::create(this, &Skill::aniEndDie));
    }
}

void Skill_Sticky::onTimer(float dt) {
    if (!alive) return;
    if (!landed) {
        // An elapsed of zero marks the first step. The picture, set up high above, is put on the
        // cast point here, before the drop starts.
        if (elapsed <= 0.0f) {
            curPos = targetPoint;
            if (sprite) sprite->setPosition(engine::Vec2(curPos.x, curPos.y));
            runAni(kDrop);
        }
        elapsed += dt;
        if (landsAtOnce() || elapsed >= fallTime) {
            landed = true;
            onReachGround();
            if (AppManager* manager = AppManager::sharedAppManager()) manager->playSoundEffect("HIT_SKILL_STICKY");
            // Restarts both clocks, so the lasting time and the effect ticks count from the
            // landing and not from the cast.
            elapsed = tickTimer = 0.0f;
            runChildAni(kPuddle);
        }
        return;
    }
    if (lastingStep(dt)) {
        alive = false;
        runChildAni(kDrying);
    }
}
