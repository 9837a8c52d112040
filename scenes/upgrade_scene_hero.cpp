// The hero-tower tab: the nine hero towers, the three equipped slots, unlocking and equipping.

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/app_manager.h"
#include "app/bridge/platform_bridge.h"
#include "app/game_definitions.h"
#include "app/save_data.h"
#include "app/save_value.h"
#include "app/var_list.h"
#include "battle/scene/play_scene_helpers.h"
#include "gamedata/game_raw_data.h"
#include "gamedata/tower_data.h"
#include "gamedata/tower_kind.h"
#include "kit/cc_pop_layer.h"
#include "kit/cc_tiled_sprite.h"
#include "kit/sprite_effects.h"
#include "platform/engine/label.h"
#include "platform/engine/scale9_sprite.h"
#include "platform/engine/sprite.h"
#include "scenes/stage_scene_parts.h"
#include "scenes/upgrade_scene.h"

using play_scene::appManager;
using save_value::clampToInt32;
using save_value::truncateToInt64;

namespace {

// The equip, remove and unlock buttons all carry this one tag, so it cannot tell them apart; their
// handlers ignore the tag argument and work from specialSelectIndex.
constexpr int kActionButtonTag = 100;
constexpr int kPriceIconTag = 20;
// The tags from here to kSlotPictureTag mark children that are looked up again later: the list
// picture to lose its grey, the lock to be removed, and the slot picture to be replaced or taken
// off.
constexpr int kListPictureTag = 1010;
constexpr int kLockTag = 1011;
constexpr int kSlotPictureTag = 1110;
// The only currency value of the price table that is tested for: anything else is paid, drawn and
// reported as gold.
constexpr int kRubyCurrency = 1;
constexpr int kTutorialHero = 5;
constexpr float kListPictureScale = 0.8f;
constexpr float kSlotPictureScale = 0.77f;
constexpr float kBadgeLabelScale = 12.0f / 22.0f;
constexpr float kStatLabelScale = 20.0f / 33.0f;
constexpr float kPopOkY = 89.0f;
const engine::Vec2 kActionButtonPosition(977.0f, 129.0f);
const engine::Vec2 kActionPicturePosition(195.0f, 61.0f);
// Added to an entry's list position to place the check mark. With no valid hero selected, the mark
// sits at this offset from the panel's origin instead.
const engine::Vec2 kMarkOffset(0.0f, 52.0f);
const engine::Vec2 kSlotPositions[UpgradeScene::kHeroSlotCount] = {{166.0f, 342.0f}, {320.0f, 342.0f},
                                                                    {472.0f, 342.0f}};

// The gate in front of each use of a hero number as an array index or save key; the "none" value
// -1 fails it.
bool validHero(int hero) { return hero >= 0 && hero < UpgradeScene::kHeroCount; }

// The entry of hero h on the list panel: five in the upper row, four in the lower.
engine::Vec2 listPosition(int hero) {
    // Worked positions: hero 4 ends the upper row at x = 100 + 444 = 544, hero 5 starts the lower
    // row at 152, and hero 8 ends it at 152 + 333 = 485.
    if (hero < 5) return engine::Vec2(100.0f + 111.0f * static_cast<float>(hero), 181.0f);
    return engine::Vec2(152.0f + 111.0f * static_cast<float>(hero - 5), 73.0f);
}

// Null until both the manager and its save data exist, so callers have to check the result.
SaveData* save() {
    AppManager* manager = appManager();
    return manager ? manager->saveData.get() : nullptr;
}

// The cast drops any fraction, and without a save the value reads as 0, so no hero then counts as
// owned or on trial.
int wholeAppData(int main, int sub) {
    const SaveData* data = save();
    return data ? static_cast<int>(data->getAppData(main, sub)) : 0;
}

bool heroOwned(int hero) { return wholeAppData(SaveData::kHeroOwned, hero) >= 1; }
int heroTrials(int hero) { return wholeAppData(SaveData::kHeroTrial, hero); }
// The range check comes first, so an index such as -1 is never used as a save key. One trial copy
// is enough to equip a hero that is not owned.
bool heroAvailable(int hero) { return validHero(hero) && (heroOwned(hero) || heroTrials(hero) >= 1); }

// The hero an equip slot holds; -1 when empty, also for a damaged value outside 0-8.
int slotHero(int slot) {
    // Hero 0 is a real hero, so 0 cannot stand for an empty slot. A stored 12 fails validHero and
    // comes back as -1, exactly like a stored -1.
    const int hero = wholeAppData(SaveData::kHeroEquipped, slot);
    return validHero(hero) ? hero : -1;
}

int firstSlotHolding(int hero) {
    // Scans upward, so the lowest matching slot wins, and -1 means that no slot matched.
    for (int slot = 0; slot < UpgradeScene::kHeroSlotCount; ++slot)
        if (slotHero(slot) == hero) return slot;
    return -1;
}

// Works because slotHero turns empty and damaged values alike into -1. A slot with a damaged value
// therefore counts as free and is overwritten by the next equip or purchase.
int firstEmptySlot() { return firstSlotHolding(-1); }

// The price table's currency and price of hero h; a negative price reads as 0.
int heroCurrency(int hero) {
    // Row 0 of the price table holds the currency and row 1 the price; heroCurrency and heroPrice
    // must keep to that order.
    const VarList* vars = VarList::getInstance();
    return vars ? vars->getHero_ItemKindAndPrice(0, hero) : 0;
}
int heroPrice(int hero) {
    const VarList* vars = VarList::getInstance();
    // The purchase subtracts this from the balance, so a negative price let through here would add
    // money to the wallet.
    return vars ? std::max(vars->getHero_ItemKindAndPrice(1, hero), 0) : 0;
}

void playSound(const char* name) {
    if (AppManager* manager = appManager()) manager->playSoundEffect(name);
}

std::string text(const char* key) {
    AppManager* manager = appManager();
    return manager ? manager->getstringDataStr(key) : std::string();
}

std::string heroText(const char* format, int hero) {
    char key[48];
    // Text keys are numbered by tower kind, not by hero index: hero 5 with "tower_basic_name_%d"
    // gives "tower_basic_name_25". The format must hold exactly one %d.
    std::snprintf(key, sizeof key, format, hero + 20);
    return text(key);
}

void setShown(engine::Node* node, bool visible) {
    // Nodes whose image could not be loaded stay null, so the refresh methods go through this and
    // setText instead of testing each member themselves.
    if (node) node->setVisible(visible);
}

void setText(engine::Label* label, const std::string& value) {
    if (label) label->setString(value);
}

// A whole number of a data file's real, saturating: a damaged record reads as a neutral value.
int wholeNumber(double value) { return clampToInt32(truncateToInt64(value)); }

// The frame's sprite at the parent's centre; null (nothing added) when the frame is missing.
engine::Sprite* addCentredPicture(engine::Node* parent, const char* frame, float scale, int tag) {
    // A null frame is an accepted input: heroPicture returns null for an empty slot, which then
    // simply gets no picture.
    if (!parent || !frame) return nullptr;
    engine::Sprite* picture = engine::Sprite::createWithSpriteFrameName(frame);
    if (!picture) return nullptr;
    picture->setPosition(play_scene::centreOf(parent));
    picture->setScale(scale);
    parent->addChild(picture, 0, tag);
    return picture;
}

// The sum relies on the nine hero kinds following one another in the tower kind enum, in the same
// order as the hero indexes.
const char* heroPicture(int hero) { return validHero(hero) ? g_towerMainImages[tower_kind_hero_1 + hero] : nullptr; }

engine::Label* addSystemLabel(engine::Node* parent, float size, engine::Vec2 position, bool black,
                              engine::Size box = engine::Size(),
                              engine::TextHAlignment align = engine::TextHAlignment::LEFT,
                              engine::TextVAlignment verticalAlign = engine::TextVAlignment::TOP) {
    // Created empty; refreshSpecialUpDetailInfo fills in the text once a hero is selected.
    engine::Label* label = engine::Label::createWithSystemFont("", "", size, box, align, verticalAlign);
    if (!label || !parent) return nullptr;
    label->setPosition(position);
    if (black) label->setColor(engine::Color3B(0, 0, 0));
    parent->addChild(label);
    return label;
}

// A button at one of the action places, with the picture file that names its action.
CCTouchSprite* addActionButton(engine::Node* parent, const char* frame, const char* picture, UpgradeScene* screen,
                               bool (UpgradeScene::*handler)(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID, int,
                                                             bool),
                               const char* name) {
    CCTouchSprite* button = stage_scene::addButton(parent, frame, kActionButtonPosition, screen, handler, name);
    if (!button) return nullptr;
    button->setTag(kActionButtonTag);
    if (picture) {
        // The picture is only decoration: if its file is missing, the button still stands and
        // takes taps.
        if (engine::Sprite* image = engine::Sprite::create(picture)) {
            image->setPosition(kActionPicturePosition);
            button->addChild(image);
        }
    }
    return button;
}

// The "spend_virtual_currency" event of a hero tower bought.
void sendHeroSpend(int hero, int currency, int price) {
    char item[32];
    // The reported item number counts from 1, so hero 0 is sent as "special_buy_1".
    std::snprintf(item, sizeof item, "special_buy_%d", hero + 1);
    sendSpendVirtualCurrency(item, currency == kRubyCurrency ? "ruby" : "gold", price);
}

}  // namespace

// --- building -------------------------------------------------------------------------------------

void UpgradeScene::createSpecialUp() {
    if (!specialLayer) return;
    using stage_scene::addButton;
    specialListPanel = stage_scene::spriteOrNode(specialLayer, "stageback/contentsbox1.webp",
                                                 engine::Vec2(440.0f, 324.0f));

    for (int slot = 0; slot < kHeroSlotCount; ++slot) {
        const std::string name = "upgrade_hero_slot_" + std::to_string(slot);
        specialSlotBtn[slot] = addButton(specialListPanel, "upgrade/slot.webp", kSlotPositions[slot], this,
                                         &UpgradeScene::onClick_specialAttachedSelectBtn, name.c_str());
        // The tag carries the slot index to onClick_specialAttachedSelectBtn, which has no other
        // way to know which slot was tapped.
        if (specialSlotBtn[slot]) specialSlotBtn[slot]->setTag(slot);
        // Draws the hero already equipped in the save; an empty slot stays bare.
        refreshSpecialUpInfoAttatch(slot);
    }

    for (int hero = 0; hero < kHeroCount; ++hero) {
        const std::string name = "upgrade_hero_" + std::to_string(hero);
        CCTouchSprite* entry = addButton(specialListPanel, "upgrade/special_list.webp", listPosition(hero), this,
                                         &UpgradeScene::onClick_specialSelectBtn, name.c_str());
        specialListBtn[hero] = entry;
        // A failed entry leaves null in specialListBtn, which refreshSpecialUpInfoIndex checks for
        // before it touches the entry.
        if (!entry) continue;
        // The tag is the hero index that onClick_specialSelectBtn selects.
        entry->setTag(hero);
        engine::Sprite* picture = addCentredPicture(entry, heroPicture(hero), kListPictureScale, kListPictureTag);
        const int trials = heroTrials(hero);
        // Three looks are possible. Neither owned nor on trial: grey picture with a lock. One or
        // more trial copies: full colour with a count badge such as "X 2", even if the hero is
        // also owned. Owned without trials: full colour and no badge. The first look is undone by
        // refreshSpecialUpInfoIndex after a purchase.
        if (!heroOwned(hero) && trials < 1) {
            if (picture) vlutils::graySprite(picture);
            addCentredPicture(entry, "common/slotskilllock.webp", 1.0f, kLockTag);
        } else if (trials >= 1) {
            // Half the entry's width and height 0 put the badge box at the middle of the entry's
            // lower edge.
            engine::Node* box = play_scene::addSprite(
                entry, "upgrade/box.webp", engine::Vec2(entry->getContentSize().width / 2.0f, 0.0f));
            char count[24];
            std::snprintf(count, sizeof count, "X %d", trials);
            if (engine::Label* badge = stage_scene::addLabel(box, "fonts/twfont.fnt", count,
                                                             engine::Vec2(33.0f, 13.0f))) {
                badge->setScale(kBadgeLabelScale);
            }
        }
    }

    // This place is provisional: setSpecialSelectIndex(0) at the end of the build moves the mark
    // to hero 0, at (100, 181) + (0, 52) = (100, 233).
    specialSelectMark = play_scene::addSprite(specialListPanel, "common/select_check.webp", kMarkOffset);

    specialInfoPanel = stage_scene::spriteOrNode(specialLayer, "stageback/contentsbox2.webp",
                                                 engine::Vec2(980.0f, 377.0f));
    specialInfoTitleBack = stage_scene::spriteOrNode(specialInfoPanel, "common/subtitle.webp",
                                                     engine::Vec2(201.0f, 349.0f));
    specialInfoTitle = addSystemLabel(specialInfoTitleBack, 22.0f, engine::Vec2(158.0f, 37.0f), false);

    // Keep the unlock button last of the three. refreshSpecialUpInfo shows it for a locked hero
    // without hiding the other two, so it has to lie on top of them.
    specialEquipBtn = addActionButton(specialLayer, "upgrade/button.webp", "upgrade/equip.webp", this,
                                      &UpgradeScene::onClick_specialEquipBtn, "upgrade_hero_equip");
    specialRemoveBtn = addActionButton(specialLayer, "upgrade/button.webp", "upgrade/remove.webp", this,
                                       &UpgradeScene::onClick_specialRemoveBtn, "upgrade_hero_remove");
    specialUnlockBtn = addActionButton(specialLayer, "upgrade/unlock.webp", nullptr, this,
                                       &UpgradeScene::onClick_specialUnlockBtn, "upgrade_hero_unlock");
    if (specialUnlockBtn) {
        // The order of the frames is the tile index that refreshSpecialUpInfo sets, and the
        // closing null ends the list of names.
        specialPriceIcon = CCTiledSprite::createWithSpriteFrameName("upgrade/button_upgrade_gold.webp",
                                                                    "upgrade/button_upgrade_ruby.webp", nullptr);
        if (specialPriceIcon) {
            specialPriceIcon->setPosition(engine::Vec2(206.0f, 39.0f));
            // The price label hangs on this icon and the icon on the unlock button, so hiding the
            // button hides the whole price display.
            specialUnlockBtn->addChild(specialPriceIcon, 0, kPriceIconTag);
            specialPriceLabel = stage_scene::addLabel(specialPriceIcon, "fonts/num6.fnt", "0",
                                                      engine::Vec2(95.0f, 17.0f));
            // Anchored at its right edge, so a longer price grows to the left and its last digit
            // stays in place.
            if (specialPriceLabel) specialPriceLabel->setAnchorPoint(engine::Vec2(1.0f, 0.5f));
        }
    }

    specialPictureHolder = stage_scene::spriteOrNode(specialInfoPanel, "common/blank.webp",
                                                     engine::Vec2(94.0f, 211.0f));
    // addCentredPicture places a picture by its parent's size. With a size of 1 x 1, the hero's
    // picture is centred within a unit of the holder's own position, whatever the size of the
    // blank frame.
    specialPictureHolder->setContentSize(engine::Size(1.0f, 1.0f));
    specialAttackIcon = play_scene::addSprite(specialInfoPanel, "common/info_attack.webp",
                                              engine::Vec2(230.0f, 271.0f));
    specialAttackLabel = stage_scene::addLabel(specialInfoPanel, "fonts/twfont.fnt", "",
                                               engine::Vec2(330.0f, 271.0f));
    if (specialAttackLabel) specialAttackLabel->setScale(kStatLabelScale);
    specialRangeIcon = play_scene::addSprite(specialInfoPanel, "common/info_range.webp",
                                             engine::Vec2(230.0f, 211.0f));
    specialRangeLabel = stage_scene::addLabel(specialInfoPanel, "fonts/twfont.fnt", "",
                                              engine::Vec2(330.0f, 211.0f));
    if (specialRangeLabel) specialRangeLabel->setScale(kStatLabelScale);
    specialSpeedIcon = play_scene::addSprite(specialInfoPanel, "common/info_speed.webp",
                                             engine::Vec2(230.0f, 151.0f));
    specialSpeedLabel = addSystemLabel(specialInfoPanel, 20.0f, engine::Vec2(330.0f, 151.0f), true);
    // The fixed 350 x 120 box wraps the description and centres it both ways, so short and long
    // texts share the same middle.
    specialInfoDescLabel = addSystemLabel(specialInfoPanel, 18.0f, engine::Vec2(204.0f, 65.0f), true,
                                          engine::Size(350.0f, 120.0f), engine::TextHAlignment::CENTER,
                                          engine::TextVAlignment::CENTER);

    // Has to follow the creation of all nodes above, since it refreshes the action buttons and the
    // detail panel. On a fresh screen specialSelectIndex is -1, so selecting 0 counts as a change
    // and is not skipped.
    setSpecialSelectIndex(0);
    refreshSpecialUpDetailInfo();
}

engine::Vec2 UpgradeScene::specialTutorHeroPosition() const {
    // Entry positions are in the list panel's space; the conversion makes them world coordinates
    // for the tutorial overlay. Hero 5 is the first entry of the lower row, at (152, 73) on the
    // panel.
    const engine::Vec2 entry = listPosition(kTutorialHero);
    return specialListPanel ? specialListPanel->convertToWorldSpace(entry) : entry;
}

// --- selection and refresh ------------------------------------------------------------------------

void UpgradeScene::setSpecialSelectIndex(int hero) {
    // Selecting the same hero again refreshes nothing. Code that changes the selected hero's
    // ownership or slot must therefore call refreshSpecialUI itself, as the equip, remove and
    // unlock handlers do.
    if (hero == specialSelectIndex) return;
    // Stored before the refresh below, because the refresh methods read the hero from this member
    // and take no argument.
    specialSelectIndex = hero;
    if (specialSelectMark)
        specialSelectMark->setPosition(validHero(hero) ? listPosition(hero) + kMarkOffset : kMarkOffset);
    refreshSpecialUI();
}

void UpgradeScene::refreshSpecialUI() {
    refreshSpecialUpInfo();
    refreshSpecialUpDetailInfo();
}

void UpgradeScene::refreshSpecialUpInfo() {
    const int hero = specialSelectIndex;
    if (!validHero(hero)) return;
    // Availability picks the button: an available hero gets remove when a slot holds it and equip
    // when none does, while any other hero gets unlock with its price. Exactly one of equip and
    // remove is visible in the available case.
    if (heroAvailable(hero)) {
        setShown(specialUnlockBtn, false);
        const bool equipped = firstSlotHolding(hero) >= 0;
        setShown(specialEquipBtn, !equipped);
        setShown(specialRemoveBtn, equipped);
        return;
    }
    // The equip and remove buttons keep their visibility: the unlock button lies over them.
    setShown(specialUnlockBtn, true);
    if (specialPriceIcon) specialPriceIcon->setTileIndex(heroCurrency(hero) == kRubyCurrency ? 1 : 0);
    setText(specialPriceLabel, std::to_string(heroPrice(hero)));
}

const char* UpgradeScene::specialSpeedKey(float reloadSeconds) {
    // In double precision: a reload of 4.1 read in single precision lies below 4.1 and is slow.
    const double reload = static_cast<double>(reloadSeconds);
    // Each limit belongs to the faster class because the comparisons are strict: a reload of
    // exactly 3.0 fails the first two tests, passes the one against 2.0 and gives "speed_normal".
    // The tests must stay in falling order, or a slow tower would match a lower limit first.
    if (reload > 4.1) return "speed_veryslow";
    if (reload > 3.0) return "speed_slow";
    if (reload > 2.0) return "speed_normal";
    if (reload > 1.0) return "speed_fast";
    return "speed_veryfast";
}

void UpgradeScene::refreshSpecialUpDetailInfo() {
    const int hero = specialSelectIndex;
    if (!validHero(hero)) return;
    setText(specialInfoTitle, heroText("tower_basic_name_%d", hero));

    AppManager* manager = appManager();
    // The record is looked up by the name of the tower kind, not by number, and stays null when
    // there is no manager or no game data.
    const TowerData* record = manager && manager->gameRawData
                                  ? manager->gameRawData->getTowerData(kTowerKindNames[tower_kind_hero_1 + hero])
                                  : nullptr;
    // Emptied before the record is checked, so pictures do not pile up from one selection to the
    // next and the previous hero's picture never stays under a new title.
    if (specialPictureHolder) specialPictureHolder->removeAllChildren();
    if (record) {
        // The kind comes from the data file, so it is held to the table's bounds before it indexes
        // the pictures.
        if (record->kind >= 0 && record->kind < kTowerTableSize)
            addCentredPicture(specialPictureHolder, g_towerMainImages[record->kind], 1.0f, -1);
        const BulletData& shot = record->bullet;
        // The shown values are base plus bonus, each sum cut to a whole number. The spread is
        // converted separately and added afterwards to form the upper end.
        const int attack = wholeNumber(static_cast<double>(shot.b_damage + shot.attackBonus));
        const int spread = wholeNumber(static_cast<double>(shot.b_damagerange));
        char line[48];
        // With damage 30, bonus 5 and damage range 10, the attack is 35 and the line reads
        // "35~45". The upper end is added in 64 bits and then clamped, so two values near the
        // 32-bit limit do not overflow.
        std::snprintf(line, sizeof line, "%d~%d", attack, clampToInt32(static_cast<int64_t>(attack) + spread));
        setText(specialAttackLabel, line);
        setText(specialRangeLabel,
                std::to_string(wholeNumber(static_cast<double>(shot.b_shootrange + shot.rangeBonus))));
        // The class follows the effective reload: a base of 3.5 less a reduction of 0.5 is 3.0,
        // which shows as normal speed.
        setText(specialSpeedLabel, text(specialSpeedKey(shot.b_reloadtime - shot.reloadReduction)));
    }
    setText(specialInfoDescLabel, heroText("tower_basic_desc_%d", hero));
}

void UpgradeScene::refreshSpecialUpInfoAttatch(int slot) {
    if (slot < 0 || slot >= kHeroSlotCount || !specialSlotBtn[slot]) return;
    // The old picture goes first, so a slot never carries two. For an empty slot this removal is
    // all that happens, because heroPicture then gives null.
    specialSlotBtn[slot]->removeChildByTag(kSlotPictureTag);
    addCentredPicture(specialSlotBtn[slot], heroPicture(slotHero(slot)), kSlotPictureScale, kSlotPictureTag);
}

void UpgradeScene::refreshSpecialUpInfoRemove(int slot) {
    // Unlike refreshSpecialUpInfoAttatch, this does not read the save; the remove handler has
    // already written the slot as empty.
    if (slot < 0 || slot >= kHeroSlotCount || !specialSlotBtn[slot]) return;
    specialSlotBtn[slot]->removeChildByTag(kSlotPictureTag);
}

void UpgradeScene::refreshSpecialUpInfoIndex() {
    const int hero = specialSelectIndex;
    // heroAvailable also rejects an index out of range, so it has to stand before the array
    // access. A hero that is still locked keeps its grey picture and lock.
    if (!heroAvailable(hero) || !specialListBtn[hero]) return;
    vlutils::removeShader(dynamic_cast<engine::Sprite*>(specialListBtn[hero]->getChildByTag(kListPictureTag)));
    specialListBtn[hero]->removeChildByTag(kLockTag);
}

// --- buttons --------------------------------------------------------------------------------------

bool UpgradeScene::onClick_specialSelectBtn(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID id, int tag,
                                            bool inside) {
    // The helper answers for the events that need no action here, and its answer is returned at
    // once. Only when it gives none does the click below run; the other button handlers of this
    // tab begin the same way.
    if (const auto answer = play_scene::answerBeforeRelease(this, id, inside)) return *answer;
    playSound("BTN_CLICK");
    // Runs for a tap on any entry, including the one already selected, so a running tutorial moves
    // on even when the selection does not change.
    checkTutorMode();
    if (tag != specialSelectIndex && validHero(tag)) setSpecialSelectIndex(tag);
    return true;
}

bool UpgradeScene::onClick_specialAttachedSelectBtn(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID id, int tag,
                                                    bool inside) {
    if (const auto answer = play_scene::answerBeforeRelease(this, id, inside)) return *answer;
    playSound("BTN_CLICK");
    if (tag < 0 || tag >= kHeroSlotCount) return true;
    const int hero = slotHero(tag);
    // A tap on an empty slot gives -1 and leaves the selection alone; a filled slot selects its
    // hero, as a tap on that hero's list entry would.
    if (hero >= 0 && hero != specialSelectIndex) setSpecialSelectIndex(hero);
    return true;
}

bool UpgradeScene::onClick_specialEquipBtn(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID id, int, bool inside) {
    if (const auto answer = play_scene::answerBeforeRelease(this, id, inside)) return *answer;
    const int hero = specialSelectIndex;
    // The button keeps its visibility under the unlock button, whose picture need not cover it:
    // only an available hero that no slot holds is equipped.
    if (!heroAvailable(hero) || firstSlotHolding(hero) >= 0) return true;
    playSound("HERO_EQUIP");
    // Takes the lowest free slot: with heroes 3, none and 7 in the slots, the new one goes into
    // slot 1. When all three are filled, the sound is the only effect and nothing is saved.
    const int slot = firstEmptySlot();
    AppManager* manager = appManager();
    if (slot < 0 || !manager || !manager->saveData) return true;
    manager->saveData->setAppData(SaveData::kHeroEquipped, slot, static_cast<float>(hero));
    manager->saveSaveData();
    // The slot picture is read back from the save data, so the new value has to be set before this
    // call.
    refreshSpecialUpInfoAttatch(slot);
    refreshSpecialUI();
    // Reached only after a successful equip, so a tutorial step waiting for it does not move on
    // when the tap did nothing.
    checkTutorMode();
    return true;
}

bool UpgradeScene::onClick_specialRemoveBtn(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID id, int, bool inside) {
    if (const auto answer = play_scene::answerBeforeRelease(this, id, inside)) return *answer;
    playSound("HERO_REMOVE");
    // The slot is found through the selected hero. A hero that no slot holds gives -1, and then
    // the save is left untouched.
    const int slot = validHero(specialSelectIndex) ? firstSlotHolding(specialSelectIndex) : -1;
    AppManager* manager = appManager();
    if (slot >= 0 && manager && manager->saveData) {
        // Empty is written as -1 because 0 would put hero 0 into the slot.
        manager->saveData->setAppData(SaveData::kHeroEquipped, slot, -1.0f);
        manager->saveSaveData();
        refreshSpecialUpInfoRemove(slot);
    }
    // With the slot freed, this swaps the remove button for the equip button.
    refreshSpecialUI();
    return true;
}

bool UpgradeScene::onClick_specialUnlockBtn(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID id, int, bool inside) {
    if (const auto answer = play_scene::answerBeforeRelease(this, id, inside)) return *answer;
    playSound("BTN_CLICK");
    const int hero = specialSelectIndex;
    AppManager* manager = appManager();
    if (!validHero(hero) || !manager || !manager->saveData) return true;
    SaveData& data = *manager->saveData;
    const int currency = heroCurrency(hero);
    const int price = heroPrice(hero);
    // Wallet entry 1 holds the rubies and entry 2 the gold. The same index serves for reading the
    // balance and for writing it back, so the payment leaves the purse that was checked.
    const int balanceSub = currency == kRubyCurrency ? 1 : 2;
    const int balance = static_cast<int>(data.getAppData(SaveData::kWallet, balanceSub));

    // A balance equal to the price is enough and leaves 0. When it is short, the save is not
    // changed and the pop-up is all that happens.
    if (price > balance) {
        CCPopLayer* pop = CCPopLayer::create();
        if (!pop) return true;
        // Without a back button the OK button is the pop-up's visible way on; its callback opens
        // the shop at the tab of the currency that was short.
        pop->hide_Back_Btn();
        pop->setMessage(manager->getstringDataLines(currency == kRubyCurrency ? "noruby" : "nogold").c_str());
        if (CCTouchSprite* ok = pop->addOkBtnFrame("common/ok.webp", pop->getPopSize().width / 2.0f, kPopOkY, this,
                                                   currency == kRubyCurrency ? &UpgradeScene::noRubyEnd
                                                                             : &UpgradeScene::noGoldEnd))
            ok->setName("upgrade_hero_pop_ok");
        if (engine::Node* panel = pop->getPanel()) {
            panel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
            panel->setPosition(engine::Vec2(640.0f, 360.0f));
        }
        addLayer(pop, true, 0);
        return true;
    }

    // Owned, paid and equipped in one save: a kill leaves the hero either not bought or bought
    // and paid once.
    data.setAppData(SaveData::kHeroOwned, hero, 1.0f);
    // Writes the balance read before the check, less the price: 1000 with a price of 300 leaves
    // 700.
    data.setAppData(SaveData::kWallet, balanceSub, static_cast<float>(balance - price));
    // The purchase also goes through with all slots filled: the slot is then -1, and the hero is
    // owned but not equipped.
    const int slot = firstEmptySlot();
    if (slot >= 0) data.setAppData(SaveData::kHeroEquipped, slot, static_cast<float>(hero));
    manager->saveSaveData();
    AppManager::syncSavedGameData();
    // Depends on the ownership set above: heroAvailable is now true for the selected hero, so its
    // entry gets its colour back and loses the lock.
    refreshSpecialUpInfoIndex();
    // Redraws the ruby and gold counters after the payment along with the visible tab.
    refreshUI();
    if (slot >= 0) {
        refreshSpecialUpInfoAttatch(slot);
        refreshSpecialUI();
    }
    // Sent last, so neither a refused purchase nor one that returned early is ever reported as
    // spending.
    sendHeroSpend(hero, currency, price);
    return true;
}
