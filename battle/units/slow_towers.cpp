/*
 * Builds a casting figure with a small shard as its child, and times the shard's spark to the end
 * of the figure's shot animation. initData sets the shot's length, initAnimationSprite builds both
 * pictures and sets aniFrames, and runAni then starts figure and shard together. The five kinds
 * differ only in their constructor arguments.
 */
#include "battle/units/slow_towers.h"

#include <algorithm>

#include "app/game_definitions.h"
#include "platform/engine/actions_instant.h"
#include "platform/engine/actions_interval.h"
#include "platform/engine/animation.h"
#include "platform/engine/sprite.h"

namespace {

constexpr float kMaxShotTime = 0.5f;
constexpr int kFrames = 8;
constexpr float kLaunchY = 48.0f;
constexpr float kSparkFrameTime = 0.1f;

}  // namespace

void SlowBase::initSprite() { initFamilySprites(); }

void SlowBase::initData() {
    // Caps the shot at half a second: a reload time of 0.8 gives 0.5, one of 0.3 stays 0.3.
    // Animation and release share the value, so the projectile leaves as the animation ends.
    aniDuration = releaseDelay = std::min(data ? data->bullet.b_reloadtime : kMaxShotTime, kMaxShotTime);
}

void SlowBase::constructEnd() {
    Tower::constructEnd();
    if (image) image->setOpacity(0);
}

float SlowBase::getOffsetX(int dir) {
    (void)dir;
    return 0.0f;
}

float SlowBase::getOffsetY(int dir) {
    (void)dir;
    return 0.0f;
}

// The arguments are the frame table, the figure's z and the launch x. Each table must hold at
// least kFrames names.
Cold::Cold() : SlowTowerKind(g_coldFrames, 0, 2.0f) {}
Ice::Ice() : SlowTowerKind(g_iceFrames, 0, 2.0f) {}
Frozen::Frozen() : SlowTowerKind(g_frozenFrames, 0, 1.0f) {}
Blizzard::Blizzard() : SlowTowerKind(g_blizzardFrames, 30, 0.0f) {}
Alchemist::Alchemist() : SlowTowerKind(g_alchemistFrames, 30, 0.0f) {}

SlowTowerKind::~SlowTowerKind() {
    releaseAnimations(shardAnimations);
    if (shard) shard->release();
}

float SlowTowerKind::getOffsetX(int dir) {
    (void)dir;
    return launchX_;
}

float SlowTowerKind::getOffsetY(int dir) {
    (void)dir;
    return kLaunchY;
}

void SlowTowerKind::initAnimationSprite() {
    aniFrames = kFrames;
    addFrameAnimation(0, frames_, kFrames);
    createFigure(0, nullptr, figureZ_);
    const engine::Size size = figure->getContentSize();
    shard = spriteOf("tower/ice_bullet.webp");
    // Child positions count from the figure's lower left corner, so half its size is added to
    // measure the launch offset from its middle.
    shard->setPosition(engine::Vec2(size.width / 2 + getOffsetX(0), size.height / 2 + getOffsetY(0)));
    shard->setVisible(false);
    shard->retain();
    figure->addChild(shard);
    initChildAnimationSprite();
}

void SlowTowerKind::initChildAnimationSprite() {
    // The map owns one reference to its animation, so a repeated set-up gives back the old one
    // before replacing it.
    if (auto found = shardAnimations.find(0); found != shardAnimations.end()) found->second->release();
    shardAnimations[0] = makeAnimation("tower/ice_attack_spark%02d.webp", 2, 1, kSparkFrameTime, true);
}

void SlowTowerKind::runAni(int dir) {
    (void)dir;
    playShotAnimation(0);
    runChildAni(0);
}

void SlowTowerKind::runChildAni(int key) {
    if (!shard) return;
    shard->stopAllActions();
    engine::Animation* animation = key == 0 ? getChildAnimation(0) : nullptr;
    if (!animation || aniFrames <= 0) return;
    const float f = aniDuration / static_cast<float>(aniFrames) / speedFactor();
    animation->setDelayPerUnit(f);
    // A shot that cut the last spark short may have left the shard showing.
    shard->setVisible(false);
    // Waits for all but the last three frames. At speed 1.0 a shot of 0.5 s has frames of 0.0625
    // s: the shard appears at 0.3125 s, sparks for two frames and is hidden at 0.4375 s, one frame
    // before the end.
    shard->runAction(engine::Sequence::create(
        engine::DelayTime::create(f * static_cast<float>(std::max(aniFrames - 3, 0))),
        engine::CallFuncN::create(this, &SlowTowerKind::showObject), engine::Animate::create(animation),
        engine::CallFuncN::create(this, &SlowTowerKind::hideObjectAndRunAni)));
}
