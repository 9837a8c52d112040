#pragma once
// Enemy: the base of every walking unit of a battle. A reference-counted object, not a scene
// node: it owns a sprite on the battle's unit layer. Created only by StageSolver::addEnemy,
// ticked once per fixed step, queued for removal by itself (killed or off the map); the removal
// sweep moves it to the solver's dying list and calls die(true), and dieEnd releases it.

#include <array>
#include <map>
#include <vector>

#include "battle/rules/path_map.h"
#include "platform/engine/ref.h"
#include "platform/engine/types.h"

class Bullet;
class BulletData;
class EnemyData;
class HeroSkillData;
class Skill;
class SquadData;
class StageSolver;
struct _SquareGrid;

namespace engine {
class Node;
class Sprite;
}  // namespace engine

// 0 moving, 1 dying, 2 casting a skill, 3 one-shot "other" animation, 4 entrance.
using Enemy_State = int;

class Enemy : public engine::Ref {
public:
    Enemy();
    // Deselects itself first, so the info panel never shows a released enemy.
    ~Enemy() override;

    void init(int kind, int side, StageSolver* solver, SquadData* squad, _SquareGrid* grid, PathMap* flowFields,
              engine::Node* layer);
    // Places the enemy at pixel (x, y), on the cell of that pixel, and starts the walk toward
    // goal `goalIndex`.
    void start(float x, float y, int goalIndex);

    // --- virtual operations, in slot order ---------------------------------------------------
    virtual void initSprite() {}
    virtual void initSpriteHP() {}
    virtual void initData(int side);
    virtual void idle() {}
    virtual void runAni(Enemy_State state, float dist, float dt);
    virtual void runSkillEffectAni(float duration) { (void)duration; }
    // Death: without a death animation the end follows at once.
    virtual void die(bool killed);
    // Unlinks the enemy from the dying list and releases it.
    virtual void dieEnd();
    virtual void otherAniEnd() {}
    virtual void onTimer(float dt) { (void)dt; }
    virtual void onMove(float dt, float dist) {
        (void)dt;
        (void)dist;
    }
    virtual void checkSkill(float dt) { (void)dt; }
    virtual void runSkill() {}
    virtual Enemy* func() { return this; }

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
    // Tags of the effect pictures on the sprite, and of the poison tint action.
    static constexpr int kRushTag = 6050, kStrengthenTag = 6060, kArcherShieldTag = 6070, kBombShieldTag = 6080,
                         kMagicianShieldTag = 6090, kSlowTag = 6100, kPoisonTintTag = 8989;

private:
    // Hit points down by x (>= 0); true when this was the kill.
    bool takeDamage(float x);

public:
    // --- end of combat ---

    // --- queries -----------------------------------------------------------------------------
    engine::Vec2 getCollideCheckCenter() const;
    float getCollideCheckWidth() const { return collideRect.size.width; }
    float getCollideCheckHeight() const { return collideRect.size.height; }
    // The foot point (cached in basePoint).
    engine::Vec2 getBasePointCenter();
    int getTotalPathIndex() const { return totalPathIndex; }
    int getMaxPathIndex() const { return static_cast<int>(waypoints.size()); }
    int getPathIndex() const { return waypointIndex; }
    bool isLastPathOn() const { return static_cast<int>(goals.size()) == goalIndex + 1; }
    void setMainTarget(bool on) { mainTarget = on; }

    Enemy_State state = 3;
    EnemyData* enemyData = nullptr;  // not owned
    StageSolver* solver = nullptr;
    _SquareGrid* grid = nullptr;
    PathMap* flowFields = nullptr;
    engine::Node* layer = nullptr;
    engine::Sprite* sprite = nullptr;  // retained
    int goalIndex = 0;
    std::vector<engine::Vec2> goals;
    int kind = 0;
    bool alive = false;
    bool exiting = false;
    bool reachedGoal = false;
    float hitPoints = 0.0f;
    float speed = 0.0f;
    int roadBlockMask = 0;
    engine::Vec2 cell;
    // The eight grid steps in the order this enemy tries them, turned by the side it was
    // spawned with (0-7), so the enemies of one squad do not all pick the same cells.
    std::array<engine::Vec2, 8> neighbourOrder;
    std::vector<engine::Vec2> waypoints;
    int waypointIndex = 0;
    int totalPathIndex = 0;
    bool inPortal = false;
    bool skipDeathSkill = false;
    bool mainTarget = false;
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
    bool invisible = false;  // no projectile damage, and towers do not aim at it
    engine::Vec2 basePoint;
    engine::Vec2 footOffset;
    engine::Rect collideRect;  // in sprite pixels
};
