#pragma once
// Tower: the base of every tower kind. A reference-counted object, not a scene node: its
// pictures go on the battle board's unit layer. Created only by StageSolver::addTower, ticked
// once per fixed step by the solver and ended by the removal sweep (die).
//
// The kinds fill in the sprites, animations and timings through the virtual operations; the
// base answers the battle rules' questions (range centre and width, image centre, class).

#include <list>

#include "gamedata/tower_data.h"
#include "platform/engine/ref.h"
#include "platform/engine/types.h"

class CCTouchSprite;
class Enemy;
class StageSolver;
class TowerBackGroundInfo;
struct TowerBasicSkillData;
struct _SquareGrid;

namespace engine {
class Node;
}

class Tower : public engine::Ref {
public:
    Tower();
    ~Tower() override;

    // Stores the battle's objects, copies the kind's record and places the range centre on the
    // base's cell; ends with a retain and an autorelease so the solver's list holds the tower.
    void init(int kind, float x, float y, StageSolver* solver, _SquareGrid* grid, TowerBackGroundInfo* base,
              engine::Node* layer);
    void setTowerLvData();
    void setHeroTowerLvData();

    // --- virtual operations, in slot order ---------------------------------------------------
    virtual Tower* func() { return this; }
    virtual void initSprite() {}
    virtual void initAnimationSprite() {}
    virtual void initData() {}
    virtual void runAni(int dir) { (void)dir; }
    virtual void constructEnd();
    virtual void constructing() {}
    virtual bool isBulletExtraSkill();
    // Removal by the sweep: not active any more; releases the list's reference.
    virtual void die();
    virtual void onTimer(float dt);
    virtual float getOffsetX(int dir) { (void)dir; return 0.0f; }
    virtual float getOffsetY(int dir) { (void)dir; return 0.0f; }
    virtual void shootStart();
    virtual void shootEndAll() {}

    // --- battle services ---------------------------------------------------------------------
    // Freezes the tower for `seconds` or until it is tapped `taps` times; a second freeze while
    // frozen only renews the time and the taps. The caster's kind picks the freeze pictures.
    void setStop(Enemy* caster, float seconds, int taps);
    // Removes the freeze picture; a running freeze goes on.
    void setStopEndEnd(engine::Node* node);
    engine::Vec2 getImageCenter() const { return imagePos; }
    engine::Vec2 getCollideCheckCenter() const { return rangeCenter; }
    // The range width: shoot range plus the range buff.
    float getCollideCheckWidth() const;

    TowerData* data = nullptr;  // owned copy of the kind's record
    StageSolver* solver = nullptr;
    _SquareGrid* grid = nullptr;
    engine::Node* layer = nullptr;
    engine::Vec2 imagePos;
    engine::Vec2 rangeCenter;
    CCTouchSprite* image = nullptr;  // the picture and touch button (retained), built by the family
    TowerBackGroundInfo* base = nullptr;
    int targetingMode = 4;
    int kind = 0;
    int towerClass = 0;  // 0 archer, 1 bomb, 2 magic, 3 slow, 4 hero
    bool active = false;
    bool built = false;
    float buildElapsed = 0.0f;
    float reloadElapsed = 0.0f;
    int shotCount = 0;
    std::list<Enemy*> burstTargets;
    int heroLevel = 0;
    bool skillFired = false;
    TowerBasicSkillData* skillData = nullptr;
    int stopEffect = 3;  // 3, 4 or 5: whose freeze pictures are shown
    bool stopped = false;
    float stopTimeLeft = 0.0f;
    int stopTapsLeft = 0;
};
