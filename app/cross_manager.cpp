#include "app/cross_manager.h"

#include <json/json.h>

#include <cctype>
#include <cstdio>
#include <ctime>
#include <limits>

#include "app/image_downloader.h"
#include "app/more_manager.h"
#include "app/safe_file_name.h"
#include "kit/json_text.h"
#include "platform/android/java_glue.h"
#include "platform/engine/settings_store.h"

namespace {

constexpr const char* kJavaClass = "com/velotan/util/CrossManager";
constexpr const char* kPushOnMessage = "푸시 수신동의가 처리되었습니다.";
constexpr const char* kPushOffMessage = "푸시 수신거부가 처리되었습니다.";
constexpr const char* kOtherTopic = "notion_other";

CrossManager* s_instance = nullptr;

engine::SettingsStore* store() { return engine::SettingsStore::getInstance(); }

std::string text(const std::string& key, const std::string& fallback = "") {
    return store()->getStringForKey(key, fallback);
}
void setText(const std::string& key, const std::string& value) {
    store()->setStringForKey(key, value);
    store()->flush();
}
int number(const std::string& key, int fallback = 0) { return store()->getIntegerForKey(key, fallback); }
void setNumber(const std::string& key, int value) {
    store()->setIntegerForKey(key, value);
    store()->flush();
}
bool flag(const std::string& key, bool fallback = false) { return store()->getBoolForKey(key, fallback); }
void setFlag(const std::string& key, bool value) {
    store()->setBoolForKey(key, value);
    store()->flush();
}

std::string indexed(const char* prefix, int i) { return prefix + std::to_string(i); }

std::string jsonText(const Json::Value& object, const std::string& key) {
    if (!object.isObject() || key.empty()) return "empty";
    const Json::Value& value = object[key];
    return value.isString() ? value.asString() : std::string("empty");
}
int jsonInt(const Json::Value& object, const char* key) {
    const Json::Value& value = object[key];
    if (value.isInt()) return value.asInt();
    if (value.isString()) return std::atoi(value.asCString());
    return 0;
}

bool parseJson(const std::string& json, Json::Value& root) {
    return parseJsonText(json, root) && root.isObject();
}

bool startsWithNoCase(const std::string& text, const char* prefix) {
    return text.size() >= 2 && CrossManager::iequals(text.substr(0, 2), prefix);
}

}  // namespace

// ---- Java side ----

bool isWellFormedPackageName(const std::string& package) {
    bool partEmpty = true;
    for (const char c : package) {
        if (c == '.') {
            if (partEmpty) return false;
            partEmpty = true;
        } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_') {
            partEmpty = false;
        } else {
            return false;
        }
    }
    return !partEmpty;
}

void cross_goMarketApp(int kind, const std::string& package) {
    if (!isWellFormedPackageName(package)) return;
    android::callStaticVoid(kJavaClass, "cross_goMarketApp", "(ILjava/lang/String;)V", {int32_t(kind), package});
}
void cross_setSubscribeTopic(const std::string& topic) {
    android::callStaticVoid(kJavaClass, "cross_setSubscribeTopic", "(Ljava/lang/String;)V", {topic});
}
void cross_setUnsubscribeTopic(const std::string& topic) {
    android::callStaticVoid(kJavaClass, "cross_setUnsubscribeTopic", "(Ljava/lang/String;)V", {topic});
}
void cross_toast(const std::string& message) {
    android::callStaticVoid(kJavaClass, "cross_makeToast", "(Ljava/lang/String;)V", {message});
}
std::string cross_getDeviceCountry() {
    return android::callStaticString(kJavaClass, "cross_getCountry", "()Ljava/lang/String;").value_or("");
}
std::string cross_getDeviceLanguage() {
    return android::callStaticString(kJavaClass, "cross_getLanguage", "()Ljava/lang/String;").value_or("");
}
void cross_sendAnalytics(const std::string& name, const std::string& value) {
    android::callStaticVoid(kJavaClass, "cross_sendAnalytics", "(Ljava/lang/String;Ljava/lang/String;)V",
                            {name, value});
}

// ---- singleton and settings ----

CrossManager* CrossManager::getInstance() {
    if (!s_instance) {
        s_instance = new CrossManager();
        s_instance->init();
    }
    return s_instance;
}

void CrossManager::purgeCrossManager() {
    if (s_instance) s_instance->release();
    s_instance = nullptr;
}

std::string CrossManager::getCountry() { return text("CDN_CROSS_COUNTRY"); }
void CrossManager::setCountry(const std::string& v) { setText("CDN_CROSS_COUNTRY", v); }
std::string CrossManager::getLanguage() { return text("CDN_CROSS_LANG"); }
void CrossManager::setLanguage(const std::string& v) { setText("CDN_CROSS_LANG", v); }
std::string CrossManager::getAID() { return text("CDN_CROSS_APPID"); }
void CrossManager::setAID(const std::string& v) { setText("CDN_CROSS_APPID", v); }
int CrossManager::getPlayCnt() { return number("CDN_CROSS_PLCNT"); }
void CrossManager::setPlayCnt(int v) { setNumber("CDN_CROSS_PLCNT", v); }
std::string CrossManager::getCrossUrl(int i) { return text(indexed("CDN_CROSS_URL", i), "empty"); }
void CrossManager::setCrossUrl(int i, const std::string& v) { setText(indexed("CDN_CROSS_URL", i), v); }
std::string CrossManager::getCrossPackage(int i) { return text(indexed("CDN_CROSS_PACKAGE", i), "empty"); }
void CrossManager::setCrossPackage(int i, const std::string& v) { setText(indexed("CDN_CROSS_PACKAGE", i), v); }
bool CrossManager::getCrossOn() { return flag("CDN_CROSS_ON"); }
void CrossManager::setCrossOn(bool v) { setFlag("CDN_CROSS_ON", v); }
int CrossManager::getCrossCnt() { return number("CDN_CROSS_CNT"); }
void CrossManager::setCrossCnt(int v) { setNumber("CDN_CROSS_CNT", v); }
int CrossManager::getCrossIndex() { return number("CDN_CROSS_IDX"); }
void CrossManager::setCrossIndex(int v) { setNumber("CDN_CROSS_IDX", v); }
bool CrossManager::getNotiOn() { return flag("CDN_CROSS_NOTION", true); }
void CrossManager::setNotiOn(bool v) { setFlag("CDN_CROSS_NOTION", v); }
std::string CrossManager::getCrossOs() { return text("CDN_CROSS_OS"); }
void CrossManager::setCrossOs(const std::string& v) { setText("CDN_CROSS_OS", v); }
std::string CrossManager::getCrossSize() { return text("CDN_CROSS_SIZE"); }
void CrossManager::setCrossSize(const std::string& v) { setText("CDN_CROSS_SIZE", v); }
std::string CrossManager::getCrossImgExt() { return text("CDN_CROSS_IMGEXT"); }
void CrossManager::setCrossImgExt(const std::string& v) { setText("CDN_CROSS_IMGEXT", v); }
std::string CrossManager::getNotiOnLang() { return text("CDN_CROSS_NOTION_LANG"); }
void CrossManager::setNotiOnLang(const std::string& v) { setText("CDN_CROSS_NOTION_LANG", v); }
bool CrossManager::getNotiRegEnd() { return flag("CDN_CROSS_NOTIREGEND"); }
void CrossManager::setNotiRegEnd(bool v) { setFlag("CDN_CROSS_NOTIREGEND", v); }
int CrossManager::getCDNCrossStartPlayCnt() { return number("CDN_CROSS_START_CNT"); }
void CrossManager::setCDNCrossStartPlayCnt(int v) { setNumber("CDN_CROSS_START_CNT", v); }
bool CrossManager::getCDNCrossStartOn() { return flag("CDN_CROSS_START_ON"); }
void CrossManager::setCDNCrossStartOn(bool v) { setFlag("CDN_CROSS_START_ON", v); }
int CrossManager::getCDNCrossDelayPlayCnt() { return number("CDN_CROSS_DELAY_CNT"); }
void CrossManager::setCDNCrossDelayPlayCnt(int v) { setNumber("CDN_CROSS_DELAY_CNT", v); }
int CrossManager::getCDNCrossSkipPlayCnt() { return number("CDN_CROSS_SKIP_CNT"); }
void CrossManager::setCDNCrossSkipPlayCnt(int v) { setNumber("CDN_CROSS_SKIP_CNT", v); }
std::string CrossManager::getNotiOnKoreanAppname() { return text("CDN_CROSS_NOTION_KOAPPNAME"); }
void CrossManager::setNotiOnKoreanAppname(const std::string& v) { setText("CDN_CROSS_NOTION_KOAPPNAME", v); }
void CrossManager::setCrossCDNOrientation(Oriental_ v) { setNumber("CDN_CROSS_SCREEN_ORIENTAL", int(v)); }
std::string CrossManager::getCrossCDNOrientation() { return number("CDN_CROSS_SCREEN_ORIENTAL", 1) == 1 ? "col" : "row"; }

void CrossManager::parse(std::vector<std::string>& out, const std::string& text, char separator) {
    MoreManager::parse(out, text, separator);
}
bool CrossManager::iequals(const std::string& a, const std::string& b) { return MoreManager::iequals(a, b); }

// ---- promotion list ----

void CrossManager::setCrossCDNEnable(bool enabled) {
    cdnEnabled_ = enabled;
    if (enabled) return;
    setCrossOn(false);
    setCrossCnt(0);
    setCrossIndex(0);
}

void CrossManager::storeEntry(int n, const std::string& address, const std::string& package) {
    setCrossUrl(n, address);
    setCrossPackage(n, package);
    setCrossOn(true);
    // An address whose last part is not a safe local name is listed but never downloaded.
    const std::string name = safeFileNameOfAddress(address);
    if (!name.empty()) ImageDownloader::SendHttpRequestdown(address, name);
}

void CrossManager::finishList(int count) {
    setCrossCnt(count);
    setCrossIndex(0);
    if (getCrossOn() && !pushMode_) setCDNCrossSkipPlayCnt(0);
}

void CrossManager::setCrossJson(const std::string& json) {
    Json::Value root;
    if (!parseJson(json, root)) return;
    const std::string ownId = getAID();
    const std::string denied = jsonText(root, "DENY_APPID");
    if (denied != "empty" && !denied.empty()) {
        std::vector<std::string> ids;
        parse(ids, denied, '|');
        for (const std::string& id : ids)
            if (iequals(id, ownId)) return;
    }
    if (!pushMode_) {
        setCDNCrossStartPlayCnt(jsonInt(root, "START_PLAY_COUNT"));
        setCDNCrossDelayPlayCnt(jsonInt(root, "EXEC_PLAY_COUNT"));
        if (getPlayCnt() < getCDNCrossStartPlayCnt()) return;
        if (!getCDNCrossStartOn()) {
            setCDNCrossStartOn(true);
            setCDNCrossSkipPlayCnt(getCDNCrossDelayPlayCnt());
        }
        // The delay comes from the server: the count stops at the largest int rather than wrap.
        const int skipped = getCDNCrossSkipPlayCnt();
        setCDNCrossSkipPlayCnt(skipped < std::numeric_limits<int>::max() ? skipped + 1 : skipped);
        if (getCDNCrossSkipPlayCnt() < getCDNCrossDelayPlayCnt()) return;
    }
    std::string country = getCountry();
    if (country == "null") country.clear();
    const std::string sizeKey = getCrossSize();
    const std::string osKey = getCrossOs();
    const std::string ext = getCrossImgExt();
    int n = 0;
    const Json::Value& packages = root["PACKAGE"];
    if (packages.isArray()) {
        for (const Json::Value& element : packages) {
            const std::string image = jsonText(element, sizeKey);
            const std::string package = jsonText(element, osKey);
            if (package == ownId) continue;
            if (!MoreManager::admitCountry(jsonText(element, "ALLOW_CONTRY_CODE"), jsonText(element, "DENY_CONTRY_CODE"),
                                           country))
                continue;
            if (!cdnEnabled_ || image == "empty" || package == "empty") continue;
            storeEntry(n++, image + "." + ext, package);
        }
    }
    finishList(n);
}

void CrossManager::setCrossCDNJson(const std::string& json) {
    Json::Value root;
    if (!parseJson(json, root)) return;
    const std::string ext = getCrossImgExt();
    int n = 0;
    const Json::Value& list = root["notilist"];
    if (list.isArray()) {
        for (const Json::Value& element : list) {
            const std::string url = jsonText(element, "url");
            const std::string id = jsonText(element, "id");
            if (!cdnEnabled_ || url == "empty" || id == "empty") continue;
            storeEntry(n++, url + "." + ext, id);
        }
    }
    finishList(n);
}

// ---- push topics ----

std::string CrossManager::topicCodeOf(const std::string& language) {
    if (startsWithNoCase(language, "ko")) return "ko";
    if (startsWithNoCase(language, "ja")) return "ja";
    if (startsWithNoCase(language, "zh")) {
        for (const char* traditional : {"zh_TW", "zh_HK", "zh-hant", "zh-hk"})
            if (language == traditional) return "zh_tw";
        return "zh_cn";
    }
    for (const char* same : {"es", "ru", "pt", "de", "fr", "it", "th", "vi", "hi", "tr"})
        if (startsWithNoCase(language, same)) return same;
    if (startsWithNoCase(language, "in") || startsWithNoCase(language, "id")) return "in";
    return "en";
}

void CrossManager::notice(const std::string& message) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char line[512];
    std::snprintf(line, sizeof line, "[%s] %s (%02d-%02d-%02d)", getNotiOnKoreanAppname().c_str(), message.c_str(),
                  local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    cross_toast(line);
}

void CrossManager::checkPushTopic() {
    const std::string code = topicCodeOf(getLanguage());
    const std::string topic = "notion_" + code;
    const bool korean = code == "ko";
    if (!getNotiRegEnd()) {
        setNotiRegEnd(true);
        setNotiOn(true);
        setNotiOnLang(topic);
        cross_setSubscribeTopic(topic);
        if (korean) notice(kPushOnMessage);
        else cross_setSubscribeTopic(kOtherTopic);
        return;
    }
    const std::string stored = getNotiOnLang();
    if (stored == topic) return;
    if (!stored.empty()) cross_setUnsubscribeTopic(stored);
    cross_setUnsubscribeTopic(kOtherTopic);
    setNotiOnLang(topic);
    if (!getNotiOn()) return;
    cross_setSubscribeTopic(topic);
    if (!korean) cross_setSubscribeTopic(kOtherTopic);
}

void CrossManager::setPushTopic(bool on) {
    setNotiOn(on);
    const std::string code = topicCodeOf(getLanguage());
    const std::string topic = "notion_" + code;
    if (on) cross_setSubscribeTopic(topic);
    else cross_setUnsubscribeTopic(topic);
    if (code == "ko") notice(on ? kPushOnMessage : kPushOffMessage);
    else if (on) cross_setSubscribeTopic(kOtherTopic);
    else cross_setUnsubscribeTopic(kOtherTopic);
}
