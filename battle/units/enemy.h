#pragma once
// Enemy: the base of every walking unit of a battle. A reference-counted object, not a scene
// node: it owns a sprite on the battle's unit layer. Created only by StageSolver::addEnemy,
// ticked once per fixed step, queued for removal by itself (killed or off the map); the removal
// sweep moves it to the solver's dying list and calls die(true), and dieEnd releases it.
//
// Bodies: enemy.cpp (set-up, sprite and animations, hit-point bar, states, death, selection,
// queries), enemy_movement.cpp (placement, paths, walking, portals, the exit), enemy_combat.cpp
// (damage, effect slots, the step's slow and poison parts), enemy_skills.cpp (skill triggers,
// casts and effects received).

#include <array>
#include <map>
#include <utility>
#include <vector>

#include "battle/rules/collision_shapes.h"
#include "battle/rules/path_map.h"
#include "kit/cc_touch_sprite.h"
#include "platform/engine/ref.h"
#include "platform/engine/types.h"

class Bullet;
class BulletData;
class EnemyData;
class EnemySkillData;
class EnemySpriteData;
class HeroSkillData;
class Skill;
class SquadData;
class StageSolver;
struct _SquareGrid;

namespace engine {
class Action;
class Animation;
class FiniteTimeAction;
class Node;
class Sprite;
class Touch;
}  // namespace engine

// 0 moving, 1 dying, 2 casting a skill, 3 one-shot "other" animation, 4 entrance.
using Enemy_State = int;

// Orders (score, cell) pairs by their score alone.
bool scoreLower(const std::pair<int, GridCell>& a, const std::pair<int, GridCell>& b);

class Enemy : public engine::Ref {
public:
    // Animation numbers: type x 8 + direction for run (0-7), dead (8-15) and skill (16-23).
    static constexpr int kEntranceFrontAni = 24;
    static constexpr int kEntranceLeftAni = 25;
    static constexpr int kEntranceRightAni = 26;
    static constexpr int kOtherAni = 27;
    static constexpr int kMarkerTag = 1919;
    static constexpr int kLoopActionTag = 30;
    // Sky enemies are drawn above every land enemy of the same foot line.
    static constexpr int kSkyZBonus = 79;

    Enemy();

    void init(int kind, int side, StageSolver* solver, SquadData* squad, _SquareGrid* grid, PathMap* flowFields,
              engine::Node* layer);
    // Places the enemy at pixel (x, y), on the cell of that pixel, in its formation slot, and
    // starts the walk toward goal `goalIndex`.
    void start(float x, float y, int goalIndex);

    // --- virtual operations, in slot order ---------------------------------------------------
    // Deselects itself first, so the info panel never shows a released enemy.
    ~Enemy() override;
    virtual void initSprite();
    virtual void initSpriteHP();
    virtual void initData(int side);
    virtual void idle();
    virtual void runAni(Enemy_State state, float dist, float dt);
    virtual void runSkillEffectAni(float duration) { (void)duration; }
    virtual void die(bool killed);
    // Unlinks the enemy from the dying list, fires an on-death skill and releases the enemy.
    virtual void dieEnd();
    virtual void otherAniEnd();
    virtual void onTimer(float dt);
    virtual void onMove(float dt, float dist);
    virtual void checkSkill(float dt);
    virtual void runSkill();
    virtual void effectSkill(EnemySkillData* skill, float timeRate, float valueRate);
    virtual Enemy* func() = 0;

    // --- combat and enemy skills ---
    // The entry points through which projectiles, splash and player skills reach an enemy; the
    // callers apply the side effects (slow, poison) before the damage. A dead enemy takes none.
    // A projectile hit: defence, strengthen and shield of its damage kind, then x mul (1 for a
    // direct hit, 0.5 to 1 for splash); nothing while invisible.
    virtual void setDamage(Bullet* bullet, BulletData* data, float mul);
    // A player skill: only the skill resistance applies.
    virtual void setDamage(Skill* skill, HeroSkillData* data, float mul);
    // Slow and poison of a tower shot (slot A, with the tower resistances), a hero shot (slot B)
    // and the meteor and sticky skills (slots C and D). A running slow or poison of the slot is
    // neither renewed nor stacked; a poison without a positive interval is not taken.
    virtual void setSubBulletDamage(BulletData* data);
    virtual void setSubHeroBulletDamage(BulletData* data);
    virtual void setSubSkillDamage(Skill* skill);
    // Final damage; the kill (hit points below 1) pays the reward and queues the removal once.
    void setDamage(float damage, float mul);
    // The same for a hero shot, whose kill also pays the hero kill reward.
    void setDamageHeroBullet(Bullet* bullet, float damage, float mul);
    // Hit points up by value, at most the maximum.
    void setHeal(float value);
    // The poison fill and tint while a poison of slot A, B or D runs (the meteor's burn shows none).
    void checkPoisonHpBar();
    // This step's walk: speed x dt less the running slows plus rush, never negative. Runs the
    // slow timers down and shows the slow picture while any slow runs.
    float stepDistance(float dt);
    // Poison ticks, the timers of the skill effects received, then the skill trigger while the
    // skill is not used up.
    void stepEffects(float dt);

    // A skill effect received from a neighbour (or from itself): on for its time; ratio is the
    // extra step share (rush) or the damage reduction (strengthen, shields).
    struct SkillEffect {
        bool on = false;
        float time = 0.0f;
        float ratio = 0.0f;
    };
    SkillEffect rush, strengthen, archerShield, bombShield, magicianShield;
    float invisibleTime = 0.0f;
    // The slow picture was put up for the slows running now (one lookup of it per slow, not per step).
    bool slowPictureShown = false;
    // Tags of the effect pictures on the sprite, and of the poison tint action.
    static constexpr int kRushTag = 6050, kStrengthenTag = 6060, kArcherShieldTag = 6070, kBombShieldTag = 6080,
                         kMagicianShieldTag = 6090, kSlowTag = 6100, kPoisonTintTag = 8989;

private:
    // Hit points down by x (>= 0); true when this was the kill.
    bool takeDamage(float x);
    void addSlowPicture();

public:
    // --- end of combat ---

    // --- hit-point bar -----------------------------------------------------------------------
    // enemy_hp x (1 + the wave's HP rate).
    float maxHitPoints() const;
    // The bar after a change of hit points or the start of a slow or poison.
    void refreshState();

    // --- animations --------------------------------------------------------------------------
    // The animation of that number, or null.
    engine::Animation* getAnimation(int number) const;
    // Keeps (retains) the animation under that number, in place of any earlier one.
    void setAnimation(int number, engine::Animation* animation);
    // The number of the animation the current state and facing show.
    int getAniIndex() const;
    // The facing 0-7 of the current step direction.
    int getCharDir() const;
    engine::Vec2 getDir() const { return stepDir; }
    // The animation played once, then the function; null without the animation.
    engine::FiniteTimeAction* getActionFunc(int number, void (Enemy::*then)());
    // The animation repeated for ever (action tag 30); null without it.
    engine::Action* getAction(int number);
    // 1.0 or 1.5: one-shot animations divide their frame times by it.
    float speedFactor() const;

    // --- selection ---------------------------------------------------------------------------
    bool OnClick_enemy(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    void setMainTarget(bool on);
    // z order int(2048 - foot y), higher for sky enemies.
    void resetZorder();

    // --- movement (enemy_movement.cpp) -------------------------------------------------------
    // Fills the waypoints from `from` to `goal` along the field's came-from links, cutting
    // corners diagonally; false when some link is missing (the goal is then appended as is).
    bool setPath(const _SquareGrid* grid, const GridCell& from, const GridCell& goal, const PathData* field);
    // Begins the next straight segment of the waypoints.
    void checkTurnPoint();
    // The pixel distance between the current cell and the next goal when both are portals,
    // else 0.
    float checkPortalPos();
    // Hides the enemy for distance / speed seconds and moves it on to its next goal.
    void setPortalIn(float distance);
    void protalCheck(float dt);
    void setDirPos() {}
    void clearPathCost();
    // The cheapest neighbour of `at` toward the current goal (see enemy_movement.cpp).
    GridCell getMinCostLoc(const GridCell& from, const GridCell& at, const GridCell& dir, int extra) const;

    // --- queries -----------------------------------------------------------------------------
    // Inline: the hit tests of every shot ask it of every enemy.
    engine::Vec2 getCollideCheckCenter() const;
    float getCollideCheckWidth() const { return collideRect.size.width; }
    float getCollideCheckHeight() const { return collideRect.size.height; }
    // The body the hit and area tests use: the ellipse inscribed in the collision box.
    CollisionEllipse getCollideCheckBody() const {
        return boxEllipse(getCollideCheckCenter(), getCollideCheckWidth(), getCollideCheckHeight());
    }
    // Tells the solver's body index that the body changed: the picture's position or size, or
    // collideRect (whoever sets it calls this). Once told, the index reads the body again before
    // its next answer, so further changes until then need no word (pictures change often).
    void bodyChanged() {
        if (!bodyMarked) markBodyChanged();
    }
    void markBodyChanged();
    // Whether every change of the body is told: the picture is the enemy's own EnemyPicture.
    bool bodyWatched() const { return ownPicture && ownPicture == sprite; }
    // The foot point (cached in basePoint).
    engine::Vec2 getBasePointCenter();
    int getTotalPathIndex() const { return totalPathIndex; }
    int getMaxPathIndex() const { return static_cast<int>(waypoints.size()); }
    int getPathIndex() const { return waypointIndex; }
    bool isLastPathOn() const { return static_cast<int>(goals.size()) == goalIndex + 1; }
    // The goal at the goal index (cached); the cached one once the index is past the end.
    GridCell getGoalPoint();
    // The flow field toward the current goal for this enemy's road-block mask, or null.
    const PathData* getWaveField() const;
    const decltype(PathData::cameFrom)* getWavePath() const;
    const decltype(PathData::cost)* getWaveCost() const;
    // Waypoint i, or `cell` when i is at or past the end.
    GridCell getNectLocation(const GridCell& cell, int i) const;

    // --- pixels of the grid ------------------------------------------------------------------
    int cellSize() const;
    engine::Vec2 cellCentre(const GridCell& c) const;
    // From the foot point to the sprite's position (the sprite is anchored in its middle).
    engine::Vec2 footShift() const;
    GridCell cellOfSpritePosition(const engine::Vec2& position, const engine::Vec2& offset) const;

    // Read by every hit, range and area test of every shot and tower, for every enemy: first and
    // together, so that such a pass touches few cache lines of each enemy.
    CCTouchSprite* sprite = nullptr;  // retained
    EnemyData* enemyData = nullptr;   // not owned
    engine::Rect collideRect;         // in sprite pixels
    bool alive = false;
    bool invisible = false;  // no projectile damage, and towers do not aim at it

    Enemy_State state = 3;
    engine::Vec2 firstStep;  // grid step of the first segment; the frame of the formation
    engine::Vec2 stepDir;    // grid step of the current segment
    int aniIndex = 0;
    // The walking animation number for the step direction and sprite record it was worked out for.
    bool walkAniValid = false;
    engine::Vec2 walkAniStep;
    const EnemySpriteData* walkAniSprite = nullptr;
    int walkAniNumber = 0;
    const EnemySpriteData* spriteData = nullptr;  // not owned
    StageSolver* solver = nullptr;
    _SquareGrid* grid = nullptr;
    engine::Node* layer = nullptr;
    // Seconds per frame by state: 0 run, 1 dead, 2 skill, 4 entrance; 0.1 where the record gives none.
    std::array<float, 5> frameDelays{0.1f, 0.1f, 0.1f, 0.1f, 0.1f};
    int goalIndex = 0;
    std::vector<GridCell> goals;
    GridCell currentGoal;
    GridCell exitCell;
    engine::Vec2 exitStep;
    PathMap* flowFields = nullptr;
    engine::Sprite* hpBarBack = nullptr;
    engine::Sprite* hpBarFill = nullptr;
    engine::Sprite* hpBarPoison = nullptr;
    engine::Vec2 currentOffset;  // formation offset at the segment start, pixels
    engine::Vec2 targetOffset;   // and at its end
    int formationSlot = 0;
    engine::Vec2 baseOffset;  // formation offset in the frame of the first step
    int hitCount = 0;
    float segmentAngle = 0.0f;  // radians, on screen
    engine::Vec2 segmentHeading{1.0f, 0.0f};  // (cos, sin) of the segment angle
    float segmentLength = 0.0f;
    float segmentDistance = 0.0f;  // walked on the current segment
    GridCell segmentEndCell;
    int kind = 0;
    bool exiting = false;
    bool reachedGoal = false;
    float hitPoints = 0.0f;
    float speed = 0.0f;  // pixels per second
    float timeMoving = 0.0f;
    float frameDistanceAccumulator = 0.0f;
    float frameDistance = 3.0f;  // pixels walked per run frame
    int runFrame = 0;
    int runFrameCount = 0;  // of the run animation shown
    int roadBlockMask = 0;
    // Slows and poisons taken, one slot per source: A tower shots, B hero shots, C the meteor,
    // D the sticky skill. A slow runs while its time is > 0, a poison while its poison time is.
    struct EffectSlot {
        float slowRatio = 0.0f;
        float slowTime = 0.0f;
        float poisonDamage = 0.0f;
        float poisonInterval = 0.0f;
        float poisonTime = 0.0f;
        float poisonTick = 0.0f;
    };
    static constexpr int kTowerSlot = 0, kHeroSlot = 1, kMeteorSlot = 2, kStickySlot = 3;
    std::array<EffectSlot, 4> effectSlots{};
    GridCell cell;
    engine::Vec2 segmentEnd;
    bool oneShotRunning = false;  // while this or casting is set the enemy does not walk
    bool casting = false;
    bool hasSkill = false;
    bool skillUsed = false;
    float skillTimer = 0.0f;
    std::vector<GridCell> waypoints;
    int waypointIndex = 0;
    int totalPathIndex = 0;
    bool inPortal = false;
    float portalTime = 0.0f;
    bool skipDeathSkill = false;
    engine::Vec2 basePoint;
    engine::Vec2 footOffset;
    bool mainTarget = false;
    // The enemy's place in the solver's body index (-1 before it is first indexed).
    int bodySlot = -1;
    // Set once a change was told (or the enemy is in no index), cleared when the index reads the body.
    bool bodyMarked = true;
    CCTouchSprite* ownPicture = nullptr;  // the sprite, an EnemyPicture, when the enemy made it
    // The larger members a step does not read, kept behind those it does so that a step over
    // hundreds of enemies touches fewer cache lines of each.
    std::array<int, 8> entranceChoice{};  // per facing: 0 front, 1 left, 2 right
    static constexpr int kAnimationCount = 28;
    std::array<engine::Animation*, kAnimationCount> animations{};  // retained; null where missing
    // The eight grid steps in the order this enemy tries them, turned by the side it was
    // spawned with (0-7), so the enemies of one squad do not all pick the same cells.
    std::array<GridCell, 8> neighbourOrder;
    // Reduction ratios: archer, bomb, magic and slow damage, tower slows and poisons, player
    // skill damage, slows and poisons.
    std::array<float, 9> defenceRatios{};

protected:
    // Shows frame `frame` of the run animation.
    void showRunFrame(engine::Animation* run, int frame);
    // Plays animation `number` once at its delay / speed factor, then `then`.
    bool playOnce(int number, float delay, void (Enemy::*then)());
    void deselect();
    void addEntranceAnimations();
};

inline engine::Vec2 Enemy::getCollideCheckCenter() const {
    const engine::Vec2 half(collideRect.size.width / 2, collideRect.size.height / 2);
    if (!sprite) return collideRect.origin + half;
    const engine::Size& size = sprite->getContentSize();
    return sprite->getPosition() - engine::Vec2(size.width / 2, size.height / 2) + collideRect.origin + half;
}
