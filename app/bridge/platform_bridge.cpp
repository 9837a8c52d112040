#include "app/bridge/platform_bridge.h"

#include <json/value.h>

#include <cerrno>
#include <cstdlib>
#include <utility>
#include <vector>

#include "kit/json_styled_text.h"
#include "kit/json_text.h"
#include "platform/android/java_glue.h"

namespace {

constexpr const char* kActivityClass = "com/velotan/grendmoor/AppActivity";
constexpr const char* kJniClass = "com/velotan/util/JniMethods";
constexpr const char* kRewardClass = "com/velotan/util/AdmobReward";
constexpr const char* kStringArg = "(Ljava/lang/String;)V";

Json::Value failedReply() {
    Json::Value reply(Json::objectValue);
    reply["ret_code"] = "50001";
    return reply;
}

void callVoid(const char* cls, const char* method, const char* signature, const std::vector<android::JavaArg>& args = {}) {
    android::callStaticVoid(cls, method, signature, args);
}

std::string callText(const char* method) {
    return android::callStaticString(kJniClass, method, "()Ljava/lang/String;").value_or(std::string());
}

int32_t readLong(const std::string& text) {
    errno = 0;
    const long value = std::strtol(text.c_str(), nullptr, 10);
    // Out of range saturates in strtol; keep it within the field's width.
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

}  // namespace

Payment parsePayment(const std::string& text) {
    std::vector<std::string> fields;
    size_t start = 0;
    while (true) {
        const size_t bar = text.find('|', start);
        fields.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    auto field = [&](size_t i) { return i < fields.size() ? fields[i] : std::string(); };
    Payment payment;
    payment.paymentId = readLong(field(0));
    payment.extraText = field(1);
    payment.productId = field(2);
    payment.noGrant = readLong(field(3));
    payment.extraValue = readLong(field(4));
    return payment;
}

void purchase(const std::string& a, const std::string& productId, int n) {
    callVoid(kJniClass, "purchase", "(Ljava/lang/String;Ljava/lang/String;I)V", {a, productId, int32_t{n}});
}

Payment getPayment() {
    const std::optional<std::string> text = android::callStaticString(kJniClass, "getPayment", "()Ljava/lang/String;");
    if (!text || text->empty()) return Payment();
    return parsePayment(*text);
}

void confirmPayment(int paymentId) { callVoid(kJniClass, "confirmPayment", "(I)V", {int32_t{paymentId}}); }

Json::Value vlPlayGameMessage(const Json::Value& request) {
    const std::optional<std::string> text = android::callStaticString(
        kActivityClass, "vlPlayGameMessage", "(Ljava/lang/String;)Ljava/lang/String;", {styledJsonText(request)});
    if (!text) return failedReply();
    Json::Value reply;
    if (!parseJsonText(*text, reply)) {
        // The reply that did not parse keeps whatever was read, with the failure code on top;
        // only an object can carry the code.
        if (!reply.isObject()) reply = Json::Value(Json::objectValue);
        reply["ret_code"] = "50001";
    }
    return reply;
}

int checkTapjoy() { return android::callStaticInt(kActivityClass, "checkTapjoy", "()I").value_or(0); }
void engageTapjoy() { callVoid(kActivityClass, "engagementTapjoy", "()V"); }
void openTapjoy() { callVoid(kActivityClass, "openTapjoy", "()V"); }

void goWithVel() { callVoid(kJniClass, "goWithVel", "()V"); }
// The answer is not used; the call only lets the Java side look at the ringer mode.
void checkSoundMode() { (void)android::callStaticBool(kJniClass, "checkSoundMode", "()Z"); }
void plusBtn_visible(bool a, bool b) {
    (void)a;
    (void)b;
}
void plusBtn_pos(float a, float b, float c, float d, float e, float f) {
    callVoid(kJniClass, "plusBtn_pos", "(FFFFFF)V", {a, b, c, d, e, f});
}
void vibrateJNI(int64_t milliseconds) { callVoid(kJniClass, "vibrate", "(J)V", {milliseconds}); }
void vibrateWithPatternJNI(const int64_t pattern[4], int repeat) {
    std::vector<int64_t> copy(4, 0);
    if (pattern) copy.assign(pattern, pattern + 4);
    callVoid(kJniClass, "vibrateWithPattern", "([JI)V", {copy, int32_t{repeat}});
}
void cancelVibrateJNI() { callVoid(kJniClass, "cancelVibrate", "()V"); }
void checkAgree() { callVoid(kJniClass, "checkAgree", "()V"); }
void goUpdate(int kind, const std::string& text) {
    callVoid(kJniClass, "goUpdate", "(ILjava/lang/String;)V", {int32_t{kind}, text});
}
void goMarketApp(int store, const std::string& packageName) {
    callVoid(kJniClass, "goMarketApp", "(ILjava/lang/String;)V", {int32_t{store}, packageName});
}
void goGoogleVelotan() { callVoid(kJniClass, "goGoogleVelotan", "()V"); }
void goVelotan(int kind) { callVoid(kJniClass, "goVelotan", "(I)V", {int32_t{kind}}); }
void goVelotanYouTube() { callVoid(kJniClass, "goVelotanYouTube", "()V"); }
bool checkNet() { return android::callStaticBool(kJniClass, "checkNet", "()Z").value_or(false); }
void openUrl(const std::string& url) { callVoid(kJniClass, "openUrl", kStringArg, {url}); }
void kkoCSMailTo(const std::string& text) { callVoid(kJniClass, "kkoCSMailTo", kStringArg, {text}); }
void toast(const std::string& text) { callVoid(kJniClass, "makeToast", kStringArg, {text}); }
void toastLong(const std::string& text) { callVoid(kJniClass, "makeToastLong", kStringArg, {text}); }
std::string getDeviceId() { return callText("getDeviceId"); }
std::string getPhoneNumber() { return callText("getPhoneNumber"); }
void showHeap() { callVoid(kJniClass, "showHeap", "()V"); }
void gomyapp() { goMarketApp(4, "com.velotan.grendmoor"); }
void goshare(int kind) { callVoid(kJniClass, "goshare", "(I)V", {int32_t{kind}}); }

void createMidAd() { callVoid(kJniClass, "createMidAd", "()V"); }
int showMidAd(int placement) {
    return android::callStaticInt(kJniClass, "showMidAd", "(I)I", {int32_t{placement}}).value_or(0);
}
void hideMidAd() { callVoid(kJniClass, "hideMidAd", "()V"); }
void createFullAD() { callVoid(kJniClass, "createFullAD", "()V"); }
void showFullAd() { callVoid(kJniClass, "showFullAd", "()V"); }
void showAd(int kind) { callVoid(kJniClass, "showAd", "(I)V", {int32_t{kind}}); }
void hideAd() { callVoid(kJniClass, "hideAd", "()V"); }
void showRewardVideo() { callVoid(kRewardClass, "showVideoAd", "()V"); }
bool getRewardVideoState() {
    return android::callStaticBool(kRewardClass, "getAdmobRewardState", "()Z").value_or(false);
}

void sendPaymentInfo(const std::string& a, const std::string& b, const std::string& c, float value,
                     const std::string& d) {
    callVoid(kJniClass, "sendPaymentInfo",
             "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;FLjava/lang/String;)V", {a, b, c, value, d});
}
void sendTrackerInfo(const std::string& screen, const std::string& area, const std::string& action,
                     const std::string& detail, int64_t count) {
    callVoid(kJniClass, "sendTrackerInfo",
             "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;J)V",
             {screen, area, action, detail, count});
}
void sendTrackerScreenInfo(const std::string& screen) {
    callVoid(kJniClass, "sendTrackerScreenInfo", kStringArg, {screen});
}
void sendAnalytics(const std::string& event, const std::string& json) {
    callVoid(kJniClass, "sendAnalytics", "(Ljava/lang/String;Ljava/lang/String;)V", {event, json});
}
void sendSpendVirtualCurrency(const std::string& item, const std::string& currency, int amount) {
    Json::Value params(Json::arrayValue);
    auto add = [&params](const char* key, Json::Value value) {
        Json::Value entry;
        entry["key"] = key;
        entry["value"] = std::move(value);
        params.append(entry);
    };
    add("item_name", item);
    add("virtual_currency_name", currency);
    add("value", amount);
    Json::Value body;
    body["params"] = params;
    sendAnalytics("spend_virtual_currency", body.toStyledString());
}
void sendUserProperty(const std::string& name, const std::string& value) {
    callVoid(kJniClass, "sendUserProperty", "(Ljava/lang/String;Ljava/lang/String;)V", {name, value});
}
void setSubscribeTopic(const std::string& topic) { callVoid(kJniClass, "setSubscribeTopic", kStringArg, {topic}); }
void setUnsubscribeTopic(const std::string& topic) {
    callVoid(kJniClass, "setUnsubscribeTopic", kStringArg, {topic});
}
