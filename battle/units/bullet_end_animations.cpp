#include "battle/units/bullet_end_animations.h"

#include <cmath>

#include "app/app_manager.h"
#include "battle/rules/stage_solver.h"
#include "battle/scene/play_scene.h"
#include "battle/units/bullet.h"
#include "platform/engine/actions_instant.h"
#include "platform/engine/actions_interval.h"
#include "platform/engine/animation.h"
#include "platform/engine/sprite.h"
#include "platform/engine/sprite_frame.h"

namespace {

// Not a frame time: the arrow stays as long at either game speed.
constexpr float kArrowHold = 0.25f;
constexpr float kEndFrameTime = 0.1f;
constexpr int kExplosionFrames = 8;
constexpr float kExplosionRise = 31.0f;
constexpr float kExplosionWidthUnit = 150.0f;
constexpr float kExplosionHeightUnit = 121.0f;
constexpr float kGroundSquash = 0.65f;
constexpr int kSparkFrames = 2;

engine::Vec2 shotPosition(const Bullet& bullet) {
    if (bullet.sprite) return bullet.sprite->getPosition();
    return engine::Vec2(bullet.curPos.x, bullet.curPos.y);
}

// Takes the end sprite off the board: through the battle screen when there is one.
engine::FiniteTimeAction* removal(Bullet& bullet) {
    PlayScene* owner = bullet.solver ? bullet.solver->owner : nullptr;
    if (owner) return engine::CallFuncN::create(owner, &PlayScene::removeObject);
    return engine::RemoveSelf::create(true);
}

// Runs `show` on the end sprite, then removes it and ends the shot.
void runEnd(Bullet& bullet, engine::Sprite* picture, engine::FiniteTimeAction* show) {
    if (!picture || !show || !bullet.layer) {
        bullet.dieEnd();
        return;
    }
    engine::CallFunc* finish = engine::CallFunc::create(&bullet, &Bullet::endAnimationDone);
    engine::FiniteTimeAction* sequence = finish ? engine::Sequence::create(show, finish, removal(bullet)) : nullptr;
    if (!sequence) {
        bullet.dieEnd();
        return;
    }
    Bullet::hideObject(bullet.sprite);
    bullet.layer->addChild(picture);
    // The shot's end comes before its picture goes: the removal stops this sequence.
    picture->runAction(sequence);
    // From here the action holds the shot in place of the live list: it lets go when the
    // animation has ended, or when the board goes first, so no shot outlives its end picture.
    bullet.release();
}

void playFrames(Bullet& bullet, const char* pattern, int count, engine::Vec2 at, float scaleX, float scaleY) {
    AppManager* app = AppManager::sharedAppManager();
    engine::RefVector<engine::SpriteFrame> frames;
    if (app) frames = app->getAnimation(pattern, count, 1);
    if (frames.empty()) {
        bullet.dieEnd();
        return;
    }
    engine::Sprite* picture = engine::Sprite::createWithSpriteFrame(frames.at(0));
    if (picture) {
        picture->setPosition(at);
        picture->setScaleX(scaleX);
        picture->setScaleY(scaleY);
    }
    engine::Animation* animation = engine::Animation::createWithSpriteFrames(frames, kEndFrameTime / bullet.speedFactor());
    runEnd(bullet, picture, animation ? engine::Animate::create(animation) : nullptr);
}

}  // namespace

ArrowGroundPicture arrowGroundPicture(float rotationDegrees) {
    // The line phase turns the shot by -180 to 180 degrees, the arc by 0 to 360: one circle.
    float r = std::fmod(rotationDegrees, 360.0f);
    if (r < 0.0f) r += 360.0f;
    const bool upright = (r > 70.0f && r < 110.0f) || (r > 250.0f && r < 290.0f);
    return {upright ? "tower/arrow_ground_02.webp" : "tower/arrow_ground.webp", r > 90.0f && r < 270.0f};
}

void playArrowInGround(Bullet& bullet) {
    const ArrowGroundPicture choice = arrowGroundPicture(bullet.sprite ? bullet.sprite->getRotation() : 0.0f);
    engine::Sprite* picture = engine::Sprite::createWithSpriteFrameName(choice.frame);
    if (picture) {
        picture->setPosition(shotPosition(bullet));
        picture->setFlippedX(choice.mirrored);
    }
    runEnd(bullet, picture, engine::DelayTime::create(kArrowHold));
}

void playExplosion(Bullet& bullet) {
    const engine::Vec2 at = shotPosition(bullet);
    const float range = static_cast<float>(bullet.data.b_effectrange);
    playFrames(bullet, "tower/bomb_ex%d.webp", kExplosionFrames, engine::Vec2(at.x, at.y + kExplosionRise),
               range / kExplosionWidthUnit, range / kExplosionHeightUnit * kGroundSquash);
}

void playIceSpark(Bullet& bullet) {
    playFrames(bullet, "tower/ice_attack_spark%02d.webp", kSparkFrames, shotPosition(bullet), 1.0f, 1.0f);
}
