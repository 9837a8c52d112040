// The game-service message channel of the application manager: the queue that the Java side
// fills, the pump that hands its messages to the listeners, the manager's own listener
// operations and the commands it sends back.

#include <algorithm>
#include <cctype>
#include <iterator>
#include <limits>
#include <mutex>
#include <optional>

#include "app/app_manager.h"
#include "app/bridge/platform_bridge.h"
#include "app/reward_listener.h"
#include "app/var_list.h"
#include "gamedata/player_data_info.h"
#include "kit/json_styled_text.h"
#include "kit/json_text.h"

namespace {

std::string lower(std::string text) {
    // tolower is only defined for EOF and values that fit an unsigned char, so each char is taken
    // as unsigned; a negative char from UTF-8 text would otherwise be undefined behaviour.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The text of a member, or "" when it is missing or not text.
std::string textOf(const Json::Value& object, const char* key) {
    // JsonCpp does not accept a key lookup on a value of another type such as an array or a
    // number, so that case is answered here. A missing key yields a null value, which the string
    // test below turns into "".
    if (!object.isObject()) return std::string();
    const Json::Value& value = object[key];
    return value.isString() ? value.asString() : std::string();
}

int intOf(const Json::Value& object, const char* key) {
    if (!object.isObject()) return 0;
    const Json::Value& value = object[key];
    if (value.isInt()) return value.asInt();
    // A number may be held as unsigned. It is taken only when it fits an int, so 3000000000 gives
    // 0 instead of wrapping to a negative count.
    if (value.isUInt() && value.asUInt() <= static_cast<unsigned>(INT32_MAX)) return static_cast<int>(value.asUInt());
    return 0;
}

// An object parsed from text; nothing for damaged text or a value that is not an object.
std::optional<Json::Value> parseObject(const std::string& text) {
    Json::Value value;
    if (!parseJsonText(text, value) || !value.isObject()) return std::nullopt;
    return value;
}

}  // namespace

// The order of the ids matters as well as their values: setItemPriceDataIos assigns prices by
// position in this list. It is built once, so the returned reference stays valid.
const std::vector<std::string>& AppManager::shopProductIds() {
    // The tunable values hold the one list of store products.
    static const std::vector<std::string> ids(std::begin(VarList::kShopProductIds),
                                              std::end(VarList::kShopProductIds));
    return ids;
}

// --- queue and pump ------------------------------------------------------------------------------

void AppManager::setGameMessage(const std::string& text) {
    // The lock is taken before the pointer is tested, because the queue may be filled on one
    // thread while the pump reads it on another. Without a queue the text is dropped.
    std::lock_guard<UMutex> lock(msglock);
    if (s_vlPlayGameMessageArr) s_vlPlayGameMessageArr->push_back(text);
}

// Dispatches at most one message per call, oldest first. The message is copied out under the lock
// and stays in the queue until its dispatch has returned, so anything queued meanwhile lines up
// behind it.
void AppManager::gameMessageTimer(float dt) {
    (void)dt;
    if (messageHold) return;
    std::string front;
    {
        std::lock_guard<UMutex> lock(msglock);
        if (!s_vlPlayGameMessageArr || s_vlPlayGameMessageArr->empty()) return;
        front = s_vlPlayGameMessageArr->front();
    }
    // Outside the lock: a listener may queue a message, and a command it sends may bring the
    // Java side back into the message export on this thread.
    VlPlayGameMessageEnd(front);
    std::lock_guard<UMutex> lock(msglock);
    // The pointer is tested again because the lock was released during the dispatch. Removal goes
    // by value, not position: equal texts waiting in the queue leave together, so identical
    // messages queued before this point are dispatched once.
    if (s_vlPlayGameMessageArr) s_vlPlayGameMessageArr->remove(front);
}

// Turns one message into calls on the registered listeners. Only cmd is compared without regard to
// case; ret_code must be text, so a number 0 reads as "" and matches neither result. A damaged
// text, an unknown cmd or another ret_code changes nothing, and the pump still removes the
// message.
void AppManager::VlPlayGameMessageEnd(const std::string& text) {
    const std::optional<Json::Value> message = parseObject(text);
    if (!message || !listeners) return;
    const std::string cmd = lower(textOf(*message, "cmd"));
    const std::string code = textOf(*message, "ret_code");
    const std::string rmsg = textOf(*message, "rmsg");

    // A snapshot, so a listener that leaves during the dispatch does not break the walk; one
    // that has left is not called.
    auto forEach = [this](auto&& call) {
        const std::list<VlPlayGameListener*> snapshot = *listeners;
        for (VlPlayGameListener* listener : snapshot) {
            // A listener's call may also take away the list itself, so the pointer is tested
            // before each step. A listener added during the walk is not in the snapshot and first
            // hears the next message.
            if (!listeners) return;
            if (std::find(listeners->begin(), listeners->end(), listener) == listeners->end()) continue;
            call(listener);
        }
    };

    if (cmd == "googlelogin") {
        if (code == "0") {
            // The flag is set before the listeners run, so they already see the new state. The
            // other login and logout results keep the same order.
            loggedIn = true;
            forEach([](VlPlayGameListener* l) { l->onLoginSuccess(); });
        } else if (code == "1" || code == "50001") {
            loggedIn = false;
            forEach([](VlPlayGameListener* l) { l->onLoginFail(); });
        }
    } else if (cmd == "googlelogout") {
        if (code == "0") {
            loggedIn = false;
            forEach([](VlPlayGameListener* l) { l->onLogoutSuccess(); });
        } else if (code == "1" || code == "50001") {
            // A logout that failed leaves the player logged in.
            loggedIn = true;
            forEach([](VlPlayGameListener* l) { l->onLogoutFail(); });
        }
    } else if (cmd == "onerror") {
        forEach([&rmsg](VlPlayGameListener* l) { l->onError(std::string(rmsg)); });
    } else if (cmd == "gcminviteed") {
        forEach([](VlPlayGameListener* l) { l->onLoginInvited(); });
    } else if (cmd == "googleinviteed") {
        forEach([](VlPlayGameListener* l) { l->onInvited(); });
    } else if (cmd == "onmessage") {
        forEach([&rmsg](VlPlayGameListener* l) { l->onMessage(std::string(rmsg)); });
    } else if (cmd == "onsetdata") {
        forEach([&rmsg](VlPlayGameListener* l) { l->onSetData(std::string(rmsg)); });
    }
}

void AppManager::addVlPlayGameListener(VlPlayGameListener* listener) {
    // The list keeps the bare pointer and does not filter duplicates: a listener added twice is
    // called twice for each message. It must be removed before it is destroyed.
    if (listeners) listeners->push_back(listener);
}

void AppManager::removeVlPlayGameListener(VlPlayGameListener* listener) {
    if (listeners) listeners->remove(listener);
}

// --- the manager's own listener operations -------------------------------------------------------

void AppManager::onLoginSuccess() { setSavedPopEnd(true); }
void AppManager::onLoginInvited() { loginInvited = true; }
void AppManager::onInvited() { invited = true; }

// The text is itself a JSON object, carried as a string in the rmsg of the outer message, hence
// the second parse. The sendsavedata form matches what sendMyWinLose sends. A member that is
// missing overwrites the old value with "" or 0.
void AppManager::onMessage(const std::string& text) {
    const std::optional<Json::Value> message = parseObject(text);
    if (!message || !oppInfo) return;
    const std::string cmd = lower(textOf(*message, "cmd"));
    if (cmd == "sendmydata") {
        oppInfo->realname = textOf(*message, "realname");
        oppInfo->id = textOf(*message, "id");
        oppInfo->parentId = textOf(*message, "parid");
    } else if (cmd == "sendsavedata") {
        oppInfo->winCount = intOf(*message, "win");
        oppInfo->loseCount = intOf(*message, "lose");
    }
}

void AppManager::onSetData(const std::string& text) {
    const std::optional<Json::Value> message = parseObject(text);
    if (!message) return;
    const std::string command = lower(textOf(*message, "setdatacom"));
    if (command == "setopp") {
        if (oppInfo) oppInfo->name = textOf(*message, "name");
        // The opponent's name is answered with this player's own results, even when there is no
        // oppInfo to store the name in.
        sendMyWinLose();
    } else if (command == "setmy") {
        if (!myInfo) return;
        myInfo->realname = textOf(*message, "realname");
        myInfo->name = textOf(*message, "name");
        myInfo->id = textOf(*message, "id");
        myInfo->parentId = textOf(*message, "parid");
        myInfo->country = VarList::getInstance()->getSVR_VAR_Country();
    } else if (command == "checksavedata") {
        std::string loginName = "local";
        // "local" stands in only when loginname is missing or not text; an empty text is passed on
        // as it is.
        if ((*message)["loginname"].isString()) loginName = (*message)["loginname"].asString();
        checkSaveFileIdName(loginName, textOf(*message, "value"));
    } else if (command == "setitemprice") {
        setItemPriceData(textOf(*message, "value"));
    }
}

// --- outgoing commands and prices ---------------------------------------------------------------

void AppManager::sendMyWinLose() {
    Json::Value inner(Json::objectValue);
    inner["cmd"] = "sendsavedata";
    inner["win"] = myInfo ? myInfo->winCount : 0;
    inner["lose"] = myInfo ? myInfo->loseCount : 0;
    inner["ver"] = 1;
    inner["country"] = VarList::getInstance()->getSVR_VAR_Country();
    Json::Value request(Json::objectValue);
    request["cmd"] = "sndmsg";
    // The inner object is sent as text, not as a nested object, because the receiver parses rmsg
    // again. With 3 wins and 1 loss, rmsg is a string holding cmd "sendsavedata", win 3 and lose
    // 1.
    request["rmsg"] = styledJsonText(inner);
    vlPlayGameMessage(request);
}

void AppManager::requestItemPriceData() {
    Json::Value request(Json::objectValue);
    request["cmd"] = "reqitemprice";
    Json::Value pids(Json::arrayValue);
    for (const std::string& id : shopProductIds()) {
        Json::Value entry(Json::objectValue);
        entry["pid"] = id;
        pids.append(entry);
    }
    request["pids"] = pids;
    // Count and array come from the same list and must agree.
    request["pidscnt"] = static_cast<int>(shopProductIds().size());
    vlPlayGameMessage(request);
}

void AppManager::setItemPriceData(const std::string& json) {
    // Set for any answer, before its text is looked at.
    pricesReceived = true;
    VarList::getInstance()->setShop_ItemPriceStrings(json);
}

// Splits a list separated by '|' and gives the nth part to the nth product. "1.99|2.99" has its
// bar at 4, so product 0 gets "1.99"; the search from 5 finds no bar, so product 1 gets the rest,
// "2.99". Parts beyond the last product are ignored, and an empty part is stored as "".
void AppManager::setItemPriceDataIos(const std::string& text) {
    size_t start = 0;
    for (int i = 0; i < static_cast<int>(shopProductIds().size()); ++i) {
        const size_t bar = text.find('|', start);
        VarList::getInstance()->setShop_ItemPriceString(
            0, i, text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
}

// --- rewarded videos --------------------------------------------------------------------------

void AppManager::requestRewardVideo() {
    // Set to 1, not counted up, so repeated requests before a delivery still allow one reward. It
    // is set before the video is shown, so a result that comes back during that call is accepted.
    openVideoRequests = 1;
    ::showRewardVideo();
}

void AppManager::deliverVideoReward(int amount) {
    if (openVideoRequests <= 0) return;
    --openVideoRequests;
    // A registered listener gets the amount at once and the pending totals stay untouched;
    // otherwise the amount is kept for the take methods below.
    if (rewardListener) {
        rewardListener->onReward(amount);
        return;
    }
    // Rewards the Java side reports add up, but never wrap past the 32-bit range.
    const int64_t total = int64_t{pendingVideoReward} + amount;
    // With 2147483600 pending and 100 more, the 64-bit sum 2147483700 is cut to 2147483647.
    pendingVideoReward = static_cast<int32_t>(
        std::clamp<int64_t>(total, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    if (pendingVideoRewardCount < std::numeric_limits<int32_t>::max()) ++pendingVideoRewardCount;
}

// Both take methods clear the amount and the count together, so whichever is called second returns
// 0.
int32_t AppManager::takePendingVideoReward() {
    const int32_t total = pendingVideoReward;
    pendingVideoReward = 0;
    pendingVideoRewardCount = 0;
    return total;
}

int32_t AppManager::takePendingVideoRewardCount() {
    const int32_t count = pendingVideoRewardCount;
    pendingVideoReward = 0;
    pendingVideoRewardCount = 0;
    return count;
}
