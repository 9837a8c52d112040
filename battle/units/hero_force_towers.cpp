/*
 * Sets up three hero towers that build on Tower's shooting and add their own figures, launch
 * points, timing and sounds. HeroForceBase::initData loads the hero record and the 0.5 s family
 * timing; each kind's initData calls it first and then shortens the timing to 0.2 s. For a shot,
 * runAni plays the launch overlay of the missile hero and the figure itself of the other two.
 */
#include "battle/units/hero_force_towers.h"

#include "app/app_manager.h"
#include "app/game_definitions.h"
#include "battle/units/hero_tower.h"
#include "gamedata/tower_hero_skill_data.h"
#include "platform/engine/animation.h"
#include "platform/engine/sprite.h"

namespace {

constexpr float kFamilyShotTime = 0.5f;
constexpr float kKindShotTime = 0.2f;
constexpr float kLaunchY = 48.0f;
constexpr int kStrongestFirst = 5;

// Hero 8's launch points by shot direction 0-3.
constexpr float kRapidOffsetX[4] = {33.0f, -32.0f, -29.0f, 29.0f};
constexpr float kRapidOffsetY[4] = {35.0f, 35.0f, -8.0f, -8.0f};

void playSound(const char* name) {
    if (AppManager* app = AppManager::sharedAppManager()) app->playSoundEffect(name);
}

}  // namespace

// ---- family --------------------------------------------------------------------------------------

HeroForceBase::~HeroForceBase() { delete heroSkill; }

void HeroForceBase::initSprite() { initFamilySprites(); }

void HeroForceBase::initData() {
    aniDuration = releaseDelay = kFamilyShotTime;
    // A repeated initData frees the old copy first; while heroSkill is still null the delete does
    // nothing.
    delete heroSkill;
    heroSkill = hero_tower::copySkill(kind);
    // applyHeroShot copies this into the shot as its second damage bonus, so force heroes add
    // none.
    specialValue = 0.0f;
}

bool HeroForceBase::isBulletExtraSkill() { return hero_tower::slowsOrPoisons(heroSkill); }

// ---- missile -------------------------------------------------------------------------------------

HeroForceMissile::~HeroForceMissile() {
    releaseAnimations(childAnimations);
    if (cannonSprite) cannonSprite->release();
}

void HeroForceMissile::initAnimationSprite() {
    aniFrames = 1;
    hero_tower::createFigure(*this, g_heroHommingFrames, 1, true);
    cannonSprite = hero_tower::addOverlay(*this, "tower_hero/cannon_attack01.webp", kLaunchY);
    initChildAnimationSprite();
}

void HeroForceMissile::initChildAnimationSprite() {
    engine::Animation* launch = makeAnimation("tower/cannon_attack%d.webp", 7, 1, hero_tower::kChildFrameTime, true);
    // The map owns one reference to each animation, so the old one is released before its slot is
    // overwritten; the destructor releases what is left.
    if (auto found = childAnimations.find(0); found != childAnimations.end()) found->second->release();
    childAnimations[0] = launch;
}

void HeroForceMissile::initData() {
    HeroForceBase::initData();
    aniDuration = releaseDelay = kKindShotTime;
    // Each initData puts the tower back to this mode.
    targetingMode = kStrongestFirst;
}

void HeroForceMissile::runAni(int dir) {
    (void)dir;
    runChildAni(0);
}

void HeroForceMissile::runChildAni(int a) {
    if (a != 0) {
        // The overlay stops where it is and keeps its visibility.
        if (cannonSprite) cannonSprite->stopAllActions();
        return;
    }
    // The frame time follows the shot time: 0.2 * 0.5 gives 0.1 s, or 0.05 s at a speed factor of
    // 2. The callback hides the overlay at the end.
    hero_tower::playOnce(*this, cannonSprite, getChildAnimation(0), aniDuration * 0.5f / speedFactor(),
                         &HeroForceMissile::hideObjectAndRunAni);
}

float HeroForceMissile::getOffsetX(int dir) {
    (void)dir;
    return 0.0f;
}

float HeroForceMissile::getOffsetY(int dir) {
    (void)dir;
    return kLaunchY;
}

void HeroForceMissile::shootStart() {
    Tower::shootStart();
    playSound("SHOOT_HERO_6");
}

// ---- rapid ---------------------------------------------------------------------------------------

void HeroForceRapid::initAnimationSprite() {
    aniFrames = 2;
    // Made with false where the missile hero's looping figure takes true; runAni plays this one
    // for each shot.
    hero_tower::createFigure(*this, g_heroRapidMultiFrames, 2, false);
}

void HeroForceRapid::initData() {
    HeroForceBase::initData();
    aniDuration = releaseDelay = kKindShotTime;
}

void HeroForceRapid::runAni(int dir) {
    (void)dir;
    playShotAnimation(0);
}

void HeroForceRapid::constructEnd() {
    HeroForceBase::constructEnd();
    // Opacity, not visibility: just the figure shows, while the picture stays the touch button.
    if (image) image->setOpacity(0);
}

// A shot in direction 1 starts 32 to the left and 35 up. A direction outside 0-3 gets 0 and does
// not index the table.
float HeroForceRapid::getOffsetX(int dir) { return dir >= 0 && dir <= 3 ? kRapidOffsetX[dir] : 0.0f; }

float HeroForceRapid::getOffsetY(int dir) { return dir >= 0 && dir <= 3 ? kRapidOffsetY[dir] : 0.0f; }

void HeroForceRapid::shootStart() {
    Tower::shootStart();
    playSound("SHOOT_ARCHER_4_HERO_7");
}

// ---- multi ---------------------------------------------------------------------------------------

void HeroForceMulti::initAnimationSprite() {
    aniFrames = 3;
    hero_tower::createFigure(*this, g_heroMultiFrames, 3, false);
}

void HeroForceMulti::initData() {
    HeroForceBase::initData();
    aniDuration = releaseDelay = kKindShotTime;
}

void HeroForceMulti::runAni(int dir) {
    (void)dir;
    playShotAnimation(0);
}

void HeroForceMulti::constructEnd() {
    HeroForceBase::constructEnd();
    if (image) image->setOpacity(0);
}

float HeroForceMulti::getOffsetX(int dir) {
    (void)dir;
    return 0.0f;
}

float HeroForceMulti::getOffsetY(int dir) {
    (void)dir;
    return kLaunchY;
}

void HeroForceMulti::shootStart() {
    Tower::shootStart();
    playSound("SHOOT_HERO_8");
}
