#include "app/var_list.h"

#include <json/value.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <memory>

#include "app/bridge/device_bridge.h"
#include "kit/json_text.h"
#include "kit/text_utils.h"

namespace {

VarList* s_instance = nullptr;

// Keys are short: the longest pattern with three full-width ints still fits.
struct Key {
    char text[64];
    operator const char*() const { return text; }
};

__attribute__((format(printf, 1, 2))) Key makeKey(const char* pattern, ...) {
    Key key{};
    va_list args;
    va_start(args, pattern);
    std::vsnprintf(key.text, sizeof key.text, pattern, args);
    va_end(args);
    return key;
}

// Server texts arrive with "OA" where "00" was meant.
std::string withZeros(const std::string& text) { return vlutils::ReplaceString(text, "OA", "00"); }

// Built-in defaults.
constexpr int kAttendanceByDay[28] = {1000, 1000, 1000, 1000, 1000, 1000, 10, 2000, 2000, 2000,
                                      2000, 2000, 2000, 20,   3000, 3000, 3000, 3000, 3000, 3000,
                                      40,   5000, 5000, 5000, 5000, 5000, 5000, 80};
constexpr int kSaleIndexByWeekday[7] = {2, 1, 4, 2, 1, 2, 4};
constexpr int kSalePercent = 10;

constexpr int kRubyPackAmounts[6] = {60, 100, 210, 660, 1200, 2800};
constexpr int kRubyPackPrices[6] = {3000, 5000, 10000, 30000, 50000, 100000};
constexpr int kGoldAmounts[6] = {1500, 15000, 30000, 110000, 195000, 420000};
constexpr int kGoldPrices[6] = {10, 100, 200, 600, 1000, 2000};
constexpr int kVipDays[3] = {15, 7, 3};
constexpr int kVipPrices[3] = {200, 100, 50};
constexpr int kOfferAmount = 200;
constexpr int kOfferPrice = 10000;

constexpr int kHeroCurrencies[9] = {0, 1, 1, 1, 1, 0, 1, 1, 1};
constexpr int kHeroPrices[9] = {10000, 210, 210, 210, 210, 0, 210, 210, 210};

constexpr int kManaRefillCurrencies[5] = {0, 0, 0, 1, 1};
constexpr int kManaRefillPrices[5] = {500, 750, 1000, 10, 15};

constexpr int kContinueLife[3] = {20, 1, 1};
constexpr int kContinueResource[3] = {400, 500, 500};
constexpr int kContinueCosts[10] = {50, 75, 100, 125, 150, 175, 200, 225, 250, 300};

// Per stage: easy rubies for stars 0-2, normal, hard; easy gold for stars 0-2, normal, hard.
// Normal and hard pay for star 0 only.
struct StageStars {
    int easyRuby[3];
    int normalRuby;
    int hardRuby;
    int easyGold[3];
    int normalGold;
    int hardGold;
};
constexpr StageStars kStageStars[25] = {
    {{100, 1, 1}, 3, 3, {30, 40, 60}, 200, 240},      {{100, 1, 1}, 3, 4, {40, 60, 100}, 200, 240},
    {{1, 1, 1}, 4, 5, {40, 70, 110}, 240, 260},       {{1, 1, 1}, 4, 5, {40, 70, 110}, 260, 290},
    {{200, 8, 11}, 4, 7, {50, 70, 110}, 260, 290},    {{1, 1, 1}, 4, 5, {40, 70, 110}, 280, 540},
    {{1, 1, 1}, 5, 7, {40, 70, 110}, 280, 540},       {{1, 1, 1}, 5, 7, {50, 80, 140}, 400, 580},
    {{1, 1, 1}, 7, 7, {50, 80, 140}, 400, 580},       {{200, 9, 14}, 7, 8, {60, 90, 140}, 580, 640},
    {{1, 1, 1}, 5, 7, {60, 90, 140}, 580, 640},       {{1, 1, 2}, 7, 8, {70, 110, 180}, 460, 720},
    {{1, 1, 2}, 7, 9, {70, 110, 180}, 460, 720},      {{1, 1, 2}, 8, 11, {90, 140, 230}, 720, 1080},
    {{10, 12, 18}, 9, 11, {90, 140, 230}, 720, 1080}, {{1, 1, 2}, 7, 8, {110, 160, 270}, 940, 1140},
    {{1, 2, 2}, 8, 11, {110, 160, 270}, 940, 1140},   {{1, 2, 2}, 9, 11, {120, 170, 290}, 1000, 1260},
    {{2, 2, 3}, 11, 12, {120, 170, 290}, 1000, 1260}, {{13, 15, 23}, 11, 14, {150, 230, 380}, 900, 1300},
    {{1, 2, 2}, 8, 11, {150, 230, 380}, 900, 1300},   {{1, 2, 2}, 9, 12, {180, 270, 450}, 1080, 1460},
    {{2, 2, 3}, 11, 14, {180, 270, 450}, 1080, 1460}, {{2, 2, 3}, 12, 16, {220, 320, 540}, 1100, 1460},
    {{15, 18, 27}, 13, 17, {260, 390, 650}, 1340, 1700},
};

constexpr int stageRuby(const StageStars& s, int level, int star) {
    if (level == 0) return s.easyRuby[star];
    if (star != 0) return 0;
    return level == 1 ? s.normalRuby : s.hardRuby;
}
constexpr int stageGold(const StageStars& s, int level, int star) {
    if (level == 0) return s.easyGold[star];
    if (star != 0) return 0;
    return level == 1 ? s.normalGold : s.hardGold;
}

// Tower families and player skills share one ladder; the hero stone has its first five levels.
constexpr int kUpgradeMinutes[15] = {1, 5, 10, 30, 60, 180, 300, 420, 600, 720, 1440, 2880, 4320, 5760, 7200};
constexpr int kHeroStoneLevels = 5;

constexpr const char* kSupportHost = "https://support.grendmoor.net";
constexpr const char* kSocialPageUrl = "https://community.grendmoor.net/grendmoor";

constexpr int kQuickFinishRuby = 5;
constexpr int kQuickFinishBlockMinutes = 20;

}  // namespace

const char* const VarList::kShopProductIds[kShopProductCount] = {
    "td_shop_ruby_1",    "td_shop_ruby_2",    "td_shop_ruby_3",    "td_shop_ruby_4",    "td_shop_ruby_5",
    "td_shop_ruby_6",    "td_shop_package_1", "td_shop_package_2", "td_shop_package_3", "td_shop_package_4",
    "td_shop_package_5", "td_shop_package_6", "td_big_chance",
};

VarList* VarList::getInstance() {
    if (!s_instance) {
        // Published before init() so that code reached from init() finds the same instance.
        s_instance = new VarList();
        s_instance->init();
    }
    return s_instance;
}

void VarList::purgeSharedVarLIst() {
    std::unique_ptr<VarList> doomed(s_instance);
    s_instance = nullptr;
}

bool VarList::init() {
    setSVR_VAR_DeviceId("");
    setSVR_VAR_Country("");
    setSVR_VAR_Language("");
    setCrossOn(false);
    setCross_Svr_OK(false);
    setCross_ImgUrl(0, "");
    setCross_Link(0, "");
    setSupportHost(kSupportHost);
    setSocialPageUrl(kSocialPageUrl);

    for (int month = 0; month < 12; ++month)
        for (int day = 0; day < 28; ++day) setAttendance_item(month, day, kAttendanceByDay[day]);

    for (int row = 0; row < 2; ++row) {
        for (int weekday = 0; weekday < 7; ++weekday) {
            setShop_SaleIdx(row, weekday, kSaleIndexByWeekday[weekday]);
            setShop_SalePercent(row, weekday, kSalePercent);
        }
    }

    for (int item = 0; item < 6; ++item) {
        setShop_ItemCnt(0, item, kRubyPackAmounts[item]);
        setShop_ItemPrice(0, item, kRubyPackPrices[item]);
    }
    for (int item = 0; item < 6; ++item) {
        setShop_ItemCnt(1, item, kGoldAmounts[item]);
        setShop_ItemPrice(1, item, kGoldPrices[item]);
    }
    for (int item = 0; item < 3; ++item) {
        setShop_ItemCnt(2, item, kVipDays[item]);
        setShop_ItemPrice(2, item, kVipPrices[item]);
    }
    setShop_ItemCnt(3, 0, kOfferAmount);
    setShop_ItemPrice(3, 0, kOfferPrice);

    for (int hero = 0; hero < 9; ++hero) {
        setHero_ItemKindAndPrice(0, hero, kHeroCurrencies[hero]);
        setHero_ItemKindAndPrice(1, hero, kHeroPrices[hero]);
    }

    for (int item = 0; item < kShopProductCount; ++item) setShop_ItemPriceString(0, item, "BUY");

    for (int refill = 0; refill < 5; ++refill) {
        setMana_RefillKindAndPrice(0, refill, kManaRefillCurrencies[refill]);
        setMana_RefillKindAndPrice(1, refill, kManaRefillPrices[refill]);
    }

    for (int count = 0; count < 10; ++count) {
        for (int level = 0; level < 3; ++level) setContinueAddLife(level, count, kContinueLife[level]);
        for (int level = 0; level < 3; ++level) setContinueAddRes(level, count, kContinueResource[level]);
        for (int level = 0; level < 3; ++level) setContinueCost(level, count, kContinueCosts[count]);
    }

    for (int stage = 0; stage < 25; ++stage) {
        for (int level = 0; level < 3; ++level) {
            for (int star = 0; star < 3; ++star) {
                setClear_Ruby(stage, level, star, stageRuby(kStageStars[stage], level, star));
                setClear_Gold(stage, level, star, stageGold(kStageStars[stage], level, star));
                setClear_Challenge_Ruby(stage, level, star, 0);
            }
        }
    }

    for (int level = 0; level < 15; ++level) {
        setTowerHeroSkillUpMinute(0, level, kUpgradeMinutes[level]);
        setTowerHeroSkillUpMinute(2, level, kUpgradeMinutes[level]);
    }
    for (int level = 0; level < kHeroStoneLevels; ++level) setTowerHeroSkillUpMinute(1, level, kUpgradeMinutes[level]);

    setTowerHeroSkillUpDefaultRuby(kQuickFinishRuby);
    setTowerHeroSkillUpBaseTime(kQuickFinishBlockMinutes);
    return true;
}

void VarList::setInitVar() {
    setSVR_VAR_DeviceId(getDeviceUuid());
    setSVR_VAR_Country(getDeviceCountry());
    setSVR_VAR_Language(getDeviceLanguage());
}

// --- Texts ----------------------------------------------------------------------------------

namespace {

void putText(UVarEncrypt& store, const char* key, const std::string& text) {
    store.SetVar(key, text.data(), static_cast<int>(std::min<size_t>(text.size(), std::numeric_limits<int>::max())));
}

}  // namespace

void VarList::setSVR_VAR_DeviceId(const std::string& id) { putText(*this, "SVR_DEVIDEID", id); }
std::string VarList::getSVR_VAR_DeviceId() const { return GetVarString("SVR_DEVIDEID", ""); }
void VarList::setSVR_VAR_Country(const std::string& country) { putText(*this, "SVR_COUNTRY", country); }
std::string VarList::getSVR_VAR_Country() const { return GetVarString("SVR_COUNTRY", "us"); }
void VarList::setSVR_VAR_Language(const std::string& language) { putText(*this, "SVR_LANGUAGE", language); }
std::string VarList::getSVR_VAR_Language() const { return GetVarString("SVR_LANGUAGE", "en"); }
void VarList::setSVR_VAR_Version(int version) { SetVarInt32("SVR_VERSION", version); }
int VarList::getSVR_VAR_Version() const { return GetVarInt32("SVR_VERSION", 0); }
void VarList::setSVR_VAR_AID(const std::string& aid) { putText(*this, "SVR_AID", withZeros(aid)); }
std::string VarList::getSVR_VAR_AID() const { return GetVarString("SVR_AID", ""); }

void VarList::setCrossOn(bool on) { SetVarInt32("SVR_CRSS_LINK_ON", on ? 1 : 0); }
bool VarList::getCrossOn() const { return GetVarInt32("SVR_CRSS_LINK_ON", 0) == 1; }
void VarList::setCross_Svr_OK(bool ok) { SetVarInt32("SVR_CRSS_SVR_OK", ok ? 1 : 0); }
bool VarList::getCross_Svr_OK() const { return GetVarInt32("SVR_CRSS_SVR_OK", 0) == 1; }
void VarList::setCross_ImgUrl(int index, const std::string& url) {
    putText(*this, makeKey("SVR_CRSS_IMG_URL%d", index), url);
}
std::string VarList::getCross_ImgUrl(int index) const { return GetVarString(makeKey("SVR_CRSS_IMG_URL%d", index), ""); }
void VarList::setCross_Link(int index, const std::string& link) {
    putText(*this, makeKey("SVR_CRSS_LNK%d", index), withZeros(link));
}
std::string VarList::getCross_Link(int index) const { return GetVarString(makeKey("SVR_CRSS_LNK%d", index), ""); }

void VarList::setSupportHost(const std::string& host) { putText(*this, "SVR_SUPPORT_HOST", host); }
std::string VarList::getSupportHost() const { return GetVarString("SVR_SUPPORT_HOST", ""); }
void VarList::setSocialPageUrl(const std::string& url) { putText(*this, "SVR_SOCIAL_PAGE", url); }
std::string VarList::getSocialPageUrl() const { return GetVarString("SVR_SOCIAL_PAGE", ""); }

void VarList::setShop_ItemPriceString(int row, int item, const std::string& text) {
    putText(*this, makeKey("SVR_SHPITMPRCESTR%dI%d", row, item), text);
}
std::string VarList::getShop_ItemPriceString(int row, int item) const {
    return GetVarString(makeKey("SVR_SHPITMPRCESTR%dI%d", row, item), "");
}

bool VarList::setShop_ItemPriceStrings(const std::string& json) {
    Json::Value root;
    if (!parseJsonText(json, root) || !root.isObject()) return false;
    for (int item = 0; item < kShopProductCount; ++item) {
        const Json::Value& price = root[kShopProductIds[item]];
        // A member that is not a scalar has no text to show.
        const bool scalar = price.isString() || price.isNumeric() || price.isBool();
        setShop_ItemPriceString(0, item, scalar ? price.asString() : std::string());
    }
    return true;
}

// --- Numbers --------------------------------------------------------------------------------

void VarList::setAttendance_item(int month, int day, int amount) {
    SetVarInt32(makeKey("SVR_ATTITM%dM%d", month, day), amount);
}
int VarList::getAttendance_item(int month, int day) const { return GetVarInt32(makeKey("SVR_ATTITM%dM%d", month, day)); }

void VarList::setShop_SaleIdx(int row, int weekday, int itemIndex) {
    SetVarInt32(makeKey("SVR_SHPSLIDX%dD%d", row, weekday), itemIndex);
}
int VarList::getShop_SaleIdx(int row, int weekday) const {
    return GetVarInt32(makeKey("SVR_SHPSLIDX%dD%d", row, weekday));
}
void VarList::setShop_SalePercent(int row, int weekday, int percent) {
    SetVarInt32(makeKey("SVR_SHPSLPCNT%dM%d", row, weekday), percent);
}
int VarList::getShop_SalePercent(int row, int weekday) const {
    return GetVarInt32(makeKey("SVR_SHPSLPCNT%dM%d", row, weekday));
}

void VarList::setShop_ItemCnt(int row, int item, int amount) {
    SetVarInt32(makeKey("SVR_SHPITMCNT%dI%d", row, item), amount);
}
int VarList::getShop_ItemCnt(int row, int item) const { return GetVarInt32(makeKey("SVR_SHPITMCNT%dI%d", row, item)); }
void VarList::setShop_ItemPrice(int row, int item, int price) {
    SetVarInt32(makeKey("SVR_SHPITMPRCE%dI%d", row, item), price);
}
int VarList::getShop_ItemPrice(int row, int item) const {
    return GetVarInt32(makeKey("SVR_SHPITMPRCE%dI%d", row, item));
}

void VarList::setHero_ItemKindAndPrice(int row, int hero, int value) {
    SetVarInt32(makeKey("SVR_HEROITMKNDPRCE%dI%d", row, hero), value);
}
int VarList::getHero_ItemKindAndPrice(int row, int hero) const {
    return GetVarInt32(makeKey("SVR_HEROITMKNDPRCE%dI%d", row, hero));
}

void VarList::setMana_RefillKindAndPrice(int row, int refill, int value) {
    SetVarInt32(makeKey("SVR_MANAREFLKNDPRCE%dI%d", row, refill), value);
}
int VarList::getMana_RefillKindAndPrice(int row, int refill) const {
    return GetVarInt32(makeKey("SVR_MANAREFLKNDPRCE%dI%d", row, refill));
}

void VarList::setContinueAddLife(int level, int count, int life) {
    SetVarInt32(makeKey("SVR_CNTNUADLFE%dCNT%d", level, count), life);
}
int VarList::getContinueAddLife(int level, int count) const {
    return GetVarInt32(makeKey("SVR_CNTNUADLFE%dCNT%d", level, count));
}
void VarList::setContinueAddRes(int level, int count, int resource) {
    SetVarInt32(makeKey("SVR_CNTNUADRSRC%dCNT%d", level, count), resource);
}
int VarList::getContinueAddRes(int level, int count) const {
    return GetVarInt32(makeKey("SVR_CNTNUADRSRC%dCNT%d", level, count));
}
void VarList::setContinueCost(int level, int count, int rubies) {
    SetVarInt32(makeKey("SVR_CNTNUCST%dCNT%d", level, count), rubies);
}
int VarList::getContinueCost(int level, int count) const {
    return GetVarInt32(makeKey("SVR_CNTNUCST%dCNT%d", level, count));
}

void VarList::setClear_Ruby(int stage, int level, int star, int rubies) {
    SetVarInt32(makeKey("SVR_CLRRBYS%dM%dS%d", stage, level, star), rubies);
}
int VarList::getClear_Ruby(int stage, int level, int star) const {
    return GetVarInt32(makeKey("SVR_CLRRBYS%dM%dS%d", stage, level, star));
}
void VarList::setClear_Gold(int stage, int level, int star, int gold) {
    SetVarInt32(makeKey("SVR_CLRGLDS%dM%dS%d", stage, level, star), gold);
}
int VarList::getClear_Gold(int stage, int level, int star) const {
    return GetVarInt32(makeKey("SVR_CLRGLDS%dM%dS%d", stage, level, star));
}
void VarList::setClear_Challenge_Ruby(int stage, int level, int star, int rubies) {
    SetVarInt32(makeKey("SVR_CHLGECLRRBYS%dM%dS%d", stage, level, star), rubies);
}
int VarList::getClear_Challenge_Ruby(int stage, int level, int star) const {
    return GetVarInt32(makeKey("SVR_CHLGECLRRBYS%dM%dS%d", stage, level, star));
}

void VarList::setTowerHeroSkillUpMinute(int group, int level, int minutes) {
    SetVarInt32(makeKey("SVR_UPTMRBY_K%d_L%d", group, level), minutes);
}
int VarList::getTowerHeroSkillUpMinute(int group, int level) const {
    return GetVarInt32(makeKey("SVR_UPTMRBY_K%d_L%d", group, level));
}
void VarList::setTowerHeroSkillUpDefaultRuby(int rubies) { SetVarInt32("SVR_UPDFLTRBY", rubies); }
int VarList::getTowerHeroSkillUpDefaultRuby() const { return GetVarInt32("SVR_UPDFLTRBY"); }
void VarList::setTowerHeroSkillUpBaseTime(int minutes) { SetVarInt32("SVR_UPDFLTTM", minutes); }
int VarList::getTowerHeroSkillUpBaseTime() const { return GetVarInt32("SVR_UPDFLTTM"); }

int VarList::getTowerHeroSkillUpQuickRuby(int64_t remainingMs) const {
    if (remainingMs <= 0) return 0;
    const int64_t blockMinutes = std::max(1, getTowerHeroSkillUpBaseTime());
    const int64_t blocks = (remainingMs - 1) / 60000 / blockMinutes + 1;
    const int64_t rubies = std::max(0, getTowerHeroSkillUpDefaultRuby());
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    if (rubies != 0 && blocks > kMax / rubies) return static_cast<int>(kMax);
    return static_cast<int>(rubies * blocks);
}

void VarList::setCoolRewardKind(int kind) { SetVarInt32("GM_CLRWRDKND", kind); }
int VarList::getCoolRewardKind() const { return GetVarInt32("GM_CLRWRDKND"); }
void VarList::setCoolRewardCount(int count) { SetVarInt32("GM_CLRWRDCNT", count); }
int VarList::getCoolRewardCount() const { return GetVarInt32("GM_CLRWRDCNT"); }
