/*
 * Carries a hero skill from its placement to its removal. init copies the solver's record for the
 * kind, then builds the data, the picture and the animations; the helpers after it read that
 * record, so init comes first. A fall is over once reachedGround says so; landWithImpact then
 * strikes through the solver, and lastingStep repeats the strike at each tick until the maintain
 * time has run out. At the end aniEndDie asks the solver to remove the skill, while die takes the
 * pictures down and gives up the skill's reference.
 */
#include "battle/units/skill.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>

#include "app/app_manager.h"
#include "battle/rules/stage_solver.h"
#include "platform/engine/actions_instant.h"
#include "platform/engine/actions_interval.h"
#include "platform/engine/animation.h"
#include "platform/engine/sprite.h"
#include "platform/engine/sprite_frame.h"

namespace {

// The fire and meteor pictures by kind; the sticky drop's first frame.
constexpr const char* kPictures[] = {"effect/tnt.webp", "effect/meteo.webp", "effect/slow_poison1.webp"};
constexpr const char* kRangeMarkerFrame = "game/skillrange.webp";
// Skill areas are ellipses on the ground: their height is this share of their width.
constexpr float kGroundFlattening = 0.65f;

void removePicture(engine::Sprite* picture) {
    if (picture) picture->removeFromParentAndCleanup(true);
}

}  // namespace

Skill::Skill() = default;

Skill::~Skill() {
    releaseAll(animations);
    releaseAll(childAnimations);
    engine::safeRelease(sprite);
    engine::safeRelease(childSprite);
    engine::safeRelease(rangeMarker);
}

void Skill::init(int kind_, int level_, float x, float y, StageSolver* solver_, _SquareGrid* grid_,
                 engine::Node* groundLayer_, engine::Node* spriteLayer_, float stagger_) {
    kind = kind_;
    level = level_;
    solver = solver_;
    grid = grid_;
    groundLayer = groundLayer_;
    spriteLayer = spriteLayer_;
    stagger = stagger_;
    elapsed = 0.0f;
    alive = true;
    landed = false;
    hitList.clear();
    // The kind is checked before it is used to look up the solver's record; outside the range the
    // skill's record stays as it was.
    if (solver && kind >= 0 && kind < StageSolver::kSkillCount) skillRecord.setData(&solver->getHeroSkillData(kind));
    curPos = targetPoint = engine::Vec3(x, y, 0.0f);
    // Read after the record is copied and before initData, which can therefore rely on it.
    fallTime = skillRecord.skill_readyTime;
    initData();
    initSprite();
    initAnimationSprite();
    if (sprite) sprite->setVisible(true);
    // The added reference balances the one autorelease gives back later, so the reference the
    // skill was created with lasts until die releases it.
    retain();
    autorelease();
}

void Skill::die() {
    alive = false;
    // With clean-up: an end callback still pending on a picture never reaches an ended skill.
    removePicture(sprite);
    removePicture(childSprite);
    if (rangeMarker) {
        removePicture(rangeMarker);
        engine::safeRelease(rangeMarker);
        rangeMarker = nullptr;
    }
    // Comes last, since it may free the skill: no member may be touched afterwards, and a second
    // die would release once too often.
    release();
}

void Skill::shootEnd() {
    if (sprite) sprite->setVisible(true);
}

void Skill::aniEndDie() {
    if (solver) solver->removeSkill(this);
}

// --- virtual operations ----------------------------------------------------------------------------

void Skill::initSprite() {
    // A kind outside the table still gets a sprite, because pictureOf falls back on an empty one.
    const char* name = (kind >= 0 && kind < static_cast<int>(std::size(kPictures))) ? kPictures[kind] : "";
    engine::Sprite* picture = pictureOf(name);
    if (!picture) return;
    engine::assignRetained(sprite, picture);
    sprite->setPosition(engine::Vec2(curPos.x, curPos.y));
    // Stays hidden while the rest is built; init shows it at the end.
    sprite->setVisible(false);
    if (spriteLayer) spriteLayer->addChild(sprite);
}

engine::Animation* Skill::getAnimation(int key) {
    auto found = animations.find(key);
    return found == animations.end() ? nullptr : found->second;
}

engine::Animation* Skill::getChildAnimation(int key) {
    auto found = childAnimations.find(key);
    return found == childAnimations.end() ? nullptr : found->second;
}

// Removes the marker at landing; a second call finds none and returns.
void Skill::onReachGround() {
    if (!rangeMarker) return;
    rangeMarker->removeFromParentAndCleanup(false);
    engine::safeRelease(rangeMarker);
    rangeMarker = nullptr;
}

engine::Vec2 Skill::getCollideCheckCenter() {
    const engine::Vec2 at = sprite ? sprite->getPosition() : engine::Vec2(curPos.x, curPos.y);
    // The offset is subtracted: a picture at (100, 200) with an offset of (0, 30) is checked at
    // (100, 170).
    return at - collideOffset;
}

float Skill::getCollideCheckWidth() { return sprite ? sprite->getContentSize().width : 0.0f; }

// --- helpers of the kinds ------------------------------------------------------------------------

bool Skill::landsAtOnce() const { return !(fallTime > 0.0f) || !std::isfinite(fallTime); }

// Truncates to whole units: 100 units in 0.3 s give 333. A fall time that is zero, negative or not
// finite gives 0 before the division, and a quotient too large for an int is capped, since
// converting it would be undefined.
int Skill::wholeFallSpeed(float distance) const {
    if (landsAtOnce()) return 0;
    const double speed = static_cast<double>(distance) / static_cast<double>(fallTime);
    return speed >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(speed);
}

// Being below the ground point is enough; otherwise the solver decides, and a result of zero or
// more counts as landed. Without a solver the height alone counts.
bool Skill::reachedGround() {
    if (landsAtOnce() || curPos.y < groundPoint.y) return true;
    return solver && solver->checkCrossGroundSkill(this, targetPoint.x, targetPoint.y) >= 0.0f;
}

void Skill::landWithImpact(const char* sound) {
    // Restarting the timer here puts the first lasting tick a full tick length after the impact,
    // which strikes on its own below.
    tickTimer = 0.0f;
    landed = true;
    onReachGround();
    if (AppManager* manager = AppManager::sharedAppManager()) manager->playSoundEffect(sound);
    if (solver) solver->effecSkill(targetPoint.x, targetPoint.y, this, true, true);
}

bool Skill::lastingStep(float dt) {
    elapsed += dt;
    tickTimer += dt;
    if (tickTimer >= skillRecord.skill_damagetick) {
        // Subtracting keeps the remainder: with a tick of 0.5 s, a timer at 0.4 s plus a step of
        // 0.2 s strikes and leaves 0.1 s. One call strikes at most once, so a long step is caught
        // up in later calls.
        tickTimer -= skillRecord.skill_damagetick;
        if (solver) solver->effecSkill(targetPoint.x, targetPoint.y, this, false, true);
    }
    // Written so that a maintain time that is not a number ends the phase too.
    return !(elapsed < skillRecord.skill_maintainTime);
}

float Skill::speedFactor() const {
    // An index other than 1, or no solver, selects the first factor, so the lookup stays within
    // the table.
    return StageSolver::kSpeedFactors[solver && solver->speedIndex == 1 ? 1 : 0];
}

engine::Sprite* Skill::pictureOf(const char* frameName) {
    engine::Sprite* picture = engine::Sprite::createWithSpriteFrameName(frameName ? frameName : "");
    return picture ? picture : engine::Sprite::create();
}

void Skill::storeAnimation(std::map<int, engine::Animation*>& map, int key,
                           const engine::RefVector<engine::SpriteFrame>& frames, float frameSeconds,
                           bool restoreFrame) {
    engine::Animation* animation = engine::Animation::createWithSpriteFrames(frames, frameSeconds);
    if (!animation) return;
    animation->setRestoreOriginalFrame(restoreFrame);
    animation->retain();
    // emplace leaves an existing entry alone, so a taken key needs the swap below, which releases
    // the old animation first.
    auto [at, added] = map.emplace(key, animation);
    if (!added) {
        at->second->release();
        at->second = animation;
    }
}

void Skill::addRangeMarker() {
    engine::Sprite* marker = engine::Sprite::createWithSpriteFrameName(kRangeMarkerFrame);
    if (!marker) return;
    engine::assignRetained(rangeMarker, marker);
    // Marks the target point, where the skill will strike, not the current position of a falling
    // picture.
    rangeMarker->setPosition(engine::Vec2(targetPoint.x, targetPoint.y));
    const engine::Size& size = rangeMarker->getContentSize();
    scaleToRange(rangeMarker, size.width, size.height);
    if (groundLayer) groundLayer->addChild(rangeMarker);
}

// The range is the full width, not a radius: with a range of 200, a 100 by 50 picture is scaled by
// 2 and 2.6 and covers 200 by 130.
void Skill::scaleToRange(engine::Node* node, float width, float height) const {
    if (!node) return;
    const float range = skillRecord.skill_range;
    // A picture without a size keeps its scale rather than an infinite one.
    if (width > 0.0f) node->setScaleX(range / width);
    if (height > 0.0f) node->setScaleY(range / height * kGroundFlattening);
}

void Skill::playOnce(engine::Sprite* target, engine::Animation* animation, float frameSeconds,
                     engine::CallFunc* then) {
    if (!target || !animation) {
        // With nothing to play the callback runs at once, inside this call, so a skill that waits
        // for it to end is not left hanging.
        if (then) then->execute();
        return;
    }
    animation->setDelayPerUnit(std::max(0.0f, frameSeconds) / speedFactor());
    animation->setLoops(1);
    target->runAction(engine::Sequence::create(engine::Animate::create(animation), then, nullptr));
}

void Skill::playForever(engine::Sprite* target, engine::Animation* animation, float frameSeconds) {
    if (!target || !animation) return;
    animation->setDelayPerUnit(std::max(0.0f, frameSeconds) / speedFactor());
    // One loop per run, because RepeatForever does the repeating.
    animation->setLoops(1);
    target->runAction(engine::RepeatForever::create(engine::Animate::create(animation)));
}

void Skill::releaseAll(std::map<int, engine::Animation*>& map) {
    for (auto& [key, animation] : map) engine::safeRelease(animation);
    map.clear();
}
