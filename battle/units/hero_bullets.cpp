/*
 * Gives hero projectiles their bonus damage, slow and poison, and picks and loops their pictures.
 * Each kind's initData runs the base's and then applyHeroShot, which copies values out of the
 * firing tower; the initSprite overrides for the special heroes read that tower's armed flag and
 * charges at the moment the picture is made. If the tower's shootEndAll cleared them before that,
 * a special shot would look like a normal one.
 */
#include "battle/units/hero_bullets.h"

#include "app/app_manager.h"
#include "battle/units/hero_force_towers.h"
#include "battle/units/hero_power_shot_towers.h"
#include "gamedata/tower_hero_skill_data.h"
#include "platform/engine/actions_interval.h"
#include "platform/engine/animation.h"
#include "platform/engine/sprite.h"
#include "platform/engine/sprite_frame.h"

namespace {

constexpr float kLoopFrameTime = 0.05f;
constexpr float kTimeScale = 0.5f;
constexpr float kTimeScalePerCharge = 0.25f;

}  // namespace

namespace hero_bullet {

// The tower's class is found by dynamic_cast, which gives null for a null tower or another class;
// the bonus is then 0 and nothing is added. The value is copied, so later changes on the tower do
// not reach a shot that already has it.
void applyHeroShot(Bullet& bullet) {
    bullet.heroShot = true;
    const TowerHeroSkillData* skill = nullptr;
    float value = 0.0f;
    if (auto* special = dynamic_cast<HeroSpecialBase*>(bullet.tower)) {
        skill = special->heroSkill;
        value = special->specialValue;
    } else if (auto* force = dynamic_cast<HeroForceBase*>(bullet.tower)) {
        skill = force->heroSkill;
        value = force->specialValue;
    }
    BulletData& data = bullet.data;
    data.secondBonus = value;
    if (!skill) return;
    // Added, not assigned: 10 in the shot's own data and 5 in the skill give 15. A second run on
    // the same data would add the skill twice.
    data.b_move_reduce += skill->b_attack_move_reduce;
    data.b_move_reduce_time += skill->b_attack_move_reduce_time;
    data.b_poison += skill->b_attack_poison;
    data.b_poison_interval += skill->b_attack_poison_interval;
    data.b_poison_time += skill->b_attack_poison_time;
}

bool specialArmed(const Bullet& bullet) {
    const auto* special = dynamic_cast<const HeroSpecialBase*>(bullet.tower);
    return special && special->specialArmed;
}

int specialCount(const Bullet& bullet) {
    const auto* special = dynamic_cast<const HeroSpecialBase*>(bullet.tower);
    return special ? special->specialCount : 0;
}

void createPicture(Bullet& bullet, const char* frame) {
    bullet.sprite = engine::Sprite::createWithSpriteFrameName(frame);
    if (!bullet.sprite) return;
    bullet.sprite->setPosition(engine::Vec2(bullet.curPos.x, bullet.curPos.y));
    // Holds the picture for the bullet even when there is no layer to take it as a child.
    bullet.sprite->retain();
    bullet.sprite->setVisible(false);
    if (bullet.layer) bullet.layer->addChild(bullet.sprite);
}

void loopPicture(Bullet& bullet, const char* pattern, int count, float frameTime) {
    AppManager* app = AppManager::sharedAppManager();
    if (!bullet.sprite || !app) return;
    engine::RefVector<engine::SpriteFrame> frames = app->getAnimation(pattern, count, 1);
    if (frames.empty()) return;
    // The speed factor is read once, when the loop starts: 0.05 s a frame becomes 0.025 s at a
    // factor of 2.
    engine::Animation* animation = engine::Animation::createWithSpriteFrames(frames, frameTime / bullet.speedFactor());
    bullet.sprite->runAction(engine::RepeatForever::create(engine::Animate::create(animation)));
}

}  // namespace hero_bullet

void SpecialGageBullet::initData() {
    Bullet::initData();
    hero_bullet::applyHeroShot(*this);
}

void SpecialGageBullet::initSprite() {
    if (hero_bullet::specialArmed(*this)) {
        // Takes the place of the base's initSprite; running both would retain two pictures with a
        // pointer to just one.
        hero_bullet::createPicture(*this, "tower_hero/tower_s_gaeg_sp_bullet01.webp");
        hero_bullet::loopPicture(*this, "tower_hero/tower_s_gaeg_sp_bullet%02d.webp", 2, kLoopFrameTime);
    } else {
        Bullet::initSprite();
        hero_bullet::loopPicture(*this, "tower_hero/tower_s_gaeg_normal_bullet%02d.webp", 2, kLoopFrameTime);
    }
}

void SpecialTimeBullet::initData() {
    Bullet::initData();
    hero_bullet::applyHeroShot(*this);
}

void SpecialTimeBullet::initSprite() {
    Bullet::initSprite();
    if (sprite) {
        float scale = kTimeScale;
        // An unarmed shot stays at half size; three charges give 0.5 + 3 * 0.25 = 1.25.
        if (hero_bullet::specialArmed(*this))
            scale += kTimeScalePerCharge * static_cast<float>(hero_bullet::specialCount(*this));
        sprite->setScale(scale);
    }
    hero_bullet::loopPicture(*this, "tower_hero/tower_s_time_bullet%02d.webp", 4, kLoopFrameTime);
}

void SpecialRandomBullet::initData() {
    Bullet::initData();
    hero_bullet::applyHeroShot(*this);
}

void SpecialRandomBullet::initSprite() {
    if (hero_bullet::specialArmed(*this)) {
        hero_bullet::createPicture(*this, "tower_hero/tower_s_random_sp_bullet01.webp");
        hero_bullet::loopPicture(*this, "tower_hero/tower_s_random_sp_bullet%02d.webp", 2, kLoopFrameTime);
    } else {
        hero_bullet::createPicture(*this, "tower_hero/tower_s_random_normal_bullet01.webp");
        hero_bullet::loopPicture(*this, "tower_hero/tower_s_random_normal_bullet%02d.webp", 2, kLoopFrameTime);
    }
}

void ForceRapidBullet::initData() {
    Bullet::initData();
    hero_bullet::applyHeroShot(*this);
}
