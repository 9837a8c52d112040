// Building the menu: its layers, the bar buttons, the panels behind them, then the world map
// and the first-play tutorial from their own files.

#include "scenes/menu_scene.h"

#include "app/app_manager.h"
#include "app/bridge/platform_bridge.h"
#include "platform/engine/label.h"
#include "platform/engine/layer.h"
#include "platform/engine/sprite.h"
#include "platform/engine/sprite_frame_cache.h"

namespace {

// Positions in this code are laid out for a 1280 by 720 scene, so the full-screen backs are
// centred at (640, 360). The bar coordinates further down are plain numbers and would not follow a
// change here.
constexpr float kScreenWidth = 1280.0f;
constexpr float kScreenHeight = 720.0f;
// Out of 255, so about 77 percent black. Both dim backs use it, which keeps the same shade behind
// either group of panels.
constexpr uint8_t kDimOpacity = 196;

using Handler = bool (MenuScene::*)(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID, int, bool);

// Adds a full-screen colour layer to the parent and returns it. If the colour layer can't be made,
// a plain node takes its place, so callers can add children without a null check; that is also why
// the return type is the base Node. The parent must not be null. An alpha of 0 in the colour gives
// a container that paints nothing itself.
engine::Node* addColourLayer(engine::Node* parent, const engine::Color4B& colour) {
    engine::Node* layer = engine::LayerColor::create(colour, kScreenWidth, kScreenHeight);
    if (!layer) layer = engine::Node::create();
    parent->addChild(layer);
    return layer;
}

// A bar button from a sprite frame with its pressed image made from it, named for scripts. A
// frame the cache lacks leaves a button without a picture, which nothing can tap.
CCTouchSprite* addBarButton(MenuScene* menu, engine::Node* parent, const char* frame, engine::Vec2 position,
                            Handler handler, const char* name) {
    // The menu is passed as the target along with the member function, so a tap is delivered to
    // this scene's handler. The two null names leave the other images unset at creation.
    CCTouchSprite* button = CCTouchSprite::createWithSpriteFrameName(frame, nullptr, nullptr, menu, handler);
    // Nothing has been attached to the parent yet, so a failed button leaves no trace, and the
    // caller gets null. Callers that go on to use the button check for this.
    if (!button) return nullptr;
    button->setSelectedImageAutoCreate();
    button->setPosition(position);
    button->setName(name);
    parent->addChild(button);
    return button;
}

// Returns a label already attached to the parent. When the bitmap font can't be loaded it falls
// back to a default label with the same text, so the counter still reads correctly in another
// face, and callers set the scale on the result without testing it.
engine::Label* addLabel(engine::Node* parent, const char* font, const std::string& text, engine::Vec2 position) {
    engine::Label* label = engine::Label::createWithBMFont(font, text);
    if (!label) {
        label = engine::Label::create();
        label->setString(text);
    }
    label->setPosition(position);
    parent->addChild(label);
    return label;
}

// The new-content mark in a button's corner.
void addNotice(engine::Node* button) {
    // Accepting null lets callers pass a bar button straight from addBarButton, whether or not it
    // was created.
    if (!button) return;
    if (engine::Sprite* mark = engine::Sprite::createWithSpriteFrameName("common/notice.webp")) {
        // Measured in the button's own space and fixed, not worked out from its size, so a button
        // with a differently sized picture would show the mark elsewhere relative to its corner.
        mark->setPosition(engine::Vec2(50.0f, 58.0f));
        button->addChild(mark);
    }
}

// A button's disabled look: its own frame, half transparent and greyed.
void addFadedDisabledImage(CCTouchSprite* button, const char* frame) {
    if (!button) return;
    engine::Sprite* faded = engine::Sprite::createWithSpriteFrameName(frame);
    // With no frame the button simply keeps whatever disabled look it already had.
    if (!faded) return;
    faded->setOpacity(128);
    // The tint multiplies the picture's colours: 120 of 255 leaves about 47 percent of the
    // brightness, on top of the half opacity.
    faded->setColor(engine::Color3B(120, 120, 120));
    button->setDisabledImage(faded);
}

}  // namespace

// Builds the whole scene once and returns false only when the base layer fails, before anything is
// created. Later failures to make a picture or button are tolerated. The order matters in two
// ways: siblings added later draw over earlier ones, and the helpers use members set before them,
// as buildBarButtons needs hudLayer.
bool MenuScene::init() {
    // 1-2. The base layer; every gate open, input on.
    if (!VlLayer::init()) return false;
    popUpShown = false;
    serviceShown = false;
    serviceMoving = false;
    optionShown = false;
    quitShown = false;
    bookTab = 0;
    bookMonsterIdx = -1;
    bookTowerIdx = -1;
    tipPage = 0;
    if (getTouchListener()) getTouchListener()->setEnabled(true);
    if (getKeyboardListener()) getKeyboardListener()->setEnabled(true);

    // 3. The layers, back to front, and the in-scene panels' root with its dim back.
    bgLayer = addColourLayer(this, engine::Color4B(0, 0, 0, 255));
    mapLayer = addColourLayer(this, engine::Color4B(0, 0, 0, 255));
    hudLayer = addColourLayer(this, engine::Color4B(0, 0, 0, 0));
    tutorLayer = engine::LayerColor::create(engine::Color4B(0, 0, 0, 0), kScreenWidth, kScreenHeight);
    tutorClipHolder = addColourLayer(tutorLayer, engine::Color4B(0, 0, 0, 0));
    tutorHandHolder = addColourLayer(tutorLayer, engine::Color4B(0, 0, 0, 0));
    // Added after the HUD layer, so an open panel covers the bar. The dim back and the three
    // panels hang under this one node, so showing or hiding it affects them together.
    popRoot = engine::Layer::create();
    addChild(popRoot);
    // There is no frame name and so no picture to take a size from; the size is set by hand to
    // cover the screen.
    popDimBack = CCTouchSprite::createWithSpriteFrameName(nullptr, nullptr, nullptr, this,
                                                          &MenuScene::onClick_PopBlackBack);
    if (popDimBack) {
        popDimBack->setContentSize(engine::Size(kScreenWidth, kScreenHeight));
        popDimBack->setPosition(engine::Vec2(kScreenWidth / 2.0f, kScreenHeight / 2.0f));
        popDimBack->setColor(engine::Color3B(0, 0, 0));
        popDimBack->setOpacity(kDimOpacity);
        // Goes in before the three panels, which keeps it beneath them.
        popRoot->addChild(popDimBack);
    }
    attendancePanel = engine::Layer::create();
    bookPanel = engine::Layer::create();
    giftPanel = engine::Layer::create();
    popRoot->addChild(attendancePanel);
    popRoot->addChild(bookPanel);
    popRoot->addChild(giftPanel);

    // 4-10. The world map with its roads, nodes and cursor, from the save.
    buildWorldMap();

    // 11-13. The bar buttons, the social button of this build and the video button.
    buildBarButtons();

    // 14-16. The dim back the option and game-service panels share, the game-service panel,
    // then the option panel above it.
    buildPanelDimBack();
    buildServicePanel();
    buildOptionPanel(this);

    // 17. Everything closed, the counters from the save.
    popRoot->setVisible(false);
    hideOption();
    hideGplusEnd();
    refresh_ui();
    checkGoogleLogin();
    // Placed after the login check, so the button ends up visible whatever state that call left it
    // in.
    if (serviceBtn) serviceBtn->setVisible(true);

    // 18. The first-play tutorial.
    buildTutorial();

    // 19. The video button waits for the Java side's word.
    if (rewardVideoBtn) {
        // Disabled yet visible: the button shows its place in the bar with the disabled image made
        // in buildBarButtons, but can't be tapped until something enables it.
        rewardVideoBtn->setEnabled(false);
        rewardVideoBtn->setVisible(true);
    }
    ::sendTrackerScreenInfo("MENU");
    return true;
}

// Fills the HUD layer and keeps each button in a member for later use. It copes with a missing
// manager or save: counters then read 0, the title stays hidden and the social page is shown. Each
// member may be null afterwards if its button could not be made.
void MenuScene::buildBarButtons() {
    AppManager* manager = AppManager::sharedAppManager();
    // Borrowed from the manager, which keeps ownership, so it is used only within this function.
    const SaveData* save = manager ? manager->saveData.get() : nullptr;
    // Reads one counter from group 0 of the save as text: 1 is rubies, 2 is coins. Without a save
    // it gives "0".
    const auto count = [save](int sub) {
        return std::to_string(save ? static_cast<int>(save->getAppData(0, sub)) : 0);
    };

    rubyBtn = addBarButton(this, hudLayer, "common/ruby.webp", {112.0f, 682.0f}, &MenuScene::onClick_rubyback,
                           "menu_ruby");
    if (rubyBtn) {
        // The label is a child of the button, so (95, 41) is in the button's space and the number
        // moves and hides with it.
        rubyLabel = addLabel(rubyBtn, "fonts/twfont.fnt", count(1), {95.0f, 41.0f});
        rubyLabel->setScale(0.75f);
    }
    goldBtn = addBarButton(this, hudLayer, "common/coin.webp", {340.0f, 682.0f}, &MenuScene::onClick_goldback,
                           "menu_gold");
    if (goldBtn) {
        goldLabel = addLabel(goldBtn, "fonts/twfont.fnt", count(2), {95.0f, 41.0f});
        goldLabel->setScale(0.75f);
    }
    moreBtn = addBarButton(this, hudLayer, "menu/more_btn.webp", {505.0f, 679.0f}, &MenuScene::onClick_More,
                           "menu_more");
    shareBtn = addBarButton(this, hudLayer, "menu/share.webp", {582.0f, 679.0f}, &MenuScene::onClick_GoShare,
                            "menu_share");
    facebookBtn = addBarButton(this, hudLayer, "menu/facebook.webp", {658.0f, 679.0f}, &MenuScene::onClick_GoFaceUrl,
                               "menu_facebook");
    // Same position as the button before it; the visibility switch further down makes sure only
    // one of the two shows.
    youtubeBtn = addBarButton(this, hudLayer, "menu/youtube_btn.webp", {658.0f, 679.0f},
                              &MenuScene::onClick_GoYoutube, "menu_youtube");
    serviceBtn = addBarButton(this, hudLayer, "menu/google.webp", {734.0f, 679.0f}, &MenuScene::onClick_Gplus,
                              "menu_service");
    optionBtn = addBarButton(this, hudLayer, "menu/option.webp", {1130.0f, 668.0f}, &MenuScene::onClick_Option,
                             "menu_option");
    exitBtn = addBarButton(this, hudLayer, "menu/exit.webp", {1213.0f, 668.0f}, &MenuScene::onClick_Back,
                           "menu_exit");
    attendanceBtn = addBarButton(this, hudLayer, "menu/daily.webp", {89.0f, 59.0f}, &MenuScene::onClick_Attendance,
                                 "menu_attendance");
    bookBtn = addBarButton(this, hudLayer, "menu/monsterbook.webp", {196.0f, 59.0f}, &MenuScene::onClick_MonsterPedia,
                           "menu_book");
    giftBtn = addBarButton(this, hudLayer, "menu/gift.webp", {322.0f, 59.0f}, &MenuScene::onClick_Event,
                           "menu_gift");
    if (giftBtn) {
        // Starts empty and is centred across the button: a width of 120 would put it at x 60.
        giftTimeLabel = addLabel(giftBtn, "fonts/num5.fnt", "", {giftBtn->getContentSize().width / 2.0f, 12.0f});
    }
    challengeBtn = addBarButton(this, hudLayer, "menu/challenge.webp", {464.0f, 59.0f}, &MenuScene::onClick_Challenge,
                                "menu_challenge");
    upgradeBtn = addBarButton(this, hudLayer, "menu/upgrade.webp", {602.0f, 59.0f}, &MenuScene::onClick_Upgrade,
                              "menu_upgrade");
    if (manager && manager->getNewChallengeOpenOn()) addNotice(challengeBtn);
    // Either kind of affordable upgrade is enough for a single mark; the skill check is skipped
    // once the tower check succeeds.
    if (AppManager::canUpgradeTower() || AppManager::canUpgradeSkill()) addNotice(upgradeBtn);

    vipTitle = engine::Sprite::createWithSpriteFrameName("common/vip_title.webp");
    if (vipTitle) {
        vipTitle->setTag(kVipTitleTag);
        vipTitle->setPosition(engine::Vec2(110.0f, 612.0f));
        // The sprite is created either way and only its visibility depends on the save, so it can
        // be found by tag and shown later without rebuilding. An end time of 0 keeps it hidden.
        vipTitle->setVisible(save && save->getVipEndTime() > 0);
        hudLayer->addChild(vipTitle);
    }

    // The social page and the video channel take turns on one spot, build after build.
    const bool youtube = manager && manager->getYoutubeShowOn();
    if (facebookBtn) facebookBtn->setVisible(!youtube);
    if (youtubeBtn) youtubeBtn->setVisible(youtube);
    if (manager) manager->setYoutubeShowOn(!youtube);

    // Loaded from an image file, not from a sprite frame, so addBarButton can't be used and its
    // steps are repeated here, with a disabled image added because this button starts out
    // disabled.
    rewardVideoBtn = CCTouchSprite::create("ext/ad_reward_main.webp", nullptr, nullptr, this,
                                           &MenuScene::onClick_RewardPop);
    if (rewardVideoBtn) {
        rewardVideoBtn->setSelectedImageAutoCreate();
        rewardVideoBtn->setDisabledImageAutoCreate();
        rewardVideoBtn->setPosition(engine::Vec2(940.0f, 679.0f));
        rewardVideoBtn->setName("menu_video");
        hudLayer->addChild(rewardVideoBtn);
    }
}

// Must run before the service and option panels are built, so that it lies under both of them
// while still covering the bar and the map.
void MenuScene::buildPanelDimBack() {
    // It only swallows the touches behind the open panel.
    panelDimBack = CCTouchSprite::createWithSpriteFrameName(nullptr, nullptr, nullptr, this,
                                                            &MenuScene::onClick_GplusBlackBack);
    if (!panelDimBack) return;
    panelDimBack->setContentSize(engine::Size(kScreenWidth, kScreenHeight));
    panelDimBack->setPosition(engine::Vec2(kScreenWidth / 2.0f, kScreenHeight / 2.0f));
    panelDimBack->setColor(engine::Color3B(0, 0, 0));
    panelDimBack->setOpacity(kDimOpacity);
    addChild(panelDimBack);
}

void MenuScene::buildServicePanel() {
    servicePanel = engine::Sprite::createWithSpriteFrameName("common/popup.webp");
    // An empty sprite stands in for a missing picture, so the buttons below still have a parent to
    // attach to.
    if (!servicePanel) servicePanel = engine::Sprite::create();
    servicePanel->setPosition(engine::Vec2(kScreenWidth / 2.0f, kScreenHeight / 2.0f));
    addChild(servicePanel);
    const engine::Size size = servicePanel->getContentSize();
    serviceCloseBtn = CCTouchSprite::createWithSpriteFrameName("common/close.webp", nullptr, nullptr, this,
                                                               &MenuScene::onClick_GplusClose);
    if (serviceCloseBtn) {
        // Set in from the panel's upper right corner: a panel of 800 by 600 puts the button at
        // (785, 585).
        serviceCloseBtn->setPosition(engine::Vec2(size.width - 15.0f, size.height - 15.0f));
        serviceCloseBtn->setName("service_close");
        servicePanel->addChild(serviceCloseBtn);
    }
    // Does for this panel what addBarButton does for the bar. It hands back null when the button
    // can't be made, which addFadedDisabledImage accepts.
    const auto addPanelButton = [this](const char* frame, const char* name, engine::Vec2 position,
                                       Handler handler) {
        CCTouchSprite* button = CCTouchSprite::createWithSpriteFrameName(frame, nullptr, nullptr, this, handler);
        if (!button) return button;
        button->setSelectedImageAutoCreate();
        button->setPosition(position);
        button->setName(name);
        servicePanel->addChild(button);
        return button;
    };
    achievementBtn = addPanelButton("menu/button_achieve.webp", "service_achievements", {204.0f, 479.0f},
                                    &MenuScene::onClick_GameAchiv);
    // The disabled look uses the same frame as the normal one, so only the fading and the tint
    // tell the two states apart.
    addFadedDisabledImage(achievementBtn, "menu/button_achieve.webp");
    leaderboardBtn = addPanelButton("menu/button_leader.webp", "service_leaderboards", {204.0f, 329.0f},
                                    &MenuScene::onClick_GameLeader);
    addFadedDisabledImage(leaderboardBtn, "menu/button_leader.webp");
    signInBtn = addPanelButton("menu/button_sign_in.webp", "service_sign_in", {204.0f, 129.0f},
                               &MenuScene::onClick_GooLogin);
    // Shares the point (204, 129) with the sign-in button and is added after it, so it draws on
    // top whenever both are visible.
    signOutBtn = addPanelButton("menu/button_sign_out.webp", "service_sign_out", {204.0f, 129.0f},
                                &MenuScene::onClick_GooLogout);
}
