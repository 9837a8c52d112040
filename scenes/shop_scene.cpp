/*
 * Builds and runs a shop overlay with three tabs (rubies for store money, gold and VIP days for
 * rubies) and a daily pack that stays beside them. init builds every page once, and setTapIndex
 * then only switches visibility. Taps reach onClick_buy, which uses the shown tab to pick either a
 * store payment, followed by a polling timer, or an immediate ruby purchase against the saved
 * wallet. The per-frame update counts down the daily pack and the VIP time and rebuilds the pack
 * when the weekday changes. Leaving wakes the layer that opened the overlay.
 */
#include "scenes/shop_scene.h"

#include <algorithm>
#include <cstdio>

#include "app/app_manager.h"
#include "app/bridge/platform_bridge.h"
#include "app/save_data.h"
#include "app/var_list.h"
#include "kit/calendar_time.h"
#include "kit/cc_pop_layer.h"
#include "kit/text_utils.h"
#include "platform/engine/label.h"
#include "platform/engine/layer.h"
#include "platform/engine/scale9_sprite.h"
#include "platform/engine/sprite.h"
#include "scenes/store_grant.h"

namespace {

constexpr float kScreenWidth = 1280.0f;
constexpr float kScreenHeight = 720.0f;
// Out of 255, so the black cover hides about 77 percent of what lies behind.
constexpr uint8_t kDimOpacity = 196;
constexpr float kPollInterval = 0.1f;
constexpr float kCloseDelay = 0.05f;
// 24 x 60 x 60 x 1000 milliseconds.
constexpr int64_t kDayMs = 86400000;
// Rows of the shop table have the same numbers as the tabs, which lets buyWithRubies pass its tab
// straight on as the row. Renumbering either side would charge the wrong prices.
constexpr int kGoldRow = 1;
constexpr int kVipRow = 2;
constexpr float kStorePriceFontSize = 20.0f;

const engine::Vec2 kPanelCentre(640.0f, 345.0f);
const engine::Vec2 kDailyBoxCentre(206.0f, 237.0f);
const engine::Vec2 kNoRubyPopCentre(640.0f, 360.0f);
constexpr float kNoRubyOkY = 89.0f;
constexpr float kTabY = 470.0f;
constexpr float kTabX[ShopScene::kTabCount] = {476.0f, 626.0f, 776.0f};
// Three columns and two rows of box centres, in screen coordinates. The VIP page reuses the
// columns with the lower row only.
constexpr float kItemX[3] = {426.0f, 626.0f, 826.0f};
constexpr float kItemY[2] = {325.0f, 154.0f};

const char* const kTabSelectedFrames[ShopScene::kTabCount] = {"shop/tabruby00.webp", "shop/tabcoin00.webp",
                                                               "shop/tabvip00.webp"};
const char* const kTabUnselectedFrames[ShopScene::kTabCount] = {"shop/tabruby01.webp", "shop/tabcoin01.webp",
                                                                 "shop/tabvip01.webp"};
// The day pictures and the item names in kVipItemNames share one index with the VIP row of the
// shop table, so all three must keep the order 15, 7, 3.
const char* const kVipDayFrames[ShopScene::kVipItemCount] = {"shop/15days.webp", "shop/7days.webp",
                                                              "shop/3days.webp"};
// Reported as the bought item in the ruby spend event, indexed by the button's tag.
const char* const kGoldItemNames[ShopScene::kItemCount] = {"gold1", "gold2", "gold3", "gold4", "gold5", "gold6"};
const char* const kVipItemNames[ShopScene::kVipItemCount] = {"vip15", "vip7", "vip3"};

AppManager* appManager() { return AppManager::sharedAppManager(); }

void playEffect(const char* name) {
    if (AppManager* manager = appManager()) manager->playSoundEffect(name);
}

// Sixteen bytes are enough for any 32-bit value: the longest, -2147483648, takes 11 characters and
// the terminator.
std::string formatInt(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return text;
}

// The pattern must hold exactly one int conversion: "shop/ruby%02d.webp" with 3 gives
// "shop/ruby03.webp". Node names are made with it too. A result over 63 characters would be cut.
std::string frameName(const char* pattern, int n) {
    char name[64];
    std::snprintf(name, sizeof name, pattern, n);
    return name;
}

// A sprite of the frame on the parent; null (and nothing added) when the cache lacks it.
engine::Sprite* addSprite(engine::Node* parent, const std::string& frame, engine::Vec2 position, float scale = 1.0f) {
    engine::Sprite* sprite = parent ? engine::Sprite::createWithSpriteFrameName(frame) : nullptr;
    if (!sprite) return nullptr;
    sprite->setPosition(position);
    if (scale != 1.0f) sprite->setScale(scale);
    parent->addChild(sprite);
    return sprite;
}

// With no parent the label is returned unattached, so the caller still gets a pointer but nothing
// is shown.
engine::Label* addBMFontLabel(engine::Node* parent, const char* font, const std::string& text, engine::Vec2 position,
                              engine::Vec2 anchor = engine::Vec2(0.5f, 0.5f)) {
    engine::Label* label = engine::Label::createWithBMFont(font, text);
    if (!label || !parent) return label;
    label->setAnchorPoint(anchor);
    label->setPosition(position);
    parent->addChild(label);
    return label;
}

engine::Label* addSystemLabel(engine::Node* parent, const std::string& text, engine::Vec2 position) {
    engine::Label* label = engine::Label::createWithSystemFont(text, "", kStorePriceFontSize);
    if (!label || !parent) return label;
    label->setPosition(position);
    parent->addChild(label);
    return label;
}

// The centre in the node's own coordinates, which is where a child must be put to sit in the
// middle of it.
engine::Vec2 middleOf(const engine::Node* node) {
    const engine::Size& size = node->getContentSize();
    return engine::Vec2(size.width / 2.0f, size.height / 2.0f);
}

// A button of the frame at a position on the parent, with a pressed look made from its picture.
CCTouchSprite* addButton(engine::Node* parent, const char* frame, engine::Vec2 position, int tag, ShopScene* target,
                         bool (ShopScene::*handler)(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID, int, bool)) {
    // The tag given here comes back as the handler's tag argument, and that is how one handler
    // tells its tabs or items apart.
    CCTouchSprite* button = CCTouchSprite::createWithSpriteFrameName(frame, nullptr, nullptr, target, handler);
    if (!button || !parent) return button;
    button->setSelectedImageAutoCreate();
    button->setPosition(position);
    button->setTag(tag);
    parent->addChild(button);
    return button;
}

// Labels may be null when their button or picture could not be made, so every refresh goes through
// this check.
void setText(engine::Label* label, const std::string& text) {
    if (label) label->setString(text);
}

// The "spend_virtual_currency" event of a purchase paid in rubies.
void sendRubySpend(const char* itemName, int price) {
    sendSpendVirtualCurrency(itemName, "ruby", price);
}

// Writes the local save before asking for the sync of the saved game.
void saveAndSync() {
    if (AppManager* manager = appManager()) manager->saveSaveData();
    AppManager::syncSavedGameData();
}

}  // namespace

// The weekday has to be known before init, because the daily pack's picture, amount, price and
// discount are all chosen from it. Store prices are requested only while none have been received,
// and refreshItemPrice puts the current strings on the buttons at each entry.
ShopScene::ShopScene() : weekday(store_grant::localWeekday()) {
    AppManager* manager = appManager();
    if (manager && !manager->pricesReceived) AppManager::requestItemPriceData();
}

ShopScene::~ShopScene() {
    // Both timers call into this object, so neither may outlast it. The per-frame update is
    // stopped separately in onExit.
    unschedule(&ShopScene::onKeyBackTimer);
    unschedule(&ShopScene::purchaseBuyTimer);
}

// --- building ------------------------------------------------------------------------------------

bool ShopScene::init() {
    if (!VlLayer::init()) return false;
    // Back reaches the overlay only through its opener, which keeps its own keys on.
    if (getTouchListener()) getTouchListener()->setEnabled(true);
    if (getKeyboardListener()) getKeyboardListener()->setEnabled(false);

    rootLayer = engine::Layer::create();
    if (!rootLayer) return false;
    addChild(rootLayer);
    // Claims every touch, so nothing behind the overlay is touched.
    if (CCTouchSprite* dim = CCTouchSprite::createWithSpriteFrameName(nullptr, nullptr, nullptr, this,
                                                                      &ShopScene::onClick_BlackBack)) {
        // The cover is made without a picture and so has no size of its own to catch touches with;
        // it is stretched over the whole screen by hand.
        dim->setContentSize(engine::Size(kScreenWidth, kScreenHeight));
        dim->setPosition(engine::Vec2(kScreenWidth / 2.0f, kScreenHeight / 2.0f));
        dim->setColor(engine::Color3B(0, 0, 0));
        dim->setOpacity(kDimOpacity);
        rootLayer->addChild(dim);
    }
    if (engine::Sprite* panel = addSprite(rootLayer, "monsterback/popup.webp", kPanelCentre))
        addSprite(panel, "attendance/contentsbox.webp", middleOf(panel));

    // Each tab is two buttons in the same place with the same tag, one for each look. setTapIndex
    // keeps exactly one of the pair visible.
    for (int tab = 0; tab < kTabCount; ++tab) {
        const engine::Vec2 at(kTabX[tab], kTabY);
        tabSelected[tab] = addButton(rootLayer, kTabSelectedFrames[tab], at, tab, this, &ShopScene::onClick_Tap);
        tabUnselected[tab] = addButton(rootLayer, kTabUnselectedFrames[tab], at, tab, this, &ShopScene::onClick_Tap);
        // Both images carry the name: whichever is shown is the one a script taps.
        for (CCTouchSprite* image : {tabSelected[tab], tabUnselected[tab]})
            if (image) image->setName(frameName("shop_tab_%d", tab));
    }

    AppManager* manager = appManager();
    // In the wallet, slot 1 holds the rubies and slot 2 the gold. Without a manager both counters
    // start at 0.
    const int rubies = manager ? static_cast<int>(manager->saveData->getAppData(SaveData::kWallet, 1)) : 0;
    const int gold = manager ? static_cast<int>(manager->saveData->getAppData(SaveData::kWallet, 2)) : 0;
    // When the counter's picture is missing, the label goes on the root layer at the same screen
    // position, so the figure is still shown.
    engine::Node* rubyCounter = addSprite(rootLayer, "shop/myruby.webp", engine::Vec2(900.0f, 560.0f));
    rubyLabel = addBMFontLabel(rubyCounter ? rubyCounter : rootLayer, "fonts/twfont.fnt", formatInt(rubies),
                               rubyCounter ? middleOf(rubyCounter) : engine::Vec2(900.0f, 560.0f));
    engine::Node* goldCounter = addSprite(rootLayer, "shop/mycoin.webp", engine::Vec2(1080.0f, 560.0f));
    goldLabel = addBMFontLabel(goldCounter ? goldCounter : rootLayer, "fonts/twfont.fnt", formatInt(gold),
                               goldCounter ? middleOf(goldCounter) : engine::Vec2(1080.0f, 560.0f));

    for (int tab = 0; tab < kTabCount; ++tab) {
        tabLayers[tab] = engine::Layer::create();
        if (tabLayers[tab]) rootLayer->addChild(tabLayers[tab]);
    }
    // Kept apart from the tab layers, so setTapIndex never hides it and the daily pack can be
    // bought from any tab.
    dailyLayer = engine::Layer::create();
    if (dailyLayer) rootLayer->addChild(dailyLayer);
    addRubyLayer(tabLayers[0]);
    addGoldLayer(tabLayers[1]);
    addVipLayer(tabLayers[2]);
    addRubySpecialLayer(dailyLayer);

    if (CCTouchSprite* close =
            addButton(rootLayer, "common/close.webp", engine::Vec2(1150.0f, 620.0f), 0, this, &ShopScene::onClick_Menu))
        close->setName("shop_close");

    // Must come after the pages are built: until then all three tab layers are visible on top of
    // each other. It also refreshes the counters.
    setTapIndex(0);
    return true;
}

void ShopScene::addShopLayer(engine::Node* layer, int tab) {
    if (!layer) return;
    VarList* vars = VarList::getInstance();
    for (int i = 0; i < kItemCount; ++i) {
        // Items fill the grid row by row: item 4 has column 4 % 3 = 1 and row 4 / 3 = 1, so it
        // sits at (626, 154).
        const engine::Vec2 at(kItemX[i % 3], kItemY[i / 3]);
        // The box and the buy button on it carry the same tag and handler, so a tap on either buys
        // the item.
        CCTouchSprite* box = addButton(layer, "shop/boxsmall.webp", at, i, this, &ShopScene::onClick_buy);
        // Without a box the parts go straight on the layer, and the middle becomes the box's
        // screen position instead of a point inside the box. The offsets below work in both cases.
        engine::Node* on = box ? static_cast<engine::Node*>(box) : layer;
        const engine::Vec2 middle = box ? middleOf(box) : at;
        if (tab == 0) {
            // Remembered so that showVipMarks can find the mark by its tag on each box later.
            rubyBoxes[i] = box;
            if (engine::Sprite* mark = addSprite(on, "common/vip10p.webp", middle + engine::Vec2(-55.0f, 55.0f)))
                mark->setTag(kVipMarkTag);
        }
        addSprite(on, frameName(tab == 0 ? "shop/ruby%02d.webp" : "shop/coin%02d.webp", i),
                  middle + engine::Vec2(0.0f, 20.0f));
        addBMFontLabel(on, "fonts/num8.fnt", formatInt(vars ? vars->getShop_ItemCnt(tab, i) : 0),
                       middle + engine::Vec2(0.0f, -25.0f));
        CCTouchSprite* buy =
            addButton(on, "shop/buttoncash.webp", middle + engine::Vec2(0.0f, -60.0f), i, this, &ShopScene::onClick_buy);
        buyButtons[tab][i] = buy;
        if (!buy) continue;
        buy->setName(frameName("shop_item_%d", i));
        // Rubies are sold for store money, so their price is a ready-made string drawn in a system
        // font, which is not limited to the glyphs of a bitmap font. Gold is priced in rubies, a
        // plain number beside a ruby picture.
        if (tab == 0) {
            rubyPriceLabels[i] = addSystemLabel(buy, vars ? vars->getShop_ItemPriceString(0, i) : "", middleOf(buy));
        } else {
            addSprite(buy, "shop/buttonruby.webp", middleOf(buy) + engine::Vec2(-40.0f, 0.0f));
            goldPriceLabels[i] = addBMFontLabel(buy, "fonts/num10.fnt",
                                                formatInt(vars ? vars->getShop_ItemPrice(kGoldRow, i) : 0),
                                                middleOf(buy) + engine::Vec2(15.0f, 0.0f));
        }
    }
}

void ShopScene::addVipLayer(engine::Node* layer) {
    if (!layer) return;
    VarList* vars = VarList::getInstance();
    if (engine::Sprite* banner = addSprite(layer, "shop/vip.webp", engine::Vec2(626.0f, 330.0f)))
        addSprite(banner, "shop/vip_text.webp", middleOf(banner));
    vipTimeBox = addSprite(layer, "shop/vip_time00.webp", engine::Vec2(626.0f, 255.0f));
    // An empty node stands in for a missing picture, so the remaining time still has a parent at
    // the right place and onTimer can still hide both at once.
    if (!vipTimeBox) {
        vipTimeBox = engine::Node::create();
        vipTimeBox->setPosition(engine::Vec2(626.0f, 255.0f));
        layer->addChild(vipTimeBox);
    }
    char zero[32];
    // Only a starting text: onTimer replaces it on the first tick that finds VIP time left, and
    // hides the box when there is none.
    std::snprintf(zero, sizeof zero, "%d:%02d:%02d:%02d", 0, 0, 0, 0);
    vipRemainLabel = addBMFontLabel(vipTimeBox, "fonts/num5.fnt", zero, middleOf(vipTimeBox));
    for (int i = 0; i < kVipItemCount; ++i) {
        const engine::Vec2 at(kItemX[i], kItemY[1]);
        CCTouchSprite* box = addButton(layer, "shop/boxsmall.webp", at, i, this, &ShopScene::onClick_buy);
        engine::Node* on = box ? static_cast<engine::Node*>(box) : layer;
        const engine::Vec2 middle = box ? middleOf(box) : at;
        addSprite(on, "common/vip_title.webp", middle + engine::Vec2(0.0f, 55.0f), 0.7f);
        addSprite(on, kVipDayFrames[i], middle + engine::Vec2(0.0f, 5.0f));
        CCTouchSprite* buy =
            addButton(on, "shop/buttoncash.webp", middle + engine::Vec2(0.0f, -60.0f), i, this, &ShopScene::onClick_buy);
        buyButtons[2][i] = buy;
        if (!buy) continue;
        buy->setName(frameName("shop_item_%d", i));
        addSprite(buy, "shop/buttonruby.webp", middleOf(buy) + engine::Vec2(-40.0f, 0.0f));
        vipPriceLabels[i] = addBMFontLabel(buy, "fonts/num10.fnt",
                                           formatInt(vars ? vars->getShop_ItemPrice(kVipRow, i) : 0),
                                           middleOf(buy) + engine::Vec2(15.0f, 0.0f));
    }
}

void ShopScene::addRubySpecialLayer(engine::Node* layer) {
    if (!layer) return;
    VarList* vars = VarList::getInstance();
    // The pack follows from the weekday alone. onClick_buy works it out the same way, so the
    // product sold is the one whose picture and price are shown.
    const int pack = store_grant::dailyPackageIndex(weekday);
    dailyBox = addButton(layer, "shop/boxbig.webp", kDailyBoxCentre, kDailyTag, this, &ShopScene::onClick_buy);
    engine::Node* on = dailyBox ? static_cast<engine::Node*>(dailyBox) : layer;
    const engine::Vec2 middle = dailyBox ? middleOf(dailyBox) : kDailyBoxCentre;
    if (engine::Sprite* plate = addSprite(on, "common/subtitle.webp", middle + engine::Vec2(0.0f, 150.0f), 0.75f))
        addSprite(plate, "shop/bigchance.webp", middleOf(plate));
    if (engine::Sprite* mark = addSprite(on, "common/vip10p.webp", middle + engine::Vec2(-70.0f, 105.0f)))
        mark->setTag(kVipMarkTag);
    engine::Node* clock = addSprite(on, "shop/time.webp", middle + engine::Vec2(-60.0f, 105.0f));
    char zero[32];
    std::snprintf(zero, sizeof zero, "%02d:%02d.%02d", 0, 0, 0);
    // Anchored at its left edge so that the text keeps its start while its length changes, for
    // example from "10m 00s" to "9m 59s". Without the clock picture it moves left into the free
    // place.
    dailyRemainLabel = addBMFontLabel(on, "fonts/num5.fnt", zero,
                                      middle + engine::Vec2(clock ? -35.0f : -60.0f, 105.0f), engine::Vec2(0.0f, 0.5f));
    char discount[16];
    // The doubled percent sign prints one: a discount of 30 reads "30%DC".
    std::snprintf(discount, sizeof discount, "%d%%DC", store_grant::dailyPackagePercent(weekday));
    engine::Node* badge = addSprite(on, "shop/dc.webp", middle + engine::Vec2(70.0f, 60.0f));
    addBMFontLabel(badge ? badge : on, "fonts/twfont.fnt", discount,
                   badge ? middleOf(badge) : middle + engine::Vec2(70.0f, 60.0f));
    addSprite(on, frameName("shop/ruby%02d.webp", pack), middle + engine::Vec2(0.0f, 10.0f));
    dailyAmountLabel = addBMFontLabel(on, "fonts/num8.fnt", formatInt(store_grant::packageRubies(pack, weekday)),
                                      middle + engine::Vec2(0.0f, -60.0f));
    CCTouchSprite* buy = addButton(on, "shop/buttoncash.webp", middle + engine::Vec2(0.0f, -110.0f), kDailyTag, this,
                                   &ShopScene::onClick_buy);
    // Cleared before the button is made, since on a rebuild it still points to the label that was
    // removed with the old children.
    dailyPriceLabel = nullptr;
    if (!buy) return;
    buy->setName("shop_daily");
    // The daily packs follow the ordinary ruby items in row 0, so their price is found at
    // kFirstPackage plus the pack, the same offset that onClick_buy uses in the product list.
    dailyPriceLabel = addSystemLabel(
        buy, vars ? vars->getShop_ItemPriceString(0, store_grant::kFirstPackage + pack) : "", middleOf(buy));
}

// Throws the daily pack away and builds it again for the current weekday, so weekday must be
// updated first. The pointers are cleared because their nodes go with the children and the builder
// may return before setting them all.
void ShopScene::resetRubySpecialLayer() {
    if (!dailyLayer) return;
    dailyLayer->removeAllChildren();
    dailyBox = nullptr;
    dailyRemainLabel = nullptr;
    dailyAmountLabel = nullptr;
    addRubySpecialLayer(dailyLayer);
}

// --- tabs and counters -------------------------------------------------------------------------

void ShopScene::setTapIndex(int tab) {
    tapIndex = tab;
    for (int t = 0; t < kTabCount; ++t) {
        if (tabUnselected[t]) tabUnselected[t]->setVisible(true);
        if (tabSelected[t]) tabSelected[t]->setVisible(false);
        if (tabLayers[t]) tabLayers[t]->setVisible(false);
    }
    if (tab >= 0 && tab < kTabCount) {
        if (tabSelected[tab]) tabSelected[tab]->setVisible(true);
        if (tabUnselected[tab]) tabUnselected[tab]->setVisible(false);
        if (tabLayers[tab]) tabLayers[tab]->setVisible(true);
    }
    onChangeData();
}

// Copies the wallet from the save to the two counters. Whatever changes rubies or gold has to be
// followed by this call, as the labels do not follow the save by themselves.
void ShopScene::onChangeData() {
    AppManager* manager = appManager();
    if (!manager) return;
    setText(rubyLabel, formatInt(static_cast<int>(manager->saveData->getAppData(SaveData::kWallet, 1))));
    setText(goldLabel, formatInt(static_cast<int>(manager->saveData->getAppData(SaveData::kWallet, 2))));
}

void ShopScene::refreshItemPrice() {
    VarList* vars = VarList::getInstance();
    if (!vars) return;
    setText(dailyPriceLabel,
            vars->getShop_ItemPriceString(0, store_grant::kFirstPackage + store_grant::dailyPackageIndex(weekday)));
    for (int i = 0; i < kItemCount; ++i) {
        setText(rubyPriceLabels[i], vars->getShop_ItemPriceString(0, i));
        setText(goldPriceLabels[i], formatInt(vars->getShop_ItemPrice(kGoldRow, i)));
    }
}

// --- entry and exit ----------------------------------------------------------------------------

void ShopScene::onEnter() {
    VlLayer::onEnter();
    enteredFully = false;
    // The date goes first: it may replace the daily pack and its price label, and refreshItemPrice
    // then fills in the label that is actually on screen.
    checkDate();
    refreshItemPrice();
    scheduleUpdate();
}

void ShopScene::onEnterTransitionDidFinish() {
    VlLayer::onEnterTransitionDidFinish();
    enteredFully = true;
}

void ShopScene::onExitTransitionDidStart() {
    VlLayer::onExitTransitionDidStart();
    enteredFully = false;
}

// Closing gives the opener back its timers and its onResume. An opener that is itself leaving
// the running scene gets neither.
void ShopScene::onExit() {
    // The opener is fetched before the base class leaves, so the steps below do not depend on what
    // that call does to the link.
    VlLayer* opener = getOwnerLayer();
    VlLayer::onExit();
    enteredFully = false;
    if (opener && opener->isRunning()) {
        // The opener's timers and actions run again before its onResume is called, so that code
        // finds a working layer.
        childAllResumeActionScheduler(opener);
        opener->onResume();
    }
    unscheduleUpdate();
}

void ShopScene::update(float dt) { shopTick(dt); }

// --- daily pack and VIP time -------------------------------------------------------------------

void ShopScene::checkDate() {
    const int before = weekday;
    weekday = store_grant::localWeekday();
    AppManager* manager = appManager();
    if (manager) {
        // From the time of day to the next midnight, worked out on one fixed day of the year.
        const vlutils::_timeData now = manager->getTime();
        vlutils::_timeData midnight;
        midnight.year = now.year;
        midnight.month = 0;
        midnight.day = 2;
        vlutils::_timeData today = midnight;
        today.day = 1;
        today.hour = now.hour;
        today.minute = now.minute;
        today.second = now.second;
        dailyRemainMs = vlutils::_gettimems(&midnight) - vlutils::_gettimems(&today);
    }
    // By now weekday and the remaining time are both new, so the rebuilt pack is the right one. On
    // the same weekday only the countdown is corrected and the nodes are kept. At 22:30:00 the
    // time left is 5,400,000 ms.
    if (weekday != before) resetRubySpecialLayer();
}

// Shows the two largest units that matter, or seconds alone. 93,784,000 ms is 1 day, 2 hours, 3
// minutes and 4 seconds and gives "1d 02h"; 3,723,000 ms gives "1h 02m"; 59,999 ms gives "59s".
// Negative time counts as 0 and gives "0s".
std::string ShopScene::remainText(int64_t ms) {
    ms = std::max<int64_t>(ms, 0);
    const long long days = ms / kDayMs;
    const long long hours = ms % kDayMs / 3600000;
    const long long minutes = ms % 3600000 / 60000;
    const long long seconds = ms % 60000 / 1000;
    char text[48];
    if (days >= 1)
        std::snprintf(text, sizeof text, "%lldd %02lldh", days, hours);
    else if (hours >= 1)
        std::snprintf(text, sizeof text, "%lldh %02lldm", hours, minutes);
    else if (minutes >= 1)
        std::snprintf(text, sizeof text, "%lldm %02llds", minutes, seconds);
    else
        std::snprintf(text, sizeof text, "%llds", seconds);
    return text;
}

void ShopScene::shopTick(float dt) {
    // dt is in seconds and the countdown in milliseconds: 5000 ms left and a dt of 0.5 leave 4500.
    dailyRemainMs = static_cast<int64_t>(static_cast<float>(dailyRemainMs) - dt * 1000.0f);
    setText(dailyRemainLabel, remainText(dailyRemainMs));
    // At zero the clock is read again, which starts the next day's countdown and changes the pack
    // while the shop stays open.
    if (dailyRemainMs <= 0) checkDate();
    onTimer();
}

// Boxes or marks that could not be built are skipped.
void ShopScene::showVipMarks(bool shown) {
    for (CCTouchSprite* box : rubyBoxes)
        if (engine::Node* mark = box ? box->getChildByTag(kVipMarkTag) : nullptr) mark->setVisible(shown);
    if (engine::Node* mark = dailyBox ? dailyBox->getChildByTag(kVipMarkTag) : nullptr) mark->setVisible(shown);
}

void ShopScene::onTimer() {
    AppManager* manager = appManager();
    if (!manager) return;
    const int64_t end = manager->saveData->getVipEndTime();
    // An end time of 0 means no VIP time is running.
    if (end == 0) {
        if (vipTimeBox) vipTimeBox->setVisible(false);
        showVipMarks(false);
        return;
    }
    showVipMarks(true);
    const int64_t remaining = end - manager->nowMs();
    if (remaining > 0) {
        if (vipTimeBox) vipTimeBox->setVisible(true);
        setText(vipRemainLabel, remainText(remaining));
        return;
    }
    // Storing 0 makes the end of VIP a one-time event: the next tick takes the branch for no VIP
    // time above, which also hides the marks, so the save and sync are not repeated every frame.
    manager->saveData->setVipEndTime(0);
    saveAndSync();
    if (vipTimeBox) vipTimeBox->setVisible(false);
}

// --- buttons -----------------------------------------------------------------------------------

bool ShopScene::onClick_BlackBack(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag,
                                  bool inside) {
    (void)sender;
    (void)touch;
    (void)tag;
    (void)id;
    (void)inside;
    // Reports the touch as handled and does nothing else, so tapping beside the panel does not
    // close the shop.
    return true;
}

bool ShopScene::onClick_Tap(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside) {
    (void)sender;
    (void)touch;
    // While the screen's touch listener is off, the button refuses the touch. Otherwise it keeps
    // it through every phase but acts only on a release inside its bounds, so sliding off cancels
    // the tap. The other two button handlers follow the same rule.
    if (!getTouchListener() || !getTouchListener()->isEnabled()) return false;
    if (id != CLICK_EVENT_ENDED) return true;
    if (!inside) return true;
    playEffect("TOWER_SELECT_UPGRADE_BTN_TAB");
    setTapIndex(tag);
    return true;
}

bool ShopScene::onClick_Menu(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside) {
    (void)sender;
    (void)touch;
    (void)tag;
    if (!getTouchListener() || !getTouchListener()->isEnabled()) return false;
    if (id != CLICK_EVENT_ENDED) return true;
    if (!inside) return true;
    playEffect("BTN_CLICK");
    // The close waits for a timer, so the screen is not removed from inside the handler of one of
    // its own buttons.
    scheduleOnce(&ShopScene::onKeyBackTimer, kCloseDelay);
    return true;
}

bool ShopScene::onClick_buy(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside) {
    (void)sender;
    (void)touch;
    if (!getTouchListener() || !getTouchListener()->isEnabled()) return false;
    if (id != CLICK_EVENT_ENDED) return true;
    if (!inside) return true;
    playEffect("BTN_CLICK");
    const std::vector<std::string>& products = AppManager::shopProductIds();
    // Tested before the tab, because the daily pack is on screen with all of them and its tag says
    // nothing about the shown page.
    if (tag == kDailyTag) {
        const int pack = store_grant::dailyPackageIndex(weekday);
        startStorePurchase(products[static_cast<size_t>(store_grant::kFirstPackage + pack)], pack);
    } else if (tapIndex == 0 && tag >= 0 && tag < kItemCount) {
        startStorePurchase(products[static_cast<size_t>(tag)], tag);
    } else if (tapIndex == 1 || tapIndex == 2) {
        buyWithRubies(tapIndex, tag);
    }
    onChangeData();
    return true;
}

void ShopScene::startStorePurchase(const std::string& productId, int pack) {
    AppManager::checkVipTime();
    // Polling starts before the payment is requested, so an answer that comes at once is still
    // picked up. purchaseBuyTimer stops itself when there is nothing more to wait for.
    schedule(&ShopScene::purchaseBuyTimer, kPollInterval);
    ::purchase("", productId, store_grant::priceFigure(pack));
}

void ShopScene::buyWithRubies(int tab, int item) {
    AppManager* manager = appManager();
    VarList* vars = VarList::getInstance();
    const int count = tab == 1 ? kItemCount : kVipItemCount;
    // The tag is checked against the tab's own item count, six for gold and three for VIP, before
    // it is used as an index into the tables and names.
    if (!manager || !vars || item < 0 || item >= count) return;
    SaveData& save = *manager->saveData;
    const int price = vars->getShop_ItemPrice(tab, item);
    const int amount = vars->getShop_ItemCnt(tab, item);
    const int rubies = static_cast<int>(save.getAppData(SaveData::kWallet, 1));
    // Having exactly the price is enough: 100 rubies pay for an item of 100 and leave 0.
    if (rubies >= price) {
        save.setAppData(SaveData::kWallet, 1, static_cast<float>(rubies - price));
        if (tab == 1) {
            const int gold = static_cast<int>(save.getAppData(SaveData::kWallet, 2));
            // The sum is made in 64 bits, so a large gold balance plus the bought amount cannot
            // overflow an int.
            save.setAppData(SaveData::kWallet, 2, static_cast<float>(static_cast<int64_t>(gold) + amount));
            sendRubySpend(kGoldItemNames[item], price);
        } else {
            // The amount is a number of days. It is widened before multiplying because 25 days are
            // already 2,160,000,000 ms, more than a 32-bit int holds; 7 days add 604,800,000 ms.
            save.addVipEndTime(static_cast<int64_t>(amount) * kDayMs);
            saveAndSync();
            sendRubySpend(kVipItemNames[item], price);
        }
    } else {
        showNoRuby();
    }
    saveAndSync();
}

void ShopScene::showNoRuby() {
    AppManager* manager = appManager();
    CCPopLayer* pop = CCPopLayer::create();
    if (!pop || !manager) return;
    pop->hide_Back_Btn();
    // The stored text marks its line breaks with "|", which become real ones here.
    pop->setMessage(vlutils::ReplaceString(manager->getstringDataStr("noruby"), "|", "\n").c_str());
    const engine::Size size = pop->getPopSize();
    if (CCTouchSprite* ok = pop->addOkBtnFrame("common/ok.webp", size.width / 2.0f, kNoRubyOkY, this,
                                               &ShopScene::noRubyEnd))
        ok->setName("shop_noruby_ok");
    if (engine::Scale9Sprite* panel = pop->getPanel()) {
        panel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        panel->setPosition(kNoRubyPopCentre);
    }
    addLayer(pop, true, 0);
}

// Closing the message leads to the ruby tab, where the missing rubies can be bought.
void ShopScene::noRubyEnd() { setTapIndex(0); }

// --- Back and closing --------------------------------------------------------------------------

void ShopScene::onKeyReleased(engine::KeyCode keyCode, engine::Event* event) {
    // Keys are ignored until the entry transition has finished and again once the exit transition
    // starts, so Back cannot close a screen that is still moving.
    if (!enteredFully) return;
    if (keyCode == engine::KeyCode::KEY_BACK) scheduleOnce(&ShopScene::onKeyBackTimer, kCloseDelay);
    VlLayer::onKeyReleased(keyCode, event);
}

void ShopScene::onKeyBackTimer(float dt) {
    (void)dt;
    // Done before closing, since removal by the opener can end this object's life. For the same
    // reason nothing may use the members after OnClick_Quit_End.
    unschedule(&ShopScene::onKeyBackTimer);
    OnClick_Quit_End();
}

void ShopScene::OnClick_Quit_End() {
    if (VlLayer* opener = getOwnerLayer()) opener->removeLayer(this);
}

// --- store payments ----------------------------------------------------------------------------

void ShopScene::purchaseBuyTimer(float dt) {
    (void)dt;
    bool granted = false;
    // pollStore returns false when polling can stop. The granted flag is looked at separately, so
    // a grant reported by the last poll still updates the counters.
    if (!store_grant::pollStore(store_grant::kShopScreen, weekday, &granted))
        unschedule(&ShopScene::purchaseBuyTimer);
    if (granted) onChangeData();
}
