/*
 * Runs a shot shown as a strike over the aim while one of the tower's balls is tied to it. Setup
 * loads the animations, lifts the start above the aim and notes the ball; shootEnd launches the
 * strike, and dieEnd hands the ball back through the tower.
 */
#include "battle/units/wizard_bullet.h"

#include "app/app_manager.h"
#include "battle/units/magic_towers.h"
#include "platform/engine/animation.h"
#include "platform/engine/sprite.h"
#include "platform/engine/sprite_frame.h"

namespace {

constexpr int kStrikeFrames = 8;
constexpr int kBlinkFrames = 3;
constexpr float kFrameTime = 0.1f;
constexpr float kStartRise = 50.0f;
constexpr float kArmRise = 75.0f;
// Eight frames of T / 8: the strike lasts the flight.
constexpr float kStrikeShare = 0.125f;

engine::Animation* makeAnimation(const char* pattern, int count) {
    AppManager* app = AppManager::sharedAppManager();
    if (!app) return nullptr;
    engine::RefVector<engine::SpriteFrame> frames = app->getAnimation(pattern, count, 1);
    if (frames.empty()) return nullptr;
    return engine::Animation::createWithSpriteFrames(frames, kFrameTime);
}

}  // namespace

WizardBullet::WizardBullet() : StrikeBullet(kStrikeShare) {}

void WizardBullet::initSprite() {
    Bullet::initSprite();
    initChildAnimationSprite();
}

void WizardBullet::initChildAnimationSprite() {
    const struct {
        int key;
        const char* pattern;
        int count;
    } lists[] = {{0, "tower/tower_wizard_attack%02d.webp", kStrikeFrames},
                 {1, "tower/tower_wizard_blink%02d.webp", kBlinkFrames}};
    for (const auto& list : lists) keepAnimation(list.key, makeAnimation(list.pattern, list.count));
    engine::Animation* strike = getAnimation(0);
    if (strike && !strike->getFrames().empty()) makeStrike(strike->getFrames().at(0)->getSpriteFrame());
}

void WizardBullet::initData() {
    Bullet::initData();
    const engine::Vec3 aim = aimPoint;
    // An aim at y 200 starts the shot at 250 and puts the arm point at 275. prevPos is set too, so
    // the first step does not span the jump.
    startPos = prevPos = curPos = engine::Vec3(aim.x, aim.y + kStartRise, 0.0f);
    armPoint = engine::Vec3(aim.x, aim.y + kArmRise, 0.0f);
    ball = nullptr;
    // A tower of another type, or a count other than 0 and 1, leaves ball null.
    if (auto* wizard = dynamic_cast<Wizard*>(tower)) {
        if (wizard->shotsFired == 0) ball = wizard->ball1;
        if (wizard->shotsFired == 1) ball = wizard->ball2;
    }
    placeStrike(aim.x, aim.y);
}

void WizardBullet::shootEnd(float unused) {
    (void)unused;
    fired = true;
    if (sprite) {
        sprite->setVisible(true);
        sprite->setVisible(false);
    }
    launchStrike();
}

void WizardBullet::die(bool withAnimation) {
    (void)withAnimation;
    // Goes straight to dieEnd whatever the flag says, so the ball returns without waiting for an
    // end animation.
    alive = false;
    dieEnd();
}

void WizardBullet::dieEnd() {
    if (auto* wizard = dynamic_cast<Wizard*>(tower)) wizard->setChildTowerPos(ball);
    Bullet::dieEnd();
}

void WizardBullet::onTowerRemoved() {
    Bullet::onTowerRemoved();
    // The ball is not owned, so the pointer is dropped together with the tower.
    ball = nullptr;
}
