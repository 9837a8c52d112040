#pragma once
// The upgrade screen: three tabs on which the player spends gold on timed upgrades of the four
// basic tower families and the hero stone (tower tab), of the three player skills (skill tab),
// and buys and equips hero towers (hero-tower tab).
//
// The loading overlay makes it for screen id 2; the opener (the menu or stage select) sets
// initTapIndex and beforemode first. It leaves to stage select when beforemode is 1, else to
// the menu.
//
// Its parts live in files of their own: upgrade_scene.cpp (frame, top bar, tab switching, the
// timers of the running upgrades, the shop overlay, Back and leaving), upgrade_scene_tutorial.cpp
// (the guided first upgrade), upgrade_scene_tabs.cpp (the tower and skill tabs and their upgrade
// rules), upgrade_scene_hero.cpp (the hero-tower tab).
//
// The eight upgrade timer slots of the save: 0-3 the tower families (levels (5, 0-3)), 4 the hero
// stone ((5, 16)), 5-7 the skills ((1, 3-5)).

#include <cstdint>
#include <string>

#include "kit/cc_touch_sprite.h"
#include "kit/vl_layer.h"
#include "platform/engine/scene.h"

class CCTiledSprite;
class ShopScene;

namespace engine {
class ClippingNode;
class Label;
class LayerColor;
class Node;
class Sprite;
}  // namespace engine

enum Upgrade_Tap_Index { UPGRADE_TAP_TOWER = 0, UPGRADE_TAP_SKILL = 1, UPGRADE_TAP_SPECIAL = 2 };

class UpgradeScene : public VlLayer {
public:
    // The tab shown on entry: 0 towers, 1 skills, 2 hero towers.
    static inline int initTapIndex = 0;
    // The screen Back returns to: 1 stage select, any other value the menu.
    static inline int beforemode = 0;

    static constexpr int kSlotCount = 8;
    static constexpr int kTowerSlotCount = 5;  // slots 0-4: four families, then the hero stone
    static constexpr int kFirstSkillSlot = 5;
    static constexpr int kSkillSlotCount = 3;
    static constexpr int kNoTab = 3;
    static constexpr float kTimerSeconds = 0.1f;
    static constexpr float kKeyBackSeconds = 0.1f;
    static constexpr float kGaugeWidth = 192.0f;

    // A new scene holding a fresh screen.
    static engine::Scene* scene();
    static UpgradeScene* create() { return engine::createAutoreleased<UpgradeScene>(); }

    UpgradeScene();
    ~UpgradeScene() override;

    const char* typeName() const override { return "UpgradeScene"; }

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void onExitTransitionDidStart() override;
    void update(float dt) override;
    bool init() override;
    void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesCancelled(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onKeyPressed(engine::KeyCode keyCode, engine::Event* event) override;
    void onKeyReleased(engine::KeyCode keyCode, engine::Event* event) override;
    // The shop overlay closed, or the app came back: the counters and the visible tab again.
    void onResume() override;
    void onPause() override;

    // Shows tab 0-2 (any other index hides every tab); applies finished upgrades of every tab
    // first. Nothing when the tab is already shown.
    void setTapIndex(int index);
    // The visible tab, then the ruby and gold counters.
    void refreshUI();
    // The 0.1 s tick: the running upgrades of the visible tower or skill tab.
    void onTimer(float dt);
    void refreshTowerUpTime();
    void refreshSkillUpTime();
    // What a running upgrade's row shows for r0 milliseconds left: the time label ("%dd %02dh",
    // "%dh %02dm", "%dm %02ds" or "%ds" of r0 - 1) and the gauge's fill width for an upgrade of
    // `minutes` (0-192; empty for a duration of 0, full when more is left than the upgrade lasts).
    static std::string upTimeText(int64_t remainingMs);
    static float upGaugeWidth(int64_t remainingMs, int minutes);
    // A slot's level, kept within 0 and its highest level (a damaged save reads as the nearest
    // end), and its highest level: 15, the hero stone 5.
    static int upgradeLevel(int slot);
    static int upgradeMaxLevel(int slot);
    static void setUpgradeLevel(int slot, int level);
    // Applies a slot that getUpgradeRamainTime found finished (state 2): level + 1, slot idle,
    // its end due to be shown, saved. False, with nothing changed, for any other state.
    bool applyFinishedUpgrade(int slot);

    // The tutorial (upgrade_scene_tutorial.cpp): the dimmed overlay with its holes, built while
    // the tutorial is not done; shows the current step; moves it on by one while it runs.
    void buildTutorial();
    void setTutorMode();
    void checkTutorMode();
    bool onClick_TutorBlackBack(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    bool onClick_tutorSkip(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);

    // Leaves once: to stage select when beforemode is 1, else to the menu.
    void OnClick_Quit_End();
    void onKeyBackTimer(float dt);
    // The answers of the short-of-rubies and short-of-gold pop-ups: the shop at its ruby or gold tab.
    void noRubyEnd();
    void noGoldEnd();
    // The shop overlay over the screen at a tab (0 rubies, 1 gold): made on first use and kept.
    void openShop(int tab);

    bool onClick_Menu(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    bool onClick_rubyback(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    bool onClick_goldback(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    bool onClick_TapBtn(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);

    // The tabs: built once in init, refreshed when shown.
    void createTowerUp();
    void createSkillUp();
    void createSpecialUp();
    void refreshTowerUI();
    void refreshSkillUI();
    void refreshSpecialUI();
    // Redraws the hero-tower slot shown at the index.
    void refreshSpecialUpInfoAttatch(int slot);

    // The hero-tower tab (upgrade_scene_hero.cpp). Hero h (0-8) is tower kind 20 + h; the save
    // keeps (3, h) owned, (11, h) trial copies and (4, 0-2) the hero in each equip slot (-1
    // empty; a value outside 0-8 reads as empty).
    static constexpr int kHeroCount = 9;
    static constexpr int kHeroSlotCount = 3;
    // Selects hero h: the check mark over its entry, the action button and the detail panel.
    void setSpecialSelectIndex(int hero);
    // The action button (unlock, equip or remove) of the selected hero, then its detail panel.
    void refreshSpecialUpInfo();
    void refreshSpecialUpDetailInfo();
    // Takes the picture off an equip slot.
    void refreshSpecialUpInfoRemove(int slot);
    // The selected hero's entry in colour and without its lock once it is available.
    void refreshSpecialUpInfoIndex();
    // The text key of a reload time's speed class, compared in double precision.
    static const char* specialSpeedKey(float reloadSeconds);
    // Where the tutorial's hole over hero tower 5's entry lies, in world space.
    engine::Vec2 specialTutorHeroPosition() const;
    bool onClick_specialSelectBtn(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag,
                                  bool inside);
    bool onClick_specialAttachedSelectBtn(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag,
                                          bool inside);
    bool onClick_specialEquipBtn(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag,
                                 bool inside);
    bool onClick_specialRemoveBtn(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag,
                                  bool inside);
    bool onClick_specialUnlockBtn(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag,
                                  bool inside);

    bool shopCreated = false;
    ShopScene* shopLayer = nullptr;  // retained by the screen once made; the destructor releases it
    int tapIndex = kNoTab;
    int towerSelectIndex = -1;    // 0-11 family x 3 + tier, 12 the hero stone
    int skillSelectIndex = -1;    // 0-8 skill x 3 + tier
    int specialSelectIndex = -1;  // hero tower of the hero tab
    engine::Node* bgLayer = nullptr;
    engine::Node* towerLayer = nullptr;
    engine::Node* skillLayer = nullptr;
    engine::Node* specialLayer = nullptr;
    engine::Node* topLayer = nullptr;
    engine::LayerColor* tutorLayer = nullptr;
    engine::LayerColor* tutorClipLayer = nullptr;
    engine::LayerColor* tutorTopLayer = nullptr;
    engine::ClippingNode* tutorClipper = nullptr;
    engine::Node* tutorStencil = nullptr;
    bool tutorOn = false;
    int tutorStep = 0;
    bool towerTabCreated = false;
    bool skillTabCreated = false;
    bool specialTabCreated = false;
    engine::Sprite* bgSprite = nullptr;
    CCTouchSprite* rubyBtn = nullptr;
    engine::Label* rubyLabel = nullptr;
    CCTouchSprite* goldBtn = nullptr;
    engine::Label* goldLabel = nullptr;
    CCTouchSprite* towerTapOnBtn = nullptr;
    CCTouchSprite* towerTapOffBtn = nullptr;
    CCTouchSprite* skillTapOnBtn = nullptr;
    CCTouchSprite* skillTapOffBtn = nullptr;
    CCTouchSprite* specialTapOnBtn = nullptr;
    CCTouchSprite* specialTapOffBtn = nullptr;

    // --- the tower and skill tabs (upgrade_scene_tabs.cpp builds them, upgrade_scene_rules.cpp
    // drives them) ---
    static constexpr int kTowerEntryCount = 13;  // four families x three tiers, then the hero stone
    static constexpr int kSkillEntryCount = 9;   // three skills x three tiers
    static constexpr int kHeroStoneEntry = 12;
    static constexpr int kTiersPerRow = 3;
    static constexpr int kLevelsPerTier = 5;
    static constexpr int kMaxRows = 5;

    // One row of a tab: its picture (parent of the row's buttons and of the completion effect),
    // its level label, the tier buttons with the covers beneath them and their progress labels,
    // and the timer icon shown while the row's upgrade runs.
    struct UpgradeRow {
        engine::Node* icon = nullptr;
        engine::Label* levelLabel = nullptr;
        int tierCount = 0;
        CCTouchSprite* tierCover[kTiersPerRow] = {};  // null for the hero stone, which never locks
        CCTouchSprite* tierBtn[kTiersPerRow] = {};
        engine::Label* tierLabel[kTiersPerRow] = {};
        engine::Node* timer = nullptr;
    };
    // The nodes of the tower tab or of the skill tab: both tabs share one design and one code.
    struct UpgradeTab {
        bool towers = false;
        int firstSlot = 0;
        int entryCount = 0;
        int rowCount = 0;
        engine::Node* listPanel = nullptr;
        engine::Node* infoPanel = nullptr;
        engine::Node* infoTitleBack = nullptr;
        engine::Label* infoTitle = nullptr;
        CCTouchSprite* upgradeBtn = nullptr;
        CCTiledSprite* upgradeCostIcon = nullptr;  // frame 0 gold, 1 ruby, 2 max
        engine::Label* upgradeCostLabel = nullptr;
        CCTouchSprite* quickBtn = nullptr;  // finish-now: same place, callback and tag as upgradeBtn
        engine::Node* quickGaugeBack = nullptr;
        engine::Sprite* quickGauge = nullptr;
        engine::Label* quickTimeLabel = nullptr;
        CCTiledSprite* quickCostIcon = nullptr;
        engine::Label* quickCostLabel = nullptr;
        UpgradeRow rows[kMaxRows];
        engine::Node* selectMark = nullptr;
        engine::Node* infoStatLayer = nullptr;
        CCTiledSprite* infoStatIcon = nullptr;
        engine::Node* infoCostLayer = nullptr;  // the hero stone's page: the tower tab only
        CCTiledSprite* infoCostIcon = nullptr;
        engine::Label* infoValueLabel = nullptr;
        engine::Label* infoDescLabel = nullptr;
        CCTiledSprite* infoArrow = nullptr;  // frame 0 up, 1 down
    };
    UpgradeTab towerTab;
    UpgradeTab skillTab;

    bool onClick_towerNoUpgradeBtn(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag,
                                   bool inside);
    bool onClick_skillNoUpgradeBtn(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag,
                                   bool inside);
    bool onClick_towerSelectBtn(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag,
                                bool inside);
    bool onClick_skillSelectBtn(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag,
                                bool inside);
    // Both the upgrade and the finish-now button of the tab: the slot's state tells which.
    bool onClick_towerUpgradeBtn(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag,
                                 bool inside);
    bool onClick_skillUpgradeBtn(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag,
                                 bool inside);
    // Selects an entry, moves the check mark onto its tier button and refreshes the tab.
    void setTowerSelectIndex(int entry);
    void setSkillSelectIndex(int entry);
    // The list: levels, tier progress, locks, the upgrade or finish-now button and prices; then
    // the completion effects due.
    void refreshTowerUpInfo();
    void refreshSkillUpInfo();
    // The detail panel of the selected entry.
    void refreshTowerUpDetailInfo();
    void refreshSkillUpDetailInfo();
    // The completion effect over the tier just finished, once per ended upgrade.
    void refreshTowerUpEffect();
    void refreshSkillUpEffect();
    // The end of a completion effect.
    void removeObject(engine::Node* node);

    // The tab that shows a slot (null for none), the entry's row and tier, and the slot it upgrades.
    UpgradeTab* tabOfSlot(int slot);
    static int entryRow(const UpgradeTab& tab, int entry);
    static int entryTier(const UpgradeTab& tab, int entry);
    int selectedEntry(const UpgradeTab& tab) const;
    // Where an entry's tier button stands on the screen (the tutorial's holes follow it).
    engine::Vec2 tierWorldPosition(const UpgradeTab& tab, int entry) const;
    // The row's timer icon: shown over the tier of the level while the slot runs, else hidden.
    void placeRowTimer(UpgradeTab& tab, int slot, bool running);
    // The finish-now display of the selected row's running upgrade with that much time left: the
    // ruby price on both cost labels, the time label and the gauge. Nothing with no time left.
    void showRunningUpgrade(UpgradeTab& tab, int slot, int64_t remainingMs);

private:
    using ClickHandler = bool (UpgradeScene::*)(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID, int, bool);
    // A button of the tab with its pressed image (an image-less one when the frame is missing).
    CCTouchSprite* addTabButton(engine::Node* parent, const char* frame, engine::Vec2 position, ClickHandler handler);
    void buildUpgradeTab(UpgradeTab& tab, engine::Node* layer);
    void selectUpgradeEntry(UpgradeTab& tab, int entry);
    void refreshUpgradeTab(UpgradeTab& tab);
    void refreshUpgradeList(UpgradeTab& tab);
    void refreshUpgradeDetail(UpgradeTab& tab);
    void refreshUpgradeEffect(UpgradeTab& tab);
    bool clickUpgrade(UpgradeTab& tab);
    void finishUpgradeNow(UpgradeTab& tab, int entry, int slot, int level, int64_t remainingMs);
    void startUpgrade(UpgradeTab& tab, int entry, int slot, int level);
    // A message pop-up of the string key with one OK button that closes it, after `ok` when given.
    void showUpgradeMessage(const char* key, void (UpgradeScene::*ok)());

public:

    // (tabs: the tower tab's and the skill tab's nodes, rows, tier buttons, upgrade and
    // finish-now buttons, time labels, gauges and detail panels go here)

    engine::Node* specialListPanel = nullptr;
    engine::Node* specialInfoPanel = nullptr;
    engine::Node* specialInfoTitleBack = nullptr;
    engine::Label* specialInfoTitle = nullptr;
    // The three action buttons share one place; the unlock button, added last, takes a tap first.
    CCTouchSprite* specialEquipBtn = nullptr;
    CCTouchSprite* specialRemoveBtn = nullptr;
    CCTouchSprite* specialUnlockBtn = nullptr;
    CCTiledSprite* specialPriceIcon = nullptr;  // frame 0 gold, 1 rubies
    engine::Label* specialPriceLabel = nullptr;
    CCTouchSprite* specialSlotBtn[kHeroSlotCount] = {};
    CCTouchSprite* specialListBtn[kHeroCount] = {};
    engine::Node* specialSelectMark = nullptr;
    engine::Node* specialPictureHolder = nullptr;  // the selected hero's picture as its only child
    engine::Node* specialAttackIcon = nullptr;
    engine::Label* specialAttackLabel = nullptr;
    engine::Node* specialRangeIcon = nullptr;
    engine::Label* specialRangeLabel = nullptr;
    engine::Node* specialSpeedIcon = nullptr;
    engine::Label* specialSpeedLabel = nullptr;
    engine::Label* specialInfoDescLabel = nullptr;

    // (hero tab: the hero-tower tab's list, slots and detail nodes go here)

    // Set from onEnter until the entry transition is over; only the Back key waits for it.
    bool enteredFully = false;
    bool leaving = false;

private:
    // The tab's layer and its on and off buttons, by tab.
    engine::Node* tabLayer(int tab) const;
    CCTouchSprite* tabOnButton(int tab) const;
    CCTouchSprite* tabOffButton(int tab) const;
    void buildTopBar();
    // One pass of a tab's timers over its slots.
    void refreshUpTime(int firstSlot, int count);
};
