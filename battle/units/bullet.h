#pragma once
// Bullet: the base of every projectile. A reference-counted object, not a scene node: its
// picture goes on the battle's projectile layer. Created only by StageSolver::addBullet, which
// appends it to the live list; it copies the firing tower's damage block at launch. It queues
// itself for removal when it ends; the sweep calls die(true).

#include <list>

#include "gamedata/bullet_data.h"
#include "platform/engine/ref.h"
#include "platform/engine/types.h"

class Enemy;
class StageSolver;
class Tower;
struct _SquareGrid;

namespace engine {
class Node;
}

class Bullet : public engine::Ref {
public:
    Bullet();
    ~Bullet() override;

    void init(int kind, float x, float y, StageSolver* solver, _SquareGrid* grid, Tower* tower, Enemy* enemy,
              engine::Node* layer, float delay);

    // --- virtual operations, in slot order ---------------------------------------------------
    virtual Bullet* func() { return this; }
    virtual void initSprite() {}
    virtual void initData() {}
    virtual void shootEnd(float unused);
    // End of life; without an end animation the projectile is released at once.
    virtual void die(bool withAnimation);
    virtual void dieEnd();
    virtual void dieAni() { dieEnd(); }
    virtual void onTimer(float dt) { (void)dt; }
    virtual void onTarget() {}
    virtual engine::Vec2 getCollideCheckCenter() { return engine::Vec2(curPos.x, curPos.y); }
    virtual float getCollideCheckWidth() { return 0.0f; }
    virtual float getCollideCheckHeight() { return 0.0f; }

    Tower* tower = nullptr;  // not owned
    StageSolver* solver = nullptr;
    _SquareGrid* grid = nullptr;
    engine::Node* layer = nullptr;
    engine::Vec3 startPos;
    engine::Vec3 curPos;
    BulletData data;
    Enemy* target = nullptr;  // not owned; cleared when the enemy is queued for removal
    std::list<Enemy*> hitList;
    int kind = 0;
    int serial = 0;
    bool alive = false;
    bool fired = false;
    int endAnim = 0;
    float launchDelay = 0.0f;
    bool skillShot = false;
    bool heroShot = false;
};
