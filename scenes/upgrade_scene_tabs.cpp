// The tower and skill tabs of the upgrade screen: one design built twice, a list of upright rows
// on the left (the row's picture at the bottom, its tier buttons stacked above it) and a detail
// panel with the upgrade and finish-now buttons on the right. What the nodes show is written by
// the rules (upgrade_scene_rules.cpp) and by the frame's 0.1 s timer.
//
// The build order fixes drawing and touch order: a later sibling draws above an earlier one and
// takes a touch first. Each tier button stands above its cover, so a disabled tier button lets
// the tap through to the cover, which explains the lock.

#include <cstdio>
#include <string>
#include <vector>

#include "app/app_manager.h"
#include "app/var_list.h"
#include "battle/scene/play_scene_helpers.h"
#include "kit/cc_tiled_sprite.h"
#include "platform/engine/actions_instant.h"
#include "platform/engine/actions_interval.h"
#include "platform/engine/animation.h"
#include "platform/engine/label.h"
#include "platform/engine/layer.h"
#include "platform/engine/sprite.h"
#include "scenes/upgrade_scene.h"

using play_scene::appManager;

namespace {

using TabHandler = bool (UpgradeScene::*)(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID, int, bool);

// A row that names fewer than kTiersPerRow tiers leaves the remaining pointers null, as the
// special tower's row does. That works because buildUpgradeTab reads one tier for a row at or past
// lockedRows; a row before it must name them all.
struct RowDesign {
    const char* picture;
    float x;
    const char* tierPictures[UpgradeScene::kTiersPerRow];
    const char* tierNames[UpgradeScene::kTiersPerRow];
};

// What differs between the two tabs; everything else is the same in both.
struct TabDesign {
    int rowCount;
    int lockedRows;  // the first rows, whose tiers lock and have covers
    // Column of the lock arrows, which has to agree with the x of the locked rows: for the towers
    // 85 + 120 * 2 = 325, the x of the magic row, and for the skills 142 + 173 * 2 = 488, the x of
    // the poison row. Moving a row means changing both places.
    float arrowX0, arrowStep;
    RowDesign rows[UpgradeScene::kMaxRows];
    // The order counts, since the frames go to the tiled sprite as one list. The skill list has
    // info_attack.webp in two places, and dropping one would shift every later frame by one.
    std::vector<std::string> statFrames;
    const char* titleKey;
    const char* descKey;
    const char* upgradeName;
    const char* quickName;
    const char* upgradePlateName;
    const char* quickPlateName;  // null: none
    engine::Vec2 timeLabelAnchor;
    // noUpgrade goes to the covers, select to the tier buttons, and upgrade to both large buttons,
    // so one handler serves normal and finish-now presses.
    TabHandler noUpgrade, select, upgrade;
};

// Built on the first call and kept for the rest of the run, so the returned reference stays valid.
// The values are positional and must follow the order of the fields in TabDesign.
const TabDesign& towerDesign() {
    static const TabDesign design{
        5, 4, 85.0f, 120.0f,
        {{"upgrade/tower_archer.webp", 85.0f,
          {"upgrade/upgrade_a1.webp", "upgrade/upgrade_a2.webp", "upgrade/upgrade_a3.webp"},
          {"k_tower_archer_5", "k_tower_archer_10", "k_tower_archer_15"}},
         {"upgrade/tower_bomb.webp", 205.0f,
          {"upgrade/upgrade_b1.webp", "upgrade/upgrade_b2.webp", "upgrade/upgrade_b3.webp"},
          {"k_tower_bomb_5", "k_tower_bomb_10", "k_tower_bomb_15"}},
         {"upgrade/tower_magic.webp", 325.0f,
          {"upgrade/upgrade_m1.webp", "upgrade/upgrade_m2.webp", "upgrade/upgrade_m3.webp"},
          {"k_tower_magic_5", "k_tower_magic_10", "k_tower_magic_15"}},
         {"upgrade/tower_slow.webp", 445.0f,
          {"upgrade/upgrade_s1.webp", "upgrade/upgrade_s2.webp", "upgrade/upgrade_s3.webp"},
          {"k_tower_slow_5", "k_tower_slow_10", "k_tower_slow_15"}},
         {"upgrade/tower_special.webp", 565.0f, {"upgrade/upgrade_max.webp"}, {"k_tower_special_5"}}},
        {"upgrade/info_attack.webp", "upgrade/info_range.webp", "upgrade/info_speed.webp", "upgrade/info_a1.webp",
         "upgrade/info_a2.webp", "upgrade/info_a3.webp", "upgrade/info_b1.webp", "upgrade/info_b2.webp",
         "upgrade/info_b3.webp", "upgrade/info_m1.webp", "upgrade/info_m2.webp", "upgrade/info_m3.webp",
         "upgrade/info_s1.webp", "upgrade/info_s2.webp", "upgrade/info_s3.webp"},
        "up_tower_main_0", "tower_basic_lvup_desc0",
        "k_tower_upgrade", "k_tower_upgrade",
        "k_tower_upgrade_coinrubyBack", "k_tower_upgrade_coinrubyBack",
        engine::Vec2(0.5f, 0.5f),
        &UpgradeScene::onClick_towerNoUpgradeBtn, &UpgradeScene::onClick_towerSelectBtn,
        &UpgradeScene::onClick_towerUpgradeBtn,
    };
    return design;
}

// The skill tier buttons are named like the tower tab's, so that scripts can tap them.
const TabDesign& skillDesign() {
    static const TabDesign design{
        3, 3, 142.0f, 173.0f,
        {{"upgrade/skill_fireball.webp", 142.0f,
          {"upgrade/upgrade_f1.webp", "upgrade/upgrade_f2.webp", "upgrade/upgrade_f3.webp"},
          {"k_skill_fire_5", "k_skill_fire_10", "k_skill_fire_15"}},
         {"upgrade/skill_meteo.webp", 315.0f,
          {"upgrade/upgrade_sm1.webp", "upgrade/upgrade_sm2.webp", "upgrade/upgrade_sm3.webp"},
          {"k_skill_meteo_5", "k_skill_meteo_10", "k_skill_meteo_15"}},
         {"upgrade/skill_poison.webp", 488.0f,
          {"upgrade/upgrade_p1.webp", "upgrade/upgrade_p2.webp", "upgrade/upgrade_p3.webp"},
          {"k_skill_sticky_5", "k_skill_sticky_10", "k_skill_sticky_15"}}},
        {"upgrade/info_attack.webp", "upgrade/info_attack.webp", "upgrade/info_time.webp", "upgrade/info_f1.webp",
         "upgrade/info_f2.webp", "upgrade/info_f3.webp", "upgrade/info_sm1.webp", "upgrade/info_sm2.webp",
         "upgrade/info_sm3.webp", "upgrade/info_p1.webp", "upgrade/info_p2.webp", "upgrade/info_p3.webp"},
        "up_skill_main_0", "skill_lvup_desc0",
        "k_skill_upgrade", "k_skill_upgrade_now",
        "k_skill_upgrade_coinrubyBack", nullptr,
        engine::Vec2(1.0f, 0.5f),
        &UpgradeScene::onClick_skillNoUpgradeBtn, &UpgradeScene::onClick_skillSelectBtn,
        &UpgradeScene::onClick_skillUpgradeBtn,
    };
    return design;
}

// Shared by the upgrade and finish-now buttons, which also share their handler, so the tag does
// not say which of the two was pressed.
constexpr int kUpgradeButtonTag = 100;
constexpr int kCostPlateTag = 20;
constexpr float kRowY = 20.0f;
constexpr float kTierX = 49.0f;
constexpr float kTierY0 = 174.0f;
constexpr float kTierStep = 100.0f;
constexpr float kTimerStep = 110.0f;
constexpr float kLevelLabelScale = 10.0f / 22.0f;
constexpr float kPulseSeconds = 0.35f;
constexpr float kFrameSeconds = 0.1f;
// Both large buttons use this place. The tutorial repeats the numbers for its "upgrade" hole, so
// the two have to move together.
const engine::Vec2 kButtonPosition(977.0f, 129.0f);
const engine::Color4B kBlack(0, 0, 0, 255);

// The frame's sprite, or an empty node in its place: what goes on it still has a parent.
engine::Node* addSprite(engine::Node* parent, const char* frame, engine::Vec2 position) {
    engine::Node* node = engine::Sprite::createWithSpriteFrameName(frame);
    if (!node) node = engine::Node::create();
    node->setPosition(position);
    if (parent) parent->addChild(node);
    return node;
}

engine::Sprite* addSpriteOrEmpty(engine::Node* parent, const char* frame, engine::Vec2 position) {
    engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(frame);
    if (!sprite) sprite = engine::Sprite::create();
    sprite->setPosition(position);
    if (parent) parent->addChild(sprite);
    return sprite;
}

engine::Node* addPlainLayer(engine::Node* parent) {
    engine::Node* layer = engine::Layer::create();
    if (!layer) layer = engine::Node::create();
    parent->addChild(layer);
    return layer;
}

// A bitmap-font label; a system-font one when the font is missing, so the values still show.
engine::Label* addFontLabel(engine::Node* parent, const char* font, const std::string& text, engine::Vec2 position) {
    engine::Label* label = engine::Label::createWithBMFont(font, text);
    if (!label) label = engine::Label::create();
    if (!label) return nullptr;
    label->setString(text);
    label->setPosition(position);
    parent->addChild(label);
    return label;
}

engine::Label* addTextLabel(engine::Node* parent, const std::string& text, float size, engine::Vec2 position,
                            engine::Size box = engine::Size()) {
    engine::Label* label = engine::Label::createWithSystemFont(text, "", size, box, engine::TextHAlignment::CENTER,
                                                               engine::TextVAlignment::CENTER);
    if (!label) return nullptr;
    label->setPosition(position);
    parent->addChild(label);
    return label;
}

CCTiledSprite* addTiledSprite(engine::Node* parent, const std::vector<std::string>& frames, engine::Vec2 position) {
    CCTiledSprite* sprite = CCTiledSprite::createWithSpriteFrameNames(frames);
    if (!sprite) return nullptr;
    sprite->setPosition(position);
    parent->addChild(sprite);
    return sprite;
}

std::string keyText(const char* key) {
    AppManager* manager = appManager();
    return manager ? manager->getstringDataStr(key) : std::string();
}

// Makes a new action for each call, because a running action belongs to one node. One beat lasts
// 0.35 + 0.01 + 0.35 = 0.71 s. ScaleTo works towards fixed scales, so another scale given to a
// pulsing button is overwritten.
engine::Action* pulse() {
    return engine::RepeatForever::create(engine::Sequence::create(engine::ScaleTo::create(kPulseSeconds, 1.03f),
                                                                  engine::DelayTime::create(0.01f),
                                                                  engine::ScaleTo::create(kPulseSeconds, 1.0f)));
}

// Both cost plates take this one list, so a position in it means the same picture on either: gold,
// then ruby, then max.
const std::vector<std::string> kCostPlateFrames = {"upgrade/button_upgrade_gold.webp",
                                                   "upgrade/button_upgrade_ruby.webp", "upgrade/max.webp"};

}  // namespace

// The fields come first because buildUpgradeTab picks the design by tab.towers; the selection and
// the detail texts come last, once the nodes exist. With firstSlot 0, slot and row numbers are
// equal in this tab, so slot 4 is the hero stone's row.
void UpgradeScene::createTowerUp() {
    towerTab.towers = true;
    towerTab.firstSlot = 0;
    towerTab.entryCount = kTowerEntryCount;
    buildUpgradeTab(towerTab, towerLayer);
    setTowerSelectIndex(0);
    refreshTowerUpDetailInfo();
}

void UpgradeScene::createSkillUp() {
    skillTab.towers = false;
    skillTab.firstSlot = kFirstSkillSlot;
    skillTab.entryCount = kSkillEntryCount;
    buildUpgradeTab(skillTab, skillLayer);
    setSkillSelectIndex(0);
    refreshSkillUpDetailInfo();
}

// The pressed look is derived from the normal picture. The disabled look is left to the caller:
// the tier buttons and the large buttons ask for it, the covers do not. The result can be null, so
// callers test it before setting the button up further.
CCTouchSprite* UpgradeScene::addTabButton(engine::Node* parent, const char* frame, engine::Vec2 position,
                                          ClickHandler handler) {
    // A frame the cache lacks leaves the button without a picture (and without size).
    CCTouchSprite* button = CCTouchSprite::createWithSpriteFrameName(frame, nullptr, nullptr, this, handler);
    if (!button) return nullptr;
    button->setSelectedImageAutoCreate();
    button->setPosition(position);
    parent->addChild(button);
    return button;
}

// Builds one tab from its design and stores the nodes in tab, where the later updates find them. A
// null layer leaves tab untouched. Calling it twice for a tab would add a second set of nodes over
// the first, as nothing is removed here.
void UpgradeScene::buildUpgradeTab(UpgradeTab& tab, engine::Node* layer) {
    if (!layer) return;
    const TabDesign& design = tab.towers ? towerDesign() : skillDesign();
    tab.rowCount = design.rowCount;

    tab.listPanel = addSprite(layer, "stageback/contentsbox1.webp", engine::Vec2(440.0f, 324.0f));
    // Added before the rows, so the row pictures and buttons draw over the arrows. The heights
    // fall between tiers: a tier stands at 20 + 174 = 194, 294 or 394 in the panel, and 237 and
    // 337 lie in the two gaps.
    for (int row = 0; row < design.lockedRows; ++row) {
        for (float y : {237.0f, 337.0f})
            addSprite(tab.listPanel, "upgrade/upgrade_arrow.webp",
                      engine::Vec2(design.arrowX0 + design.arrowStep * static_cast<float>(row), y));
    }

    for (int r = 0; r < design.rowCount; ++r) {
        const RowDesign& rowDesign = design.rows[r];
        UpgradeRow& row = tab.rows[r];
        const bool locks = r < design.lockedRows;
        row.tierCount = locks ? kTiersPerRow : 1;
        row.icon = addSprite(tab.listPanel, rowDesign.picture, engine::Vec2(rowDesign.x, kRowY));
        // Pictures of different heights then stand on one base line. The children are placed from
        // the picture's lower left corner, so the anchor does not move them within it.
        row.icon->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
        row.levelLabel = addFontLabel(row.icon, "fonts/twfont.fnt", "0/0", engine::Vec2(kTierX, 25.0f));
        if (row.levelLabel) row.levelLabel->setScale(kLevelLabelScale);
        for (int t = 0; t < row.tierCount; ++t) {
            const engine::Vec2 at(kTierX, kTierY0 + kTierStep * static_cast<float>(t));
            if (locks) row.tierCover[t] = addTabButton(row.icon, rowDesign.tierPictures[t], at, design.noUpgrade);
            CCTouchSprite* button = addTabButton(row.icon, rowDesign.tierPictures[t], at, design.select);
            row.tierBtn[t] = button;
            if (!button) continue;
            button->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
            // The tag is the entry number: the bomb tower's first tier is 1 * 3 + 0 = 3, the
            // number the tutorial uses to find it.
            button->setTag(r * kTiersPerRow + t);
            button->setName(rowDesign.tierNames[t]);
            button->setDisabledImageAutoCreate();
            engine::Node* box = addSprite(button, "upgrade/box.webp", engine::Vec2(36.0f, -2.0f));
            row.tierLabel[t] = addFontLabel(box, "fonts/num5.fnt", "0/0", engine::Vec2(33.0f, 13.0f));
        }
        // Added after the tier buttons, so the clock draws over them. It starts at the first tier;
        // placeRowTimer later moves it and shows or hides it.
        row.timer = addSprite(row.icon, "upgrade/upgrade_time00.webp", engine::Vec2(kTierX, kTierY0));
        engine::RefVector<engine::SpriteFrame> frames;
        if (AppManager* manager = appManager()) frames = manager->getAnimation("upgrade/upgrade_time%02d.webp", 3, 0);
        if (!frames.empty()) {
            if (engine::Animation* animation = engine::Animation::createWithSpriteFrames(frames, kFrameSeconds))
                row.timer->runAction(engine::RepeatForever::create(engine::Animate::create(animation)));
        }
    }
    // The hero stone's single button is the thirteenth entry.
    if (tab.towers && tab.rows[4].tierBtn[0]) tab.rows[4].tierBtn[0]->setTag(kHeroStoneEntry);

    tab.selectMark = addSprite(tab.listPanel, "common/select_check.webp", engine::Vec2(0.0f, 0.0f));

    tab.infoPanel = addSprite(layer, "stageback/contentsbox2.webp", engine::Vec2(980.0f, 377.0f));
    tab.infoTitleBack = addSprite(tab.infoPanel, "common/subtitle.webp", engine::Vec2(201.0f, 349.0f));
    tab.infoTitle = addTextLabel(tab.infoTitleBack, keyText(design.titleKey), 26.0f, engine::Vec2(158.0f, 37.0f));
    addSprite(tab.infoPanel, "stage/partition.webp", engine::Vec2(201.0f, 176.0f));
    tab.infoStatLayer = addPlainLayer(tab.infoPanel);
    tab.infoStatIcon = addTiledSprite(tab.infoStatLayer, design.statFrames, engine::Vec2(70.0f, 243.0f));
    // The cost icon has the same place as the stat icon, so with both layers shown it covers the
    // other. The skill tab gets no such layer, and code shared by the tabs has to allow for that.
    if (tab.towers) {
        tab.infoCostLayer = addPlainLayer(tab.infoPanel);
        tab.infoCostIcon = addTiledSprite(tab.infoCostLayer, {"upgrade/info_cost.webp", "upgrade/info_time.webp"},
                                          engine::Vec2(70.0f, 243.0f));
    }
    tab.infoDescLabel = addTextLabel(tab.infoPanel, keyText(design.descKey), 20.0f, engine::Vec2(204.0f, 82.0f),
                                     engine::Size(350.0f, 120.0f));
    if (tab.infoDescLabel) tab.infoDescLabel->setTextColor(kBlack);
    tab.infoValueLabel = addTextLabel(tab.infoPanel, keyText("lvup_tower_item_pop_0"), 20.0f,
                                      engine::Vec2(196.0f, 243.0f));
    if (tab.infoValueLabel) tab.infoValueLabel->setTextColor(kBlack);
    tab.infoArrow = addTiledSprite(tab.infoPanel, {"upgrade/up.webp", "upgrade/down.webp"},
                                   engine::Vec2(288.0f, 243.0f));

    tab.upgradeBtn = addTabButton(layer, "upgrade/button.webp", kButtonPosition, design.upgrade);
    if (tab.upgradeBtn) {
        tab.upgradeBtn->setDisabledImageAutoCreate();
        tab.upgradeBtn->setTag(kUpgradeButtonTag);
        tab.upgradeBtn->setName(design.upgradeName);
        tab.upgradeBtn->runAction(pulse());
        // A picture of its own file, not a sheet frame.
        if (engine::Sprite* picture = engine::Sprite::create("upgrade/upgrade.webp")) {
            picture->setPosition(engine::Vec2(205.0f, 85.0f));
            tab.upgradeBtn->addChild(picture);
        }
        tab.upgradeCostIcon = addTiledSprite(tab.upgradeBtn, kCostPlateFrames, engine::Vec2(206.0f, 39.0f));
        if (tab.upgradeCostIcon) {
            tab.upgradeCostIcon->setTag(kCostPlateTag);
            tab.upgradeCostIcon->setName(design.upgradePlateName);
            tab.upgradeCostLabel = addFontLabel(tab.upgradeCostIcon, "fonts/num6.fnt", "0", engine::Vec2(95.0f, 17.0f));
            // Anchored at the right end, so the last digit stays at x 95 and longer prices grow to
            // the left.
            if (tab.upgradeCostLabel) tab.upgradeCostLabel->setAnchorPoint(engine::Vec2(1.0f, 0.5f));
        }
    }

    // Stands exactly on the upgrade button, and as the later sibling it would cover it and take
    // its touches; hence it starts hidden.
    tab.quickBtn = addTabButton(layer, "upgrade/button.webp", kButtonPosition, design.upgrade);
    if (tab.quickBtn) {
        tab.quickBtn->setDisabledImageAutoCreate();
        tab.quickBtn->setTag(kUpgradeButtonTag);
        tab.quickBtn->setName(design.quickName);
        tab.quickBtn->setVisible(false);
        tab.quickBtn->runAction(pulse());
        if (engine::Sprite* picture = engine::Sprite::create("upgrade/now.webp")) {
            picture->setPosition(engine::Vec2(124.0f, 42.0f));
            tab.quickBtn->addChild(picture);
        }
        tab.quickCostIcon = addTiledSprite(tab.quickBtn, kCostPlateFrames, engine::Vec2(287.0f, 44.0f));
        if (tab.quickCostIcon) {
            tab.quickCostIcon->setTag(kCostPlateTag);
            if (design.quickPlateName) tab.quickCostIcon->setName(design.quickPlateName);
            tab.quickCostLabel = addFontLabel(tab.quickCostIcon, "fonts/num6.fnt", "0", engine::Vec2(95.0f, 17.0f));
            if (tab.quickCostLabel) tab.quickCostLabel->setAnchorPoint(engine::Vec2(1.0f, 0.5f));
        }
        tab.quickGaugeBack = addSprite(tab.quickBtn, "common/button_nowgage0.webp", engine::Vec2(235.0f, 86.0f));
        // The gauge sits at the left end of its back, half way up. A missing back picture has no
        // size, which puts the gauge at its origin.
        const engine::Size back = tab.quickGaugeBack->getContentSize();
        tab.quickGauge = addSpriteOrEmpty(tab.quickGaugeBack, "common/button_nowgage1.webp",
                                          engine::Vec2(0.0f, back.height / 2.0f));
        // With the anchor at the left edge, a change of width in showRunningUpgrade moves the
        // right end alone.
        tab.quickGauge->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
        tab.quickTimeLabel = addFontLabel(tab.quickGaugeBack, "fonts/num5.fnt", "", engine::Vec2(96.0f, 15.0f));
        if (tab.quickTimeLabel) tab.quickTimeLabel->setAnchorPoint(design.timeLabelAnchor);
    }
}

// --- the running upgrade's row ---------------------------------------------------------------

engine::Vec2 UpgradeScene::tierWorldPosition(const UpgradeTab& tab, int entry) const {
    // Finds the centre of an entry's tier button on the screen with the same constants the build
    // used, so the tutorial's holes fall on the buttons. Entry 3 of the towers is the point (49,
    // 174) inside the bomb row's picture.
    const int row = entryRow(tab, entry);
    const int tier = entryTier(tab, entry);
    // An entry outside the tab, or a row without a picture, gives (0, 0), so the tabs have to be
    // built before the tutorial asks.
    if (row < 0 || row >= tab.rowCount || !tab.rows[row].icon) return engine::Vec2();
    const engine::Vec2 local(kTierX, kTierY0 + kTierStep * static_cast<float>(tier));
    return tab.rows[row].icon->convertToWorldSpace(local);
}

// Slots are numbered across both tabs and rows within one, hence the subtraction. A slot of the
// other tab falls outside the rows and is ignored.
void UpgradeScene::placeRowTimer(UpgradeTab& tab, int slot, bool running) {
    const int row = slot - tab.firstSlot;
    if (row < 0 || row >= tab.rowCount || !tab.rows[row].timer) return;
    engine::Node* timer = tab.rows[row].timer;
    timer->setVisible(running);
    if (!running) return;
    const int level = upgradeLevel(slot);
    // The borders belong to the higher tier: a level equal to kLevelsPerTier gives tier 1 and y =
    // 174 + 110 = 284, and from twice that on it is tier 2 at 394.
    const int tier = level < kLevelsPerTier ? 0 : level < 2 * kLevelsPerTier ? 1 : 2;
    timer->setPosition(engine::Vec2(kTierX, kTierY0 + kTimerStep * static_cast<float>(tier)));
}

// With no time left nothing changes, so the last values stay until something else refreshes them.
// The price goes to both large buttons, whichever is visible. The nodes are tested because
// building the tab may have left some of them unset.
void UpgradeScene::showRunningUpgrade(UpgradeTab& tab, int slot, int64_t remainingMs) {
    if (remainingMs < 1) return;
    VarList* vars = VarList::getInstance();
    const std::string price = std::to_string(vars ? vars->getTowerHeroSkillUpQuickRuby(remainingMs) : 0);
    if (tab.upgradeCostLabel) tab.upgradeCostLabel->setString(price);
    if (tab.quickCostLabel) tab.quickCostLabel->setString(price);
    if (tab.quickTimeLabel) tab.quickTimeLabel->setString(upTimeText(remainingMs));
    if (tab.quickGauge) {
        // Group 1 is slot 4, the hero stone; group 2 the skills; group 0 the four other towers.
        const int group = slot == 4 ? 1 : slot >= kFirstSkillSlot ? 2 : 0;
        // The planned length at the present level, which the remaining time is set against. It is
        // 0 without the variable list, so upGaugeWidth can be called with 0 minutes.
        const int minutes = vars ? vars->getTowerHeroSkillUpMinute(group, upgradeLevel(slot)) : 0;
        // Keeping the rest of the rectangle crops the bar picture to the new width instead of
        // squeezing it.
        engine::Rect rect = tab.quickGauge->getTextureRect();
        rect.size.width = upGaugeWidth(remainingMs, minutes);
        tab.quickGauge->setTextureRect(rect);
    }
}
