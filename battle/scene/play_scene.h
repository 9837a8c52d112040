#pragma once
// PlayScene: the screen on which one battle is played. It creates the battle rules
// (StageSolver), drives them by timers, and shows what they report through the notices below.
//
// The screen runs the battle's course: a 1/60 s check of the battle state's changed flag steps
// the state machine (set up, ready, start effect, playing), pause and resume with the pause
// pop-up, Back, touches, retry and continue, the stage music and the way out. It also holds what
// the battle rules use: the layers and nodes they place units and labels on, the ring pop-up,
// the battle statics set before the switch, and the notices, most of which the HUD work fills
// in later.

#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <vector>

#include "app/reward_listener.h"
#include "app/vl_play_game_listener.h"
#include "battle/rules/stage_loader.h"
#include "kit/cc_touch_sprite.h"
#include "kit/vl_layer.h"

class Enemy;
class GameData;
class PauseLayer;
class PointWave;
class StageData;
class StageSolver;
class Tower;
class TowerBackGroundInfo;
class TowerConstructPop;
class VLZoomScrollView;

class CCTiledSprite;

namespace Json {
class Value;
}

namespace engine {
class ClippingNode;
class Label;
class Node;
class ProgressTimer;
class Scene;
class Sprite;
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

    // The board's layers and nodes, the screen layers, the ring and pause pop-ups and the battle
    // rules (initGame run).
    bool init() override;

    // What the overlay's scene does after init: the battle's own set-up (game data, sides, the
    // state check), the stage loaded, the pop-ups hidden and the labels refreshed. False when
    // the stage cannot be loaded (the screen then shows an empty board).
    bool startBattle();

    // --- course of the battle ----------------------------------------------------------------
    // The rules' new battle: state 0 with the changed flag, the players' sides from the setup.
    void initGame();
    // The 1/60 s check: one state step whenever the changed flag is set.
    void checkGameStateChangeTimer(float dt);
    void checkGameSt();
    // Once, 0.1 s after the start effect: the battle starts.
    void changeGameSt(float dt);
    void hideEffectLayer(float dt = 0.0f);
    // Pauses (the pause pop-up shown) or resumes the battle, as the state allows.
    void setPaues(bool pause);
    void onPause() override;
    void onResume() override;
    void resetGame();
    // Empties the skill layer: what the player's skills left on the map.
    void resetBoard();
    void continueGame();
    // The stage music by mode and stage; empty for a mode outside 0-2.
    static const char* stageMusic(int mode, int stage);

    // The tower-open pop-up: the lowest four newly opened basic kinds, built when shown and
    // emptied when closed.
    void checkTowerOpenPop();
    void createTowerOpenPop();
    void showTowerOpenPop() { showPopLayer(1); }
    void hideTowerOpenPop();
    bool onClick_TowerOpenPopClose(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag,
                                   bool inside);
    bool onClick_TowerOpenPopOk(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);

    // The monster book (0) or the tower-open pop-up (1) over a paused battle.
    void showPopLayer(int which);
    void hidePopLayer();

    // Ways out of the battle.
    // The menu, or the story scene when a cleared stage's story is due.
    void goToMenu(bool unused);
    void goToChallengeStage();
    // The delayed way out after a full-screen ad.
    void OnClick_playerresult_next_fullad_timer(float dt);
    void OnClick_Stage_End();
    void OnClick_Menu_End();
    void OnClick_Pause_GoMenu();
    void OnClick_Quit_End();
    void stopGame();

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;
    void onKeyReleased(engine::KeyCode keyCode, engine::Event* event) override;
    void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesCancelled(const std::vector<engine::Touch*>& touches, engine::Event* event) override;

    bool isEnteredFully() const { return enteredFully; }

    // Loads the stage being played (the statics above): stage and map, decorations, path grid,
    // waves and flow fields, route display; then schedules the 0.02 s battle timer. False, and
    // no battle timer, when the stage, its map or its wave entry cannot be loaded.
    bool stageStart();
    // The 0.02 s battle timer: the rules' fixed steps.
    void onBattleTimer(float dt);

    // --- notices of the battle rules ---------------------------------------------------------
    void refreshUI() override;
    virtual void refreshUITick();
    virtual void removeObject(engine::Node* node);
    virtual void hideObject(engine::Node* node);
    // The tutorial's one way forward: the next step of the running tutorial.
    virtual void checkTutorMode();
    virtual void checkHeroTowerBuildBackState(float dt);
    virtual void checkHeroTowerBuildBackStateAutoRemove(float dt);
    virtual void setHeroTowerBuildBackState();
    virtual void refresh_waveInfo(float progress, std::list<PointWave*> points);
    virtual void refresh_enemyWarnInfo(bool on, float x, float y);
    virtual void refreshEnemyPediaInfo();
    virtual void lifeReduce(int life);
    // Floating gold paid (reduce) or earned (add) at a map position.
    virtual void resourceReduce(engine::Vec2 position, int amount);
    virtual void resourceAdd(engine::Vec2 position, int amount);
    // The wave-start buttons' callback (the HUD's and the map's): two taps call the next wave.
    bool OnClick_stage_wavestart(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag,
                                 bool inside);
    // The end-of-battle hook: the result sound, battle state 9 or 10 with the win and changed
    // flags, and a HUD refresh.
    virtual void checkStageEvent();
    virtual void sendSingleAchievement(int id);
    void load_backImg(int background) override;
    void addTowerSprite(int ignored, int x, int y, TowerBackGroundInfo* base) override;
    void addObjectImg(const std::string& name, int start, int count, float secframe, float delaytime, float x, float y,
                      bool over) override;
    virtual void checkTowerSpriteConstructed();

    // --- board (play_scene_board.cpp) ---------------------------------------------------------
    // The hero bases' stone costs from the battle, then their looks redrawn.
    void heroTowerCostSet();
    // One wave-start button and edge marker per spawn point.
    void waveStartPointSet();
    // Starts a stone removal on a hero base, or pays the running one (it completes at the next step).
    void setHeroTowerBuildLockRemoving(TowerBackGroundInfo* base, bool paid);
    void changeHeroTowerBuildBackSpeed();
    bool OnClick_stage_towerpoint(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag,
                                  bool inside);
    // The ends of the unlock animations: the base drawn open; the flash shown, then removed.
    void heroBaseEnd1Hide(engine::Node* node);
    void heroBaseEnd2Show(engine::Node* node);
    void heroBaseEnd2Hide(engine::Node* node);
    // The base's button, or null.
    CCTouchSprite* baseButtonOf(const TowerBackGroundInfo* base) const;

    // Tags of a hero-base button's children.
    static constexpr int kTagHeroBaseAnimation = 5065;
    static constexpr int kTagHeroBaseStone = 5066;
    static constexpr int kTagHeroBaseRemoval = 5067;  // holds the build animation and the gauge
    static constexpr int kTagHeroBaseEffects = 5068;  // holds the unlock animations
    static constexpr int kTagHeroBaseBuild = 50672;
    static constexpr int kTagHeroBaseGaugeBack = 110;
    static constexpr int kTagHeroBaseGauge = 120;
    // Tags of a wave-start button's nodes.
    static constexpr int kTagWavePulse = 1005;  // on the button; the next three on the pulse
    static constexpr int kTagWaveGauge = 5;
    static constexpr int kTagWaveIcon = 88;
    static constexpr int kTagWaveArrow = 10;  // also on the edge markers
    static constexpr int kTagWaveHand = 33;   // on the button
    // (board: more declarations here)

    // --- tutorial (play_scene_tutorial.cpp) ---------------------------------------------------
    // The last step of the start: tutorial 0 on the first stage, tutorial 1 on the second once
    // the first is done; a stage already cleared on easy only marks its tutorial done.
    void startTutorialIfDue();
    // The current step of tutorial 0 or 1; each does nothing unless that tutorial runs.
    void setTutorMode0();
    void setTutorMode1();
    // A wait's end: acts only while the tutorial is on and still at the wait's step.
    void checkTutorModeResume();
    // Whether a screen point lies inside a visible hole of the dim cover.
    bool tutorHoleAt(engine::Vec2 screenPoint) const;
    // The dim cover swallows every touch except one inside a visible hole.
    bool onClick_TutorBlackBack(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag,
                                bool inside);
    bool onClick_tutorSkip(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    // Tutorial 0's 1 s poll until the fireball is ready.
    void checkTutorMode0_fireballOn(float dt);
    // Tutorial 1's 1 s poll until a hero base has lost its stone.
    void checkTutorMode1_heroTowerOn(float dt);
    // Pans the map so that a rectangle of the size centred on the map point is on screen.
    void scrollMove(engine::Vec2 target, engine::Size size);

    virtual void showSelectedTargetInfo(Enemy* enemy);
    virtual void showSelectedTargetInfo(Tower* tower);
    virtual void changeSelectedTargetInfo(Enemy* enemy);
    virtual void hideSelectedEnemyInfo();
    virtual void hideSelectedTowertInfo();
    virtual void showEffectLayer(int kind, int sub);

    // --- construction steps of other files, called by init() in the order of the screen ------
    // Pop-ups and panels (play_scene_panels.cpp): the mana button, buy button and refill pop-up
    // on the mana gauge; the new-enemy button; the two selected-target panels; the monster book.
    void buildManaButtons();
    void buildNewEnemyButton();
    void buildInfoPanels();
    void createMonPediaPop();
    void hideMonPediaPop();
    // Results (play_scene_result.cpp): the hidden result nodes (modes 0-2) and the
    // rewarded-video button.
    void buildResultNodes();
    void buildRewardVideoButton();

    // --- HUD (play_scene_hud.cpp) -------------------------------------------------------------
    // The map tap and the skill buttons take no touch yet: both answer false.
    bool OnClick_stage_back(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    bool OnClick_Hero_Skill(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    // Both speed buttons: normal and fast alternate; the choice is saved for the next battle.
    bool OnClick_stage_gamespeed(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag,
                                 bool inside);
    // The two auto-play buttons, which the refresh keeps hidden.
    bool OnClick_stage_auto(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    // The pause pop-up, only while a battle is being played (states 5-7).
    bool OnClick_Pause(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    // The dim backgrounds: they swallow touches and do nothing else.
    bool onClick_BlackBack(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    bool onClick_PopBlackBack(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    // Enables the skill buttons and shows their marks; the next refresh sets them by mana and time.
    void changeSkillLockInfo();
    // The screen position of an edge marker (windows of the wave markers) or of the enemy warning
    // for a map point outside the visible rectangle, and the arrow's turn toward the point.
    struct EdgePlacement {
        engine::Vec2 position;
        float rotation = 0.0f;
    };
    enum class EdgeWindows { WaveMarker, EnemyWarning };
    EdgePlacement placeOnEdge(engine::Vec2 mapPoint, engine::Size arrowSize, EdgeWindows windows) const;
    // The visible part of the map, in map coordinates.
    engine::Rect visibleMapRect() const;
    // The one-shot glow on a skill button that has become ready.
    void playSkillReadyGlow(engine::Node* button);
    // Floating gold paid or earned at a map position.
    void floatResource(engine::Vec2 position, int amount, bool earned);
    // Construction steps of init (play_scene_build.cpp).
    void buildLayerTree();
    void buildMapView();
    void buildMapButton();
    void addDimBack(engine::Node* layer,
                    bool (PlayScene::*handler)(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID, int, bool));
    void buildHud();
    void buildInfoPanel();
    void buildCurrencies();
    void buildWaveButton();
    void buildManaGauge();
    void buildSkillButtons();
    void buildEnemyWarning();
    // The map tap's parts: the tutorial's hold on the map, its step at a cast, the range preview.
    bool tutorialHoldsMap() const;
    void advanceTutorialAtCast();
    void disarmSkill();
    void showSkillRange(engine::Vec2 at);
    // (HUD: declarations here)

    // --- pop-ups and panels (play_scene_panels.cpp) -------------------------------------------
    void hideManaRefillPop();
    void changeManaRefillCondition();
    // The refill pop-up over the mana gauge, the buy button in the mana button's place.
    void showManaRefillPop();
    // The mana button, buy button and close button; they take no touch before the first wave call.
    bool OnClick_manaRefill_PopOpen(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag,
                                    bool inside);
    bool OnClick_manaRefill(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    bool OnClick_manaRefillClose(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag,
                                 bool inside);
    // The new-enemy button and the monster book's two buttons.
    bool OnClick_Enemy_new(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    bool onClick_MonPopOk(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    bool onClick_MonPopClose(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    // The string key of a tower's speed word for its reload time less its reduction.
    static const char* towerSpeedWordKey(float reload);
    // The shop over the paused battle, on the ruby tab or the gold tab: what a refill or a
    // continue that the wallet does not cover opens.
    void noRubyEnd();
    void noGoldEnd();
    // The monster book over the paused battle on the first queued kind; closed at once when none
    // waits.
    void showMonPediaPop();
    // The book shows the queue's current kind and marks it shown; false when none is left.
    bool changeMonsterInfo();
    // The string key of an enemy kind's speed word for its speed value.
    static const char* enemySpeedWordKey(int speed);
    // (panels: declarations here)

    // --- results and effects (play_scene_result.cpp) ------------------------------------------
    // The failed effect's end: the effect layers hidden, its title removed, the result next.
    void showGameOverAniEffectEnd(engine::Node* node);
    // The start effect's end: the effect layers hidden, play 0.1 s later.
    void showStartEffectEnd(engine::Node* node);
    // The result pop-ups' buttons; they take no touch until the result pop-ups come.
    bool OnClick_playerresult_menu(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag,
                                   bool inside);
    bool OnClick_playerresult_next(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag,
                                   bool inside);
    bool OnClick_playerresult_retry(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag,
                                    bool inside);
    bool OnClick_playerresult_continue(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag,
                                       bool inside);
    // The rewarded-video button: a release starts the video and disables the button until the
    // platform reports the next one.
    bool onClick_RewardPop(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    void onClickReward();
    // The result pop-ups (kinds 1 and 2 of showEffectLayer): the clear, the continue offer and the
    // endless result, with the saved balances.
    void showResultPopUp(int kind);
    // The retry 0.5 s after a full-screen ad: the battle stopped and set up again.
    void OnClick_playerresult_retry_fullad_timer(float dt);
    // (results: declarations here)

    // --- end of a battle (play_scene_end.cpp) -------------------------------------------------
    // The end of a battle, run once by state 12: the rating, the save's records and rewards by
    // mode and outcome, the reports to the platform, then the result pop-up and, once, the review
    // prompt. Every change is made in memory first; the save is written and synced after.
    void endBattle();
    // The two leaderboards: the kill statistic and the endless maps' best waves summed.
    void sendLeaderBoardScore_MonsterKillCnt();
    void sendLeaderBoardScore_ArcadeTotalWave();
    // The review prompt's Ok: the game's own page in the store.
    void onClick_GameReviewEnd();
    // The shop overlay is on this screen's layer stack (it holds the battle paused).
    bool shopOnLayerStack() const;
    // (end: declarations here)

    // --- the pause pop-up's answers on the screen (play_scene_pause.cpp) -----------------------
    // The pause pop-up's restart, once confirmed: the banner and the effects hidden, a pending
    // state step dropped, play resumed, then the battle started again from its beginning.
    void gameRetry();
    // (pause: declarations here)

    // --- RewardListener ----------------------------------------------------------------------
    // The rewarded-video button is enabled, and its animation shown, exactly while a video is
    // available.
    void onChangeState(bool available) override;
    // A watched video pays 6 rubies, whatever the platform reports.
    void onReward(int amount) override;

    // --- two-player messaging ----------------------------------------------------------------
    // An invitation arrived: no full-screen ad when the battle is left.
    void onInvited() override;
    // The peer's commands and the room's events (play_scene_two_player.cpp); a battle for one
    // player takes none of them.
    void onMessage(const std::string& text) override;
    void onSetData(const std::string& text) override;
    // A game-service error; in a battle for one player its Ok only closes the pop-up.
    void onError(const std::string& text) override;
    void setGiveup(bool flag);
    void setOppRetry(bool flag);
    void setMyRetry(bool flag);
    void setOppRetryCheckTimer(float dt);
    void sendPingAckMessage();
    void sendMsg_initGameEnd();
    void sendMsg_TurnEnd_ACk();
    void setBattleGame(const Json::Value& payload);
    void onErrorEndClicked();
    // The setup record's mark, read once when the screen is made: 1 is a battle for one player.
    static bool readTwoPlayerMark();
    // Finished, or in one of the end states (also behind a pause).
    static bool battleHasEnded(const GameData& game);
    const bool twoPlayer = readTwoPlayerMark();
    bool iLeft = false;    // this player left the room
    bool oppLeft = false;  // the opponent left the room
    int oppLastTurnIndex = 0;

    // --- the layer tree (built by init, in drawing order) --------------------------------------
    engine::Node* uiLayer = nullptr;       // the screen's one child
    engine::Node* mapRootLayer = nullptr;  // holds the map view
    // The map's layers, children of the map container, bottom to top.
    engine::Node* mapImageLayer = nullptr;   // the background button with the base buttons
    engine::Node* skillLayer = nullptr;      // player skills; emptied by resetBoard
    engine::Node* upperDecoLayer = nullptr;  // decorations above the units
    engine::Node* effectLayer = nullptr;     // hit and skill effects, the skill range
    engine::Node* ringLayer = nullptr;       // the ring pop-up
    engine::Node* textLayer = nullptr;       // wave-start buttons, floating gold, map-anchored marks
    // The screen's layers above the map.
    engine::Node* hudBackLayer = nullptr;  // edge markers and the enemy warning
    engine::Node* hudLayer = nullptr;      // HUD buttons, gauges and panels
    engine::Node* resultPanelLayer = nullptr;
    engine::Node* infoLayer = nullptr;  // life, gold and wave counters
    engine::Node* tutorLayer = nullptr;
    engine::Node* tutorStencilLayer = nullptr;
    engine::Node* tutorTopLayer = nullptr;

    // The board's background as a touch button; it carries the base buttons.
    CCTouchSprite* mapButton = nullptr;
    // Every base button, tower bases then hero bases, in stage order.
    std::vector<CCTouchSprite*> towerBaseSprites;
    // One each per spawn point, in stage order; a button without a route has no map position.
    std::vector<CCTouchSprite*> waveStartButtons;
    std::vector<engine::Node*> waveEdgeMarkers;
    std::vector<std::optional<engine::Vec2>> waveStartPositions;
    // Shared by the HUD and the pop-ups: the mana gauge (HUD) carries the mana buttons (pop-ups);
    // the refill pop-up's balance labels are refreshed with the HUD's.
    engine::Node* manaGauge = nullptr;
    engine::Label* manaRefillRubyLabel = nullptr;
    engine::Label* manaRefillGoldLabel = nullptr;
    engine::Node* towerInfoPanel = nullptr;
    engine::Node* enemyInfoPanel = nullptr;

    // --- what the battle rules use directly --------------------------------------------------
    StageSolver* stageSolver = nullptr;             // owned reference
    TowerConstructPop* towerConstructPop = nullptr;  // owned reference
    VLZoomScrollView* mapView = nullptr;             // the zoomable map view
    engine::Node* mapContainer = nullptr;  // unit positions are in its coordinates
    engine::Node* unitLayer = nullptr;     // towers and enemies
    engine::Node* bulletLayer = nullptr;   // projectiles, the fire and meteor skills' second layer
    engine::Node* groundLayer = nullptr;   // skill range markers and ground effects
    engine::Node* routeLayer = nullptr;    // route arrows: the ground layer
    engine::Node* topLayer = nullptr;      // kill-reward icons: the info layer
    engine::Node* waveButton = nullptr;    // auto-play calls a wave only while it is visible
    engine::Node* earlyBonusLabel = nullptr;  // each of the two holds one Label child
    engine::Node* waveGoldLabel = nullptr;
    engine::Node* manaDisplay = nullptr;
    engine::Node* goldDisplay = nullptr;
    // The screen layers above the board, in drawing order.
    engine::Node* effectScreenLayer = nullptr;  // start and failed effects over a dim sprite
    engine::Node* resultLayer = nullptr;        // result pop-ups
    engine::Node* currencyLayer = nullptr;      // the save's balances; hidden during play
    engine::Node* popLayer = nullptr;           // a dim back, then the two pop-ups below
    engine::Node* monPediaLayer = nullptr;
    engine::Node* towerOpenLayer = nullptr;
    PauseLayer* pauseLayer = nullptr;  // owned reference
    bool shopOpen = false;
    bool storyAfterClear = false;
    bool tutorOff = true;
    bool tutorRunning = false;
    int tutorMode = 0;
    int tutorStep = 0;
    int tutorResumeStep = -1;  // the step at which a wait began
    bool tutorFireballReady = false;
    bool tutorHeroBaseOpen = false;
    bool tutorHeroEquipped = false;  // hero 5 in one of the equipped slots 0-2
    engine::ClippingNode* tutorClip = nullptr;  // on tutorStencilLayer; draws the dim cover around the holes
    engine::Node* tutorStencil = nullptr;       // the holes, by name

    // HUD nodes (built by init, refreshed by refreshUI and refreshUITick).
    CCTouchSprite* pauseButton = nullptr;
    engine::Node* infoPanel = nullptr;  // the counters' panel on the info layer
    engine::Label* lifeLabel = nullptr;
    engine::Label* goldLabel = nullptr;  // inside goldDisplay
    engine::Label* waveLabel = nullptr;
    engine::Label* rubyLabel = nullptr;         // the saved rubies
    engine::Label* goldBalanceLabel = nullptr;  // the saved gold
    engine::ProgressTimer* waveGauge = nullptr;  // on waveButton
    CCTiledSprite* waveIcon = nullptr;          // 0 wave, 1 check (a call armed)
    CCTouchSprite* autoButtons[2] = {};
    CCTouchSprite* speedButtons[2] = {};  // normal, fast
    engine::Node* vipTitle = nullptr;
    engine::Sprite* manaGaugeFill = nullptr;
    engine::Label* manaLabel = nullptr;
    CCTouchSprite* skillButtons[3] = {};
    engine::Node* skillCheckMarks[3] = {};
    engine::ProgressTimer* skillCoolGauges[3] = {};
    engine::Node* skillNoManaMarks[3] = {};
    engine::Sprite* enemyWarning = nullptr;  // on hudBackLayer
    engine::Node* enemyWarningArrow = nullptr;
    engine::Sprite* lowLifeWarning = nullptr;
    engine::Sprite* skillRange = nullptr;  // on effectLayer
    bool skillReadyGlowPlayed[3] = {};  // the ready glow plays once each time a skill becomes ready
    // The first tap on a wave-start button arms the call; the second calls the wave.
    bool waveCallArmed = false;
    // The amounts the HUD last read from the save and from the battle's record, with the
    // revision of the store each came from: an amount is read again only once its store has
    // been written (revision 0: nothing read yet).
    struct HudSavedAmounts {
        uint64_t revision = 0;
        int rubies = 0;
        int gold = 0;
        float manaMaximum = 0.0f;
    };
    struct HudBattleAmounts {
        uint64_t revision = 0;
        float life = 0.0f;
        float resource = 0.0f;
        float mana = 0.0f;
    };
    HudSavedAmounts hudSaved;
    HudBattleAmounts hudBattle;
    const HudSavedAmounts& savedAmounts();
    const HudBattleAmounts& battleAmounts(const StageData& stage);

    // (HUD: members here)

    // The refill pop-up and the two buttons on the mana gauge.
    CCTouchSprite* manaButton = nullptr;
    engine::Node* manaPlusMark = nullptr;  // on the mana button while mana is below the maximum
    CCTouchSprite* manaBuyButton = nullptr;
    engine::Node* manaRefillPop = nullptr;
    class CCTiledSprite* manaRefillPriceIcon = nullptr;  // tile 0 gold, 1 rubies
    engine::Label* manaRefillPriceLabel = nullptr;
    engine::Node* manaRefillRubyIcon = nullptr;
    engine::Node* manaRefillCoinIcon = nullptr;
    // Shown while enemy kinds met for the first time wait in the monster book's queue.
    CCTouchSprite* newEnemyButton = nullptr;
    engine::Label* newEnemyCountLabel = nullptr;
    // The selected-target panels: a 50 x 50 portrait holder and the texts.
    engine::Node* enemyInfoPortraitHolder = nullptr;
    engine::Label* enemyInfoHpLabel = nullptr;
    engine::Label* enemyInfoLifeCostLabel = nullptr;
    class CCTiledSprite* enemyInfoDefenceIcon = nullptr;  // tile = defence id
    engine::Node* towerInfoPortraitHolder = nullptr;
    engine::Label* towerInfoAttackLabel = nullptr;
    engine::Label* towerInfoSpeedLabel = nullptr;
    // The monster book's panel and what it shows of one enemy kind.
    engine::Node* monPediaPanel = nullptr;
    engine::Label* monPediaNameLabel = nullptr;
    engine::Node* monPediaPortraitHolder = nullptr;
    engine::Label* monPediaHpLabel = nullptr;
    engine::Label* monPediaSpeedLabel = nullptr;
    engine::Label* monPediaLifeCostLabel = nullptr;
    class CCTiledSprite* monPediaDefenceIcon = nullptr;
    class CCTiledSprite* monPediaDefenceText = nullptr;
    engine::Label* monPediaDescLabel = nullptr;

    // The opener's side of the shop: made on first need, paused behind, handed Back.
    void openShop(int tab);
    // After a paid refill: the paid currency's icon (null: none shown) pulses, then the HUD
    // refreshes and the pop-up closes.
    void playPaidCurrencyPulse(engine::Node* icon);

    // (panels: members here)

    // The result pop-ups' nodes (modes 0-2 only; all hidden until a battle ends).
    engine::Node* resultShines[2] = {};
    engine::Node* resultPanel = nullptr;
    engine::Node* clearPanel = nullptr;
    engine::Node* continuePanel = nullptr;
    engine::Node* endlessPanel = nullptr;
    engine::Node* starSlots[3] = {};
    class CCTiledSprite* firstStar = nullptr;  // plain, silver or gold by level
    engine::Node* secondStar = nullptr;
    engine::Node* thirdStar = nullptr;
    engine::Label* rubyRewardLabel = nullptr;
    engine::Label* goldRewardLabel = nullptr;
    engine::Label* continueLifeLabel = nullptr;
    engine::Label* continueGoldLabel = nullptr;
    engine::Node* newRecordMark = nullptr;
    engine::Label* endlessWaveLabel = nullptr;
    engine::Label* endlessBestLabel = nullptr;
    CCTouchSprite* resultMenuButton = nullptr;
    CCTouchSprite* resultNextButton = nullptr;
    CCTouchSprite* resultContinueButton = nullptr;
    class CCTiledSprite* continueCost = nullptr;  // coin or ruby; shows the ruby
    engine::Label* continueCostLabel = nullptr;
    CCTouchSprite* resultRetryButton = nullptr;
    // On the result layer in every mode; the animation is a skeleton::SkeletonAnimation.
    CCTouchSprite* rewardVideoButton = nullptr;
    engine::Node* rewardVideoAnimation = nullptr;
    // The shop overlay, made on first need and kept for the rest of the battle (one reference).
    class ShopScene* shopLayer = nullptr;
    bool shopCreated = false;

    // (results: members here)

    // (end: members here)

private:
    // The removal gauge at a share (0-1) of its width.
    void setRemovalGauge(CCTouchSprite* button, float share);
    // The stone is cleared: counters, looks, the two unlock animations, the ring closed on it.
    void completeStoneRemoval(CCTouchSprite* button, TowerBackGroundInfo* base);
    // Drops the base buttons of a stage loaded before (their records are gone), before
    // `adding` more buttons are made.
    void dropStaleBaseButtons(size_t adding);
    // (board: members here)

    // Two-player messaging: the battle state a peer message may act on (null: none), the
    // restart once both sides asked for a retry, a reply, the message pop-up.
    GameData* peerGame() const;
    void restartIfBothRetry();
    void sendPeerReply(const char* name);
    void showPeerMessagePop(const std::string& text, engine::Vec2 at, bool placed, void (PlayScene::*ok)());

private:
    // The tutorial's overlay: the dim cover with its holes, the skip button and the pointers.
    void buildTutorOverlay();
    // Ends the running tutorial: the overlay down, the battle resumed, the map on, marked done.
    void endTutorial();
    // What every step shows first: the pointers and the pause hole, the other holes hidden.
    void prepareTutorStep();
    enum class TutorPointer { Down, Wave, Side, Skill };
    engine::Node* tutorNode(const char* name) const;
    void showTutorHole(const char* name, engine::Vec2 at);
    void pointTutorAt(TutorPointer pointer, engine::Vec2 at);
    void hideTutorPointers();
    // Makes sure the player can pay the guided purchase.
    void topUpGold(float required);
    CCTouchSprite* firstFreeBaseSprite() const;
    // The first hero base without a tower that still carries its stone (`blocked`) or has lost it.
    CCTouchSprite* firstFreeHeroBaseSprite(bool blocked) const;
    bool anyHeroBase() const;
    // The first equipped slot holding the tutorial's hero that has not built it yet; -1 none.
    int tutorHeroSlot() const;
    // A ring button's screen position, by its offset from the ring's centre.
    engine::Vec2 ringButtonOnScreen(float dx, float dy) const;
    void runTutorDelay(float seconds);
    // Points at a base or tower button of the map: panned to first, placed through its parent.
    void showTutorBase(const char* hole, engine::Node* button);
    // A step's target is missing: the script goes on at `step` in the same call.
    void jumpTutorTo(int step);
    // A wait lets the player play freely: the overlay down, the map on.
    void pauseTutorForWait();
    // A HUD target with the battle paused and the pause hole closed.
    void showTutorPausedTarget(const char* hole, TutorPointer pointer);

private:
    // Stops the battle and leaves: the challenge list in mode 2, else the menu.
    void leaveAfterResult();

    bool towerOpenChecked = false;  // the first battle step in play looked for newly opened kinds
    bool enteredFully = false;  // the entry transition has finished: Back acts
    bool popPaused = false;     // showPopLayer paused the battle; hidePopLayer undoes only that
};
