#pragma once
// Bullet: the base of every projectile. A reference-counted object, not a scene node: its
// picture goes on the battle's projectile layer. Created only by StageSolver::addBullet, which
// appends it to the live list; it copies the firing tower's damage block at launch, so later
// upgrades and buffs do not change a shot already in the air.
//
// Flight: the launch delay, an arc solved in a frame tilted 30 degrees about the screen's
// horizontal axis up to 0.65 T, then a straight or homing line at constant speed. Hits are
// tested from 0.75 T, after arming; each shot gives up at a fixed multiple of T. It queues
// itself for removal when it ends; the sweep calls die(true), which plays the kind's end
// animation (released when it ends) or releases the projectile at once.

#include <list>

#include "battle/rules/collision_shapes.h"
#include "gamedata/bullet_data.h"
#include "platform/engine/ref.h"
#include "platform/engine/types.h"

class Enemy;
class StageSolver;
class Tower;
struct _SquareGrid;

namespace engine {
class Node;
class Sprite;
}  // namespace engine

class Bullet : public engine::Ref {
public:
    // The planned flight time of a solution that has none (a shot aimed at its own launch
    // point, a range or flight time of 0 in the data): one fixed step.
    static constexpr float kMinFlightTime = 1.0f / 60.0f;
    static constexpr float kStartHeight = 25.0f;

    Bullet();
    // Takes the picture off the board if it is still there and releases it.
    ~Bullet() override;

    void init(int kind, float x, float y, StageSolver* solver, _SquareGrid* grid, Tower* tower, Enemy* enemy,
              engine::Node* layer, float delay);

    // --- virtual operations, in slot order ---------------------------------------------------
    virtual Bullet* func() { return this; }
    // The picture of the kind, hidden until the launch.
    virtual void initSprite();
    // The tilted aim and the ballistic solution.
    virtual void initData();
    // The launch: the picture is shown.
    virtual void shootEnd(float unused);
    // End of life: the end animation when asked for and the shot has one, else dieEnd at once.
    virtual void die(bool withAnimation);
    // Takes the picture off the layer and gives up the projectile's reference.
    virtual void dieEnd();
    virtual void dieAni() { dieEnd(); }
    // One fixed step of flight and hit tests.
    virtual void onTimer(float dt);
    // The hit sound of the kind.
    virtual void onTarget();
    virtual engine::Vec2 getCollideCheckCenter();
    virtual float getCollideCheckWidth();
    virtual float getCollideCheckHeight();
    // Overlap depth of b and e: m - d (0 once the centres are further apart than m), -1
    // without overlap or without an enemy.
    virtual float checkCrossBullet(Bullet* b, Enemy* e);
    // Closeness of b to a ground point: r - d within r = width / 2 + 5, else -1.
    virtual float checkCrossGround(Bullet* b, engine::Vec2 p);
    virtual float checkCrossGround(Bullet* b, float x, float y);
    // Piercing pass: each live enemy that b touches and has not hit yet gets the side effects
    // and the damage, and joins the hit list.
    virtual void checkCrossBulletEnemy(Bullet* b);
    // The firing tower was removed (sale, upgrade, retry): the shot forgets it and everything it
    // holds of it.
    virtual void onTowerRemoved() { tower = nullptr; }
    // The ellipse of b that checkCrossBullet tests against an enemy's body: its picture's box.
    virtual CollisionEllipse hitEllipse(Bullet* b);

    // --- helpers -------------------------------------------------------------------------------
    bool checkEnemyList(Enemy* enemy) const;
    void addEnemyList(Enemy* enemy);
    // Stop a node's actions and hide it / take it off its parent; a null node is ignored.
    static void hideObject(engine::Node* node);
    static void removeObject(engine::Node* node);
    // The battle's game-speed factor (1 or 1.5) that divides frame times.
    float speedFactor() const;
    // The end of an end animation: the picture leaves the layer. The animation's action held
    // the projectile's last reference and lets go of it afterwards.
    void endAnimationDone();

    Tower* tower = nullptr;  // not owned; cleared when the tower is removed
    StageSolver* solver = nullptr;
    _SquareGrid* grid = nullptr;
    engine::Node* layer = nullptr;
    engine::Vec3 startPos;
    engine::Vec3 prevPos;
    engine::Vec3 curPos;
    engine::Vec3 armPoint;
    engine::Vec3 aimPoint;   // in the tilted frame after initData
    engine::Vec3 aimScreen;  // the target's position at launch
    float flightTime = 0.0f;
    bool armed = false;
    engine::Sprite* sprite = nullptr;  // retained
    BulletData data;
    Enemy* target = nullptr;  // not owned; cleared when the enemy is queued for removal
    std::list<Enemy*> hitList;
    int kind = 0;
    int serial = 0;
    bool alive = false;
    bool fired = false;
    int speed = 0;  // pixels per second on the line, whole pixels
    float startHeight = kStartHeight;
    float aimTime = 0.0f;
    engine::Vec3 velocity;  // of the arc, in the tilted frame
    float elapsed = 0.0f;
    float gravity = 0.1f;
    int endAnim = 0;
    float launchDelay = 0.0f;
    bool skillShot = false;
    bool heroShot = false;

protected:
    // The launch delay of one step: false while it still runs (the step ends there); the step
    // that reaches it launches and goes on as the first flight step.
    bool passLaunchDelay(float dt);
    // Moves the shot for flight time e: the arc up to 0.65 T, then the line towards `goal`.
    void fly(float e, float dt, engine::Vec2 goal);
    // The line phase's goal: the target's picture when homing, else the aim point.
    engine::Vec2 lineGoal(bool homing) const;
    // The hit table of an armed shot at flight time e: explode, strike, vanish or fly on.
    void testHits(float e);
    // The three outcomes of the hit table.
    void explode();
    void strike();
    void vanish(bool withEndAnimation);
    // The side effects of a hit on the enemy's tower or hero slots, then the damage.
    void hitEnemy(Enemy* enemy);
    // A flight time usable as a divisor: anything but a positive finite number is one step.
    static float usableFlightTime(float t);
    // The whole part of a speed, kept inside int.
    static int truncatedSpeed(float v);
};
