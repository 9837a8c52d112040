#pragma once
// Skill: the base of the three player-cast skills (fire, meteo, sticky). A reference-counted
// object, not a scene node. Created only by StageSolver::addSkill at the cast point; it applies
// its effects through StageSolver::effecSkill, queues itself for removal when its end animation
// ends, and the sweep calls die.

#include <list>

#include "gamedata/hero_skill_data.h"
#include "platform/engine/ref.h"
#include "platform/engine/types.h"

class Enemy;
class StageSolver;
struct _SquareGrid;

namespace engine {
class Node;
}

class Skill : public engine::Ref {
public:
    Skill();
    ~Skill() override;

    void init(int kind, int level, float x, float y, StageSolver* solver, _SquareGrid* grid, engine::Node* groundLayer,
              engine::Node* spriteLayer, float stagger);
    // Removal by the sweep: releases the list's reference.
    void die();

    // --- virtual operations, in slot order ---------------------------------------------------
    virtual Skill* func() { return this; }
    virtual void initSprite() {}
    virtual void initData() {}
    virtual void initAnimationSprite() {}
    virtual void runAni(int key) { (void)key; }
    virtual void initChildAnimationSprite() {}
    virtual void runChildAni(int key) { (void)key; }
    virtual void onTimer(float dt) { (void)dt; }
    virtual void onReachGround() {}
    virtual engine::Vec2 getCollideCheckCenter() { return engine::Vec2(curPos.x, curPos.y) - collideOffset; }
    virtual float getCollideCheckWidth() { return 10.0f; }

    StageSolver* solver = nullptr;
    _SquareGrid* grid = nullptr;
    engine::Node* spriteLayer = nullptr;
    engine::Node* groundLayer = nullptr;
    engine::Vec3 curPos;
    engine::Vec3 targetPoint;
    HeroSkillData skillRecord;  // copy of the battle's record of this kind
    std::list<Enemy*> hitList;
    int kind = 0;
    int level = 0;
    bool alive = false;
    engine::Vec2 collideOffset;
    float stagger = 0.0f;
    float fallTime = 0.0f;
    float elapsed = 0.0f;
    float tickTimer = 0.0f;
    bool landed = false;
};
