#include "app/more_manager.h"

#include <json/json.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sstream>

#include "app/safe_file_name.h"
#include "kit/json_text.h"
#include "platform/engine/image.h"
#include "platform/network/http_client.h"
#include "platform/network/http_request.h"
#include "platform/network/http_response.h"

namespace {

MoreManager* s_instance = nullptr;
_EtcImgRecord g_etcInfo[MoreManager::kEtcCount];
// Raised by every connect_cdn and closeInstance, process-wide, so a completion of an earlier
// catalogue (or of a manager since destroyed) changes nothing.
int s_generation = 0;
std::optional<long> s_seed;
std::function<bool(const std::string&)> s_imageCheck;

bool isEmptyText(const std::string& text) { return text.empty() || text == "empty"; }

bool isOpenList(const std::string& list) { return list.empty() || list == "empty" || MoreManager::iequals(list, "all"); }

std::string textOf(const Json::Value& object, const char* key) {
    if (!object.isObject()) return "empty";
    const Json::Value& value = object[key];
    return value.isString() ? value.asString() : std::string("empty");
}

bool listHasCountry(const std::string& list, const std::string& country) {
    std::vector<std::string> codes;
    MoreManager::parse(codes, list, '|');
    const std::string prefix = country.substr(0, 2);
    for (const std::string& code : codes)
        if (MoreManager::iequals(code, prefix)) return true;
    return false;
}

}  // namespace

MoreManager* MoreManager::getInstance() {
    if (!s_instance) s_instance = new MoreManager();
    return s_instance;
}

void MoreManager::closeInstance() {
    ++s_generation;
    if (s_instance) s_instance->release();
    s_instance = nullptr;
}

MoreManager::MoreManager() = default;

const _EtcImgRecord& MoreManager::etcInfo(int k) {
    static const _EtcImgRecord none;
    return k >= 0 && k < kEtcCount ? g_etcInfo[k] : none;
}

void MoreManager::setRandomSeedForTests(std::optional<long> seed) { s_seed = seed; }
void MoreManager::setImageCheckForTests(std::function<bool(const std::string&)> check) { s_imageCheck = std::move(check); }

void MoreManager::seedDraws() { srand48(s_seed ? *s_seed : static_cast<long>(std::time(nullptr))); }

bool MoreManager::imageLoads(const std::string& path) {
    if (s_imageCheck) return s_imageCheck(path);
    // The texture cache takes any readable file, so decode the picture to know it will show.
    engine::Image* image = engine::Image::create();
    return image && image->initWithImageFile(path);
}

void MoreManager::parse(std::vector<std::string>& out, const std::string& text, char separator) {
    std::istringstream in(text);
    std::string piece;
    while (std::getline(in, piece, separator)) out.push_back(piece);
}

bool MoreManager::iequals(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool MoreManager::is_exist_file(const std::string& path) {
    if (path.empty()) return false;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    std::fclose(file);
    return true;
}

bool MoreManager::admitCountry(const std::string& allow, const std::string& deny, const std::string& country) {
    const bool allowOpen = isOpenList(allow);
    const bool denyOpen = isOpenList(deny);
    if ((!allowOpen || !denyOpen) && country.empty()) return false;
    if (!allowOpen) return listHasCountry(allow, country);
    if (!denyOpen) return !listHasCountry(deny, country);
    return true;
}

void MoreManager::connect_cdn(VELO_OS os, VELO_IMGTYPE imageType, bool screen, const std::string& ownPackage,
                              const std::string& country, const std::string& url, bool noShow) {
    generation_ = ++s_generation;
    noShow_ = noShow;
    rate_ = 10;
    ready_ = false;
    firstCheck_ = true;
    iconReady_ = 0;
    etcReady_ = 0;
    icons_.clear();
    for (_EtcImgRecord& record : g_etcInfo) record = {};
    screen_ = screen ? VELO_SCREEN_COL : VELO_SCREEN_ROW;
    os_ = os;
    imageExt_ = imageType == VELO_IMGTYPE_WEBP ? ".webp" : ".png";
    ownPackage_ = ownPackage;
    country_ = country;
    download(url, [this](const std::vector<char>& body) { setMoreJson(std::string(body.begin(), body.end())); });
}

void MoreManager::download(const std::string& address, std::function<void(const std::vector<char>&)> done) {
    auto* request = network::HttpRequest::create();
    request->setRequestType(network::HttpRequest::Type::GET);
    request->setUrl(address);
    const int generation = generation_;
    request->setResponseCallback([generation, done](network::HttpClient*, network::HttpResponse* response) {
        if (generation != s_generation) return;
        if (!response || !response->isSucceed() || response->getResponseCode() != 200) return;
        done(response->responseData());
    });
    network::HttpClient::getInstance()->send(request);
}

void MoreManager::setMoreJson(const std::string& json) {
    Json::Value root;
    if (!parseJsonText(json, root) || !root.isObject()) return;

    const std::string denied = textOf(root, "DENY_APPID");
    if (!isEmptyText(denied)) {
        std::vector<std::string> ids;
        parse(ids, denied, '|');
        for (const std::string& id : ids)
            if (iequals(id, ownPackage_)) return;
    }
    const Json::Value& rate = root["RATE"];
    if (rate.isInt()) rate_ = static_cast<int16_t>(rate.asInt());
    else if (rate.isString()) rate_ = static_cast<int16_t>(std::atoi(rate.asCString()));

    static const char* const kEtcKeys[kEtcCount] = {nullptr, "GOTIT_IMG_URL", "ICONBACK_IMG_URL",
                                                    "MORE_IMG_URL", "START_IMG_URL", "X_IMG_URL"};
    for (int k = 0; k < kEtcCount; ++k) {
        const char* key = k == 0 ? (screen_ == VELO_SCREEN_ROW ? "BG_IMG_URL_ROW" : "BG_IMG_URL_COL") : kEtcKeys[k];
        const std::string address = textOf(root, key);
        if (isEmptyText(address)) return;
        // A name that could leave the writable directory ends the catalogue as a missing one does.
        if (safeFileNameOfAddress(address + imageExt_).empty()) return;
        g_etcInfo[k].image = address;
        setEtcProc(k);
    }

    const bool android = os_ == VELO_OS_AOS;
    const Json::Value& packages = root["PACKAGE"];
    if (packages.isArray()) {
        for (const Json::Value& element : packages) {
            const std::string allow = textOf(element, android ? "AOS_ALLOW_CONTRY_CODE" : "IOS_ALLOW_CONTRY_CODE");
            const std::string deny = textOf(element, android ? "AOS_DENY_CONTRY_CODE" : "IOS_DENY_CONTRY_CODE");
            const std::string package = textOf(element, android ? "AOS_PACKAGE" : "iOS_APPID");
            const std::string image = textOf(element, "IMG_URL");
            if (isEmptyText(package) || isEmptyText(image)) continue;
            if (package == ownPackage_) continue;
            if (!admitCountry(allow, deny, country_)) continue;
            const std::string address = image + imageExt_;
            const std::string path = writablePathForSafeName(safeFileNameOfAddress(address));
            if (path.empty()) continue;
            if (is_exist_file(path)) icons_.push_back({1, path, package});
            else icons_.push_back({0, address, package});
        }
    }

    for (size_t i = 0; i < icons_.size(); ++i) {
        if (icons_[i].state == 1) {
            ++iconReady_;
            continue;
        }
        const std::string address = icons_[i].image;
        const std::string path = writablePathForSafeName(safeFileNameOfAddress(address));
        download(address, [this, address, path](const std::vector<char>& body) { onIconDownloaded(address, path, body); });
    }
    if (iconReady_ >= kIconCount && iconReady_ == static_cast<int>(icons_.size())) package_install_check();
}

void MoreManager::onIconDownloaded(const std::string& address, const std::string& path, const std::vector<char>& body) {
    writeWritableFileBySafeName(safeFileNameOfAddress(address), body);
    for (_IconInfo& icon : icons_) {
        if (icon.state == 0 && icon.image == address) {
            icon = {1, path, icon.package};
            ++iconReady_;
        }
    }
    if (iconReady_ >= kIconCount && iconReady_ == static_cast<int>(icons_.size())) package_install_check();
}

void MoreManager::setEtcProc(int k) {
    if (k < 0 || k >= kEtcCount) return;
    const std::string address = g_etcInfo[k].image + imageExt_;
    const std::string name = safeFileNameOfAddress(address);
    const std::string path = writablePathForSafeName(name);
    if (path.empty()) return;
    if (is_exist_file(path)) {
        ++etcReady_;
        g_etcInfo[k] = {1, path};
        return;
    }
    const std::string base = g_etcInfo[k].image;
    download(address, [this, base, name, path](const std::vector<char>& body) {
        writeWritableFileBySafeName(name, body);
        for (_EtcImgRecord& record : g_etcInfo) {
            if (record.ready == 0 && record.image == base) {
                record = {1, path};
                ++etcReady_;
            }
        }
        if (etcReady_ == kEtcCount) package_install_check();
    });
}

void MoreManager::package_install_check() {
    if (etcReady_ != kEtcCount || iconReady_ < kIconCount || iconReady_ != static_cast<int>(icons_.size())) return;
    for (_EtcImgRecord& record : g_etcInfo) {
        if (record.image.empty()) return;
        if (!imageLoads(record.image)) {
            removeWritableFileBySafeName(safeFileNameOfAddress(record.image));
            record = {};
            return;
        }
    }
    bool allPresent = true;
    for (_IconInfo& icon : icons_) {
        const int state = icon.state;
        icon.state = 0;
        if (icon.image.empty()) return;
        if (!imageLoads(icon.image)) {
            removeWritableFileBySafeName(safeFileNameOfAddress(icon.image));
            icon.image.clear();
            return;
        }
        if (state != 1) allPresent = false;
    }
    if (!allPresent) return;
    for (const _EtcImgRecord& record : g_etcInfo)
        if (record.ready != 1) return;
    for (const std::string& package : installed_)
        for (_IconInfo& icon : icons_)
            if (iequals(icon.package, package)) icon.state = 1;
    ready_ = true;
}

bool MoreManager::isMoreViewOk() {
    if (!firstCheck_) return ready_;
    firstCheck_ = false;
    if (noShow_) return false;
    if (!ready_) return false;
    seedDraws();
    return lrand48() % 100 < rate_;
}

void MoreManager::getIconlist(_IconInfo out[kIconCount], _MoreEtcImgInfo& etc) {
    if (!ready_ || static_cast<int>(icons_.size()) < kIconCount) return;
    etc.bg = g_etcInfo[0].image;
    etc.gotit = g_etcInfo[1].image;
    etc.iconback = g_etcInfo[2].image;
    etc.more = g_etcInfo[3].image;
    etc.start = g_etcInfo[4].image;
    etc.close = g_etcInfo[5].image;
    seedDraws();
    std::vector<size_t> remaining(icons_.size());
    for (size_t i = 0; i < remaining.size(); ++i) remaining[i] = i;
    for (int k = 0; k < kIconCount; ++k) {
        const size_t at = static_cast<size_t>(lrand48()) % remaining.size();
        out[k] = icons_[remaining[at]];
        remaining.erase(remaining.begin() + static_cast<long>(at));
    }
}
