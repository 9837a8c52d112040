/*
 * Runs three hero towers that build up to a stronger shot, sharing a count, an armed flag and a
 * shot value in HeroSpecialBase. The gauge hero arms by counting shots, the time hero by gathering
 * timed charges, the random hero by a draw. shootStart (onTimer for the time hero) sets
 * specialValue, which the projectile copies as extra damage; runAni plays the matching overlay or
 * flames; shootEndAll then clears or advances the state. If shootEndAll ran before the projectile
 * and the animation had read that state, the special shot would be lost.
 */
#include "battle/units/hero_power_shot_towers.h"

#include "app/app_manager.h"
#include "app/game_definitions.h"
#include "battle/units/hero_tower.h"
#include "gamedata/tower_hero_skill_data.h"
#include "kit/cc_tiled_sprite.h"
#include "kit/game_random.h"
#include "platform/engine/actions_instant.h"
#include "platform/engine/actions_interval.h"
#include "platform/engine/animation.h"
#include "platform/engine/sprite.h"

namespace {

constexpr float kFamilyShotTime = 0.5f;
constexpr float kKindShotTime = 0.2f;
constexpr float kGageLaunchY = 28.0f;
constexpr float kTimeLaunchY = 23.0f;
constexpr float kRandomLaunchY = 21.0f;
constexpr float kStarFrameTime = 0.125f;
constexpr float kFlameFrameTime = 0.1f;
const engine::Vec2 kGaugePosition(48, 30);
constexpr int kGaugeZ = 70;
constexpr int kFlameStart = 0, kFlameIdle = 1, kFlameEnd = 2;
// Where the four flames burn, from the figure's centre.
const engine::Vec2 kFlameOffsets[HeroSpecialTime::kMaxCharges] = {{35, 38}, {-35, -5}, {-30, 33}, {30, -10}};

void playSound(const char* name) {
    if (AppManager* app = AppManager::sharedAppManager()) app->playSoundEffect(name);
}

// Takes over the caller's reference to the animation and drops the one the key held, so the child
// animations can be built again without a leak.
void putAnimation(Tower::AnimationMap& map, int key, engine::Animation* animation) {
    if (auto found = map.find(key); found != map.end()) found->second->release();
    map[key] = animation;
}

// A child animation: frames pattern 1..count at 0.1 s, back to the sprite's own picture at its end.
engine::Animation* childAnimation(const char* pattern, int count) {
    return Tower::makeAnimation(pattern, count, 1, hero_tower::kChildFrameTime, true);
}

void releaseSprite(engine::Sprite*& sprite) {
    if (sprite) sprite->release();
    sprite = nullptr;
}

}  // namespace

// ---- family --------------------------------------------------------------------------------------

HeroSpecialBase::~HeroSpecialBase() { delete heroSkill; }

void HeroSpecialBase::initSprite() { initFamilySprites(); }

void HeroSpecialBase::initFigure(const char* const* frames, int count) {
    aniFrames = count;
    hero_tower::createFigure(*this, frames, count, true);
}

void HeroSpecialBase::initData() {
    // The kinds overwrite this with 0.2 s after calling this method; with the calls the other way
    // round 0.5 s would win.
    aniDuration = releaseDelay = kFamilyShotTime;
    specialCount = 0;
    specialArmed = false;
    delete heroSkill;
    heroSkill = hero_tower::copySkill(kind);
    specialValue = 0.0f;
}

bool HeroSpecialBase::isBulletExtraSkill() { return hero_tower::slowsOrPoisons(heroSkill); }

// The kinds read this one value differently: shots to fire before arming for the gauge hero,
// seconds per charge for the time hero, the limit of a 0-99 draw for the random hero. Without a
// record it is 0, which arms the gauge hero after each normal shot.
float HeroSpecialBase::attackCount() const { return heroSkill ? heroSkill->b_attack_cnt : 0.0f; }

float HeroSpecialBase::attackDamage() const { return heroSkill ? heroSkill->b_attack_dmg : 0.0f; }

// ---- gauge ---------------------------------------------------------------------------------------

HeroSpecialGage::~HeroSpecialGage() {
    releaseAnimations(childAnimations);
    releaseSprite(attackSprite);
    releaseSprite(specialAttackSprite);
}

void HeroSpecialGage::initAnimationSprite() {
    initFigure(g_heroGageFrames, 1);
    attackSprite = hero_tower::addOverlay(*this, "tower_hero/tower_s_gaeg_normal_attack01.webp", kGageLaunchY);
    specialAttackSprite = hero_tower::addOverlay(*this, "tower_hero/tower_s_gaeg_sp_attack01.webp", kGageLaunchY);
    // Five pictures with null ending the list, indexed 0-4 as the shots gather. The gauge is not
    // retained here, unlike the overlays; image, its parent, keeps it alive.
    chargeGauge = CCTiledSprite::createWithSpriteFrameName(
        "tower_hero/tower_s_gage_charge01.webp", "tower_hero/tower_s_gage_charge02.webp",
        "tower_hero/tower_s_gage_charge03.webp", "tower_hero/tower_s_gage_charge04.webp",
        "tower_hero/tower_s_gage_charge05.webp", nullptr);
    if (chargeGauge) {
        chargeGauge->setPosition(kGaugePosition);
        chargeGauge->setVisible(false);
        if (image) image->addChild(chargeGauge, kGaugeZ);
    }
    initChildAnimationSprite();
}

void HeroSpecialGage::initChildAnimationSprite() {
    putAnimation(childAnimations, 0, childAnimation("tower_hero/tower_s_gaeg_normal_attack%02d.webp", 2));
    putAnimation(childAnimations, 1, childAnimation("tower_hero/tower_s_gaeg_sp_attack%02d.webp", 2));
}

void HeroSpecialGage::initData() {
    HeroSpecialBase::initData();
    aniDuration = releaseDelay = kKindShotTime;
}

void HeroSpecialGage::runAni(int dir) {
    (void)dir;
    runChildAni(specialArmed ? 1 : 0);
}

void HeroSpecialGage::runChildAni(int a) {
    engine::Sprite* overlay = a == 1 ? specialAttackSprite : a == 0 ? attackSprite : nullptr;
    // Two frames at 0.2 * 0.5 = 0.1 s each last as long as the shot; the speed factor shortens
    // them in a faster game.
    hero_tower::playOnce(*this, overlay, getChildAnimation(a), aniDuration * 0.5f / speedFactor(),
                         &HeroSpecialGage::hideObjectAndRunAni);
}

float HeroSpecialGage::getOffsetY(int dir) {
    (void)dir;
    return kGageLaunchY;
}

void HeroSpecialGage::shootStart() {
    Tower::shootStart();
    specialCount += 1;
    if (specialArmed) {
        playSound("SHOOT_HERO_BIG_3");
        specialValue = attackDamage();
    } else {
        playSound("SHOOT_HERO_3");
        specialValue = 0.0f;
    }
}

// With an attack count of 5, shots 1 to 4 show gauge pictures 0 to 3. Shot 5 shows picture 4, arms
// the tower and zeroes the count; shot 6 carries the bonus damage, after which the gauge is hidden
// and the round starts again. The armed case is tested first, so a special shot cannot arm the
// next one.
void HeroSpecialGage::shootEndAll() {
    if (specialArmed) {
        if (chargeGauge) chargeGauge->setVisible(false);
        specialCount = 0;
        specialArmed = false;
    } else if (attackCount() <= static_cast<float>(specialCount)) {
        if (chargeGauge) {
            // Must come before the count is zeroed below, or the index would be -1.
            chargeGauge->setTileIndex(specialCount - 1);
            chargeGauge->setVisible(true);
        }
        specialArmed = true;
        specialCount = 0;
    } else if (specialCount >= 1) {
        if (chargeGauge) {
            chargeGauge->setTileIndex(specialCount - 1);
            chargeGauge->setVisible(true);
        }
    }
}

// ---- time ----------------------------------------------------------------------------------------

HeroSpecialTime::~HeroSpecialTime() {
    releaseAnimations(childAnimations);
    for (AnimationMap& map : flameAnimations) releaseAnimations(map);
    releaseSprite(ballSprite);
    for (engine::Sprite*& flame : flameSprites) releaseSprite(flame);
}

void HeroSpecialTime::initAnimationSprite() {
    initFigure(g_heroTimeFrames, 4);
    ballSprite = hero_tower::addOverlay(*this, "tower_hero/tower_s_time_attack_Ball_01.webp", kTimeLaunchY);
    const engine::Size size = figure ? figure->getContentSize() : engine::Size();
    for (int i = 0; i < kMaxCharges; ++i) {
        engine::Sprite* flame = spriteOf("tower_hero/tower_s_time_fire_start_01.webp");
        flame->retain();
        flame->setVisible(false);
        flame->setTag(i + 1);
        // The offsets count from the figure's centre but a child's position from its lower left
        // corner, hence the half size: on an 80 by 80 figure the first flame sits at (75, 78).
        flame->setPosition(engine::Vec2(size.width / 2 + kFlameOffsets[i].x, size.height / 2 + kFlameOffsets[i].y));
        if (figure) figure->addChild(flame);
        flameSprites[i] = flame;
    }
    initChildAnimationSprite();
}

void HeroSpecialTime::initChildAnimationSprite() {
    putAnimation(childAnimations, 0, childAnimation("tower_hero/tower_s_time_attack_Ball_%02d.webp", 4));
    // Each flame has its own animation objects, so setting the frame time of one leaves the other
    // flames alone.
    for (AnimationMap& map : flameAnimations) {
        putAnimation(map, kFlameStart, childAnimation("tower_hero/tower_s_time_fire_start_%02d.webp", 3));
        putAnimation(map, kFlameIdle, childAnimation("tower_hero/tower_s_time_fire_idle_%02d.webp", 4));
        putAnimation(map, kFlameEnd, childAnimation("tower_hero/tower_s_time_fire_end_%02d.webp", 3));
    }
}

engine::Animation* HeroSpecialTime::getChildAnimation_Sub(int flame, int key) const {
    if (flame < 0 || flame >= kMaxCharges) return nullptr;
    return findAnimation(flameAnimations[flame], key);
}

void HeroSpecialTime::initData() {
    HeroSpecialBase::initData();
    aniDuration = releaseDelay = kKindShotTime;
    chargeElapsed = 0.0f;
}

void HeroSpecialTime::constructEnd() {
    HeroSpecialBase::constructEnd();
    if (image) image->setOpacity(0);
}

void HeroSpecialTime::runAni(int dir) {
    (void)dir;
    runChildAni(0);
    // Puts out the flames of the gathered charges, which needs specialCount as it was for the
    // shot, before shootEndAll zeroes it.
    for (int i = 0; i < specialCount && i < kMaxCharges; ++i) runChildAni_Sub(i, kFlameEnd);
}

void HeroSpecialTime::runChildAni(int a) {
    if (a != 0) return;
    hero_tower::playOnce(*this, ballSprite, getChildAnimation(0), aniDuration * 0.25f / speedFactor(),
                         &HeroSpecialTime::hideObjectAndRunAni);
}

// A flame goes through three stages: a new charge plays the start once, its callback loops the
// idle, and the shot plays the end.
void HeroSpecialTime::runChildAni_Sub(int flame, int anim) {
    if (flame < 0 || flame >= kMaxCharges) return;
    engine::Sprite* sprite = flameSprites[flame];
    if (!sprite) return;
    // The idle loop does not finish by itself and would go on beside the next animation.
    sprite->stopAllActions();
    engine::Animation* animation = getChildAnimation_Sub(flame, anim);
    if (!animation) return;
    const float speed = speedFactor();
    switch (anim) {
        case kFlameStart:
            hero_tower::playOnce(*this, sprite, animation, kFlameFrameTime / speed, &HeroSpecialTime::hideObjectAndRunAni);
            break;
        case kFlameIdle:
            animation->setDelayPerUnit(kFlameFrameTime / speed);
            sprite->setVisible(true);
            sprite->runAction(engine::RepeatForever::create(engine::Animate::create(animation)));
            break;
        case kFlameEnd:
            // Three frames at a third of the shot time each. The callback just hides the flame;
            // hideObjectAndRunAni would light it again.
            hero_tower::playOnce(*this, sprite, animation, aniDuration / 3.0f / speed, &Tower::hideObject);
            break;
        default: break;
    }
}

// The ball's animation ends here too, so the idle loop starts only if the node's tag, less one,
// names a flame and the node is that flame's sprite.
void HeroSpecialTime::hideObjectAndRunAni(engine::Node* node) {
    hideObject(node);
    if (!node) return;
    const int flame = node->getTag() - 1;
    if (flame >= 0 && flame < kMaxCharges && node == flameSprites[flame]) runChildAni_Sub(flame, kFlameIdle);
}

void HeroSpecialTime::onTimer(float dt) {
    HeroSpecialBase::onTimer(dt);
    if (!active) return;
    // The clock runs from set-up on, while building and while frozen too.
    chargeElapsed += dt;
    // A full tower's clock runs on but adds nothing; shootEndAll sets it to 0, so the next charge
    // takes its full time again.
    if (specialCount >= kMaxCharges) return;
    if (chargeElapsed < attackCount()) return;
    // At most one charge a step, and time beyond the threshold is dropped. With 3 s a charge and
    // 20 damage, the value is 20 after about 3 s and 40 after about 6 s.
    specialCount += 1;
    chargeElapsed = 0.0f;
    runChildAni_Sub(specialCount - 1, kFlameStart);
    specialArmed = true;
    specialValue = attackDamage() * static_cast<float>(specialCount);
}

float HeroSpecialTime::getOffsetY(int dir) {
    (void)dir;
    return kTimeLaunchY;
}

void HeroSpecialTime::shootStart() {
    Tower::shootStart();
    playSound(specialArmed ? "SHOOT_HERO_BIG_4" : "SHOOT_HERO_4");
}

void HeroSpecialTime::shootEndAll() {
    specialArmed = false;
    specialCount = 0;
    chargeElapsed = 0.0f;
    specialValue = 0.0f;
}

// ---- random --------------------------------------------------------------------------------------

HeroSpecialRandom::~HeroSpecialRandom() {
    releaseAnimations(childAnimations);
    releaseSprite(starSprite);
    releaseSprite(attackSprite);
    releaseSprite(specialAttackSprite);
}

void HeroSpecialRandom::initAnimationSprite() {
    initFigure(g_heroRandomFrames, 2);
    starSprite = hero_tower::addOverlay(*this, "tower_hero/tower_s_random_star01.webp", kRandomLaunchY);
    starSprite->setVisible(true);
    engine::Animation* star = makeAnimation("tower_hero/tower_s_random_star%02d.webp", 2, 1, kStarFrameTime / speedFactor());
    if (!star->getFrames().empty()) starSprite->runAction(engine::RepeatForever::create(engine::Animate::create(star)));
    // Gives back the reference from makeAnimation; the looping action holds its own, and an
    // animation without frames is freed here.
    star->release();
    attackSprite = hero_tower::addOverlay(*this, "tower_hero/tower_s_random_attack01.webp", kRandomLaunchY);
    specialAttackSprite = hero_tower::addOverlay(*this, "tower_hero/tower_s_random_sp_attack01.webp", kRandomLaunchY);
    initChildAnimationSprite();
}

void HeroSpecialRandom::initChildAnimationSprite() {
    putAnimation(childAnimations, 0, childAnimation("tower_hero/tower_s_random_attack%02d.webp", 3));
    putAnimation(childAnimations, 1, childAnimation("tower_hero/tower_s_random_sp_attack%02d.webp", 3));
}

void HeroSpecialRandom::initData() {
    HeroSpecialBase::initData();
    aniDuration = releaseDelay = kKindShotTime;
}

void HeroSpecialRandom::constructEnd() {
    HeroSpecialBase::constructEnd();
    if (image) image->setOpacity(0);
}

void HeroSpecialRandom::runAni(int dir) {
    (void)dir;
    runChildAni(specialArmed ? 1 : 0);
}

void HeroSpecialRandom::runChildAni(int a) {
    engine::Sprite* overlay = a == 1 ? specialAttackSprite : a == 0 ? attackSprite : nullptr;
    hero_tower::playOnce(*this, overlay, getChildAnimation(a), aniDuration / 3.0f / speedFactor(),
                         &HeroSpecialRandom::hideObjectAndRunAni);
}

float HeroSpecialRandom::getOffsetY(int dir) {
    (void)dir;
    return kRandomLaunchY;
}

void HeroSpecialRandom::shootStart() {
    Tower::shootStart();
    specialCount += 1;
    if (specialArmed) {
        playSound("SHOOT_HERO_BIG_5");
        specialValue = attackDamage();
    } else {
        playSound("SHOOT_HERO_5");
        specialValue = 0.0f;
    }
}

void HeroSpecialRandom::shootEndAll() {
    // There is no draw after a special shot, so two of them do not come in a row.
    if (specialArmed) {
        specialCount = 0;
        specialArmed = false;
        return;
    }
    // The cast comes first so that a negative number cannot give a negative remainder: r is 0-99.
    // A limit of 20 arms on 0 to 20, which is 21 values in 100, and a limit of 0 still arms on a
    // 0.
    const unsigned r = static_cast<unsigned>(vlutils::rand()) % 100u;
    if (attackCount() >= static_cast<float>(r)) specialArmed = true;
}
