// The rules of the upgrade screen's tower and skill tabs: which tier can be chosen, a timed
// upgrade started with gold, a running one finished at once with rubies, what the list and the
// detail panel show, and the short effect over a tier whose upgrade has just ended.
//
// Each transition (a start, a finish-now, a completion) changes the level, the slot and the
// currency in memory first and writes them in one save, so a kill leaves the game either before
// or after it.

#include <json/json.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "app/app_manager.h"
#include "app/bridge/platform_bridge.h"
#include "app/save_data.h"
#include "app/var_list.h"
#include "battle/scene/play_scene_helpers.h"
#include "gamedata/game_raw_data.h"
#include "gamedata/hero_skill_data.h"
#include "gamedata/tower_basic_lv_up_data.h"
#include "gamedata/tower_hero_stone_remove_lv_up_data.h"
#include "kit/cc_pop_layer.h"
#include "kit/cc_tiled_sprite.h"
#include "kit/text_utils.h"
#include "platform/engine/actions_instant.h"
#include "platform/engine/actions_interval.h"
#include "platform/engine/animation.h"
#include "platform/engine/label.h"
#include "platform/engine/scale9_sprite.h"
#include "platform/engine/sprite.h"
#include "scenes/upgrade_scene.h"

using play_scene::answerBeforeRelease;
using play_scene::appManager;

namespace {

// Both name tables are indexed by the row that entryRow gives. The hero stone's row 4 lies past
// this array's end, so code that reads a record name must handle the hero stone first.
// kFamilyWords has a fifth word and can take row 4.
constexpr const char* kFamilyRecords[4] = {"tower_archer", "tower_bomb", "tower_magic", "tower_slow"};
constexpr const char* kSkillRecords[3] = {"skill_kind_fire", "skill_kind_meteo", "skill_kind_sticky"};
constexpr const char* kFamilyWords[5] = {"archer", "bomb", "magic", "slow", "special"};
constexpr const char* kSkillWords[3] = {"fire", "meteo", "sticky"};
constexpr int kHeroStoneRow = 4;
constexpr int kStatCount = 3;  // attack, range, speed; the hero stone's cost and time
constexpr int kTutorialBombEntry = 3;
// A finish-now with this many milliseconds or fewer left is turned down, so no rubies go on the
// last second.
constexpr int kQuickRefusedMs = 1000;
constexpr int kUpgradeCounterMain = 9;
constexpr int kUpgradeCounterSub = 13;
// Compared with a strict greater-than, so the 100th start is the first to pass.
constexpr int kAchievementAfter = 99;
constexpr int kEffectFrames = 10;
constexpr float kEffectSeconds = 0.1f;
constexpr float kMessageOkY = 89.0f;
constexpr float kMarkOffsetX = 15.0f;
constexpr float kMarkOffsetY = 38.0f;
constexpr float kTierX = 49.0f;
constexpr float kTierY0 = 174.0f;
// Vertical distance between tiers for the effect: tier 0 at 174, tier 1 at 284, tier 2 at 394.
constexpr float kEffectStep = 110.0f;
// Tile indices of the cost icons: a price in gold, a price in rubies, or no further level to buy
// in this entry.
constexpr int kCostFrameGold = 0;
constexpr int kCostFrameRuby = 1;
constexpr int kCostFrameMax = 2;
constexpr int kArrowUp = 0;
constexpr int kArrowDown = 1;
const engine::Vec2 kMessageCentre(640.0f, 360.0f);

void playSound(const char* name) {
    if (AppManager* manager = appManager()) manager->playSoundEffect(name);
}

void setShown(engine::Node* node, bool visible) {
    if (node) node->setVisible(visible);
}

// Looks a key up in the string data; without a manager the text is empty, so labels go blank
// instead of the caller having to check.
std::string keyText(const std::string& key) {
    AppManager* manager = appManager();
    return manager ? manager->getstringDataStr(key.c_str()) : std::string();
}

// The format must hold exactly one int conversion, because n is the one argument passed. Text
// beyond 63 characters is cut off.
std::string numbered(const char* format, int n) {
    char text[64];
    std::snprintf(text, sizeof text, format, n);
    return text;
}

// The buffer fits the worst case exactly: two 32-bit values of 11 characters each, the slash and
// the terminator make 24.
std::string fraction(int done, int of) {
    char text[24];
    std::snprintf(text, sizeof text, "%d/%d", done, of);
    return text;
}

// The levels done inside tier k of a level: 0-5.
int tierProgress(int level, int tier) {
    // Level 7 gives 5 for tier 0, 2 for tier 1, and 0 for tier 2, where 7 - 10 is clamped up from
    // -3.
    return std::clamp(level - UpgradeScene::kLevelsPerTier * tier, 0, UpgradeScene::kLevelsPerTier);
}

// Entry numbers are counted per tab, so the tab has to be checked too: the same number in the
// skill tab is not the hero stone.
bool isHeroStone(const UpgradeScene::UpgradeTab& tab, int entry) {
    return tab.towers && entry == UpgradeScene::kHeroStoneEntry;
}

const GameRawData* tables() {
    AppManager* manager = appManager();
    return manager ? manager->gameRawData : nullptr;
}

// The gold that level `level + 1` of the entry's line costs; none when its record is missing
// or the line is at its highest level.
std::optional<int> nextLevelCost(const UpgradeScene::UpgradeTab& tab, int entry, int slot, int level) {
    // The highest-level check comes before any getCost, so level + 1 stays within the slot's
    // maximum in all three lookups below.
    const GameRawData* data = tables();
    if (!data || level >= UpgradeScene::upgradeMaxLevel(slot)) return std::nullopt;
    const int row = UpgradeScene::entryRow(tab, entry);
    // Taken before the family lookup because the hero stone's row has no name in kFamilyRecords;
    // its costs come from a record of its own.
    if (isHeroStone(tab, entry)) {
        if (!data->heroTowerStoneRemoveLvUpData) return std::nullopt;
        return static_cast<int>(data->heroTowerStoneRemoveLvUpData->getCost(level + 1));
    }
    if (tab.towers) {
        const TowerBasicLvUpData* record = data->getTowerLvUpData(kFamilyRecords[row]);
        if (!record) return std::nullopt;
        return static_cast<int>(record->getCost(level + 1));
    }
    const HeroSkillData* record = data->getHeroSkillData(kSkillRecords[row]);
    if (!record) return std::nullopt;
    return static_cast<int>(record->getCost(level + 1));
}

// Whether the entry's tier has all its levels (the hero stone: its highest level).
bool tierComplete(const UpgradeScene::UpgradeTab& tab, int entry, int level) {
    // The hero stone has one entry for its whole line, so it is measured against its highest
    // level. Elsewhere the answer depends on the tier: at level 5, tier 0 is complete while tier 1
    // has 0 of 5 and is not.
    if (isHeroStone(tab, entry)) return level >= AppManager::kHeroStoneMaxLevel;
    return tierProgress(level, UpgradeScene::entryTier(tab, entry)) == UpgradeScene::kLevelsPerTier;
}

// Builds the item name reported with a spend. Row 1 of the tower tab finished at once to level 6
// gives "tower_upquick_bomb_lv6"; the hero stone started towards level 2 gives
// "tower_up_special_lv2". The entry must be a valid one, since its row indexes the word tables
// unchecked.
std::string itemName(const UpgradeScene::UpgradeTab& tab, int entry, bool quick, int newLevel) {
    const int row = UpgradeScene::entryRow(tab, entry);
    const char* word = tab.towers ? kFamilyWords[row] : kSkillWords[row];
    const char* format = tab.towers ? (quick ? "tower_upquick_%s_lv%d" : "tower_up_%s_lv%d")
                                    : (quick ? "skill_upquick_%s_lv%d" : "skill_up_%s_lv%d");
    char text[64];
    std::snprintf(text, sizeof text, format, word, newLevel);
    return text;
}

void sendSpend(const std::string& item, const char* currency, int amount) {
    sendSpendVirtualCurrency(item, currency, amount);
}

// Call this after the last in-memory change of a transition: what is set later would miss both the
// save and the sync.
void saveAndSync(AppManager* manager) {
    manager->saveSaveData();
    AppManager::syncSavedGameData();
}

}  // namespace

// --- entries ----------------------------------------------------------------------------------

UpgradeScene::UpgradeTab* UpgradeScene::tabOfSlot(int slot) {
    // Tower slots start at 0 and skill slots at kFirstSkillSlot. A slot outside both ranges gives
    // null, and so does a tab that has no rows, so callers must check the result.
    UpgradeTab* tab = slot >= 0 && slot < kTowerSlotCount ? &towerTab
                      : slot >= kFirstSkillSlot && slot < kSlotCount ? &skillTab
                                                                      : nullptr;
    return tab && tab->rowCount > 0 ? tab : nullptr;
}

int UpgradeScene::entryRow(const UpgradeTab& tab, int entry) {
    // Entries run through a row's tiers before moving to the next row, so division gives the row
    // and the remainder, in entryTier, gives the tier. The hero stone is set apart because its row
    // holds a single entry. A row is also the offset from the tab's firstSlot, so all tiers of a
    // row share one upgrade slot and one level.
    return isHeroStone(tab, entry) ? kHeroStoneRow : entry / kTiersPerRow;
}

int UpgradeScene::entryTier(const UpgradeTab& tab, int entry) {
    return isHeroStone(tab, entry) ? 0 : entry % kTiersPerRow;
}

int UpgradeScene::selectedEntry(const UpgradeTab& tab) const {
    // An index outside the tab's entries becomes -1, which callers must test before deriving a row
    // or slot from it.
    const int entry = tab.towers ? towerSelectIndex : skillSelectIndex;
    return entry >= 0 && entry < tab.entryCount ? entry : -1;
}

// --- handlers ---------------------------------------------------------------------------------

bool UpgradeScene::onClick_towerNoUpgradeBtn(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID id, int, bool inside) {
    // When answerBeforeRelease gives an answer, the handler returns it and does nothing else; the
    // tap takes effect only when there is none. The other click handlers here follow the same
    // pattern.
    if (const auto answer = answerBeforeRelease(this, id, inside)) return *answer;
    playSound("BTN_CLICK");
    showUpgradeMessage("noupgrade", nullptr);
    return true;
}

bool UpgradeScene::onClick_skillNoUpgradeBtn(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag,
                                             bool inside) {
    return onClick_towerNoUpgradeBtn(sender, touch, id, tag, inside);
}

bool UpgradeScene::onClick_towerSelectBtn(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID id, int tag, bool inside) {
    if (const auto answer = answerBeforeRelease(this, id, inside)) return *answer;
    playSound("BTN_CLICK");
    // A tier button's tag is its entry number. Tapping the tier already selected plays the click
    // and changes nothing.
    if (tag != towerSelectIndex) setTowerSelectIndex(tag);
    return true;
}

bool UpgradeScene::onClick_skillSelectBtn(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID id, int tag, bool inside) {
    if (const auto answer = answerBeforeRelease(this, id, inside)) return *answer;
    playSound("BTN_CLICK");
    // Every tap on a skill tier moves the tutorial on, a repeated one too.
    checkTutorMode();
    if (tag != skillSelectIndex) setSkillSelectIndex(tag);
    return true;
}

bool UpgradeScene::onClick_towerUpgradeBtn(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID id, int, bool inside) {
    if (const auto answer = answerBeforeRelease(this, id, inside)) return *answer;
    return clickUpgrade(towerTab);
}

bool UpgradeScene::onClick_skillUpgradeBtn(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID id, int, bool inside) {
    if (const auto answer = answerBeforeRelease(this, id, inside)) return *answer;
    return clickUpgrade(skillTab);
}

// The key has two uses: it finds the message text, and it names the nodes, so "nogold" gives
// "upgrade_nogold_pop" and "upgrade_nogold_ok". A null ok leaves the button with an empty
// callback.
void UpgradeScene::showUpgradeMessage(const char* key, void (UpgradeScene::*ok)()) {
    AppManager* manager = appManager();
    CCPopLayer* pop = CCPopLayer::create();
    if (!pop || !manager) return;
    pop->setName(std::string("upgrade_") + key + "_pop");
    pop->hide_Back_Btn();
    // The stored text marks its line breaks with "|".
    pop->setMessage(vlutils::ReplaceString(manager->getstringDataStr(key), "|", "\n").c_str());
    const engine::Size size = pop->getPopSize();
    PopCallback callback = ok ? PopCallback(ok) : PopCallback();
    if (CCTouchSprite* button = pop->addOkBtnFrame("common/ok.webp", size.width / 2.0f, kMessageOkY, this, callback))
        button->setName(std::string("upgrade_") + key + "_ok");
    if (engine::Scale9Sprite* panel = pop->getPanel()) {
        // With the anchor in the middle, the position set next is where the panel's centre lands,
        // whatever its size.
        panel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        panel->setPosition(kMessageCentre);
    }
    addLayer(pop, true, 0);
}

// --- selection --------------------------------------------------------------------------------

void UpgradeScene::setTowerSelectIndex(int entry) {
    if (entry == towerSelectIndex) return;
    // Stored before the tutorial check and the refresh, because the refresh reads the selection
    // back through selectedEntry and would otherwise draw the old entry.
    towerSelectIndex = entry;
    if (entry == kTutorialBombEntry) checkTutorMode();
    selectUpgradeEntry(towerTab, entry);
}

void UpgradeScene::setSkillSelectIndex(int entry) {
    if (entry == skillSelectIndex) return;
    skillSelectIndex = entry;
    selectUpgradeEntry(skillTab, entry);
}

// Moves the mark to the chosen tier's button and redraws the tab. The refresh runs even when the
// mark cannot be placed, so missing nodes do not leave the texts out of date.
void UpgradeScene::selectUpgradeEntry(UpgradeTab& tab, int entry) {
    const int row = entryRow(tab, entry);
    const int tier = entryTier(tab, entry);
    if (entry >= 0 && entry < tab.entryCount && tab.selectMark && tab.listPanel) {
        if (CCTouchSprite* button = tab.rows[row].tierBtn[tier]) {
            // The button's centre is in its own coordinates and the mark is placed in the list
            // panel's, so the point goes through world space. This holds wherever the button sits
            // in the node tree.
            const engine::Vec2 onScreen = button->convertToWorldSpace(play_scene::centreOf(button));
            tab.selectMark->setPosition(tab.listPanel->convertToNodeSpace(onScreen) +
                                        engine::Vec2(kMarkOffsetX, kMarkOffsetY));
        }
    }
    refreshUpgradeTab(tab);
}

// --- refreshes --------------------------------------------------------------------------------

void UpgradeScene::refreshTowerUI() { refreshUpgradeTab(towerTab); }
void UpgradeScene::refreshSkillUI() { refreshUpgradeTab(skillTab); }
void UpgradeScene::refreshTowerUpInfo() { refreshUpgradeList(towerTab); }
void UpgradeScene::refreshSkillUpInfo() { refreshUpgradeList(skillTab); }
void UpgradeScene::refreshTowerUpDetailInfo() { refreshUpgradeDetail(towerTab); }
void UpgradeScene::refreshSkillUpDetailInfo() { refreshUpgradeDetail(skillTab); }
void UpgradeScene::refreshTowerUpEffect() { refreshUpgradeEffect(towerTab); }
void UpgradeScene::refreshSkillUpEffect() { refreshUpgradeEffect(skillTab); }

void UpgradeScene::refreshUpgradeTab(UpgradeTab& tab) {
    // The list goes first because it may apply an ended upgrade of the selected slot; the detail
    // then describes the level that results.
    refreshUpgradeList(tab);
    refreshUpgradeDetail(tab);
}

// Redraws the levels and tier buttons of all rows, then the buttons and price of the selected
// entry. It is more than drawing: it can apply an ended upgrade and start the completion effect.
// With nothing selected the rows are still updated.
void UpgradeScene::refreshUpgradeList(UpgradeTab& tab) {
    AppManager* manager = appManager();
    if (!manager || !manager->saveData || tab.rowCount == 0) return;
    SaveData& save = *manager->saveData;
    const int entry = selectedEntry(tab);
    // The slot belongs to the row, not to the tier, so selecting another tier of the same row
    // looks at the same running upgrade.
    const int selectedSlot = entry < 0 ? -1 : tab.firstSlot + entryRow(tab, entry);

    // A selected upgrade whose end has passed is applied here and now: the row must not offer a
    // new start while the old one waits to be counted.
    int64_t remaining = 0;
    if (selectedSlot >= 0) {
        // State 0 is idle, 1 running and 2 ended but not yet applied. The state is read again on
        // the next line, after the remaining time was asked for, so that a change to 2 made during
        // that call is acted on in this same pass.
        if (save.getUpgradeState(selectedSlot) == 1) remaining = manager->getUpgradeRamainTime(selectedSlot);
        if (save.getUpgradeState(selectedSlot) == 2) applyFinishedUpgrade(selectedSlot);
    }

    for (int r = 0; r < tab.rowCount; ++r) {
        UpgradeRow& row = tab.rows[r];
        const int slot = tab.firstSlot + r;
        // Read after the step above, so a level that was just applied already shows in its row.
        const int level = upgradeLevel(slot);
        const bool stone = row.tierCount == 1;
        if (row.levelLabel) row.levelLabel->setString(fraction(level, upgradeMaxLevel(slot)));
        for (int t = 0; t < row.tierCount; ++t) {
            if (row.tierLabel[t])
                row.tierLabel[t]->setString(stone ? fraction(level, AppManager::kHeroStoneMaxLevel)
                                                  : fraction(tierProgress(level, t), kLevelsPerTier));
            // Tier t opens once the tiers below it are full: tier 0 from the start, tier 1 at
            // level 5, tier 2 at level 10. The hero stone's one button stays enabled.
            if (row.tierBtn[t]) row.tierBtn[t]->setEnabled(stone || level >= kLevelsPerTier * t);
        }
    }

    if (entry >= 0) {
        const int level = upgradeLevel(selectedSlot);
        // State and level are read afresh here, as applying an ended upgrade may have changed both
        // since the top of the method.
        const bool running = save.getUpgradeState(selectedSlot) == 1;
        const std::optional<int> cost = nextLevelCost(tab, entry, selectedSlot, level);
        // Closed wins over running. With a row at level 5 on its way to 6, selecting tier 0 shows
        // it as complete with a disabled button, while selecting tier 1 shows the time left and
        // the finish-now button. A missing record also closes the entry, so *cost below is read
        // only when there is a value.
        const bool closed = tierComplete(tab, entry, level) || !cost;
        const bool quick = running && !closed;
        setShown(tab.upgradeBtn, !quick);
        if (tab.upgradeBtn) tab.upgradeBtn->setEnabled(!closed);
        setShown(tab.quickBtn, quick);
        setShown(tab.quickTimeLabel, quick);
        // The same order of tests as for the buttons: closed first, then running, so the icon
        // agrees with the button shown.
        const int frame = closed ? kCostFrameMax : running ? kCostFrameRuby : kCostFrameGold;
        if (tab.upgradeCostIcon) tab.upgradeCostIcon->setTileIndex(frame);
        if (tab.quickCostIcon) tab.quickCostIcon->setTileIndex(frame);
        setShown(tab.upgradeCostLabel, !closed);
        if (quick) {
            showRunningUpgrade(tab, selectedSlot, remaining);
        } else if (!closed) {
            const std::string price = std::to_string(*cost);
            if (tab.upgradeCostLabel) tab.upgradeCostLabel->setString(price);
            if (tab.quickCostLabel) tab.quickCostLabel->setString(price);
        }
    }
    // Comes last so that an upgrade applied in this pass can show its effect at once.
    refreshUpgradeEffect(tab);
}

// Fills the panel with what the next level of the selected entry brings. The branches choose two
// text keys, an icon, and, where the gain is a number, a percentage with an arrow; the end of the
// method turns these into labels.
void UpgradeScene::refreshUpgradeDetail(UpgradeTab& tab) {
    const int entry = selectedEntry(tab);
    const GameRawData* data = tables();
    if (entry < 0 || !tab.infoTitle) return;
    const int row = entryRow(tab, entry);
    const int slot = tab.firstSlot + row;
    const int level = upgradeLevel(slot);
    tab.infoTitle->setString(keyText(numbered(tab.towers ? "up_tower_main_%d" : "up_skill_main_%d", row)));
    // Both layers are hidden first and one is shown again below, so switching between the hero
    // stone and another entry leaves no layer of the previous one.
    setShown(tab.infoStatLayer, false);
    setShown(tab.infoCostLayer, false);

    std::string descKey;
    std::string valueKey;
    std::optional<double> value;  // none: no value and no arrow
    int arrowFrame = kArrowUp;
    if (isHeroStone(tab, entry)) {
        setShown(tab.infoCostLayer, true);
        const TowerHeroStoneRemoveLvUpData* stone = data ? data->heroTowerStoneRemoveLvUpData : nullptr;
        if (level >= AppManager::kHeroStoneMaxLevel || !stone) {
            setShown(tab.infoCostIcon, false);
            descKey = valueKey = "blank";
        } else {
            // The record says for each level what it improves: 0 reads stone_cost and 1 reads
            // stone_time. The branch above has ruled out the highest level, so level + 1 is still
            // a level of the stone.
            const int g = static_cast<int>(stone->lv_up_index[level + 1]);
            const bool known = g >= 0 && g < 2;
            setShown(tab.infoCostIcon, true);
            if (tab.infoCostIcon) tab.infoCostIcon->setTileIndex(known ? g : 0);
            descKey = numbered("lvup_hero_item_desc_%d", g);
            valueKey = numbered("lvup_hero_item_pop_%d", g);
            const float* m = g == 1 ? stone->stone_time : g == 0 ? stone->stone_cost : nullptr;
            // The tables hold fractions and the panel shows the step between two levels in
            // percent: 0.90 falling to 0.85 gives -5.
            value = m ? 100.0 * (static_cast<double>(m[level + 1]) - static_cast<double>(m[level])) : 0.0;
            arrowFrame = kArrowDown;
        }
    } else {
        setShown(tab.infoStatLayer, true);
        setShown(tab.infoStatIcon, true);
        const int tier = entryTier(tab, entry);
        const int progress = tierProgress(level, tier);
        // The fifth level of a tier has texts of its own, chosen by entry number and shown without
        // a value or arrow. They appear from progress 4, when that level is next, and stay once
        // the tier is complete. The icon tiles follow the first three, so entry 0 uses tile 3.
        if (progress >= kLevelsPerTier - 1) {
            if (tab.infoStatIcon) tab.infoStatIcon->setTileIndex(entry + kStatCount);
            descKey = numbered(tab.towers ? "tower_basic_lvup_desc%d" : "skill_lvup_desc%d", entry);
            valueKey = numbered(tab.towers ? "tower_basic_lvup_pop%d" : "skill_lvup_pop%d", entry);
        } else if (tab.towers) {
            // progress 0-3: the next level is level + 1, at most 14, inside the record's arrays.
            const TowerBasicLvUpData* record = data ? data->getTowerLvUpData(kFamilyRecords[row]) : nullptr;
            // Which stat the next level raises: 0 attack, 1 range, 2 speed. A missing record gives
            // -1, which known filters out before it can be used as a tile index or to pick an
            // array.
            const int g = record ? record->lv_up_index[level + 1] : -1;
            const bool known = g >= 0 && g < kStatCount;
            if (tab.infoStatIcon) tab.infoStatIcon->setTileIndex(known ? g : 0);
            descKey = "lvup_tower_item_desc" + std::to_string(row) + "_" + std::to_string(g);
            valueKey = numbered("lvup_tower_item_pop_%d", g);
            const float* stat = !known ? nullptr
                                : g == 0 ? record->lv_up_attack
                                : g == 1 ? record->lv_up_range
                                         : record->lv_up_speed;
            value = stat ? 100.0 * (static_cast<double>(stat[level + 1]) - static_cast<double>(stat[level])) : 0.0;
        } else {
            const HeroSkillData* record = data ? data->getHeroSkillData(kSkillRecords[row]) : nullptr;
            // Tiles 0 to 2 are shared between the tabs: the tower branch picks them by stat, this
            // one by skill row.
            if (tab.infoStatIcon) tab.infoStatIcon->setTileIndex(row);
            descKey = numbered("lvup_skill_item_desc_%d", row);
            valueKey = numbered("lvup_skill_item_pop_%d", row);
            value = record ? 100.0 * (static_cast<double>(record->skill_up[level + 1]) -
                                      static_cast<double>(record->skill_up[level]))
                           : 0.0;
        }
    }

    std::string valueText;
    if (value) {
        char text[48];
        // Decreases keep one decimal and increases are rounded to whole percents: -2.5 becomes
        // "-2.5%" and 12.4 becomes "12%".
        std::snprintf(text, sizeof text, *value < 0.0 ? "%.1f%%" : "%.0f%%", *value);
        valueText = text;
    }
    if (tab.infoDescLabel) tab.infoDescLabel->setString(keyText(descKey));
    if (tab.infoValueLabel) tab.infoValueLabel->setString(keyText(valueKey) + " " + valueText);
    if (tab.infoArrow) {
        tab.infoArrow->setVisible(value.has_value());
        tab.infoArrow->setTileIndex(arrowFrame);
        if (tab.infoValueLabel) {
            // Measured after the label has its new text, since the width depends on it. Half the
            // width reaches the right edge of a centred label: at x 300 with a label 80 wide and
            // an arrow 20 wide, the arrow goes to 360.
            const float x = tab.infoValueLabel->getPositionX() + tab.infoValueLabel->getContentSize().width / 2.0f +
                            tab.infoArrow->getContentSize().width;
            tab.infoArrow->setPositionX(x);
        }
    }
}

// Plays the completion effect for each flagged row of the tab on view. setUpgradeEndShow raises
// the flag and this method lowers it, so repeated refreshes do not play one completion twice.
void UpgradeScene::refreshUpgradeEffect(UpgradeTab& tab) {
    AppManager* manager = appManager();
    // Played where the player sees it: a hidden tab keeps its ended upgrades' flags until shown.
    const int shownTab = tab.towers ? UPGRADE_TAP_TOWER : UPGRADE_TAP_SKILL;
    if (!manager || tapIndex != shownTab) return;
    for (int r = 0; r < tab.rowCount; ++r) {
        const int slot = tab.firstSlot + r;
        if (!manager->getUpgradeEndShow(slot)) continue;
        // Lowered before the icon is looked up, so a row without an icon drops its effect instead
        // of being tried again at every refresh.
        manager->setUpgradeEndShow(slot, false);
        engine::Node* icon = tab.rows[r].icon;
        if (!icon) continue;
        // This is the level after the upgrade, so a tier's own levels are 1-5, 6-10 and 11-15.
        // Level 5 belongs to tier 0 and level 6 to tier 1, hence the limits of 6 and 11 below.
        const int level = upgradeLevel(slot);
        // The tier just finished.
        const int tier = level >= 11 ? 2 : level >= 6 ? 1 : 0;
        engine::RefVector<engine::SpriteFrame> frames = manager->getAnimation("upgrade/upgrade_effec%02d.webp",
                                                                              kEffectFrames, 0);
        // Without frames a bare sprite is made, because front() must not be called on an empty
        // list.
        engine::Sprite* effect = frames.empty() ? engine::Sprite::create()
                                                : engine::Sprite::createWithSpriteFrame(frames.front());
        engine::Animation* animation = engine::Animation::createWithSpriteFrames(frames, kEffectSeconds);
        if (!effect || !animation) continue;
        effect->setName("upgrade_effect");
        effect->setPosition(engine::Vec2(kTierX, kTierY0 + kEffectStep * static_cast<float>(tier)));
        icon->addChild(effect);
        // The ten frames take one second together; then the call passes the sprite to
        // removeObject, so effects do not pile up on the icon.
        effect->runAction(engine::Sequence::create(engine::Animate::create(animation),
                                                   engine::CallFuncN::create(this, &UpgradeScene::removeObject)));
    }
}

void UpgradeScene::removeObject(engine::Node* node) {
    if (!node) return;
    node->stopAllActions();
    node->removeFromParentAndCleanup(true);
}

// --- upgrade and finish-now ----------------------------------------------------------------------

bool UpgradeScene::clickUpgrade(UpgradeTab& tab) {
    // One button press means different things by slot state: an ended upgrade is applied, a
    // running one is finished for rubies, an idle slot starts a new one. The touch counts as
    // handled in all cases, even when nothing could be done.
    AppManager* manager = appManager();
    const int entry = selectedEntry(tab);
    if (!manager || !manager->saveData || entry < 0) return true;
    SaveData& save = *manager->saveData;
    const int slot = tab.firstSlot + entryRow(tab, entry);
    // Asked for before the state is read, as in refreshUpgradeList, so a state changed by this
    // call is the one acted on below.
    const int64_t remaining = manager->getUpgradeRamainTime(slot);
    const int state = save.getUpgradeState(slot);
    if (state == 2) {
        // Ended before the timer applied it: applied now, nothing charged.
        applyFinishedUpgrade(slot);
        refreshUI();
        return true;
    }
    const int level = upgradeLevel(slot);
    if (state == 1) finishUpgradeNow(tab, entry, slot, level, remaining);
    else if (state == 0) startUpgrade(tab, entry, slot, level);
    return true;
}

// Finishes the running upgrade for a ruby price worked out from the time left. The caller has
// already checked the manager, the save data and that the state is 1; level is the level before
// the upgrade.
void UpgradeScene::finishUpgradeNow(UpgradeTab& tab, int entry, int slot, int level, int64_t remainingMs) {
    // The timer applies it in a moment.
    if (remainingMs <= kQuickRefusedMs) return;
    AppManager* manager = appManager();
    SaveData& save = *manager->saveData;
    VarList* vars = VarList::getInstance();
    const int price = vars ? vars->getTowerHeroSkillUpQuickRuby(remainingMs) : 0;
    const int rubies = static_cast<int>(save.getAppData(SaveData::kWallet, 1));
    // Tested before anything is changed, so a refusal leaves the level, the slot and the wallet as
    // they were. An exact match is enough to pay.
    if (rubies < price) {
        showUpgradeMessage("noruby", &UpgradeScene::noRubyEnd);
        return;
    }
    playSound("UPGRADE_QUICTSTART");
    setUpgradeLevel(slot, level + 1);
    manager->setUpgradeEndShow(slot, true);
    // The slot goes back to idle together with the new level. Left at 1, it would still count as
    // running and the same upgrade could be finished again for a further level.
    save.setUpgradeState(slot, 0);
    save.setUpgradeEndTime(slot, 0);
    save.setAppData(SaveData::kWallet, 1, static_cast<float>(rubies - price));
    saveAndSync(manager);
    // The next tier has just opened: it becomes the selection (not for the hero stone's one entry).
    const bool opensTier = (level == kLevelsPerTier - 1 || level == 2 * kLevelsPerTier - 1) &&
                           !isHeroStone(tab, entry) && entryTier(tab, entry) + 1 < kTiersPerRow;
    // The test uses the old level: finishing from 4 reaches 5 and opens tier 1, from 9 reaches 10
    // and opens tier 2, and from 14 opens nothing. The check on the entry's tier keeps entry + 1
    // inside the same row, as the entry after a row's last tier belongs to the next row.
    if (opensTier) {
        if (tab.towers) setTowerSelectIndex(entry + 1);
        else setSkillSelectIndex(entry + 1);
    }
    // Needed even after a selection change, since the setters redraw just their own tab and do
    // nothing when the selection stays the same.
    refreshUI();
    checkTutorMode();
    // Uses the entry that was paid for, not the one selected since; entry is a copy and does not
    // follow the selection.
    sendSpend(itemName(tab, entry, true, level + 1), "ruby", price);
}

// Starts a timed upgrade on an idle slot for gold. The caller has checked the manager, the save
// data and the state. The level itself does not rise here, but when the upgrade ends or is
// finished with rubies.
void UpgradeScene::startUpgrade(UpgradeTab& tab, int entry, int slot, int level) {
    AppManager* manager = appManager();
    SaveData& save = *manager->saveData;
    const std::optional<int> cost = nextLevelCost(tab, entry, slot, level);
    // A complete tier shows a disabled button; a tap that reaches it anyway starts nothing.
    if (!cost || tierComplete(tab, entry, level)) return;
    const int gold = static_cast<int>(save.getAppData(SaveData::kWallet, 2));
    // As with rubies, the refusal comes before the first change, so neither the wallet nor the
    // counter moves.
    if (gold < *cost) {
        showUpgradeMessage("nogold", &UpgradeScene::noGoldEnd);
        return;
    }
    playSound("TOWER_BUILD_BASEBUILD_UPGRADE_START");
    // Paid and counted before the start, whose save carries all three.
    const int counter = static_cast<int>(save.getAppData(kUpgradeCounterMain, kUpgradeCounterSub)) + 1;
    save.setAppData(SaveData::kWallet, 2, static_cast<float>(gold - *cost));
    save.setAppData(kUpgradeCounterMain, kUpgradeCounterSub, static_cast<float>(counter));
    // Takes the current level, not the one being worked towards.
    manager->setUpgradeTime(slot, level);
    // The message goes out at the 100th start and again at each later one, with the current count
    // as its subvalue.
    if (counter > kAchievementAfter) {
        Json::Value command(Json::objectValue);
        command["cmd"] = "unlockachivement";
        command["value"] = "achievement_10_100upgrade";
        command["subvalue"] = counter;
        ::vlPlayGameMessage(command);
    }
    refreshUI();
    checkTutorMode();
    // Reported after the start has been saved, under the level being worked towards: from level 0,
    // the first tower row gives "tower_up_archer_lv1".
    sendSpend(itemName(tab, entry, false, level + 1), "gold", *cost);
}
