#pragma once
// The shop overlay: a modal layer that a screen (the menu, the upgrade screen, the battle) puts
// on its own layer stack; never a scene of its own. Three tabs (ruby packs bought through the
// store, gold and VIP days bought with rubies) and, beside them, the daily pack: one discounted
// store package by the local weekday, with a countdown to the next day.
//
// The opener makes it once and keeps it, and hands Back to it while it is entered; closing
// gives the opener back its timers and calls its onResume. A store purchase started here is
// polled every 0.1 s and granted by the shared grant rules (scenes/store_grant.h).
//
// Nodes scripts tap: "shop_tab_0" .. "shop_tab_2" (both images of each tab), "shop_item_0" ..
// "shop_item_5" (the buy buttons of the shown tab), "shop_daily", "shop_close", and the
// short-of-rubies pop-up's "shop_noruby_ok".

#include <cstdint>
#include <string>

#include "kit/cc_touch_sprite.h"
#include "kit/vl_layer.h"

namespace engine {
class Label;
class Node;
}  // namespace engine

class ShopScene : public VlLayer {
public:
    static constexpr int kTabCount = 3;
    static constexpr int kItemCount = 6;
    static constexpr int kVipItemCount = 3;
    static constexpr int kDailyTag = 7;
    static constexpr int kVipMarkTag = 777;

    static ShopScene* create() { return engine::createAutoreleased<ShopScene>(); }

    // Reads the local weekday and asks the store for its prices while none have arrived.
    ShopScene();
    ~ShopScene() override;

    const char* typeName() const override { return "ShopScene"; }

    using VlLayer::init;
    bool init() override;

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;
    void update(float dt) override;

    // Selects tab 0 rubies, 1 gold or 2 VIP (any other value: none shown). Every opener calls
    // it before each opening.
    void setTapIndex(int tab);
    int getTapIndex() const { return tapIndex; }

    // Set from the end of the entry transition to the start of the exit transition: the opener
    // hands Back over only then.
    bool isEnteredFully() const { return enteredFully; }

    // Back closes the overlay a moment later, after the key's own handling is over.
    void onKeyReleased(engine::KeyCode keyCode, engine::Event* event) override;
    void onKeyBackTimer(float dt);
    // Takes the overlay off its opener's stack.
    void OnClick_Quit_End();
    // The Ok of the short-of-rubies pop-up: the ruby tab.
    void noRubyEnd();

    // The ruby and gold counters from the save.
    void onChangeData();
    // The store-payment poll, every 0.1 s from a store purchase started here.
    void purchaseBuyTimer(float dt);

    // The weekday and the time left to the app clock's next midnight; a new weekday rebuilds
    // the daily pack.
    void checkDate();
    // The store's price texts, which may have arrived since the last opening.
    void refreshItemPrice();
    void resetRubySpecialLayer();
    // Every frame: the daily countdown, then the VIP refresh.
    void shopTick(float dt);
    void onTimer();

    // "%dd %02dh", "%dh %02dm", "%dm %02ds" or "%ds" by the largest unit left.
    static std::string remainText(int64_t ms);

    bool onClick_BlackBack(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    bool onClick_Tap(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    bool onClick_Menu(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    bool onClick_buy(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);

    // --- nodes and state (read by the tests) ---------------------------------------------------
    engine::Node* rootLayer = nullptr;
    engine::Node* tabLayers[kTabCount] = {};
    engine::Node* dailyLayer = nullptr;
    CCTouchSprite* tabSelected[kTabCount] = {};
    CCTouchSprite* tabUnselected[kTabCount] = {};
    engine::Label* rubyLabel = nullptr;
    engine::Label* goldLabel = nullptr;
    engine::Label* dailyRemainLabel = nullptr;
    engine::Label* rubyPriceLabels[kItemCount] = {};
    engine::Label* goldPriceLabels[kItemCount] = {};
    engine::Label* vipPriceLabels[kVipItemCount] = {};
    engine::Label* dailyPriceLabel = nullptr;
    engine::Label* dailyAmountLabel = nullptr;
    CCTouchSprite* rubyBoxes[kItemCount] = {};
    CCTouchSprite* dailyBox = nullptr;
    CCTouchSprite* buyButtons[kTabCount][kItemCount] = {};
    engine::Node* vipTimeBox = nullptr;
    engine::Label* vipRemainLabel = nullptr;
    int tapIndex = -1;
    int weekday = 0;
    int64_t dailyRemainMs = 0;

private:
    void addRubyLayer(engine::Node* layer) { addShopLayer(layer, 0); }
    void addGoldLayer(engine::Node* layer) { addShopLayer(layer, 1); }
    void addShopLayer(engine::Node* layer, int tab);
    void addVipLayer(engine::Node* layer);
    void addRubySpecialLayer(engine::Node* layer);
    void showVipMarks(bool shown);
    void startStorePurchase(const std::string& productId, int pack);
    void buyWithRubies(int tab, int item);
    void showNoRuby();

    bool enteredFully = false;
};
