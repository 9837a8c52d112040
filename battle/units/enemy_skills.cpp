// Enemy: its own skill (when it fires, whom it reaches) and the skill effects it receives, with
// their pictures.

#include <algorithm>

#include "app/app_manager.h"
#include "battle/rules/path_data.h"
#include "battle/rules/stage_solver.h"
#include "battle/scene/play_scene.h"
#include "battle/units/enemy.h"
#include "battle/units/record_count.h"
#include "battle/units/tower.h"
#include "gamedata/enemy_data.h"
#include "gamedata/enemy_kind.h"
#include "gamedata/enemy_skill_data.h"
#include "gamedata/game_raw_data.h"
#include "gamedata/squad_data.h"
#include "kit/cc_touch_sprite.h"
#include "kit/game_random.h"
#include "kit/sprite_effects.h"
#include "platform/engine/actions_instant.h"
#include "platform/engine/actions_interval.h"
#include "platform/engine/animation.h"
#include "platform/engine/sprite.h"
#include "platform/engine/sprite_frame.h"

namespace {

// The skill records are named after their kinds.
const char* const kSkillNames[EnemySkill_Cnt] = {
    "enemy_skill_rush",          "enemy_skill_heal",      "enemy_skill_strengthen",
    "enemy_skill_recall",        "enemy_skill_archer_shield", "enemy_skill_bomb_shield",
    "enemy_skill_magician_shield", "enemy_skill_tower_stop", "enemy_skill_invisible"};

// Seconds per frame at speed factor 1; effectSkill divides it by speedFactor().
constexpr float kEffectFrameTime = 0.1f;
// Time of the skill picture of an enemy that casts while already dead.
constexpr float kDeadCastTime = 0.15f;
// The skill's reach: a rectangle R wide and 0.65 R high around the caster.
constexpr float kReachHeightShare = 0.65f;
// One recall fills one spawn formation at most, so unitCount never exceeds the slots.
constexpr int kMaxRecalled = SpawnFormation::kSlotCount;
// Heal picture: removed this long after its last frame.
constexpr float kHealLinger = 0.01f;
// Shield icon: up from nothing, shown, then gone while the shield may still run.
constexpr float kIconAppear = 0.01f, kIconGrow = 0.45f, kIconStay = 1.1f, kIconRise = 12.0f;

// Null without an app manager; runSkill then finds no record and does nothing.
const GameRawData* rawData() {
    AppManager* app = AppManager::sharedAppManager();
    return app ? app->gameRawData : nullptr;
}

// Gives an empty list without an app manager. Callers must test for that before they take the
// first frame with at(0).
engine::RefVector<engine::SpriteFrame> frames(const char* pattern, int count) {
    AppManager* app = AppManager::sharedAppManager();
    if (!app) return {};
    return app->getAnimation(pattern, count, 0);
}

// Removes the picture through the battle screen when there is one, else by itself.
engine::FiniteTimeAction* removal(StageSolver* solver) {
    if (solver && solver->owner) return engine::CallFuncN::create(solver->owner, &PlayScene::removeObject);
    return engine::RemoveSelf::create(true);
}

// A kind below 0 or from EnemySkill_Cnt upwards gives an empty name instead of reading outside the
// table.
const char* enemySkillName(int skillKind) {
    if (skillKind < 0 || skillKind >= EnemySkill_Cnt) return "";
    return kSkillNames[skillKind];
}

}  // namespace

// Decides from the record's trigger whether the skill fires in this step. A skill of -1 means the
// enemy has none. A living enemy only starts its cast animation here, while a dead one gets the
// effect within the same call.
void Enemy::checkSkill(float dt) {
    if (!enemyData || enemyData->enemy_skill == -1) return;
    // A death stops the cast or one-shot animation that would have cleared its flag.
    if (alive && (oneShotRunning || casting)) return;
    // Leaving before the switch also stops the clock of a timed skill: time spent exiting or in a
    // portal does not count towards its period.
    if (exiting || inPortal) return;
    const float value = enemyData->enemy_trigger_value;
    bool fire = false;
    switch (enemyData->enemy_trigger) {
        case EnemyTrigger_Hp:
            // Equality counts: a trigger value of 50 fires at exactly 50 hit points.
            if (hitPoints <= value) {
                skillUsed = true;
                fire = true;
            }
            break;
        case EnemyTrigger_Time:
            // A period that is not positive (a damaged record) would fire in every step.
            if (!(value > 0.0f)) break;
            skillTimer += dt;
            if (skillTimer >= value) {
                // Subtracting keeps the overshoot, so the rhythm does not drift: with a period of
                // 5 s, a timer at 5.02 goes on from 0.02. One call fires once at most, even if dt
                // covers several periods.
                skillTimer -= value;
                fire = true;
            }
            break;
        // For this trigger skillTimer is a mark, not a clock: dt is not added, and any value above
        // zero fires.
        case EnemyTrigger_Die:
            // Set by die: the skill fires when the death animation has ended.
            if (skillTimer > 0.0f) {
                skillUsed = true;
                fire = true;
            }
            break;
        default:
            break;
    }
    if (!fire) return;
    if (alive) {
        // Starts animation 2 only. The flags that hold checkSkill back meanwhile are cleared by
        // runSkill.
        runAni(2, 0.0f, 0.0f);
    } else {
        runSkillEffectAni(kDeadCastTime);
        runSkill();
    }
}

// Applies the skill around the caster. Tower stop walks the towers, recall adds new enemies, and
// every other kind goes to the enemies in reach through effectSkill. The two flags are cleared
// ahead of the early returns, so a missing record or solver cannot leave a living enemy blocked in
// checkSkill.
void Enemy::runSkill() {
    oneShotRunning = false;
    casting = false;
    if (!enemyData || enemyData->enemy_skill == -1 || !solver) return;
    const GameRawData* raw = rawData();
    EnemySkillData* skill = raw ? raw->getEnemySkillData(enemySkillName(enemyData->enemy_skill)) : nullptr;
    if (!skill) return;
    // The rate is a share on top of the record's range: 200 with a rate of 0.25 gives a reach of
    // 250, and so a height of 162.5.
    const float reach = static_cast<float>(skill->es_range) * (1.0f + enemyData->enemy_skill_range_addrate);
    const engine::Vec2 centre = getCollideCheckCenter();

    switch (enemyData->enemy_skill) {
        case EnemySkill_TowerStop: {
            const float seconds = skill->es_maintainTime * (1.0f + enemyData->enemy_skill_time_addrate);
            const int taps = recordCount(skill->es_effect_vlaue * (1.0f + enemyData->enemy_skill_value_addrate));
            for (Tower* tower : solver->towerList) {
                // Hero towers are immune.
                if (tower->towerClass < 0 || tower->towerClass > 3) continue;
                // A negative result means out of reach; zero still counts as reached.
                if (solver->checkCrossStopTower(centre.x, centre.y, reach, kReachHeightShare * reach, tower) < 0.0f)
                    continue;
                tower->setStop(this, seconds, taps);
            }
            break;
        }
        case EnemySkill_Recall: {
            const PathData* field = getWaveField();
            // Recalled enemies need a way on from here.
            if (!field || !field->cameFrom.count(cell)) break;
            const float wanted = skill->es_effect_vlaue * (1.0f + enemyData->enemy_skill_value_addrate);
            const int count = std::min(kMaxRecalled, recordCount(wanted));
            // Emptied and sized before the loop, so that the formation describes this recall
            // alone.
            solver->spawnFormation.clear();
            solver->spawnFormation.unitCount = count;
            // A recall kind of -1 in the record stands for skeletons.
            const int recalled = enemyData->enemy_skill_recall_enemy == -1 ? static_cast<int>(enemy_kind_skeleton)
                                                                           : enemyData->enemy_skill_recall_enemy;
            for (int i = 0; i < count; ++i) {
                // Each recalled enemy gets a squad with the caster's goals and road-block mask,
                // and starts in the caster's cell with its goal index, so it heads where the
                // caster was heading. The squad ends with its loop pass; the pointer given to
                // addEnemy is valid only until then.
                SquadData squad;
                squad.goals.assign(goals.begin(), goals.end());
                squad.roadBlockMask = roadBlockMask;
                solver->addEnemy(recalled, -1, static_cast<int>(vlutils::rand() & 7), &squad, cell, goalIndex);
            }
            break;
        }
        default: {
            // A bit mask matched against enemy_type: a mask of 6 reaches types 2 and 4 but not
            // type 1.
            const int reached = skill->es_effect_type;
            for (Enemy* other : solver->enemyList) {
                // A caster is left out of its own skill, except for invisibility, which covers the
                // caster too if its type is in the mask.
                if (other == this && enemyData->enemy_skill != EnemySkill_Invisible) continue;
                if (!other->alive || !other->enemyData || !(other->enemyData->enemy_type & reached)) continue;
                if (solver->checkCrossEnemyRect(centre.x, centre.y, reach, kReachHeightShare * reach, other) < 0.0f)
                    continue;
                // The rates travel beside the record, which stays unchanged for the next caster;
                // effectSkill combines them.
                other->effectSkill(skill, enemyData->enemy_skill_time_addrate,
                                   enemyData->enemy_skill_value_addrate);
            }
            break;
        }
    }
}

// Receives one skill effect. Rush, strengthening, each shield and invisibility are ignored while
// the same effect is on, so a second cast neither prolongs nor raises it; healing works each time.
// The state is set before the picture is made, so an effect holds even if its picture cannot be
// shown.
void Enemy::effectSkill(EnemySkillData* skill, float timeRate, float valueRate) {
    if (!skill) return;
    // Rates add to 1: a record time of 3 s with a rate of 0.5 lasts 4.5 s.
    const float seconds = skill->es_maintainTime * (1.0f + timeRate);
    const float value = skill->es_effect_vlaue * (1.0f + valueRate);
    const float width = getCollideCheckWidth();
    const engine::Vec2 bodyCentre =
        collideRect.origin + engine::Vec2(collideRect.size.width / 2.0f, collideRect.size.height / 2.0f);

    // Adds an endless picture as a child of the enemy's sprite, so it moves along with the enemy.
    // Nothing in the action ends it; the tag is there to find it by. Returns null without a sprite
    // or frames, so callers must check before scaling.
    auto loopPicture = [&](const char* pattern, int count, engine::Vec2 at, int z, int tag) -> engine::Sprite* {
        engine::RefVector<engine::SpriteFrame> list = frames(pattern, count);
        if (!sprite || list.empty()) return nullptr;
        engine::Sprite* picture = engine::Sprite::createWithSpriteFrame(list.at(0));
        // The speed factor is read once, at creation: a factor of 2 gives 0.05 s per frame.
        engine::Animation* loop = engine::Animation::createWithSpriteFrames(list, kEffectFrameTime / speedFactor());
        picture->runAction(engine::RepeatForever::create(engine::Animate::create(loop)));
        picture->setPosition(at);
        sprite->addChild(picture, z, tag);
        return picture;
    };

    switch (skill->kind) {
        case EnemySkill_Rush: {
            if (rush.on) break;
            rush = {true, seconds, value};
            // The z order of -1 draws the picture behind the enemy's own sprite.
            if (engine::Sprite* picture = loopPicture("effect/speedup%d.webp", 4, footOffset, -1, kRushTag)) {
                const float pictureWidth = picture->getContentSize().width;
                // Fits the picture to 80 percent of the collision width: a width of 50 and a
                // picture 100 wide give a scale of 0.4.
                if (pictureWidth > 0.0f) picture->setScale(0.8f * width / pictureWidth);
            }
            break;
        }
        case EnemySkill_Heal: {
            setHeal(value);
            engine::RefVector<engine::SpriteFrame> list = frames("effect/heal%d.webp", 9);
            if (!sprite || list.empty()) break;
            engine::Sprite* picture = engine::Sprite::createWithSpriteFrame(list.at(0));
            engine::Animation* once = engine::Animation::createWithSpriteFrames(list, kEffectFrameTime / speedFactor());
            picture->setPosition(bodyCentre);
            sprite->addChild(picture);
            // Nine frames last 0.9 s at speed factor 1; the picture then removes itself.
            picture->runAction(engine::Sequence::create(engine::Animate::create(once),
                                                        engine::DelayTime::create(kHealLinger), removal(solver)));
            break;
        }
        case EnemySkill_Strengthen: {
            if (strengthen.on) break;
            strengthen = {true, seconds, value};
            if (engine::Sprite* picture = loopPicture("effect/shield%d.webp", 7, bodyCentre, 0, kStrengthenTag)) {
                const engine::Size& size = picture->getContentSize();
                // The axes are scaled separately, so both sides end up as long as the collision
                // width: for a width of 40, a picture of 80 by 100 gets scales 0.5 and 0.4.
                if (size.width > 0.0f && size.height > 0.0f) picture->setScale(width / size.width, width / size.height);
            }
            break;
        }
        case EnemySkill_ArcherShield:
        case EnemySkill_BombShield:
        case EnemySkill_MagicianShield: {
            // A reference, so the writes below reach the member itself. The three shields are
            // separate, and an enemy can carry all of them at once.
            SkillEffect& shield = skill->kind == EnemySkill_ArcherShield ? archerShield
                                  : skill->kind == EnemySkill_BombShield ? bombShield
                                                                          : magicianShield;
            if (shield.on) break;
            shield = {true, seconds, value};
            const char* icon = skill->kind == EnemySkill_ArcherShield ? "effect/damegedown_arrow.webp"
                               : skill->kind == EnemySkill_BombShield ? "effect/damegedown_bomb.webp"
                                                                       : "effect/damegedown_magic.webp";
            const int tag = skill->kind == EnemySkill_ArcherShield ? kArcherShieldTag
                            : skill->kind == EnemySkill_BombShield ? kBombShieldTag
                                                                    : kMagicianShieldTag;
            engine::Sprite* picture = sprite ? engine::Sprite::createWithSpriteFrameName(icon) : nullptr;
            if (!picture) break;
            // Anchored at the middle of its lower edge, the icon grows upwards from a point 12
            // above the sprite's top.
            picture->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
            picture->setPosition(engine::Vec2(bodyCentre.x, sprite->getContentSize().height + kIconRise));
            sprite->addChild(picture, 0, tag);
            // Runs 0.01 + 0.45 + 1.1 = 1.56 s, whatever the shield's own duration, and removes
            // only the icon.
            picture->runAction(engine::Sequence::create(
                engine::ScaleTo::create(kIconAppear, 0.0f), engine::ScaleTo::create(kIconGrow, 1.0f),
                engine::DelayTime::create(kIconStay), removal(solver)));
            break;
        }
        case EnemySkill_Invisible:
            if (invisible) break;
            invisible = true;
            invisibleTime = seconds;
            if (sprite) vlutils::bluralphaSprite(sprite);
            break;
        default:
            // Recall and tower stop act on the battle, not on the enemies they reach.
            break;
    }
}
