/*
 * Drives casting towers whose shot plays on two sprites at once: the figure's casting animation
 * and a glowing orb or ball that waits, blinks and then runs a callback. runAni starts both, and
 * the orb's frame time is aniDuration over aniFrames, so initData and initAnimationSprite must
 * have run before a shot. The classes differ in what follows the blink: the orb towers do nothing
 * more, the wizard hides the ball until setChildTowerPos brings it home, and the warlock goes back
 * to its idle loop.
 */
#include "battle/units/magic_towers.h"

#include <algorithm>

#include "app/game_definitions.h"
#include "platform/engine/actions_instant.h"
#include "platform/engine/actions_interval.h"
#include "platform/engine/animation.h"
#include "platform/engine/sprite.h"

namespace {

constexpr float kMaxShotTime = 0.5f;
constexpr int kFigureZ = 30;
constexpr float kLaunchY = 48.0f;
constexpr float kBallFrameTime = 0.25f;
constexpr float kChildFrameTime = 0.1f;
const engine::Vec2 kBall1Home(25, 88);
const engine::Vec2 kBall2Home(70, 88);
constexpr int kBall1Z = 40, kBall2Z = 41;
constexpr float kWarlockBallY = 32.0f;
constexpr int kIdle = 0, kBlink = 1;

// Takes over a reference the caller already holds, since nothing is retained here, and drops the
// one held by a replaced entry.
void putAnimation(Tower::AnimationMap& map, int key, engine::Animation* animation) {
    if (auto found = map.find(key); found != map.end()) found->second->release();
    map[key] = animation;
}

}  // namespace

void MagicBase::initSprite() { initFamilySprites(); }

void MagicBase::initData() {
    // Both times equal the reload time, capped at half a second: a reload of 0.3 s gives 0.3 s,
    // one of 2 s gives 0.5 s. Without data the cap itself is used.
    aniDuration = releaseDelay = std::min(data ? data->bullet.b_reloadtime : kMaxShotTime, kMaxShotTime);
}

float MagicBase::getOffsetX(int dir) {
    (void)dir;
    return 0.0f;
}

float MagicBase::getOffsetY(int dir) {
    (void)dir;
    return 0.0f;
}

// ---- magician, mage, sorcerer -------------------------------------------------------------------

Magician::Magician() : OrbMagicTower(g_magicianFrames, 6, 3.0f) {}
Mage::Mage() : OrbMagicTower(g_mageFrames, 6, 3.0f) {}
// The last argument is the orb's sideways offset from the figure's middle, so this orb sits one
// unit to the left and the other two sit three to the right.
Sorcerer::Sorcerer() : OrbMagicTower(g_sorcererFrames, 8, -1.0f) {}

OrbMagicTower::~OrbMagicTower() {
    releaseAnimations(orbAnimations);
    if (orb) orb->release();
}

// initAnimationSprite places the orb with these offsets too, so changing them also moves the orb
// on the figure.
float OrbMagicTower::getOffsetX(int dir) {
    (void)dir;
    return launchX_;
}

float OrbMagicTower::getOffsetY(int dir) {
    (void)dir;
    return kLaunchY;
}

void OrbMagicTower::initAnimationSprite() {
    aniFrames = frameCount_;
    addFrameAnimation(0, frames_, frameCount_);
    createFigure(0, nullptr, kFigureZ);
    const engine::Size size = figure->getContentSize();
    orb = spriteOf("tower/magic_bullet.webp");
    // On a figure of 60 by 80 with a sideways offset of 3, the orb lands at (33, 88).
    orb->setPosition(engine::Vec2(size.width / 2 + getOffsetX(0), size.height / 2 + getOffsetY(0)));
    figure->addChild(orb);
    orb->retain();
    initChildAnimationSprite();
}

void OrbMagicTower::initChildAnimationSprite() {
    putAnimation(orbAnimations, 0, makeAnimation("tower/tower_warlock_blink%02d.webp", 2, 1, kChildFrameTime, true));
}

void OrbMagicTower::runAni(int dir) {
    (void)dir;
    playShotAnimation(0);
    runChildAni(0);
}

// A key other than 0 just stops the orb's actions.
void OrbMagicTower::runChildAni(int key) {
    if (!orb) return;
    orb->stopAllActions();
    if (key != 0) return;
    engine::Animation* animation = getChildAnimation(0);
    if (!animation || aniFrames <= 0) return;
    // With six frames over 0.5 s at speed factor 1, f is about 0.083 s: the orb waits three frames
    // and then starts to blink. The max below keeps the wait from going negative when there are
    // fewer than three frames.
    const float f = aniDuration / static_cast<float>(aniFrames) / speedFactor();
    animation->setDelayPerUnit(f);
    orb->runAction(engine::Sequence::create(
        engine::DelayTime::create(f * static_cast<float>(std::max(aniFrames - 3, 0))), engine::Animate::create(animation),
        engine::CallFuncN::create(this, &OrbMagicTower::hideObjectAndRunAni)));
    orb->setVisible(true);
}

void Sorcerer::constructEnd() {
    OrbMagicTower::constructEnd();
    // Set after the base step, so the picture ends up transparent whatever that step does to its
    // opacity.
    if (image) image->setOpacity(0);
}

// ---- wizard ----------------------------------------------------------------------------------

Wizard::~Wizard() {
    releaseAnimations(ball1Animations);
    releaseAnimations(ball2Animations);
    if (ball1) ball1->release();
    if (ball2) ball2->release();
}

void Wizard::initData() { MagicBase::initData(); }

void Wizard::initAnimationSprite() {
    aniFrames = 7;
    addFrameAnimation(0, g_wizardFrames, 7);
    createFigure(0, nullptr, kFigureZ);
    ball1 = spriteOf("tower/tower_wizard_ball.webp");
    ball2 = spriteOf("tower/tower_wizard_ball.webp");
    // The tower keeps its own references besides the image's, so the balls exist even without an
    // image; the destructor releases them.
    ball1->retain();
    ball2->retain();
    ball1->setPosition(kBall1Home);
    ball2->setPosition(kBall2Home);
    if (image) {
        image->addChild(ball1, kBall1Z);
        image->addChild(ball2, kBall2Z);
    }
    initChildAnimationSprite();
    // This starts the idle loops, so the animations must already be stored; earlier, runChildAni
    // would find none and the balls would stand still.
    setChildTowerPos(ball1);
    setChildTowerPos(ball2);
}

void Wizard::initChildAnimationSprite() {
    // Each ball gets its own animation objects, because runChildAni writes the frame time into the
    // animation it plays.
    for (AnimationMap* map : {&ball1Animations, &ball2Animations}) {
        putAnimation(*map, kIdle, makeAnimation("tower/tower_wizard_ball%02d.webp", 4, 1, kChildFrameTime));
        putAnimation(*map, kBlink, makeAnimation("tower/tower_wizard_blink%02d.webp", 3, 1, kChildFrameTime));
    }
}

engine::Animation* Wizard::getChildAnimation(int ball, int key) const {
    if (ball == 0) return findAnimation(ball1Animations, key);
    if (ball == 1) return findAnimation(ball2Animations, key);
    return nullptr;
}

void Wizard::runAni(int dir) {
    (void)dir;
    playShotAnimation(0);
    // The shot counter picks the ball: 0 blinks the first, 1 the second, and a higher count
    // matches no ball and does nothing.
    runChildAni(shotsFired, kBlink);
}

void Wizard::runChildAni(int ball, int mode) {
    engine::Sprite* sprite = ball == 0 ? ball1 : ball == 1 ? ball2 : nullptr;
    if (!sprite) return;
    // Stopped before the lookup, so a missing animation leaves the ball standing still instead of
    // running its old action.
    sprite->stopAllActions();
    engine::Animation* animation = getChildAnimation(ball, mode);
    if (!animation) return;
    if (mode == kIdle) {
        animation->setDelayPerUnit(kBallFrameTime / speedFactor());
        sprite->runAction(engine::RepeatForever::create(engine::Animate::create(animation)));
        sprite->setVisible(true);
    } else if (mode == kBlink && aniFrames > 0) {
        // The ball vanishes one frame before its spell leaves: the spell is the ball.
        const float f = aniDuration / static_cast<float>(aniFrames) / speedFactor();
        // Seven frames over 0.5 s make f about 0.071 s at speed factor 1: three frames of waiting
        // and three of blinking, so the ball goes at about 0.43 s.
        animation->setDelayPerUnit(f);
        sprite->runAction(engine::Sequence::create(
            engine::DelayTime::create(f * static_cast<float>(std::max(aniFrames - 4, 0))),
            engine::Animate::create(animation), engine::CallFuncN::create(this, &Tower::hideObject)));
        sprite->setVisible(true);
    }
}

void Wizard::setChildTowerPos(engine::Sprite* ball) {
    if (!ball) return;
    if (ball == ball1) {
        ball1->setPosition(kBall1Home);
        ball1->setVisible(true);
        // Starting the idle loop also stops a blink still under way, whose final callback would
        // otherwise hide the ball after it came home.
        runChildAni(0, kIdle);
    } else if (ball == ball2) {
        ball2->setPosition(kBall2Home);
        ball2->setVisible(true);
        runChildAni(1, kIdle);
    }
}

void Wizard::constructEnd() {
    MagicBase::constructEnd();
    // The image turns transparent but stays in place, since both balls are its children.
    if (image) image->setOpacity(0);
}

// ---- warlock ---------------------------------------------------------------------------------

Warlock::~Warlock() {
    releaseAnimations(orbAnimations);
    if (orb) orb->release();
}

void Warlock::initData() {
    MagicBase::initData();
    // Nearest the edge of the range first.
    targetingMode = 1;
}

float Warlock::getOffsetX(int dir) {
    (void)dir;
    return 0.0f;
}

float Warlock::getOffsetY(int dir) {
    (void)dir;
    return kWarlockBallY;
}

void Warlock::initAnimationSprite() {
    aniFrames = 8;
    addFrameAnimation(0, g_warlockFrames, 8);
    createFigure(0, nullptr, kFigureZ);
    initChildAnimationSprite();
    // Must follow the call above, which creates the ball hidden; the idle loop is what first shows
    // it.
    runChildAni(kIdle);
}

void Warlock::initChildAnimationSprite() {
    engine::Animation* idleLoop = makeAnimation("tower/tower_warlock_ball%02d.webp", 4, 1, kChildFrameTime);
    putAnimation(orbAnimations, kIdle, idleLoop);
    engine::Sprite* ball = nullptr;
    // The ball starts on the idle loop's first frame. If no frames were loaded, an empty sprite
    // takes its place, so orb is set either way.
    if (!idleLoop->getFrames().empty()) {
        ball = engine::Sprite::createWithSpriteFrame(idleLoop->getFrames().at(0)->getSpriteFrame());
    }
    if (!ball) ball = engine::Sprite::create();
    const engine::Size size = figure ? figure->getContentSize() : engine::Size();
    ball->setPosition(engine::Vec2(size.width / 2, size.height / 2 + kWarlockBallY));
    ball->setVisible(false);
    ball->retain();
    // A repeated call gives up the earlier ball's reference before the pointer is overwritten.
    if (orb) orb->release();
    orb = ball;
    if (figure) figure->addChild(orb);
    putAnimation(orbAnimations, kBlink, makeAnimation("tower/tower_warlock_blink%02d.webp", 2, 1, kChildFrameTime, true));
}

void Warlock::runAni(int dir) {
    (void)dir;
    playShotAnimation(0);
    runChildAni(kBlink);
}

void Warlock::runChildAni(int key) {
    if (!orb) return;
    orb->stopAllActions();
    engine::Animation* animation = getChildAnimation(key);
    if (!animation) return;
    if (key == kBlink && aniFrames > 0) {
        // Eight frames over 0.5 s make f 0.0625 s at speed factor 1: the ball holds still for five
        // frames, 0.3125 s, because its idle loop was stopped above, and then blinks.
        const float f = aniDuration / static_cast<float>(aniFrames) / speedFactor();
        animation->setDelayPerUnit(f);
        orb->runAction(engine::Sequence::create(
            engine::DelayTime::create(f * static_cast<float>(std::max(aniFrames - 3, 0))),
            engine::Animate::create(animation), engine::CallFuncN::create(this, &Warlock::hideObjectAndRunAni)));
        orb->setVisible(true);
    } else if (key == kIdle) {
        animation->setDelayPerUnit(kBallFrameTime / speedFactor());
        orb->runAction(engine::RepeatForever::create(engine::Animate::create(animation)));
        orb->setVisible(true);
    }
}

void Warlock::hideObjectAndRunAni(engine::Node* node) {
    (void)node;
    // Called at the end of the blink's sequence; runChildAni clears the orb's actions before it
    // starts the loop, so nothing of the blink lingers.
    runChildAni(kIdle);
}

void Warlock::constructEnd() {
    MagicBase::constructEnd();
    if (image) image->setOpacity(0);
}
