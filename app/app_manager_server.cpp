// The reward ("door") and coupon calls to the game-data server, and the SEED envelope.
//
// Both calls are form posts, at most one of each kind in flight; each kind keeps one completion
// callback that runs once and is then cleared. Answers are checked before anything is granted:
// the server is outside our control. The shipped address is HTTPS with the certificate checked
// (the client's default), since the answers grant rubies and VIP time.

#include <json/value.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>

#include "app/app_manager.h"
#include "app/bridge/platform_bridge.h"
#include "kit/seed_envelope.h"
#include "platform/network/http_client.h"
#include "platform/network/http_request.h"
#include "platform/network/http_response.h"

namespace {

constexpr int64_t kDayMs = 86'400'000;
constexpr int kWalletMain = 0;
constexpr int kWalletRubies = 1;

struct ServerAddress {
    std::string scheme = AppManager::kGameDataServerScheme;
    std::string host = AppManager::kGameDataServerHost;
    int port = AppManager::kGameDataServerPort;
    int timeoutSeconds = AppManager::kGameDataServerTimeoutSeconds;
};

ServerAddress& serverAddress() {
    static ServerAddress address;
    return address;
}

// application/x-www-form-urlencoded value: unreserved characters pass, a blank becomes "+",
// every other byte "%XX".
std::string formEncode(const std::string& text) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (unsigned char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else if (c == ' ') {
            out.push_back('+');
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0x0F]);
        }
    }
    return out;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// A whole number from 1 to the cap, with blanks allowed around it; 0 for anything else (no
// digits, a sign, other characters, zero, or too large).
int32_t doorRewardFromAnswer(const std::string& text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && isBlank(text[begin])) ++begin;
    while (end > begin && isBlank(text[end - 1])) --end;
    if (begin == end) return 0;
    int64_t value = 0;
    for (size_t i = begin; i < end; ++i) {
        char c = text[i];
        if (c < '0' || c > '9') return 0;
        value = value * 10 + (c - '0');
        if (value > AppManager::kDoorRewardCap) return 0;
    }
    return static_cast<int32_t>(value);
}

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool startsWithNoCase(const std::string& text, const char* prefix) {
    size_t i = 0;
    for (; prefix[i] != '\0'; ++i) {
        if (i >= text.size() || upper(text[i]) != upper(prefix[i])) return false;
    }
    return true;
}

// Letter `c` as an index from 'A' (either case), or -1 when it is outside A..last.
int letterIndex(const std::string& text, size_t position, char last) {
    if (position >= text.size()) return -1;
    char c = upper(text[position]);
    return (c >= 'A' && c <= last) ? c - 'A' : -1;
}

int couponErrorCode(const std::string& text) {
    if (text.size() < 5) return 1;
    const std::string code = text.substr(3, 2);
    if (code == "02") return 2;
    if (code == "03") return 3;
    if (code == "04") return 4;
    if (code == "98") return 98;
    if (code == "99") return 99;
    return 1;
}

// Whole rubies plus `added`, kept within what the save can hold.
void addRubies(SaveData& save, int64_t added) {
    const int64_t whole = save.getAppDataHundredths(kWalletMain, kWalletRubies) / 100;
    int64_t hundredths = (whole + added) * 100;
    hundredths = std::clamp<int64_t>(hundredths, std::numeric_limits<int32_t>::min(),
                                     std::numeric_limits<int32_t>::max());
    save.setAppDataHundredths(kWalletMain, kWalletRubies, static_cast<int32_t>(hundredths));
}

// Runs a stored callback once; it is cleared first, so a callback that stores a new one keeps it.
void runOnce(std::function<void()>& stored) {
    std::function<void()> callback = std::move(stored);
    stored = nullptr;
    if (callback) callback();
}

}  // namespace

void AppManager::setGameDataServer(const std::string& scheme, const std::string& host, int port) {
    ServerAddress& address = serverAddress();
    address.scheme = scheme;
    address.host = host;
    address.port = port;
}

void AppManager::setGameDataServerTimeout(int seconds) { serverAddress().timeoutSeconds = std::max(1, seconds); }

std::string AppManager::gameDataServerUrl(const std::string& path) {
    const ServerAddress& address = serverAddress();
    return address.scheme + "://" + address.host + ":" + std::to_string(address.port) + path;
}

void AppManager::conSvrData(const std::string& url, const char* body, size_t length, ServerCompletion completion,
                            void* userData) {
    auto* request = new network::HttpRequest();
    request->setUrl(url);
    request->setRequestType(network::HttpRequest::Type::POST);
    request->setUserData(userData);
    request->setResponseCallback(std::move(completion));
    request->setRequestData(body, body ? length : 0);
    checkNet();  // asked as on the phone; the answer changes nothing
    // The client's time-outs at send() apply to this request only; the others keep theirs.
    network::HttpClient* client = network::HttpClient::getInstance();
    const int connect = client->getTimeoutForConnect();
    const int read = client->getTimeoutForRead();
    client->setTimeoutForConnect(serverAddress().timeoutSeconds);
    client->setTimeoutForRead(serverAddress().timeoutSeconds);
    client->send(request);
    client->setTimeoutForConnect(connect);
    client->setTimeoutForRead(read);
    request->release();
}

bool AppManager::connectDoorWith(std::function<void()> callback) {
    // A second request could have the server grant the same gift twice.
    if (isDoorRequestPending()) return false;
    doorEndCallback = std::move(callback);
    auto inFlight = std::make_shared<int>(0);
    doorInFlight = inFlight;
    const std::string body = "idx=" + formEncode(getUUID()) + "&gameid=" + kDoorGameId;
    conSvr(gameDataServerUrl(kDoorRewardPath), body.data(), body.size(),
           [inFlight](network::HttpClient* client, network::HttpResponse* response) {
               // The manager may be gone by the time a late answer arrives.
               if (AppManager* manager = AppManager::sharedAppManager()) manager->connectDoorEnd(client, response);
           });
    return true;
}

void AppManager::connectDoorEnd(network::HttpClient*, network::HttpResponse* response) {
    doorInFlight.reset();
    if (!response || !response->isSucceed()) return;
    const int32_t amount = doorRewardFromAnswer(response->getResponseDataString());
    // Nothing earned yet: the callback stays for a later answer.
    if (amount == 0) return;
    doorRewardAmount = amount;
    addRubies(*saveData, amount);
    saveSaveData();
    syncSavedGameData();
    runOnce(doorEndCallback);
}

bool AppManager::connectCouponWith(std::function<void()> callback) {
    if (isCouponRequestPending()) return false;
    couponEndCallback = std::move(callback);
    auto inFlight = std::make_shared<int>(0);
    couponInFlight = inFlight;
    const std::string body = "coupon=" + formEncode(couponCode);
    conSvr(gameDataServerUrl(kCouponCheckPath), body.data(), body.size(),
           [inFlight](network::HttpClient* client, network::HttpResponse* response) {
               if (AppManager* manager = AppManager::sharedAppManager()) manager->connectCouponEnd(client, response);
           });
    return true;
}

void AppManager::connectCouponEnd(network::HttpClient*, network::HttpResponse* response) {
    couponInFlight.reset();
    if (!response || !response->isSucceed()) return;
    const std::string answer = response->getResponseDataString();
    if (startsWithNoCase(answer, "OK")) {
        couponResult = 0;
        couponTier = -1;
        // A bare "OK" names neither slot nor tier.
        const int slot = letterIndex(answer, 2, 'H');
        const int tier = letterIndex(answer, 3, 'E');
        couponTier = tier;
        bool changed = false;
        if (slot >= 0 && saveData->getAppDataHundredths(kCouponSlotMainCode, slot) == 100) {
            couponTier = -1;
            couponResult = -1;
        } else {
            if (slot >= 0) {
                saveData->setAppData(kCouponSlotMainCode, slot, 1.0f);
                changed = true;
            }
            if (couponTier != -1) {
                // Adding nothing would still start an unset VIP time at "now".
                if (kCouponTierVipDays[couponTier] > 0) saveData->addVipEndTime(kCouponTierVipDays[couponTier] * kDayMs);
                addRubies(*saveData, kCouponTierRubies[couponTier]);
                changed = true;
            }
        }
        // A used slot is written even without a grant, so a restart cannot reuse it.
        if (changed) {
            saveSaveData();
            syncSavedGameData();
        }
    } else if (startsWithNoCase(answer, "ERR")) {
        couponResult = couponErrorCode(answer);
    }
    runOnce(couponEndCallback);
}

std::string AppManager::makeJsonData(const Json::Value& value) { return vlutils::makeSeedEnvelope(value); }

std::string AppManager::decriptJsonData(const std::string& text) { return vlutils::openSeedEnvelope(text); }
