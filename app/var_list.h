#pragma once
// VarList: the process-wide store of the economy's tunable values and of the device
// information, kept in a UVarEncrypt so no plain amount stands in memory.
//
// Every value lives under a short key built from a printf pattern and its indices
// ("SVR_SHPITMPRCE%dI%d" with row and item). The built-in defaults are stored the first time
// the singleton is reached; nothing is ever written to a file, so a new process starts again
// from the defaults. Setters take the indices first and the value last. An index outside a
// table names a key that was never stored: int getters answer 0, text getters an empty text.
// Main thread only.
//
// Device values come from the app's Java side through setInitVar(). Headless, the host either
// answers the Java calls (android::JavaHandlers for JniMethods getLanguage, getCountry,
// getDeviceUuid, all "()Ljava/lang/String;") before the application manager initialises, or
// calls the device setters after it.

#include <cstdint>
#include <string>

#include "kit/u_var_encrypt.h"

class VarList : public UVarEncrypt {
public:
    // Made and filled on the first call.
    static VarList* getInstance();
    // Destroys the singleton; a later getInstance() builds a fresh one.
    static void purgeSharedVarLIst();

    // The store products in item order of the price texts: ruby packs 1-6, packages 1-6 and the
    // special offer.
    static constexpr int kShopProductCount = 13;
    static const char* const kShopProductIds[kShopProductCount];

    ~VarList() override = default;
    VarList(const VarList&) = delete;
    VarList& operator=(const VarList&) = delete;

    // Stores every built-in default; true.
    bool init();
    // Reads the device id, country and language from the Java side into the device values.
    void setInitVar();

    // Device values. The getters fall back to "" (id), "us" (country) and "en" (language).
    void setSVR_VAR_DeviceId(const std::string& id);
    std::string getSVR_VAR_DeviceId() const;
    void setSVR_VAR_Country(const std::string& country);
    std::string getSVR_VAR_Country() const;
    void setSVR_VAR_Language(const std::string& language);
    std::string getSVR_VAR_Language() const;
    void setSVR_VAR_Version(int version);
    int getSVR_VAR_Version() const;
    // The advertising id; every "OA" is stored as "00".
    void setSVR_VAR_AID(const std::string& aid);
    std::string getSVR_VAR_AID() const;

    // Cross-promotion.
    void setCrossOn(bool on);
    bool getCrossOn() const;
    void setCross_Svr_OK(bool ok);
    bool getCross_Svr_OK() const;
    void setCross_ImgUrl(int index, const std::string& url);
    std::string getCross_ImgUrl(int index) const;
    // Every "OA" of the link is stored as "00".
    void setCross_Link(int index, const std::string& link);
    std::string getCross_Link(int index) const;

    // The addresses the menu's option panel opens: the support site (scheme and host; its help
    // pages lie below it) and the social-network page.
    void setSupportHost(const std::string& host);
    std::string getSupportHost() const;
    void setSocialPageUrl(const std::string& url);
    std::string getSocialPageUrl() const;

    // Daily attendance reward: month 0-11, day 0-27.
    void setAttendance_item(int month, int day, int amount);
    int getAttendance_item(int month, int day) const;

    // Daily sale: row 0-1 (row 0 is the one read), weekday 0-6.
    void setShop_SaleIdx(int row, int weekday, int itemIndex);
    int getShop_SaleIdx(int row, int weekday) const;
    void setShop_SalePercent(int row, int weekday, int percent);
    int getShop_SalePercent(int row, int weekday) const;

    // Shop items: row 0 ruby packs, 1 gold for rubies, 2 VIP days, 3 the special offer.
    void setShop_ItemCnt(int row, int item, int amount);
    int getShop_ItemCnt(int row, int item) const;
    void setShop_ItemPrice(int row, int item, int price);
    int getShop_ItemPrice(int row, int item) const;
    // Price texts of the store products (row 0, items in kShopProductIds order).
    void setShop_ItemPriceString(int row, int item, const std::string& text);
    std::string getShop_ItemPriceString(int row, int item) const;
    // The Java side's price answer (the application manager hands it over): a JSON object keyed
    // by product id. Each of the 13 products gets the text of its member, a number or a boolean
    // as written, empty when absent or not a single value. Text that is not a JSON object
    // changes nothing and answers false.
    bool setShop_ItemPriceStrings(const std::string& json);

    // Hero towers 0-8: row 0 the currency (1 rubies, otherwise gold), row 1 the price.
    void setHero_ItemKindAndPrice(int row, int hero, int value);
    int getHero_ItemKindAndPrice(int row, int hero) const;

    // The n-th mana refill of a battle (0-4): row 0 the currency (0 gold, 1 rubies), row 1 the price.
    void setMana_RefillKindAndPrice(int row, int refill, int value);
    int getMana_RefillKindAndPrice(int row, int refill) const;

    // The n-th continue of a battle (0-9) by level (0 easy, 1 normal, 2 hard).
    void setContinueAddLife(int level, int count, int life);
    int getContinueAddLife(int level, int count) const;
    void setContinueAddRes(int level, int count, int resource);
    int getContinueAddRes(int level, int count) const;
    void setContinueCost(int level, int count, int rubies);
    int getContinueCost(int level, int count) const;

    // Star rewards: stage 0-24, level 0-2, star 0-2.
    void setClear_Ruby(int stage, int level, int star, int rubies);
    int getClear_Ruby(int stage, int level, int star) const;
    void setClear_Gold(int stage, int level, int star, int gold);
    int getClear_Gold(int stage, int level, int star) const;
    // Overwritten from each challenge wave file as it is loaded.
    void setClear_Challenge_Ruby(int stage, int level, int star, int rubies);
    int getClear_Challenge_Ruby(int stage, int level, int star) const;

    // Upgrade durations in minutes: group 0 tower families, 1 hero stone, 2 player skills.
    void setTowerHeroSkillUpMinute(int group, int level, int minutes);
    int getTowerHeroSkillUpMinute(int group, int level) const;
    // Quick finish of an upgrade: rubies per started block of remaining time, block minutes.
    void setTowerHeroSkillUpDefaultRuby(int rubies);
    int getTowerHeroSkillUpDefaultRuby() const;
    void setTowerHeroSkillUpBaseTime(int minutes);
    int getTowerHeroSkillUpBaseTime() const;
    // Rubies to finish an upgrade with `remainingMs` left at once: the block price times the
    // started blocks. Nothing left costs 0; a block time below one minute counts as one minute;
    // the result saturates at INT32_MAX.
    int getTowerHeroSkillUpQuickRuby(int64_t remainingMs) const;

    // The gift last rolled by the free gift box.
    void setCoolRewardKind(int kind);
    int getCoolRewardKind() const;
    void setCoolRewardCount(int count);
    int getCoolRewardCount() const;

private:
    VarList() = default;
};
