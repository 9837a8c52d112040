// Enemy: damage taken from projectiles, splash and player skills, the four slow and poison slots,
// healing, and the per-step part of slows, rush, poison ticks and the timers of the skill effects
// received.

#include <algorithm>

#include "app/app_manager.h"
#include "battle/rules/stage_data.h"
#include "battle/rules/stage_solver.h"
#include "battle/scene/play_scene.h"
#include "battle/scene/tower_construct_pop.h"
#include "battle/units/bullet.h"
#include "battle/units/enemy.h"
#include "battle/units/skill.h"
#include "gamedata/bullet_data.h"
#include "gamedata/enemy_data.h"
#include "gamedata/enemy_kind.h"
#include "gamedata/hero_skill_data.h"
#include "kit/cc_touch_sprite.h"
#include "kit/game_random.h"
#include "kit/sprite_effects.h"
#include "platform/engine/actions_instant.h"
#include "platform/engine/actions_interval.h"
#include "platform/engine/animation.h"
#include "platform/engine/sprite.h"
#include "platform/engine/sprite_frame.h"

namespace {

// Defence ratios, in the order of the defence record.
constexpr int kArcherDefence = 0;  // damage kinds 0-3 follow
constexpr int kTowerSlowDefence = 4;
constexpr int kTowerPoisonDefence = 5;
constexpr int kSkillDamageDefence = 6;
constexpr int kSkillSlowDefence = 7;
constexpr int kSkillPoisonDefence = 8;

constexpr int kDamageArcher = 0, kDamageBomb = 1, kDamageMagic = 2, kDamageSlow = 3;
constexpr int kSkillMeteor = 1, kSkillSticky = 2;
// Skill levels from which the meteor burns and rolls for its slow, and the sticky skill
// poisons and reaches sky enemies.
constexpr int kPoisonLevel = 10;
constexpr int kTopLevel = 15;

// Seconds per picture at normal speed; addSlowPicture() divides it by the speed factor.
constexpr float kEffectFrameTime = 0.1f;
constexpr int kSlowFrames = 7;
constexpr int kChallengeMode = 2;
// Index of the challenge mission in which kills pay nothing; it counts only together with
// kChallengeMode.
constexpr int kNoRewardMission = 1;

const engine::Color3B kPoisonTint(143, 68, 154);
const engine::Color3B kNoTint(255, 255, 255);

// v less its share r; a ratio of 0 or less changes nothing, 1 or more removes it. Never below 0,
// so a damaged record's slow or poison cannot speed up or heal.
float reduced(float v, float r) {
    // A slow of 0.5 against a defence of 0.2 becomes 0.5 - 0.1 = 0.4.
    return std::max(0.0f, r > 0.0f ? v - v * r : v);
}

// A time above 0 is what marks an effect as running. The callers test this before they write to a
// slot, so a running effect is neither renewed nor replaced by a stronger one.
bool slowRuns(const Enemy::EffectSlot& slot) { return slot.slowTime > 0.0f; }
bool poisonRuns(const Enemy::EffectSlot& slot) { return slot.poisonTime > 0.0f; }

// Starts a poison in the slot; a poison whose interval is not positive could never tick right,
// so it is not taken (a slow that comes with it still is).
bool startPoison(Enemy::EffectSlot& slot, float damage, float interval, float time) {
    if (interval <= 0.0f) return false;
    slot.poisonDamage = std::max(0.0f, damage);
    slot.poisonInterval = interval;
    slot.poisonTime = time;
    return true;
}

// Stops and removes the sprite's child of that tag, if it is still there (an icon may have
// removed itself before its effect ended).
void removeTagged(engine::Node* sprite, int tag) {
    if (!sprite) return;
    if (engine::Node* child = sprite->getChildByTag(tag)) {
        child->stopAllActions();
        sprite->removeChild(child, true);
    }
}

}  // namespace

// ---- damage -----------------------------------------------------------------------------------

void Enemy::setDamage(Bullet* bullet, BulletData* data, float mul) {
    // Reductions multiply rather than add: 100 archer damage against a defence of 0.2, a
    // strengthen of 0.5 and an archer shield of 0.5 goes 80, 40, 20, and only then is scaled by
    // mul.
    if (!alive || !data) return;
    float d = data->getDamage();
    const int damageKind = data->b_kind;
    // A damage kind outside 0-3 has no defence ratio and meets no shield, but strengthen still
    // reduces it. The check also keeps the index inside the damage part of the defence record.
    if (damageKind >= kDamageArcher && damageKind <= kDamageSlow) {
        const float ratio = defenceRatios[static_cast<size_t>(kArcherDefence + damageKind)];
        if (ratio > 0.0f) d -= d * ratio;
    }
    if (strengthen.on) d -= d * strengthen.ratio;
    if (damageKind == kDamageArcher && archerShield.on) d -= d * archerShield.ratio;
    if (damageKind == kDamageBomb && bombShield.on) d -= d * bombShield.ratio;
    // Slow-type damage has a defence ratio of its own but shares the magician shield with magic.
    if ((damageKind == kDamageMagic || damageKind == kDamageSlow) && magicianShield.on) d -= d * magicianShield.ratio;
    d *= mul;
    // Nothing left (or a damaged record's value that is no number): no hit.
    if (!(d > 0.0f) || invisible) return;
    // Added before the damage, which may kill the enemy and take it out of the stage. Without a
    // bullet the kind passed is -1.
    if (solver) solver->addBulletHitEffect(this, bullet ? bullet->kind : -1, bullet && bullet->skillShot);
    if (bullet && bullet->heroShot) {
        // mul is already in d, so 1 is passed on here; passing mul again would apply it twice.
        setDamageHeroBullet(bullet, d, 1.0f);
    } else {
        setDamage(d, 1.0f);
    }
}

void Enemy::setDamage(Skill* skill, HeroSkillData* data, float mul) {
    (void)skill;
    // Player skills meet only their own defence ratio: strengthen, the shields and invisibility
    // are not consulted on this path.
    if (!alive || !data) return;
    float d = data->skill_damage;
    if (data->kind >= 0 && data->kind <= kSkillSticky) d = reduced(d, defenceRatios[kSkillDamageDefence]);
    d *= mul;
    if (d > 0.0f) setDamage(d, 1.0f);
}

void Enemy::setDamage(float damage, float mul) {
    if (!alive) return;
    takeDamage(damage * mul);
    refreshState();
}

void Enemy::setDamageHeroBullet(Bullet* bullet, float damage, float mul) {
    if (!alive) return;
    // takeDamage() returns true only for the hit that kills, so the hero's kill effect appears
    // once, at the enemy's foot, with the tower that fired, or null without a bullet.
    if (takeDamage(damage * mul) && solver) {
        const engine::Vec2 foot = getBasePointCenter();
        solver->addHeroKillEffect(0, foot.x, foot.y, bullet ? bullet->tower : nullptr);
    }
    refreshState();
}

// Takes x off the hit points and returns true if that kills. It does not look at alive itself:
// callers must check it first, or a dead enemy would pay its reward again.
bool Enemy::takeDamage(float x) {
    // Written as a negated test so that a value that is no number becomes 0 as well; such a hit
    // still raises hitCount.
    if (!(x > 0.0f)) x = 0.0f;
    hitPoints -= x;
    ++hitCount;
    // Less than one whole point counts as dead: 10 points less 9.5 leaves 0.5, and the enemy dies.
    if (hitPoints >= 1.0f) {
        if (solver && solver->selectedEnemy == this) solver->refreshEnemyMainTargetHpInfo();
        return false;
    }
    // Cleared before the reward and the removal, so damage arriving from the calls below is turned
    // away by the alive checks.
    alive = false;
    hitPoints = 0.0f;
    if (!solver) return true;
    const bool noReward = PlayScene::m_gamemode == kChallengeMode && solver->chmissionidx == kNoRewardMission;
    const int reward = noReward || !enemyData ? 0 : enemyData->enemy_reward;
    // The reward is paid before refreshUI() and the construction popup's update, so both work with
    // the new amount.
    if (StageData* stage = solver->stageData) stage->setResource(stage->getResource() + static_cast<float>(reward));
    PlayScene* scene = solver->owner;
    if (scene) scene->refreshUI();
    solver->removeEnemy(this);
    // Prices may have become affordable.
    if (scene && scene->towerConstructPop) scene->towerConstructPop->changeTowerConstState();
    return true;
}

// ---- slows and poisons ------------------------------------------------------------------------

void Enemy::setSubBulletDamage(BulletData* data) {
    // Slow and poison are taken separately: a shot can start one while the other is still running
    // from an earlier shot. All tower shots share this one slot, so slows from several towers do
    // not add up.
    if (!alive || !data) return;
    EffectSlot& slot = effectSlots[kTowerSlot];
    if (!slowRuns(slot) && data->b_move_reduce > 0.0f) {
        slot.slowRatio = reduced(data->b_move_reduce, defenceRatios[kTowerSlowDefence]);
        slot.slowTime = data->b_move_reduce_time;
    }
    if (!poisonRuns(slot) && data->b_poison > 0.0f &&
        startPoison(slot, reduced(data->b_poison, defenceRatios[kTowerPoisonDefence]), data->b_poison_interval,
                    data->b_poison_time))
        checkPoisonHpBar();
    refreshState();
}

void Enemy::setSubHeroBulletDamage(BulletData* data) {
    if (!alive || !data) return;
    // Hero shots have their own slot, so their slow adds to a tower's in stepDistance(). Unlike
    // tower shots, their values are taken without any defence ratio.
    EffectSlot& slot = effectSlots[kHeroSlot];
    if (!slowRuns(slot) && data->b_move_reduce > 0.0f) {
        slot.slowRatio = data->b_move_reduce;
        slot.slowTime = data->b_move_reduce_time;
    }
    if (!poisonRuns(slot) && data->b_poison > 0.0f &&
        startPoison(slot, data->b_poison, data->b_poison_interval, data->b_poison_time))
        checkPoisonHpBar();
    refreshState();
}

void Enemy::setSubSkillDamage(Skill* skill) {
    if (!alive || !skill) return;
    const HeroSkillData& record = skill->skillRecord;
    // Both values are reduced once here and then used by whichever skill branch runs.
    const float slowRatio = reduced(record.skill_move_reduce, defenceRatios[kSkillSlowDefence]);
    const float poison = reduced(record.skill_poison, defenceRatios[kSkillPoisonDefence]);
    if (skill->kind == kSkillMeteor) {
        EffectSlot& slot = effectSlots[kMeteorSlot];
        if (skill->level >= kPoisonLevel && !poisonRuns(slot) &&
            startPoison(slot, poison, record.skill_poison_interval, record.skill_poison_time))
            checkPoisonHpBar();
        if (skill->level >= kTopLevel && !slowRuns(slot)) {
            // The roll is 0-99 and passes when it is not above skill_lv15: with 30, the rolls 0 to
            // 30 pass, 31 of 100.
            const int roll = static_cast<int>(vlutils::rand() % 100);
            // A failed roll still takes the slow time, so no new roll comes before it runs out.
            slot.slowRatio = record.skill_lv15 >= static_cast<float>(roll) ? slowRatio : 0.0f;
            slot.slowTime = record.skill_move_reduce_time;
        }
    } else if (skill->kind == kSkillSticky) {
        const bool sky = enemyData && enemyData->enemy_type == EnemyType_Sky;
        if (sky && skill->level < kTopLevel) return;
        EffectSlot& slot = effectSlots[kStickySlot];
        // The sticky slow needs no roll and no minimum level, unlike the meteor's.
        if (!slowRuns(slot)) {
            slot.slowRatio = slowRatio;
            slot.slowTime = record.skill_move_reduce_time;
        }
        if (skill->level >= kPoisonLevel && !poisonRuns(slot) &&
            startPoison(slot, poison, record.skill_poison_interval, record.skill_poison_time))
            checkPoisonHpBar();
    }
    refreshState();
}

void Enemy::checkPoisonHpBar() {
    // The meteor slot is not counted, so its burn alone changes neither the bar nor the tint.
    const bool poisoned = poisonRuns(effectSlots[kTowerSlot]) || poisonRuns(effectSlots[kHeroSlot]) ||
                          poisonRuns(effectSlots[kStickySlot]);
    if (hpBarFill) hpBarFill->setVisible(!poisoned);
    if (hpBarPoison) hpBarPoison->setVisible(poisoned);
    if (!sprite) return;
    if (poisoned) {
        // This method runs at the start and end of poisons from several slots; the tag check keeps
        // a second poison from stacking another tint loop on the first.
        if (!sprite->getActionByTag(kPoisonTintTag)) {
            engine::Action* tint = engine::RepeatForever::create(
                engine::Sequence::create(engine::TintTo::create(0.25f, kPoisonTint.r, kPoisonTint.g, kPoisonTint.b),
                                         engine::TintTo::create(0.25f, kNoTint.r, kNoTint.g, kNoTint.b)));
            tint->setTag(kPoisonTintTag);
            sprite->runAction(tint);
        }
    } else if (sprite->getActionByTag(kPoisonTintTag)) {
        sprite->stopActionByTag(kPoisonTintTag);
        // Cut off mid-tint, the enemy would stay purple.
        sprite->setColor(kNoTint);
    }
}

void Enemy::setHeal(float value) {
    // A heal never hurts, and a value that is no number changes nothing.
    if (!(value > 0.0f)) return;
    // Capped at the maximum: 90 of 100 points healed by 25 gives 100.
    hitPoints = std::min(hitPoints + value, maxHitPoints());
    refreshState();
}

// ---- per step -----------------------------------------------------------------------------------

void Enemy::addSlowPicture() {
    // Needs a sprite, which stepDistance() checks before calling. Without frames the slow works
    // the same, just unseen.
    AppManager* app = AppManager::sharedAppManager();
    engine::RefVector<engine::SpriteFrame> frames;
    if (app) frames = app->getAnimation("effect/slow%d.webp", kSlowFrames, 0);
    if (frames.empty()) return;
    engine::Sprite* picture = engine::Sprite::createWithSpriteFrame(frames.at(0));
    // A speed factor of 2 shortens each picture to 0.05 s, keeping the loop in pace with a faster
    // game.
    engine::Animation* loop = engine::Animation::createWithSpriteFrames(frames, kEffectFrameTime / speedFactor());
    picture->runAction(engine::RepeatForever::create(engine::Animate::create(loop)));
    picture->setPosition(footOffset);
    const float width = picture->getContentSize().width;
    // Fits the picture to 80% of the collision width: a box 50 wide and a picture 100 wide give a
    // scale of 0.4. The check avoids dividing by zero.
    if (width > 0.0f) picture->setScale(0.8f * getCollideCheckWidth() / width);
    sprite->addChild(picture, -1, kSlowTag);
}

float Enemy::stepDistance(float dt) {
    const float step = speed * dt;
    float slowed = 0.0f;
    bool anySlow = false;
    for (EffectSlot& slot : effectSlots) {
        if (slot.slowTime <= 0.0f) continue;
        slot.slowTime -= dt;
        // The ratio still counts in the step its time runs out.
        slowed += step * slot.slowRatio;
        if (slot.slowTime <= 0.0f) {
            slot.slowTime = 0.0f;
            slot.slowRatio = 0.0f;
        } else {
            anySlow = true;
        }
    }
    // The flag is set even if no picture could be made, so a missing animation is not looked up
    // again each step.
    if (anySlow && !slowPictureShown) {
        slowPictureShown = true;
        if (sprite && !sprite->getChildByTag(kSlowTag)) addSlowPicture();
    } else if (!anySlow && slowPictureShown) {
        slowPictureShown = false;
        removeTagged(sprite, kSlowTag);
    }
    const float gained = rush.on ? step * rush.ratio : 0.0f;
    return std::max(0.0f, step - slowed + gained);
}

void Enemy::stepEffects(float dt) {
    for (EffectSlot& slot : effectSlots) {
        if (slot.poisonTime <= 0.0f) continue;
        slot.poisonTime -= dt;
        slot.poisonTick += dt;
        // A long step makes up for several ticks: with an interval of 0.5, 0.4 already gathered
        // and a step of 0.7, the 1.1 gives two ticks and keeps 0.1. The loop ends as soon as a
        // tick kills.
        while (alive && slot.poisonInterval > 0.0f && slot.poisonTick > slot.poisonInterval) {
            slot.poisonTick -= slot.poisonInterval;
            setDamage(slot.poisonDamage, 1.0f);
        }
        // Tested after the ticks, so those due in the poison's last step still hurt.
        if (slot.poisonTime <= 0.0f) {
            slot.poisonDamage = 0.0f;
            slot.poisonInterval = 0.0f;
            slot.poisonTime = 0.0f;
            // Comes after the slot is cleared, because the check reads the slot times to decide
            // whether any counted poison is left.
            checkPoisonHpBar();
        }
    }
    if (rush.on || strengthen.on || archerShield.on || bombShield.on || magicianShield.on) {
        // Runs one received effect's clock; when it ends, the effect's values are reset and its
        // icon is taken off the sprite.
        auto tick = [&](SkillEffect& effect, int tag) {
            if (!effect.on) return;
            effect.time -= dt;
            if (effect.time > 0.0f) return;
            effect = SkillEffect();
            removeTagged(sprite, tag);
        };
        tick(rush, kRushTag);
        tick(strengthen, kStrengthenTag);
        tick(archerShield, kArcherShieldTag);
        tick(bombShield, kBombShieldTag);
        tick(magicianShield, kMagicianShieldTag);
    }
    if (invisible) {
        invisibleTime -= dt;
        if (invisibleTime <= 0.0f) {
            invisible = false;
            invisibleTime = 0.0f;
            // The invisible look is a shader on the sprite, so it has to be removed along with the
            // flag.
            if (sprite) vlutils::removeShader(sprite);
        }
    }
    // The third and fourth bosses override checkSkill() for their timed abilities, so this
    // condition gates those too.
    if (hasSkill && !skillUsed) checkSkill(dt);
}
