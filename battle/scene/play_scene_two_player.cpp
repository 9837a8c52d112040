// The battle screen's answers to a two-player peer: the peer commands, the room events and the
// game-service error pop-up. Everything a peer sends is untrusted: a battle the game started for
// one player takes none of it, and a command whose members are missing or mistyped is dropped
// whole, with no change and no reply.

#include <algorithm>
#include <cctype>
#include <climits>
#include <string>

#include <json/value.h>

#include "app/app_manager.h"
#include "app/bridge/platform_bridge.h"
#include "app/save_data.h"
#include "battle/rules/game_data.h"
#include "battle/rules/stage_solver.h"
#include "battle/scene/play_scene.h"
#include "battle/scene/play_scene_helpers.h"
#include "gamedata/player_data_info.h"
#include "kit/cc_pop_layer.h"
#include "kit/json_styled_text.h"
#include "kit/json_text.h"
#include "platform/engine/node.h"
#include "platform/engine/scale9_sprite.h"

using play_scene::appManager;

namespace {

// Polling interval for setOppRetryCheckTimer: a peer may ask for a rematch before the battle here
// has finished, so its wish is looked at again ten times a second.
constexpr float kRetryCheckSeconds = 0.1f;
constexpr float kPopOkY = 89.0f;

std::string lowerCase(std::string text) {
    // The lambda takes unsigned char because std::tolower is undefined for the negative values a
    // plain char can hold.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string withLineBreaks(std::string text) {
    // Texts carry '|' where a line should break; "failed|[7]" is shown as two lines.
    std::replace(text.begin(), text.end(), '|', '\n');
    return text;
}

// The payload as an object whose member `key` is text, lower-cased into `name`.
bool readCommand(const std::string& text, const char* key, Json::Value& payload, std::string& name) {
    // The object test must come before the lookup, since JsonCpp does not allow a member lookup by
    // name on an array or a plain value. A missing member then reads as null and fails isString().
    if (!parseJsonText(text, payload) || !payload.isObject()) return false;
    const Json::Value& member = payload[key];
    if (!member.isString()) return false;
    name = lowerCase(member.asString());
    return true;
}

// An int member; false when it is missing, not a whole number or outside the int range.
bool readInt(const Json::Value& payload, const char* key, int& out) {
    const Json::Value& member = payload[key];
    // The type test comes first because asInt() fails on text and on numbers that do not fit; out
    // keeps its old value when the answer is false.
    if (!member.isInt()) return false;
    out = member.asInt();
    return true;
}

// Signed overflow is undefined, so a counter already at INT_MAX stays there.
int plusOneSaturating(int count) { return count < INT_MAX ? count + 1 : count; }

}  // namespace

bool PlayScene::readTwoPlayerMark() {
    const AppManager* manager = AppManager::sharedAppManager();
    // No setup record: nobody asked for a two-player battle.
    if (!manager || !manager->gameSetup) return false;
    // One exact value stands for the single-player battle: a first entry of 1 gives false, while 0
    // or 2 gives true.
    return manager->gameSetup[0] != 1;
}

// The gate in front of onMessage and onSetData: null means the text is ignored before it is even
// parsed. onError does not pass through here.
GameData* PlayScene::peerGame() const {
    AppManager* manager = appManager();
    if (!twoPlayer || !manager || !manager->inBattle) return nullptr;
    return stageSolver ? stageSolver->gameData : nullptr;
}

bool PlayScene::battleHasEnded(const GameData& game) {
    // This is a range over the order of the enumerators, so a state inserted between State_GivenUp
    // and State_Finished counts as an end state too.
    auto endState = [](int state) { return state >= GameData::State_GivenUp && state <= GameData::State_Finished; };
    if (game.finished || endState(game.state)) return true;
    // A pause covers the real state, which waits in savedState; a battle paused after its end must
    // still count as ended.
    return game.state == GameData::State_Paused && endState(game.savedState);
}

void PlayScene::onMessage(const std::string& text) {
    GameData* game = peerGame();
    if (!game) return;
    Json::Value payload;
    std::string cmd;
    // The name arrives in lower case, so "PING" and "ping" are the same command. A name that
    // matches no branch below falls through without effect.
    if (!readCommand(text, "cmd", payload, cmd)) return;

    if (cmd == "ping") {
        sendPingAckMessage();
    } else if (cmd == "sendsavedata") {
        int win = 0, lose = 0;
        // Both numbers are read before either is stored, so a message with a good "win" and a bad
        // "lose" leaves the old pair in place.
        if (!readInt(payload, "win", win) || !readInt(payload, "lose", lose)) return;
        if (game->oppPlayer) {
            game->oppPlayer->winCount = win;
            game->oppPlayer->loseCount = lose;
        }
    } else if (cmd == "mg_int" || cmd == "mg_int_a") {
        // An opening counts once: the state leaves State_New here, so a repeated or late one stops
        // at this line.
        if (game->state != GameData::State_New) return;
        game->changed = true;
        game->state = GameData::State_OppData;
        oppLastTurnIndex = 0;
        // Only "mg_int" is answered, and the answer is itself "mg_int_a". Answering that one as
        // well would keep two peers replying to each other.
        if (cmd == "mg_int") {
            setBattleGame(payload);
            sendMsg_initGameEnd();
        }
    } else if (cmd == "mg_trnd") {
        int ki = 0, ti = 0;
        if (!readInt(payload, "ki", ki) || !readInt(payload, "ti", ti)) return;
        // With ki 0 the turn index is taken as it comes; with ki 1 it must be newer than the last
        // one. After ti 4, a ki 1 message with 4 is dropped without an acknowledgement, and one
        // with 5 passes.
        if (ki != 0 && !(ki == 1 && ti > oppLastTurnIndex)) return;
        oppLastTurnIndex = ti;
        refreshUI();
        sendMsg_TurnEnd_ACk();
    } else if (cmd == "mg_pas") {
        // A pause over a shown or rated result would hold it.
        if (battleHasEnded(*game)) return;
        setPaues(true);
    } else if (cmd == "mg_res") {
        setPaues(false);
    } else if (cmd == "mg_gvup") {
        setGiveup(true);
    } else if (cmd == "mg_rty") {
        setOppRetry(true);
    } else if (cmd == "mg_end") {
        // The branch ends by setting State_GivenUp, so a second "mg_end" stops here and cannot
        // change the result.
        if (battleHasEnded(*game)) return;
        int result = 0;
        if (!readInt(payload, "result", result)) return;
        // Result 0 is a win for this side, any other number is not. The flag is set before
        // gameEnd() runs.
        game->win = result == 0;
        game->gameEnd();
        stopGame();
        game->changed = true;
        game->state = GameData::State_GivenUp;
    }
}

void PlayScene::setBattleGame(const Json::Value& payload) {
    // The peer's opening (level, board size and cards) has no use on this board; the card list
    // is walked only as far as it really goes, whatever its count claims.
    int cardCount = 0;
    // readInt has refused anything but an int and the sign is checked here, so the cast to the
    // unsigned index type below cannot wrap. A count of 30 with 8 cards in the list walks 8.
    if (!readInt(payload, "cardcnt", cardCount) || cardCount <= 0) return;
    const Json::Value& cards = payload["cardlist"];
    if (!cards.isArray()) return;
    const Json::ArrayIndex readable =
        std::min<Json::ArrayIndex>(cards.size(), static_cast<Json::ArrayIndex>(cardCount));
    for (Json::ArrayIndex i = 0; i < readable; ++i) (void)cards[i];
}

// A true flag has three outcomes: a finished battle goes to the menu, one that has ended but is
// not marked finished is left alone, and a running one is closed as a win for this side.
void PlayScene::setGiveup(bool flag) {
    GameData* game = stageSolver ? stageSolver->gameData : nullptr;
    if (!game) return;
    if (!flag) {
        game->giveUp = false;
        return;
    }
    // This test must stay ahead of battleHasEnded(), which is also true for a finished battle and
    // would return before the way to the menu.
    if (game->finished) {
        game->giveUp = true;
        goToMenu(false);
        return;
    }
    // A battle being rated or showing its result keeps it.
    if (battleHasEnded(*game)) return;
    game->giveUp = true;
    stopGame();
    game->finished = true;
    game->win = true;
    game->started = false;
    // Old rematch wishes are dropped so that they cannot restart this battle by themselves; a
    // rematch now needs both sides to ask again.
    setMyRetry(false);
    setOppRetry(false);
    game->changed = true;
    game->state = GameData::State_GivenUp;
    game->ended = true;
}

// The one place where a rematch starts. It is reached from both setters and from the timer, and
// does nothing until the battle is finished and both wishes are set.
void PlayScene::restartIfBothRetry() {
    GameData* game = stageSolver ? stageSolver->gameData : nullptr;
    if (!game || !game->finished || !game->myRetry || !game->oppRetry) return;
    // The timer is stopped before the reset, so it does not go on polling in the new battle.
    unschedule(&PlayScene::setOppRetryCheckTimer);
    stopGame();
    resetGame();
}

void PlayScene::setOppRetry(bool flag) {
    GameData* game = stageSolver ? stageSolver->gameData : nullptr;
    if (!game) return;
    game->oppRetry = flag;
    if (!flag) return;
    // After the finish one check is enough, because setMyRetry makes its own when our wish comes
    // later. Before the finish nothing else would notice the end of the battle, hence the timer.
    if (game->finished) {
        restartIfBothRetry();
        return;
    }
    // Removing the timer first keeps a single one running, however often the peer repeats its
    // wish.
    unschedule(&PlayScene::setOppRetryCheckTimer);
    schedule(&PlayScene::setOppRetryCheckTimer, kRetryCheckSeconds);
}

void PlayScene::setMyRetry(bool flag) {
    GameData* game = stageSolver ? stageSolver->gameData : nullptr;
    if (!game) return;
    game->myRetry = flag;
    if (flag) restartIfBothRetry();
}

void PlayScene::setOppRetryCheckTimer(float dt) {
    (void)dt;
    restartIfBothRetry();
}

// The reply is wrapped twice: the inner object is turned into text and travels as the "rmsg"
// member of a "sndmsg" request, so "pingack" goes out as the text of an object whose cmd is
// "pingack".
void PlayScene::sendPeerReply(const char* name) {
    Json::Value inner(Json::objectValue);
    inner["cmd"] = name;
    Json::Value request(Json::objectValue);
    request["cmd"] = "sndmsg";
    request["rmsg"] = styledJsonText(inner);
    // The answer tells nothing the screen acts on.
    (void)::vlPlayGameMessage(request);
}

void PlayScene::sendPingAckMessage() { sendPeerReply("pingack"); }
void PlayScene::sendMsg_initGameEnd() { sendPeerReply("mg_int_a"); }
void PlayScene::sendMsg_TurnEnd_ACk() { sendPeerReply("mg_trnd_a"); }

void PlayScene::onSetData(const std::string& text) {
    GameData* game = peerGame();
    if (!game) return;
    Json::Value payload;
    std::string event;
    if (!readCommand(text, "setdatacom", payload, event)) return;
    AppManager* manager = appManager();

    if (event == "oppout") {
        // Worked out before stopGame() and the state change below, because both fields it reads
        // describe the battle as it was when the peer left.
        const bool creditWin = game->started && !battleHasEnded(*game);
        oppLeft = true;
        stopGame();
        if (creditWin) {
            game->state = GameData::State_Finished;
            showEffectLayer(3, 0);
            if (manager && manager->saveData) manager->saveData->setWin(plusOneSaturating(manager->saveData->getWin()));
            if (manager && manager->myInfo) manager->myInfo->winCount = plusOneSaturating(manager->myInfo->winCount);
            if (game->myPlayer) game->myPlayer->winCount = plusOneSaturating(game->myPlayer->winCount);
            if (manager) manager->saveSaveData();
            AppManager::syncSavedGameData();
            // With started cleared, a second "oppout" finds creditWin false and adds no further
            // win.
            game->started = false;
        }
        const std::string message = manager ? manager->getstringDataStr("oppout") : std::string();
        showPeerMessagePop(message, engine::Vec2(640.0f, 180.0f), true, &PlayScene::OnClick_Quit_End);
    } else if (event == "disconroom") {
        // Kept from before stopGame(), so the choice below rests on how the battle stood when the
        // room closed.
        const bool started = game->started;
        stopGame();
        const std::string message = manager ? manager->getstringDataStr("roomdisconnected") : std::string();
        // Once either side is known to have left, or if no battle was running, a passing toast is
        // enough. Only a running battle that loses its room gets the pop-up whose button leads
        // out.
        if (!started || iLeft || oppLeft)
            ::toast(withLineBreaks(message));
        else
            showPeerMessagePop(message, engine::Vec2(), false, &PlayScene::OnClick_Quit_End);
    } else if (event == "myoutend") {
        iLeft = true;
    }
}

void PlayScene::onError(const std::string& text) {
    AppManager* manager = appManager();
    // The received text is only ever shown, never used as a format.
    std::string message = manager ? manager->getstringDataStr("playgameerror") : std::string();
    // The '|' becomes a line break in showPeerMessagePop, which puts the bracketed text on its own
    // line.
    message += "|[";
    message += text;
    message += "]";
    // A leaderboard or sign-in error in a battle for one player does not end the stage.
    if (twoPlayer)
        showPeerMessagePop(message, engine::Vec2(640.0f, 360.0f), true, &PlayScene::onErrorEndClicked);
    else
        showPeerMessagePop(message, engine::Vec2(640.0f, 360.0f), true, nullptr);
}

void PlayScene::onErrorEndClicked() {
    // Touch is switched off before leaving, so further taps do not reach this screen through that
    // listener on the way to the menu.
    if (getTouchListener()) getTouchListener()->setEnabled(false);
    goToMenu(false);
}

// The position counts only when placed is true; otherwise the panel stays where the pop-up put it.
// A null ok gives the button an empty callback.
void PlayScene::showPeerMessagePop(const std::string& text, engine::Vec2 at, bool placed, void (PlayScene::*ok)()) {
    CCPopLayer* pop = CCPopLayer::create();
    if (!pop) return;
    pop->hide_Back_Btn();
    pop->setMessage(withLineBreaks(text).c_str());
    if (CCTouchSprite* button =
            pop->addOkBtnFrame("common/ok.webp", pop->getPopSize().width / 2.0f, kPopOkY, this,
                                ok ? PopCallback(ok) : PopCallback()))
        button->setName("play_message_pop_ok");
    if (engine::Node* panel = pop->getPanel(); panel && placed) {
        // With the anchor in the middle, the given position is the panel's centre and not one of
        // its corners.
        panel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        panel->setPosition(at);
    }
    addLayer(pop, true, 0);
    if (AppManager* manager = appManager()) manager->playSoundEffect("POP_WARN");
}
