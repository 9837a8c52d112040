// The menu's game-service panel: its open and close timeline, the signed-in look, the six
// buttons' gates, the sign-in flow for a service page with the service's answers injected as the
// Java side sends them, invitations, and the pop-ups of the listener callbacks.

#include <gtest/gtest.h>
#include <json/value.h>

#include <string>
#include <vector>

#include "app/app_manager.h"
#include "kit/cc_pop_layer.h"
#include "kit/cc_touch_sprite.h"
#include "kit/json_text.h"
#include "platform/android/java_handlers.h"
#include "platform/engine/event_listener.h"
#include "platform/engine/label.h"
#include "platform/engine/scale9_sprite.h"
#include "platform/engine/sprite.h"
#include "platform/engine/value.h"
#include "scenes/menu_scene.h"
#include "tests/scenes/menu_fixture.h"

namespace {

using Handler = bool (MenuScene::*)(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID, int, bool);

// Holds one entered menu per test. Requests leave the menu as recorded Java calls, which
// sentCommands() and trackedItems() turn into short lists, and replies come back in through
// answer(). Handlers are either called through member pointers, which bypasses the layout, or
// reached by tapping a named button.
class MenuServiceTest : public menu_test::MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        // Cleared before the entry, because the menu reads these manager flags: a pending
        // invitation would be answered and a signed-in state would change the buttons.
        manager->loggedIn = false;
        manager->loginInvited = false;
        manager->invited = false;
        menu = enterMenu();
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use menu and
        // its service panel without checking them again.
        ASSERT_NE(menu, nullptr);
        ASSERT_NE(menu->servicePanel, nullptr);
        // Drops whatever the entry sent, so each test counts from an empty list.
        android::JavaHandlers::instance().clearCalls();
    }
    void TearDown() override {
        manager->loggedIn = false;
        manager->loginInvited = false;
        manager->invited = false;
        MenuTest::TearDown();
    }

    // The service's answer as the Java side queues it, dispatched to every listener.
    void answer(const std::string& json) { manager->VlPlayGameMessageEnd(json); }

    // The "cmd" of each request sent to the game service since the calls were last cleared.
    static std::vector<std::string> sentCommands() {
        // Collects the commands in sending order. A request whose body is not a string or not a
        // JSON object adds nothing, so it shows up as a missing entry when a test compares the
        // lists.
        std::vector<std::string> commands;
        for (const android::JavaCall& call : android::JavaHandlers::instance().calls()) {
            if (call.methodName != "vlPlayGameMessage" || call.args.empty()) continue;
            // get_if gives null when the argument holds another type, where std::get would throw.
            const auto* body = std::get_if<std::string>(&call.args[0].value);
            Json::Value request;
            if (body && parseJsonText(*body, request) && request.isObject()) {
                // A request carries its command and no other member.
                EXPECT_EQ(request.size(), 1u);
                commands.push_back(request["cmd"].asString());
            }
        }
        return commands;
    }
    // Item and detail of each tracking event, which all come from the menu's select action.
    static std::vector<std::string> trackedItems() {
        // Joins the second and fourth arguments with a space, as in "MAINMENU GPLOGIN"; the other
        // three are the same for all of the menu's events and are checked on the way.
        std::vector<std::string> items;
        for (const android::JavaCall& call : android::JavaHandlers::instance().calls()) {
            if (call.methodName != "sendTrackerInfo" || call.args.size() != 5) continue;
            EXPECT_EQ(call.args[0], android::JavaArg("MENU"));
            EXPECT_EQ(call.args[2], android::JavaArg("SELECT"));
            EXPECT_EQ(call.args[4], android::JavaArg(int64_t{1}));
            items.push_back(std::get<std::string>(call.args[1].value) + " " +
                            std::get<std::string>(call.args[3].value));
        }
        return items;
    }

    // Sends only the start of a touch and returns whether the handler claims it. Sender and touch
    // are null, so the inside flag alone says where the finger is.
    bool touchDown(Handler handler, bool inside = true) {
        return (menu->*handler)(nullptr, nullptr, CLICK_EVENT_BEGAN, 0, inside);
    }
    // The end of the touch is sent only if its start was claimed, as an event listener would do
    // it. The action therefore runs only when the gate is open.
    bool click(Handler handler) {
        const bool claimed = touchDown(handler);
        if (claimed) (menu->*handler)(nullptr, nullptr, CLICK_EVENT_ENDED, 0, true);
        return claimed;
    }
    bool touchesOn() const { return menu->getTouchListener()->isEnabled(); }

    // Finds the lowest pop-up in the layer stack, or null if there is none; other kinds of layers
    // are passed over.
    CCPopLayer* messagePop() const {
        for (const _LayerData& entry : menu->getLayerStack())
            if (auto* pop = dynamic_cast<CCPopLayer*>(entry.layer)) return pop;
        return nullptr;
    }
    std::string messageText() const {
        CCPopLayer* pop = messagePop();
        // The "(none)" text turns a missing pop-up into a readable mismatch instead of a null
        // access.
        return pop && pop->getMessageLabel() ? pop->getMessageLabel()->getString() : std::string("(none)");
    }
    void setText(const char* key, const char* value) {
        // The text table may not exist yet, so it is created on first use; an existing key is
        // overwritten.
        if (!manager->stringMap) manager->stringMap = new std::unordered_map<std::string, engine::Value>();
        (*manager->stringMap)[key] = engine::Value(value);
    }

    MenuScene* menu = nullptr;
};

// --- the panel ------------------------------------------------------------------------------------

TEST_F(MenuServiceTest, ThePanelOpensAtFullSizeFirstShrinksAwayAndGrowsBackIgnoringBackWhileMoving) {
    EXPECT_FALSE(shown(menu->servicePanel));
    EXPECT_FALSE(shown(menu->panelDimBack));

    ASSERT_TRUE(tapNamed("menu_service"));
    EXPECT_TRUE(menu->serviceMoving);
    // serviceShown turns true only when the motion has ended. Until then serviceMoving is the sole
    // sign that the panel is on its way.
    EXPECT_FALSE(menu->serviceShown);
    EXPECT_TRUE(shown(menu->servicePanel));
    EXPECT_TRUE(shown(menu->panelDimBack));
    // The panel is built at full scale, so the first opening has nothing to grow. It still counts
    // as moving for the whole duration.
    EXPECT_FLOAT_EQ(menu->servicePanel->getScale(), 1.0f);
    EXPECT_EQ(menu->servicePanel->getOpacity(), 255);
    back(menu);  // ignored while it opens
    run(0.2f);
    // The two checks bracket the end of the motion: still moving after 0.2 s, finished after 0.3
    // s.
    EXPECT_TRUE(menu->serviceMoving);
    run(0.1f);
    EXPECT_TRUE(menu->serviceShown);
    EXPECT_FALSE(menu->serviceMoving);

    back(menu);
    EXPECT_TRUE(menu->serviceMoving);
    run(0.12f);
    // After 0.12 s the shrinking panel is near the middle of its way. The wide bounds allow for
    // frame steps and do not pin an exact curve.
    const float halfway = menu->servicePanel->getScale();
    EXPECT_GT(halfway, 0.2f);
    EXPECT_LT(halfway, 0.8f);
    back(menu);  // ignored while it closes
    // Makes 0.22 s since the close began, still in motion; the next 0.1 s brings it to 0.32 s and
    // past the end. Had the second Back restarted the motion, the panel would still be moving
    // then.
    run(0.1f);
    EXPECT_TRUE(menu->serviceMoving);
    EXPECT_TRUE(shown(menu->servicePanel));
    run(0.1f);
    EXPECT_FALSE(menu->serviceMoving);
    EXPECT_FALSE(menu->serviceShown);
    EXPECT_FALSE(shown(menu->servicePanel));
    EXPECT_FALSE(shown(menu->panelDimBack));
    // Closing leaves the panel at opacity 0 and scale 0, and those are the values the next opening
    // starts from.
    EXPECT_EQ(menu->servicePanel->getOpacity(), 0);
    EXPECT_FLOAT_EQ(menu->servicePanel->getScale(), 0.0f);

    ASSERT_TRUE(tapNamed("menu_service"));
    // Unlike the first time, the panel now starts from nothing and visibly grows.
    EXPECT_FLOAT_EQ(menu->servicePanel->getScale(), 0.0f);
    run(0.12f);
    EXPECT_GT(menu->servicePanel->getScale(), 0.2f);
    EXPECT_LT(menu->servicePanel->getScale(), 0.8f);
    run(0.2f);
    EXPECT_FLOAT_EQ(menu->servicePanel->getScale(), 1.0f);
    EXPECT_TRUE(menu->serviceShown);

    // Its close button closes it as Back does.
    ASSERT_TRUE(tapNamed("service_close"));
    EXPECT_TRUE(menu->serviceMoving);
    run(0.3f);
    EXPECT_FALSE(menu->serviceShown);
    EXPECT_FALSE(shown(menu->servicePanel));
}

TEST_F(MenuServiceTest, SignedOutTheServiceButtonsAreDimmedAndOnlySignInShows) {
    // Signing in and out again in one loop checks that the look changes in both directions, not
    // just from its built state.
    for (const bool signedIn : {false, true, false}) {
        SCOPED_TRACE(signedIn);
        manager->loggedIn = signedIn;
        // The buttons do not follow manager->loggedIn by themselves; this call reads the flag and
        // applies it.
        menu->checkGoogleLogin();
        EXPECT_EQ(menu->signInBtn->isVisible(), !signedIn);
        EXPECT_EQ(menu->signOutBtn->isVisible(), signedIn);
        EXPECT_EQ(menu->achievementBtn->isEnabled(), signedIn);
        EXPECT_EQ(menu->leaderboardBtn->isEnabled(), signedIn);
    }

    // A tap on a dimmed button on the open panel sends nothing.
    menu->showGplus();
    run(0.3f);
    ASSERT_TRUE(menu->serviceShown);
    // Both taps must find their button, so the empty lists below are due to the dimming and not to
    // a missed target.
    ASSERT_TRUE(tapNamed("service_achievements"));
    ASSERT_TRUE(tapNamed("service_leaderboards"));
    EXPECT_TRUE(sentCommands().empty());
    EXPECT_TRUE(trackedItems().empty());
    // A dimmed button must not leave a page waiting either, or the next sign-in would open it
    // unasked.
    EXPECT_EQ(menu->pendingServiceCmd, MenuScene::kPendingNone);
}

TEST_F(MenuServiceTest, TouchesComeBackOnlyWithNoModalLayerStacked) {
    // Touches are switched off by hand here. With an empty layer stack the login check is expected
    // to switch them back on.
    menu->getTouchListener()->setEnabled(false);
    menu->checkGoogleLogin();
    EXPECT_TRUE(touchesOn());

    CCPopLayer* pop = CCPopLayer::create();
    // With a pop-up stacked the same call leaves the touches off; otherwise taps would reach the
    // menu beneath it.
    menu->addLayer(pop, true, 0);
    menu->getTouchListener()->setEnabled(false);
    menu->checkGoogleLogin();
    EXPECT_FALSE(touchesOn());
}

TEST_F(MenuServiceTest, EachButtonAnswersOnlyUnderItsGate) {
    // The order here is the column order of the claims arrays below, so both must be changed
    // together.
    const Handler handlers[] = {&MenuScene::onClick_GplusBlackBack, &MenuScene::onClick_GplusClose,
                                &MenuScene::onClick_GooLogin,       &MenuScene::onClick_GooLogout,
                                &MenuScene::onClick_GameAchiv,      &MenuScene::onClick_GameLeader};
    // Sign-in and achievements answer even with the panel closed or a pop-up over it. Leaderboards
    // also answer with the panel closed but not under a pop-up, and sign-out needs the panel open
    // with nothing over it. A moving panel, disabled touches or a touch outside shuts all six.
    const struct {
        const char* name;
        bool panelOpen, popUp, moving, option, touches, inside;
        bool claims[6];  // dim back, close, sign in, sign out, achievements, leaderboards
    } cases[] = {
        {"panel closed", false, false, false, false, true, true, {false, false, true, false, true, true}},
        {"panel open", true, false, false, false, true, true, {true, true, true, true, true, true}},
        {"pop-up over the open panel", true, true, false, false, true, true, {false, false, true, false, true, false}},
        {"panel moving", false, false, true, false, true, true, {false, false, false, false, false, false}},
        // The dim back still swallows the touches behind the option panel that shares it.
        {"option panel open", false, false, false, true, true, true, {true, false, false, false, false, false}},
        {"touches off", true, false, false, false, false, true, {false, false, false, false, false, false}},
        {"touch outside", true, false, false, false, true, false, {false, false, false, false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The flags are set directly, so a row can describe a state without playing the animations
        // that lead to it.
        menu->serviceShown = c.panelOpen;
        menu->popUpShown = c.popUp;
        menu->serviceMoving = c.moving;
        menu->optionShown = c.option;
        menu->getTouchListener()->setEnabled(c.touches);
        for (size_t i = 0; i < std::size(handlers); ++i) EXPECT_EQ(touchDown(handlers[i], c.inside), c.claims[i]) << i;
    }
    // Only touch starts were sent, and a start by itself neither sends a request nor tracks an
    // event.
    EXPECT_TRUE(sentCommands().empty());
    EXPECT_TRUE(trackedItems().empty());
}

// --- requests --------------------------------------------------------------------------------------

TEST_F(MenuServiceTest, SignInAndSignOutSendTheirCommandAndBlockTouchesForThreeSeconds) {
    const struct {
        Handler handler;
        bool signedIn;
        const char* command;
        const char* tracked;
    } cases[] = {
        {&MenuScene::onClick_GooLogin, false, "googlelogin", "MAINMENU GPLOGIN"},
        {&MenuScene::onClick_GooLogout, true, "googlelogout", "MAINMENU GPLOGOUT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        manager->loggedIn = c.signedIn;
        // Sign-out answers only with the panel open, so the flag is raised without running the
        // opening.
        menu->serviceShown = true;
        menu->getTouchListener()->setEnabled(true);
        android::JavaHandlers::instance().clearCalls();
        ASSERT_TRUE(click(c.handler));
        EXPECT_EQ(sentCommands(), std::vector<std::string>{c.command});
        EXPECT_EQ(trackedItems(), std::vector<std::string>{c.tracked});
        EXPECT_FALSE(touchesOn());
        // No answer is injected here, so nothing but the timer can give the touches back: still
        // off at 2.9 s, on again at 3.1 s.
        run(2.9f);
        EXPECT_FALSE(touchesOn());
        run(0.2f);
        EXPECT_TRUE(touchesOn());
    }
    menu->serviceShown = false;
}

// With the session already signed in, the page command goes out directly and touches stay on,
// which is why the second click can follow the first without a pause.
TEST_F(MenuServiceTest, SignedInTheServicePagesOpenAtOnce) {
    manager->loggedIn = true;
    ASSERT_TRUE(click(&MenuScene::onClick_GameAchiv));
    ASSERT_TRUE(click(&MenuScene::onClick_GameLeader));
    EXPECT_EQ(sentCommands(), (std::vector<std::string>{"googleachivement", "googleleaderboard"}));
    EXPECT_EQ(trackedItems(), (std::vector<std::string>{"SIDEBAR SIDE_ACHIEVEMENTS", "SIDEBAR SIDE_LEADERBOARDS"}));
    EXPECT_FALSE(menu->signInPending);
    EXPECT_TRUE(touchesOn());
}

// While signed out, a click on a page sends the sign-in first and remembers the page. The answer
// then either opens that page or drops it, and in both cases the memory is emptied so that it
// cannot act twice.
TEST_F(MenuServiceTest, APageAskedSignedOutOpensOnceAfterTheSignInAndIsForgottenAfterAFailure) {
    const struct {
        Handler handler;
        const char* page;
    } pages[] = {{&MenuScene::onClick_GameAchiv, "googleachivement"},
                 {&MenuScene::onClick_GameLeader, "googleleaderboard"}};
    for (const auto& p : pages) {
        SCOPED_TRACE(p.page);
        manager->loggedIn = false;
        menu->checkGoogleLogin();
        android::JavaHandlers::instance().clearCalls();
        ASSERT_TRUE(click(p.handler));
        // The page command itself is held back at this point; only the sign-in has gone out.
        EXPECT_EQ(sentCommands(), std::vector<std::string>{"googlelogin"});
        EXPECT_TRUE(menu->signInPending);
        EXPECT_FALSE(touchesOn());

        // A ret_code of "0", sent as text, means success; "1" further down stands for a failure.
        answer(R"({"cmd": "googlelogin", "ret_code": "0"})");
        EXPECT_EQ(sentCommands(), (std::vector<std::string>{"googlelogin", p.page}));
        EXPECT_FALSE(menu->signInPending);
        EXPECT_EQ(menu->pendingServiceCmd, MenuScene::kPendingNone);
        EXPECT_TRUE(menu->signOutBtn->isVisible());
        EXPECT_TRUE(menu->achievementBtn->isEnabled());
        EXPECT_TRUE(touchesOn());  // the answer unblocks the menu before the 3 s

        // A second sign-in answer opens nothing.
        answer(R"({"cmd": "googlelogin", "ret_code": "0"})");
        // The list was not cleared in between, so the count stays at the sign-in and the one page.
        EXPECT_EQ(sentCommands().size(), 2u);

        // Signed out again, a page asked for and a sign-in that fails: a later sign-in opens none.
        answer(R"({"cmd": "googlelogout", "ret_code": "0"})");
        // The sign-out answer alone brings back the signed-out look, with no call to
        // checkGoogleLogin() from the test.
        EXPECT_TRUE(menu->signInBtn->isVisible());
        EXPECT_FALSE(menu->leaderboardBtn->isEnabled());
        android::JavaHandlers::instance().clearCalls();
        ASSERT_TRUE(click(p.handler));
        answer(R"({"cmd": "googlelogin", "ret_code": "1"})");
        EXPECT_FALSE(menu->signInPending);
        EXPECT_EQ(menu->pendingServiceCmd, MenuScene::kPendingNone);
        answer(R"({"cmd": "googlelogin", "ret_code": "0"})");
        // The sole entry is the sign-in from the click. The later success found no page waiting,
        // because the failure had already emptied the slot.
        EXPECT_EQ(sentCommands(), std::vector<std::string>{"googlelogin"});
        // Runs past the 3 s touch block started by the last click, so its timer cannot reach into
        // the next page's round.
        run(3.1f);
    }
}

TEST_F(MenuServiceTest, InvitationsAreAnsweredOnceEach) {
    // The two invitation kinds are kept apart: gcminviteed belongs to loginInvited and is
    // confirmed with gcminviteedok, googleinviteed belongs to invited and is confirmed with
    // googleinviteedok. Confirming clears the flag, which prevents a second reply.
    answer(R"({"cmd": "gcminviteed"})");
    EXPECT_EQ(sentCommands(), std::vector<std::string>{"gcminviteedok"});
    EXPECT_FALSE(manager->loginInvited);
    answer(R"({"cmd": "googleinviteed"})");
    EXPECT_EQ(sentCommands(), (std::vector<std::string>{"gcminviteedok", "googleinviteedok"}));
    EXPECT_FALSE(manager->invited);
    // With nothing pending the check returns false and sends nothing.
    EXPECT_FALSE(menu->checkGoogleInvite());

    // Both pending at the menu's entry: the sign-in invitation is answered and both are
    // forgotten but the other invitation, which waits for its own answer.
    android::JavaHandlers::instance().clearCalls();
    manager->loginInvited = true;
    manager->invited = true;
    menu->optionUpdateCancel();
    EXPECT_EQ(sentCommands(), std::vector<std::string>{"gcminviteedok"});
    EXPECT_FALSE(manager->loginInvited);
    EXPECT_TRUE(manager->invited);
    // Returns true because an invitation was waiting, and sends its confirmation in the same call.
    EXPECT_TRUE(menu->checkGoogleInvite());
    EXPECT_EQ(sentCommands(), (std::vector<std::string>{"gcminviteedok", "googleinviteedok"}));
}

// --- the listener's pop-ups -------------------------------------------------------------------------

TEST_F(MenuServiceTest, RoomDataShowsItsPopUpsInAnyLetterCaseOnlyWhileTheMenuListens) {
    // The bar in the text stands for a line break: "The room|closed." appears on two lines.
    setText("roomdisconnected", "The room|closed.");
    setText("oppout", "The opponent left.");
    // The command is matched regardless of letter case, so DISCONROOM and OppOut both count. An
    // unlisted command, a missing or non-text value, an array and cut-off JSON must all pass
    // without a pop-up.
    const struct {
        const char* name;
        bool listening;
        const char* payload;
        const char* message;  // null: no pop-up
    } cases[] = {
        {"room closed in capitals", true, R"({"setdatacom": "DISCONROOM"})", "The room\nclosed."},
        {"opponent out", true, R"({"setdatacom": "OppOut"})", "The opponent left."},
        {"game start", true, R"({"setdatacom": "gamestart"})", nullptr},
        {"no command", true, R"({"other": "disconroom"})", nullptr},
        {"command not text", true, R"({"setdatacom": 5})", nullptr},
        {"not an object", true, R"(["disconroom"])", nullptr},
        {"not JSON", true, R"({"setdatacom": "disconroom")", nullptr},
        {"menu not listening", false, R"({"setdatacom": "disconroom"})", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same payload that opens a pop-up in the first row must do nothing once this flag is
        // off.
        manager->menuShowing = c.listening;
        menu->onSetData(c.payload);
        if (c.message) {
            EXPECT_EQ(messageText(), c.message);
            EXPECT_EQ(effects("mfx/pop_warn.wav"), 1);
            ASSERT_TRUE(tapNamed("service_message_ok"));
            run(0.1f);
            // Empties the sound log so that the next pop-up again counts as exactly one.
            audio::AudioEngine::getInstance()->clearCallLog();
        }
        // Covers both kinds of row: a message has been dismissed by its button, and the others
        // must not have opened one.
        EXPECT_EQ(messagePop(), nullptr);
    }
    // Peer commands reach the menu too, and change nothing whatever they hold.
    manager->menuShowing = true;
    // The payloads run from a well-formed command through a numeric one and an array to broken and
    // empty text.
    for (const char* payload : {R"({"cmd": "mg_end", "result": 1})", R"({"cmd": 3})", "[1]", "{", ""})
        menu->onMessage(payload);
    EXPECT_EQ(messagePop(), nullptr);
    EXPECT_TRUE(sentCommands().empty());
}

// The service's text is put in brackets after an empty first line, and its bar becomes a line
// break. The %s comes out unchanged, which shows that the message is not used as a format string.
TEST_F(MenuServiceTest, AnErrorShowsTwoLinesAndGivesTheTouchesBack) {
    manager->loggedIn = false;
    ASSERT_TRUE(click(&MenuScene::onClick_GooLogin));
    // The sign-in click has just blocked the touches, so the later check has something to undo.
    ASSERT_FALSE(touchesOn());
    answer(R"({"cmd": "onerror", "rmsg": "no %s network|here"})");
    EXPECT_EQ(messageText(), "\n[no %s network\nhere]");
    CCPopLayer* pop = messagePop();
    ASSERT_NE(pop, nullptr);
    EXPECT_EQ(pop->getPanel()->getPosition(), engine::Vec2(640.0f, 210.0f));
    EXPECT_EQ(named("service_message_ok") != nullptr, true);
    ASSERT_TRUE(tapNamed("service_message_ok"));
    run(0.1f);
    EXPECT_EQ(messagePop(), nullptr);
    // Only about 0.1 s has passed since the click, so the touches came back through the error
    // handling and not through the 3 s timer.
    EXPECT_TRUE(touchesOn());
    // The error neither repeats the sign-in nor sends anything else.
    EXPECT_EQ(sentCommands(), std::vector<std::string>{"googlelogin"});
}

}  // namespace
