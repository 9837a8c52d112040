#pragma once
// Skill: the base of the three player-cast skills (fire, meteo, sticky). A reference-counted
// object, not a scene node. Created only by StageSolver::addSkill at the cast point; it falls
// onto (or is dropped on) that point, lands, and applies its effects through
// StageSolver::effecSkill: damage and side effects once at the landing, side effects alone at
// every effect tick while it lasts. When its end animation ends it queues itself for removal,
// and the sweep calls die.
//
// Times are seconds of battle time: every frame time is divided by the battle's game-speed
// factor, so an animation lasts the same battle time at either speed.

#include <list>
#include <map>

#include "gamedata/hero_skill_data.h"
#include "platform/engine/ref.h"
#include "platform/engine/types.h"

class Enemy;
class StageSolver;
struct _SquareGrid;

namespace engine {
class Animation;
class CallFunc;
class Node;
class Sprite;
class SpriteFrame;
}  // namespace engine

class Skill : public engine::Ref {
public:
    Skill();
    // Releases the stored animations and the pictures.
    ~Skill() override;

    void init(int kind, int level, float x, float y, StageSolver* solver, _SquareGrid* grid, engine::Node* groundLayer,
              engine::Node* spriteLayer, float stagger);
    // Removal by the sweep: the pictures (with their pending actions) leave their layers, and
    // the list's reference is released.
    void die();
    // Shows the picture (nothing calls it: the picture shows from set-up).
    void shootEnd();
    // The end of every end animation: queues the skill for removal.
    void aniEndDie();

    // --- virtual operations, in slot order ---------------------------------------------------
    virtual Skill* func() { return this; }
    // The kind's picture at curPos, hidden, on the sprite layer.
    virtual void initSprite();
    virtual void initData() {}
    virtual void initAnimationSprite() {}
    virtual engine::Animation* getAnimation(int key);
    virtual void runAni(int key) { (void)key; }
    virtual void initChildAnimationSprite() {}
    virtual engine::Animation* getChildAnimation(int key);
    virtual void runChildAni(int key) { (void)key; }
    virtual void onTimer(float dt) { (void)dt; }
    // Takes the range marker away.
    virtual void onReachGround();
    virtual engine::Vec2 getCollideCheckCenter();
    virtual float getCollideCheckWidth();

    std::map<int, engine::Animation*> animations;       // of sprite, retained
    std::map<int, engine::Animation*> childAnimations;  // of childSprite, retained
    StageSolver* solver = nullptr;
    _SquareGrid* grid = nullptr;
    engine::Node* spriteLayer = nullptr;
    engine::Node* groundLayer = nullptr;
    engine::Vec3 curPos;
    engine::Vec3 groundPoint;  // where the falling picture lands
    engine::Vec3 targetPoint;  // the cast point: centre of the effect
    engine::Sprite* sprite = nullptr;       // the falling or dropping picture, retained
    engine::Sprite* childSprite = nullptr;  // explosion, burn or puddle, retained
    // Shown until the skill lands. Retained too, so that die never reaches a marker its layer
    // has already let go.
    engine::Sprite* rangeMarker = nullptr;
    HeroSkillData skillRecord;  // copy of the battle's record of this kind
    std::list<Enemy*> hitList;
    int kind = 0;
    int level = 0;
    bool alive = false;
    int fallSpeed = 0;  // whole pixels per second
    engine::Vec2 collideOffset;
    float stagger = 0.0f;  // 0, or 0.5 for the second fire ball of a double cast
    float fallTime = 0.0f;
    float elapsed = 0.0f;
    float tickTimer = 0.0f;
    bool landed = false;

protected:
    // A fall time that is not a positive, finite number of seconds lands the skill in its
    // first step (its fall speed is then 0).
    bool landsAtOnce() const;
    // The whole part of distance / fallTime, 0 when the skill lands at once, at most INT_MAX.
    int wholeFallSpeed(float distance) const;
    // The fall of fire and meteor is over: below the ground point, or the collide centre has
    // reached the cast point.
    bool reachedGround();
    // Fire and meteor: the landing's flags, the marker taken away, the sound, and damage with
    // side effects on every enemy inside the area.
    void landWithImpact(const char* sound);
    // One step of a lasting phase: an effect tick (side effects only) when one is due; true
    // once the skill has lasted its maintain time.
    bool lastingStep(float dt);

    // The battle's game-speed factor, 1.0 or 1.5.
    float speedFactor() const;
    // A sprite of the frame, or an empty sprite when the cache lacks it, so that a missing
    // picture never stops a skill from landing and ending.
    static engine::Sprite* pictureOf(const char* frameName);
    // frames as animation `key` of `map`, `frameSeconds` a frame.
    static void storeAnimation(std::map<int, engine::Animation*>& map, int key,
                               const engine::RefVector<engine::SpriteFrame>& frames, float frameSeconds,
                               bool restoreFrame);
    // The "skill_range" ellipse on the ground layer at the cast point.
    void addRangeMarker();
    // R / width across and R / height x 0.65 down, R being "skill_range".
    void scaleToRange(engine::Node* node, float width, float height) const;
    // Plays `animation` once on `target` at `frameSeconds` of battle time a frame, then runs
    // `then`; without a target or animation, `then` runs at once.
    void playOnce(engine::Sprite* target, engine::Animation* animation, float frameSeconds, engine::CallFunc* then);
    // Plays `animation` on `target` at `frameSeconds` a frame until stopped.
    void playForever(engine::Sprite* target, engine::Animation* animation, float frameSeconds);
    static void releaseAll(std::map<int, engine::Animation*>& map);
};
