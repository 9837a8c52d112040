/*
 * Turns a store payment into rubies and heroes in the save, and works out the amounts the shop
 * deals in. pollStore passes each payment it is handed to grantPayment, which finds the product's
 * index, gets its rubies from productRubies, adds the VIP bonus and writes the wallet. Prices,
 * counts and daily discounts come from VarList, while the save belongs to the AppManager. A big
 * chance needs keepBigChanceOffer to have stored its hero beforehand, as the grant reads that hero
 * from the save.
 */
#include "scenes/store_grant.h"

#include <algorithm>
#include <cstdint>
#include <ctime>

#include "app/app_manager.h"
#include "app/bridge/payment_poll.h"
#include "app/bridge/platform_bridge.h"
#include "app/save_data.h"
#include "app/var_list.h"
#include "kit/text_utils.h"
#include "kit/wall_clock.h"

namespace store_grant {
namespace {

constexpr int kPriceFigures[kRubyPackCount] = {3000, 5000, 10000, 30000, 50000, 100000};
constexpr int kRubyRow = 0;
constexpr int kBigChanceRow = 3;
constexpr int kWeekdays = 7;
constexpr int kNoHero = -1;

int clampPack(int pack) { return std::clamp(pack, 0, kPackageCount - 1); }
int clampWeekday(int weekday) { return std::clamp(weekday, 0, kWeekdays - 1); }

// The big chance's hero: owned, and equipped in the first empty slot when there is one.
void grantOfferedHero(SaveData& save) {
    // A negative number means no hero is on offer. When every slot is taken the hero becomes owned
    // but is not equipped.
    const int hero = save.getOfferedHero();
    if (hero < 0) return;
    save.setAppData(SaveData::kHeroOwned, hero, 1);
    for (int slot = 0; slot < kHeroSlotCount; ++slot) {
        if (static_cast<int>(save.getAppData(SaveData::kHeroEquipped, slot)) == kNoHero) {
            save.setAppData(SaveData::kHeroEquipped, slot, static_cast<float>(hero));
            break;
        }
    }
}

}  // namespace

// Counts from Sunday as 0, which is also the answer when the local time cannot be read.
int localWeekday() {
    std::tm local{};
    return vlutils::localCalendarNow(local) ? local.tm_wday : 0;
}

// Upper and lower case do not matter. The position in the id list is the product number used by
// the rest of the file; -1 means unknown.
int productIndex(const std::string& productId) {
    const std::vector<std::string>& ids = AppManager::shopProductIds();
    for (size_t n = 0; n < ids.size(); ++n)
        if (vlutils::iequals(ids[n], productId)) return static_cast<int>(n);
    return -1;
}

int priceFigure(int pack) { return kPriceFigures[clampPack(pack)]; }

// The weekday is clamped on the way in and the table's answer on the way out, so the result can
// index the packages directly.
int dailyPackageIndex(int weekday) {
    VarList* vars = VarList::getInstance();
    return clampPack(vars ? vars->getShop_SaleIdx(0, clampWeekday(weekday)) : 0);
}

int dailyPackagePercent(int weekday) {
    VarList* vars = VarList::getInstance();
    return vars ? vars->getShop_SalePercent(0, clampWeekday(weekday)) : 0;
}

// Raises the rubies by as much as the discount would lower the price. For a price of 3000, 100
// rubies and 20 percent, the discounted price is 2400 and the result 300000 / 2400 = 125.
int packageRubies(int pack, int weekday) {
    VarList* vars = VarList::getInstance();
    if (!vars) return 0;
    pack = clampPack(pack);
    const int64_t price = vars->getShop_ItemPrice(kRubyRow, pack);
    const int64_t rubies = vars->getShop_ItemCnt(kRubyRow, pack);
    const int64_t percent = dailyPackagePercent(weekday);
    // In single precision, as the shown amount has always been worked out.
    const float discounted = static_cast<float>((100 - percent) * price) / 100.0f;
    // Stops a zero price or a discount of 100 percent or more before the division.
    if (!(discounted > 0.0f)) return 0;
    const float amount = static_cast<float>(price * rubies) / discounted;
    // Converting a float beyond the int range is undefined, so larger amounts end at the int
    // maximum.
    if (!(amount < 2147483647.0f)) return 2147483647;
    return static_cast<int>(amount);
}

// Product numbers run in bands: ruby packs, then packages, then the big chance. Only packages
// depend on the weekday.
int productRubies(int product, int weekday) {
    VarList* vars = VarList::getInstance();
    if (!vars || product < 0 || product >= kProductCount) return 0;
    if (product < kRubyPackCount) return vars->getShop_ItemCnt(kRubyRow, product);
    if (product < kBigChance) return packageRubies(product - kFirstPackage, weekday);
    return vars->getShop_ItemCnt(kBigChanceRow, 0);
}

// VIP adds a tenth, rounded down: 55 becomes 60. Amounts below 1 count as 0.
int withVipBonus(int rubies) {
    if (rubies < 1) rubies = 0;
    AppManager* manager = AppManager::sharedAppManager();
    if (manager && manager->saveData->getVipEndTime() >= 1) {
        const double bonus = static_cast<double>(rubies) * 1.1;
        rubies = bonus < 2147483647.0 ? static_cast<int>(bonus) : 2147483647;
    }
    return rubies;
}

// Saved at once, so the offered hero is in the file before a payment for it is granted.
void keepBigChanceOffer(int hero) {
    AppManager* manager = AppManager::sharedAppManager();
    if (!manager) return;
    manager->offerHero = hero;
    manager->saveData->setOfferedHero(hero);
    manager->saveSaveData();
}

// An unknown product returns false before anything in the save has changed. Otherwise the result
// is that of writing the save.
bool grantPayment(const Payment& payment, const char* screen, int weekday) {
    AppManager* manager = AppManager::sharedAppManager();
    const int product = productIndex(payment.productId);
    if (!manager || product < 0) return false;
    SaveData& save = *manager->saveData;
    const int64_t rubiesBefore = static_cast<int64_t>(save.getAppData(SaveData::kWallet, 1));
    int amount = productRubies(product, weekday);
    if (product == kBigChance) {
        grantOfferedHero(save);
        // Cleared once granted, so a later payment cannot use the same offer again.
        save.setOfferedHero(kNoHero);
    }
    ::sendTrackerInfo(screen, "RUBY", "BUY", AppManager::shopProductIds()[static_cast<size_t>(product)], 1);
    amount = withVipBonus(amount);
    // The sum is made in 64 bits, so a full wallet plus a large amount cannot overflow an int.
    save.setAppData(SaveData::kWallet, 1, static_cast<float>(rubiesBefore + amount));
    const bool saved = manager->saveSaveData();
    AppManager::syncSavedGameData();
    return saved;
}

// granted turns true as soon as a payment arrives, even if grantPayment then returns false. The
// callback keeps screen and granted as plain pointers, so both must stay valid until it has run.
bool pollStore(const char* screen, int weekday, bool* granted) {
    if (granted) *granted = false;
    return pollStorePayment([screen, weekday, granted](const Payment& payment) {
        if (granted) *granted = true;
        return grantPayment(payment, screen, weekday);
    });
}

}  // namespace store_grant
