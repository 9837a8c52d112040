// The menu's buttons: the bar's handlers, the shop overlay and the more-games screen they open,
// the option panel with its sound switch, support page, coupon and user id, and the quit pop-up.

#include <string>

#include "app/app_manager.h"
#include "app/bridge/platform_bridge.h"
#include "app/gdpr_manager.h"
#include "app/loading_layer.h"
#include "app/more_manager.h"
#include "app/var_list.h"
#include "kit/cc_pop_layer.h"
#include "kit/vl_zoom_scroll_view.h"
#include "platform/engine/director.h"
#include "platform/engine/label.h"
#include "platform/engine/scale9_sprite.h"
#include "platform/engine/scheduler.h"
#include "platform/engine/sprite.h"
#include "platform/engine/sprite_frame_cache.h"
#include "platform/engine/transition.h"
#include "scenes/menu_scene.h"
#include "scenes/more_scene.h"
#include "scenes/shop_scene.h"
#include "scenes/stage_scene.h"
#include "scenes/upgrade_scene.h"

namespace {

// openShop hands these numbers to ShopScene::setTapIndex: onClick_rubyback passes 0 and
// onClick_goldback passes 1.
constexpr int kShopRubyTab = 0;
constexpr int kShopGoldTab = 1;
constexpr int kChallengeMode = 2;
constexpr int kUpgradeTowerTab = 0;
constexpr int kUpgradeBackToMenu = 0;
constexpr int kBannerPlacement = 0;
constexpr int kShareSheet = 4;
constexpr const char* kMenuMusic = "006.ogg";
constexpr float kMoreGamesFadeSeconds = 0.5f;

// The option panel, on the right half of the screen.
const engine::Vec2 kOptionPanelPosition(1006.0f, 360.0f);
// The panel's size when its picture is missing, so the buttons still lie where they should.
const engine::Size kOptionPanelFallbackSize(408.0f, 600.0f);
// Taken off the panel's real width and height, so the close button follows the picture's corner.
// With the fallback size of 408 by 600 it lands at (393, 585).
constexpr float kCloseInset = 15.0f;
// The button positions are in the panel's own coordinates, not the screen's. 204 is half the
// fallback width of 408, so the column runs down the middle, and the rows from kSoundY to kCouponY
// are 110 apart: 520, 410, 300, 190 and 80.
constexpr float kOptionButtonX = 204.0f;
constexpr float kSoundY = 520.0f;
constexpr float kSupportY = 410.0f;
constexpr float kFacebookY = 300.0f;
constexpr float kGdprY = 190.0f;
constexpr float kCouponY = 80.0f;
constexpr float kUserIdY = 5.0f;
constexpr float kUserIdLabelScale = 0.5625f;

// The quit pop-up: 580 wide, its panel shrunk onto the right half of the screen.
constexpr float kQuitPopWidth = 580.0f;
constexpr float kQuitAnswerY = 89.0f;
// Pushes the two answers away from the middle to leave room for the more-games button. With a
// width of 580, yes sits at 580 * 0.75 + 45 = 480 and no at 580 * 0.25 - 45 = 100, both 190 from
// the middle at 290.
constexpr float kQuitAnswerShift = 45.0f;
constexpr float kQuitMessageY = 0.65f;
const engine::Vec2 kQuitPanelPosition(965.0f, 360.0f);
// 580 * 0.75 = 435, so centred on x 965 the panel covers about 747 to 1182.
constexpr float kQuitPanelScale = 0.75f;

// Callers treat a null manager as possible and skip the work that needs it.
AppManager* appManager() { return AppManager::sharedAppManager(); }

void playSound(const char* name) {
    if (AppManager* manager = appManager()) manager->playSoundEffect(name);
}

void track(const char* detail) { sendTrackerInfo("MENU", "MAINMENU", "SELECT", detail, 1); }

// The listener is tested before it is asked, so a layer that has none counts as taking no touches.
bool touchesOn(const VlLayer& layer) { return layer.getTouchListener() && layer.getTouchListener()->isEnabled(); }

// Where a menu handler's touch comes from, for the menu's handler gate.
enum class Source {
    Bar,       // the bar buttons: every panel closed
    Option,    // the option panel's buttons: the option panel open
    QuitPop,   // the quit pop-up's more-games button: the menu's listener is off under the pop-up
};

// The menu's handler gate for the bar, and its two variants: the option panel's buttons want
// that panel open; the quit pop-up's button sits on a modal pop-up, above the menu's own touches.
bool gateOpen(const MenuScene& menu, Source source, bool inside) {
    // The bar leaves the whole decision to the menu's own gate; the checks below serve the other
    // two sources.
    if (source == Source::Bar) return menu.handlerGate(inside);
    if (!inside) return false;
    // The quit pop-up's button skips the listener test because the menu's listener is off while
    // that modal pop-up is up. With the test it could never be pressed.
    if (source != Source::QuitPop && !touchesOn(menu)) return false;
    if (menu.serviceShown || menu.popUpShown || menu.serviceMoving) return false;
    // One comparison covers both remaining sources. For Option the right side is true, so the
    // panel has to be open; for QuitPop it is false, so the panel has to be closed.
    return menu.optionShown == (source == Source::Option);
}

// A node the content could not make is skipped.
void setShown(engine::Node* node, bool visible) {
    if (node) node->setVisible(visible);
}

// A button from a sprite frame at a position on the panel, pressed look made from it, named for
// scripts. Null (nothing added) when the frame is missing.
CCTouchSprite* addPanelButton(engine::Node* panel, const char* frame, const char* name, engine::Vec2 position,
                              MenuScene* menu,
                              bool (MenuScene::*handler)(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID, int, bool)) {
    // The frame is looked up before the button is made, so a missing picture gives null and leaves
    // the panel unchanged. Callers store the result as it is, and setShown accepts null.
    if (!panel || !engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame)) return nullptr;
    CCTouchSprite* button = CCTouchSprite::createWithSpriteFrameName(frame, nullptr, nullptr, menu, handler);
    if (!button) return nullptr;
    button->setSelectedImageAutoCreate();
    button->setPosition(position);
    button->setName(name);
    panel->addChild(button);
    return button;
}

}  // namespace

// --- bar buttons ------------------------------------------------------------------------------

bool MenuScene::onClick_rubyback(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID id, int, bool inside) {
    // The click handlers here share this shape. A closed gate answers false, whatever the event.
    // With the gate open, events other than CLICK_EVENT_ENDED answer true and do nothing, so one
    // click acts once. The gate is asked again at the ended event, so a panel that opened after
    // the press still stops the action.
    if (!gateOpen(*this, Source::Bar, inside)) return false;
    if (id != CLICK_EVENT_ENDED) return true;
    playSound("BTN_CLICK");
    openShop(kShopRubyTab);
    return true;
}

bool MenuScene::onClick_goldback(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID id, int, bool inside) {
    if (!gateOpen(*this, Source::Bar, inside)) return false;
    if (id != CLICK_EVENT_ENDED) return true;
    playSound("BTN_CLICK");
    openShop(kShopGoldTab);
    return true;
}

bool MenuScene::onClick_Back(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID id, int, bool inside) {
    if (!gateOpen(*this, Source::Bar, inside)) return false;
    if (id != CLICK_EVENT_ENDED) return true;
    playSound("BTN_CANCLE_QUIT");
    // Leaves the app running: this opens the question, and OnClick_Quit_End does the ending.
    showQuitPop();
    return true;
}

bool MenuScene::onClick_Option(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID id, int, bool inside) {
    if (!gateOpen(*this, Source::Bar, inside)) return false;
    if (id != CLICK_EVENT_ENDED) return true;
    playSound("BTN_CLICK");
    showOption();
    return true;
}

bool MenuScene::onClick_More(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID id, int, bool inside) {
    if (!gateOpen(*this, Source::Bar, inside)) return false;
    if (id != CLICK_EVENT_ENDED) return true;
    playSound("BTN_CLICK");
    track("MAIN_CALLSHOP");
    openMoreGames();
    return true;
}

bool MenuScene::onClick_Gplus(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID id, int, bool inside) {
    if (!gateOpen(*this, Source::Bar, inside)) return false;
    if (id != CLICK_EVENT_ENDED) return true;
    playSound("BTN_CLICK");
    track("GOOGLEGAME");
    showGplus();
    return true;
}

bool MenuScene::onClick_GoShare(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID id, int, bool inside) {
    if (!gateOpen(*this, Source::Bar, inside)) return false;
    if (id != CLICK_EVENT_ENDED) return true;
    track("SHARED");
    playSound("BTN_CLICK");
    goshare(kShareSheet);
    return true;
}

bool MenuScene::onClick_GoFaceUrl(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID id, int, bool inside) {
    if (!gateOpen(*this, Source::Bar, inside)) return false;
    if (id != CLICK_EVENT_ENDED) return true;
    playSound("BTN_CLICK");
    track("FACEBOOK");
    openUrl(VarList::getInstance()->getSocialPageUrl());
    return true;
}

bool MenuScene::onClick_GoYoutube(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID id, int, bool inside) {
    if (!gateOpen(*this, Source::Bar, inside)) return false;
    if (id != CLICK_EVENT_ENDED) return true;
    playSound("BTN_CLICK");
    goVelotanYouTube();
    return true;
}

bool MenuScene::onClick_RewardPop(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID id, int, bool inside) {
    if (!gateOpen(*this, Source::Bar, inside)) return false;
    if (id != CLICK_EVENT_ENDED) return true;
    playSound("BTN_CLICK");
    onClickReward();
    return true;
}

bool MenuScene::onClick_Attendance(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID id, int, bool inside) {
    if (!gateOpen(*this, Source::Bar, inside)) return false;
    if (id != CLICK_EVENT_ENDED) return true;
    playSound("BTN_CLICK");
    // The same panel number that checkPopUpProcess passes when the attendance is due, so the
    // button and the entry chain open the same thing.
    showPop(0);
    return true;
}

bool MenuScene::onClick_MonsterPedia(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID id, int, bool inside) {
    if (!gateOpen(*this, Source::Bar, inside)) return false;
    if (id != CLICK_EVENT_ENDED) return true;
    showPop(1);
    playSound("BTN_CLICK");
    return true;
}

// Starts the stage screen in challenge mode through the loading layer. It also clears the
// new-challenge flag, which checkPopUpProcess reads too, so after this click the chain no longer
// has a "challenge_open" notice to show for it.
bool MenuScene::onClick_Challenge(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID id, int, bool inside) {
    if (!gateOpen(*this, Source::Bar, inside)) return false;
    if (id != CLICK_EVENT_ENDED) return true;
    playSound("BTN_CLICK");
    setShown(tutorLayer, false);
    // The stage screen gets its start values through these statics, not through loadScene, so they
    // have to be set before the load is asked for. A value left from an earlier game would
    // otherwise carry over.
    StageScene::stageIdx = 0;
    StageScene::gamemode = kChallengeMode;
    AppManager* manager = appManager();
    if (manager && manager->loadingLayer) manager->loadingLayer->loadScene(this, LoadingLayer::kStageScreen);
    // Seen: later builds of the menu show no notice mark on the button.
    if (manager) manager->setNewChallengeOpenOn(false);
    return true;
}

bool MenuScene::onClick_Upgrade(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID id, int, bool inside) {
    if (!gateOpen(*this, Source::Bar, inside)) return false;
    if (id != CLICK_EVENT_ENDED) return true;
    playSound("BTN_CLICK");
    setShown(tutorLayer, false);
    // Set before loadScene, as with the stage screen's statics. popCloseAndGoUpgrade in the pop-up
    // chain sets the same pair to the same zeros, so a change to the meaning of either number has
    // to reach both places.
    UpgradeScene::initTapIndex = kUpgradeTowerTab;
    UpgradeScene::beforemode = kUpgradeBackToMenu;
    AppManager* manager = appManager();
    if (manager && manager->loadingLayer)
        manager->loadingLayer->loadScene(this, LoadingLayer::kUpgradeScreen);
    return true;
}

// Shows the shop over the menu at the given tab. The overlay is built on the first call and reused
// after that, so later calls change the tab and add the same object again. If creation fails,
// shopCreated stays false and the next click tries again.
void MenuScene::openShop(int tab) {
    if (!shopCreated) {
        ShopScene* made = ShopScene::create();
        if (!made) return;
        // The menu's own reference: the overlay lives as long as the menu, which lets it go.
        engine::safeRetain(made);
        shop = made;
        shopCreated = true;
    }
    shop->setTapIndex(tab);
    // When the shop is already on the menu, changing the tab is enough. Going on would pause the
    // menu a second time and add a node that already has a parent.
    if (shop->getParent() == this) return;
    // Comes before addLayer, while the shop is not yet a child of the menu, so that the pause is
    // not asked for with the overlay among the children.
    childAllPauseActionScheduler(this);
    addLayer(shop, true, 0);
    // Back still reaches the menu, which hands it to the shop.
    if (getKeyboardListener()) getKeyboardListener()->setEnabled(true);
}

// Used by the bar's button and the quit pop-up's. When MoreManager says the more view is not
// available, goGoogleVelotan takes its place and the menu stays.
void MenuScene::openMoreGames() {
    if (!MoreManager::getInstance()->isMoreViewOk()) {
        goGoogleVelotan();
        return;
    }
    // The new scene is made before anything on the menu changes, so if it comes back null the menu
    // still takes touches.
    engine::Scene* more = MoreScene::scene();
    if (!more) return;
    // The menu stays on screen during the half-second fade. With its touches off, a second tap
    // cannot start another replaceScene.
    if (getTouchListener()) getTouchListener()->setEnabled(false);
    engine::Director::getInstance()->replaceScene(engine::TransitionFade::create(kMoreGamesFadeSeconds, more));
}

// --- option panel -----------------------------------------------------------------------------

bool MenuScene::onClick_OptionExit(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID id, int, bool inside) {
    if (!gateOpen(*this, Source::Option, inside)) return false;
    if (id != CLICK_EVENT_ENDED) return true;
    playSound("BTN_CLICK");
    hideOption();
    return true;
}

// Flips sound and music, swaps the two buttons and starts or stops the menu track. If the sound
// was on, wasOn is true: both settings go off, the off button shows, the track stops and no click
// is heard. If it was off, the click plays after setSoundOn(true), so it is requested with sound
// already enabled.
bool MenuScene::onClick_Sound(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID id, int, bool inside) {
    if (!gateOpen(*this, Source::Option, inside)) return false;
    if (id != CLICK_EVENT_ENDED) return true;
    AppManager* manager = appManager();
    if (!manager) return true;
    // Effects and music always switch together.
    const bool wasOn = manager->getSoundOn();
    manager->setSoundOn(!wasOn);
    manager->setMusicOn(!wasOn);
    setShown(soundOnBtn, !wasOn);
    setShown(soundOffBtn, wasOn);
    if (wasOn) {
        manager->stopBackgroundTrack();
        return true;
    }
    playSound("BTN_CLICK");
    manager->playBackgroundTrack(kMenuMusic);
    return true;
}

// Looks at the first two letters in either case, so "ko", "KO" and "ko-KR" lead to the Korean page
// and "en" or "ja" to the English one. The length test comes first, so an empty or one-letter
// language is never indexed past its end and gets the English page.
std::string MenuScene::supportPageUrl(const std::string& language) {
    const bool korean = language.size() >= 2 && (language[0] == 'k' || language[0] == 'K') &&
                        (language[1] == 'o' || language[1] == 'O');
    return VarList::getInstance()->getSupportHost() + (korean ? "/hc/ko" : "/hc/en-us");
}

bool MenuScene::onClick_GoZendesk(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID id, int, bool inside) {
    if (!gateOpen(*this, Source::Option, inside)) return false;
    if (id != CLICK_EVENT_ENDED) return true;
    playSound("BTN_CLICK");
    track("OPTION_ZENDESK");
    openUrl(supportPageUrl(VarList::getInstance()->getSVR_VAR_Language()));
    return true;
}

bool MenuScene::onClick_OptionGoFaceUrl(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID id, int, bool inside) {
    if (!gateOpen(*this, Source::Option, inside)) return false;
    if (id != CLICK_EVENT_ENDED) return true;
    playSound("BTN_CLICK");
    track("OPTIONFACEBOOK");
    openUrl(VarList::getInstance()->getSocialPageUrl());
    return true;
}

bool MenuScene::onClick_Coupon(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID id, int, bool inside) {
    if (!gateOpen(*this, Source::Option, inside)) return false;
    if (id != CLICK_EVENT_ENDED) return true;
    playSound("BTN_CLICK");
    if (AppManager* manager = appManager()) {
        // The three coupon fields are reset before the input opens, so that nothing from an
        // earlier attempt is still there when the new code is handled.
        manager->couponCode.clear();
        manager->couponTier = -1;
        manager->couponResult = 1;
    }
    showCouponInput();
    return true;
}

bool MenuScene::onClick_uuid(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID id, int, bool inside) {
    if (!gateOpen(*this, Source::Option, inside)) return false;
    if (id != CLICK_EVENT_ENDED) return true;
    // One request at a time: two in flight could pay one gift twice.
    if (appManager() && appManager()->isDoorRequestPending()) return true;
    playSound("BTN_CLICK");
    track("OPTION_UUID");
    if (AppManager* manager = appManager()) {
        // Cleared before the request goes out, so an amount from an earlier request is not still
        // standing when receivedGift is called.
        manager->doorRewardAmount = 0;
        manager->connectDoor(this, &MenuScene::receivedGift);
    }
    return true;
}

// optionShown is what turns gateOpen over to the panel's own buttons. The world map is switched
// off as well, so it does not react beneath the panel. hideOption undoes these steps one for one,
// so a step added here needs its opposite there.
void MenuScene::showOption() {
    ::showMidAd(kBannerPlacement);
    optionShown = true;
    if (worldMapView) worldMapView->setEnabled(false);
    setShown(panelDimBack, true);
    setShown(optionPanel, true);
}

void MenuScene::hideOption() {
    ::hideMidAd();
    optionShown = false;
    if (worldMapView) worldMapView->setEnabled(true);
    setShown(panelDimBack, false);
    setShown(optionPanel, false);
}

// Builds the panel and its buttons once under parent, then sets the sound buttons to match the
// current setting. A missing frame costs its own button; the rest of the panel still gets built.
void MenuScene::buildOptionPanel(engine::Node* parent) {
    if (!parent) return;
    optionPanel = engine::Sprite::createWithSpriteFrameName("common/popup.webp");
    if (!optionPanel) {
        // An empty sprite given the fallback size stands in for the picture. Without that size,
        // the close button's position would be worked out from a width and height of zero.
        optionPanel = engine::Sprite::create();
        if (optionPanel) optionPanel->setContentSize(kOptionPanelFallbackSize);
    }
    if (!optionPanel) return;
    optionPanel->setPosition(kOptionPanelPosition);
    parent->addChild(optionPanel);
    const engine::Size size = optionPanel->getContentSize();

    optionCloseBtn = addPanelButton(optionPanel, "common/close.webp", "option_close",
                                    engine::Vec2(size.width - kCloseInset, size.height - kCloseInset), this,
                                    &MenuScene::onClick_OptionExit);
    if (optionCloseBtn) optionCloseBtn->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    // The on and off buttons share one place, one handler and one name. The setShown calls at the
    // end of this method, and those in onClick_Sound, keep just one of them visible.
    soundOnBtn = addPanelButton(optionPanel, "option/button_sound_on.webp", "option_sound",
                                engine::Vec2(kOptionButtonX, kSoundY), this, &MenuScene::onClick_Sound);
    soundOffBtn = addPanelButton(optionPanel, "option/button_sound_off.webp", "option_sound",
                                 engine::Vec2(kOptionButtonX, kSoundY), this, &MenuScene::onClick_Sound);
    supportBtn = addPanelButton(optionPanel, "menu/button_zendesk.webp", "option_support",
                                engine::Vec2(kOptionButtonX, kSupportY), this, &MenuScene::onClick_GoZendesk);
    optionFacebookBtn = addPanelButton(optionPanel, "menu/button_facebook.webp", "option_facebook",
                                       engine::Vec2(kOptionButtonX, kFacebookY), this,
                                       &MenuScene::onClick_OptionGoFaceUrl);

    // The consent option is a picture file of its own, not a frame of the sheets.
    gdprBtn = CCTouchSprite::create("gdpr/bt_option_gdpr.webp", nullptr, nullptr, this, &MenuScene::onClick_Gdpr);
    if (gdprBtn) {
        gdprBtn->setSelectedImageAutoCreate();
        gdprBtn->setPosition(engine::Vec2(kOptionButtonX, kGdprY));
        gdprBtn->setName("option_gdpr");
        // The button is created either way and merely hidden when the consent rules do not apply.
        // The choice is made once, as the panel is built.
        gdprBtn->setVisible(GdprManager::getInstance()->gdprApplies);
        optionPanel->addChild(gdprBtn);
    }

    couponBtn = addPanelButton(optionPanel, "menu/button_coupon.webp", "option_coupon",
                               engine::Vec2(kOptionButtonX, kCouponY), this, &MenuScene::onClick_Coupon);
    userIdBtn = addPanelButton(optionPanel, "common/userid.webp", "option_uuid", engine::Vec2(kOptionButtonX, kUserIdY),
                               this, &MenuScene::onClick_uuid);
    AppManager* manager = appManager();
    if (userIdBtn && manager) {
        const std::string text = "ID : " + manager->getUUID();
        if (engine::Label* label = engine::Label::createWithBMFont("fonts/vlarial.fnt", text)) {
            const engine::Size buttonSize = userIdBtn->getContentSize();
            label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
            // Half the button's own size, because a child is placed in its parent's coordinates.
            label->setPosition(engine::Vec2(buttonSize.width / 2.0f, buttonSize.height / 2.0f));
            label->setScale(kUserIdLabelScale);
            label->setColor(engine::Color3B(250, 250, 250));
            userIdBtn->addChild(label);
        }
    }

    // Without a manager the setting counts as on, so one of the two buttons still shows.
    const bool soundOn = manager ? manager->getSoundOn() : true;
    setShown(soundOnBtn, soundOn);
    setShown(soundOffBtn, !soundOn);
}

// --- quit pop-up ------------------------------------------------------------------------------

void MenuScene::showQuitPop() {
    CCPopLayer* pop = CCPopLayer::create();
    if (!pop) return;
    pop->hide_Back_Btn();
    ::showMidAd(kBannerPlacement);
    quitShown = true;
    if (worldMapView) worldMapView->setEnabled(false);

    AppManager* manager = appManager();
    std::string message = manager ? manager->getstringDataStr("quitMessage") : std::string();
    // The text data marks line breaks with '|', so "Leave|now?" shows on two lines.
    for (char& c : message)
        if (c == '|') c = '\n';
    pop->setMessage(message.c_str());

    // The width is replaced and the height kept. It has to be set before the answers are placed,
    // because their x positions are worked out from the width read back on the next line.
    pop->setPopSize(kQuitPopWidth, pop->getPopSize().height);
    const float width = pop->getPopSize().width;
    CCTouchSprite* yes = pop->addYesBtnFrame("common/yes.webp", width * 0.75f + kQuitAnswerShift, kQuitAnswerY, this,
                                             &MenuScene::OnClick_Quit_End);
    CCTouchSprite* no = pop->addNoBtnFrame("common/no.webp", width * 0.25f - kQuitAnswerShift, kQuitAnswerY, this,
                                           &MenuScene::OnClick_Quit_Cancel);
    yes->setName("quit_yes");
    no->setName("quit_no");
    pop->setMessagePositionY(kQuitMessageY);

    if (engine::Node* panel = pop->getPanel()) {
        panel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        panel->setPosition(kQuitPanelPosition);
        panel->setScale(kQuitPanelScale);
        // A child of the panel, so it moves and shrinks with it. Its x of 290 is the middle,
        // between no at 100 and yes at 480.
        addPanelButton(panel, "common/more_quit.webp", "quit_more", engine::Vec2(width * 0.5f, kQuitAnswerY), this,
                       &MenuScene::onClick_MoreQuit);
    }
    addLayer(pop, true, 0);
    playSound("POP_WARN");
}

void MenuScene::OnClick_Quit_End() {
    quitShown = false;
    // While the tutorial runs, the map was not free to scroll and must stay off, so it is switched
    // back on only outside it.
    if (worldMapView && !tutorOn) worldMapView->setEnabled(true);
    ::hideMidAd();
    // Ended once the pop-up's own click handling is over: ending at once would free the pop-up
    // and this menu under the handler that runs this answer.
    engine::Director::getInstance()->getScheduler()->performFunctionInMainThread(
        [] { engine::Director::getInstance()->end(); });
}

// Undoes what showQuitPop did to the menu and the ad, as the yes answer does, but leaves the
// director running.
void MenuScene::OnClick_Quit_Cancel() {
    quitShown = false;
    if (worldMapView && !tutorOn) worldMapView->setEnabled(true);
    ::hideMidAd();
}

// Runs with Source::QuitPop, since the menu's listener is off under the pop-up and the bar's gate
// is meant for a menu with nothing on top.
bool MenuScene::onClick_MoreQuit(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID id, int, bool inside) {
    if (!gateOpen(*this, Source::QuitPop, inside)) return false;
    if (id != CLICK_EVENT_ENDED) return true;
    playSound("BTN_CLICK");
    track("END_CALLSHOP");
    openMoreGames();
    return true;
}
