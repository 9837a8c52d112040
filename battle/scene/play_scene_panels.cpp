// The HUD's pop-ups (mana refill, monster book, tower-open) and the selected-target panels.

#include "battle/scene/play_scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "app/app_manager.h"
#include "app/game_definitions.h"
#include "app/save_data.h"
#include "app/var_list.h"
#include "battle/rules/game_data.h"
#include "battle/rules/stage_data.h"
#include "battle/rules/stage_solver.h"
#include "battle/scene/play_scene_helpers.h"
#include "battle/scene/tower_construct_pop.h"
#include "battle/units/enemy.h"
#include "battle/units/tower.h"
#include "gamedata/enemy_data.h"
#include "gamedata/enemy_sprite_data.h"
#include "gamedata/game_raw_data.h"
#include "gamedata/tower_data.h"
#include "kit/cc_tiled_sprite.h"
#include "kit/cc_touch_sprite.h"
#include "platform/engine/actions_instant.h"
#include "platform/engine/actions_interval.h"
#include "platform/engine/label.h"
#include "platform/engine/node.h"
#include "platform/engine/sprite.h"
#include "scenes/shop_scene.h"

using play_scene::appManager;
using play_scene::addSprite;
using play_scene::playClick;
using play_scene::answerBeforeRelease;
using play_scene::isBattleMode;

namespace {

// Heights of the shown entries, top first where two are shown, by their count.
constexpr float kTowerOpenHeights[4][4] = {
    {323.0f}, {400.0f, 240.0f}, {239.0f, 325.0f, 406.0f}, {195.0f, 280.0f, 365.0f, 450.0f}};
// Bounds both the collected kinds and the lookup in kTowerOpenHeights, whose rows stand for counts
// of one to four. Raising it needs a further row and column there.
constexpr int kTowerOpenMaxShown = 4;
// Bits 0 to 19 of firstOpenBits are looked at for the tower-open pop-up; a higher bit adds no
// entry to it.
constexpr int kBasicTowerKinds = 20;

// Refills past the fourth of a battle all cost what the fourth does.
constexpr int kManaRefillLastPriceRow = 4;
// Side of the square that showPortrait fits portraits into on the two selected-target panels.
constexpr float kPortraitHolderSize = 50.0f;
// The refill pop-up's small currency icons and the swell of the one paid.
constexpr float kCurrencyIconScale = 0.4f;
// Seconds for the swell and again for the settling, so the whole pulse takes twice this.
constexpr float kCurrencyPulseTime = 0.35f;
constexpr int kStatisticManaRefills = 14;
constexpr int kAchievementManaRefills = 10;
// The shop's tabs.
constexpr int kShopRubyTab = 0;
constexpr int kShopGoldTab = 1;
// Measured inside the mana gauge and shared by the opening button and the buying one, so the
// second appears exactly where the first was tapped.
const engine::Vec2 kManaButtonPosition(37.0f, 45.0f);
// One place serves both the enemy and the tower panel, because showing either hides the other.
const engine::Vec2 kInfoPanelPosition(638.0f, 44.0f);

// Text anchored here keeps its left edge in place and grows to the right, beside its icon.
const engine::Vec2 kAnchorLeftMiddle(0.0f, 0.5f);
// Balances anchored here keep their last digit in place and grow to the left as they gain digits.
const engine::Vec2 kAnchorRightMiddle(1.0f, 0.5f);

// The sprite of that frame, or an empty node when the cache lacks it: the pop-ups and panels
// keep their place, children and visibility without their image.
engine::Node* spriteOrNode(const char* frameName) {
    // The fallback node is what lets callers position the result and add children to it without a
    // null check.
    if (engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(frameName)) return sprite;
    return engine::Node::create();
}

// Returns null when the label cannot be made, so callers that keep the result test it before each
// use. With no parent the label comes back unattached, and its anchor and position are left alone.
engine::Label* addBMFontLabel(engine::Node* parent, const char* font, const std::string& text, engine::Vec2 position,
                              engine::Vec2 anchor = engine::Vec2(0.5f, 0.5f)) {
    engine::Label* label = engine::Label::createWithBMFont(font, text);
    if (!label || !parent) return label;
    label->setAnchorPoint(anchor);
    label->setPosition(position);
    parent->addChild(label);
    return label;
}

// The system-font counterpart of addBMFontLabel, with the same handling of a null label or parent.
// The box and the two alignments matter for text laid out in a fixed area, such as the monster
// book's description of 300 by 130.
engine::Label* addSystemLabel(engine::Node* parent, const std::string& text, float size, engine::Vec2 position,
                              engine::Vec2 anchor = engine::Vec2(0.5f, 0.5f), engine::Size box = engine::Size(),
                              engine::TextHAlignment align = engine::TextHAlignment::LEFT,
                              engine::TextVAlignment verticalAlign = engine::TextVAlignment::TOP) {
    engine::Label* label = engine::Label::createWithSystemFont(text, "", size, box, align, verticalAlign);
    if (!label || !parent) return label;
    label->setAnchorPoint(anchor);
    label->setPosition(position);
    parent->addChild(label);
    return label;
}

// A holder of a portrait, the given size; the blank frame when the cache has it.
engine::Node* addPortraitHolder(engine::Node* parent, engine::Vec2 position, float size) {
    // The frame's own size does not matter, since the next line overrides it. That size is the box
    // showPortrait later measures against.
    engine::Node* holder = spriteOrNode("common/blank.webp");
    holder->setContentSize(engine::Size(size, size));
    holder->setPosition(position);
    if (parent) parent->addChild(holder);
    return holder;
}

// The holder's portrait replaced by that frame, centred and scaled down to fit; an empty name or
// a frame the cache lacks leaves the holder empty.
void showPortrait(engine::Node* holder, const std::string& frameName) {
    if (!holder) return;
    // The old portrait goes before the new name is examined, so an empty name or an unknown frame
    // cannot leave the previous target's picture on the panel.
    holder->removeAllChildrenWithCleanup(true);
    if (frameName.empty()) return;
    engine::Sprite* portrait = engine::Sprite::createWithSpriteFrameName(frameName);
    if (!portrait) return;
    const engine::Size box = holder->getContentSize();
    const engine::Size size = portrait->getContentSize();
    // Guards the two divisions below: a frame without width or height is added unscaled.
    if (size.width > 0.0f && size.height > 0.0f) {
        // The smaller ratio makes both sides fit and keeps the proportions. A portrait of 100 by
        // 80 in a box of 50 by 50 gives 0.5 and 0.625, so 0.5 is taken and it is drawn at 50 by
        // 40.
        const float scale = std::min(box.width / size.width, box.height / size.height);
        // Small portraits keep their own size; nothing is enlarged to fill the box.
        if (scale < 1.0f) portrait->setScale(scale);
    }
    // A child's position counts from the holder's lower left corner, so half the box is its
    // centre.
    portrait->setPosition(engine::Vec2(box.width / 2.0f, box.height / 2.0f));
    holder->addChild(portrait);
}

// The order of the frames is a contract with the data: enemy_defense_name is used directly as the
// tile index, and index 0, the blank, also stands for an enemy without data. A new kind of defence
// has to be added at its own index, here and in the monster book's text tiles. The closing nullptr
// ends the argument list.
CCTiledSprite* makeDefenceIcons() {
    return CCTiledSprite::createWithSpriteFrameName("common/blank.webp", "common/icon_light.webp",
                                                    "common/icon_medium.webp", "common/icon_heavy.webp",
                                                    "common/icon_magic.webp", "common/icon_full.webp",
                                                    "common/icon_boss.webp", nullptr);
}

std::string formatInt(int value) { return std::to_string(value); }

// A value of the data files as a whole number for a label, truncated as a cast would; a value
// past the int range (a damaged table) stops at its end, NaN gives 0.
int truncatedInt(double value) {
    // NaN has to leave before the clamp: its comparisons with NaN are all false, so the NaN would
    // come through and reach a cast whose result the language does not define.
    if (std::isnan(value)) return 0;
    // A double holds both int limits exactly, so the clamped value can be cast without overflow.
    // 3.9 gives 3, -3.9 gives -3, and 1e12 gives 2147483647.
    return static_cast<int>(std::clamp(value, static_cast<double>(std::numeric_limits<int>::min()),
                                       static_cast<double>(std::numeric_limits<int>::max())));
}

// The enemy kind's hit points at the battle's wave HP rate.
int scaledHitPoints(const Enemy* enemy, float waveHpRate) {
    if (!enemy || !enemy->enemyData) return 0;
    const float hp = static_cast<float>(enemy->enemyData->enemy_hp);
    // The rate is an addition to the base, not a factor: 200 hit points at a rate of 0.25 give
    // 250, and a rate of 0 leaves the base as it is. changeMonsterInfo uses the same formula, so
    // the book and the target panel agree.
    return truncatedInt(hp + hp * waveHpRate);
}

}  // namespace

// Opens the shared pop-up container on one of its two layers: 0 is the monster book, 1 the
// tower-open list. Both are hidden first, so one never shows through the other. Any other number,
// or a layer that does not exist, hides the container and returns before the battle is touched.
// Filling the layer is left to the caller; hidePopLayer is the counterpart.
void PlayScene::showPopLayer(int which) {
    if (!popLayer) return;
    popLayer->setVisible(true);
    if (monPediaLayer) monPediaLayer->setVisible(false);
    if (towerOpenLayer) towerOpenLayer->setVisible(false);
    if (which == 0 && monPediaLayer) {
        monPediaLayer->setVisible(true);
    } else if (which == 1 && towerOpenLayer) {
        towerOpenLayer->setVisible(true);
    } else {
        popLayer->setVisible(false);
        return;
    }
    GameData* game = stageSolver ? stageSolver->gameData : nullptr;
    if (AppManager* manager = appManager()) manager->messageHold = true;
    if (stageSolver) stageSolver->pauseGame();
    // A second pop-up over the first keeps the state saved by the first.
    if (game && game->state != GameData::State_Paused) {
        // savedState may be written only while the battle is not yet paused; otherwise it would
        // hold State_Paused, and hidePopLayer would restore the pause instead of the running
        // state. popPaused records that this pause belongs to the pop-up.
        game->savedState = game->state;
        game->state = GameData::State_Paused;
        popPaused = true;
    }
    if (getKeyboardListener()) getKeyboardListener()->setEnabled(true);
}

// Can be called again without harm: once popPaused is cleared, a further call merely hides the
// container. hideMonPediaPop relies on this, as it gets here twice, directly and through
// refreshEnemyPediaInfo.
void PlayScene::hidePopLayer() {
    if (popLayer) popLayer->setVisible(false);
    // Only the pause this pop-up made is undone: a battle paused by the pause pop-up stays so.
    if (!popPaused) return;
    popPaused = false;
    // In tutorial mode 0, steps 10, 12 and 13 keep the solver from being resumed here. The saved
    // state and the message flag are restored all the same.
    const bool tutorHolds = tutorRunning && tutorMode == 0 && (tutorStep == 10 || tutorStep == 12 || tutorStep == 13);
    if (stageSolver && !tutorHolds) stageSolver->resumeGame();
    GameData* game = stageSolver ? stageSolver->gameData : nullptr;
    // If something else has moved the state on from State_Paused in the meantime, that newer state
    // stays.
    if (game && game->state == GameData::State_Paused) game->state = game->savedState;
    if (AppManager* manager = appManager()) manager->messageHold = false;
}

// With no bit set in firstOpenBits there is nothing to announce and the battle is not interrupted.
// Otherwise the contents are built first and then shown.
void PlayScene::checkTowerOpenPop() {
    if (!stageSolver || stageSolver->firstOpenBits == 0) return;
    createTowerOpenPop();
    showTowerOpenPop();
}

// Builds the list afresh for the current firstOpenBits. It adds to towerOpenLayer without clearing
// it, so it depends on hideTowerOpenPop having emptied the layer after the previous showing.
void PlayScene::createTowerOpenPop() {
    if (!towerOpenLayer || !stageSolver) return;
    engine::Sprite* panel = engine::Sprite::createWithSpriteFrameName("common/popup.webp");
    if (panel) {
        panel->setPosition(engine::Vec2(640.0f, 360.0f));
        towerOpenLayer->addChild(panel);
        const float panelWidth = panel->getContentSize().width;
        if (engine::Sprite* box = engine::Sprite::createWithSpriteFrameName("common/contentsbox2.webp")) {
            box->setPosition(engine::Vec2(panelWidth / 2.0f, 351.0f));
            panel->addChild(box);
        }
        if (engine::Sprite* subtitle = engine::Sprite::createWithSpriteFrameName("common/subtitle.webp")) {
            subtitle->setPosition(engine::Vec2(204.0f, 540.0f));
            panel->addChild(subtitle);
            if (engine::Sprite* unlock = engine::Sprite::createWithSpriteFrameName("common/unlock.webp")) {
                unlock->setPosition(engine::Vec2(65.0f, 37.0f));
                subtitle->addChild(unlock);
            }
            if (engine::Sprite* title = engine::Sprite::createWithSpriteFrameName("game/opentower.webp")) {
                title->setPosition(engine::Vec2(173.0f, 37.0f));
                subtitle->addChild(title);
            }
        }
        if (CCTouchSprite* close = CCTouchSprite::createWithSpriteFrameName("common/close.webp", nullptr, nullptr, this,
                                                                            &PlayScene::onClick_TowerOpenPopClose)) {
            close->setPosition(engine::Vec2(392.0f, 570.0f));
            panel->addChild(close);
        }
        if (CCTouchSprite* ok = CCTouchSprite::createWithSpriteFrameName("common/button_ok.webp", nullptr, nullptr, this,
                                                                         &PlayScene::onClick_TowerOpenPopOk)) {
            ok->setPosition(engine::Vec2(204.0f, 78.0f));
            panel->addChild(ok);
        }
    }

    // Collects the kinds in ascending order and stops at four, the most the panel has heights for.
    // Bits 0, 2 and 5 set give kinds 0, 2 and 5; with six bits set, the lowest four are listed.
    std::vector<int> kinds;
    for (int kind = 0; kind < kBasicTowerKinds && static_cast<int>(kinds.size()) < kTowerOpenMaxShown; ++kind) {
        if (stageSolver->firstOpenBits & (1u << kind)) kinds.push_back(kind);
    }
    AppManager* manager = appManager();
    const int shown = static_cast<int>(kinds.size());
    // The entries lie on the panel, beside its title, like the monster book's contents.
    engine::Node* entries = panel ? static_cast<engine::Node*>(panel) : towerOpenLayer;
    // With no kind collected the loop does not run, so the row shown - 1 is never read as -1.
    for (int n = 0; n < shown; ++n) {
        const int kind = kinds[static_cast<size_t>(n)];
        // The count picks the row and the entry's index the column. Three kinds use row 2 and
        // stand at 239, 325 and 406, from the bottom up; two kinds use row 1 and stand at 400 and
        // 240.
        const float y = kTowerOpenHeights[shown - 1][n];
        if (engine::Sprite* picture = engine::Sprite::createWithSpriteFrameName(g_towerImages[kind])) {
            picture->setScale(0.75f);
            picture->setPosition(engine::Vec2(110.0f, y));
            // Pictures are tagged from 2020 and names from 3020, so with at most four entries the
            // two ranges stay apart.
            entries->addChild(picture, 0, 2020 + n);
        }
        char key[32];
        // The longest key, with a two-digit kind, has 19 characters and fits the buffer with its
        // terminator. Without a manager the name is empty and the picture stands alone.
        std::snprintf(key, sizeof key, "tower_basic_name_%d", kind);
        const std::string name = manager ? manager->getstringDataStr(key) : std::string();
        if (engine::Label* label = engine::Label::createWithSystemFont(name, "", 22.0f)) {
            label->setColor(engine::Color3B(0, 0, 0));
            label->setPosition(engine::Vec2(250.0f, y));
            entries->addChild(label, 0, 3020 + n);
        }
    }
}

void PlayScene::hideTowerOpenPop() {
    hidePopLayer();
    // The contents are thrown away rather than kept, because createTowerOpenPop builds a new set
    // the next time and would otherwise stack it on the old one.
    if (towerOpenLayer) towerOpenLayer->removeAllChildrenWithCleanup(true);
}

bool PlayScene::onClick_TowerOpenPopClose(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag,
                                          bool inside) {
    (void)sender;
    (void)touch;
    (void)tag;
    // When answerBeforeRelease supplies an answer, that is the result for this event and nothing
    // else happens. The click takes effect only when it supplies none; the other click handlers
    // here follow the same pattern.
    if (const auto answer = answerBeforeRelease(this, id, inside)) return *answer;
    playClick();
    hideTowerOpenPop();
    return true;
}

bool PlayScene::onClick_TowerOpenPopOk(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag,
                                       bool inside) {
    // There is nothing to confirm, so OK is the same as closing, including the sound and the early
    // answer.
    return onClick_TowerOpenPopClose(sender, touch, id, tag, inside);
}

// --- mana refill ---------------------------------------------------------------------------------

void PlayScene::buildManaButtons() {
    // Builds the two mana buttons, one on top of the other, and the price pop-up. All are made at
    // once and kept; afterwards showManaRefillPop and hideManaRefillPop merely switch which of
    // them are visible.
    manaButton = CCTouchSprite::createWithSpriteFrameName("game/mana.webp", nullptr, nullptr, this,
                                                          &PlayScene::OnClick_manaRefill_PopOpen);
    if (manaButton) {
        manaButton->setSelectedImageAutoCreate();
        manaButton->setName("mana");
        manaButton->setPosition(kManaButtonPosition);
        manaPlusMark = addSprite(manaButton, "game/mana_plus.webp", engine::Vec2(32.0f, 30.0f));
        if (manaGauge) manaGauge->addChild(manaButton);
    }
    // Pressing this one pays, while the button below it only opens the pop-up. A purchase
    // therefore takes two taps on the same spot.
    manaBuyButton = CCTouchSprite::createWithSpriteFrameName("game/mana_buy.webp", nullptr, nullptr, this,
                                                             &PlayScene::OnClick_manaRefill);
    if (manaBuyButton) {
        manaBuyButton->setSelectedImageAutoCreate();
        manaBuyButton->setName("mana_buy");
        manaBuyButton->setPosition(kManaButtonPosition);
        if (manaGauge) manaGauge->addChild(manaBuyButton);
    }

    // Never null, thanks to spriteOrNode, so the children below are added to it without a check.
    manaRefillPop = spriteOrNode("game/mana_cost.webp");
    manaRefillPop->setPosition(engine::Vec2(228.0f, 133.0f));
    manaRefillPop->setVisible(false);
    if (hudLayer) hudLayer->addChild(manaRefillPop);
    if (CCTouchSprite* close = CCTouchSprite::createWithSpriteFrameName("common/close.webp", nullptr, nullptr, this,
                                                                        &PlayScene::OnClick_manaRefillClose)) {
        close->setSelectedImageAutoCreate();
        close->setScale(0.7f);
        close->setPosition(engine::Vec2(227.0f, 133.0f));
        manaRefillPop->addChild(close);
    }
    // Coin first, ruby second: changeManaRefillCondition uses the currency number from the price
    // table, 0 or 1, as the tile index.
    manaRefillPriceIcon = CCTiledSprite::createWithSpriteFrameName("common/icon_coin.webp", "common/icon_ruby.webp",
                                                                   nullptr);
    if (manaRefillPriceIcon) {
        manaRefillPriceIcon->setScale(0.7f);
        manaRefillPriceIcon->setPosition(engine::Vec2(79.0f, 34.0f));
        manaRefillPop->addChild(manaRefillPriceIcon);
    }
    manaRefillPriceLabel = addBMFontLabel(manaRefillPop, "fonts/num6.fnt", "0", engine::Vec2(149.0f, 34.0f));
    // The scale here has to equal kCurrencyIconScale, to which playPaidCurrencyPulse returns the
    // icon; otherwise the first payment would change its resting size.
    manaRefillRubyIcon = addSprite(manaRefillPop, "common/icon_ruby.webp", engine::Vec2(26.0f, 108.0f), 0.4f);
    manaRefillCoinIcon = addSprite(manaRefillPop, "common/icon_coin.webp", engine::Vec2(127.0f, 108.0f), 0.4f);
    AppManager* manager = appManager();
    // In group 0 of the save data, slot 1 holds the rubies and slot 2 the gold. Without a manager
    // both labels start at 0.
    const int rubies = manager ? static_cast<int>(manager->saveData->getAppData(0, 1)) : 0;
    const int gold = manager ? static_cast<int>(manager->saveData->getAppData(0, 2)) : 0;
    manaRefillRubyLabel =
        addBMFontLabel(manaRefillPop, "fonts/num5.fnt", formatInt(rubies), engine::Vec2(99.0f, 109.0f), kAnchorRightMiddle);
    manaRefillGoldLabel =
        addBMFontLabel(manaRefillPop, "fonts/num5.fnt", formatInt(gold), engine::Vec2(203.0f, 109.0f), kAnchorRightMiddle);

    changeManaRefillCondition();
    // Sets the starting visibility: the opening button shown, the pop-up and the buying button
    // hidden.
    hideManaRefillPop();
}

// Puts the next refill's currency and price on the pop-up, from the battle's refill count.
void PlayScene::changeManaRefillCondition() {
    const int refills = stageSolver ? stageSolver->manaRefillCount : 0;
    // The count picks the price row and is held between 0 and 4: a count of 2 reads row 2, a count
    // of 7 reads row 4. Without a solver row 0 is used.
    const int row = std::clamp(refills, 0, kManaRefillLastPriceRow);
    VarList* vars = VarList::getInstance();
    if (!vars) return;
    // The first argument selects the column: 0 is the currency, 1 the price.
    const int currency = vars->getMana_RefillKindAndPrice(0, row);
    // Only two currencies have a tile. With any other value the icon and the price both stay as
    // they were, so they never show a mix of two rows.
    if (currency != 0 && currency != 1) return;
    if (manaRefillPriceIcon) manaRefillPriceIcon->setTileIndex(currency);
    if (manaRefillPriceLabel) manaRefillPriceLabel->setString(formatInt(vars->getMana_RefillKindAndPrice(1, row)));
}

void PlayScene::showManaRefillPop() {
    if (manaButton) manaButton->setVisible(false);
    if (manaRefillPop) manaRefillPop->setVisible(true);
    if (manaBuyButton) {
        // The position is copied at each opening, so the buying button still covers the opening
        // one if that has been moved since it was built.
        if (manaButton) manaBuyButton->setPosition(manaButton->getPosition());
        manaBuyButton->setVisible(true);
    }
}

void PlayScene::hideManaRefillPop() {
    // showManaRefillPop does not set a price itself. Updating it on closing means that the next
    // opening already shows what the following refill costs.
    changeManaRefillCondition();
    if (manaButton) manaButton->setVisible(true);
    if (manaRefillPop) manaRefillPop->setVisible(false);
    if (manaBuyButton) manaBuyButton->setVisible(false);
}

bool PlayScene::OnClick_manaRefill_PopOpen(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag,
                                           bool inside) {
    (void)sender;
    (void)touch;
    (void)tag;
    // Mana is bought only once the battle runs.
    if (!stageSolver || !stageSolver->waveStarted) return false;
    if (const auto answer = answerBeforeRelease(this, id, inside)) return *answer;
    playClick();
    AppManager* manager = appManager();
    // Slot 1 of group 1 holds the full amount of mana. When the stage data is absent, the current
    // mana is taken to equal it, which leads to the branch for a full gauge and keeps the pop-up
    // shut.
    const float maxMana = manager ? manager->saveData->getAppData(1, 1) : 0.0f;
    const float mana = stageSolver->stageData ? stageSolver->stageData->getMana() : maxMana;
    if (mana != maxMana) {
        showManaRefillPop();
        // Brings the HUD up to date at the moment the pop-up appears.
        refreshUI();
    } else {
        hideManaRefillPop();
    }
    return true;
}

bool PlayScene::OnClick_manaRefill(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag,
                                   bool inside) {
    (void)sender;
    (void)touch;
    (void)tag;
    // The same condition as for opening, tested again because this button has its own handler.
    if (!stageSolver || !stageSolver->waveStarted) return false;
    if (const auto answer = answerBeforeRelease(this, id, inside)) return *answer;
    AppManager* manager = appManager();
    const float maxMana = manager ? manager->saveData->getAppData(1, 1) : 0.0f;
    const float mana = stageSolver->stageData ? stageSolver->stageData->getMana() : maxMana;
    // Opening this pop-up does not pause the battle, so the mana can have changed since. If it is
    // full by now, the pop-up closes before manaFullFill is reached and nothing is paid.
    if (mana == maxMana) {
        hideManaRefillPop();
        return true;
    }
    bool paidInRubies = false;
    int price = -1;  // stays so when the refill's currency is neither gold nor rubies
    // On success the refill is done and paidInRubies tells which currency went. On failure the two
    // out-values tell why: a price of 0 or more means the wallet was short, while -1 means there
    // was no usable price.
    if (stageSolver->manaFullFill(&paidInRubies, &price)) {
        stageSolver->checkGameInfoStageData(kStatisticManaRefills, 1, false);
        sendSingleAchievement(kAchievementManaRefills);
        // Returns without refreshUI or hideManaRefillPop, because the pulse runs both at its end.
        playPaidCurrencyPulse(paidInRubies ? manaRefillRubyIcon : manaRefillCoinIcon);
        return true;
    }
    if (price >= 0) {
        // The shop opens on the tab of the currency that was short, so the player can top up
        // exactly that one.
        if (paidInRubies) {
            noRubyEnd();
        } else {
            noGoldEnd();
        }
    }
    refreshUI();
    return true;
}

// The paid currency's icon swells and settles; the HUD then shows the new balance and the pop-up
// closes a moment later on the next refill's price.
void PlayScene::playPaidCurrencyPulse(engine::Node* icon) {
    // The sequence needs a node to run on. Without the icon the scene itself takes that part, so
    // the HUD refresh and the closing still happen.
    engine::Node* runner = icon ? icon : static_cast<engine::Node*>(this);
    engine::FiniteTimeAction* swell = nullptr;
    engine::FiniteTimeAction* settle = nullptr;
    if (icon) {
        // A payment during an earlier pulse would otherwise start from a half-swollen icon and
        // leave two sequences running, the older of which would close the pop-up too soon.
        // Stopping the actions and resetting the scale starts over cleanly.
        icon->stopAllActions();
        icon->setScale(kCurrencyIconScale);
        swell = engine::ScaleTo::create(kCurrencyPulseTime, 1.0f);
        settle = engine::ScaleTo::create(kCurrencyPulseTime, kCurrencyIconScale);
    } else {
        // A pop-up without the icon keeps the same timing.
        swell = engine::DelayTime::create(kCurrencyPulseTime);
        settle = engine::DelayTime::create(kCurrencyPulseTime);
    }
    // The steps run one after another: 0.35 s of swelling and 0.35 s of settling, the HUD refresh
    // at 0.7 s, then half a second to read the new balance, and the closing at 1.2 s. The nullptr
    // ends the list.
    runner->runAction(engine::Sequence::create(swell, settle, engine::CallFunc::create(this, &PlayScene::refreshUI),
                                               engine::DelayTime::create(0.5f),
                                               engine::CallFunc::create(this, &PlayScene::hideManaRefillPop),
                                               nullptr));
}

bool PlayScene::OnClick_manaRefillClose(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag,
                                        bool inside) {
    (void)sender;
    (void)touch;
    (void)tag;
    if (!stageSolver || !stageSolver->waveStarted) return false;
    if (const auto answer = answerBeforeRelease(this, id, inside)) return *answer;
    playClick();
    // Closing by hand spends nothing; it brings the opening button back and sets the price for
    // next time.
    hideManaRefillPop();
    refreshUI();
    return true;
}

// --- new enemy kinds and the monster book -------------------------------------------------------

void PlayScene::buildNewEnemyButton() {
    newEnemyButton = CCTouchSprite::createWithSpriteFrameName("game/infomonsteralert00.webp", nullptr, nullptr, this,
                                                              &PlayScene::OnClick_Enemy_new);
    if (!newEnemyButton) return;
    newEnemyButton->setSelectedImageAutoCreate();
    newEnemyButton->setDisabledImageAutoCreate();
    newEnemyButton->setPosition(engine::Vec2(60.0f, 538.0f));
    newEnemyButton->setTag(0);
    if (hudLayer) hudLayer->addChild(newEnemyButton);
    engine::Node* badge = addSprite(newEnemyButton, "game/infomonsteralert01.webp", engine::Vec2(10.0f, 62.0f));
    // The count sits on the badge, or directly on the button when the badge image is lacking, so
    // the number is shown either way.
    newEnemyCountLabel = addBMFontLabel(badge ? badge : newEnemyButton, "fonts/num5.fnt", "0", engine::Vec2(19.0f, 19.0f));
    addSprite(newEnemyButton, "game/wavealert01.webp", engine::Vec2(46.0f, 38.0f));
}

// Brings the alert button in line with the queue of new enemy kinds. It also closes any open
// pop-up, and so may resume the battle; it is not a mere redraw of the count.
void PlayScene::refreshEnemyPediaInfo() {
    hidePopLayer();
    if (monPediaLayer) monPediaLayer->setVisible(false);
    const size_t queued = stageSolver ? stageSolver->enemyPediaList.size() : 0;
    if (!newEnemyButton) return;
    // Visibility and touch are switched together, so an empty queue leaves neither a picture nor
    // an invisible button that still reacts.
    newEnemyButton->setVisible(queued > 0);
    newEnemyButton->setEnabled(queued > 0);
    // With an empty queue the old number may stay in the label, since the label is hidden along
    // with the button it belongs to.
    if (queued > 0 && newEnemyCountLabel) newEnemyCountLabel->setString(formatInt(static_cast<int>(queued)));
}

bool PlayScene::OnClick_Enemy_new(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag,
                                  bool inside) {
    (void)sender;
    (void)touch;
    (void)tag;
    if (const auto answer = answerBeforeRelease(this, id, inside)) return *answer;
    playClick();
    showMonPediaPop();
    return true;
}

void PlayScene::showMonPediaPop() {
    // The layer is shown and the battle paused before it is known whether a kind is waiting. If
    // none is, hideMonPediaPop undoes both at once.
    showPopLayer(0);
    if (!changeMonsterInfo()) hideMonPediaPop();
}

// Turns a speed into the key of its word. Each upper bound belongs to the slower word: 30 is very
// slow, 31 to 40 slow, 41 to 50 normal, 51 to 60 fast, and 61 upward very fast.
const char* PlayScene::enemySpeedWordKey(int speed) {
    if (speed < 31) return "speed_veryslow";
    if (speed <= 40) return "speed_slow";
    if (speed <= 50) return "speed_normal";
    if (speed <= 60) return "speed_fast";
    return "speed_veryfast";
}

// Fills the monster book with the kind the solver now offers and returns false when there is none.
// The return value drives the book: showMonPediaPop closes it at once on false, and
// onClick_MonPopOk uses it to page from one kind to the next.
bool PlayScene::changeMonsterInfo() {
    if (monPediaPortraitHolder) monPediaPortraitHolder->removeAllChildrenWithCleanup(true);
    EnemyData* data = stageSolver ? stageSolver->getEnemyPediaNowData() : nullptr;
    if (!data) return false;
    // Reported as soon as the kind is put on show, not when the book closes, so a player who
    // closes it after the first page has that page reported and not the ones behind it.
    stageSolver->addEnemyPediaRemoveData(data);

    AppManager* manager = appManager();
    // A kind without a sprite record (a damaged table), or a portrait the cache cannot make, is
    // shown without a portrait.
    const EnemySpriteData* sprite =
        manager && manager->gameRawData ? manager->gameRawData->getEnemySpriteData(data->name) : nullptr;
    if (sprite && monPediaPortraitHolder) {
        // Portrait frames are named after the sprite record: an enemy_main of "abc" gives
        // "char/abc.webp".
        const std::string frame = "char/" + sprite->enemy_main + ".webp";
        if (engine::Sprite* portrait = engine::Sprite::createWithSpriteFrameName(frame)) {
            portrait->setPosition(play_scene::centreOf(monPediaPortraitHolder));
            monPediaPortraitHolder->addChild(portrait);
        }
    }
    const float hp = static_cast<float>(data->enemy_hp);
    const float waveHpRate = stageSolver->hprate;
    // Worked out here and not through scaledHitPoints, because that needs an enemy on the field
    // and the book has only the data of its kind.
    if (monPediaHpLabel) monPediaHpLabel->setString(formatInt(truncatedInt(hp + hp * waveHpRate)));
    if (monPediaSpeedLabel)
        monPediaSpeedLabel->setString(manager ? manager->getstringDataStr(enemySpeedWordKey(data->enemy_speed))
                                              : std::string());
    if (monPediaLifeCostLabel) monPediaLifeCostLabel->setString(formatInt(data->enemy_heart));
    // One number picks both the icon and the word beside it, which is why the two tile lists must
    // keep the same order.
    if (monPediaDefenceIcon) monPediaDefenceIcon->setTileIndex(data->enemy_defense_name);
    if (monPediaDefenceText) monPediaDefenceText->setTileIndex(data->enemy_defense_name);
    char key[32];
    // The longest int has 11 characters, so either key stays well within the 32 bytes.
    std::snprintf(key, sizeof key, "monster_name_%d", data->kind);
    if (monPediaNameLabel) monPediaNameLabel->setString(manager ? manager->getstringDataLines(key) : std::string());
    std::snprintf(key, sizeof key, "monster_desc_%d", data->kind);
    if (monPediaDescLabel) monPediaDescLabel->setString(manager ? manager->getstringDataLines(key) : std::string());
    return true;
}

// Builds the monster book with placeholder values and keeps its changeable parts as members.
// changeMonsterInfo fills them for each kind, so paging through the queue creates no new widgets
// apart from the portrait.
void PlayScene::createMonPediaPop() {
    if (!monPediaLayer) return;
    AppManager* manager = appManager();
    monPediaPanel = spriteOrNode("common/popup.webp");
    monPediaPanel->setPosition(engine::Vec2(640.0f, 360.0f));
    monPediaLayer->addChild(monPediaPanel);
    engine::Node* panel = monPediaPanel;

    addSprite(panel, "common/contentsbox2.webp", engine::Vec2(panel->getContentSize().width / 2.0f, 351.0f));
    engine::Node* subtitle = addSprite(panel, "common/subtitle.webp", engine::Vec2(204.0f, 540.0f));
    // The name hangs on the subtitle strip and its position counts from there. The fixed box of
    // 237 by 44 with centred alignment keeps names of different lengths in the middle of the
    // strip.
    monPediaNameLabel = addSystemLabel(subtitle ? subtitle : panel,
                                       manager ? manager->getstringDataStr("monster_name_0") : std::string(), 22.0f,
                                       engine::Vec2(165.0f, 36.0f), engine::Vec2(0.5f, 0.5f),
                                       engine::Size(237.0f, 44.0f), engine::TextHAlignment::CENTER,
                                       engine::TextVAlignment::CENTER);
    if (CCTouchSprite* close = CCTouchSprite::createWithSpriteFrameName("common/close.webp", nullptr, nullptr, this,
                                                                        &PlayScene::onClick_MonPopClose)) {
        close->setSelectedImageAutoCreate();
        close->setPosition(engine::Vec2(392.0f, 570.0f));
        panel->addChild(close);
    }
    if (CCTouchSprite* ok = CCTouchSprite::createWithSpriteFrameName("common/button_ok.webp", nullptr, nullptr, this,
                                                                     &PlayScene::onClick_MonPopOk)) {
        ok->setSelectedImageAutoCreate();
        ok->setPosition(engine::Vec2(204.0f, 78.0f));
        panel->addChild(ok);
    }
    // The size of 1 makes this holder little more than a point to centre on. changeMonsterInfo
    // adds the portrait at its natural size; showPortrait would shrink it to fit that single unit.
    monPediaPortraitHolder = addPortraitHolder(panel, engine::Vec2(111.0f, 400.0f), 1.0f);

    addSprite(panel, "common/monster_heart.webp", engine::Vec2(210.0f, 460.0f));
    monPediaHpLabel = addBMFontLabel(panel, "fonts/num6.fnt", "0", engine::Vec2(240.0f, 460.0f), kAnchorLeftMiddle);
    addSprite(panel, "common/monster_move.webp", engine::Vec2(210.0f, 400.0f));
    monPediaSpeedLabel = addSystemLabel(panel, "", 22.0f, engine::Vec2(240.0f, 400.0f), kAnchorLeftMiddle);
    if (monPediaSpeedLabel) monPediaSpeedLabel->setColor(engine::Color3B(0, 0, 0));
    addSprite(panel, "common/skull.webp", engine::Vec2(210.0f, 340.0f));
    monPediaLifeCostLabel = addBMFontLabel(panel, "fonts/num6.fnt", "0", engine::Vec2(240.0f, 340.0f));

    monPediaDefenceIcon = makeDefenceIcons();
    if (monPediaDefenceIcon) {
        monPediaDefenceIcon->setPosition(engine::Vec2(105.0f, 285.0f));
        panel->addChild(monPediaDefenceIcon);
    }
    // Must list its words in the same order as makeDefenceIcons lists its icons, blank first.
    monPediaDefenceText = CCTiledSprite::createWithSpriteFrameName(
        "common/blank.webp", "common/text_light.webp", "common/text_medium.webp", "common/text_heavy.webp",
        "common/text_magic.webp", "common/text_full.webp", "common/text_boss.webp", nullptr);
    if (monPediaDefenceText) {
        // The words differ in width; anchored at the left they all begin at the same distance from
        // the icon.
        monPediaDefenceText->setAnchorPoint(kAnchorLeftMiddle);
        monPediaDefenceText->setPosition(engine::Vec2(135.0f, 285.0f));
        panel->addChild(monPediaDefenceText);
    }
    // The box of 300 by 130 holds descriptions of several lines inside the panel.
    monPediaDescLabel = addSystemLabel(panel, manager ? manager->getstringDataLines("monster_desc_0") : std::string(),
                                       22.0f, engine::Vec2(204.0f, 208.0f), engine::Vec2(0.5f, 0.5f),
                                       engine::Size(300.0f, 130.0f));
    if (monPediaDescLabel) monPediaDescLabel->setColor(engine::Color3B(0, 0, 0));
}

// Both calls are wanted: the first closes the book and lets the battle go on, the second updates
// the alert button from what is left in the queue.
void PlayScene::hideMonPediaPop() {
    hidePopLayer();
    refreshEnemyPediaInfo();
}

bool PlayScene::onClick_MonPopClose(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag,
                                    bool inside) {
    (void)sender;
    (void)touch;
    (void)tag;
    if (const auto answer = answerBeforeRelease(this, id, inside)) return *answer;
    playClick();
    // Has to come before hideMonPediaPop, which reads the length of the queue for the alert
    // button; the other way round, the button would show the count from before this check.
    if (stageSolver) stageSolver->checkEnemyPediaList();
    hideMonPediaPop();
    return true;
}

bool PlayScene::onClick_MonPopOk(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag,
                                 bool inside) {
    (void)sender;
    (void)touch;
    (void)tag;
    if (const auto answer = answerBeforeRelease(this, id, inside)) return *answer;
    playClick();
    // OK leads on to the next waiting kind and leaves the book open and the battle paused. Once
    // none is left it ends the same way as the close button.
    if (changeMonsterInfo()) return true;
    if (stageSolver) stageSolver->checkEnemyPediaList();
    hideMonPediaPop();
    return true;
}

// --- the shop opener ----------------------------------------------------------------------------

void PlayScene::noRubyEnd() { openShop(kShopRubyTab); }

void PlayScene::noGoldEnd() { openShop(kShopGoldTab); }

// Opens the shop over the battle on the given tab. The scene is created on first use and kept for
// later openings, so a second visit reuses the same object.
void PlayScene::openShop(int tab) {
    if (!shopCreated) {
        shopLayer = ShopScene::create();
        if (!shopLayer) return;
        // The extra reference keeps the shop alive while it is not attached to the battle, which
        // the reuse through shopCreated depends on.
        engine::safeRetain(shopLayer);
        // Set only after a successful creation, so a failed attempt is tried again at the next
        // call.
        shopCreated = true;
    }
    // Already open over the battle: a second short wallet only changes the tab.
    shopLayer->setTapIndex(tab);
    // With the shop already on screen, pausing and attaching it a second time is skipped; a node
    // can have only one parent.
    if (shopLayer->getParent() == this) return;
    // Done before addLayer, while the shop is not yet a child of this scene, so that the pause
    // falls on the battle's nodes and not on the shop itself.
    childAllPauseActionScheduler(this);
    if (stageSolver) stageSolver->pauseGame();
    shopOpen = true;
    addLayer(shopLayer, true, 0);
    // Back still reaches the screen, which hands it to the shop.
    if (getKeyboardListener()) getKeyboardListener()->setEnabled(true);
}

// --- selected-target panels -------------------------------------------------------------------

void PlayScene::buildInfoPanels() {
    // Both panels are built here, hidden and empty, and stay for the whole battle; selecting a
    // target fills one and shows it.
    enemyInfoPanel = spriteOrNode("game/infomonster.webp");
    enemyInfoPanel->setPosition(kInfoPanelPosition);
    enemyInfoPanel->setVisible(false);
    if (hudLayer) hudLayer->addChild(enemyInfoPanel);
    enemyInfoPortraitHolder = addPortraitHolder(enemyInfoPanel, engine::Vec2(39.0f, 44.0f), kPortraitHolderSize);
    enemyInfoHpLabel = addBMFontLabel(enemyInfoPanel, "fonts/twfont.fnt", "", engine::Vec2(170.0f, 38.0f));
    enemyInfoLifeCostLabel = addBMFontLabel(enemyInfoPanel, "fonts/twfont.fnt", "", engine::Vec2(287.0f, 38.0f));
    enemyInfoDefenceIcon = makeDefenceIcons();
    if (enemyInfoDefenceIcon) {
        enemyInfoDefenceIcon->setPosition(engine::Vec2(65.0f, 20.0f));
        enemyInfoPanel->addChild(enemyInfoDefenceIcon);
    }

    // Built at the same spot as the enemy panel, with its own portrait holder, so filling one
    // never disturbs the other.
    towerInfoPanel = spriteOrNode("game/infotower.webp");
    towerInfoPanel->setPosition(kInfoPanelPosition);
    towerInfoPanel->setVisible(false);
    if (hudLayer) hudLayer->addChild(towerInfoPanel);
    towerInfoPortraitHolder = addPortraitHolder(towerInfoPanel, engine::Vec2(39.0f, 44.0f), kPortraitHolderSize);
    towerInfoAttackLabel = addBMFontLabel(towerInfoPanel, "fonts/twfont.fnt", "", engine::Vec2(169.0f, 42.0f));
    towerInfoSpeedLabel = addSystemLabel(towerInfoPanel, "", 20.0f, engine::Vec2(328.0f, 42.0f));
}

// Here a larger number means slower, the reverse of enemySpeedWordKey. The comparisons are strict,
// so a value on a bound gets the faster word: a reload of 3.0 is normal, 2.0 is fast and 1.0 very
// fast.
const char* PlayScene::towerSpeedWordKey(float reload) {
    if (reload > 4.1f) return "speed_veryslow";
    if (reload > 3.0f) return "speed_slow";
    if (reload > 2.0f) return "speed_normal";
    if (reload > 1.0f) return "speed_fast";
    return "speed_veryfast";
}

void PlayScene::showSelectedTargetInfo(Tower* tower) {
    if (!tower) return;
    if (enemyInfoPanel) enemyInfoPanel->setVisible(false);
    if (towerInfoPanel) towerInfoPanel->setVisible(true);
    // The kind is used as an index into g_towerImages, so one outside the table is turned into an
    // empty name, and showPortrait then leaves the holder empty.
    const bool knownKind = tower->kind >= 0 && tower->kind < kTowerTableSize;
    showPortrait(towerInfoPortraitHolder, knownKind ? g_towerImages[tower->kind] : "");
    const TowerData* data = tower->data;
    if (!data) return;
    const BulletData& shot = data->bullet;
    // The bonus is added before the fraction is cut, so fractions of damage and bonus can add up
    // to a whole point: 12.6 and 3.5 give 16, not 15.
    const int low = truncatedInt(shot.b_damage + shot.attackBonus);
    // The spread is cut to a whole number by itself and then added to the low end: 16 with a
    // spread of 4.9 gives 20, shown as "16~20". The sum is made in double, so two large values
    // stop at the int limit and do not overflow.
    const int high = truncatedInt(static_cast<double>(low) + truncatedInt(shot.b_damagerange));
    char attack[32];
    // Two ints of at most 11 characters, the tilde and the terminator need 24 of the 32 bytes.
    std::snprintf(attack, sizeof attack, "%d~%d", low, high);
    if (towerInfoAttackLabel) towerInfoAttackLabel->setString(attack);
    AppManager* manager = appManager();
    // The word follows the reload time after its reduction: 3.2 less 0.5 is 2.7 and reads as
    // normal, where 3.2 alone would be slow.
    const char* word = towerSpeedWordKey(shot.b_reloadtime - shot.reloadReduction);
    if (towerInfoSpeedLabel) towerInfoSpeedLabel->setString(manager ? manager->getstringDataStr(word) : std::string());
}

void PlayScene::showSelectedTargetInfo(Enemy* enemy) {
    if (!enemy) return;
    if (enemyInfoPanel) enemyInfoPanel->setVisible(true);
    if (towerInfoPanel) towerInfoPanel->setVisible(false);
    // A kind without a sprite record (a damaged table) is shown without a portrait.
    AppManager* manager = appManager();
    // Each link is tested before the next is used, so an enemy without data, or a manager without
    // raw data, ends in a null sprite and an empty holder.
    const EnemySpriteData* sprite = enemy->enemyData && manager && manager->gameRawData
                                        ? manager->gameRawData->getEnemySpriteData(enemy->enemyData->name)
                                        : nullptr;
    showPortrait(enemyInfoPortraitHolder, sprite ? "char/" + sprite->enemy_main + ".webp" : std::string());
    // The hit points have a method of their own because they change while the enemy stays
    // selected; they can be renewed without rebuilding the portrait or the rest of the panel.
    changeSelectedTargetInfo(enemy);
    const EnemyData* data = enemy->enemyData;
    if (enemyInfoLifeCostLabel) enemyInfoLifeCostLabel->setString(formatInt(data ? data->enemy_heart : 0));
    // Without data the life cost reads 0 and the icon falls back to the blank tile, so nothing of
    // the enemy selected before remains.
    if (enemyInfoDefenceIcon) enemyInfoDefenceIcon->setTileIndex(data ? data->enemy_defense_name : 0);
}

// Writes the current and the full hit points as "current/full", for example "180/250". It leaves
// the panel's visibility alone.
void PlayScene::changeSelectedTargetInfo(Enemy* enemy) {
    if (!enemy || !enemyInfoHpLabel) return;
    char text[48];
    // Without a solver the rate is 0 and the full value is the kind's plain hit points. The
    // current value is cut to a whole number, so an enemy with 0.4 left reads as 0.
    std::snprintf(text, sizeof text, "%d/%d", truncatedInt(enemy->hitPoints),
                  scaledHitPoints(enemy, stageSolver ? stageSolver->hprate : 0.0f));
    enemyInfoHpLabel->setString(text);
}

// Only hides the panel; its contents stay until the next enemy is selected, and a visible tower
// panel is not affected.
void PlayScene::hideSelectedEnemyInfo() {
    if (enemyInfoPanel) enemyInfoPanel->setVisible(false);
}

void PlayScene::hideSelectedTowertInfo() {
    if (towerInfoPanel) towerInfoPanel->setVisible(false);
}
