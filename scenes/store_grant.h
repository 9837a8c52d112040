#pragma once
// The store-payment grant rules, shared by the shop overlay's poll and the menu's poll.
//
// What each of the 13 store products grants (ruby packs, the daily packages, the big chance),
// the VIP bonus, and the one grant that runs inside the bridge's payment poll: the rubies, the
// big chance's hero and the payment id go into one save write before the store hears the
// payment confirmed.

#include <string>

struct Payment;

namespace store_grant {

inline constexpr int kRubyPackCount = 6;
inline constexpr int kPackageCount = 6;
inline constexpr int kFirstPackage = 6;    // product index of package 0
inline constexpr int kBigChance = 12;      // product index of "td_big_chance"
inline constexpr int kProductCount = 13;
inline constexpr int kHeroSlotCount = 3;   // equipped hero-tower slots (4, 0) .. (4, 2)

// Where a purchase was granted, for the tracking event: "SHOP" or "MENU".
inline constexpr const char* kShopScreen = "SHOP";
inline constexpr const char* kMenuScreen = "MENU";

// The device's local weekday now: 0 Sunday to 6 Saturday (0 when the clock cannot be read).
int localWeekday();

// Index of the product in the store's product order, without regard to case; -1 for none.
int productIndex(const std::string& productId);

// The price figure a store purchase hands the store: the ruby packs' table, also for package k.
int priceFigure(int pack);

// The daily package k (0-5, a bad index reads as the nearest) on a weekday (0-6): its index
// and discount come from the tunables.
int dailyPackageIndex(int weekday);
int dailyPackagePercent(int weekday);
// Rubies of package k at the weekday's discount: the pack's price times its rubies over the
// discounted price; 0 at a discount of 100 % or more.
int packageRubies(int pack, int weekday);

// Rubies of a product before the VIP bonus; 0 for an index outside the table.
int productRubies(int product, int weekday);
// Below 1 counts as 0; x1.1 (truncated) while a VIP end time is set, whether or not it has
// passed by the clock.
int withVipBonus(int rubies);

// Starts the big-chance purchase's offer of hero tower `hero`: kept in the save, written now,
// so that the grant finds it even in a later run.
void keepBigChanceOffer(int hero);

// The grant of a payment of a known product: rubies (with the big chance's hero when an offer
// is kept, owned and equipped in the first free slot), the tracking event, the save written
// and synced. For the bridge's poll, which has put the payment id into the same save; true
// when the save was written.
bool grantPayment(const Payment& payment, const char* screen, int weekday);

// One 0.1 s tick of a screen's store poll: pollStorePayment with grantPayment. `granted` tells
// whether this tick granted a purchase (the screen then refreshes its counters). True while the
// screen should keep polling.
bool pollStore(const char* screen, int weekday, bool* granted);

}  // namespace store_grant
