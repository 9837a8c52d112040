// The menu's buttons: the handler gates, the shop overlay they open, the option panel with its
// sound switch, support page, coupon and user id, the quit pop-up and the buttons that leave the
// menu, through taps on the named nodes where the buttons have them.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/app_manager.h"
#include "app/gdpr_manager.h"
#include "app/loading_layer.h"
#include "app/more_manager.h"
#include "app/safe_file_name.h"
#include "app/var_list.h"
#include "kit/cc_pop_layer.h"
#include "kit/cc_touch_sprite.h"
#include "kit/vl_zoom_scroll_view.h"
#include "platform/android/java_handlers.h"
#include "platform/audio/audio_engine.h"
#include "platform/engine/action_manager.h"
#include "platform/engine/actions_interval.h"
#include "platform/engine/director.h"
#include "platform/engine/file_utils.h"
#include "platform/engine/gl_view.h"
#include "platform/engine/label.h"
#include "platform/engine/scale9_sprite.h"
#include "platform/engine/sprite_frame_cache.h"
#include "platform/network/http_client.h"
#include "scenes/menu_scene.h"
#include "scenes/shop_scene.h"
#include "scenes/stage_scene.h"
#include "scenes/upgrade_scene.h"
#include "tests/platform/engine/file_fixtures.h"
#include "tests/platform/network/local_http_server.h"
#include "tests/scenes/front_end_fixture.h"
#include "tests/scenes/more_catalogue.h"

namespace {

using Handler = bool (MenuScene::*)(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID, int, bool);

// Counts the touches that reach a button of its own.
class TouchCatcher : public engine::Node {
public:
    static TouchCatcher* create() { return engine::createAutoreleased<TouchCatcher>(); }
    bool onClick(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID id, int, bool) {
        // Counting the touch-down alone makes one full tap, down and up, add one. The answer is
        // true for both, so the button claims the touch and would keep it from what lies below.
        if (id == CLICK_EVENT_BEGAN) ++touches;
        return true;
    }
    int touches = 0;
};

// Each case starts with a freshly built menu whose option panel is closed, sound and music on,
// language "en", and empty call logs. Settings read while the menu is built must be changed before
// reenterMenu(); those read at the tap can be changed on the menu already running.
class MenuButtonsTest : public front_end_test::FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        // The sheets come before the menu because its buttons are made from their frames. A panel
        // built without them has null sound buttons, as the case without pictures shows.
        loadMenuSheets();
        // The pointer is nulled between the delete and the load, so it never dangles while
        // stringLoad() runs. Deleting a null pointer does nothing, so a first run is fine too.
        delete manager->stringMap;
        manager->stringMap = nullptr;
        manager->stringLoad();
        ASSERT_TRUE(manager->soundLoad());
        // Both settings go on before the menu is built, since the build picks which of the two
        // sound buttons is visible.
        manager->setSoundOn(true);
        manager->setMusicOn(true);
        VarList::getInstance()->setSVR_VAR_Language("en");
        menu = enterMenu();
        ASSERT_NE(menu, nullptr);
        ASSERT_NE(menu->optionPanel, nullptr);
        // Whatever building and entering the menu logged is dropped, so the exact counts in the
        // cases start from zero.
        clearCalls();
    }
    void TearDown() override {
        // Requests still pending are dropped first, before the server address changes and the
        // scene they may report to is torn down.
        network::HttpClient::getInstance()->cancelAll();
        // The user id case points this at a local server on a port of its own; the defaults go
        // back for the cases that follow.
        AppManager::setGameDataServer(AppManager::kGameDataServerScheme, AppManager::kGameDataServerHost,
                                      AppManager::kGameDataServerPort);
        // Cases change the language, the support host and the social page in this singleton, so it
        // is thrown away rather than reset value by value.
        VarList::purgeSharedVarLIst();
        FrontEndTest::TearDown();
        delete manager->stringMap;
        // Without the null, the next SetUp would delete the same table a second time.
        manager->stringMap = nullptr;
        // The sound case ends with the sound off, and the manager's settings reach beyond one
        // case.
        manager->setSoundOn(true);
        manager->setMusicOn(true);
    }

    static void loadMenuSheets() { loadSheets({"common.plist", "option.plist", "menu.plist"}); }

    // A menu on the running scene, its option panel closed.
    MenuScene* enterMenu() { return enter<MenuScene>(MenuScene::scene()); }

    // The running scene ends, so that the next case enters a fresh menu.
    MenuScene* reenterMenu() {
        // The order matters: the old scene ends, the pool drains so that autoreleased objects of
        // the old menu go, a new view is set, and the sheets are loaded before the new menu asks
        // for frames. The manager, GDPR and VarList settings are left alone here, which is how a
        // case gets a menu built under a setting it has just changed. Pointers taken from the old
        // menu must not be used afterwards.
        engine::Director* director = engine::Director::getInstance();
        director->end();
        engine::ReleasePool::instance().drain();
        director->setOpenGLView(engine::GLView::create("test"));
        loadMenuSheets();
        menu = enterMenu();
        clearCalls();
        return menu;
    }

    static void clearCalls() {
        android::JavaHandlers::instance().clearCalls();
        audio::AudioEngine::getInstance()->clearCallLog();
    }
    // The arguments of each call of the Java method since the last clear.
    static std::vector<std::vector<android::JavaArg>> javaCalls(const std::string& method) {
        // Matches on the method name alone and keeps call order. A method that was not called
        // gives an empty list, so callers check the size before indexing.
        std::vector<std::vector<android::JavaArg>> found;
        for (const android::JavaCall& call : android::JavaHandlers::instance().calls())
            if (call.methodName == method) found.push_back(call.args);
        return found;
    }
    static std::vector<std::string> trackedDetails() {
        std::vector<std::string> details;
        // The detail is the fourth argument; the other four are the same for the menu's tracker
        // calls and are checked here, so cases compare the details alone. A call with another
        // argument count is reported as a failure and skipped, which keeps the indexing in bounds.
        // EXPECT is used because ASSERT needs a function returning void.
        for (const auto& args : javaCalls("sendTrackerInfo")) {
            EXPECT_EQ(args.size(), 5u);
            if (args.size() != 5) continue;
            EXPECT_EQ(args[0], android::JavaArg("MENU"));
            EXPECT_EQ(args[1], android::JavaArg("MAINMENU"));
            EXPECT_EQ(args[2], android::JavaArg("SELECT"));
            EXPECT_EQ(args[4], android::JavaArg(int64_t{1}));
            details.push_back(std::get<std::string>(args[3].value));
        }
        return details;
    }
    static int effects(const char* file) {
        // The cast lets cases compare with plain int literals without a signed and unsigned
        // mismatch.
        return static_cast<int>(audio::AudioEngine::getInstance()->findCalls("playEffect", file).size());
    }
    static int clicks() { return effects("mfx/btn_click.wav"); }

    // The handler's answer to a touch going down: whether the button claims it.
    bool touchDown(Handler handler, bool inside) {
        // No release follows, so this asks the gate without setting off the button's action. The
        // handlers are called with null for both the sender and the touch, so they have to decide
        // from the event, the inside flag and the menu's state.
        return (menu->*handler)(nullptr, nullptr, CLICK_EVENT_BEGAN, 0, inside);
    }
    // A whole click on the handler, as a button would deliver it: the answer to touch-down.
    bool click(Handler handler, bool inside = true) {
        // The release is sent only after a claimed touch-down. A refused click therefore has no
        // effect, and its false answer tells the case that the gate was shut.
        const bool claimed = (menu->*handler)(nullptr, nullptr, CLICK_EVENT_BEGAN, 0, inside);
        if (claimed) (menu->*handler)(nullptr, nullptr, CLICK_EVENT_ENDED, 0, inside);
        return claimed;
    }

    // Finds the pop-up by type, so another layer on the stack, such as the shop, is passed over.
    // Null means no pop-up is open, which cases use to tell that it has really left.
    CCPopLayer* quitPop() const {
        for (const _LayerData& entry : menu->getLayerStack())
            if (auto* pop = dynamic_cast<CCPopLayer*>(entry.layer)) return pop;
        return nullptr;
    }

    // Not owned: it lives under the running scene, and reenterMenu() points it at the new menu.
    MenuScene* menu = nullptr;
};

// --- the gates --------------------------------------------------------------------------------

TEST_F(MenuButtonsTest, EachGateAdmitsOnlyTheButtonsOfWhatIsOpen) {
    // Buttons of the menu itself. They share one gate, so one expected answer per row covers the
    // whole table.
    const Handler bar[] = {
        &MenuScene::onClick_rubyback,   &MenuScene::onClick_goldback,   &MenuScene::onClick_Back,
        &MenuScene::onClick_Option,     &MenuScene::onClick_More,       &MenuScene::onClick_Gplus,
        &MenuScene::onClick_GoShare,    &MenuScene::onClick_GoFaceUrl,  &MenuScene::onClick_GoYoutube,
        &MenuScene::onClick_RewardPop,  &MenuScene::onClick_Attendance, &MenuScene::onClick_MonsterPedia,
        &MenuScene::onClick_Challenge,  &MenuScene::onClick_Upgrade,
    };
    // Buttons on the option panel. They need the panel open and the menu's touches on, the reverse
    // of the bar's condition on the panel.
    const Handler option[] = {
        &MenuScene::onClick_OptionExit,      &MenuScene::onClick_Sound,  &MenuScene::onClick_GoZendesk,
        &MenuScene::onClick_OptionGoFaceUrl, &MenuScene::onClick_Coupon, &MenuScene::onClick_uuid,
    };
    // One value per row describes the full state. The loop derives each flag from it, so nothing
    // set for one row carries over to the next.
    enum Flag { None, OptionShown, ServiceShown, PopUpShown, ServiceMoving, TouchesOff, TouchesOffOptionShown };
    // Example: with a modal layer above, the listener is off and no panel is shown, so bar and
    // option buttons refuse while the quit pop-up's button still claims. Add the open option panel
    // and that button refuses as well, because it looks at the panels but not at the listener.
    const struct {
        const char* name;
        Flag flag;
        bool inside;
        bool barClaims;
        bool optionClaims;
        bool moreQuitClaims;  // the quit pop-up's own button, under which the menu's touches are off
    } cases[] = {
        {"nothing open", None, true, true, false, true},
        {"option panel open", OptionShown, true, false, true, false},
        {"game-service panel open", ServiceShown, true, false, false, false},
        {"entry pop-up open", PopUpShown, true, false, false, false},
        {"game-service panel moving", ServiceMoving, true, false, false, false},
        {"modal layer above", TouchesOff, true, false, false, true},
        {"modal layer above the option panel", TouchesOffOptionShown, true, false, false, false},
        {"touch outside", None, false, false, false, false},
        {"touch outside the option panel", OptionShown, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        menu->optionShown = c.flag == OptionShown || c.flag == TouchesOffOptionShown;
        menu->serviceShown = c.flag == ServiceShown;
        menu->popUpShown = c.flag == PopUpShown;
        menu->serviceMoving = c.flag == ServiceMoving;
        // Switching the listener off gives the state a modal layer leaves behind; the shop case
        // checks that opening the shop does exactly this.
        menu->getTouchListener()->setEnabled(c.flag != TouchesOff && c.flag != TouchesOffOptionShown);
        // The index in the message is the place in the table: "bar 3" is onClick_Option.
        for (size_t i = 0; i < std::size(bar); ++i)
            EXPECT_EQ(touchDown(bar[i], c.inside), c.barClaims) << "bar " << i;
        for (size_t i = 0; i < std::size(option); ++i)
            EXPECT_EQ(touchDown(option[i], c.inside), c.optionClaims) << "option " << i;
        EXPECT_EQ(touchDown(&MenuScene::onClick_MoreQuit, c.inside), c.moreQuitClaims);
    }
    // Touch-down claimed nothing and opened nothing.
    EXPECT_TRUE(menu->getLayerStack().empty());
    EXPECT_EQ(clicks(), 0);
}

// --- the option panel -------------------------------------------------------------------------

TEST_F(MenuButtonsTest, TheOptionPanelCarriesItsNamedButtonsAndOpensWithTheBanner) {
    EXPECT_FALSE(menu->optionPanel->isVisible());
    EXPECT_FALSE(menu->panelDimBack->isVisible());
    EXPECT_EQ(menu->optionPanel->getPosition(), engine::Vec2(1006.0f, 360.0f));
    EXPECT_EQ(menu->panelDimBack->getContentSize(), engine::Size(1280.0f, 720.0f));
    EXPECT_EQ(menu->panelDimBack->getOpacity(), 196);
    // The close button follows the panel's size, 15 in from the top right corner: a panel of 408
    // by 600 would put it at (393, 585). The other buttons have fixed places.
    const engine::Size size = menu->optionPanel->getContentSize();
    // The two sound buttons share a name and a place, and one of them is visible at a time. A tap
    // on "option_sound" therefore works in either state.
    const struct {
        CCTouchSprite* button;
        const char* name;
        engine::Vec2 position;
    } buttons[] = {
        {menu->optionCloseBtn, "option_close", {size.width - 15.0f, size.height - 15.0f}},
        {menu->soundOnBtn, "option_sound", {204.0f, 520.0f}},
        {menu->soundOffBtn, "option_sound", {204.0f, 520.0f}},
        {menu->supportBtn, "option_support", {204.0f, 410.0f}},
        {menu->optionFacebookBtn, "option_facebook", {204.0f, 300.0f}},
        {menu->couponBtn, "option_coupon", {204.0f, 80.0f}},
        {menu->userIdBtn, "option_uuid", {204.0f, 5.0f}},
    };
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.name);
        ASSERT_NE(b.button, nullptr);
        EXPECT_EQ(b.button->getParent(), menu->optionPanel);
        EXPECT_EQ(b.button->getName(), b.name);
        EXPECT_EQ(b.button->getPosition(), b.position);
    }
    // The sound button shown is the one of the setting.
    EXPECT_TRUE(menu->soundOnBtn->isVisible());
    EXPECT_FALSE(menu->soundOffBtn->isVisible());

    EXPECT_TRUE(click(&MenuScene::onClick_Option));
    EXPECT_TRUE(menu->optionShown);
    EXPECT_TRUE(menu->optionPanel->isVisible());
    EXPECT_TRUE(menu->panelDimBack->isVisible());
    EXPECT_EQ(javaCalls("showMidAd").size(), 1u);

    // This goes through a real tap on the node, so it also proves that the open panel's button can
    // be reached by touch.
    ASSERT_TRUE(tapNamed("option_close"));
    EXPECT_FALSE(menu->optionShown);
    EXPECT_FALSE(menu->optionPanel->isVisible());
    EXPECT_FALSE(menu->panelDimBack->isVisible());
    EXPECT_EQ(javaCalls("hideMidAd").size(), 1u);
    // One click for opening and one for closing, since nothing was cleared in between.
    EXPECT_EQ(clicks(), 2);
}

TEST_F(MenuButtonsTest, TheConsentButtonShowsOnlyWhereConsentApplies) {
    GdprManager* gdpr = GdprManager::getInstance();
    // The value belongs to a singleton that outlives the case, so it is kept here and put back at
    // the end.
    const bool before = gdpr->gdprApplies;
    for (const bool applies : {true, false}) {
        SCOPED_TRACE(applies);
        gdpr->gdprApplies = applies;
        // The flag is read when the panel is built, so each value needs a new menu.
        ASSERT_NE(reenterMenu(), nullptr);
        ASSERT_NE(menu->gdprBtn, nullptr);
        EXPECT_EQ(menu->gdprBtn->getParent(), menu->optionPanel);
        // The button exists and keeps its place in both cases; only its visibility changes. Its
        // slot continues the column's step of 110: 520, 410, 300, 190, 80. Where consent does not
        // apply, the slot stays empty.
        EXPECT_EQ(menu->gdprBtn->getPosition(), engine::Vec2(204.0f, 190.0f));
        EXPECT_EQ(menu->gdprBtn->isVisible(), applies);
    }
    gdpr->gdprApplies = before;
}

TEST_F(MenuButtonsTest, TheSoundSwitchTurnsEffectsAndMusicOffAndOnTogether) {
    menu->showOption();
    // Opening the panel logs calls of its own, which must not count towards the taps below.
    clearCalls();
    ASSERT_TRUE(tapNamed("option_sound"));
    EXPECT_FALSE(manager->getSoundOn());
    EXPECT_FALSE(manager->getMusicOn());
    EXPECT_FALSE(menu->soundOnBtn->isVisible());
    EXPECT_TRUE(menu->soundOffBtn->isVisible());
    audio::AudioEngine* audio = audio::AudioEngine::getInstance();
    EXPECT_EQ(audio->findCalls("stopBackgroundMusic").size(), 1u);
    // The setting is already off when the click would sound, so switching off is silent. Switching
    // on is heard once, as the second half checks.
    EXPECT_EQ(clicks(), 0);

    clearCalls();
    ASSERT_TRUE(tapNamed("option_sound"));
    EXPECT_TRUE(manager->getSoundOn());
    EXPECT_TRUE(manager->getMusicOn());
    EXPECT_TRUE(menu->soundOnBtn->isVisible());
    EXPECT_FALSE(menu->soundOffBtn->isVisible());
    EXPECT_EQ(clicks(), 1);
    // Turning the music back on must start the track again, once, because switching off stopped it
    // rather than just muting it.
    const std::vector<audio::CallRecord> played = audio->findCalls("playBackgroundMusic");
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].file, "mfx/006.ogg");

    // A menu built with the sound off shows the off button.
    manager->setSoundOn(false);
    ASSERT_NE(reenterMenu(), nullptr);
    EXPECT_FALSE(menu->soundOnBtn->isVisible());
    EXPECT_TRUE(menu->soundOffBtn->isVisible());
}

TEST_F(MenuButtonsTest, TheSupportPageIsKoreanForALanguageStartingWithKoInAnyCase) {
    // The first two letters decide, in either case: "ko-KR" and "kO" match, "k" is too short, and
    // "oko" has the letters in the wrong place. An empty language and those that don't match get
    // the English page.
    const struct {
        const char* language;
        const char* path;
    } cases[] = {
        {"KO", "/hc/ko"}, {"ko-KR", "/hc/ko"}, {"kO", "/hc/ko"},   {"en", "/hc/en-us"},
        {"", "/hc/en-us"}, {"k", "/hc/en-us"}, {"jp", "/hc/en-us"}, {"oko", "/hc/en-us"},
    };
    menu->showOption();
    const std::string host = VarList::getInstance()->getSupportHost();
    EXPECT_FALSE(host.empty());
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("language \"") + c.language + "\"");
        // The language changes under the same open menu, so the page must be worked out at the tap
        // and not when the button was built.
        VarList::getInstance()->setSVR_VAR_Language(c.language);
        clearCalls();
        ASSERT_TRUE(tapNamed("option_support"));
        const auto opened = javaCalls("openUrl");
        // Checked with ASSERT because the next line indexes into the list.
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0][0], android::JavaArg(host + c.path));
        EXPECT_EQ(trackedDetails(), std::vector<std::string>{"OPTION_ZENDESK"});
        EXPECT_EQ(clicks(), 1);
    }
    // The host is a setting.
    VarList::getInstance()->setSupportHost("https://help.example.test");
    VarList::getInstance()->setSVR_VAR_Language("ko");
    clearCalls();
    ASSERT_TRUE(tapNamed("option_support"));
    ASSERT_EQ(javaCalls("openUrl").size(), 1u);
    EXPECT_EQ(javaCalls("openUrl")[0][0], android::JavaArg("https://help.example.test/hc/ko"));
    // Opening the page leaves the panel as it was, which is also why the loop can tap the button
    // again and again.
    EXPECT_TRUE(menu->optionShown);
}

TEST_F(MenuButtonsTest, BothSocialButtonsOpenTheSocialPageSetting) {
    VarList::getInstance()->setSocialPageUrl("https://social.example.test/page");
    menu->showOption();
    clearCalls();
    ASSERT_TRUE(tapNamed("option_facebook"));
    // The bar's button refuses while the option panel is open, so the panel has to close before
    // the second button can answer.
    menu->hideOption();
    EXPECT_TRUE(click(&MenuScene::onClick_GoFaceUrl));
    const auto opened = javaCalls("openUrl");
    ASSERT_EQ(opened.size(), 2u);
    for (const auto& args : opened) EXPECT_EQ(args[0], android::JavaArg("https://social.example.test/page"));
    // Both open the same page, but the tracker tells them apart, in the order they were pressed.
    EXPECT_EQ(trackedDetails(), (std::vector<std::string>{"OPTIONFACEBOOK", "FACEBOOK"}));
}

TEST_F(MenuButtonsTest, CouponResetsTheCouponStateAndUserIdAsksForTheDoorGift) {
    menu->showOption();
    // Leftovers that differ from the reset values, so each check below proves a write: the code
    // becomes empty, the tier goes from 3 to -1 and the result from 0 to 1.
    manager->couponCode = "OLDCODE";
    manager->couponTier = 3;
    manager->couponResult = 0;
    ASSERT_TRUE(tapNamed("option_coupon"));
    EXPECT_EQ(manager->couponCode, "");
    EXPECT_EQ(manager->couponTier, -1);
    EXPECT_EQ(manager->couponResult, 1);
    // The coupon input over the option panel; its close button abandons the entry.
    ASSERT_TRUE(tapNamed("coupon_close"));
    // The frame lets the closed input leave before the user id button beneath it is tapped.
    run(front_end_test::kFrame);

    network::test_server::LocalHttpServer server(
        [](const network::test_server::SeenRequest&) { return network::test_server::Reply{200, "0", "text/plain"}; });
    ASSERT_TRUE(server.ok());
    // The request must go to the local server, so the address is set before the tap that sends it.
    AppManager::setGameDataServer("http", "127.0.0.1", server.port());
    // A leftover amount and an empty callback: the tap has to clear the first and set the second,
    // before any answer arrives.
    manager->doorRewardAmount = 7;
    manager->doorEndCallback = nullptr;
    clearCalls();
    ASSERT_TRUE(tapNamed("option_uuid"));
    EXPECT_EQ(manager->doorRewardAmount, 0);
    EXPECT_TRUE(manager->doorEndCallback);
    EXPECT_EQ(trackedDetails(), std::vector<std::string>{"OPTION_UUID"});
    network::HttpClient* client = network::HttpClient::getInstance();
    // The answer needs real time as well as game frames, so each turn runs one frame and sleeps a
    // millisecond. The loop stops once nothing is pending; its limit of 6000 turns, at least six
    // seconds, keeps a stuck request from hanging the run.
    for (int frame = 0; frame < 6000 && client->getPendingRequestCount() > 0; ++frame) {
        run(front_end_test::kFrame);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const auto seen = server.requests();
    // One tap sends one request, and the size check guards the index below.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].target, AppManager::kDoorRewardPath);
    // Nothing earned yet: the menu still waits for a later answer.
    EXPECT_TRUE(manager->doorEndCallback);
}

TEST_F(MenuButtonsTest, TheDimBackSwallowsTouchesBehindTheOpenPanel) {
    // A button behind the dim back, left of the panel.
    TouchCatcher* catcher = TouchCatcher::create();
    // The catcher is created autoreleased and is the target of the button's handler, so the menu
    // holds it for as long as the button may call it.
    menu->addChild(catcher);
    // Null frame names give a button without a picture, so its size and place are set by hand.
    CCTouchSprite* behind =
        CCTouchSprite::createWithSpriteFrameName(nullptr, nullptr, nullptr, catcher, &TouchCatcher::onClick);
    ASSERT_NE(behind, nullptr);
    behind->setContentSize(engine::Size(100.0f, 100.0f));
    behind->setPosition(engine::Vec2(200.0f, 360.0f));
    // Just under the dim back, above the rest of the menu (the world map takes every touch).
    engine::Node* dim = menu->panelDimBack;
    ASSERT_NE(dim, nullptr);
    engine::Node* dimParent = dim->getParent();
    ASSERT_NE(dimParent, nullptr);
    // Siblings with the same z-order are ranked by when they were added. The new button would land
    // above the dim back, so the dim back is taken out and added again to come last.
    dimParent->addChild(behind, dim->getLocalZOrder());
    // Removal drops the parent's reference, which may be the last one. The extra reference keeps
    // the dim back alive until it is added again, and the release afterwards balances it.
    dim->retain();
    // False skips the cleanup, so actions and callbacks of the node survive the move.
    dim->removeFromParentAndCleanup(false);
    dimParent->addChild(dim, dim->getLocalZOrder());
    dim->release();
    run(front_end_test::kFrame);

    // A first tap with the dim back hidden proves the button can be reached. Without it, the
    // unchanged count below could just mean a missed tap.
    tap(engine::Vec2(200.0f, 360.0f));
    EXPECT_EQ(catcher->touches, 1);
    menu->showOption();
    tap(engine::Vec2(200.0f, 360.0f));
    EXPECT_EQ(catcher->touches, 1);
    // A touch on the dim back is swallowed and does not close the panel.
    EXPECT_TRUE(menu->optionShown);
    menu->hideOption();
    tap(engine::Vec2(200.0f, 360.0f));
    EXPECT_EQ(catcher->touches, 2);
}

TEST_F(MenuButtonsTest, WithoutItsPicturesThePanelStillOpensSwitchesAndCloses) {
    // The menu was built with its pictures, so the frames are dropped and a second panel is built
    // under a new holder. buildOptionPanel() replaces the menu's pointers, so the checks below see
    // the new panel.
    engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
    engine::Node* holder = engine::Node::create();
    menu->addChild(holder);
    menu->buildOptionPanel(holder);
    ASSERT_NE(menu->optionPanel, nullptr);
    EXPECT_EQ(menu->optionPanel->getContentSize(), engine::Size(408.0f, 600.0f));
    EXPECT_EQ(menu->soundOnBtn, nullptr);
    EXPECT_EQ(menu->soundOffBtn, nullptr);

    // The handlers are called directly because there may be no button node to tap. onClick_Sound
    // has to cope with both sound buttons being null.
    EXPECT_TRUE(click(&MenuScene::onClick_Option));
    EXPECT_TRUE(menu->optionPanel->isVisible());
    EXPECT_TRUE(click(&MenuScene::onClick_Sound));
    EXPECT_FALSE(manager->getSoundOn());
    EXPECT_TRUE(click(&MenuScene::onClick_OptionExit));
    EXPECT_FALSE(menu->optionShown);
    EXPECT_FALSE(menu->optionPanel->isVisible());

    // The quit pop-up opens and answers without its pictures as well.
    EXPECT_TRUE(click(&MenuScene::onClick_Back));
    ASSERT_NE(quitPop(), nullptr);
    run(front_end_test::kFrame);
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    // The back key is sent as a press and a release, and works as the answer "no".
    view->handleKey(engine::KeyCode::KEY_BACK, true);
    view->handleKey(engine::KeyCode::KEY_BACK, false);
    EXPECT_FALSE(menu->quitShown);
    // The flag falls at once, but the layer leaves the stack a little later, so some time has to
    // pass before looking for it.
    run(0.1f);
    EXPECT_EQ(quitPop(), nullptr);
}

// --- the shop overlay -------------------------------------------------------------------------

TEST_F(MenuButtonsTest, TwoShopOpeningsShareOneOverlayPausingTheMenuBehindIt) {
    // Something of the menu's that runs: it stops while the shop is open.
    engine::Node* ticking = engine::Node::create();
    menu->addChild(ticking);
    // Ten seconds is far longer than this case runs, so the action cannot end by itself and both
    // pause checks look at a live target.
    ticking->runAction(engine::RotateBy::create(10.0f, 360.0f));
    engine::ActionManager* actions = engine::Director::getInstance()->getActionManager();

    const struct {
        Handler handler;
        int tab;
    } openings[] = {{&MenuScene::onClick_rubyback, 0}, {&MenuScene::onClick_goldback, 1}};
    ShopScene* first = nullptr;
    for (const auto& opening : openings) {
        SCOPED_TRACE(testing::Message() << "tab " << opening.tab);
        clearCalls();
        ASSERT_TRUE(click(opening.handler));
        ASSERT_TRUE(menu->shopCreated);
        ASSERT_NE(menu->shop, nullptr);
        if (!first) first = menu->shop;
        // The second opening must reuse the first overlay and merely switch its tab, from 0 to 1.
        EXPECT_EQ(menu->shop, first);
        EXPECT_EQ(menu->shop->getTapIndex(), opening.tab);
        EXPECT_EQ(clicks(), 1);
        ASSERT_EQ(menu->getLayerStack().size(), 1u);
        EXPECT_EQ(menu->getLayerStack()[0].layer, menu->shop);
        EXPECT_TRUE(menu->getLayerStack()[0].modal);
        EXPECT_FALSE(menu->getTouchListener()->isEnabled());
        // Only touches are handed over: the keyboard listener stays on while the shop is open.
        EXPECT_TRUE(menu->getKeyboardListener()->isEnabled());
        EXPECT_TRUE(actions->isTargetPaused(ticking));
        run(front_end_test::kFrame);

        // Closing hands the menu its touches and its running parts back.
        menu->shop->OnClick_Quit_End();
        run(front_end_test::kFrame);
        EXPECT_TRUE(menu->getLayerStack().empty());
        // The shop is off the tree but still a valid object, since the menu keeps its own
        // reference. That is what lets the next opening use it again.
        EXPECT_EQ(menu->shop->getParent(), nullptr);
        EXPECT_TRUE(menu->getTouchListener()->isEnabled());
        EXPECT_FALSE(actions->isTargetPaused(ticking));
    }
    // The menu holds its overlay until it is destroyed; the case lets it go here, so the menu
    // the fixture tears down holds none.
    engine::safeRelease(menu->shop);
    // Pointer and flag change together with the release; otherwise the menu could take the
    // released shop for a live one.
    menu->shop = nullptr;
    menu->shopCreated = false;
}

// --- the quit pop-up --------------------------------------------------------------------------

TEST_F(MenuButtonsTest, TheQuitPopUpSitsOnTheRightWithItsThreeButtons) {
    ASSERT_TRUE(click(&MenuScene::onClick_Back));
    EXPECT_TRUE(menu->quitShown);
    CCPopLayer* pop = quitPop();
    ASSERT_NE(pop, nullptr);
    EXPECT_TRUE(menu->getLayerStack().back().modal);
    // Opening plays the quit button's own effect and the pop-up's warning, one time each.
    EXPECT_EQ(effects("mfx/btn_cancle_quit.wav"), 1);
    EXPECT_EQ(effects("mfx/pop_warn.wav"), 1);
    EXPECT_EQ(javaCalls("showMidAd").size(), 1u);
    EXPECT_FALSE(pop->getCloseButton()->isVisible());
    EXPECT_EQ(pop->getPopSize().width, 580.0f);
    ASSERT_NE(pop->getMessageLabel(), nullptr);
    EXPECT_EQ(pop->getMessageLabel()->getString(), "Do you want to quit the game?\nSee you again soon.");
    engine::Node* panel = pop->getPanel();
    ASSERT_NE(panel, nullptr);
    // The panel is scaled about its centre, so at 0.75 a width of 580 takes 435 on screen: from
    // 747.5 to 1182.5 around x 965, inside the 1280 wide screen.
    EXPECT_EQ(panel->getPosition(), engine::Vec2(965.0f, 360.0f));
    EXPECT_EQ(panel->getScale(), 0.75f);
    EXPECT_EQ(panel->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
    // These places are in the panel's own unscaled coordinates. With a width of 580, "more" at 290
    // is the middle, and the other two lie 190 to either side, which is 142.5 on screen.
    const struct {
        const char* name;
        engine::Vec2 position;
    } buttons[] = {{"quit_yes", {480.0f, 89.0f}}, {"quit_no", {100.0f, 89.0f}}, {"quit_more", {290.0f, 89.0f}}};
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.name);
        engine::Node* button = panel->getChildByName(b.name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getPosition(), b.position);
    }

    // More games leaves the pop-up open; with no catalogue the maker's page opens instead.
    clearCalls();
    run(front_end_test::kFrame);
    ASSERT_TRUE(tapNamed("quit_more"));
    EXPECT_EQ(javaCalls("goGoogleVelotan").size(), 1u);
    EXPECT_EQ(trackedDetails(), std::vector<std::string>{"END_CALLSHOP"});
    // Time for a closing pop-up to go, so finding the same one afterwards shows that it was not
    // closed or replaced.
    run(0.1f);
    EXPECT_TRUE(menu->quitShown);
    EXPECT_EQ(quitPop(), pop);
    EXPECT_FALSE(pop->isClosed());
}

TEST_F(MenuButtonsTest, QuitYesEndsTheAppAndNoOrBackReturnsToTheMenu) {
    enum Answer { Yes, No, Back };
    const struct {
        const char* name;
        Answer answer;
        bool tutorOn;
    } cases[] = {
        {"yes", Yes, false}, {"no", No, false}, {"back", Back, false}, {"no during the tutorial", No, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        menu->tutorOn = c.tutorOn;
        // The map starts out as the tutorial would leave it: disabled while the tutorial runs,
        // enabled otherwise.
        if (menu->worldMapView) menu->worldMapView->setEnabled(!c.tutorOn);
        ASSERT_TRUE(click(&MenuScene::onClick_Back));
        ASSERT_NE(quitPop(), nullptr);
        if (menu->worldMapView) {
            EXPECT_FALSE(menu->worldMapView->isEnabled());
        }
        run(front_end_test::kFrame);
        clearCalls();
        engine::Director* director = engine::Director::getInstance();
        if (c.answer == Yes) {
            ASSERT_TRUE(tapNamed("quit_yes"));
        } else if (c.answer == No) {
            ASSERT_TRUE(tapNamed("quit_no"));
        } else {
            director->getOpenGLView()->handleKey(engine::KeyCode::KEY_BACK, true);
            director->getOpenGLView()->handleKey(engine::KeyCode::KEY_BACK, false);
        }
        EXPECT_FALSE(menu->quitShown);
        EXPECT_EQ(javaCalls("hideMidAd").size(), 1u);
        if (menu->worldMapView) {
            // The pop-up disables the map, and closing must not simply enable it again: with the
            // tutorial on it stays disabled, with it off it comes back.
            EXPECT_EQ(menu->worldMapView->isEnabled(), !c.tutorOn);
        }
        // The flag, the banner and the map change with the answer itself; ending the app and
        // removing the layer are checked after a short wait.
        run(0.1f);
        if (c.answer == Yes) {
            EXPECT_TRUE(director->hasEnded());
            // The director has ended and the old menu went with it, so the remaining rows need a
            // new one.
            ASSERT_NE(reenterMenu(), nullptr);
            continue;
        }
        EXPECT_FALSE(director->hasEnded());
        EXPECT_EQ(quitPop(), nullptr);
        EXPECT_TRUE(menu->getTouchListener()->isEnabled());
    }
}

// --- buttons that leave the menu ----------------------------------------------------------------

TEST_F(MenuButtonsTest, ChallengeAndUpgradeLeaveThroughTheLoadingOverlayWithTheirStatics) {
    const struct {
        const char* name;
        Handler handler;
        int screen;
    } cases[] = {
        {"challenge", &MenuScene::onClick_Challenge, LoadingLayer::kStageScreen},
        {"upgrade", &MenuScene::onClick_Upgrade, LoadingLayer::kUpgradeScreen},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each static starts at a value other than the expected one, so a match proves the handler
        // wrote it: the game mode goes from 0 to 2, the stage from 7 to 0, the tab from 2 to 0 and
        // the earlier mode from 1 to 0.
        StageScene::gamemode = 0;
        StageScene::stageIdx = 7;
        UpgradeScene::initTapIndex = 2;
        UpgradeScene::beforemode = 1;
        // Set in both rows to show that the challenge button clears the mark and the upgrade
        // button leaves it.
        manager->setNewChallengeOpenOn(true);
        engine::Node* tutor = menu->tutorLayer;
        ASSERT_NE(tutor, nullptr);
        // Shown by hand, so that the handler has something to hide.
        tutor->setVisible(true);

        ASSERT_TRUE(click(c.handler));
        EXPECT_EQ(manager->loadingLayer->getLoadingId(), c.screen);
        EXPECT_EQ(manager->loadingLayer->getOwnerLayer(), menu);
        EXPECT_FALSE(tutor->isVisible());
        EXPECT_EQ(clicks(), 1);
        if (c.screen == LoadingLayer::kStageScreen) {
            EXPECT_EQ(StageScene::gamemode, 2);
            EXPECT_EQ(StageScene::stageIdx, 0);
            EXPECT_FALSE(manager->getNewChallengeOpenOn());
        } else {
            EXPECT_EQ(UpgradeScene::initTapIndex, 0);
            EXPECT_EQ(UpgradeScene::beforemode, 0);
            EXPECT_TRUE(manager->getNewChallengeOpenOn());
        }
        // The loading overlay still names the old menu as its owner, so the next row starts from a
        // new one.
        ASSERT_NE(reenterMenu(), nullptr);
    }
}

TEST_F(MenuButtonsTest, MoreGamesWithoutACatalogueOpensTheMakersPageAndStays) {
    ASSERT_TRUE(click(&MenuScene::onClick_More));
    EXPECT_EQ(javaCalls("goGoogleVelotan").size(), 1u);
    EXPECT_EQ(trackedDetails(), std::vector<std::string>{"MAIN_CALLSHOP"});
    EXPECT_TRUE(menu->getTouchListener()->isEnabled());
    // Long enough for a scene change to show, had one been started; the running scene must still
    // be the menu's parent.
    run(0.6f);
    EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), menu->getParent());
}

TEST_F(MenuButtonsTest, MoreGamesWithItsCatalogueReadyReplacesTheMenuBehindAFade) {
    engine_test::TempDir downloads;
    // An instance left from before is closed, so the next one is created with the image check and
    // the download folder set here.
    MoreManager::closeInstance();
    MoreManager::setImageCheckForTests([](const std::string&) { return true; });
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string savedWritable = files->getWritablePath();
    files->setWritablePath(downloads.path());
    // Put back however the case ends.
    struct Restore {
        std::string writable;
        ~Restore() {
            MoreManager::closeInstance();
            MoreManager::setImageCheckForTests(nullptr);
            engine::FileUtils::getInstance()->setWritablePath(writable);
        }
    } restore{savedWritable};
    MoreManager::getInstance()->setMoreJson(front_end_test::readyMoreCatalogue(downloads));

    ASSERT_TRUE(click(&MenuScene::onClick_More));
    EXPECT_TRUE(javaCalls("goGoogleVelotan").empty());
    // Touches go off as soon as the change begins, so no second button can answer during the fade.
    EXPECT_FALSE(menu->getTouchListener()->isEnabled());
    run(0.7f);
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    ASSERT_NE(running, nullptr);
    // Calling front() on an empty list is undefined, so the case stops here if the new scene has
    // no child.
    ASSERT_FALSE(running->getChildren().empty());
    EXPECT_STREQ(running->getChildren().front()->typeName(), "MoreScene");
}

}  // namespace
