// UpgradeScene: the frame, the top bar and its counters, tab switching, the timers of the running
// upgrades, the shop overlay, Back and leaving.

#include "scenes/upgrade_scene.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/app_manager.h"
#include "app/loading_layer.h"
#include "app/save_data.h"
#include "battle/scene/play_scene_helpers.h"
#include "platform/engine/clipping_node.h"
#include "platform/engine/label.h"
#include "platform/engine/layer.h"
#include "platform/engine/sprite.h"
#include "scenes/shop_scene.h"
#include "scenes/stage_scene_parts.h"

using play_scene::appManager;
using play_scene::touchesOn;

namespace {

constexpr int kShopRubyTab = 0;
constexpr int kShopGoldTab = 1;
constexpr int kTabCount = 3;
constexpr int kBackToStageSelect = 1;
constexpr float kScreenWidth = 1280.0f;
constexpr float kScreenHeight = 720.0f;
constexpr float kCounterLabelScale = 0.727f;
constexpr float kTutorAlphaThreshold = 0.5f;
const engine::Vec2 kCounterLabelPosition(95.0f, 41.0f);
const engine::Vec2 kTabPositions[kTabCount] = {{249.0f, 572.0f}, {439.0f, 572.0f}, {629.0f, 572.0f}};
const char* const kTabOnFrames[kTabCount] = {"upgrade/upgrade_tower0.webp", "upgrade/upgrade_skill0.webp",
                                             "upgrade/upgrade_special0.webp"};
const char* const kTabOffFrames[kTabCount] = {"upgrade/upgrade_tower1.webp", "upgrade/upgrade_skill1.webp",
                                              "upgrade/upgrade_special1.webp"};
// The skill and hero-tower pairs share their names: scripts and the tutorial find them by tag.
const char* const kTabOnNames[kTabCount] = {"k_towerTapOn", "k_skillTapOn", "k_skillTapOn"};
const char* const kTabOffNames[kTabCount] = {"k_towerTapOff", "k_skillTapOff", "k_skillTapOff"};

// Where each slot keeps its level, and the highest level it reaches.
struct SlotLevel {
    // main and sub are the pair of indices that getAppData and setAppData take.
    int main;
    int sub;
    int maxLevel;
};
// The position in the table is the slot number, so the order must not change: slot 4 keeps its
// level at (5, 16), slot 6 at (1, 4).
constexpr SlotLevel kSlotLevels[UpgradeScene::kSlotCount] = {
    {5, 0, AppManager::kTowerFamilyMaxLevel}, {5, 1, AppManager::kTowerFamilyMaxLevel},
    {5, 2, AppManager::kTowerFamilyMaxLevel}, {5, 3, AppManager::kTowerFamilyMaxLevel},
    {5, 16, AppManager::kHeroStoneMaxLevel},  {1, 3, AppManager::kSkillMaxLevel},
    {1, 4, AppManager::kSkillMaxLevel},       {1, 5, AppManager::kSkillMaxLevel},
};

void playSound(const char* name) {
    if (AppManager* manager = appManager()) manager->playSoundEffect(name);
}

// Buttons, labels and layers can be null when their picture or node could not be made, so showing
// and hiding goes through this check.
void setShown(engine::Node* node, bool visible) {
    if (node) node->setVisible(visible);
}

// A bare node stands in when no layer can be made, so that the tab still has a parent for its
// contents.
engine::Node* addPlainLayer(engine::Node* parent) {
    engine::Node* layer = engine::Layer::create();
    if (!layer) layer = engine::Node::create();
    parent->addChild(layer);
    return layer;
}

// Alpha 0 keeps the layer invisible while it spans the whole 1280 x 720 screen.
engine::LayerColor* addClearColourLayer(engine::Node* parent) {
    engine::LayerColor* layer = engine::LayerColor::create(engine::Color4B(0, 0, 0, 0), kScreenWidth, kScreenHeight);
    if (layer && parent) parent->addChild(layer);
    return layer;
}

// A whole number of the save's app data, as the counters show it.
std::string appDataText(int main, int sub) {
    AppManager* manager = appManager();
    if (!manager || !manager->saveData) return "0";
    // The cast cuts off any fraction instead of rounding: 12.9 shows as 12.
    return std::to_string(static_cast<int>(manager->saveData->getAppData(main, sub)));
}

// A slot's level kept within its range, so a damaged save indexes no table past its end.
int slotLevel(const SaveData& save, int slot) {
    const SlotLevel& code = kSlotLevels[slot];
    return std::clamp(static_cast<int>(save.getAppData(code.main, code.sub)), 0, code.maxLevel);
}

}  // namespace

engine::Scene* UpgradeScene::scene() {
    engine::Scene* scene = engine::Scene::create();
    if (!scene) return nullptr;
    if (UpgradeScene* screen = create()) scene->addChild(screen);
    return scene;
}

// The tick is scheduled before init has built anything; until then the tab-created flags that
// onTimer checks keep it from touching rows that do not exist.
UpgradeScene::UpgradeScene() { schedule(&UpgradeScene::onTimer, kTimerSeconds); }

UpgradeScene::~UpgradeScene() {
    unschedule(&UpgradeScene::onTimer);
    unschedule(&UpgradeScene::onKeyBackTimer);
    // Gives back the reference that openShop took with safeRetain.
    engine::safeRelease(shopLayer);
}

bool UpgradeScene::init() {
    if (!VlLayer::init()) return false;
    if (getTouchListener()) getTouchListener()->setEnabled(true);
    if (getKeyboardListener()) getKeyboardListener()->setEnabled(true);

    // Siblings of equal order draw in the order they are added, so this sequence puts the top bar
    // above the tab contents and the tutorial above both.
    bgLayer = addPlainLayer(this);
    towerLayer = addPlainLayer(this);
    skillLayer = addPlainLayer(this);
    specialLayer = addPlainLayer(this);
    topLayer = addPlainLayer(this);
    tutorLayer = addClearColourLayer(this);
    tutorClipLayer = addClearColourLayer(tutorLayer);
    tutorTopLayer = addClearColourLayer(tutorLayer);

    bgSprite = play_scene::addSprite(bgLayer, "stageback/bg.webp", engine::Vec2(640.0f, 360.0f));
    buildTopBar();

    // The flag goes up with the build, so that setTapIndex below finds the tab built and does not
    // build it a second time.
    towerTabCreated = true;
    createTowerUp();
    if (!skillTabCreated) {
        skillTabCreated = true;
        createSkillUp();
    }
    if (!specialTabCreated) {
        specialTabCreated = true;
        createSpecialUp();
    }

    // Runs after the three builds because it shows one tab and refreshes its contents. It returns
    // at once if initTapIndex already equals tapIndex.
    setTapIndex(initTapIndex);

    tutorOn = false;
    setShown(tutorLayer, false);
    AppManager* manager = appManager();
    // Without a manager, or with tutorial 1 already ended, the screen is complete here and the
    // tutorial layers stay hidden and empty.
    if (!manager || manager->getTutorEnd(1)) return true;
    buildTutorial();
    tutorStep = 0;
    setTutorMode();
    return true;
}

void UpgradeScene::buildTopBar() {
    using stage_scene::addButton;
    addButton(topLayer, "common/back.webp", engine::Vec2(1234.0f, 671.0f), this, &UpgradeScene::onClick_Menu,
              "upgrade_back");
    rubyBtn = addButton(topLayer, "common/ruby.webp", engine::Vec2(112.0f, 682.0f), this,
                        &UpgradeScene::onClick_rubyback, "upgrade_ruby");
    goldBtn = addButton(topLayer, "common/coin.webp", engine::Vec2(340.0f, 682.0f), this,
                        &UpgradeScene::onClick_goldback, "upgrade_gold");
    // Without its button's picture a counter has no label: one on no parent would not be kept.
    if (rubyBtn)
        rubyLabel = stage_scene::addLabel(rubyBtn, "fonts/twfont.fnt", appDataText(0, 1), kCounterLabelPosition);
    if (goldBtn)
        goldLabel = stage_scene::addLabel(goldBtn, "fonts/twfont.fnt", appDataText(0, 2), kCounterLabelPosition);
    if (rubyLabel) rubyLabel->setScale(kCounterLabelScale);
    if (goldLabel) goldLabel->setScale(kCounterLabelScale);

    // The arrays hold the addresses of the member pointers, so that one loop can fill all six
    // buttons. A tab's on and off buttons share one position, and setTapIndex shows one of the
    // two.
    CCTouchSprite** onButtons[kTabCount] = {&towerTapOnBtn, &skillTapOnBtn, &specialTapOnBtn};
    CCTouchSprite** offButtons[kTabCount] = {&towerTapOffBtn, &skillTapOffBtn, &specialTapOffBtn};
    for (int tab = 0; tab < kTabCount; ++tab) {
        *onButtons[tab] = addButton(topLayer, kTabOnFrames[tab], kTabPositions[tab], this,
                                    &UpgradeScene::onClick_TapBtn, kTabOnNames[tab]);
        *offButtons[tab] = addButton(topLayer, kTabOffFrames[tab], kTabPositions[tab], this,
                                     &UpgradeScene::onClick_TapBtn, kTabOffNames[tab]);
        // The tag is the tab's index. onClick_TapBtn hands it on to setTapIndex, so it must match
        // the order of tabLayer and the UPGRADE_TAP values.
        if (*onButtons[tab]) (*onButtons[tab])->setTag(tab);
        if (*offButtons[tab]) (*offButtons[tab])->setTag(tab);
    }
}

// --- lifecycle ------------------------------------------------------------------------------------

void UpgradeScene::onEnter() {
    VlLayer::onEnter();
    // Back is ignored until the entry transition has ended, and again from the start of the exit
    // transition.
    enteredFully = false;
}

void UpgradeScene::onEnterTransitionDidFinish() {
    VlLayer::onEnterTransitionDidFinish();
    enteredFully = true;
}

void UpgradeScene::onExit() { VlLayer::onExit(); }

void UpgradeScene::onExitTransitionDidStart() {
    VlLayer::onExitTransitionDidStart();
    enteredFully = false;
}

void UpgradeScene::update(float dt) { VlLayer::update(dt); }

void UpgradeScene::onResume() {
    VlLayer::onResume();
    refreshUI();
}

void UpgradeScene::onPause() { VlLayer::onPause(); }

// The screen reacts to no touch outside its buttons.
void UpgradeScene::onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) {
    VlLayer::onTouchesBegan(touches, event);
}
void UpgradeScene::onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) {
    VlLayer::onTouchesMoved(touches, event);
}
void UpgradeScene::onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) {
    VlLayer::onTouchesEnded(touches, event);
}
void UpgradeScene::onTouchesCancelled(const std::vector<engine::Touch*>& touches, engine::Event* event) {
    VlLayer::onTouchesCancelled(touches, event);
}

// --- tabs -----------------------------------------------------------------------------------------

engine::Node* UpgradeScene::tabLayer(int tab) const {
    engine::Node* const layers[kTabCount] = {towerLayer, skillLayer, specialLayer};
    return tab >= 0 && tab < kTabCount ? layers[tab] : nullptr;
}

CCTouchSprite* UpgradeScene::tabOnButton(int tab) const {
    CCTouchSprite* const buttons[kTabCount] = {towerTapOnBtn, skillTapOnBtn, specialTapOnBtn};
    return tab >= 0 && tab < kTabCount ? buttons[tab] : nullptr;
}

CCTouchSprite* UpgradeScene::tabOffButton(int tab) const {
    CCTouchSprite* const buttons[kTabCount] = {towerTapOffBtn, skillTapOffBtn, specialTapOffBtn};
    return tab >= 0 && tab < kTabCount ? buttons[tab] : nullptr;
}

// Applies finished upgrades, sets every tab to its off state, then turns on the chosen one and
// refreshes it. An index outside 0 to 2 leaves all tab layers hidden and all off buttons showing.
void UpgradeScene::setTapIndex(int index) {
    if (index == tapIndex) return;
    // The hidden tabs run no timer: their finished upgrades are applied here.
    AppManager::checkUpgradeTime();
    tapIndex = index;
    for (int tab = 0; tab < kTabCount; ++tab) {
        setShown(tabOffButton(tab), true);
        setShown(tabOnButton(tab), false);
        setShown(tabLayer(tab), false);
    }
    // Pointers to the three flags let the index pick one. A tab whose flag is still down is built
    // at its first showing, before refreshUI fills it.
    bool* built[kTabCount] = {&towerTabCreated, &skillTabCreated, &specialTabCreated};
    if (index >= 0 && index < kTabCount) {
        if (!*built[index]) {
            *built[index] = true;
            if (index == UPGRADE_TAP_TOWER) createTowerUp();
            if (index == UPGRADE_TAP_SKILL) createSkillUp();
            if (index == UPGRADE_TAP_SPECIAL) createSpecialUp();
        }
        setShown(tabOnButton(index), true);
        setShown(tabOffButton(index), false);
        setShown(tabLayer(index), true);
    }
    refreshUI();
}

// Redraws only the shown tab, since setTapIndex refreshes a hidden one when it is opened. The ruby
// and gold counters are read from the save each time, whichever tab is up.
void UpgradeScene::refreshUI() {
    if (tapIndex == UPGRADE_TAP_TOWER && towerTabCreated) refreshTowerUI();
    if (tapIndex == UPGRADE_TAP_SKILL && skillTabCreated) refreshSkillUI();
    if (tapIndex == UPGRADE_TAP_SPECIAL && specialTabCreated) refreshSpecialUI();
    if (rubyLabel) rubyLabel->setString(appDataText(0, 1));
    if (goldLabel) goldLabel->setString(appDataText(0, 2));
}

// The tabs' contents are built and refreshed by their own files: upgrade_scene_tabs.cpp (towers
// and skills), upgrade_scene_hero.cpp (hero towers).

// --- timers ---------------------------------------------------------------------------------------

void UpgradeScene::onTimer(float) {
    // Only the shown tab's rows are ticked; a slot that finishes on the other tab waits for
    // checkUpgradeTime in setTapIndex. The hero-tower tab has no timed rows here.
    if (tapIndex == UPGRADE_TAP_TOWER && towerTabCreated) refreshTowerUpTime();
    if (tapIndex == UPGRADE_TAP_SKILL && skillTabCreated) refreshSkillUpTime();
}

void UpgradeScene::refreshTowerUpTime() { refreshUpTime(0, kTowerSlotCount); }

void UpgradeScene::refreshSkillUpTime() { refreshUpTime(kFirstSkillSlot, kSkillSlotCount); }

// Goes through the slots from firstSlot up to, but not including, firstSlot + count. State 1 is a
// running upgrade, 2 a finished one not yet applied, and 0 what applyFinishedUpgrade leaves
// behind. Each slot has its timer placed or hidden, and a finished one has its level raised.
void UpgradeScene::refreshUpTime(int firstSlot, int count) {
    AppManager* manager = appManager();
    if (!manager || !manager->saveData) return;
    SaveData& save = *manager->saveData;
    for (int slot = firstSlot; slot < firstSlot + count; ++slot) {
        // The tab may be null; the slot's state is still handled then, and only the drawing is
        // left out.
        UpgradeTab* tab = tabOfSlot(slot);
        int state = save.getUpgradeState(slot);
        int64_t remaining = 0;
        if (state == 1) {
            if (tab) placeRowTimer(*tab, slot, true);
            remaining = manager->getUpgradeRamainTime(slot);
            // The state is read again after the time query, so that a slot the query turns
            // finished is applied in this same tick.
            state = save.getUpgradeState(slot);
        }
        const int selected = tab ? selectedEntry(*tab) : -1;
        // A tab counts its rows from its own first slot: with firstSlot 5, an entry in row 1
        // stands for slot 6. With nothing selected, `selected` is -1 and the test stops before
        // using the tab.
        const bool selectedRow = selected >= 0 && tab->firstSlot + entryRow(*tab, selected) == slot;
        // A slot found finished is applied too: one that the list or a button turned finished
        // would otherwise wait for the next tab switch while its row offered a new start.
        if (state == 2 && applyFinishedUpgrade(slot)) {
            if (!tab) continue;
            placeRowTimer(*tab, slot, false);
            // These three controls serve the selected entry, not a row, so they change only when
            // the finished slot is the selected one: the normal upgrade button returns and the
            // quick finish goes.
            if (selectedRow) {
                setShown(tab->upgradeBtn, true);
                setShown(tab->quickBtn, false);
                setShown(tab->quickTimeLabel, false);
            }
            // The level has just changed, so the tab is redrawn, and `continue` keeps the code
            // below from treating the slot by its old state.
            refreshUpgradeTab(*tab);
            continue;
        }
        if (state != 1) {
            if (tab) placeRowTimer(*tab, slot, false);
            continue;
        }
        // With 0 ms left the row stays as it was; the next tick finds the end passed.
        if (selectedRow) showRunningUpgrade(*tab, slot, remaining);
    }
}

// Returns the level clamped to the slot's range, or 0 without a save or for a slot outside the
// table. A 0 therefore does not prove that a level was stored.
int UpgradeScene::upgradeLevel(int slot) {
    AppManager* manager = appManager();
    if (!manager || !manager->saveData || slot < 0 || slot >= kSlotCount) return 0;
    return slotLevel(*manager->saveData, slot);
}

int UpgradeScene::upgradeMaxLevel(int slot) {
    return slot >= 0 && slot < kSlotCount ? kSlotLevels[slot].maxLevel : 0;
}

// Clamps before storing, so asking for one above the highest level keeps the highest. It does not
// write the save itself; applyFinishedUpgrade calls saveSaveData after its other changes.
void UpgradeScene::setUpgradeLevel(int slot, int level) {
    AppManager* manager = appManager();
    if (!manager || !manager->saveData || slot < 0 || slot >= kSlotCount) return;
    const SlotLevel& code = kSlotLevels[slot];
    manager->saveData->setAppData(code.main, code.sub, static_cast<float>(std::clamp(level, 0, code.maxLevel)));
}

// Turns a finished upgrade into one more level: a slot at level 3 in state 2 ends at level 4 in
// state 0. Returns true only when it did so, which tells refreshUpTime to redraw.
bool UpgradeScene::applyFinishedUpgrade(int slot) {
    AppManager* manager = appManager();
    if (!manager || !manager->saveData || slot < 0 || slot >= kSlotCount) return false;
    SaveData& save = *manager->saveData;
    if (save.getUpgradeState(slot) != 2) return false;
    playSound("UPGRADE_QUICTSTART");
    setUpgradeLevel(slot, slotLevel(save, slot) + 1);
    // Clearing the state is what keeps the level from rising twice: a second call finds 0 instead
    // of 2 and returns false.
    save.setUpgradeState(slot, 0);
    save.setUpgradeEndTime(slot, 0);
    manager->setUpgradeEndShow(slot, true);
    // Saved once after level, state and end time have all changed, so that the written save does
    // not hold the new level beside a still finished upgrade.
    manager->saveSaveData();
    AppManager::syncSavedGameData();
    return true;
}

// Shows the two largest units that apply, cutting off the rest. 3,725,000 ms becomes 3,724,999,
// which is 1 hour and 2 minutes, so the text is "1h 02m". 60,000 ms becomes 59,999 and reads
// "59s". Zero or negative time reads "0s".
std::string UpgradeScene::upTimeText(int64_t remainingMs) {
    constexpr int64_t kDayMs = 86400000;
    constexpr int64_t kHourMs = 3600000;
    constexpr int64_t kMinuteMs = 60000;
    // One millisecond short, so that a whole minute left reads "59s" and costs one block.
    const int64_t r = std::max<int64_t>(remainingMs - 1, 0);
    const int64_t days = r / kDayMs;
    const int64_t hours = (r - days * kDayMs) / kHourMs;
    const int64_t minutes = (r - days * kDayMs - hours * kHourMs) / kMinuteMs;
    // Taking away all whole minutes at once also removes the hours and days, so only 0 to 59
    // seconds remain.
    const int64_t seconds = (r - (r / kMinuteMs) * kMinuteMs) / 1000;
    // int64_t is not long long on every platform, while %lld expects exactly that type.
    const auto ll = [](int64_t n) { return static_cast<long long>(n); };
    char text[48];
    if (days >= 1) std::snprintf(text, sizeof text, "%lldd %02lldh", ll(days), ll(hours));
    else if (hours >= 1) std::snprintf(text, sizeof text, "%lldh %02lldm", ll(hours), ll(minutes));
    else if (minutes >= 1) std::snprintf(text, sizeof text, "%lldm %02llds", ll(minutes), ll(seconds));
    else std::snprintf(text, sizeof text, "%llds", ll(seconds));
    return text;
}

// The width is the share of the full time still left, so the gauge shrinks as the upgrade runs:
// with 300,000 ms left of 10 minutes it is just under half of kGaugeWidth.
float UpgradeScene::upGaugeWidth(int64_t remainingMs, int minutes) {
    // Guards the division below, for an upgrade with no duration.
    if (minutes <= 0) return 0.0f;
    const double r = static_cast<double>(std::max<int64_t>(remainingMs - 1, 0));
    const double width = static_cast<double>(kGaugeWidth) * r / (static_cast<double>(minutes) * 60000.0);
    // More time left than `minutes` allows would give a gauge wider than its frame; the clamp
    // stops it at full width.
    return static_cast<float>(std::clamp(width, 0.0, static_cast<double>(kGaugeWidth)));
}

// --- top bar --------------------------------------------------------------------------------------

bool UpgradeScene::onClick_Menu(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID id, int, bool inside) {
    // When the helper returns an answer, that is the handler's result and the click goes no
    // further; only an empty answer lets the action below run. The other button handlers here
    // begin in the same way.
    if (const auto answer = play_scene::answerBeforeRelease(this, id, inside)) return *answer;
    playSound("BTN_CLICK");
    OnClick_Quit_End();
    return true;
}

bool UpgradeScene::onClick_rubyback(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID id, int, bool inside) {
    if (const auto answer = play_scene::answerBeforeRelease(this, id, inside)) return *answer;
    playSound("BTN_CLICK");
    openShop(kShopRubyTab);
    return true;
}

bool UpgradeScene::onClick_goldback(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID id, int, bool inside) {
    if (const auto answer = play_scene::answerBeforeRelease(this, id, inside)) return *answer;
    playSound("BTN_CLICK");
    openShop(kShopGoldTab);
    return true;
}

bool UpgradeScene::onClick_TapBtn(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID id, int tag, bool inside) {
    if (const auto answer = play_scene::answerBeforeRelease(this, id, inside)) return *answer;
    playSound("TOWER_SELECT_UPGRADE_BTN_TAB");
    // Pressing the tab already shown plays the sound but changes nothing. The tutorial is checked
    // after the switch, so that it sees the new tab.
    if (tag != tapIndex) {
        setTapIndex(tag);
        checkTutorMode();
    }
    return true;
}

void UpgradeScene::noRubyEnd() { openShop(kShopRubyTab); }

void UpgradeScene::noGoldEnd() { openShop(kShopGoldTab); }

// The shop is made at the first request and reused after that. The tab is set before the parent
// check, so a request while the shop is already open still switches its tab.
void UpgradeScene::openShop(int tab) {
    if (!shopCreated) {
        ShopScene* made = ShopScene::create();
        if (!made) return;
        // The screen's own reference: the overlay lives as long as the screen, which lets it go.
        engine::safeRetain(made);
        shopLayer = made;
        shopCreated = true;
    }
    shopLayer->setTapIndex(tab);
    if (shopLayer->getParent() == this) return;
    // The pause comes before the shop is added, so that the shop is not yet among the children it
    // is applied to.
    childAllPauseActionScheduler(this);
    addLayer(shopLayer, true, 0);
    // Back still reaches the screen, which hands it to the shop.
    if (getKeyboardListener()) getKeyboardListener()->setEnabled(true);
}

// --- leaving --------------------------------------------------------------------------------------

void UpgradeScene::OnClick_Quit_End() {
    setShown(tutorLayer, false);
    // Leaving at step 6 or later counts as having finished the tutorial. Leaving earlier records
    // nothing here, so init builds it again on the next visit unless it was ended elsewhere.
    if (tutorOn && tutorStep >= 6) {
        if (AppManager* manager = appManager()) manager->setTutorEnd(1, true, true);
    }
    if (getTouchListener()) getTouchListener()->setEnabled(false);
    // Once: a second tap or key while the overlay loads asks for nothing more.
    if (leaving) return;
    leaving = true;
    AppManager* manager = appManager();
    if (!manager || !manager->loadingLayer) return;
    // beforemode tells where the screen was opened from: 1 returns to stage select, any other
    // value goes to the menu.
    manager->loadingLayer->loadScene(
        this, beforemode == kBackToStageSelect ? LoadingLayer::kStageScreen : LoadingLayer::kMenuScreen);
}

void UpgradeScene::onKeyPressed(engine::KeyCode keyCode, engine::Event* event) {
    VlLayer::onKeyPressed(keyCode, event);
}

// Back goes to the shop once the shop has fully entered; otherwise it starts the delayed leave.
// While the keyboard listener is off or the screen is in a transition, the key is dropped before
// the base class sees it.
void UpgradeScene::onKeyReleased(engine::KeyCode keyCode, engine::Event* event) {
    if (!getKeyboardListener() || !getKeyboardListener()->isEnabled() || !enteredFully) return;
    if (keyCode == engine::KeyCode::KEY_BACK) {
        if (shopCreated && shopLayer && shopLayer->isEnteredFully()) {
            shopLayer->onKeyReleased(keyCode, event);
        } else if (!leaving && !isScheduled(&UpgradeScene::onKeyBackTimer)) {
            // Touches go off at once, so that no button can be pressed during the delay before
            // onKeyBackTimer. The isScheduled test above keeps a second Back from starting another
            // wait.
            if (getTouchListener()) getTouchListener()->setEnabled(false);
            scheduleOnce(&UpgradeScene::onKeyBackTimer, kKeyBackSeconds);
        }
    }
    VlLayer::onKeyReleased(keyCode, event);
}

void UpgradeScene::onKeyBackTimer(float) {
    unschedule(&UpgradeScene::onKeyBackTimer);
    // Joins the path of the back button, so the tutorial record, the `leaving` check and the
    // choice of the next screen are the same for both.
    OnClick_Quit_End();
}
