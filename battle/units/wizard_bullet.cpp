#include "battle/units/wizard_bullet.h"

#include "app/app_manager.h"
#include "battle/units/enemy.h"
#include "battle/units/magic_towers.h"
#include "platform/engine/actions_instant.h"
#include "platform/engine/actions_interval.h"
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

WizardBullet::~WizardBullet() {
    for (auto& [key, animation] : animations) animation->release();
    animations.clear();
    if (strikeSprite) {
        strikeSprite->removeFromParentAndCleanup(true);
        strikeSprite->release();
    }
}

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
    for (const auto& list : lists) {
        if (engine::Animation* animation = makeAnimation(list.pattern, list.count)) {
            animation->retain();
            animations[list.key] = animation;
        }
    }
    engine::Animation* strike = getAnimation(0);
    if (strike && !strike->getFrames().empty())
        strikeSprite = engine::Sprite::createWithSpriteFrame(strike->getFrames().at(0)->getSpriteFrame());
    if (!strikeSprite) return;
    strikeSprite->setPosition(engine::Vec2(0.0f, 0.0f));
    strikeSprite->setVisible(false);
    strikeSprite->retain();
    // The strike's size is known only now: stand it on the aim.
    placeStrike(aimPoint.x, aimPoint.y);
}

void WizardBullet::initData() {
    Bullet::initData();
    const engine::Vec3 aim = aimPoint;
    startPos = prevPos = curPos = engine::Vec3(aim.x, aim.y + kStartRise, 0.0f);
    armPoint = engine::Vec3(aim.x, aim.y + kArmRise, 0.0f);
    ball = nullptr;
    if (auto* wizard = dynamic_cast<Wizard*>(tower)) {
        if (wizard->shotsFired == 0) ball = wizard->ball1;
        if (wizard->shotsFired == 1) ball = wizard->ball2;
    }
    placeStrike(aim.x, aim.y);
}

void WizardBullet::placeStrike(float x, float y) {
    const float h = strikeSprite ? strikeSprite->getContentSize().height : 0.0f;
    strikePos = engine::Vec2(x, y + h / 2.0f);
    if (strikeSprite) strikeSprite->setPosition(strikePos);
}

void WizardBullet::shootEnd(float unused) {
    (void)unused;
    fired = true;
    if (sprite) {
        sprite->setVisible(true);
        sprite->setVisible(false);
    }
    if (strikeSprite) {
        if (layer && !strikeSprite->getParent()) layer->addChild(strikeSprite);
        strikeSprite->setVisible(true);
    }
    runAni(0);
}

engine::Animation* WizardBullet::getAnimation(int key) const {
    auto it = animations.find(key);
    return it == animations.end() ? nullptr : it->second;
}

void WizardBullet::runAni(int key) {
    if (!strikeSprite) return;
    strikeSprite->stopAllActions();
    strikeSprite->setVisible(true);
    engine::Animation* animation = getAnimation(key);
    if (!animation) return;
    animation->setDelayPerUnit(flightTime * kStrikeShare / speedFactor());
    strikeSprite->runAction(engine::Sequence::create(
        engine::Animate::create(animation), engine::CallFuncN::create([](engine::Node* node) { hideObject(node); })));
}

void WizardBullet::onTimer(float dt) {
    Bullet::onTimer(dt);
    if (target && target->sprite) {
        const engine::Vec2 at = target->sprite->getPosition();
        placeStrike(at.x, at.y);
    }
}

void WizardBullet::die(bool withAnimation) {
    (void)withAnimation;
    alive = false;
    dieEnd();
}

void WizardBullet::dieEnd() {
    if (auto* wizard = dynamic_cast<Wizard*>(tower)) wizard->setChildTowerPos(ball);
    Bullet::dieEnd();
}

void WizardBullet::onTowerRemoved() {
    Bullet::onTowerRemoved();
    ball = nullptr;
}
