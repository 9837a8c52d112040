#pragma once
// The stage-select screen, between the main menu and a battle. It shows one stage (stage mode),
// one endless map (endless mode) or the challenge list (challenge mode), lets the player pick the
// level or the challenge item, shows what the battle holds (life, waves, bases, the equipped hero
// towers, a description) and starts it: the selection goes into the battle screen's statics and
// the loading overlay loads the battle (screen id 3). It also leads to the upgrade screen (id 2)
// and back to the menu (id 0).
//
// The loading overlay makes it for screen id 1; the caller sets gamemode and stageIdx first.
//
// Its parts live in files of their own: stage_scene.cpp (frame, building, entry and exit, Back,
// tutorial), stage_scene_data.cpp (the stage, map and wave containers), stage_scene_info.cpp (the
// level cursor, the refresh and the buttons), stage_scene_list.cpp (the challenge list).

#include <string>
#include <vector>

#include "app/vl_play_game_listener.h"
#include "kit/cc_touch_sprite.h"
#include "kit/vl_layer.h"
#include "platform/engine/scene.h"

class CCTiledSprite;

namespace engine {
class ClippingNode;
class Label;
class Node;
class Sprite;
namespace ui {
class ScrollView;
}  // namespace ui
}  // namespace engine

class StageScene : public VlLayer, public VlPlayGameListener {
public:
    // The list shown on entry: the battle mode (0 stage, 1 endless, 2 challenge) and the stage
    // (0-24) or endless map (0-4). The challenge mode sets the stage itself from the saved list
    // position.
    static inline int gamemode = 0;
    static inline int stageIdx = 0;

    // Rows of the screen's tables: the 25 stages, then the five endless maps.
    static constexpr int kStageCount = 25;
    static constexpr int kEndlessCount = 5;
    static constexpr int kRowCount = kStageCount + kEndlessCount;
    // Mode entries of a wave entry: easy, normal, hard, then the challenge's three.
    static constexpr int kLevelKindCount = 6;
    static constexpr int kChallengeItemCount = kStageCount * 3;
    static constexpr int kHeroKindCount = 9;
    static constexpr int kHeroSlotCount = 3;
    static constexpr float kListItemHeight = 116.0f;
    static constexpr float kListWindowWidth = 563.0f;
    static constexpr float kListWindowHeight = 390.0f;
    static constexpr int kListItemsPerTick = 5;
    static constexpr float kListTickSeconds = 0.02f;
    static constexpr int kTagVipTitle = 777;
    static constexpr int kTagHeroSlotPicture = 1110;  // + slot
    // + slot: the slot's "free" mark, tagged so that a refresh replaces it rather than adding one more
    static constexpr int kTagHeroSlotFree = 1120;

    static StageScene* create() { return engine::createAutoreleased<StageScene>(); }
    static engine::Scene* scene();

    StageScene();
    ~StageScene() override;

    const char* typeName() const override { return "StageScene"; }

    bool init() override;
    void onEnter() override;
    void onExit() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onResume() override;
    void onPause() override;
    void update(float dt) override;
    void onKeyPressed(engine::KeyCode keyCode, engine::Event* event) override;
    void onKeyReleased(engine::KeyCode keyCode, engine::Event* event) override;
    void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesCancelled(const std::vector<engine::Touch*>& touches, engine::Event* event) override;

    // --- data (stage_scene_data.cpp) -----------------------------------------------------------
    // The rows the mode needs from "raw/stage_all.dat": their tower and hero bases, and with
    // loadMap the shown row's background number from "raw/map_all.dat". A file that cannot be
    // read or an entry that does not parse leaves its row at 0.
    void loadStageData(int first, bool loadMap);
    void loadMapData(int mapNumber);
    // The mode entries of the rows the mode needs from "raw/wave.dat", read through the battle
    // rules' checked container reader; reading stops at the container's entry count, and an
    // entry that is damaged leaves its row at 0.
    void loadWaveData();
    // 0-5 for the six level names (any letter case), else -1.
    static int getLevelKind(const std::string& name);

    // --- level, refresh and buttons (stage_scene_info.cpp) --------------------------------------
    // Stage mode: easy open with 3 stars moves the level to normal, then normal open with a
    // star moves it to hard.
    void initLevelCursor();
    // Stars, level buttons, labels, hero slots and description for the current selection.
    void onChangeData();

    bool onClick_Start(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    bool onClick_Level(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    bool onClick_Level_No_Normal(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag,
                                 bool inside);
    bool onClick_Level_No_Hard(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    bool onClick_NormalBase(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    bool onClick_Upgrade(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    bool onClick_HeroBase(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    bool onClick_HeroSlot(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    bool onClick_Menu(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    bool onClick_TutorBlackBack(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag,
                                bool inside);
    // The pop-up of a tap on a locked level: the text of `key` and an Ok button.
    void showLockedLevelPop(const char* key);
    void onLockedLevelPopOk() {}
    // Leave for the battle (loading id 3) and for the menu (id 0).
    void goSingleGame();
    void OnClick_Quit_End();
    void onKeyBackTimer(float dt);

    // --- challenge list (stage_scene_list.cpp) -------------------------------------------------
    void addScrollLayer(int unused);
    void addStage();
    void setStageTimer(float dt);
    // Moves the list so that the chosen item shows.
    void resetScrollLayerPos();
    bool onClick_Stage(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    // The saved list position, clamped to the list: a damaged save may hold any number.
    static int savedListPosition();
    CCTouchSprite* listItem(int n) const;

    // --- tables and state ----------------------------------------------------------------------
    int mapBgNo = 0;
    int stageLife[kRowCount][kLevelKindCount] = {};
    int stageWaveCnt[kRowCount][kLevelKindCount] = {};
    int stageBadge[kRowCount][kLevelKindCount] = {};
    int stageMission[kRowCount][kLevelKindCount] = {};
    int stageRuby[kRowCount][kLevelKindCount] = {};
    int towerBaseCnt[kRowCount] = {};
    int heroBaseCnt[kRowCount] = {};
    int challengeStars = 0;

    engine::Node* tutorLayer = nullptr;
    engine::Node* tutorClipHolder = nullptr;
    engine::Node* tutorHandHolder = nullptr;
    engine::ClippingNode* tutorClip = nullptr;
    engine::Node* tutorStencil = nullptr;
    bool tutorOn = false;
    bool enteredFully = false;  // the entry transition is over: Back is honoured

    engine::Node* listLayer = nullptr;
    engine::ui::ScrollView* listView = nullptr;
    float listHeight = 0.0f;
    bool listBuilt = false;
    int listNext = 0;
    bool listFilled = false;
    std::vector<CCTouchSprite*> listItems;  // children of listLayer, by item number

    engine::Node* leftBox = nullptr;
    engine::Node* rightBox = nullptr;
    engine::Node* mapFrame = nullptr;
    CCTouchSprite* noNormalBtn = nullptr;
    CCTouchSprite* noHardBtn = nullptr;
    CCTouchSprite* levelOnBtns[3] = {};
    CCTouchSprite* levelOffBtns[3] = {};
    engine::Node* clearHints[2] = {};
    engine::Label* bestWaveLabel = nullptr;
    engine::Node* vipTitle = nullptr;
    engine::Label* lifeLabel = nullptr;
    engine::Label* waveLabel = nullptr;
    engine::Label* descLabel = nullptr;
    engine::Node* starSlots[3] = {};
    engine::Node* starMarks[3] = {};
    CCTiledSprite* firstStarMark = nullptr;  // starMarks[0], whose frame shows the level
    CCTouchSprite* towerBaseBtn = nullptr;
    engine::Label* towerBaseLabel = nullptr;
    CCTouchSprite* heroBaseBtn = nullptr;
    engine::Label* heroBaseLabel = nullptr;
    CCTouchSprite* heroSlotBtn = nullptr;
    CCTouchSprite* startBtn = nullptr;
    CCTouchSprite* upgradeBtn = nullptr;
    CCTouchSprite* backBtn = nullptr;

    int stageRow = 0;
    int selLevel = 0;
    int missionIdx = 0;
    int removeBaseCnt = 0;
    engine::Vec2 touchStart;
    engine::Vec2 touchMove;

private:
    void buildFrame();
    void buildLeftBox();
    void buildRightBox();
    void buildLevelButtons();
    void buildTutorial();
    // The shown row: the stage or endless map of the tables.
    int shownRow() const;
    // The level kind of the tables for the selected level: the challenge's come after the three.
    int shownLevelKind() const;
    // The click protocol's common part: false while the touch listener is off or the touch is
    // outside; true for touch-down and move; on release, true with `act` set.
    bool clickGate(tagCLICK_EVENT_ID id, bool inside, bool& act) const;
    void goUpgrade(int tab);
};
