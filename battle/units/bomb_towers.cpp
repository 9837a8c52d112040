/*
 * Builds and plays the animated cannons of the bomb family and their muzzle blasts. Setup loads
 * the recoil frames, creates the figure and then hangs hidden blast sprites on it; each shot
 * replays the recoil, and a blast shows itself, plays once and is hidden again by the callback
 * ending its sequence. The flame uses the same setup without a blast. The multi-cannon keeps two
 * recoils and two blasts, and chooses among them by shotsFired, the count of shots in the current
 * trigger.
 */
#include "battle/units/bomb_towers.h"

#include <algorithm>

#include "app/game_definitions.h"
#include "platform/engine/actions_instant.h"
#include "platform/engine/actions_interval.h"
#include "platform/engine/animation.h"
#include "platform/engine/sprite.h"

namespace {

constexpr float kMaxShotTime = 0.6f;
constexpr int kFigureZ = 30;
constexpr int kCannonFrames = 9;
constexpr int kMultiFrames = 8;
constexpr float kLaunchY = 30.0f;
constexpr float kFlameLaunchY = -17.0f;
constexpr float kBlastFrameTime = 0.1f;
constexpr int kBlastFrames = 7;
// Where the multi-cannon's two barrels end on the figure.
const engine::Vec2 kFirstBarrel(32, 88);
const engine::Vec2 kSecondBarrel(65, 88);

engine::Animation* blastAnimation() {
    return Tower::makeAnimation("tower/cannon_attack%d.webp", kBlastFrames, 1, kBlastFrameTime);
}

// The map owns one reference to each animation, so the entry being replaced is released first;
// otherwise a second setup would leak it.
void putAnimation(Tower::AnimationMap& map, int key, engine::Animation* animation) {
    if (auto found = map.find(key); found != map.end()) found->second->release();
    map[key] = animation;
}

// A hidden, retained blast sprite on the figure, showing the animation's first frame.
engine::Sprite* blastSprite(engine::Sprite* figure, engine::Animation* animation, float y) {
    engine::Sprite* sprite = nullptr;
    // A missing or empty animation falls back to a blank sprite, so the caller still gets
    // something to place and retain.
    if (animation && !animation->getFrames().empty()) {
        sprite = engine::Sprite::createWithSpriteFrame(animation->getFrames().at(0)->getSpriteFrame());
    }
    if (!sprite) sprite = engine::Sprite::create();
    const engine::Size size = figure->getContentSize();
    sprite->setPosition(engine::Vec2(size.width / 2, size.height / 2 + y));
    sprite->setVisible(false);
    // This reference belongs to the caller's blast field and is separate from the one the figure
    // takes as parent.
    sprite->retain();
    figure->addChild(sprite);
    return sprite;
}

}  // namespace

BombBase::~BombBase() {
    releaseAnimations(blastAnimations);
    if (blast) blast->release();
}

void BombBase::initSprite() { initFamilySprites(); }

void BombBase::initData() {
    // The recoil never outlasts the reload: a reload of 1.2 is cut to 0.6 with the release at 0.2,
    // while 0.3 stays 0.3 with the release at 0.1.
    aniDuration = std::min(data ? data->bullet.b_reloadtime : kMaxShotTime, kMaxShotTime);
    releaseDelay = aniDuration / 3.0f;
}

void BombBase::constructEnd() {
    Tower::constructEnd();
    // Only the cannon shows; the picture stays as the touch button.
    if (image) image->setOpacity(0);
}

float BombBase::getOffsetX(int dir) {
    (void)dir;
    return 0.0f;
}

float BombBase::getOffsetY(int dir) {
    (void)dir;
    return kLaunchY;
}

void BombBase::initChildAnimationSprite() {
    if (!figure) return;
    engine::Animation* animation = blastAnimation();
    putAnimation(blastAnimations, 0, animation);
    if (blast) blast->release();
    // The offset counts from the figure's centre: on a figure 100 high, the blast sits at 50 + 30
    // = 80.
    blast = blastSprite(figure, animation, getOffsetY(0));
}

void BombBase::runChildAni(int key) {
    // An unfinished blast is stopped first, or its old hide callback would cut the new one short.
    if (blast) blast->stopAllActions();
    engine::Animation* animation = getChildAnimation(key);
    if (!animation || !blast) return;
    // At speed factor 2 a frame lasts 0.05, so the blast keeps pace with the game.
    animation->setDelayPerUnit(kBlastFrameTime / speedFactor());
    blast->runAction(engine::Sequence::create(engine::Animate::create(animation),
                                              engine::CallFuncN::create(this, &Tower::hideObject)));
    blast->setVisible(true);
}

void BombBase::initCannon(const char* const* frames, int count, bool blasts) {
    aniFrames = count;
    addFrameAnimation(0, frames, count);
    // The order matters: the figure is created with key 0, which must be filled by then, and the
    // blast setup gives up without a figure.
    createFigure(0, nullptr, kFigureZ);
    if (blasts) initChildAnimationSprite();
}

void Bomb::initAnimationSprite() { initCannon(g_cannonFrames, kCannonFrames, true); }
void Midbomb::initAnimationSprite() { initCannon(g_mediumCannonFrames, kCannonFrames, true); }
void Bigbomb::initAnimationSprite() { initCannon(g_heavyCannonFrames, kCannonFrames, true); }
void Flame::initAnimationSprite() { initCannon(g_fireFrames, kCannonFrames, false); }

void Bomb::runAni(int dir) {
    (void)dir;
    playShotAnimation(0);
    runChildAni(0);
}

void Midbomb::runAni(int dir) {
    (void)dir;
    playShotAnimation(0);
    runChildAni(0);
}

void Bigbomb::runAni(int dir) {
    (void)dir;
    playShotAnimation(0);
    runChildAni(0);
}

void Flame::runAni(int dir) {
    (void)dir;
    playShotAnimation(0);
}

float Flame::getOffsetX(int dir) {
    (void)dir;
    return 0.0f;
}

float Flame::getOffsetY(int dir) {
    (void)dir;
    return kFlameLaunchY;
}

// ---- multi-cannon ----------------------------------------------------------------------------

Multibomb::~Multibomb() {
    // Only the second blast is released here; the first one and both animations are left to the
    // BombBase destructor.
    if (blast2) blast2->release();
}

void Multibomb::initAnimationSprite() {
    aniFrames = kMultiFrames;
    addFrameAnimation(0, g_multiCannonFrames, kMultiFrames);
    // The table holds sixteen names: the first eight are the one-shot recoil, the last eight the
    // two-shot one.
    addFrameAnimation(1, g_multiCannonFrames + kMultiFrames, kMultiFrames);
    createFigure(0, nullptr, kFigureZ);
    initChildAnimationSprite();
}

void Multibomb::initChildAnimationSprite() {
    if (!figure) return;
    engine::Animation* first = blastAnimation();
    engine::Animation* second = blastAnimation();
    putAnimation(blastAnimations, 0, first);
    putAnimation(blastAnimations, 1, second);
    if (blast) blast->release();
    if (blast2) blast2->release();
    // This position is only a start value, since each shot moves the sprites to their barrel ends.
    blast = blastSprite(figure, first, kLaunchY);
    blast2 = blastSprite(figure, second, kLaunchY);
}

void Multibomb::runAni(int dir) {
    (void)dir;
    // The first shot of a trigger plays the one-shot animation, the second the two-shot one; a
    // third plays none.
    if (getAnimation(shotsFired) && figure) {
        figure->stopAllActions();
        playShotAnimation(shotsFired);
    }
    // The blasts run even when no recoil exists for this shot number.
    runChildAni(shotsFired);
}

void Multibomb::runChildAni(int key) {
    (void)key;
    // The key is ignored and shotsFired decides instead, as both blasts may have to start in one
    // call.
    if (!blast) return;
    blast->stopAllActions();
    if (blast2) blast2->stopAllActions();
    const float frameTime = kBlastFrameTime / speedFactor();
    auto play = [this, frameTime](engine::Sprite* sprite, int animationKey, engine::Vec2 pos) {
        engine::Animation* animation = getChildAnimation(animationKey);
        if (!sprite || !animation) return;
        animation->setDelayPerUnit(frameTime);
        sprite->setPosition(pos);
        sprite->runAction(engine::Sequence::create(engine::Animate::create(animation),
                                                   engine::CallFuncN::create(this, &Tower::hideObject)));
        sprite->setVisible(true);
    };
    play(blast, 0, kFirstBarrel);
    // Shot 0 flashes the first barrel alone; from shot 1 on both barrels flash together, matching
    // the two-shot recoil.
    if (shotsFired >= 1) play(blast2, 1, kSecondBarrel);
}
