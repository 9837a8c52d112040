/*
 * Runs a tower from building through aiming and shooting to removal. init copies the kind's
 * record, raises it by research or hero level and creates the sprites; onTimer then advances one
 * of three states: building, frozen or reloading. A finished reload calls trigger, which gathers
 * the enemies in range, sorts them by the targeting mode and hands shots to the solver. Level
 * rates and buffs both write into the tower's own copy of the bullet record, which the range and
 * reload getters read. init comes first, because ticks and triggers rely on what it sets, and die
 * ends the life that init began.
 */
#include "battle/units/tower.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <utility>

#include "app/app_manager.h"
#include "app/game_definitions.h"
#include "app/save_data.h"
#include "battle/rules/collision_shapes.h"
#include "battle/rules/stage_data.h"
#include "battle/rules/stage_solver.h"
#include "battle/rules/tower_back_ground_info.h"
#include "battle/scene/play_scene.h"
#include "battle/units/enemy.h"
#include "gamedata/enemy_data.h"
#include "gamedata/game_raw_data.h"
#include "gamedata/tower_basic_lv_up_data.h"
#include "gamedata/tower_basic_skill_data.h"
#include "gamedata/tower_hero_lv_up_data.h"
#include "gamedata/tower_kind.h"
#include "kit/game_random.h"
#include "platform/engine/actions_instant.h"
#include "platform/engine/actions_interval.h"
#include "platform/engine/animation.h"
#include "platform/engine/event_listener.h"
#include "platform/engine/sprite.h"
#include "platform/engine/sprite_frame.h"

namespace {

// Frame times are in seconds at normal speed. The effect and freeze times are divided by
// speedFactor() when their animations are made, so a later change of game speed does not reach an
// animation already built.
constexpr float kEffectFrameTime = 0.1f;
constexpr float kStopFrameTime = 0.05f;
constexpr float kShotFrameTime = 0.1f;
constexpr int kStopStartFrames = 7;
constexpr int kStopTouchFrames = 6;
constexpr int kStopBreakFrames = 9;
// These two caster kinds choose their own freeze pictures in setStop; other casters share the
// third set.
constexpr int kBossFourKind = 43;
constexpr int kBossFiveKind = 44;
// The buff effects sit this far below the image position, the aura this high on the image.
constexpr float kBuffEffectDrop = 31.0f;
constexpr float kAuraHeight = 17.0f;
// The first three order the buff effects among the children of anchorSprite, while the aura's
// value orders it among the children of image, so the two groups are not compared with each other.
constexpr int kRangeEffectZ = 11, kSpeedEffectZ = 12, kPowerEffectZ = 13, kAuraZ = 50;
constexpr const char* kBlank = "common/blank.webp";

AppManager* manager() { return AppManager::sharedAppManager(); }
// Null without the app manager, so callers test the result before looking up a record.
const GameRawData* rawData() { return manager() ? manager()->gameRawData : nullptr; }

// The shoot sound of a basic kind.
const char* shootSound(int kind) {
    // Kinds of one family share a sound until the branches that have their own. A kind not listed
    // gives null, which shootStart takes as silence.
    switch (kind) {
        case tower_kind_archer:
        case tower_kind_bowman:
        case tower_kind_hunter:
            return "SHOOT_ARCHER_0_1_2";
        case tower_kind_musket: return "SHOOT_ARCHER_3";
        case tower_kind_ranger: return "SHOOT_ARCHER_4_HERO_7";
        case tower_kind_bomb:
        case tower_kind_midbomb:
        case tower_kind_bigbomb:
            return "SHOOT_BOMB_0_1_2";
        case tower_kind_flame: return "SHOOT_BOMB_3";
        case tower_kind_multibomb: return "SHOOT_BOMB_4";
        case tower_kind_magician:
        case tower_kind_mage:
        case tower_kind_sorcerer:
            return "SHOOT_MAGIC_0_1_2";
        case tower_kind_wizard: return "SHOOT_MAGIC_3";
        case tower_kind_warlock: return "SHOOT_MAGIC_4";
        case tower_kind_cold:
        case tower_kind_ice:
        case tower_kind_frozen:
        case tower_kind_blizzard:
            return "SHOOT_SLOW_0_1_2_3";
        case tower_kind_alchemist: return "SHOOT_SLOW_4";
        default: return nullptr;
    }
}

// A hidden 1 x 1 blank sprite looping the frames `pattern` first..first+count-1.
engine::Sprite* loopingEffect(const char* pattern, int count, float frameTime) {
    // If the blank frame is missing, an empty sprite takes its place, so callers can position and
    // attach the result without a test. Without a manager or frames it stays a blank sprite with
    // no action.
    engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(kBlank);
    if (!sprite) sprite = engine::Sprite::create();
    sprite->setContentSize(engine::Size(1, 1));
    sprite->setVisible(false);
    if (AppManager* app = manager()) {
        engine::RefVector<engine::SpriteFrame> frames = app->getAnimation(pattern, count, 0);
        if (!frames.empty()) {
            engine::Animation* animation = engine::Animation::createWithSpriteFrames(frames, frameTime);
            sprite->runAction(engine::RepeatForever::create(engine::Animate::create(animation)));
        }
    }
    return sprite;
}

// Accepts null because buffEffect is null on a tower without an image, and setBuff switches it
// regardless.
void setShown(engine::Node* node, bool shown) {
    if (node) node->setVisible(shown);
}

// The enemy's position for aiming: its sprite, or its body without one.
engine::Vec2 aimPoint(const Enemy* enemy) {
    if (enemy->sprite) return enemy->sprite->getPosition();
    return enemy->getCollideCheckCenter();
}

using KeyedEnemy = std::pair<int, Enemy*>;

// Both orders compare the key alone. Together with a stable sort this leaves enemies of equal key
// in the order they were gathered, also when sorting downwards, where reversing an ascending
// result would turn the ties round.
bool enemyUpOrder(const KeyedEnemy& a, const KeyedEnemy& b) { return a.first < b.first; }
bool enemyDownOrder(const KeyedEnemy& a, const KeyedEnemy& b) { return b.first < a.first; }

// The lists of one trigger. Every trigger of every tower reuses one set, so a trigger allocates
// nothing once they have grown; a trigger started from within another (none is today) gets
// its own.
struct TriggerLists {
    // primary and primaryDepth run in parallel, as do secondary and secondaryDepth: index i in
    // both belongs to one enemy, so they must be pushed to together.
    std::vector<Enemy*> primary;
    std::vector<Enemy*> secondary;
    std::vector<float> primaryDepth;
    std::vector<float> secondaryDepth;
    std::vector<KeyedEnemy> ordered;
    std::vector<KeyedEnemy> behind;
    bool busy = false;
};

// Holds one set of lists for the length of a trigger. The busy flag is dropped in the destructor,
// so the early returns of trigger free the shared set as well.
class TriggerListsLease {
public:
    // The choice is made before busy is set: a nested lease sees the flag and binds to its own
    // lists. clear() empties the vectors but keeps their capacity, which is what spares later
    // triggers the allocation.
    TriggerListsLease() : lists_(shared_.busy ? own_ : shared_) {
        lists_.busy = true;
        lists_.primary.clear();
        lists_.secondary.clear();
        lists_.primaryDepth.clear();
        lists_.secondaryDepth.clear();
        lists_.ordered.clear();
        lists_.behind.clear();
    }
    ~TriggerListsLease() { lists_.busy = false; }
    // A copy would clear busy on its destruction while the first lease still used the same lists.
    TriggerListsLease(const TriggerListsLease&) = delete;
    TriggerListsLease& operator=(const TriggerListsLease&) = delete;
    TriggerLists& lists() { return lists_; }

private:
    static inline TriggerLists shared_;
    TriggerLists own_;
    // Declared after own_, since members are initialised in declaration order and this reference
    // may bind to own_.
    TriggerLists& lists_;
};

}  // namespace

Tower::Tower() = default;

// Gives back the references the tower took with retain and deletes its data. figure and the buff
// effects were not retained here; their parent sprites hold them.
Tower::~Tower() {
    if (buildSprite) {
        buildSprite->removeFromParentAndCleanup(true);
        buildSprite->release();
    }
    for (auto& [key, animation] : animations) {
        (void)key;
        animation->release();
    }
    animations.clear();
    // Must come before image is released below: image is the parent that keeps figure alive, and
    // after that release the pointer might dangle.
    if (figure) figure->removeFromParentAndCleanup(true);
    if (anchorSprite) {
        anchorSprite->removeFromParentAndCleanup(true);
        anchorSprite->release();
    }
    if (image) image->release();
    delete data;
}

// Only index 1 picks the second factor; another index, or no solver, means the first. Durations
// are divided by this value, so a larger factor shortens them.
float Tower::speedFactor() const {
    if (!solver) return StageSolver::kSpeedFactors[0];
    return StageSolver::kSpeedFactors[solver->speedIndex == 1 ? 1 : 0];
}

void Tower::init(int kind_, float x, float y, StageSolver* solver_, _SquareGrid* grid_, TowerBackGroundInfo* base_,
                 engine::Node* layer_) {
    solver = solver_;
    grid = grid_;
    layer = layer_;
    base = base_;
    imagePos = engine::Vec2(x, y);
    if (base && solver && solver->stageData) {
        const int c = solver->stageData->cellSize;
        // The centre of the base's cell in layer units. With a cell size of 64, column 3 gives 32
        // + 3 * 64 = 224. The half is an integer division, so a size of 65 also adds 32.
        rangeCenter = engine::Vec2(static_cast<float>(c / 2) + base->x * static_cast<float>(c),
                                   static_cast<float>(c / 2) + base->y * static_cast<float>(c));
    }
    active = true;
    built = false;
    kind = kind_;

    delete data;
    data = new TowerData();
    const GameRawData* raw = rawData();
    // An unknown kind leaves the fresh record as its constructor made it. towerClass is read from
    // the record next, so this has to come before the choice of level rule.
    if (raw && kind >= 0 && kind < tower_kind_cnt) data->setData(raw->getTowerData(kTowerKindNames[kind]));
    towerClass = data->t_kind;

    // Reset before the level rules run, because setHeroTowerLvData reads heroLevel to pick its
    // table entry.
    heroLevel = 0;
    burstLeft = 0;
    shotCount = 0;
    skillData = nullptr;
    // Classes 0 to 3 are the basic families, whose level comes from the saved research; other
    // classes use the hero table and this tower's own heroLevel.
    if (towerClass >= 0 && towerClass <= 3) {
        setTowerLvData();
    } else {
        setHeroTowerLvData();
    }
    // Default shot timing, in place before the sprite and data steps below. aniFrames starts at 1
    // because playShotAnimation divides by it.
    aniDuration = releaseDelay = 0.5f;
    aniFrames = 1;
    buildElapsed = 0.0f;
    reloadElapsed = 0.0f;
    targetingMode = 4;

    // An invisible 1 x 1 node at the tower's position that carries the buff effects, so they can
    // show while image is still hidden during building.
    anchorSprite = engine::Sprite::createWithSpriteFrameName(kBlank);
    if (!anchorSprite) anchorSprite = engine::Sprite::create();
    anchorSprite->retain();
    anchorSprite->setContentSize(engine::Size(1, 1));
    anchorSprite->setPosition(imagePos);
    if (layer) layer->addChild(anchorSprite);

    initSprite();
    initAnimationSprite();
    initData();

    const float frameTime = kEffectFrameTime / speedFactor();
    const engine::Size anchorSize = anchorSprite->getContentSize();
    // Positions are in the anchor's own space. Its size is 1 x 1, so this comes to (0.5, 0.5 - 31)
    // = (0.5, -30.5).
    const engine::Vec2 effectPos(anchorSize.width / 2, anchorSize.height / 2 - kBuffEffectDrop);
    rangeEffect = loopingEffect("effect/special_effect_range%02d.webp", 9, frameTime);
    speedEffect = loopingEffect("effect/special_effect_speed%02d.webp", 6, frameTime);
    powerEffect = loopingEffect("effect/special_effect_power%02d.webp", 6, frameTime);
    rangeEffect->setPosition(effectPos);
    speedEffect->setPosition(effectPos);
    powerEffect->setPosition(effectPos);
    anchorSprite->addChild(rangeEffect, kRangeEffectZ);
    anchorSprite->addChild(speedEffect, kSpeedEffectZ);
    anchorSprite->addChild(powerEffect, kPowerEffectZ);
    buffEffect = loopingEffect("effect/special_effect%02d.webp", 19, frameTime);
    if (image) {
        buffEffect->setPosition(engine::Vec2(image->getContentSize().width / 2, kAuraHeight));
        image->addChild(buffEffect, kAuraZ);
    } else {
        // With no image there is no parent for the aura. The pointer is cleared so that setBuff
        // does not reach a sprite nobody holds.
        buffEffect = nullptr;
    }

    // autorelease will later drop one reference; the extra retain leaves one standing for the
    // tower's life in battle, and die() gives it back.
    retain();
    autorelease();
}

// Starts from the stored record rather than the tower's current values, so repeated calls replace
// the last level instead of compounding it. The rates are shares: damage 100 at rate 0.2 becomes
// 120, and a reload of 1.0 at rate 0.25 becomes 0.75. A null table counts as rate 0. level is used
// as an index unchecked, so callers clamp it first.
void Tower::applyLevelRates(const float* attack, const float* range, const float* speed, int level) {
    const GameRawData* raw = rawData();
    const TowerData* stored = raw && kind >= 0 && kind < tower_kind_cnt ? raw->getTowerData(kTowerKindNames[kind]) : nullptr;
    if (!stored || !data) return;
    const BulletData& r = stored->bullet;
    const float attackRate = attack ? attack[level] : 0.0f;
    const float rangeRate = range ? range[level] : 0.0f;
    const float speedRate = speed ? speed[level] : 0.0f;
    data->bullet.b_damage = r.b_damage + r.b_damage * attackRate;
    data->bullet.b_shootrange = r.b_shootrange + r.b_shootrange * rangeRate;
    float reload = r.b_reloadtime - r.b_reloadtime * speedRate;
    // Written as a negation so that a NaN reload is caught too, along with zero and negative ones
    // from a speed rate of 1 or more.
    if (!(reload > 0.0f)) reload = kMinReload;
    data->bullet.b_reloadtime = reload;
}

// Sets the level rates and the family skill from the saved research level. The skill fields are
// cleared first, so a level or record without a skill leaves skillChance at 0 and trigger makes no
// roll.
void Tower::setTowerLvData() {
    skillShots = 0;
    skillChance = 0.0f;
    skillKind = 0;
    skillFired = false;
    skillData = nullptr;
    const GameRawData* raw = rawData();
    const bool basic = towerClass >= 0 && towerClass < kTowerLvUpKindCount;
    const TowerBasicLvUpData* lvUp = raw && basic ? raw->getTowerLvUpData(kTowerLvUpKindNames[towerClass]) : nullptr;
    int level = 0;
    if (basic && manager() && manager()->saveData) {
        const float saved = manager()->saveData->getAppData(SaveData::kUpgradeLevel, towerClass);
        // The save may be damaged or edited: a level outside the tables counts as the nearest end.
        if (saved >= static_cast<float>(kMaxFamilyLevel)) {
            // Clamping is done on the float, before the cast, because converting a float too large
            // for int is undefined. A NaN fails both comparisons and leaves level 0.
            level = kMaxFamilyLevel;
        } else if (saved > 0.0f) {
            level = static_cast<int>(saved);
        }
    }
    if (!lvUp) {
        // Without the research line the tower fights at level 0: no bonus and no skill.
        applyLevelRates(nullptr, nullptr, nullptr, 0);
        return;
    }
    int skill = -1;
    float chance = 0.0f;
    // Tested from the top down, so the highest tier reached replaces the lower ones: level 12
    // takes the level 10 skill and its chance, and level 4 has none.
    if (level >= 15) {
        skill = lvUp->lv_up_lv15;
        chance = lvUp->lv_up_lv15_vlaue;
    } else if (level >= 10) {
        skill = lvUp->lv_up_lv10;
        chance = lvUp->lv_up_lv10_vlaue;
    } else if (level >= 5) {
        skill = lvUp->lv_up_lv5;
        chance = lvUp->lv_up_lv5_vlaue;
    }
    // The index comes from data, so it is checked before it picks a name. Kind, chance and extra
    // shots are set only once the skill record is found, so they do not describe a skill that is
    // missing.
    if (skill >= 0 && skill < tower_basic_skill_cnt && raw) {
        skillData = raw->getTowerSkillData(kTowerSkillKindNames[skill]);
        if (skillData) {
            skillKind = skill;
            skillChance = chance;
            skillShots = static_cast<int>(skillData->t_skill_onwshotcnt);
        }
    }
    applyLevelRates(lvUp->lv_up_attack, lvUp->lv_up_range, lvUp->lv_up_speed, level);
}

// The hero counterpart of setTowerLvData: it sets rates but no family skill, hence the cleared
// skill fields. A raised heroLevel takes effect on the record when this runs again.
void Tower::setHeroTowerLvData() {
    skillShots = 0;
    skillChance = 0.0f;
    skillKind = 0;
    skillFired = false;
    skillData = nullptr;
    const GameRawData* raw = rawData();
    const int hero = kind - tower_kind_hero_1;
    char name[32];
    // The names count from 1: the first hero kind has hero = 0 and reads tower_hero_1, and hero =
    // 8 reads tower_hero_9. Outside 0 to 8 the name is built but not looked up.
    std::snprintf(name, sizeof name, "tower_hero_%d", hero + 1);
    const TowerHeroLvUpData* lvUp = raw && hero >= 0 && hero < 9 ? raw->getHeroTowerLvUpData(name) : nullptr;
    const int level = std::clamp(heroLevel, 0, kMaxHeroLevel);
    if (!lvUp) {
        applyLevelRates(nullptr, nullptr, nullptr, 0);
        return;
    }
    applyLevelRates(lvUp->lv_up_attack, lvUp->lv_up_range, lvUp->lv_up_speed, level);
}

// ---- build -------------------------------------------------------------------------------------

void Tower::initFamilySprites() {
    const char* picture = kind >= 0 && kind < tower_kind_cnt ? g_towerImages[kind] : nullptr;
    image = CCTouchSprite::createWithSpriteFrameName(picture, nullptr, nullptr, this, &Tower::OnClick_tower);
    if (image) {
        image->setPosition(imagePos);
        image->retain();
        // Hidden until constructEnd shows it; buildSprite stands in its place meanwhile.
        image->setVisible(false);
        if (layer) layer->addChild(image);
    }
    buildSprite = engine::Sprite::createWithSpriteFrameName("game/tower_build.webp");
    if (!buildSprite) buildSprite = engine::Sprite::create();
    buildSprite->retain();
    buildSprite->setVisible(false);
    buildSprite->setPosition(imagePos);
    if (layer) layer->addChild(buildSprite);
    gaugeBack = engine::Sprite::createWithSpriteFrameName("game/buield_gage_back.webp");
    if (!gaugeBack) gaugeBack = engine::Sprite::create();
    // Anchored by the middle of its top edge at the bottom of buildSprite, so it hangs below that
    // picture. As a child it is shown and hidden with it.
    gaugeBack->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
    gaugeBack->setPosition(engine::Vec2(buildSprite->getContentSize().width / 2, 0));
    buildSprite->addChild(gaugeBack);
    gaugeFore = engine::Sprite::createWithSpriteFrameName("common/buield_gage_fore.webp");
    if (!gaugeFore) gaugeFore = engine::Sprite::create();
    // Anchored by its left edge, so when constructing() widens the texture rect the bar grows to
    // the right instead of from the middle.
    gaugeFore->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
    gaugeFore->setPosition(engine::Vec2(2, gaugeBack->getContentSize().height / 2 + 1));
    gaugeBack->addChild(gaugeFore);
}

void Tower::constructing() {
    setShown(buildSprite, true);
    if (!gaugeFore || !data) return;
    const float total = data->t_constructTime;
    // The finished share of the build: 1 second of 4 gives 0.25 and a quarter of kGaugeWidth. A
    // build time of zero or less counts as complete, which avoids the division.
    const float p = total > 0.0f ? std::clamp(buildElapsed / total, 0.0f, 1.0f) : 1.0f;
    const engine::Rect& rect = gaugeFore->getTextureRect();
    gaugeFore->setTextureRect(engine::Rect(rect.origin.x, rect.origin.y, kGaugeWidth * p, rect.size.height));
}

void Tower::constructEnd() {
    built = true;
    flipped = 0;
    if (image) {
        image->setVisible(true);
        // A smaller y gives a higher z, so nearer towers cover those behind them. With the centre
        // at y = 224 the order is 2048 - (224 - 17) = 1841.
        image->setLocalZOrder(static_cast<int>(2048.0f - (rangeCenter.y - 17.0f)));
    }
    setShown(buildSprite, false);
    burstLeft = 0;
    shotCount = 0;
}

bool Tower::isBulletExtraSkill() {
    // Asks whether the skill can slow or poison, not whether it fired: trigger calls this before
    // the roll to decide how to split the targets.
    return skillData && (skillData->t_skill_move_reduce > 0.0f || skillData->t_skill_poison > 0.0f);
}

// Takes the tower out of battle. The selection is cleared first so that the solver does not keep a
// pointer to a tower that may be gone. release() must stay last: it may delete this object.
void Tower::die() {
    if (solver && solver->selectedTower == this) {
        solver->selectedTower = nullptr;
        solver->refreshTowerTargetInfo();
    }
    active = false;
    if (image) image->removeFromParentAndCleanup(true);
    if (anchorSprite) anchorSprite->removeFromParentAndCleanup(true);
    release();
}

// ---- tick and triggers ---------------------------------------------------------------------------

float Tower::getReloadThreshold() const {
    if (!data) return kMinReload;
    const float threshold = data->bullet.b_reloadtime - data->bullet.reloadReduction;
    // A speed buff at or above the reload (a damaged record) would fire every step and let the
    // clock grow for ever; the level rule's floor holds here too.
    return threshold >= kMinReload ? threshold : kMinReload;
}

// Drives the three states in order. Building and freezing both return early, so the reload clock
// stands still and goes on from the same value after a freeze. The step that finishes a build or a
// freeze adds nothing to the reload either.
void Tower::onTimer(float dt) {
    if (!active) return;
    if (!built) {
        buildElapsed += dt;
        // Without data the build cannot complete, so a tower without a record does not reach
        // trigger.
        if (data && buildElapsed >= data->t_constructTime) {
            buildElapsed = 0.0f;
            constructEnd();
        } else {
            constructing();
        }
        return;
    }
    if (stopped) {
        stopTimeLeft -= dt;
        if (stopTimeLeft <= 0.0f) setStopEnd();
        return;
    }
    reloadElapsed += dt;
    const float threshold = getReloadThreshold();
    if (reloadElapsed < threshold) return;
    // Subtracting keeps the overshoot, so the average rate does not depend on the step: with a
    // threshold of 0.5, a clock at 0.52 starts the next reload at 0.02. The clock is spent even if
    // trigger finds no enemy.
    reloadElapsed -= threshold;
    // One trigger a step at most: a threshold below the step (only a damaged record gets there)
    // must not leave the surplus to pile up.
    reloadElapsed = std::min(reloadElapsed, threshold);
    // Called after the clock is settled, because trigger may add to reloadElapsed to bring the
    // next shot of a burst forward.
    trigger(threshold);
}

// Picks targets and fires for one reload. A multishot tower fires its shots at once; another fires
// one per trigger and spreads the rest over a burst, with burstLeft and burstTargets carrying the
// state from one trigger to the next. The order matters: gather, roll the skill, settle the burst,
// sort, shoot.
void Tower::trigger(float threshold) {
    shotsFired = 0;
    targetCount = 0;
    if (!data || !solver) return;
    const BulletData& bullet = data->bullet;
    const bool multi = bullet.b_canmultishot == 1;
    // Slowing or poisoning shots should spread: when this holds, enemies already under such an
    // effect go to the back list.
    const bool sideEffects = bullet.b_move_reduce > 0.0f || bullet.b_poison > 0.0f || isBulletExtraSkill();
    // Hero and basic towers keep their effects in separate slots on the enemy, so a hero's slow
    // does not send an enemy to the back for a basic tower.
    const int slot = towerClass == 4 ? Enemy::kHeroSlot : Enemy::kTowerSlot;

    // Gathering, in the solver's order.
    TriggerListsLease lease;
    std::vector<Enemy*>& primary = lease.lists().primary;
    std::vector<Enemy*>& secondary = lease.lists().secondary;
    std::vector<float>& primaryDepth = lease.lists().primaryDepth;
    std::vector<float>& secondaryDepth = lease.lists().secondaryDepth;
    Enemy* mainTarget = nullptr;
    // Most enemies lie far outside the range: only those near it are tested, and those on their
    // bounds first.
    const CollisionEllipse range = groundEllipse(getCollideCheckCenter(), getCollideCheckWidth());
    // Nothing in this pass adds, removes or moves enemies: no enemy counts as a hit.
    auto gather = [&](Enemy* enemy) {
        const int type = enemy->enemyData ? enemy->enemyData->enemy_type : -1;
        // The types are bit masks, and a shared bit makes the enemy a valid target. An enemy
        // without data has type -1, all bits set, and so matches a tower with any bit.
        if ((data->t_type & type) < 1 || enemy->invisible) return false;
        if (ellipsesSurelyApart(range, enemy->getCollideCheckBody())) return false;
        const float depth = solver->checkCrossTowerEnemy(this, enemy);
        if (depth < 0.0f) return false;
        // burstTargets is searched by pointer and not dereferenced, so an entry for an enemy that
        // has since left the field is harmless here. Multishot towers do not record targets.
        const bool seen = !multi && std::find(burstTargets.begin(), burstTargets.end(), enemy) != burstTargets.end();
        bool isSecondary = seen;
        if (sideEffects && towerClass >= 0 && towerClass <= 4) {
            const Enemy::EffectSlot& effects = enemy->effectSlots[static_cast<size_t>(slot)];
            isSecondary = seen || effects.slowTime > 0.0f || effects.poisonTime > 0.0f;
        }
        if (isSecondary) {
            secondary.push_back(enemy);
            secondaryDepth.push_back(depth);
        } else {
            primary.push_back(enemy);
            primaryDepth.push_back(depth);
        }
        ++targetCount;
        // The player's chosen enemy counts only if it passed the type, visibility and range tests
        // above.
        if (enemy == solver->selectedEnemy) mainTarget = enemy;
        return false;
    };
    if (solver->enemyBodyIndexAnswers()) {
        solver->forEnemiesNear(range, gather);
    } else {
        for (Enemy* enemy : solver->enemiesInOrder()) gather(enemy);
    }

    // The family skill roll.
    int w = bullet.b_onwshotcnt;
    skillFired = false;
    if (skillChance > 0.0f) {
        // r runs from 0 to 99, so a chance of 15 succeeds for 0 to 14, about 15 times in 100. The
        // roll is made on every trigger, including those inside a burst.
        const unsigned r = static_cast<unsigned>(vlutils::rand()) % 100u;
        if (static_cast<float>(r) < skillChance) {
            skillFired = true;
            w += skillShots;
        }
    }
    // Enemies in range, limited to the shots available. For a tower without multishot this is only
    // the first input to the burst logic below, which reduces it to 1.
    targetCount = std::min(targetCount, w);

    bool record = false;
    if (!multi) {
        record = true;
        // Fewer enemies than shots still to come. At the start of a burst the count is raised to w
        // so that the full burst is fired anyway, going back to enemies already hit: with 2
        // enemies A and B and w = 3 the targets run A, B, A. A lone enemy is not recorded, as
        // there is nobody to alternate with.
        if (targetCount < w - static_cast<int>(burstTargets.size())) {
            record = targetCount >= 2;
            if (burstTargets.empty()) targetCount = w;
        }
        bool bringForward = false;
        if (burstLeft > 0) {
            targetCount = 1;
            const int before = burstLeft;
            burstLeft -= 1;
            // burstLeft was set on the first shot without counting it off, so 2 here means this is
            // the last one. A burst of 3 runs: set to 3 and shoot, 3 to 2 and shoot, then 2 to 0,
            // shoot and finish.
            if (before >= 3) {
                bringForward = true;
            } else {
                burstLeft = 0;
                burstTargets.clear();
            }
        } else {
            burstTargets.clear();
            burstLeft = targetCount;
            targetCount = 1;
            if (burstLeft >= 2) {
                bringForward = true;
            } else {
                burstLeft = 0;
                burstTargets.clear();
            }
        }
        // Makes the next shot of the burst due after releaseDelay instead of a full reload. With a
        // threshold of 1.0, a delay of 0.5 and factor 1 the clock gains 0.5, so about 0.5 seconds
        // remain.
        if (bringForward) reloadElapsed += threshold - releaseDelay / speedFactor();
    }

    // The branch above leaves 1, so this exit is for multishot towers with nobody in range or no
    // shots to give.
    if (targetCount < 1) {
        shotsFired = 0;
        if (burstLeft == 0) burstTargets.clear();
        return;
    }

    // Ordering: a stable sort of each list by the mode's key, the secondary list behind.
    auto keyed = [this](const std::vector<Enemy*>& enemies, const std::vector<float>& depths,
                        std::vector<KeyedEnemy>& out) {
        out.clear();
        for (size_t i = 0; i < enemies.size(); ++i) {
            Enemy* enemy = enemies[i];
            switch (targetingMode) {
                case 0:
                // Keys are cut to int, so depths of 3.2 and 3.9 tie and keep their gathering
                // order.
                case 1: out.emplace_back(static_cast<int>(depths[i]), enemy); break;
                case 2:
                // Modes 2 and 3 sort by place in the gathering list: 2 takes the earliest first, 3
                // the latest.
                case 3: out.emplace_back(static_cast<int>(i) + 1, enemy); break;
                case 4: out.emplace_back(enemy->getTotalPathIndex(), enemy); break;
                case 5:
                case 6: out.emplace_back(static_cast<int>(enemy->hitPoints), enemy); break;
                // An unknown mode leaves the list empty, and then only the player's chosen enemy
                // can be shot.
                default: return;
            }
        }
        // These modes want the smallest key first; the others, such as 4 with the greatest path
        // index, want the largest.
        const bool ascending = targetingMode == 1 || targetingMode == 2 || targetingMode == 6;
        std::stable_sort(out.begin(), out.end(), ascending ? enemyUpOrder : enemyDownOrder);
    };
    std::vector<KeyedEnemy>& ordered = lease.lists().ordered;
    std::vector<KeyedEnemy>& behind = lease.lists().behind;
    keyed(primary, primaryDepth, ordered);
    keyed(secondary, secondaryDepth, behind);
    // Enemies already affected or already hit in this burst are used only after the fresh ones run
    // out, whatever their key.
    ordered.insert(ordered.end(), behind.begin(), behind.end());

    // One shot: the figure turns to the enemy's quarter, and the bullet starts at that quarter's
    // offset. The solver receives the scaled release delay along with it.
    auto shoot = [&](Enemy* enemy) {
        const engine::Vec2 from = image ? image->getPosition() : imagePos;
        const int dir = shotDirection(from, aimPoint(enemy));
        runAni(dir);
        const float ox = getOffsetX(dir);
        const float oy = getOffsetY(dir);
        shootStart();
        solver->addBullet(from.x + ox, from.y + oy, this, enemy, releaseDelay / speedFactor());
        ++shotsFired;
        if (!multi && record) burstTargets.push_back(enemy);
    };
    // The chosen enemy comes before the sorted order, even when it would stand in the back list.
    if (mainTarget && shotsFired < targetCount) shoot(mainTarget);
    for (const KeyedEnemy& entry : ordered) {
        if (shotsFired >= targetCount) break;
        shoot(entry.second);
    }
    shootEndAll();
    shotsFired = 0;
    // A burst that ended with this trigger may just have recorded its last target; clearing it
    // lets the next burst start with every enemy fresh.
    if (burstLeft == 0) burstTargets.clear();
}

int Tower::shotDirection(engine::Vec2 from, engine::Vec2 to) {
    // atan2 gives -180 to 180 degrees, and negative angles are moved up by 360. An offset of (-10,
    // -10) gives -135, then 225, and 225 / 90 cuts to quarter 2.
    double angle = std::atan2(static_cast<double>(to.y - from.y), static_cast<double>(to.x - from.x)) * 180.0 / std::numbers::pi;
    if (angle < 0.0) angle += 360.0;
    const int dir = static_cast<int>(angle / 90.0);
    // An angle a hair below 0 becomes 360 after the addition: that is still the first quarter.
    return dir >= 0 && dir <= 3 ? dir : 0;
}

// Counts the shot for every kind, then plays a sound for kinds up to the alchemist; later kinds
// are silent here.
void Tower::shootStart() {
    ++shotCount;
    if (kind < 0 || kind > tower_kind_alchemist) return;
    if (const char* sound = shootSound(kind); sound && manager()) manager()->playSoundEffect(sound);
}

// ---- buffs -----------------------------------------------------------------------------------

void Tower::setBuff(int type, float x) {
    if (!data) return;
    BulletData& bullet = data->bullet;
    const bool on = x > 0.0f;
    switch (type) {
        case 1:
            // Computed at the time of the call from the base value, so a later level change does
            // not alter it until setBuff is called again.
            bullet.attackBonus = bullet.b_damage * x;
            setShown(powerEffect, on);
            break;
        case 2:
            bullet.rangeBonus = bullet.b_shootrange * x;
            setShown(rangeEffect, on);
            break;
        case 4:
            bullet.reloadReduction = bullet.b_reloadtime * x;
            setShown(speedEffect, on);
            break;
        default:
            setShown(buffEffect, false);
            return;
    }
    setShown(buffEffect, on);
}

// ---- freeze ----------------------------------------------------------------------------------

engine::Animation* Tower::stopAnimation(const char* part, int count) const {
    if (!manager()) return nullptr;
    char pattern[96];
    // The doubled percent sign leaves a %d in the result for getAnimation to fill: stopEffect 4
    // with "start" gives effect/boss4_tower_attack_start%d.webp.
    std::snprintf(pattern, sizeof pattern, "effect/boss%d_tower_attack_%s%%d.webp", stopEffect, part);
    engine::RefVector<engine::SpriteFrame> frames = manager()->getAnimation(pattern, count, 0);
    if (frames.empty()) return nullptr;
    return engine::Animation::createWithSpriteFrames(frames, kStopFrameTime / speedFactor());
}

// Starts a freeze, or renews the time and taps of one under way. A renewal keeps the running
// picture and the first caster's effect set.
void Tower::setStop(Enemy* caster, float seconds, int taps) {
    if (!stopped) {
        const int casterKind = caster ? caster->kind : -1;
        stopEffect = casterKind == kBossFourKind ? 4 : casterKind == kBossFiveKind ? 5 : 3;
        // A break animation of the last freeze may still run: the new freeze replaces it.
        setStopEndEnd(nullptr);
        engine::Animation* start = stopAnimation("start", kStopStartFrames);
        if (image && start) {
            engine::Sprite* picture = engine::Sprite::createWithSpriteFrameName(kBlank);
            if (!picture) picture = engine::Sprite::create();
            picture->setPosition(engine::Vec2(48, 48));
            image->addChild(picture, kStopEffectZ, kStopEffectTag);
            // The start animation plays once, then setStopStartEnd switches the same sprite to the
            // looping one. The sprite is found again by its tag, so no pointer to it is stored.
            picture->runAction(engine::Sequence::create(engine::Animate::create(start),
                                                        engine::CallFunc::create(this, &Tower::setStopStartEnd)));
        }
    }
    stopTimeLeft = seconds;
    stopped = true;
    stopTapsLeft = taps;
}

// The freeze may have lost its picture before this callback runs, hence the lookup. If the touch
// frames are missing, the sprite stays without an action until the freeze ends.
void Tower::setStopStartEnd() {
    engine::Node* picture = image ? image->getChildByTag(kStopEffectTag) : nullptr;
    if (!picture) return;
    picture->stopAllActions();
    if (engine::Animation* touch = stopAnimation("touch", kStopTouchFrames)) {
        picture->runAction(engine::RepeatForever::create(engine::Animate::create(touch)));
    }
}

// Counts one tap: a freeze set with 3 taps breaks on the third, unless its time runs out first.
void Tower::setStopTouch() {
    if (!stopped) return;
    stopTapsLeft -= 1;
    if (stopTapsLeft <= 0) setStopEnd();
}

// Reached by timeout or by the last tap. The tower is free at once, while the break animation
// plays on and removes its picture when done.
void Tower::setStopEnd() {
    if (stopped) {
        // The picture may be gone (a continue removed it, or its frames were missing): then the
        // freeze just ends.
        engine::Node* picture = image ? image->getChildByTag(kStopEffectTag) : nullptr;
        if (picture) {
            picture->stopAllActions();
            engine::Animation* breakUp = stopAnimation("break", kStopBreakFrames);
            if (breakUp) {
                picture->runAction(engine::Sequence::create(engine::Animate::create(breakUp),
                                                            engine::CallFuncN::create(this, &Tower::setStopEndEnd)));
            } else {
                setStopEndEnd(picture);
            }
        }
    }
    stopped = false;
    stopTimeLeft = 0.0f;
    stopTapsLeft = 0;
}

// Finds the picture by tag and ignores the argument, so setStop can call it with null to clear a
// leftover and an absent picture does no harm.
void Tower::setStopEndEnd(engine::Node* node) {
    (void)node;
    if (!image) return;
    if (engine::Node* picture = image->getChildByTag(kStopEffectTag)) picture->removeFromParentAndCleanup(true);
}

float Tower::getCollideCheckWidth() const {
    if (!data) return 0.0f;
    // The attack range with the range buff: 100 with a bonus of 20 gives 120. trigger builds its
    // range ellipse from this value.
    return data->bullet.b_shootrange + data->bullet.rangeBonus;
}

// ---- touch -----------------------------------------------------------------------------------

bool Tower::OnClick_tower(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside) {
    (void)sender;
    (void)touch;
    (void)tag;
    PlayScene* scene = solver ? solver->owner : nullptr;
    // While the scene's touch listener is disabled the towers ignore touches as well.
    if (scene && scene->getTouchListener() && !scene->getTouchListener()->isEnabled()) return false;
    if (!inside) return false;
    switch (id) {
        case CLICK_EVENT_BEGAN:
            // Touching a tower takes control back from the automatic play, already at the press
            // rather than at the release.
            if (solver && solver->autoOn) {
                solver->setAuto(false);
                if (scene) scene->refreshUI();
            }
            return true;
        case CLICK_EVENT_MOVED:
            return true;
        case CLICK_EVENT_ENDED:
            // A tower still building takes the tap and does nothing. A frozen one spends it on
            // breaking free, so the upgrade menu stays closed until the freeze is over.
            if (!built) return true;
            if (stopped) {
                setStopTouch();
            } else if (solver) {
                solver->showTowerup(this);
                solver->selectedTower = this;
                solver->refreshTowerTargetInfo();
                if (scene && scene->tutorRunning && scene->tutorMode == 1 && scene->tutorStep == 5 && towerClass == 0) {
                    scene->checkTutorMode();
                }
            }
            return true;
        default:
            return false;
    }
}

// ---- animation helpers -----------------------------------------------------------------------

engine::Animation* Tower::getAnimation(int key) const {
    auto found = animations.find(key);
    return found == animations.end() ? nullptr : found->second;
}

engine::Action* Tower::getAction(int key) {
    engine::Animation* animation = getAnimation(key);
    if (!animation) return nullptr;
    engine::Action* action = engine::Animate::create(animation);
    // The tag lets the running shot action be found or stopped by number. getActionFunc sets none.
    action->setTag(kShotActionTag);
    return action;
}

// Like getAction, but followed by `then`, which is optional. Without the animation the result is
// null and `then` does not run either.
engine::Action* Tower::getActionFunc(int key, engine::FiniteTimeAction* then) {
    engine::Animation* animation = getAnimation(key);
    if (!animation) return nullptr;
    if (!then) return engine::Animate::create(animation);
    return engine::Sequence::create(engine::Animate::create(animation), then);
}

void Tower::idle() {
    if (figure) figure->stopAllActions();
}

void Tower::removeObject(engine::Node* node) {
    if (!node) return;
    node->stopAllActions();
    node->removeFromParentAndCleanup(true);
}

void Tower::hideObject(engine::Node* node) {
    if (!node) return;
    node->stopAllActions();
    node->setVisible(false);
}

void Tower::playShotAnimation(int key) {
    engine::Animation* animation = getAnimation(key);
    if (!animation || !figure || aniFrames <= 0) return;
    // Spreads aniDuration over the frames: 0.5 seconds over 5 frames at factor 1 is 0.1 each. It
    // is set on the stored animation at each shot, so a changed game speed shows from the next
    // shot on.
    animation->setDelayPerUnit(aniDuration / static_cast<float>(aniFrames) / speedFactor());
    figure->runAction(engine::Animate::create(animation));
}

// Builds an animation from separately named frames, where makeAnimation uses one numbered pattern.
// Frames not found are left out, which shortens it. The map owns the result, so the caller must
// not release the returned pointer.
engine::Animation* Tower::addFrameAnimation(int key, const char* const* names, int count) {
    engine::RefVector<engine::SpriteFrame> frames;
    char name[128];
    for (int i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name, "tower/%s.webp", names[i]);
        if (manager()) {
            engine::RefVector<engine::SpriteFrame> one = manager()->getAnimation(name, 1, 0);
            for (engine::SpriteFrame* frame : one) frames.pushBack(frame);
        }
    }
    engine::Animation* animation = engine::Animation::createWithSpriteFrames(frames, kShotFrameTime);
    animation->retain();
    // A second animation under the same key replaces the first, whose reference is given back
    // here, as the destructor would no longer find it.
    if (auto found = animations.find(key); found != animations.end()) found->second->release();
    animations[key] = animation;
    return animation;
}

// Returns an animation carrying a reference that the caller owns; placed in an AnimationMap, it is
// given back by releaseAnimations.
engine::Animation* Tower::makeAnimation(const char* pattern, int count, int first, float frameTime, bool restore) {
    engine::RefVector<engine::SpriteFrame> frames;
    if (manager()) frames = manager()->getAnimation(pattern, count, first);
    engine::Animation* animation = engine::Animation::createWithSpriteFrames(frames, frameTime);
    animation->setRestoreOriginalFrame(restore);
    animation->retain();
    return animation;
}

void Tower::releaseAnimations(AnimationMap& map) {
    // The map is emptied afterwards, so a second call does not release the same animations twice.
    for (auto& entry : map) entry.second->release();
    map.clear();
}

engine::Animation* Tower::findAnimation(const AnimationMap& map, int key) {
    auto found = map.find(key);
    return found == map.end() ? nullptr : found->second;
}

// Falls back to an empty sprite for a null or unknown frame name, so callers can use the result
// without a test.
engine::Sprite* Tower::spriteOf(const char* frame) {
    engine::Sprite* sprite = frame ? engine::Sprite::createWithSpriteFrameName(frame) : nullptr;
    return sprite ? sprite : engine::Sprite::create();
}

// The figure starts on the first frame of animation `key`, so that animation must be added before
// this call for the picture to show. A null pos means the middle of image.
void Tower::createFigure(int key, const engine::Vec2* pos, int z) {
    engine::Animation* animation = getAnimation(key);
    engine::Sprite* sprite = nullptr;
    if (animation && !animation->getFrames().empty()) {
        sprite = engine::Sprite::createWithSpriteFrame(animation->getFrames().at(0)->getSpriteFrame());
    }
    if (!sprite) sprite = engine::Sprite::create();
    figure = sprite;
    if (!image) return;
    const engine::Size size = image->getContentSize();
    figure->setPosition(pos ? *pos : engine::Vec2(size.width / 2, size.height / 2));
    // image takes the reference that keeps the figure alive; the tower's own pointer is a plain
    // one.
    image->addChild(figure, z);
}
