#pragma once
// The main menu: the hub reached after start-up, after every battle and from the stage-select
// and upgrade screens. The loading overlay makes it for screen id 0.
//
// Its parts live in files of their own: menu_scene.cpp (frame, entry and exit, Back, counters,
// rewarded video), menu_scene_build.cpp (building the screen), menu_scene_map.cpp (world map),
// menu_scene_tutorial.cpp (first-play tutorial), menu_scene_chain.cpp (the entry pop-up chain and
// its offers), menu_scene_rewards.cpp (attendance, gift box, coupon, door gift), menu_scene_consent.cpp
// (the consent option), menu_scene_service.cpp (the game-service panel), menu_scene_buttons.cpp (bar
// buttons, option panel, quit pop-up), menu_scene_purchase.cpp (the store-payment poll).

#include <memory>
#include <string>
#include <vector>

#include "app/reward_listener.h"
#include "app/vl_play_game_listener.h"
#include "kit/cc_touch_sprite.h"
#include "kit/vl_layer.h"
#include "platform/engine/scene.h"
#include "platform/engine/ui_edit_box.h"

class CCTiledSprite;
class ShopScene;
class VLZoomScrollView;

namespace engine {
class ClippingNode;
class Label;
class LayerColor;
class Node;
class Sprite;
}  // namespace engine

class MenuScene : public VlLayer,
                  public VlPlayGameListener,
                  public engine::ui::EditBoxDelegate,
                  public RewardListener {
public:
    static MenuScene* create() { return engine::createAutoreleased<MenuScene>(); }
    static engine::Scene* scene();

    const char* typeName() const override { return "MenuScene"; }

    // The ruby and gold counters and the VIP title, from the save.
    void refresh_ui();
    // The store-payment poll: every 0.1 s from each entry of the menu and from its offers.
    void purchaseBuyTimer(float dt);

    // --- frame, world map, Back and first-play tutorial (menu_scene.cpp) -----------------------
    // Every 0.1 s from construction: the gift-box button's timer (onTimer).
    MenuScene();
    ~MenuScene() override;
    // Builds the screen: layers, world map, bar buttons, panels, tutorial. False only when the
    // base layer cannot be made.
    bool init() override;

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;
    void update(float dt) override;
    void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesCancelled(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onKeyPressed(engine::KeyCode keyCode, engine::Event* event) override;
    // Back: the shop overlay, the game-service panel, the option panel, the pop root, else the
    // quit pop-up.
    void onKeyReleased(engine::KeyCode keyCode, engine::Event* event) override;
    // The shop overlay closed, or the app came back to the foreground.
    void onResume() override;
    void onPause() override;

    // The coupon field's delegate (the coupon input).
    void editBoxEditingDidBegin(engine::ui::EditBox* box) override;
    void editBoxEditingDidEnd(engine::ui::EditBox* box) override;
    void editBoxTextChanged(engine::ui::EditBox* box, const std::string& text) override;
    void editBoxReturn(engine::ui::EditBox* box) override;

    // Rewarded video: the button follows the Java side's availability; a watched video pays 6
    // rubies whatever the amount reported.
    void onChangeState(bool available) override;
    void onReward(int amount) override;
    // Asks for a video and disables the button until the next availability report.
    void onClickReward();
    static constexpr int kVideoRewardRubies = 6;

    // Game-service listener (the game-service panel).
    void onLoginSuccess() override;
    void onLoginFail() override;
    void onLogoutSuccess() override;
    void onLogoutFail() override;
    void onLoginInvited() override;
    void onInvited() override;
    void onError(const std::string& text) override;
    void onMessage(const std::string& text) override;
    void onSetData(const std::string& text) override;

    // Every 0.1 s: the gift-box button's pulse, cool-down text and end.
    void onTimer(float dt);
    // Once, after a sign-in or sign-out: the touch listener back on.
    void changeTouchEnable(float dt);
    // The game-service panel's signed-in state; touches on when no modal layer is stacked; the
    // counters.
    void checkGoogleLogin();

    // The parts init builds, in its order.
    void buildWorldMap();
    void buildBarButtons();
    void buildPanelDimBack();
    void buildServicePanel();
    void buildTutorial();

    // The world map from the save: roads and nodes below the quest index, each node's stars,
    // the cursor on the next stage, the view centred on it.
    void refresh_stageinfo();
    void addStageBackSprite(int index, float x, float y);
    void addUnlimitStageBackSprite(int index, float x, float y);
    // The next story stage, the save's quest index (0, 0) held to the node table's rows.
    static int questIndex();
    // The row of the stage-node table for quest index q (clamped to the table).
    static engine::Vec2 stageNodePosition(int q);

    // Map nodes: a tap opens stage select; a drag of more than half the node does not.
    bool OnClick_stageBack(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    bool OnClick_unlimitStageBack(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag,
                                  bool inside);
    bool OnClick_stageCursor(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    // The map itself claims nothing: the scroll view and the nodes get the touches.
    bool OnClick_worldMap(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    // Dim backs: they swallow every touch behind an open panel.
    bool onClick_PopBlackBack(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    // Lets touches through the tutorial's holes only.
    bool onClick_TutorBlackBack(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag,
                                bool inside);
    // End-of-animation callback of the entry pop-ups: stops and removes the node.
    void removeObject(engine::Node* node);

    // The handler gate of the menu's buttons: touches on, no panel or pop-up open, inside.
    bool handlerGate(bool inside) const;
    bool isEnteredFully() const { return enteredFully; }

    // --- filled in by the menu's entry pop-ups, rewards, game service and consent screens -------
    // The entry pop-up chain and the in-scene panels (0 attendance, 1 book, 2 gift box).
    void checkPopUpProcess();
    void showPop(int which);
    // The chain's pop-ups and their answers (menu_scene_chain.cpp). Every close answer marks the
    // chain's pop-up closed before it runs the chain again.
    void popClose();
    void popCloseAndGoUpgrade();
    void popCloseAndGoSignIn();
    // The two offers' buy answers: the daily ruby pack and the big chance with its hero tower.
    void popCloseAndGoShop();
    void popCloseAndBuy();
    void cross_ok();
    void cross_close();
    // The gifts sent to the player, paid as the pop-up shows.
    void receivedNotiGift();
    void showTowerBonusPop();
    void showRubyBonusPop();
    void showTowerTrialPop();
    // A chain pop-up or the attendance panel is open: the chain waits for its close.
    bool isChainPopUpOpen() const;
    // Starts the game-service sign-in; the menu's touches come back 3 s later.
    void OnClick_GooLogin_End();
    // Coupon input and the server's answers.
    void showCouponInput();
    void receivedGift();
    void receivedCoupon();
    // The attendance panel: built once per menu from the calendar; a day's get button pays it
    // once; the close button (also the book's) continues the entry pop-up chain after the
    // attendance panel.
    void createAttendancePop();
    bool onClick_att_get(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    bool onClick_PopClose(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    // A day paid into the save whose taken mark the save-info file missed (the app stopped
    // between the two writes) gets its mark; the save's record of it is cleared. Runs on menu
    // entry before the calendar moves on.
    static void settleAttendanceClaim();
    // The gift box: the panel, the box (shows the gift the draw paid) and its closing.
    void createEventPop();
    bool onClick_GiftBox(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    void showCoolGiftContents();
    void closeCoolgiftPop();
    void OnClick_coolgift_get_fullad_timer(float dt);
    // The gift table: kind (0 VIP days, 1 rubies, 2 gold) and amount for a draw 0-9999.
    struct Gift {
        int kind = 0;
        int amount = 0;
    };
    static Gift giftForDraw(int draw);
    // The coupon pop-up's field, its edit box's end button and its Ok answer.
    bool OnClick_couponInput(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    bool OnClick_couponInputEnd(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag,
                                bool inside);
    void couponSend();
    // The Ok of the coupon and door-gift results: the pop-up closed, the chain runs again.
    void rewardPopClose();
    // Pays the videos watched while no screen listened, 6 rubies each.
    void payKeptVideoRewards();
    // Game-service panel: it grows to full size or shrinks to nothing in 0.25 s; the ends run
    // 0.01 s later.
    void showGplus();
    void showGplusEnd();
    void hideGplus();
    void hideGplusEnd();
    // Signs in for a service page, which opens after a successful sign-in.
    void showGoogleLoginPopup();
    // Answers a pending invitation; true when it sent a command.
    bool checkGoogleInvite();
    void optionUpdateCancel();
    // A modal message pop-up whose Ok only closes it.
    void showServiceMessage(const std::string& message);
    static constexpr int kPendingNone = -1;
    static constexpr int kPendingAchievements = 1;
    static constexpr int kPendingLeaderboards = 2;
    bool onClick_GplusBlackBack(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag,
                                bool inside);
    bool onClick_GplusClose(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    bool onClick_GameAchiv(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    bool onClick_GameLeader(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    bool onClick_GooLogin(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    bool onClick_GooLogout(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    // The gift box and the consent option.
    bool onClick_Event(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    bool onClick_Gdpr(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    // The consent dialog's answers: keep (also Back), withdraw (asks again), the confirmation's
    // yes (stores the withdrawal; input off 0.02 s later, the app ends 0.3 s after that) and no
    // (also Back), and the description page.
    void onClick_Agree();
    void onClick_DisAgree();
    void onClick_Gdpr_Notice_Yes();
    void onClick_Gdpr_Notice_No();
    void onClick_GdprDetailView();
    void onDisAgreeStart();
    void onDisAgreeEnd();

    // Tags of the map's pictures.
    static constexpr int kRoadTag = 1500;         // + road 0-23
    static constexpr int kEndlessRoadTag = 1700;  // + endless map 0-4
    static constexpr int kVipTitleTag = 777;
    // Tags of a stage node's star pictures.
    static constexpr int kStarEasy1Tag = 100;
    static constexpr int kStarEasy2Tag = 200;
    static constexpr int kStarEasy3Tag = 300;
    static constexpr int kStarNormalTag = 400;
    static constexpr int kStarNoneTag = 450;
    static constexpr int kStarHardTag = 500;
    static constexpr int kStageCount = 25;
    static constexpr int kEndlessCount = 5;

    // --- bar buttons, option panel and quit pop-up (menu_scene_buttons.cpp) -------------------
    // Every handler follows the click protocol behind the menu's handler gate.
    bool onClick_rubyback(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    bool onClick_goldback(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    bool onClick_Back(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    bool onClick_Option(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    bool onClick_More(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    bool onClick_Gplus(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    bool onClick_GoShare(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    bool onClick_GoFaceUrl(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    bool onClick_GoYoutube(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    bool onClick_RewardPop(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    bool onClick_Attendance(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    bool onClick_MonsterPedia(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag,
                              bool inside);
    bool onClick_Challenge(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    bool onClick_Upgrade(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    bool onClick_OptionExit(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    bool onClick_Sound(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    bool onClick_GoZendesk(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    bool onClick_OptionGoFaceUrl(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag,
                                 bool inside);
    bool onClick_Coupon(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    bool onClick_uuid(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    bool onClick_MoreQuit(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    void showOption();
    void hideOption();
    // Opens the quit pop-up (the exit button and the Back key).
    void showQuitPop();
    void OnClick_Quit_End();
    void OnClick_Quit_Cancel();
    // Builds the option panel (its buttons and sound switch) under parent, over the dim back
    // init made; init calls it.
    void buildOptionPanel(engine::Node* parent);
    // The shop overlay over the menu on a tab (0 rubies, 1 gold): made on first use and kept.
    void openShop(int tab);
    // The more-games screen when its catalogue is ready, else the maker's page in the store.
    void openMoreGames();
    // The support site's help centre in the device language: Korean for a language starting
    // with "ko" in any case, English otherwise.
    static std::string supportPageUrl(const std::string& language);
    // --- state shared by the menu's parts ------------------------------------------------------
    bool popUpShown = false;
    bool serviceShown = false;
    bool serviceMoving = false;
    bool optionShown = false;
    bool quitShown = false;
    bool tutorOn = false;
    bool shopCreated = false;
    ShopScene* shop = nullptr;  // retained by the menu once made; the destructor releases it
    engine::Node* tutorLayer = nullptr;
    VLZoomScrollView* worldMapView = nullptr;
    CCTouchSprite* panelDimBack = nullptr;
    engine::Sprite* optionPanel = nullptr;
    CCTouchSprite* soundOnBtn = nullptr;
    CCTouchSprite* soundOffBtn = nullptr;
    // The index a map node stands for (its user data).
    struct NodeIndex {
        int index = 0;
        int unused = 0;
    };
    CCTouchSprite* rewardVideoBtn = nullptr;
    bool signInPending = false;
    int pendingServiceCmd = kPendingNone;
    bool attendanceDue = false;
    int month = 0;
    bool attendancePanelBuilt = false;
    bool bookPanelBuilt = false;
    bool giftPanelBuilt = false;
    int bookTab = 0;
    int bookMonsterIdx = -1;
    int bookTowerIdx = -1;
    int tipPage = 0;
    engine::Sprite* vipTitle = nullptr;
    engine::Label* giftTimeLabel = nullptr;
    engine::Vec2 touchStart;
    engine::Vec2 touchMove;
    engine::Vec2 touchEnd;
    std::vector<CCTouchSprite*> stageNodes;
    std::vector<CCTouchSprite*> endlessNodes;
    std::vector<std::unique_ptr<NodeIndex>> nodeIndices;  // the nodes' user data
    CCTouchSprite* popDimBack = nullptr;
    engine::Node* popRoot = nullptr;
    engine::Node* attendancePanel = nullptr;
    engine::Node* bookPanel = nullptr;
    engine::Node* giftPanel = nullptr;
    engine::Node* bgLayer = nullptr;
    engine::Node* mapLayer = nullptr;
    engine::Node* hudLayer = nullptr;
    engine::Node* tutorClipHolder = nullptr;
    engine::Node* tutorHandHolder = nullptr;
    engine::Node* mapContainer = nullptr;
    CCTouchSprite* worldMap = nullptr;
    CCTouchSprite* upgradeBtn = nullptr;
    CCTouchSprite* challengeBtn = nullptr;
    engine::ClippingNode* tutorClip = nullptr;
    engine::Node* tutorStencil = nullptr;
    CCTouchSprite* exitBtn = nullptr;
    CCTouchSprite* optionBtn = nullptr;
    CCTouchSprite* moreBtn = nullptr;
    CCTouchSprite* serviceBtn = nullptr;
    CCTouchSprite* shareBtn = nullptr;
    CCTouchSprite* attendanceBtn = nullptr;
    CCTouchSprite* bookBtn = nullptr;
    CCTouchSprite* giftBtn = nullptr;
    CCTouchSprite* facebookBtn = nullptr;
    CCTouchSprite* youtubeBtn = nullptr;
    CCTouchSprite* rubyBtn = nullptr;
    engine::Label* rubyLabel = nullptr;
    CCTouchSprite* goldBtn = nullptr;
    engine::Label* goldLabel = nullptr;
    engine::Sprite* servicePanel = nullptr;
    CCTouchSprite* serviceCloseBtn = nullptr;
    CCTouchSprite* leaderboardBtn = nullptr;
    CCTouchSprite* achievementBtn = nullptr;
    CCTouchSprite* signInBtn = nullptr;
    CCTouchSprite* signOutBtn = nullptr;
    CCTouchSprite* stageCursor = nullptr;
    engine::Label* stageCursorNumber = nullptr;  // the next stage's number on the cursor
    // Set from the end of the entry transition to the start of the exit transition: Back acts
    // only then.
    bool enteredFully = false;
    // The option panel's buttons.
    CCTouchSprite* optionCloseBtn = nullptr;
    CCTouchSprite* supportBtn = nullptr;
    CCTouchSprite* optionFacebookBtn = nullptr;
    CCTouchSprite* gdprBtn = nullptr;
    CCTouchSprite* couponBtn = nullptr;
    CCTouchSprite* userIdBtn = nullptr;

    // Set while one of the chain's pop-ups is open, cleared by its answers.
    bool chainPopOpen = false;

    // (chain: the entry pop-up chain's and the offers' state goes here)

    // --- rewards -------------------------------------------------------------------------------
    CCTouchSprite* giftBoxBtn = nullptr;
    engine::Sprite* giftHand = nullptr;
    CCTiledSprite* giftRewardPic = nullptr;
    engine::Label* giftRewardLabel = nullptr;
    // The attendance panel's day cells, 0-27 (null where a picture was missing).
    std::vector<engine::Node*> attendanceCells;
    // (rewards: the attendance panel's, gift box's, coupon's and door gift's state goes here)

    // --- book: towers, monsters, tips (menu_scene_book.cpp) -------------------------------------
    // Built once at the first opening; the lists show the save as it was then.
    void createMonTowerPediaPop();
    void createTowerPediaPop();
    void createMonPediaPop();
    void createTipPediaPop();
    // 0 towers, 1 monsters, 2 tips.
    void setPediaTapIndex(int tab);
    void changeTowerInfo();
    void changeMonsterInfo();
    void changeTipInfo();
    bool onClick_TowerPedia(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    bool onClick_MonPedia(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    bool onClick_TipPedia(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    // List entries: every phase goes on to the list's view; a release selects unless the last
    // move went more than half the entry's size from where the finger went down.
    bool onClick_TowerItem(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    bool onClick_MonsterItem(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    bool onClick_TipLeft(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    bool onClick_TipRight(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    static constexpr int kBookTowerCount = 29;
    static constexpr int kBookMonsterCount = 45;
    static constexpr int kTipCount = 24;
    static constexpr int kBookNewMarkTag = 33;
    static constexpr int kBookPictureTag = 8877;
    engine::Node* bookContent = nullptr;
    engine::Node* bookListBox = nullptr;
    engine::Node* bookDetailBox = nullptr;
    engine::Node* monsterDetail = nullptr;
    engine::Node* towerDetail = nullptr;
    engine::Node* tipLayer = nullptr;
    CCTouchSprite* towerTabOn = nullptr;
    CCTouchSprite* towerTabOff = nullptr;
    CCTouchSprite* monsterTabOn = nullptr;
    CCTouchSprite* monsterTabOff = nullptr;
    CCTouchSprite* tipTabOn = nullptr;
    CCTouchSprite* tipTabOff = nullptr;
    engine::Node* towerListLayer = nullptr;
    VLZoomScrollView* towerListView = nullptr;
    engine::Node* towerListInner = nullptr;
    engine::Sprite* towerMark = nullptr;
    engine::Node* monsterListLayer = nullptr;
    VLZoomScrollView* monsterListView = nullptr;
    engine::Node* monsterListInner = nullptr;
    engine::Sprite* monsterMark = nullptr;
    std::vector<CCTouchSprite*> towerEntries;    // by tower kind
    std::vector<CCTouchSprite*> monsterEntries;  // by monster kind
    engine::Label* towerName = nullptr;
    engine::Node* towerPicture = nullptr;
    engine::Label* towerAttack = nullptr;
    engine::Label* towerRange = nullptr;
    engine::Label* towerSpeed = nullptr;
    std::vector<engine::Node*> towerInfoIcons;
    std::vector<CCTiledSprite*> towerGauges;  // light, medium, heavy, magic, full, boss
    engine::Label* monsterName = nullptr;
    engine::Node* monsterPicture = nullptr;
    engine::Label* monsterHp = nullptr;
    engine::Label* monsterSpeed = nullptr;
    engine::Label* monsterLife = nullptr;
    CCTiledSprite* monsterArmourIcon = nullptr;
    CCTiledSprite* monsterArmourText = nullptr;
    engine::Label* monsterDesc = nullptr;
    engine::Label* tipPageLabel = nullptr;
    engine::Label* tipText = nullptr;
    CCTouchSprite* tipLeftBtn = nullptr;
    CCTouchSprite* tipRightBtn = nullptr;

    // --- consent option ------------------------------------------------------------------------
    // (consent: the consent option's state goes here)
};
