// The unit factories of the battle and the services the units call back for: splash and
// skill-area damage, the hit flash, an enemy leaving through its last goal, the hero kill
// reward, and the casting of the three player skills.
//
// The tower, projectile and skill factories make the class of each kind; the enemy factory still
// makes the unit base and hands it the kind.

#include <algorithm>

#include "app/app_manager.h"
#include "app/save_data.h"
#include "battle/rules/stage_data.h"
#include "battle/rules/stage_solver.h"
#include "battle/rules/tower_back_ground_info.h"
#include "battle/scene/play_scene.h"
#include "battle/scene/tower_construct_pop.h"
#include "battle/units/archer_bullets.h"
#include "battle/units/archer_towers.h"
#include "battle/units/bomb_bullets.h"
#include "battle/units/bomb_towers.h"
#include "battle/units/bullet.h"
#include "battle/units/enemy.h"
#include "battle/units/enemy_boss1.h"
#include "battle/units/enemy_boss2.h"
#include "battle/units/enemy_boss2_1.h"
#include "battle/units/enemy_boss3.h"
#include "battle/units/enemy_boss4.h"
#include "battle/units/enemy_boss5.h"
#include "battle/units/enemy_default.h"
#include "battle/units/flame_bullet.h"
#include "battle/units/force_missile_bullet.h"
#include "battle/units/force_multi_bullet.h"
#include "battle/units/hero_buff_towers.h"
#include "battle/units/hero_bullets.h"
#include "battle/units/hero_force_towers.h"
#include "battle/units/hero_power_shot_towers.h"
#include "battle/units/magic_bullets.h"
#include "battle/units/magic_towers.h"
#include "battle/units/skill.h"
#include "battle/units/skill_fire.h"
#include "battle/units/skill_meteo.h"
#include "battle/units/skill_sticky.h"
#include "battle/units/slow_bullets.h"
#include "battle/units/slow_towers.h"
#include "battle/units/tower.h"
#include "battle/units/warlock_bullet.h"
#include "battle/units/wizard_bullet.h"
#include "gamedata/bullet_data.h"
#include "gamedata/enemy_data.h"
#include "gamedata/enemy_kind.h"
#include "gamedata/game_raw_data.h"
#include "gamedata/squad_data.h"
#include "gamedata/tower_kind.h"
#include "platform/android/log.h"
#include "platform/engine/actions_instant.h"
#include "platform/engine/actions_interval.h"
#include "platform/engine/animation.h"
#include "platform/engine/sprite.h"
#include "platform/engine/sprite_frame.h"

namespace {

// Creates towers, projectiles, enemies and skills, and carries out what they ask for during a
// fight. A factory first refuses bad input, then allocates, initialises and appends to its list,
// so what it adds to a list is already initialised. Player casts enter through runSkill, which
// takes the price and calls addSkill; area damage walks the nearby enemies with a callback that
// tests the overlap and then hurts them. Mana, life and resource live in stageData. The scene
// behind owner is optional: without it units get null layers and the display updates are skipped.
constexpr int kSkillFire = 0;
// These numbers index skillLevel and skillCoolTimer and are also added to kStatisticFireCast, so
// changing their order shifts levels, timers and statistics together.
constexpr int kSkillMeteo = 1;
constexpr int kSkillSticky = 2;
// From this fire level on a cast throws two fire balls.
constexpr int kDoubleFireLevel = 15;
// Passed to addSkill as the delay of the second ball; the first is cast with delay 0.
constexpr float kSecondFireStagger = 0.5f;

constexpr int kAchievementTowersBuilt = 6;
constexpr int kAchievementSkillsCast = 8;
constexpr int kStatisticFireCast = 10;  // meteo and sticky follow: 11, 12

// Time per frame at speed factor 1; addBulletHitEffect divides it by the current factor.
constexpr float kHitFlashFrameTime = 0.05f;
constexpr int kHitFlashFrames = 4;

AppManager* manager() { return AppManager::sharedAppManager(); }

// The class of an enemy kind: a plain enemy unless the kind has a class of its own.
Enemy* newEnemyOfKind(int kind) {
    switch (kind) {
        case enemy_kind_boss_1: return new Enemy_Boss1();
        case enemy_kind_boss_2: return new Enemy_Boss2();
        case enemy_kind_boss_3: return new Enemy_Boss3();
        case enemy_kind_boss_4: return new Enemy_Boss4();
        case enemy_kind_boss_5: return new Enemy_Boss5();
        case enemy_kind_boss_2_1: return new Enemy_Boss2_1();
        default: return new Enemy_Default();
    }
}

// The saved mana maximum, app data (1, 1).
float savedManaMax() {
    AppManager* app = manager();
    // Without a manager or save data the maximum reads as 0.
    return app && app->saveData ? app->saveData->getAppData(SaveData::kMana, 1) : 0.0f;
}

// Frame pattern of the hit flash of projectiles fired by a tower kind, or null for none.
const char* hitFlashPattern(int towerKind) {
    // The %d is left for getAnimation to fill with the frame number. Kinds that reach the default,
    // such as the bomb line, blizzard and hero 7, give null, and addBulletHitEffect then shows
    // nothing.
    switch (towerKind) {
        case tower_kind_archer:
        case tower_kind_bowman:
        case tower_kind_hunter:
        case tower_kind_musket:
        case tower_kind_ranger:
        case tower_kind_hero_4:
        case tower_kind_hero_5:
        case tower_kind_hero_6:
        case tower_kind_hero_8:
        case tower_kind_hero_9:
            return "effect/damage_fx_a%d.webp";
        case tower_kind_magician:
        case tower_kind_mage:
        case tower_kind_sorcerer:
        case tower_kind_warlock:
            return "effect/damage_fx_b%d.webp";
        case tower_kind_cold:
        case tower_kind_ice:
        case tower_kind_frozen:
        case tower_kind_alchemist:
            return "effect/damage_fx_c%d.webp";
        case tower_kind_wizard:
            return "effect/damage_fx_d%d.webp";
        default:
            return nullptr;
    }
}

// A short scale pulse on a HUD display.
void pulse(engine::Node* display) {
    if (!display) return;
    // Grows to 1.1, holds, then returns to 1.0, 0.25 in total. Both scales are absolute, so
    // repeated pulses do not add up, but a display that rests at another scale would end at 1.0.
    display->runAction(engine::Sequence::create(engine::ScaleTo::create(0.1f, 1.1f), engine::DelayTime::create(0.05f),
                                                engine::ScaleTo::create(0.1f, 1.0f)));
}

// Statistic counted when a tower of the kind is built: 1-4 the basic lines, 6 a hero; -1 none.
int towerStatisticLine(int kind) {
    // Kinds outside the table give -1, which addTower takes as nothing to count.
    if (kind < 0 || kind >= tower_kind_cnt) return -1;
    // This must come before the division, which would give 5 or more from kind 20 on.
    if (kind >= tower_kind_hero_1) return 6;
    // Relies on the basic kinds being numbered in blocks of five, one block per line: kind 4 gives
    // 0 + 1 = 1, kind 7 gives 1 + 1 = 2. Inserting a kind inside a block would shift the later
    // ones into the wrong statistic.
    return kind / 5 + 1;
}

// Share of the splash between the edge (0) and the impact point (1) by overlap depth.
float splashFactor(float depth, int range) {
    // Integer division: a range of 101 gives a half of 50, and 1 gives 0, which the next test
    // catches before it could divide by zero.
    const int half = range / 2;
    // An area of range 0 or 1 has no edge to scale by: what it touches takes the full damage.
    if (half <= 0) return 1.0f;
    // With range 100, a depth of 25 gives 25 / 50 = 0.5, and a depth of 50 or more gives 1. The
    // upper clamp matters because a wide enemy body can overlap deeper than half the range.
    return std::clamp(depth / static_cast<float>(half), 0.0f, 1.0f);
}

}  // namespace

// ---- factories ---------------------------------------------------------------------------------

namespace {

// The projectile class of a tower kind; null for the hero kinds, an arrow outside the table.
Bullet* createBullet(int kind) {
    // Only allocates; addBullet must call init before the projectile is used. A new tower kind
    // that shoots needs its own case here, or it fires plain arrows.
    switch (kind) {
        case tower_kind_archer: return new ArcherBullet();
        case tower_kind_bowman: return new BowmanBullet();
        case tower_kind_hunter: return new HunterBullet();
        case tower_kind_musket: return new MusketBullet();
        case tower_kind_ranger: return new RangerBullet();
        case tower_kind_bomb: return new BombBullet();
        case tower_kind_midbomb: return new MidbombBullet();
        case tower_kind_bigbomb: return new BigbombBullet();
        case tower_kind_flame: return new FlameBullet();
        case tower_kind_multibomb: return new MultibombBullet();
        case tower_kind_magician: return new MagicianBullet();
        case tower_kind_mage: return new MageBullet();
        case tower_kind_sorcerer: return new SorcererBullet();
        case tower_kind_wizard: return new WizardBullet();
        case tower_kind_warlock: return new WarlockBullet();
        case tower_kind_cold: return new ColdBullet();
        case tower_kind_ice: return new IceBullet();
        case tower_kind_frozen: return new FrozenBullet();
        case tower_kind_blizzard: return new BlizzardBullet();
        case tower_kind_alchemist: return new AlchemistBullet();
        case tower_kind_hero_4: return new SpecialGageBullet();
        case tower_kind_hero_5: return new SpecialTimeBullet();
        case tower_kind_hero_6: return new SpecialRandomBullet();
        case tower_kind_hero_7: return new ForceMissileBullet();
        case tower_kind_hero_8: return new ForceRapidBullet();
        case tower_kind_hero_9: return new ForceMultiBullet();
        default: break;
    }
    // The buff heroes never shoot.
    if (kind >= tower_kind_hero_1 && kind <= tower_kind_hero_3) return nullptr;
    return new ArcherBullet();
}

// The class of a tower kind; an archer for a kind outside the table.
Tower* createTower(int kind) {
    // Only allocates; position, base and layer come from init in addTower. Since addTower refuses
    // kinds outside the table first, the default is just a fallback on that path.
    switch (kind) {
        case tower_kind_archer: return new Archer();
        case tower_kind_bowman: return new Bowman();
        case tower_kind_hunter: return new Hunter();
        case tower_kind_musket: return new Musket();
        case tower_kind_ranger: return new Ranger();
        case tower_kind_bomb: return new Bomb();
        case tower_kind_midbomb: return new Midbomb();
        case tower_kind_bigbomb: return new Bigbomb();
        case tower_kind_flame: return new Flame();
        case tower_kind_multibomb: return new Multibomb();
        case tower_kind_magician: return new Magician();
        case tower_kind_mage: return new Mage();
        case tower_kind_sorcerer: return new Sorcerer();
        case tower_kind_wizard: return new Wizard();
        case tower_kind_warlock: return new Warlock();
        case tower_kind_cold: return new Cold();
        case tower_kind_ice: return new Ice();
        case tower_kind_frozen: return new Frozen();
        case tower_kind_blizzard: return new Blizzard();
        case tower_kind_alchemist: return new Alchemist();
        case tower_kind_hero_1: return new HeroBuffAttack();
        case tower_kind_hero_2: return new HeroBuffRange();
        case tower_kind_hero_3: return new HeroBuffSpeed();
        case tower_kind_hero_4: return new HeroSpecialGage();
        case tower_kind_hero_5: return new HeroSpecialTime();
        case tower_kind_hero_6: return new HeroSpecialRandom();
        case tower_kind_hero_7: return new HeroForceMissile();
        case tower_kind_hero_8: return new HeroForceRapid();
        case tower_kind_hero_9: return new HeroForceMulti();
        default: return new Archer();
    }
}

}  // namespace

void StageSolver::addTower(int kind, float x, float y, TowerBackGroundInfo* base) {
    // A tower stands on a base; without one there is nowhere to put it.
    if (!base) return;
    // Without its record a tower would fight with nothing; a kind outside the table has none.
    const GameRawData* raw = manager() ? manager()->gameRawData : nullptr;
    // The range test has to stand before the record lookup, because kind indexes kTowerKindNames
    // there.
    if (!raw || kind < 0 || kind >= tower_kind_cnt || !raw->getTowerData(kTowerKindNames[kind])) {
        android::logFormat(android::LogPriority::Error, "main", "no record for tower kind %d: not built", kind);
        return;
    }
    Tower* tower = createTower(kind);
    const int line = towerStatisticLine(kind);
    // Statistic and achievement are reported only after the checks above, so a refused build
    // counts for nothing.
    if (line >= 0) checkGameInfoStageData(line, 1, false);
    if (owner) owner->sendSingleAchievement(kAchievementTowersBuilt);
    // The base goes into init here and gets its pointer back to the tower just below, so the two
    // are linked both ways.
    tower->init(kind, x, y, this, &grid, base, owner ? owner->unitLayer : nullptr);
    base->tower = tower;
    base->built = 1;
    // Listed before the scene is told, so refreshUI and checkTowerSpriteConstructed run with the
    // base occupied and the tower in the list.
    towerList.push_back(tower);
    if (owner) {
        owner->refreshUI();
        owner->checkTowerSpriteConstructed();
    }
}

void StageSolver::showTowerup(Tower* tower) {
    // Any missing link in the chain from tower to pop-up makes the request do nothing.
    if (!tower || !tower->base || !owner || !owner->towerConstructPop) return;
    const int kind = tower->base->kind;
    // The pop-up opens only on a tower base or a hero base; other base kinds are ignored.
    if (kind != TowerBackGroundInfo::kTowerBase && kind != TowerBackGroundInfo::kHeroBase) return;
    owner->towerConstructPop->showTowerConst(tower->base, 1, true);
}

void StageSolver::addBullet(float x, float y, Tower* tower, Enemy* enemy, float delay) {
    // Counted before the checks, so the serial also advances for requests that create no
    // projectile, such as one from a buff hero.
    ++bulletSerial;
    // A projectile copies its tower's damage block, so there is none without a tower.
    if (!tower) return;
    const int kind = tower->kind;
    Bullet* bullet = createBullet(kind);
    // The buff heroes never shoot.
    if (!bullet) return;
    // The kind comes from the tower itself, so class and initialisation cannot disagree. The enemy
    // is passed on unchecked and init has to cope with what the caller gave.
    bullet->init(kind, x, y, this, &grid, tower, enemy, owner ? owner->bulletLayer : nullptr, delay);
    bulletList.push_back(bullet);
}

void StageSolver::addEnemy(int kind, int point, int startValue, SquadData* squad, engine::Vec2 cell, int last) {
    const GameRawData* raw = manager() ? manager()->gameRawData : nullptr;
    // A kind without a record is dropped here, before the boss flags are touched, so a failed
    // request cannot mark a boss as alive.
    if (!raw || !raw->getEnemyData(enemyKindName(kind))) return;
    // Relies on the boss kinds from 1 to 5 being numbered without foreign kinds between them.
    if (kind >= enemy_kind_boss_1 && kind <= enemy_kind_boss_5) {
        // While a boss is marked alive, a further one from this range is dropped. The mark is set
        // only in a boss stage, so elsewhere this does not limit their number.
        if (bossAlive) return;
        if (bossStage) {
            bossAlive = 1;
            bossKilled = 0;
        }
    }
    Enemy* enemy = newEnemyOfKind(kind);
    enemy->init(kind, startValue, this, squad, &grid, &pathMap, owner ? owner->unitLayer : nullptr);
    // Set after init and before start; an enemy without a squad gets an empty mask.
    enemy->roadBlockMask = squad ? squad->roadBlockMask : 0;

    engine::Vec2 start = cell;
    // A point of 0 or more picks an entry of the wave point list and overrides cell; a negative
    // point starts the enemy at cell.
    if (point >= 0) {
        // Stays at the origin when the stage data is missing, the index is past the end of the
        // list or the entry is null.
        start = engine::Vec2(0.0f, 0.0f);
        if (stageData && static_cast<size_t>(point) < stageData->wavePointList.size() &&
            stageData->wavePointList[point])
            start = *stageData->wavePointList[point];
    }
    const float size = stageData ? static_cast<float>(stageData->cellSize) : 0.0f;
    // Start positions are in cells and become map units here: cell (3, 2) with a cell size of 40
    // starts at (120, 80). Without stage data the size is 0 and the enemy starts at the origin.
    enemy->start(start.x * size, start.y * size, last);

    enemyList.push_back(enemy);
    // Follows the append so that whatever reacts to the change finds the new enemy in the list.
    enemyListChanged();
    // The pedia check stands first in the condition, so it runs even without a scene; only the
    // refresh needs owner.
    if (checkMonsterPedia(enemy) && owner) owner->refreshEnemyPediaInfo();
}

void StageSolver::addSkill(int index, engine::Vec2 point, float delay) {
    Skill* skill = nullptr;
    // An unknown index leaves before skillLevel is read or anything is counted.
    switch (index) {
        case kSkillFire: skill = new Skill_Fire(); break;
        case kSkillMeteo: skill = new Skill_Meteo(); break;
        case kSkillSticky: skill = new Skill_Sticky(); break;
        default: return;
    }
    engine::Node* ground = owner ? owner->groundLayer : nullptr;
    // Sticky puts its sprites in the ground layer; fire and meteo put theirs in the bullet layer.
    engine::Node* sprites = index == kSkillSticky ? ground : (owner ? owner->bulletLayer : nullptr);
    skill->init(index, skillLevel[index], point.x, point.y, this, &grid, ground, sprites, delay);
    // Fire is counted in runSkill instead, because a double cast comes through here twice and
    // would count as two. For the others the index is the offset: meteo 10 + 1 = 11, sticky 10 + 2
    // = 12.
    if (index != kSkillFire) {
        checkGameInfoStageData(kStatisticFireCast + index, 1, false);
        if (owner) owner->sendSingleAchievement(kAchievementSkillsCast);
    }
    skillList.push_back(skill);
    if (owner) owner->refreshUI();
}

bool StageSolver::runSkill(int index, engine::Vec2 point) {
    // Disarmed before the checks, so a refused cast also clears the armed state.
    skillArmed = 0;
    // Must precede the calls below, since index is used on the timer and level arrays.
    if (index < 0 || index >= kSkillCount) return false;
    if (!getSkillTimeFull(index)) return false;
    // A cast the mana cannot pay for is refused whole: no mana, no cool-down, no skill.
    if (!stageData || !getSkillManaEnough(index)) return false;
    // Restarts the cool-down. Timer and mana change only once every check has passed.
    skillCoolTimer[index] = 0.0f;
    // Taken once per cast, so the double fire ball costs the same as a single one at that level.
    stageData->setMana(stageData->getMana() - getSkillRequiredMana(index));

    // At level 14 one ball falls; at level 15 two are created at the same point with delays 0 and
    // 0.5.
    if (index == kSkillFire && skillLevel[kSkillFire] >= kDoubleFireLevel) {
        addSkill(kSkillFire, point, 0.0f);
        addSkill(kSkillFire, point, kSecondFireStagger);
    } else {
        addSkill(index, point, 0.0f);
    }
    // One statistic and one achievement step per fire cast, whatever the number of balls.
    if (index == kSkillFire) {
        checkGameInfoStageData(kStatisticFireCast, 1, false);
        if (owner) owner->sendSingleAchievement(kAchievementSkillsCast);
    }
    return true;
}

// ---- combat services ---------------------------------------------------------------------------

void StageSolver::effectBullet(Bullet* bullet, float x, float y, BulletData* data) {
    if (!data) return;
    const int range = data->b_effectrange;
    // A missing bullet is allowed and counts as an ordinary shot.
    const bool heroShot = bullet && bullet->heroShot;
    const CollisionEllipse area = groundEllipse(engine::Vec2(x, y), static_cast<float>(range));
    forEnemiesNear(area, [&](Enemy* enemy) {
        // Quick rejection: only a true answer decides. False merely means the overlap must still
        // be measured below.
        if (ellipsesSurelyApart(area, enemy->getCollideCheckBody())) return false;
        const float depth = checkCrossEnemyGroundExplode(x, y, static_cast<float>(range), enemy);
        // A depth of exactly 0 is a touch and still counts as a hit.
        if (depth < 0.0f) return false;
        const float f = splashFactor(depth, range);
        // The side effects are applied before the main damage, in the same order as in effecSkill.
        if (heroShot) {
            enemy->setSubHeroBulletDamage(data);
        } else {
            enemy->setSubBulletDamage(data);
        }
        // A hit does at least half the damage. With range 100, a depth of 25 gives f = 0.5 and a
        // share of 0.75; a bare touch gives 0.5, and a depth of 50 or more gives 1.
        enemy->setDamage(bullet, data, 0.5f + 0.5f * f);
        return true;
    });
}

void StageSolver::effecSkill(float x, float y, Skill* skill, bool damage, bool sideEffect) {
    if (!skill) return;
    // Comes from the skill's own record, so the area follows the values the skill carries.
    const float range = skill->skillRecord.skill_range;
    const CollisionEllipse area = groundEllipse(engine::Vec2(x, y), range);
    forEnemiesNear(area, [&](Enemy* enemy) {
        if (ellipsesSurelyApart(area, enemy->getCollideCheckBody())) return false;
        // The depth serves only as hit or miss here; unlike a splash, a skill does not weaken
        // towards its edge.
        if (checkCrossEnemyGroundExplode(x, y, range, enemy) < 0.0f) return false;
        // The two flags are independent, so a skill can apply its effect without damage, or the
        // reverse.
        if (sideEffect) enemy->setSubSkillDamage(skill);
        if (damage) enemy->setDamage(skill, &skill->skillRecord, 1.0f);
        return true;
    });
}

void StageSolver::addBulletHitEffect(Enemy* enemy, int towerKind, bool flag) {
    (void)flag;
    const char* pattern = hitFlashPattern(towerKind);
    // The flash becomes a child of the enemy's sprite, so an enemy without one shows none.
    if (!pattern || !enemy || !enemy->sprite || !manager()) return;
    engine::RefVector<engine::SpriteFrame> frames = manager()->getAnimation(pattern, kHitFlashFrames, 1);
    // Every frame missing: nothing to show.
    if (frames.empty()) return;
    engine::Sprite* flash = engine::Sprite::createWithSpriteFrame(frames.at(0));
    if (!flash) return;
    // The clamp keeps the index within the two entries 0 and 1 even if speedIndex is outside them.
    const float speed = kSpeedFactors[std::clamp(speedIndex, 0, 1)];
    // Dividing by the factor keeps the flash in step with the battle: four frames take 0.2 at
    // factor 1 and 0.1 at factor 2.
    engine::Animation* animation = engine::Animation::createWithSpriteFrames(frames, kHitFlashFrameTime / speed);
    const engine::Size& size = enemy->sprite->getContentSize();
    // Measured in the enemy sprite's own space, so this is its middle, and the flash moves along
    // with the enemy.
    flash->setPosition(engine::Vec2(size.width / 2.0f, size.height / 2.0f));
    enemy->sprite->addChild(flash);
    engine::FiniteTimeAction* done = nullptr;
    if (owner) done = engine::CallFuncN::create(owner, &PlayScene::removeObject);
    // Without a scene, or if no callback could be made, the flash removes itself; otherwise it
    // would stay on the enemy after its last frame.
    if (!done) done = engine::RemoveSelf::create(true);
    flash->runAction(engine::Sequence::create(engine::Animate::create(animation), done));
}

void StageSolver::onGoalEnemy(Enemy* enemy) {
    if (!enemy || !stageData) return;
    if (manager()) manager()->playSoundEffect("ENEMY_GOAL");
    // An enemy without data costs no life, but the display is still refreshed below.
    const int heart = enemy->enemyData ? enemy->enemyData->enemy_heart : 0;
    float life = stageData->getLife() - static_cast<float>(heart);
    // Life stops at 0: with 2 left, an enemy worth 5 gives -3, stored and shown as 0.
    if (life <= 0.0f) life = 0.0f;
    stageData->setLife(life);
    if (life <= 0.0f) {
        // Set before endGame so the result is in place when the game closes. Both parts are
        // widened before the addition, so the sum is formed in 64 bits: wave 12 and loop count 30
        // give 42.
        score = static_cast<int64_t>(waveCounter) + static_cast<int64_t>(endlessLoopCount);
        endGame(false);
    }
    if (owner) {
        // Receives the life that is left, not the amount lost.
        owner->lifeReduce(static_cast<int>(life));
        owner->refreshUI();
    }
}

void StageSolver::addHeroKillEffect(int value, float x, float y, Tower* tower) {
    (void)value;
    (void)tower;
    engine::Node* top = owner ? owner->topLayer : nullptr;
    engine::Vec2 world(x, y);
    // The position arrives in map coordinates while the icons hang in the top layer, so it is
    // converted first; otherwise a moved or scaled map would put them in the wrong place.
    if (owner && owner->mapContainer) world = owner->mapContainer->convertToWorldSpace(world);
    const engine::Vec2 startAt(world.x - 10.0f, world.y);

    // Each icon flies to its display and pays its unit when it arrives; an icon that cannot be
    // shown pays at once, so a missing picture never costs the reward.
    auto flyIcon = [&](const char* frame, engine::Vec2 target, void (StageSolver::*pay)()) {
        // Without a top layer no sprite is made, which leads to the immediate payment below.
        engine::Sprite* icon = top ? engine::Sprite::createWithSpriteFrameName(frame) : nullptr;
        if (!icon) {
            (this->*pay)();
            return;
        }
        icon->setPosition(startAt);
        top->addChild(icon);
        // An icon exists only if the top layer was found, and that needs owner, so owner is not
        // null here.
        engine::FiniteTimeAction* done = engine::CallFuncN::create(owner, &PlayScene::removeObject);
        // Rises 35 in 0.2, waits 0.15 and flies 0.7, so the unit is paid after 1.05. The payment
        // stands before the removal, since the icon runs this sequence and must not go first.
        icon->runAction(engine::Sequence::create(engine::MoveBy::create(0.2f, engine::Vec2(0.0f, 35.0f)),
                                                 engine::DelayTime::create(0.15f),
                                                 engine::MoveTo::create(0.7f, target),
                                                 engine::CallFunc::create(this, pay), done));
    };
    // The two icons run and pay independently, so one missing picture does not affect the other
    // reward.
    flyIcon("effect/get_mana.webp", engine::Vec2(75.0f, 54.0f), &StageSolver::addManaEffect);
    flyIcon("effect/get_hammer.webp", engine::Vec2(129.0f, 680.0f), &StageSolver::addResourceEffect);
}

void StageSolver::addManaEffect() {
    if (!stageData) return;
    const float maximum = savedManaMax();
    float mana = stageData->getMana() + 1.0f;
    // The added unit never lifts mana past the saved maximum: 99.5 with a maximum of 100 ends at
    // 100, not 100.5.
    if (mana > maximum) mana = maximum;
    stageData->setMana(mana);
    if (owner) pulse(owner->manaDisplay);
}

void StageSolver::addResourceEffect() {
    if (!stageData) return;
    // Unlike mana, the resource has no upper limit here.
    stageData->setResource(stageData->getResource() + 1.0f);
    if (owner) pulse(owner->goldDisplay);
}
