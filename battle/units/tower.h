#pragma once
// Tower: the base of every tower kind. A reference-counted object, not a scene node: its
// pictures go on the battle board's unit layer. Created only by StageSolver::addTower, ticked
// once per fixed step by the solver and ended by the removal sweep (die).
//
// The base does the deciding: the build clock and gauge, the family level or hero level
// applied to damage, range and reload, the hero buffs, the freeze by a boss, the targeting and
// the triggers (volleys and bursts) that fire through StageSolver::addBullet, and the taps. The
// kinds fill in the sprites, animations, launch points and timings through the virtual
// operations.

#include <list>
#include <map>
#include <vector>

#include "gamedata/tower_data.h"
#include "kit/cc_touch_sprite.h"
#include "platform/engine/ref.h"
#include "platform/engine/types.h"

class Enemy;
class StageSolver;
class TowerBackGroundInfo;
struct TowerBasicSkillData;
struct _SquareGrid;

namespace engine {
class Action;
class Animation;
class FiniteTimeAction;
class Node;
class Sprite;
class Touch;
}  // namespace engine

class Tower : public engine::Ref {
public:
    // Tag and z of the freeze picture on the tower image.
    static constexpr int kStopEffectTag = 4899;
    static constexpr int kStopEffectZ = 100;
    // Tag of the one-shot action made by getAction.
    static constexpr int kShotActionTag = 30;
    // Width of the build gauge's bar when full.
    static constexpr float kGaugeWidth = 72.0f;
    // The level tables have 16 entries, the hero tables 6.
    static constexpr int kMaxFamilyLevel = 15;
    static constexpr int kMaxHeroLevel = 5;
    // No reload is shorter than this, whatever the level or the speed buff.
    static constexpr float kMinReload = 0.01f;

    Tower();
    ~Tower() override;

    // Stores the battle's objects, copies the kind's record, applies the level, builds the
    // sprites (the kind's operations) and the buff effects; ends with a retain and an
    // autorelease so the solver's list holds the tower.
    void init(int kind, float x, float y, StageSolver* solver, _SquareGrid* grid, TowerBackGroundInfo* base,
              engine::Node* layer);
    // The family research level (basic kinds): skill, damage, range and reload.
    void setTowerLvData();
    // The hero level (hero kinds): damage, range and reload.
    void setHeroTowerLvData();

    // --- virtual operations, in slot order ---------------------------------------------------
    virtual Tower* func() { return this; }
    virtual void initSprite() {}
    virtual void initAnimationSprite() {}
    virtual void initData() {}
    virtual void runAni(int dir) { (void)dir; }
    virtual void constructEnd();
    virtual void constructing();
    virtual bool isBulletExtraSkill();
    // Removal by the sweep: clears the selection, takes the pictures off the board and releases
    // the list's reference.
    virtual void die();
    virtual void onTimer(float dt);
    virtual float getOffsetX(int dir) { (void)dir; return 0.0f; }
    virtual float getOffsetY(int dir) { (void)dir; return 0.0f; }
    virtual void shootStart();
    virtual void shootEndAll() {}

    // --- battle services ---------------------------------------------------------------------
    // Hero buffs: 1 attack, 2 range, 4 speed, each a share x of the base value; a later call of
    // the same type replaces the earlier one, and x = 0 switches it off.
    void setBuff(int type, float x);
    // Freezes the tower for `seconds` or until it is tapped `taps` times; a second freeze while
    // frozen only renews the time and the taps. The caster's kind picks the freeze pictures.
    void setStop(Enemy* caster, float seconds, int taps);
    // One release tap on a frozen tower.
    void setStopTouch();
    // Ends a freeze, playing the break frames when the picture is still there.
    void setStopEnd();
    // Removes the freeze picture; a running freeze goes on.
    void setStopEndEnd(engine::Node* node);
    engine::Vec2 getImageCenter() const { return imagePos; }
    engine::Vec2 getCollideCheckCenter() const { return rangeCenter; }
    // The range width: shoot range plus the range buff.
    float getCollideCheckWidth() const;
    engine::Vec2 getBasePointCenter() const { return engine::Vec2(rangeCenter.x, rangeCenter.y - 17.0f); }
    // The reload threshold: the reload less the speed buff, never below kMinReload.
    float getReloadThreshold() const;
    // The battle's game-speed factor, 1 or 1.5, by which frame times and delays are divided.
    float speedFactor() const;

    // --- animation helpers for the kinds -------------------------------------------------------
    engine::Animation* getAnimation(int key) const;
    engine::Action* getAction(int key);
    engine::Action* getActionFunc(int key, engine::FiniteTimeAction* then);
    void idle();
    void removeObject(engine::Node* node);
    void hideObject(engine::Node* node);
    // Plays animation `key` once on the figure at aniDuration / aniFrames / speed a frame.
    void playShotAnimation(int key);
    // Stores a retained animation of the frames "tower/" + name + ".webp" under `key`.
    engine::Animation* addFrameAnimation(int key, const char* const* names, int count);

    // The click callback of the image.
    bool OnClick_tower(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);

    // Direction 0-3 of a shot from the image towards a point: 0 upper right, 1 upper left,
    // 2 lower left, 3 lower right.
    static int shotDirection(engine::Vec2 from, engine::Vec2 to);

    TowerData* data = nullptr;  // owned copy of the kind's record
    StageSolver* solver = nullptr;
    _SquareGrid* grid = nullptr;
    engine::Node* layer = nullptr;
    engine::Vec2 imagePos;
    engine::Vec2 rangeCenter;
    engine::Sprite* anchorSprite = nullptr;  // parent of the three buff effects
    CCTouchSprite* image = nullptr;  // the picture and touch button (retained), built by the family
    engine::Sprite* figure = nullptr;
    engine::Sprite* buildSprite = nullptr;
    engine::Sprite* gaugeBack = nullptr;
    engine::Sprite* gaugeFore = nullptr;
    engine::Sprite* powerEffect = nullptr;
    engine::Sprite* rangeEffect = nullptr;
    engine::Sprite* speedEffect = nullptr;
    engine::Sprite* buffEffect = nullptr;
    TowerBackGroundInfo* base = nullptr;
    int targetingMode = 4;
    std::map<int, engine::Animation*> animations;  // each retained
    int kind = 0;
    int towerClass = 0;  // 0 archer, 1 bomb, 2 magic, 3 slow, 4 hero
    bool active = false;
    bool built = false;
    int flipped = 0;
    float buildElapsed = 0.0f;
    float reloadElapsed = 0.0f;
    int shotsFired = 0;
    int targetCount = 0;
    int burstLeft = 0;
    int shotCount = 0;
    std::list<Enemy*> burstTargets;
    float aniDuration = 0.5f;
    float releaseDelay = 0.5f;
    int aniFrames = 1;
    int heroLevel = 0;
    bool skillFired = false;
    TowerBasicSkillData* skillData = nullptr;  // not owned
    int skillShots = 0;
    float skillChance = 0.0f;
    int skillKind = 0;
    int stopEffect = 3;  // 3, 4 or 5: whose freeze pictures are shown
    bool stopped = false;
    float stopTimeLeft = 0.0f;
    int stopTapsLeft = 0;

    using AnimationMap = std::map<int, engine::Animation*>;
    // A retained animation of the frames pattern % first .. first + count - 1 (frames the
    // cache lacks are left out); `restore` puts the sprite's own picture back at its end.
    static engine::Animation* makeAnimation(const char* pattern, int count, int first, float frameTime,
                                            bool restore = false);
    static void releaseAnimations(AnimationMap& map);
    static engine::Animation* findAnimation(const AnimationMap& map, int key);
    // A sprite of the frame, or an empty sprite when the cache lacks it.
    static engine::Sprite* spriteOf(const char* frame);
    // The figure: the first frame of animation `key`, on the image at `pos` (the image's centre
    // when pos is null) with z.
    void createFigure(int key, const engine::Vec2* pos, int z);

protected:
    // The family image set: the tower picture as touch button, the scaffold and the gauge.
    void initFamilySprites();
    // One trigger of the reload clock: gathering, skill roll, burst bookkeeping, ordering and
    // the shots.
    void trigger(float threshold);
    // Frames of a freeze set: "effect/boss<set>_tower_attack_<part><i>.webp", i from 0.
    engine::Animation* stopAnimation(const char* part, int count) const;
    void setStopStartEnd();
    // Applies the three level rates of index `level` from the stored record.
    void applyLevelRates(const float* attack, const float* range, const float* speed, int level);
};
