#pragma once
// StageSolver: the rules engine of one battle. The battle screen makes one per battle, drives it
// with its timers and forwards the map touches to it. The solver owns the loaded stage, the
// battle state record, the path grid and flow fields, the waves and the live lists of towers,
// enemies, projectiles and player skills; it advances the battle in fixed steps of 1/60 s of
// game time, scaled by the game-speed setting.
//
// Units never leave a live list while it is walked: removal only queues a unit (once), and the
// sweeps after each step unlink it and end it.
//
// Bodies: stage_solver.cpp (construction, flow, driver, removal, statistics, encyclopaedia),
// stage_solver_waves.cpp (waves and spawning), stage_solver_paths.cpp (flow fields and route
// display), stage_solver_collision.cpp (range, hit and area tests), stage_solver_combat.cpp
// (factories and combat services), stage_solver_auto.cpp (auto-play).

#include <cstdint>
#include <list>
#include <string>
#include <utility>
#include <vector>

#include "battle/rules/collision_shapes.h"
#include "battle/rules/ellipse_collision_test.h"
#include "battle/rules/enemy_body_index.h"
#include "battle/rules/enemy_route_display.h"
#include "battle/rules/paht_finder.h"
#include "battle/rules/path_map.h"
#include "battle/rules/square_grid.h"
#include "battle/rules/wave_data.h"
#include "battle/units/enemy_frame_lists.h"
#include "gamedata/hero_skill_data.h"
#include "platform/engine/ref.h"
#include "platform/engine/types.h"

class Bullet;
class BulletData;
class Enemy;
class EnemyData;
class GameData;
class PlayScene;
class Skill;
class StageData;
class Tower;
class TowerBackGroundInfo;
class UVarEncrypt;

namespace Json {
class Value;
}

namespace engine {
class Event;
class Node;
class Touch;
}  // namespace engine

class StageSolver : public engine::Ref {
public:
    static constexpr int kSkillCount = 3;  // fire, meteo, sticky
    static constexpr int kLineCount = 4;   // archer, bomb, magic, slow
    static constexpr int kMaxStepsPerCall = 60;
    static constexpr float kFixedStep = 1.0f / 60.0f;
    static constexpr float kSpeedFactors[2] = {1.0f, 1.5f};

    // Builds the owned objects and runs init; the creator holds the one reference left once the
    // release pool drains.
    explicit StageSolver(PlayScene* owner);
    ~StageSolver() override;

    // --- construction and flow ---------------------------------------------------------------
    bool init();
    // Every battle counter, timer and flag back to a new battle; life, mana, gold, the tier caps,
    // the skill records and the loaded stage stay.
    void initGame();
    void setGame();
    void startGame();
    void pauseGame();
    void resumeGame();
    // Ends the battle once; a second call (an enemy at a goal after the win) changes nothing.
    void endGame(bool won);
    void stopGame();
    void resetGame();
    void continueGame();
    // The fixed-step driver (the screen's 0.02 s battle timer).
    void stageSolverTimer(float dt);
    void onTimer(float dt);
    bool MouseDown(engine::Touch* touch, engine::Event* event, engine::Vec2 point);
    void MouseMove(engine::Touch* touch, engine::Event* event, engine::Vec2 point);
    void MouseUp(engine::Touch* touch, engine::Event* event, engine::Vec2 point);
    void changeTurn(float dt);
    void resetZorder();

    // --- one step, in this order ---------------------------------------------------------------
    void onTimerHero(float dt);
    void stageTimer(float dt);
    void onTimerEnemy(float dt);
    void onTimerTower(float dt);
    void onTimerBullet(float dt);
    void onTimerSkill(float dt);
    void onTimerAuto(float dt);
    void checkEnemy();
    void checkTower();
    void checkBullet();
    void checkSkill();
    // The enemy near a hidden goal that the off-screen warning points at.
    bool checkEnemyPos(Enemy* enemy, const engine::Rect& visible, engine::Vec2* point);

    // --- removal -----------------------------------------------------------------------------
    void removeEnemy(Enemy* enemy);
    void removeTower(Tower* tower);
    void removeBullet(Bullet* bullet);
    void removeSkill(Skill* skill);
    void removeAllEnemy();
    void removeAllTower();
    void removeAllBullet();
    void removeAllSkill();
    // Called by an enemy whose death animation has ended: unlinks it from the dying list.
    void removeDyingEnemy(Enemy* enemy);
    // Clears the target of every live projectile aimed at the enemy (removeEnemy runs it).
    void checkBulletEnemyDie(Enemy* enemy);
    // Makes every projectile of the tower forget it, before the tower is freed (removeTower and
    // removeAllTower run it): a shot in flight never reaches a sold, upgraded or cleared tower.
    void checkBulletTowerDie(Tower* tower);

    // --- queries and small services -----------------------------------------------------------
    bool getGameVip() const;
    void setGameVip(bool on);
    float getHeroBlockRemoveCost() const;
    void setHeroBlockRemoveCost(float cost);
    float getSkillRequiredMana(int i) const;
    float getSkillFullCoolTime(int i) const;
    bool getSkillTimeFull(int i) const;
    bool getSkillManaEnough(int i) const;
    // The same for an amount of mana the caller has already read.
    bool getSkillManaEnough(int i, float mana) const;
    float getDistance(float x1, float y1, float x2, float y2) const;
    void checkGameInfoStageData(int code, float amount, bool save);
    bool manaFullFill(bool* paidInRubies, int* price);
    void checkTowerFirstOpen();
    void refreshEnemyMainTargetInfo();
    void refreshTowerTargetInfo();
    void refreshEnemyMainTargetHpInfo();
    bool checkMonsterPedia(Enemy* enemy);
    void checkEnemyPediaList();
    EnemyData* getEnemyPediaNowData() const;
    void addEnemyPediaRemoveData(EnemyData* data);
    void resetStageData();
    void continueStageData();
    void checkContinueTower();
    const HeroSkillData& getHeroSkillData(int i) const { return heroSkillData[i]; }
    // The three player-skill records copied from the game data and adjusted by the player's
    // skill levels (run by init).
    void setHeroSkillData();

    // --- waves and spawning (stage_solver_waves.cpp) --------------------------------------------
    // Loads the stage's wave entry, applies its mode block, builds the waves, computes the flow
    // fields and marks the towers first opened. False, logged and with no wave, when the entry
    // cannot be read or parsed: such a battle could never end.
    bool loadWaveData();
    static int getLevelKind(const std::string& name);
    void clearWaveList();
    void stageWaveStart(float x, float y);
    WaveData* getNowWaveData() const;
    SquadData* getNowSquadData(PointWave* point) const;
    bool getWaveDataEnd(WaveData* wave) const;
    void resetWaveData(WaveData* wave);
    void resetWaveList();
    void resetUnlimitedWaveList();
    static float getCoolWaveMinTime(float t);
    void test_addEnemy();
    void test_allEnemy();

    // --- flow fields and route display (stage_solver_paths.cpp) ---------------------------------
    engine::Vec2 getNextPoint(const PathData& field, const engine::Vec2& cell) const;
    bool getPassable(const engine::Vec2& cell) const;
    void clearGoalPathDat();
    void setEnemyRoute();
    void showEnemyRoute();
    void refreshEnemyRoute(float dt);
    void hideEnemyRoute();
    void getContWavePathDirCnt(const engine::Vec2& cell, int& up, int& right, int& down, int& left) const;

    // --- range, hit and area tests (stage_solver_collision.cpp) ---------------------------------
    bool checkCrossCircles(float x0, float y0, float wx0, float wy0, float x1, float y1, float wx1, float wy1) const;
    float checkCrossTowerEnemy(Tower* tower, Enemy* enemy) const;
    float checkCrossBuffTower(Tower* buffTower, Tower* tower) const;
    float checkCrossStopTower(float x, float y, float w, float h, Tower* tower) const;
    float checkCrossEnemyGroundExplode(float x, float y, float D, Enemy* enemy) const;
    float checkCrossEnemyRect(float x, float y, float w, float h, Enemy* enemy) const;
    float checkCrossGroundSkill(Skill* skill, engine::Vec2 point) const;
    float checkCrossGroundSkill(Skill* skill, float x, float y) const;

    // --- auto-play (stage_solver_auto.cpp) ------------------------------------------------------
    // Lines in the order auto-play builds them: slow, archer, bomb, magic.
    static constexpr int kAutoLineOrder[kLineCount] = {3, 0, 1, 2};
    void setAuto(bool on);
    // One pass each: build on the free base nearest a spawn point or goal, upgrade the weakest
    // busy tower, cast a skill on the largest group of enemies.
    void chkAutoTowerBuild();
    void chkAutoTowerUp();
    void chkAutoSkill();
    // The ranking orders of the passes; the sorts that use them are stable, so equal keys keep
    // the order of the live lists and a battle repeats.
    static bool towerMinDistAsc(const std::pair<TowerBackGroundInfo*, int>& a,
                                const std::pair<TowerBackGroundInfo*, int>& b);
    static bool towerInfoEnemyCntDes(const std::pair<TowerBackGroundInfo*, int>& a,
                                     const std::pair<TowerBackGroundInfo*, int>& b);
    static bool towerEnemyCntDes(const std::pair<Tower*, int>& a, const std::pair<Tower*, int>& b);
    static bool pointcntDes(const std::pair<engine::Vec2, int>& a, const std::pair<engine::Vec2, int>& b);

    // ---- Combat services and player skills (stage_solver_combat.cpp) --------------------------
    // Declared here so the rules above can call them; the bodies live with the combat services.
    void addTower(int kind, float x, float y, TowerBackGroundInfo* base);
    void showTowerup(Tower* tower);
    void addBullet(float x, float y, Tower* tower, Enemy* enemy, float delay);
    void addEnemy(int kind, int point, int startValue, SquadData* squad, engine::Vec2 cell, int last);
    void addSkill(int index, engine::Vec2 point, float delay);
    // Casts skill 0-2 at the map point; false, with nothing spent, while its cool-down runs or
    // the mana does not cover its cost.
    bool runSkill(int index, engine::Vec2 point);
    void effectBullet(Bullet* bullet, float x, float y, BulletData* data);
    void effecSkill(float x, float y, Skill* skill, bool damage, bool sideEffect);
    void addBulletHitEffect(Enemy* enemy, int towerKind, bool flag);
    void onGoalEnemy(Enemy* enemy);
    void addHeroKillEffect(int value, float x, float y, Tower* tower);
    void addManaEffect();
    void addResourceEffect();
    // ---- end of combat services ---------------------------------------------------------------

    // --- owned objects -----------------------------------------------------------------------
    UVarEncrypt* store = nullptr;  // "HRBLKRMV_CST", "GME_VP"
    EllipseCollisionTest* ellipseTest = nullptr;
    PlayScene* owner = nullptr;  // not owned
    StageData* stageData = nullptr;
    GameData* gameData = nullptr;
    _SquareGrid grid;
    PahtFinder finder;
    HeroSkillData heroSkillData[kSkillCount];  // fire, meteo, sticky, adjusted by the skill levels
    std::list<WaveData*> waveList;             // sorted by No
    PathMap pathMap;
    EnemyRouteDisplay routeDisplay;
    std::list<Enemy*> enemyList;
    // enemyList as one array, in its order: the passes of shots, areas and towers over every
    // enemy walk it rather than the list's scattered nodes. Rebuilt when the solver has
    // changed the list since, at the start of the tower and projectile parts of a step, and
    // when the list's size or ends no longer match (a change made from outside). A pass that
    // may add enemies asks again after each such call: the list only grows at its end then.
    const std::vector<Enemy*>& enemiesInOrder();
    void enemyListChanged() { enemyOrderStale = true; }
    // The positions in enemiesInOrder(), ascending and above `after` (-1 for all), of the
    // enemies `shape` may meet: every enemy the shape's ellipsesSurelyApart test does not reject
    // (see EnemyBodyIndex). Valid until the next call; ask enemiesInOrder() first.
    const std::vector<uint32_t>& enemiesNear(const CollisionEllipse& shape, int after);
    void enemyBodyChanged(const Enemy* enemy) { enemyBodies.bodyChanged(enemy); }
    // Walks the enemies `shape` may meet, in the solver's order: hits(enemy) tests one and
    // answers whether it hit. A hit may move, resize, add or kill enemies, so the walk then goes
    // on over the enemies after that one as they are now (added ones come at the array's end);
    // when nothing changed it goes on over the answer it holds.
    template <class Hits>
    void forEnemiesNear(const CollisionEllipse& shape, Hits hits) {
        const std::vector<Enemy*>& order = enemiesInOrder();
        if (!enemyBodyIndexAnswers()) {
            // Every enemy, as the array stands after each hit.
            for (size_t i = 0; i < order.size(); ++i)
                if (hits(order[i])) enemiesInOrder();
            return;
        }
        const std::vector<uint32_t>* near = &enemiesNear(shape, -1);
        uint64_t stamp = enemiesNearStamp();
        for (size_t k = 0; k < near->size(); ++k) {
            const uint32_t i = (*near)[k];
            if (!hits(order[i])) continue;
            enemiesInOrder();
            if (enemiesNearStillHold(stamp)) continue;
            near = &enemiesNear(shape, static_cast<int>(i));
            stamp = enemiesNearStamp();
            k = static_cast<size_t>(-1);
        }
    }
    // Off: enemiesNear answers every enemy after `after` (the passes then test them all).
    bool useEnemyBodyIndex = true;
    // Below this many enemies enemiesNear answers every one: binning them would cost more than
    // the tests it spares.
    size_t enemyBodyIndexFrom = 128;
    bool enemyBodyIndexAnswers() const { return useEnemyBodyIndex && enemyOrder.size() >= enemyBodyIndexFrom; }
    // Moves whenever enemiesNear answers or the array changes.
    uint64_t enemiesNearStamp() const { return enemiesNearAnswers + enemyBodies.followCount(); }
    // Whether the last answer of enemiesNear, given at `stamp`, still holds: nothing asked
    // since, the array the same, and (for an answer of the index) no body changed.
    bool enemiesNearStillHold(uint64_t stamp) const {
        return stamp == enemiesNearStamp() && !(enemiesNearIndexed && enemyBodies.hasChanges());
    }
    std::list<Enemy*> enemyRemoveList;
    std::list<Enemy*> enemyDieList;
    std::list<Tower*> towerList;
    std::list<Tower*> towerRemoveList;
    std::list<Bullet*> bulletList;
    std::list<Bullet*> bulletRemoveList;
    std::list<Skill*> skillList;
    std::list<Skill*> skillRemoveList;
    std::list<EnemyData*> enemyPediaList;       // met for the first time, waiting to be shown
    std::list<EnemyData*> enemyPediaShownList;
    int enemyPediaShownCnt = 0;

    // --- run flags ---------------------------------------------------------------------------
    uint8_t ended = 0;
    uint8_t won = 0;
    uint8_t touchHeld = 0;
    uint8_t started = 0;
    uint8_t running = 0;

    // --- clock -------------------------------------------------------------------------------
    float fixedStep = kFixedStep;
    float accumulator = 0.0f;
    float manaAccumulator = 0.0f;
    int speedIndex = 0;  // 0 normal, 1 fast

    // --- waves -------------------------------------------------------------------------------
    uint8_t waveStarted = 0;  // the first wave was called
    uint8_t earlyCall = 0;    // an early call waits for the next step
    engine::Vec2 earlyCallPoint;
    uint8_t allWavesSpawned = 0;
    float waveClock = 0.0f;
    int waveTotal = 0;
    int waveCounter = 0;
    int endlessLoopCount = 0;
    uint8_t bossStage = 0;
    uint8_t bossAlive = 0;
    uint8_t bossKilled = 0;
    SpawnFormation spawnFormation;

    // --- mode values -------------------------------------------------------------------------
    int chmode = 0;
    int chmissionidx = 0;
    float hprate = 0.0f;
    int lineTierCap[kLineCount] = {5, 5, 5, 5};
    int lineFirstKind[kLineCount] = {0, 5, 10, 15};
    float heroStoneRemoveTime = 0.0f;

    // --- economy -----------------------------------------------------------------------------
    float manaPerSecond = 0.0f;
    int skillLevel[kSkillCount] = {};
    float skillCoolTimer[kSkillCount] = {};
    int manaRefillCount = 0;
    int continueCount = 0;

    // --- heroes ------------------------------------------------------------------------------
    int heroSlot[3] = {};
    int heroSlot4 = 0;
    int heroBuiltCount[3] = {};
    int stonesRemoving = 0;
    int stonesRemoved = 0;

    // --- results -----------------------------------------------------------------------------
    int64_t score = 0;  // the wave reached when the battle is lost
    int resultStars = 0;
    int resultValue1 = 0;
    int resultValue2 = 0;  // the clear gold the screen awards
    uint8_t resultFlag = 0;

    // --- pictures ----------------------------------------------------------------------------
    EnemyFrameLists enemyFrameLists;  // the frames of each enemy look met in this battle

    // --- selection ---------------------------------------------------------------------------
    Enemy* selectedEnemy = nullptr;
    Tower* selectedTower = nullptr;

    // --- misc --------------------------------------------------------------------------------
    int bulletSerial = 0;
    uint8_t skillArmed = 0;
    int armedSkill = 0;
    int armedSkillValue = 0;
    uint32_t firstOpenBits = 0;  // bit per tower kind opened by this battle
    uint8_t firstOpenCheckOff = 0;

    // --- auto-play ---------------------------------------------------------------------------
    uint8_t autoOn = 0;
    float autoAccumulator = 0.0f;
    uint8_t autoAllBuilt = 0;
    uint8_t autoAllUpgraded = 0;
    int autoLineCursor = 0;

private:
    std::vector<Enemy*> enemyOrder;
    bool enemyOrderStale = true;
    EnemyBodyIndex enemyBodies;
    std::vector<uint32_t> allEnemiesAfter;
    uint64_t enemiesNearAnswers = 0;
    bool enemiesNearIndexed = false;  // the last answer came from the index
    // The hero step's saved maximum mana and the battle's mana as last read, with the revision of
    // the store each came from (0: not read): a store is decoded again only once it was written.
    struct RevisionedAmount {
        uint64_t revision = 0;
        float value = 0.0f;
    };
    RevisionedAmount maxManaRead;
    RevisionedAmount manaRead;
    float savedMaxMana();
    float battleMana();

    void resetBattleCounters();
    void loadHeroSlots();
    void clearEnemyPedia();
    void rewindWave(WaveData& wave);
    void runStep();
    void sweepAll();
    // Waves: the parts of loadWaveData and stageTimer.
    bool buildWaves(const Json::Value& root, int entry, std::vector<int>& masks);
    void applyMode(const Json::Value& mode, int entry, int& start, int& end);
    void payEarlyCallBonus(float bonus);
    void startWave(WaveData* wave, bool calledNow);
    void releaseSquads(WaveData* wave, float dt);
    void rearmWave(WaveData* wave);
    void addTestSquads(bool allKinds);
};
