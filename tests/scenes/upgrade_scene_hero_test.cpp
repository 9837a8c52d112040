/*
 * Drives the hero-tower tab of the upgrade screen by taps and checks what they leave in the
 * labels, the three slots, the save in memory and the save file on disk. The fixture gives its
 * tests a known save; a test writes the save fields it needs and then calls open(), which builds a
 * new screen. From there select() picks a hero, and a tap on the unlock, equip or remove button
 * acts on that hero. Purchases are also checked through the recorded Java calls, which are cleared
 * before the tap under test. The kill test collects saves through a write hook and a pointer at
 * namespace scope, and resets both before its local vector goes away.
 */
#include <gtest/gtest.h>

#include <json/json.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app_manager.h"
#include "app/loading_layer.h"
#include "app/save_data.h"
#include "app/var_list.h"
#include "gamedata/game_raw_data.h"
#include "gamedata/tower_data.h"
#include "kit/cc_pop_layer.h"
#include "kit/cc_tiled_sprite.h"
#include "kit/sprite_effects.h"
#include "platform/engine/file_utils.h"
#include "platform/engine/label.h"
#include "platform/engine/scene.h"
#include "scenes/shop_scene.h"
#include "scenes/upgrade_scene.h"
#include "tests/scenes/store_fixture.h"

namespace {

using front_end_test::kFrame;
using store_test::callsOf;
using store_test::JavaCall;
using store_test::JavaHandlers;
using store_test::savedOnDisk;
using store_test::text;

// The tests find the parts of an entry or slot button by these tags, so they must equal the tags
// the screen gives those children. A missing child means "no lock" or "empty slot", so a wrong tag
// would let the checks for absence pass for no reason.
constexpr int kListPictureTag = 1010;
constexpr int kLockTag = 1011;
constexpr int kSlotPictureTag = 1110;

// The upgrade screen opened at its hero-tower tab, on a save with every hero tower unowned,
// without trial copies and with the three slots empty, and the English texts.
class UpgradeHeroTest : public store_test::StoreTest {
protected:
    // The base SetUp runs first because the lines after it work through manager and its save.
    void SetUp() override {
        StoreTest::SetUp();
        loadSheets({"common.plist", "upgrade.plist", "stageback.plist", "tower_main.plist"});
        // The old map is deleted and the pointer cleared before the texts are loaded again, so
        // nothing can reach the freed map in between.
        delete manager->stringMap;
        manager->stringMap = nullptr;
        manager->stringLoad();
        oldOverlay = manager->loadingLayer;
        manager->loadingLayer = LoadingLayer::create();
        // This retain is paired with the release in TearDown, which also puts the earlier overlay
        // back.
        engine::safeRetain(manager->loadingLayer);
        // Tutorial 1 counts as finished here, so its dim does not swallow the taps of the other
        // tests. The tutorial test sets the same flag to false and then finds tutorOn set.
        manager->setTutorEnd(1, true, false);
        for (int hero = 0; hero < 9; ++hero) {
            save().setAppData(SaveData::kHeroOwned, hero, 0);
            save().setAppData(SaveData::kHeroTrial, hero, 0);
        }
        setSlots(-1, -1, -1);
        UpgradeScene::beforemode = 0;
    }
    // The hook is cleared before the base teardown, so no write made there reaches it. The overlay
    // keeps its reference until the base teardown is done. The start tab is a static and would
    // carry over into later tests, so it goes back to 0.
    void TearDown() override {
        engine::FileUtils::setDurableWriteHook(nullptr);
        StoreTest::TearDown();
        engine::safeRelease(manager->loadingLayer);
        manager->loadingLayer = oldOverlay;
        UpgradeScene::initTapIndex = 0;
    }

    // The scene factory takes no argument, so the tab goes in through a static that must be set
    // before the scene is made. Clearing the calls afterwards leaves only what the test itself
    // causes. The result may be null, and callers assert on it.
    UpgradeScene* open() {
        UpgradeScene::initTapIndex = UPGRADE_TAP_SPECIAL;
        UpgradeScene* screen = enter<UpgradeScene>(UpgradeScene::scene());
        if (screen) JavaHandlers::instance().clearCalls();
        return screen;
    }

    SaveData& save() { return *manager->saveData; }
    // Values are hero indices stored as floats, with -1 for an empty slot. This changes the save
    // in memory only; a test that compares files has to save first.
    void setSlots(float a, float b, float c) {
        save().setAppData(SaveData::kHeroEquipped, 0, a);
        save().setAppData(SaveData::kHeroEquipped, 1, b);
        save().setAppData(SaveData::kHeroEquipped, 2, c);
    }
    // Takes the save as a parameter so that the same reading serves the live save, the copy read
    // from disk and the saves a purchase leaves behind.
    static std::vector<int> slotsOf(const SaveData& data) {
        std::vector<int> slots;
        for (int slot = 0; slot < 3; ++slot)
            slots.push_back(static_cast<int>(data.getAppData(SaveData::kHeroEquipped, slot)));
        return slots;
    }
    std::vector<int> slots() { return slotsOf(save()); }

    // A null node counts as not shown, so a button that was not built and one that is hidden give
    // the same answer.
    static bool shown(const engine::Node* node) { return node && getIsParentVisible(node); }
    // The placeholder keeps a missing label apart from one with empty text.
    static std::string labelText(const engine::Label* label) { return label ? label->getString() : "<none>"; }
    std::string string(const char* key) { return manager->getstringDataStr(key); }

    // Which of the three action buttons shows (the unlock button lies above the other two).
    static std::string action(const UpgradeScene* screen) {
        // Unlock is asked first because the equip button can stay shown beneath it. Equip and
        // remove are joined, so if both showed the result would be "equipremove", which no test
        // expects; if neither shows, the result is empty.
        if (shown(screen->specialUnlockBtn)) return "unlock";
        std::string shownButtons;
        if (shown(screen->specialEquipBtn)) shownButtons += "equip";
        if (shown(screen->specialRemoveBtn)) shownButtons += "remove";
        return shownButtons;
    }

    // The second check proves that the tap reached the entry and was not swallowed. A failed
    // ASSERT leaves only this helper, and the calling test runs on.
    void select(UpgradeScene* screen, int hero) {
        ASSERT_NE(screen->specialListBtn[hero], nullptr);
        tap(screen->specialListBtn[hero]);
        ASSERT_EQ(screen->specialSelectIndex, hero);
    }

    // Depth first, with the node itself before its children, so the first match in child order
    // wins. Null goes in and comes out as null.
    static engine::Node* findNamed(engine::Node* node, const std::string& name) {
        if (!node) return nullptr;
        if (node->getName() == name) return node;
        for (engine::Node* child : node->getChildren())
            if (engine::Node* found = findNamed(child, name)) return found;
        return nullptr;
    }
    // Looks at the top of the layer stack only. The answer is null when the stack is empty or when
    // its top is some other kind of layer, such as the shop.
    CCPopLayer* popUp(const UpgradeScene* screen) const {
        if (screen->getLayerStack().empty()) return nullptr;
        return dynamic_cast<CCPopLayer*>(screen->getLayerStack().back().layer);
    }

    // The body of the one "spend_virtual_currency" event sent since the calls were cleared.
    static Json::Value spendEvent() {
        // The count is checked with EXPECT because ASSERT cannot be used in a function that
        // returns a value. The early return then keeps at(0) from being reached on an empty list,
        // and the caller gets a null Json value, whose params have size 0.
        const std::vector<JavaCall> sent = callsOf("sendAnalytics");
        EXPECT_EQ(sent.size(), 1u);
        Json::Value body;
        if (sent.size() != 1 || text(sent[0].args.at(0)) != "spend_virtual_currency") return body;
        Json::Reader().parse(text(sent[0].args.at(1)), body);
        return body;
    }

    LoadingLayer* oldOverlay = nullptr;
};

// Each case describes hero 2 alone and opens a fresh screen. Ownership and trial copies count only
// as wholes: 0.5 owned with 0.99 of a trial reads as neither, so the entry is locked and gray and
// offers the unlock. Trial copies make the hero usable without a lock, and their number shows as a
// badge, 3 copies as "X 3".
TEST_F(UpgradeHeroTest, TheEntriesAndTheActionButtonFollowOwnershipTrialsAndSlots) {
    const struct {
        const char* name;
        float owned, trials;
        int slot;  // the slot that holds hero 2, or -1
        const char* action;
        bool locked;
        const char* badge;
    } cases[] = {
        {"owned", 1, 0, -1, "equip", false, nullptr},
        {"owned and equipped", 1, 0, 1, "remove", false, nullptr},
        {"trial copies only", 0, 3, -1, "equip", false, "X 3"},
        {"trial copies, equipped", 0, 1, 0, "remove", false, "X 1"},
        {"neither", 0, 0, -1, "unlock", true, nullptr},
        {"a part of one trial copy", 0.5f, 0.99f, -1, "unlock", true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        save().setAppData(SaveData::kHeroOwned, 2, c.owned);
        save().setAppData(SaveData::kHeroTrial, 2, c.trials);
        setSlots(-1, -1, -1);
        if (c.slot >= 0) save().setAppData(SaveData::kHeroEquipped, c.slot, 2);
        // Hero 5 is the control: owned and without trial copies in each case, so a lock, badge or
        // gray picture on it would mean that hero 2's state had leaked into another entry.
        save().setAppData(SaveData::kHeroOwned, 5, 1);
        UpgradeScene* screen = open();
        ASSERT_NE(screen, nullptr);
        select(screen, 2);
        EXPECT_EQ(action(screen), c.action);

        CCTouchSprite* entry = screen->specialListBtn[2];
        auto* picture = dynamic_cast<engine::Sprite*>(entry->getChildByTag(kListPictureTag));
        ASSERT_NE(picture, nullptr);
        // The comparison is by pointer, so it relies on effectProgram giving the same program each
        // time for the same pair of shaders.
        engine::GLProgram* gray = vlutils::effectProgram(vlutils::kEffectVertexShader, vlutils::kGrayFragmentShader);
        ASSERT_NE(gray, nullptr);
        EXPECT_EQ(picture->getGLProgram() == gray, c.locked);
        EXPECT_EQ(entry->getChildByTag(kLockTag) != nullptr, c.locked);
        // The badge text sits two levels down, in a label inside a child of the entry. Without
        // such a label the string stays empty, which is what a null badge in the table is compared
        // with.
        std::string badge;
        for (engine::Node* child : entry->getChildren())
            for (engine::Node* inner : child->getChildren())
                if (auto* label = dynamic_cast<engine::Label*>(inner)) badge = label->getString();
        EXPECT_EQ(badge, c.badge ? c.badge : "");
        if (c.slot >= 0) {
            EXPECT_NE(screen->specialSlotBtn[c.slot]->getChildByTag(kSlotPictureTag), nullptr);
        }
        // An owned hero beside it, without trial copies: in colour, no lock, no badge.
        EXPECT_EQ(screen->specialListBtn[5]->getChildByTag(kLockTag), nullptr);
        EXPECT_NE(screen->specialListBtn[5]->getChildByTag(kListPictureTag)->getGLProgram(), gray);
    }
}

TEST_F(UpgradeHeroTest, TheUnlockButtonShowsTheHerosCurrencyAndPrice) {
    VarList* vars = VarList::getInstance();
    UpgradeScene* screen = open();
    ASSERT_NE(screen, nullptr);
    // Row 0 of the hero table holds the currency kind and row 1 the price. Kind 1 goes with icon
    // tile 1, the other kinds with tile 0.
    for (int hero : {0, 1, 8}) {
        SCOPED_TRACE(hero);
        select(screen, hero);
        ASSERT_EQ(action(screen), "unlock");
        ASSERT_NE(screen->specialPriceIcon, nullptr);
        EXPECT_EQ(screen->specialPriceIcon->getTileIndex(), vars->getHero_ItemKindAndPrice(0, hero) == 1 ? 1 : 0);
        EXPECT_EQ(labelText(screen->specialPriceLabel), std::to_string(vars->getHero_ItemKindAndPrice(1, hero)));
    }
    // Hero 8 is still selected after the loop. The literal 210 and tile 1 pin the result down,
    // since the loop only compares the screen with the same table the screen may read.
    EXPECT_EQ(labelText(screen->specialPriceLabel), "210");
    EXPECT_EQ(screen->specialPriceIcon->getTileIndex(), 1);
}

// Wallet entry 1 holds rubies and entry 2 gold, and a purchase touches just the hero's own
// currency. For hero 0, 12345 gold less 10000 leaves 2345 and the 7 rubies stay; slots 3, -1, 4
// become 3, 0, 4. With the slots full, hero 7 is still bought, 500 - 210 = 290, but is not
// equipped, so the button turns to equip. A price of 0 still goes through as a purchase and sends
// its event.
TEST_F(UpgradeHeroTest, AnUnlockPaysThePriceMarksTheHeroOwnedAndEquipsItInTheFirstEmptySlot) {
    const struct {
        const char* name;
        int hero;
        float rubies, gold;
        std::vector<int> before, after;
        float rubiesAfter, goldAfter;
        const char* currency;
        int price;
        const char* action;
    } cases[] = {
        {"rubies, exactly the price", 2, 210, 50, {-1, -1, -1}, {2, -1, -1}, 0, 50, "ruby", 210, "remove"},
        {"gold, into the gap", 0, 7, 12345, {3, -1, 4}, {3, 0, 4}, 7, 2345, "gold", 10000, "remove"},
        {"all three slots taken", 7, 500, 0, {1, 3, 4}, {1, 3, 4}, 290, 0, "ruby", 210, "equip"},
        {"hero 5 without its owned flag, for nothing", 5, 0, 0, {-1, 2, -1}, {5, 2, -1}, 0, 0, "gold", 0, "remove"},
    };
    // The cases share one save, so each writes the wallet, the slots and the ownership it depends
    // on and does not count on what the case before left.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        save().setAppData(SaveData::kWallet, 1, c.rubies);
        save().setAppData(SaveData::kWallet, 2, c.gold);
        setSlots(static_cast<float>(c.before[0]), static_cast<float>(c.before[1]), static_cast<float>(c.before[2]));
        for (int hero : c.before)
            if (hero >= 0) save().setAppData(SaveData::kHeroOwned, hero, 1);
        // Cleared in each case, because hero 2, say, is bought by the first case and sits in a
        // slot in the last.
        save().setAppData(SaveData::kHeroOwned, c.hero, 0);
        UpgradeScene* screen = open();
        ASSERT_NE(screen, nullptr);
        select(screen, c.hero);
        ASSERT_EQ(action(screen), "unlock");
        // Cleared once more after the selection, since spendEvent() expects exactly one analytics
        // call.
        JavaHandlers::instance().clearCalls();
        tap(screen->specialUnlockBtn);

        // Read straight after the tap, with no frame run in between: the purchase has to be on
        // disk by the time the click handler returns, and the file has to agree with memory.
        const std::unique_ptr<SaveData> onDisk = savedOnDisk();
        for (const SaveData* held : {manager->saveData.get(), onDisk.get()}) {
            EXPECT_EQ(held->getAppData(SaveData::kHeroOwned, c.hero), 1.0f);
            EXPECT_EQ(held->getAppData(SaveData::kWallet, 1), c.rubiesAfter);
            EXPECT_EQ(held->getAppData(SaveData::kWallet, 2), c.goldAfter);
            EXPECT_EQ(slotsOf(*held), c.after);
        }
        EXPECT_EQ(action(screen), c.action);
        EXPECT_EQ(screen->specialListBtn[c.hero]->getChildByTag(kLockTag), nullptr);
        EXPECT_NE(screen->specialListBtn[c.hero]->getChildByTag(kListPictureTag)->getGLProgram(),
                  vlutils::effectProgram(vlutils::kEffectVertexShader, vlutils::kGrayFragmentShader));
        EXPECT_EQ(labelText(screen->rubyLabel), std::to_string(static_cast<int>(c.rubiesAfter)));
        EXPECT_EQ(labelText(screen->goldLabel), std::to_string(static_cast<int>(c.goldAfter)));
        // Compares picture and value for each slot, so a picture left in an empty slot fails just
        // as a missing one does.
        for (int slot = 0; slot < 3; ++slot)
            EXPECT_EQ(screen->specialSlotBtn[slot]->getChildByTag(kSlotPictureTag) != nullptr, c.after[slot] >= 0)
                << slot;
        EXPECT_EQ(popUp(screen), nullptr);

        // The parameters are read by position, so their order is part of what is tested: item,
        // currency, amount. The item name counts heroes from 1, so hero 2 is "special_buy_3". The
        // amount must be a JSON integer and not a string.
        const Json::Value params = spendEvent()["params"];
        ASSERT_EQ(params.size(), 3u);
        EXPECT_EQ(params[0]["key"].asString(), "item_name");
        EXPECT_EQ(params[0]["value"].asString(), "special_buy_" + std::to_string(c.hero + 1));
        EXPECT_EQ(params[1]["key"].asString(), "virtual_currency_name");
        EXPECT_EQ(params[1]["value"].asString(), c.currency);
        EXPECT_EQ(params[2]["key"].asString(), "value");
        EXPECT_TRUE(params[2]["value"].isInt());
        EXPECT_EQ(params[2]["value"].asInt(), c.price);
    }
}

// The price table comes from the server: a price below zero is read as 0, never as a gift.
TEST_F(UpgradeHeroTest, APriceBelowZeroCostsNothingAndGivesNothing) {
    // The price of hero 4 is set to -50 with 20 rubies in the wallet. Taken as it stands, the
    // subtraction would give 20 + 50 = 70; read as 0 it leaves 20, and the label and the event
    // show 0 too.
    VarList* vars = VarList::getInstance();
    const int price = vars->getHero_ItemKindAndPrice(1, 4);
    vars->setHero_ItemKindAndPrice(1, 4, -50);
    save().setAppData(SaveData::kWallet, 1, 20);
    UpgradeScene* screen = open();
    ASSERT_NE(screen, nullptr);
    select(screen, 4);
    EXPECT_EQ(labelText(screen->specialPriceLabel), "0");
    tap(screen->specialUnlockBtn);
    // Put back right after the tap, because VarList is a shared instance and later tests read the
    // same table.
    vars->setHero_ItemKindAndPrice(1, 4, price);
    EXPECT_EQ(save().getAppData(SaveData::kHeroOwned, 4), 1.0f);
    EXPECT_EQ(store_test::rubiesOf(*savedOnDisk()), 20);
    EXPECT_EQ(spendEvent()["params"][2]["value"].asInt(), 0);
}

// Each case is one unit short, 209 against 210 rubies and 9999 against 10000 gold, with plenty of
// the other currency to show that it does not help. The shop opens at tab 0 for rubies and at tab
// 1 for gold.
TEST_F(UpgradeHeroTest, TooLittleBalanceChangesNothingAndTheMessagesOkOpensTheShopAtItsTab) {
    const struct {
        int hero;
        float rubies, gold;
        const char* key;
        int shopTab;
    } cases[] = {
        {2, 209, 100000, "noruby", 0},
        {0, 5000, 9999, "nogold", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        save().setAppData(SaveData::kWallet, 1, c.rubies);
        save().setAppData(SaveData::kWallet, 2, c.gold);
        // Saved first so that the file holds this case's wallet. The text to compare with is read
        // after the selection, so a write made while the screen opens or the hero is picked does
        // not count.
        ASSERT_TRUE(manager->saveSaveData());
        UpgradeScene* screen = open();
        ASSERT_NE(screen, nullptr);
        select(screen, c.hero);
        const std::string savedBefore = manager->loadSaveDataIndex(manager->saveIndex);
        tap(screen->specialUnlockBtn);
        run(kFrame);

        EXPECT_EQ(manager->loadSaveDataIndex(manager->saveIndex), savedBefore) << "no save written";
        EXPECT_EQ(save().getAppData(SaveData::kHeroOwned, c.hero), 0.0f);
        EXPECT_EQ(save().getAppData(SaveData::kWallet, 1), c.rubies);
        EXPECT_EQ(save().getAppData(SaveData::kWallet, 2), c.gold);
        EXPECT_EQ(slots(), (std::vector<int>{-1, -1, -1}));
        EXPECT_TRUE(callsOf("sendAnalytics").empty());
        CCPopLayer* pop = popUp(screen);
        ASSERT_NE(pop, nullptr);
        // The text table marks a line break with '|', while the label holds a real newline, so the
        // expected text is converted before the two are compared.
        std::string message = string(c.key);
        for (char& ch : message)
            if (ch == '|') ch = '\n';
        ASSERT_FALSE(message.empty());
        EXPECT_EQ(labelText(pop->getMessageLabel()), message);
        // While the message is up the screen's own touch listener is off, so taps cannot reach the
        // buttons behind it.
        EXPECT_FALSE(screen->getTouchListener()->isEnabled()) << "the message is modal";

        engine::Node* ok = findNamed(pop, "upgrade_hero_pop_ok");
        ASSERT_NE(ok, nullptr);
        tap(ok);
        // Some time is run after the tap on OK before the shop is looked for.
        run(0.1f);
        ASSERT_NE(screen->shopLayer, nullptr);
        EXPECT_EQ(screen->shopLayer->getParent(), screen);
        EXPECT_EQ(screen->shopLayer->getTapIndex(), c.shopTab);
        // Going to the shop must not complete the purchase that was refused.
        EXPECT_EQ(save().getAppData(SaveData::kHeroOwned, c.hero), 0.0f);
    }
}

TEST_F(UpgradeHeroTest, SlotsFillFromTheFirstGapAndTheSlotButtonsSelectTheirHero) {
    for (int hero : {1, 2, 3, 6}) save().setAppData(SaveData::kHeroOwned, hero, 1);
    // The slots start full with 1, 2, 3, and hero 6 is owned but in none of them. The slots then
    // go from 1, 2, 3 to -1, 2, 3 and on to 6, 2, 3.
    setSlots(1, 2, 3);
    UpgradeScene* screen = open();
    ASSERT_NE(screen, nullptr);

    // A filled slot selects its hero and moves the check mark over that hero's entry.
    tap(screen->specialSlotBtn[1]);
    EXPECT_EQ(screen->specialSelectIndex, 2);
    ASSERT_NE(screen->specialSelectMark, nullptr);
    // The mark sits 52 units above the position of the entry it belongs to, so its place shows
    // that it moved along with the selection.
    EXPECT_EQ(screen->specialSelectMark->getPosition(),
              screen->specialListBtn[2]->getPosition() + engine::Vec2(0.0f, 52.0f));
    EXPECT_EQ(action(screen), "remove");

    select(screen, 1);
    tap(screen->specialRemoveBtn);
    // Removing a hero leaves a gap and does not shift the others, so heroes 2 and 3 keep their
    // slots. The same -1 must be in the file.
    EXPECT_EQ(slots(), (std::vector<int>{-1, 2, 3}));
    EXPECT_EQ(savedOnDisk()->getAppData(SaveData::kHeroEquipped, 0), -1.0f);
    EXPECT_EQ(screen->specialSlotBtn[0]->getChildByTag(kSlotPictureTag), nullptr);
    EXPECT_EQ(action(screen), "equip");

    // An empty slot selects nothing.
    tap(screen->specialSlotBtn[0]);
    EXPECT_EQ(screen->specialSelectIndex, 1);

    select(screen, 6);
    tap(screen->specialEquipBtn);
    // Hero 6 goes into slot 0, the gap left by hero 1.
    EXPECT_EQ(slots(), (std::vector<int>{6, 2, 3}));
    EXPECT_EQ(savedOnDisk()->getAppData(SaveData::kHeroEquipped, 0), 6.0f);
    EXPECT_NE(screen->specialSlotBtn[0]->getChildByTag(kSlotPictureTag), nullptr);
    EXPECT_EQ(action(screen), "remove");

    // With every slot taken an equip changes nothing.
    select(screen, 1);
    tap(screen->specialEquipBtn);
    EXPECT_EQ(slots(), (std::vector<int>{6, 2, 3}));
    // The button still says equip, because hero 1 is owned and sits in no slot.
    EXPECT_EQ(action(screen), "equip");
}

// Hero indices run from 0 to 8, so 42 and -7 name no hero. They must neither show a picture nor be
// used as an index when their slot is tapped.
TEST_F(UpgradeHeroTest, ASlotValueOutsideTheHeroesReadsAsEmpty) {
    save().setAppData(SaveData::kHeroOwned, 4, 1);
    setSlots(2, 42, -7);
    save().setAppData(SaveData::kHeroOwned, 2, 1);
    UpgradeScene* screen = open();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->specialSlotBtn[1]->getChildByTag(kSlotPictureTag), nullptr);
    EXPECT_EQ(screen->specialSlotBtn[2]->getChildByTag(kSlotPictureTag), nullptr);
    tap(screen->specialSlotBtn[1]);
    // A new screen starts with hero 0 selected, so 0 here means that the tap changed nothing.
    EXPECT_EQ(screen->specialSelectIndex, 0) << "a damaged slot selects nothing";
    select(screen, 4);
    EXPECT_EQ(action(screen), "equip");
    tap(screen->specialEquipBtn);
    // Slot 0 holds hero 2, so slot 1 with its 42 is the first one that reads as empty and takes
    // hero 4. The -7 in slot 2 stays in the save: equipping writes one slot and does not repair
    // the others.
    EXPECT_EQ(slots(), (std::vector<int>{2, 4, -7}));
    EXPECT_NE(screen->specialSlotBtn[1]->getChildByTag(kSlotPictureTag), nullptr);
}

TEST_F(UpgradeHeroTest, EquipActsOnlyForAnAvailableHeroThatNoSlotHolds) {
    save().setAppData(SaveData::kHeroOwned, 1, 1);
    UpgradeScene* screen = open();
    ASSERT_NE(screen, nullptr);
    select(screen, 1);
    ASSERT_EQ(action(screen), "equip");
    // A locked hero: the unlock button lies over the equip button, which stays shown beneath.
    select(screen, 3);
    ASSERT_EQ(action(screen), "unlock");
    ASSERT_TRUE(shown(screen->specialEquipBtn));
    const engine::Size unlock = screen->specialUnlockBtn->getContentSize();
    const engine::Size equip = screen->specialEquipBtn->getContentSize();
    ASSERT_LT(unlock.width, equip.width) << "the equip button's edge lies outside the unlock button";
    // Aims at the strip of the equip button that sticks out past the unlock button. The offset is
    // the mean of the two half widths: with widths of 100 and 140 it is 240 / 4 = 60, which lies
    // between the edges at 50 and 70. The tap thus lands on equip for a hero that is neither owned
    // nor on trial, and must do nothing.
    const engine::Vec2 edge = screen->specialEquipBtn->getPosition() +
                              engine::Vec2(-(unlock.width + equip.width) / 4.0f, 0.0f);
    tap(edge);
    EXPECT_EQ(slots(), (std::vector<int>{-1, -1, -1}));
    EXPECT_EQ(savedOnDisk()->getAppData(SaveData::kHeroEquipped, 0), -1.0f);
    EXPECT_EQ(screen->specialSlotBtn[0]->getChildByTag(kSlotPictureTag), nullptr);

    // A hero a slot holds is not put into a second one.
    select(screen, 1);
    tap(screen->specialEquipBtn);
    ASSERT_EQ(slots(), (std::vector<int>{1, -1, -1}));
    // The handler is called directly because hero 1 is equipped by now and the screen offers
    // remove in place of equip. This shows that the handler checks the slots itself and does not
    // rely on the button being hidden.
    screen->onClick_specialEquipBtn(screen->specialEquipBtn, nullptr, CLICK_EVENT_ENDED, 100, true);
    EXPECT_EQ(slots(), (std::vector<int>{1, -1, -1}));
}

// Bonuses are added before the fraction is cut off: 10 + 2.7 shows as 12 and 200 + 15.9 as 215.
// The spread is cut by itself, so 12.5 with 3.9 gives 12~15 and not 16. The reduction comes off
// the reload time, 4.5 - 0.3 = 4.2. Values too large for an int stop at its limits, and adding the
// spread to the upper limit must not wrap round.
TEST_F(UpgradeHeroTest, TheDetailLinesOfTheHerosRecord) {
    const struct {
        const char* name;
        float damage, bonus, spread, range, rangeBonus, reload, reduction;
        const char* attack;
        const char* rangeText;
        const char* speed;
    } cases[] = {
        {"a spread of 3.9", 12.5f, 0, 3.9f, 260, 0, 1.5f, 0, "12~15", "260", "speed_fast"},
        {"with bonuses", 10, 2.7f, 0, 200, 15.9f, 3.0f, 0, "12~12", "215", "speed_normal"},
        {"exactly 2.0", 1, 0, 0, 100, 0, 2.0f, 0, "1~1", "100", "speed_fast"},
        {"4.1 in single precision", 1, 0, 0, 100, 0, 4.1f, 0, "1~1", "100", "speed_slow"},
        {"4.5 less 0.3", 1, 0, 0, 100, 0, 4.5f, 0.3f, "1~1", "100", "speed_veryslow"},
        {"a damaged record", 3e30f, 0, 1e30f, -1e30f, 0, 0.5f, 0, "2147483647~2147483647", "-2147483648",
         "speed_veryfast"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Record names count from 1 and the screen from 0, so "tower_kind_hero_4" is the entry
        // selected below as 3. Its texts have the number 20 plus the index, here 23.
        TowerData* record = manager->gameRawData->getTowerData("tower_kind_hero_4");
        ASSERT_NE(record, nullptr);
        record->bullet.b_damage = c.damage;
        record->bullet.attackBonus = c.bonus;
        record->bullet.b_damagerange = c.spread;
        record->bullet.b_shootrange = c.range;
        record->bullet.rangeBonus = c.rangeBonus;
        record->bullet.b_reloadtime = c.reload;
        record->bullet.reloadReduction = c.reduction;
        UpgradeScene* screen = open();
        ASSERT_NE(screen, nullptr);
        select(screen, 3);
        EXPECT_EQ(labelText(screen->specialAttackLabel), c.attack);
        EXPECT_EQ(labelText(screen->specialRangeLabel), c.rangeText);
        // Without this check a key with no text could make both sides empty and the comparison
        // would prove nothing.
        ASSERT_FALSE(string(c.speed).empty());
        EXPECT_EQ(labelText(screen->specialSpeedLabel), string(c.speed));
        EXPECT_EQ(labelText(screen->specialInfoTitle), string("tower_basic_name_23"));
        EXPECT_EQ(labelText(screen->specialInfoDescLabel), string("tower_basic_desc_23"));
        ASSERT_NE(screen->specialPictureHolder, nullptr);
        // Exactly one picture: the one from the hero selected when the screen opened has to be
        // gone.
        EXPECT_EQ(screen->specialPictureHolder->getChildren().size(), 1u);
    }
}

TEST_F(UpgradeHeroTest, AMissingRecordLeavesThePictureHolderEmptyAndTheLinesAsTheyWere) {
    TowerData* record = manager->gameRawData->getTowerData("tower_kind_hero_7");
    ASSERT_NE(record, nullptr);
    // The lookup goes by name, so renaming the record makes hero 6 a hero without data, while the
    // record itself stays in memory.
    record->name = "gone";
    UpgradeScene* screen = open();
    ASSERT_NE(screen, nullptr);
    // Hero 1 is selected first to put real values into the three lines. They must still stand
    // after hero 6 is picked, because there is nothing to replace them with.
    select(screen, 1);
    const std::string attack = labelText(screen->specialAttackLabel);
    const std::string range = labelText(screen->specialRangeLabel);
    const std::string speed = labelText(screen->specialSpeedLabel);
    ASSERT_EQ(screen->specialPictureHolder->getChildren().size(), 1u);
    select(screen, 6);
    EXPECT_TRUE(screen->specialPictureHolder->getChildren().empty());
    EXPECT_EQ(labelText(screen->specialAttackLabel), attack);
    EXPECT_EQ(labelText(screen->specialRangeLabel), range);
    EXPECT_EQ(labelText(screen->specialSpeedLabel), speed);
    // The title comes from the text table and not from the record, so it changes even though the
    // numbers do not.
    EXPECT_EQ(labelText(screen->specialInfoTitle), string("tower_basic_name_26"));
    EXPECT_EQ(action(screen), "unlock");
}

// Needs no screen, as the function is static. The limits belong to the faster class: 4.1 is still
// slow and 4.2 very slow, 3.0 is normal and 3.01 slow, 2.0 is fast and 1.0 very fast. A negative
// time, which a large reduction could produce, counts as very fast.
TEST(UpgradeHeroSpeedTest, TheSpeedClassOfAReloadTime) {
    const struct {
        float reload;
        const char* key;
    } cases[] = {
        {4.2f, "speed_veryslow"}, {4.1f, "speed_slow"},  {3.01f, "speed_slow"},    {3.0f, "speed_normal"},
        {2.0f, "speed_fast"},     {1.0f, "speed_veryfast"}, {-2.0f, "speed_veryfast"},
    };
    for (const auto& c : cases) EXPECT_STREQ(UpgradeScene::specialSpeedKey(c.reload), c.key) << c.reload;
}

// The tutorial's last steps on this tab: the hole over hero tower 5's entry, then the one over
// the equip button.
TEST_F(UpgradeHeroTest, TheTutorialLeadsThroughHeroFivesEntryAndTheEquipButton) {
    // Takes back what SetUp set, and must come before open() for the screen to start with the
    // tutorial on.
    manager->setTutorEnd(1, false, false);
    save().setAppData(SaveData::kHeroOwned, 5, 1);
    UpgradeScene* screen = open();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(screen->tutorOn);
    // Jumps straight to step 6; setTutorMode() then builds the hole for that step. The earlier
    // steps are not played.
    screen->tutorStep = 6;
    screen->setTutorMode();
    // The hole's name ends in 1, but it lies over the entry of hero 5, as the position check
    // shows.
    engine::Node* hole = screen->tutorStencil->getChildByName("herotower1");
    ASSERT_NE(hole, nullptr);
    EXPECT_EQ(hole->getPosition(), centreOnScreen(screen->specialListBtn[5]));
    // Beside the hole the dim swallows the tap.
    tap(screen->specialListBtn[4]);
    EXPECT_EQ(screen->specialSelectIndex, 0);
    tap(screen->specialListBtn[5]);
    EXPECT_EQ(screen->specialSelectIndex, 5);
    // Choosing the hero takes the tutorial from step 6 to 7, and equipping it from 7 to 8. Hero 5
    // had to be owned beforehand, or the equip would have done nothing.
    EXPECT_EQ(screen->tutorStep, 7);
    tap(screen->specialEquipBtn);
    EXPECT_EQ(slots(), (std::vector<int>{5, -1, -1}));
    EXPECT_EQ(screen->tutorStep, 8);
}

// A kill at any moment of a purchase: every save file it writes, read as the next launch reads
// it, holds the hero either not bought and not paid or bought, paid once and equipped.
std::vector<std::string>* writtenSaves = nullptr;
// Gets nothing but the path, so it reaches the test's vector through the pointer above. Paths
// without ".sav" or with "vlsi" in them are skipped. What it keeps is not the file at that path
// but what the manager loads for the current save index at that moment, which is what a launch
// after a kill would get.
void keepWrittenSave(const std::string& path) {
    if (!writtenSaves || path.find(".sav") == std::string::npos || path.find("vlsi") != std::string::npos) return;
    AppManager* manager = AppManager::sharedAppManager();
    writtenSaves->push_back(manager->loadSaveDataIndex(manager->saveIndex));
}

TEST_F(UpgradeHeroTest, EverySaveAPurchaseWritesHoldsTheHeroEitherUnboughtOrBoughtAndPaidOnce) {
    save().setAppData(SaveData::kWallet, 1, 500);
    // Puts the state before the purchase on disk, so a loader that falls back to an older save
    // finds 500 rubies and no hero.
    ASSERT_TRUE(manager->saveSaveData());
    UpgradeScene* screen = open();
    ASSERT_NE(screen, nullptr);
    select(screen, 6);
    std::vector<std::string> files;
    // The pointer is set before the hook and cleared after the hook is removed, so the hook never
    // runs with a vector that is not ready. Both are undone before the checks begin.
    writtenSaves = &files;
    engine::FileUtils::setDurableWriteHook(&keepWrittenSave);
    tap(screen->specialUnlockBtn);
    engine::FileUtils::setDurableWriteHook(nullptr);
    writtenSaves = nullptr;
    // Without at least one recorded save the loop below would check nothing and still pass.
    ASSERT_FALSE(files.empty());
    for (size_t n = 0; n < files.size(); ++n) {
        SCOPED_TRACE(n);
        SaveData launch;
        ASSERT_FALSE(files[n].empty());
        launch.replaceWith(files[n]);
        // Ownership decides what the rest must be. A save with the hero must have 500 - 210 = 290
        // rubies and hero 6 in slot 0; one without it must have 500 and empty slots. A mixture of
        // the two fails.
        const bool bought = launch.getAppData(SaveData::kHeroOwned, 6) >= 1;
        EXPECT_EQ(store_test::rubiesOf(launch), bought ? 290 : 500);
        EXPECT_EQ(slotsOf(launch), (bought ? std::vector<int>{6, -1, -1} : std::vector<int>{-1, -1, -1}));
    }

    // The next launch: bought once, paid once, and no unlock offered again.
    relaunch();
    EXPECT_EQ(rubies(), 290);
    EXPECT_EQ(slots(), (std::vector<int>{6, -1, -1}));
    // The screen is opened again because the old pointer belongs to the run before the relaunch.
    screen = open();
    ASSERT_NE(screen, nullptr);
    select(screen, 6);
    EXPECT_EQ(action(screen), "remove");
    EXPECT_EQ(screen->specialListBtn[6]->getChildByTag(kLockTag), nullptr);
}

}  // namespace
