#pragma once
// The main menu: the hub reached after start-up, after every battle and from the stage-select
// and upgrade screens. The loading overlay makes it for screen id 0.
//
// Its parts live in files of their own: menu_scene.cpp (frame, building, world map, Back,
// first-play tutorial, entry and exit), menu_scene_buttons.cpp (bar buttons, option panel,
// quit pop-up), menu_scene_purchase.cpp (the store-payment poll).

#include <string>

#include "kit/cc_touch_sprite.h"
#include "kit/vl_layer.h"
#include "platform/engine/scene.h"

class ShopScene;
class VLZoomScrollView;

namespace engine {
class Label;
class Node;
class Sprite;
}  // namespace engine

class MenuScene : public VlLayer {
public:
    static MenuScene* create() { return engine::createAutoreleased<MenuScene>(); }
    static engine::Scene* scene();

    const char* typeName() const override { return "MenuScene"; }

    // The ruby and gold counters and the VIP title, from the save.
    void refresh_ui();
    // The store-payment poll: every 0.1 s from each entry of the menu and from its offers.
    void purchaseBuyTimer(float dt);

    // (menu: declarations here)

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
    // Builds the option panel (its dim back, buttons and sound switch) under parent; init calls it.
    void buildOptionPanel(engine::Node* parent);
    // The shop overlay over the menu on a tab (0 rubies, 1 gold): made on first use and kept.
    void openShop(int tab);
    // The more-games screen when its catalogue is ready, else the maker's page in the store.
    void openMoreGames();
    // The support site's help centre in the device language: Korean for a language starting
    // with "ko" in any case, English otherwise.
    static std::string supportPageUrl(const std::string& language);
    // Stand-ins for the panels and rewards the menu's own files build later: each shows nothing
    // yet.
    void showGplus();
    void onClickReward();
    void showPop(int kind);
    void showCouponInput();
    void receivedGift();
    bool onClick_Gdpr(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    bool onClick_GplusBlackBack(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag,
                                bool inside);
    // (buttons: declarations here)

    // (store poll: declarations here)

    // --- state shared by the menu's parts ------------------------------------------------------
    bool popUpShown = false;
    bool serviceShown = false;
    bool serviceMoving = false;
    bool optionShown = false;
    bool quitShown = false;
    bool tutorOn = false;
    bool shopCreated = false;
    ShopScene* shop = nullptr;
    engine::Node* tutorLayer = nullptr;
    VLZoomScrollView* worldMapView = nullptr;
    CCTouchSprite* panelDimBack = nullptr;
    engine::Sprite* optionPanel = nullptr;
    CCTouchSprite* soundOnBtn = nullptr;
    CCTouchSprite* soundOffBtn = nullptr;
    // (menu: members here)
    CCTouchSprite* optionCloseBtn = nullptr;
    CCTouchSprite* supportBtn = nullptr;
    CCTouchSprite* optionFacebookBtn = nullptr;
    CCTouchSprite* gdprBtn = nullptr;
    CCTouchSprite* couponBtn = nullptr;
    CCTouchSprite* userIdBtn = nullptr;
    // (buttons: members here)
};
