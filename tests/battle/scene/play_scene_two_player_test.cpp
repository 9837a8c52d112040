// The battle screen's answers to a two-player peer: only a battle marked two-player takes peer
// commands and room events, malformed payloads are dropped whole, a battle that has ended keeps
// its end, and game-service errors end only a two-player battle.

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include <json/value.h>

#include "app/app_manager.h"
#include "app/loading_layer.h"
#include "app/save_data.h"
#include "battle/rules/game_data.h"
#include "battle/rules/player_game_info.h"
#include "battle/rules/stage_solver.h"
#include "battle/scene/play_scene.h"
#include "gamedata/player_data_info.h"
#include "kit/cc_pop_layer.h"
#include "kit/json_text.h"
#include "platform/engine/label.h"
#include "platform/engine/scale9_sprite.h"
#include "tests/battle/scene/play_scene_fixture.h"

namespace {

using play_scene_test::clearSent;
using play_scene_test::javaCalls;
using play_scene_test::sentCommands;

// Tests start a battle with battle(), feed payloads to its screen through message() or setData(),
// then compare a Snapshot or count what was sent. The counts start from zero because battle()
// clears the sent commands last.
class TwoPlayerTest : public play_scene_test::PlaySceneTest {
protected:
    // battle() may have left the two-player mark in the setup record, so stage select is put back
    // before the base class tears down.
    void TearDown() override {
        manager->gameSetup[0] = 1;
        PlaySceneTest::TearDown();
    }

    // A battle with the setup record's mark as stage select (1) or a two-player start (0)
    // writes it; `play` runs it into play.
    PlayScene* battle(bool twoPlayer, bool play = true) {
        // One battle runs at a time: the one before goes first.
        engine::Director::getInstance()->end();
        // Draining after the director has ended gives up the references still waiting in the pool
        // before the next screen is made.
        engine::ReleasePool::instance().drain();
        // The mark must be written before enterBattle(), because the screen reads it while being
        // made and ignores later changes.
        manager->gameSetup[0] = twoPlayer ? 0 : 1;
        PlayScene* screen = enterBattle(0, 0, play);
        if (play) run(0.2f);
        // Commands sent while entering the battle are dropped here, so replies() and syncs() see
        // just what the test itself causes.
        clearSent();
        current = screen;
        return screen;
    }

    void message(const std::string& payload) { deliver("onmessage", payload); }
    void setData(const std::string& payload) { deliver("onsetdata", payload); }
    // Straight to the current screen: the manager's own answers, and screens of this test that
    // the ended director has not let go yet, stay out of what is counted.
    void deliver(const std::string& cmd, const std::string& payload) {
        // Anything other than "onmessage" goes to the room event handler, so a misspelt kind in a
        // case table would silently run as a room event.
        if (cmd == "onmessage")
            current->onMessage(payload);
        else
            current->onSetData(payload);
    }
    // Set by battle() and not owned. It is null until the first battle() call, which must
    // therefore come before any message() or setData(). A screen made directly with enterBattle()
    // does not become the current one.
    PlayScene* current = nullptr;

    // The replies sent to the peer: the inner command of each "sndmsg".
    static std::vector<std::string> replies() {
        std::vector<std::string> names;
        for (const Json::Value& command : sentCommands()) {
            if (command["cmd"].asString() != "sndmsg") continue;
            Json::Value inner;
            // The peer command travels as JSON text inside the "rmsg" string, so it needs a second
            // parse. Text that does not parse is listed as "?" rather than skipped, which keeps
            // the count right and makes a comparison by name fail.
            names.push_back(parseJsonText(command["rmsg"].asString(), inner) ? inner["cmd"].asString() : "?");
        }
        return names;
    }
    static int syncs() {
        int count = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (const Json::Value& command : sentCommands()) count += command["cmd"].asString() == "changejavadata";
        return count;
    }
    // Gives null both for an empty stack and for a top layer of another type, so callers assert on
    // the result before using it.
    static CCPopLayer* topPop(PlayScene* screen) {
        const auto& stack = screen->getLayerStack();
        return stack.empty() ? nullptr : dynamic_cast<CCPopLayer*>(stack.back().layer);
    }
    // A tap is a press followed by a release on the same button. A failed ASSERT_NE leaves this
    // helper but not the calling test, which carries on after it.
    static void tapOk(CCPopLayer* pop) {
        auto* ok = dynamic_cast<CCTouchSprite*>(pop->getPanel()->getChildByName("play_message_pop_ok"));
        ASSERT_NE(ok, nullptr);
        pop->onClickOk(ok, nullptr, CLICK_EVENT_BEGAN, 0, true);
        pop->onClickOk(ok, nullptr, CLICK_EVENT_ENDED, 0, true);
    }

    // What a peer message may change, to compare before and after.
    struct Snapshot {
        int state, oppWin, oppLose, savedWin, profileWin, layers;
        bool win, finished, ended, giveUp, oppRetry, started, hold;
        // The defaulted comparison covers every field, so a new field is compared as soon as it is
        // declared and filled in snapshot().
        bool operator==(const Snapshot&) const = default;
    };
    Snapshot snapshot(PlayScene* screen) const {
        GameData* g = game(screen);
        // The values are matched to the Snapshot fields by position, six integers and then seven
        // flags. Both lists must keep the same order, since two swapped values of one type would
        // still compile.
        return {g->state,
                g->oppPlayer->winCount,
                g->oppPlayer->loseCount,
                manager->saveData->getWin(),
                manager->myInfo->winCount,
                static_cast<int>(screen->getLayerStack().size()),
                g->win,
                g->finished,
                g->ended,
                g->giveUp,
                g->oppRetry,
                g->started,
                manager->messageHold};
    }
};

TEST_F(TwoPlayerTest, TheMarkIsReadOnceWhenTheScreenIsMade) {
    PlayScene* single = battle(false);
    EXPECT_FALSE(single->twoPlayer);
    // A later change of the record does not make the running battle two-player.
    manager->gameSetup[0] = 0;
    // The record now says two-player, but the running screen still holds its own false, so the
    // ping gets no answer.
    message(R"({"cmd":"ping"})");
    EXPECT_TRUE(replies().empty());
    // Besides 0, the marks 2 and 255 also start a two-player battle, so the screen must not test
    // for 0 alone.
    for (uint8_t mark : {0, 2, 255}) {
        // battle() can write just 0 or 1, so this loop repeats its cleanup by hand before entering
        // with other marks.
        engine::Director::getInstance()->end();
        engine::ReleasePool::instance().drain();
        manager->gameSetup[0] = mark;
        PlayScene* screen = enterBattle(0, 0, false);
        EXPECT_TRUE(screen->twoPlayer) << int(mark);
    }
}

// Every peer command and room event, in a battle for one player (nothing at all) and in a
// two-player battle (its effect).
TEST_F(TwoPlayerTest, PeerCommandsActOnlyInATwoPlayerBattle) {
    // Mixed-case entries such as "PiNg" and "MG_PAS" show that command names are matched without
    // regard to case. "mg_rty" leaves the state at playing because one side asking is not enough
    // for a restart.
    const struct {
        const char* kind;
        const char* payload;
        int state;  // in the two-player battle
        std::vector<std::string> replies;
    } cases[] = {
        {"onmessage", R"({"cmd":"ping"})", GameData::State_Playing, {"pingack"}},
        {"onmessage", R"({"cmd":"PiNg"})", GameData::State_Playing, {"pingack"}},
        {"onmessage", R"({"cmd":"sendsavedata","win":3,"lose":4})", GameData::State_Playing, {}},
        {"onmessage", R"({"cmd":"mg_trnd","ki":1,"ti":1,"sc":0,"selstr":""})", GameData::State_Playing, {"mg_trnd_a"}},
        {"onmessage", R"({"cmd":"mg_pas"})", GameData::State_Paused, {}},
        {"onmessage", R"({"cmd":"MG_PAS"})", GameData::State_Paused, {}},
        {"onmessage", R"({"cmd":"mg_gvup"})", GameData::State_GivenUp, {}},
        {"onmessage", R"({"cmd":"mg_rty"})", GameData::State_Playing, {}},
        {"onmessage", R"({"cmd":"mg_end","result":0})", GameData::State_GivenUp, {}},
        {"onmessage", R"({"cmd":"mg_tmovr"})", GameData::State_Playing, {}},
        {"onmessage", R"({"cmd":"pingack"})", GameData::State_Playing, {}},
        {"onsetdata", R"({"setdatacom":"oppout"})", GameData::State_Finished, {}},
        {"onsetdata", R"({"setdatacom":"disconroom"})", GameData::State_Playing, {}},
        {"onsetdata", R"({"setdatacom":"setopp"})", GameData::State_Playing, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.payload);
        PlayScene* single = battle(false);
        const Snapshot before = snapshot(single);
        deliver(c.kind, c.payload);
        // The one-player battle gets time to run, so an effect that waits for a tick would show up
        // too.
        run(0.2f);
        EXPECT_EQ(snapshot(single), before);
        EXPECT_TRUE(sentCommands().empty());
        EXPECT_EQ(javaCalls("makeToast"), 0);

        PlayScene* two = battle(true);
        deliver(c.kind, c.payload);
        // Checked without running on, because a given-up battle moves to the finished state by
        // itself after some ticks.
        EXPECT_EQ(state(two), c.state);
        EXPECT_EQ(replies(), c.replies);
    }
}

TEST_F(TwoPlayerTest, MalformedPayloadsAreDroppedWhole) {
    // The value 4294967296 is 2 to the power 32: cut down to 32 bits it would become 0 and read as
    // a valid result. Likewise -9999999999 lies below the smallest 32-bit integer, -2147483648.
    // Where one of two fields is missing or bad, the good one must not be applied either, so
    // "win":1 without "lose" leaves the opponent's counts alone.
    const struct {
        const char* kind;
        const char* payload;
    } cases[] = {
        {"onmessage", "mg_end"},
        {"onmessage", R"(["mg_end"])"},
        {"onmessage", R"({"cmd":8})"},
        {"onmessage", R"({"cmd":["ping"]})"},
        {"onmessage", R"({"cmd":"mg_end"})"},
        {"onmessage", R"({"cmd":"mg_end","result":"0"})"},
        {"onmessage", R"({"cmd":"mg_end","result":0.5})"},
        {"onmessage", R"({"cmd":"mg_end","result":4294967296})"},
        {"onmessage", R"({"cmd":"mg_trnd","ki":1})"},
        {"onmessage", R"({"cmd":"mg_trnd","ki":"1","ti":2})"},
        {"onmessage", R"({"cmd":"sendsavedata","win":1})"},
        {"onmessage", R"({"cmd":"sendsavedata","win":1,"lose":-9999999999})"},
        {"onsetdata", R"({"setdatacom":1})"},
        {"onsetdata", R"("oppout")"},
        {"onsetdata", R"({"cmd":"oppout"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.payload);
        // A fresh battle per payload keeps the effect of one case from hiding or causing a failure
        // in the next.
        PlayScene* screen = battle(true);
        const Snapshot before = snapshot(screen);
        deliver(c.kind, c.payload);
        EXPECT_EQ(snapshot(screen), before);
        EXPECT_TRUE(sentCommands().empty());
    }
}

TEST_F(TwoPlayerTest, NothingReachesTheBattleWhileTheInBattleFlagIsClear) {
    PlayScene* screen = battle(true);
    // The screen stays alive and in play. Since deliver() bypasses the manager, this shows that
    // the screen's own handlers look at the flag.
    manager->inBattle = false;
    const Snapshot before = snapshot(screen);
    message(R"({"cmd":"ping"})");
    message(R"({"cmd":"mg_end","result":0})");
    setData(R"({"setdatacom":"oppout"})");
    EXPECT_EQ(snapshot(screen), before);
    EXPECT_TRUE(sentCommands().empty());
    // The flag belongs to the manager and not to the screen, so it is set again before teardown.
    manager->inBattle = true;
}

// With ki 1, a notice counts if its ti is above the last index: after 2, another 2 and a 1 are
// refused, while 5 is taken although 3 and 4 never came. A refused notice gets no acknowledgement
// and leaves the index as it was. ki 2 is refused even with ti 9 above the index 0.
TEST_F(TwoPlayerTest, TurnNoticesAreTakenInOrderAndAcknowledged) {
    PlayScene* screen = battle(true);
    const struct {
        int ki, ti;
        bool acknowledged;
        int index;
    } turns[] = {
        {1, 1, true, 1}, {1, 2, true, 2}, {1, 2, false, 2}, {1, 1, false, 2}, {1, 5, true, 5},
        // ki 0 is always taken, even below the last index.
        {0, 0, true, 0}, {2, 9, false, 0}, {1, 1, true, 1},
    };
    // A running total, because the sent commands are not cleared between turns.
    int acks = 0;
    for (const auto& t : turns) {
        SCOPED_TRACE(testing::Message() << t.ki << "/" << t.ti);
        message(R"({"cmd":"mg_trnd","ki":)" + std::to_string(t.ki) + R"(,"ti":)" + std::to_string(t.ti) + "}");
        acks += t.acknowledged ? 1 : 0;
        EXPECT_EQ(static_cast<int>(replies().size()), acks);
        EXPECT_EQ(screen->oppLastTurnIndex, t.index);
    }
    EXPECT_EQ(state(screen), GameData::State_Playing);
}

TEST_F(TwoPlayerTest, TheHandshakeIsTakenOnlyBeforeTheFirstTick) {
    // Without running into play the battle stays in its new state, the one in which a handshake is
    // accepted.
    PlayScene* screen = battle(true, false);
    ASSERT_EQ(state(screen), GameData::State_New);
    // A value other than 0 makes the reset by the handshake visible.
    screen->oppLastTurnIndex = 4;
    // A card count far beyond the list reads only the list.
    message(R"({"cmd":"mg_int","lv":1,"size":3,"cardcnt":100000,"cardlist":[1,2]})");
    EXPECT_EQ(state(screen), GameData::State_OppData);
    EXPECT_EQ(screen->oppLastTurnIndex, 0);
    EXPECT_EQ(replies(), std::vector<std::string>{"mg_int_a"});
    // The first handshake has already moved the state on, so a repeat is ignored and the reply
    // count stays at one.
    message(R"({"cmd":"mg_int"})");
    EXPECT_EQ(replies().size(), 1u);

    PlayScene* answered = battle(true, false);
    // The acknowledgement moves the state on just as the handshake does, but is not itself
    // answered.
    message(R"({"cmd":"MG_INT_A"})");
    EXPECT_EQ(state(answered), GameData::State_OppData);
    EXPECT_TRUE(replies().empty());
    run(0.3f);
    EXPECT_EQ(state(answered), GameData::State_Playing);
    message(R"({"cmd":"mg_int"})");
    EXPECT_EQ(state(answered), GameData::State_Playing);
    EXPECT_TRUE(replies().empty());
}

TEST_F(TwoPlayerTest, TheEndIsTakenOnceAndNeverOverAnEndOfTheBattlesOwn) {
    for (int result : {0, 1}) {
        PlayScene* screen = battle(true);
        message(R"({"cmd":"mg_end","result":)" + std::to_string(result) + "}");
        EXPECT_EQ(state(screen), GameData::State_GivenUp);
        EXPECT_EQ(game(screen)->win, result == 0);
        // The second end carries the opposite result. After result 0 has set a win, a following 1
        // must not turn it into a loss, and the other way round.
        message(R"({"cmd":"mg_end","result":)" + std::to_string(1 - result) + "}");
        EXPECT_EQ(game(screen)->win, result == 0);
    }
    // The battle's own end being shown or rated: a late end, pause, give-up or leave keeps it.
    for (int endState : {GameData::State_Over, GameData::State_Lost, GameData::State_Result}) {
        SCOPED_TRACE(endState);
        PlayScene* screen = battle(true);
        game(screen)->state = endState;
        // Starting from a loss makes a wrongly accepted end visible, since result 0 would turn
        // this flag to true.
        game(screen)->win = false;
        const int savedWins = manager->saveData->getWin();
        const Snapshot before = snapshot(screen);
        message(R"({"cmd":"mg_end","result":0})");
        message(R"({"cmd":"mg_pas"})");
        message(R"({"cmd":"mg_gvup"})");
        EXPECT_EQ(snapshot(screen), before);
        // Sent after the snapshot comparison, because an opponent leaving can put up a pop layer.
        // State, saved wins and syncs are compared one by one instead.
        setData(R"({"setdatacom":"oppout"})");
        EXPECT_EQ(game(screen)->state, endState);
        EXPECT_EQ(manager->saveData->getWin(), savedWins);
        EXPECT_EQ(syncs(), 0);
    }
}

TEST_F(TwoPlayerTest, AGiveUpWinsDuringPlayAndLeavesAFinishedBattle) {
    PlayScene* screen = battle(true);
    message(R"({"cmd":"mg_gvup"})");
    GameData* g = game(screen);
    EXPECT_EQ(g->state, GameData::State_GivenUp);
    EXPECT_TRUE(g->win && g->finished && g->ended && g->giveUp);
    EXPECT_FALSE(g->started);
    // The given-up state lasts only a while; within this second the battle reaches the finished
    // state without asking for another screen.
    run(1.0f);
    EXPECT_EQ(g->state, GameData::State_Finished);
    EXPECT_EQ(manager->loadingLayer->getLoadingId(), -1);
    // The same command now finds a finished battle, and the answer is a load of the menu screen
    // instead of a win.
    message(R"({"cmd":"mg_gvup"})");
    EXPECT_EQ(manager->loadingLayer->getLoadingId(), LoadingLayer::kMenuScreen);
}

TEST_F(TwoPlayerTest, TheOpponentLeavingCreditsOneWinOnlyDuringPlay) {
    const int wins = manager->saveData->getWin();
    PlayScene* early = battle(true, false);
    // The battle has not begun, so the leave is noted and a pop is shown, but no win is credited
    // or synced.
    setData(R"({"setdatacom":"oppout"})");
    EXPECT_TRUE(early->oppLeft);
    EXPECT_EQ(manager->saveData->getWin(), wins);
    EXPECT_EQ(syncs(), 0);
    ASSERT_NE(topPop(early), nullptr);

    const int profileWins = manager->myInfo->winCount;
    PlayScene* screen = battle(true);
    setData(R"({"setdatacom":"OPPOUT"})");
    // The first event already finished the battle, so this repeat must add nothing: saved wins,
    // profile wins and syncs each go up by one in total.
    setData(R"({"setdatacom":"oppout"})");
    EXPECT_EQ(state(screen), GameData::State_Finished);
    EXPECT_EQ(manager->saveData->getWin(), wins + 1);
    EXPECT_EQ(manager->myInfo->winCount, profileWins + 1);
    EXPECT_EQ(game(screen)->myPlayer->winCount, 1);
    EXPECT_EQ(syncs(), 1);
    CCPopLayer* pop = topPop(screen);
    ASSERT_NE(pop, nullptr);
    EXPECT_EQ(pop->getPanel()->getPosition(), engine::Vec2(640, 180));
    // Written, not only held: the save read back has the win.
    manager->saveData = std::make_unique<SaveData>();
    // A new, empty SaveData replaces the one in memory, so the win found afterwards can come only
    // from storage.
    ASSERT_TRUE(manager->loadSaveData());
    EXPECT_EQ(manager->saveData->getWin(), wins + 1);

    // After a retry the battle is a new one in play.
    PlayScene* retried = battle(true);
    // The retry must also clear whatever blocks a second credit, so a leave in the new battle
    // brings the total to wins + 2.
    retried->gameRetry();
    run(0.3f);
    ASSERT_EQ(state(retried), GameData::State_Playing);
    setData(R"({"setdatacom":"oppout"})");
    EXPECT_EQ(manager->saveData->getWin(), wins + 2);

    // The count saturates.
    manager->saveData->setWin(INT_MAX);
    PlayScene* full = battle(true);
    // One more win on top of INT_MAX would overflow a signed integer, so the count has to stay
    // where it is.
    setData(R"({"setdatacom":"oppout"})");
    EXPECT_EQ(manager->saveData->getWin(), INT_MAX);
    (void)full;
}

// The room event shows either a toast or one new layer, not both. A battle in play gets the layer;
// one not yet started, or one after "myoutend", gets the toast.
TEST_F(TwoPlayerTest, ADisconnectedRoomToastsUnlessAStartedBattleIsLeft) {
    const struct {
        bool play;
        const char* before;
        bool toast;
    } cases[] = {
        {false, nullptr, true},
        {true, nullptr, false},
        {true, R"({"setdatacom":"myoutend"})", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.play << (c.before ? c.before : ""));
        PlayScene* screen = battle(true, c.play);
        if (c.before) setData(c.before);
        // Counted after the preceding event, so a layer that event might add is not taken for the
        // disconnect's own.
        const size_t layers = screen->getLayerStack().size();
        setData(R"({"setdatacom":"disconroom"})");
        EXPECT_EQ(javaCalls("makeToast"), c.toast ? 1 : 0);
        EXPECT_EQ(screen->getLayerStack().size(), layers + (c.toast ? 0 : 1));
    }
}

TEST_F(TwoPlayerTest, APausedBattleHoldsTheResumeUntilThePlayerResumes) {
    PlayScene* screen = battle(true);
    // These go through the manager's queue rather than deliver(), because holding messages back is
    // the manager's work. The peer command is escaped JSON text inside "rmsg".
    AppManager::setGameMessage(R"({"cmd":"onmessage","rmsg":"{\"cmd\":\"mg_pas\"}"})");
    AppManager::setGameMessage(R"({"cmd":"onmessage","rmsg":"{\"cmd\":\"mg_res\"}"})");
    // Five timer calls are more than two messages need, so the resume is still waiting because of
    // the hold and not for lack of turns.
    for (int i = 0; i < 5; ++i) manager->gameMessageTimer(0.02f);
    EXPECT_EQ(state(screen), GameData::State_Paused);
    EXPECT_TRUE(manager->messageHold);
    screen->setPaues(false);
    EXPECT_EQ(state(screen), GameData::State_Playing);
    // The queued resume now finds a running battle and changes nothing.
    manager->gameMessageTimer(0.02f);
    EXPECT_EQ(state(screen), GameData::State_Playing);
    EXPECT_FALSE(manager->messageHold);
}

TEST_F(TwoPlayerTest, AServiceErrorEndsOnlyATwoPlayerBattle) {
    for (bool twoPlayer : {false, true}) {
        SCOPED_TRACE(twoPlayer);
        PlayScene* screen = battle(twoPlayer);
        // The "|" turns into a line break, while "%s" and "%n" must come out unchanged in the
        // label.
        screen->onError("%s%n|x");
        CCPopLayer* pop = topPop(screen);
        ASSERT_NE(pop, nullptr);
        // The received text stands in brackets on its own line and is never a format.
        EXPECT_EQ(pop->getMessageLabel()->getString(), manager->getstringDataStr("playgameerror") + "\n[%s%n\nx]");
        EXPECT_EQ(pop->getPanel()->getPosition(), engine::Vec2(640, 360));
        // Tapping OK closes the pop and may drop its last other reference, so it is kept alive
        // until isClosed() has been read.
        pop->retain();
        tapOk(pop);
        run(0.1f);
        EXPECT_TRUE(pop->isClosed());
        pop->release();
        EXPECT_EQ(manager->loadingLayer->getLoadingId(), twoPlayer ? LoadingLayer::kMenuScreen : -1);
        // The two-player battle ends by loading the menu; its own state is left at playing.
        EXPECT_EQ(state(screen), GameData::State_Playing);
    }
}

// Both sides asked: the finished battle restarts at once, or at the next check while it is not
// finished yet.
TEST_F(TwoPlayerTest, ARetryRestartsOnlyOnceBothSidesAsked) {
    PlayScene* screen = battle(true);
    message(R"({"cmd":"mg_rty"})");
    EXPECT_TRUE(game(screen)->oppRetry);
    run(0.3f);
    EXPECT_EQ(state(screen), GameData::State_Playing);
    // The flag and the state are both set by hand, standing for a finished battle without playing
    // one through.
    game(screen)->finished = true;
    game(screen)->state = GameData::State_Finished;
    // The opponent's request is still on record, so this second one restarts the battle within the
    // call: both requests and the finished flag are cleared before any tick runs.
    screen->setMyRetry(true);
    EXPECT_FALSE(game(screen)->myRetry || game(screen)->oppRetry);
    EXPECT_FALSE(game(screen)->finished);
    run(0.3f);
    EXPECT_EQ(state(screen), GameData::State_Playing);
}

}  // namespace
