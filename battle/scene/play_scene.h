#pragma once
// PlayScene: the screen on which one battle is played. It creates the battle rules
// (StageSolver), drives them by timers, and shows what they report through the notices below.
//
// For now it holds what the battle rules use: the layers and nodes they place units and labels
// on, the ring pop-up, the battle statics set before the switch, and the notices, most of which
// the HUD work fills in later.

#include <list>
#include <string>

#include "app/reward_listener.h"
#include "app/vl_play_game_listener.h"
#include "battle/rules/stage_loader.h"
#include "kit/vl_layer.h"

class Enemy;
class PointWave;
class StageSolver;
class Tower;
class TowerBackGroundInfo;
class TowerConstructPop;
class VLZoomScrollView;

namespace engine {
class Node;
class Scene;
}  // namespace engine

class PlayScene : public VlLayer, public VlPlayGameListener, public RewardListener, public StageLoadView {
public:
    // The battle arguments, set by the stage-select screen just before the switch.
    static int m_gamemode;  // 0 stage, 1 endless, 2 challenge
    static int m_stageIdx;  // 0-24; in the endless mode the endless map 0-4
    static int m_levelIdx;  // 0 easy, 1 normal, 2 hard
    static int challenge_mission_index;
    static int challenge_mission_removeTowerBackCnt;
    static bool stage_hard_unlimited_on;

    // A new engine scene holding a fresh battle screen.
    static engine::Scene* scene();
    static PlayScene* create() { return engine::createAutoreleased<PlayScene>(); }

    PlayScene();
    ~PlayScene() override;

    const char* typeName() const override { return "PlayScene"; }

    // The board's layers and nodes, the ring pop-up and the battle rules (initGame run).
    bool init() override;

    // Loads the stage being played (the statics above): stage and map, decorations, path grid,
    // waves and flow fields, route display; then schedules the 0.02 s battle timer. False, and
    // no battle timer, when the stage, its map or its wave entry cannot be loaded.
    bool stageStart();
    // The 0.02 s battle timer.
    void onBattleTimer(float dt);

    // --- notices of the battle rules ---------------------------------------------------------
    void refreshUI() override;
    virtual void refreshUITick();
    virtual void removeObject(engine::Node* node);
    virtual void hideObject(engine::Node* node);
    virtual void checkTutorMode();
    virtual void checkHeroTowerBuildBackState(float dt);
    virtual void checkHeroTowerBuildBackStateAutoRemove(float dt);
    virtual void setHeroTowerBuildBackState();
    virtual void refresh_waveInfo(float progress, std::list<PointWave*> points);
    virtual void refresh_enemyWarnInfo(bool on, float x, float y);
    virtual void refreshEnemyPediaInfo();
    virtual void lifeReduce(int life);
    // The end-of-battle hook: the result sound, battle state 9 or 10 with the win and changed
    // flags, and a HUD refresh.
    virtual void checkStageEvent();
    virtual void sendSingleAchievement(int id);
    void load_backImg(int background) override;
    void addTowerSprite(int ignored, int x, int y, TowerBackGroundInfo* base) override;
    void addObjectImg(const std::string& name, int start, int count, float secframe, float delaytime, float x, float y,
                      bool over) override;
    virtual void checkTowerSpriteConstructed();
    virtual void showSelectedTargetInfo(Enemy* enemy);
    virtual void showSelectedTargetInfo(Tower* tower);
    virtual void changeSelectedTargetInfo(Enemy* enemy);
    virtual void hideSelectedEnemyInfo();
    virtual void hideSelectedTowertInfo();
    virtual void showEffectLayer(int kind, int sub);

    // --- RewardListener ----------------------------------------------------------------------
    void onChangeState(bool available) override { (void)available; }
    void onReward(int amount) override { (void)amount; }

    // --- what the battle rules use directly --------------------------------------------------
    StageSolver* stageSolver = nullptr;             // owned reference
    TowerConstructPop* towerConstructPop = nullptr;  // owned reference
    VLZoomScrollView* mapView = nullptr;             // the zoomable map view
    engine::Node* mapContainer = nullptr;  // unit positions are in its coordinates
    engine::Node* unitLayer = nullptr;     // towers and enemies
    engine::Node* bulletLayer = nullptr;   // projectiles, the fire and meteor skills' second layer
    engine::Node* groundLayer = nullptr;   // skill range markers and ground effects
    engine::Node* routeLayer = nullptr;    // route arrows
    engine::Node* topLayer = nullptr;      // kill-reward icons
    engine::Node* waveButton = nullptr;    // auto-play calls a wave only while it is visible
    engine::Node* earlyBonusLabel = nullptr;  // each of the two holds one Label child
    engine::Node* waveGoldLabel = nullptr;
    engine::Node* manaDisplay = nullptr;
    engine::Node* goldDisplay = nullptr;
    bool tutorRunning = false;
    int tutorMode = 0;
    int tutorStep = 0;
};
