// The entry pop-up chain: each call shows the first pending item only, and consumes it as it
// shows, so the next call moves on. Every pop-up of the chain runs the chain again when it
// closes; while one is open (or the attendance panel is), a call does nothing, so a call from
// the foreground never stacks a second pop-up on the first.
//
// The two offers start store purchases; the menu's store poll grants them with the shop's rules.

#include <json/value.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/app_manager.h"
#include "app/bridge/platform_bridge.h"
#include "app/cross_manager.h"
#include "app/loading_layer.h"
#include "app/safe_file_name.h"
#include "app/save_data.h"
#include "app/var_list.h"
#include "kit/cc_pop_layer.h"
#include "kit/game_random.h"
#include "kit/json_styled_text.h"
#include "kit/vl_zoom_scroll_view.h"
#include "platform/engine/actions_instant.h"
#include "platform/engine/actions_interval.h"
#include "platform/engine/file_utils.h"
#include "platform/engine/label.h"
#include "platform/engine/scale9_sprite.h"
#include "platform/engine/sprite.h"
#include "scenes/menu_scene.h"
#include "scenes/store_grant.h"
#include "scenes/upgrade_scene.h"

namespace {

AppManager* appManager() { return AppManager::sharedAppManager(); }

const engine::Vec2 kPanelCentre(640.0f, 360.0f);
constexpr float kAnswerY = 89.0f;
// Moves the notices' answers outwards from the quarter points: yes goes to three quarters of the
// width plus 55, no to one quarter minus 55.
constexpr float kAnswerShift = 55.0f;
constexpr float kMessageY = 0.65f;
// The notices are the message box widened by 150.
constexpr float kNoticeWidth = CCPopLayer::DEFAULT_WIDTH + 150.0f;
constexpr float kNoticeHeight = CCPopLayer::DEFAULT_HEIGHT;
// One step above the pop-up's background, so the background does not cover the pictures.
// addSystemLabel goes one step higher still, which keeps text in front of them.
constexpr int kPictureZ = CCPopLayer::BACKGROUND_Z + 1;

constexpr int kRubyGift = 1;
constexpr int kGoldGift = 2;
constexpr int kGameOversBeforeReminder = 3;
constexpr int kLaunchesBeforeSignIn = 10;
constexpr int kLaunchesBeforeCross = 2;
constexpr int kTrialStateSub = 4;  // (0, 4): 1 the trial is due, 2 done
constexpr int kTrialDue = 1;
constexpr int kTrialDone = 2;
// Hero indices, counted from 0 in the same order as kHeroPictures; 1 is its second entry and 6 its
// seventh.
constexpr int kTrialHeroes[2] = {1, 6};
constexpr int kHeroTowerKindBase = 20;
constexpr int kSoldForRubies = 1;
constexpr int kMarketKind = 4;
constexpr uint8_t kCrossDimOpacity = 204;
constexpr float kCrossPopSize = 580.0f;
constexpr float kScreenWidth = 1280.0f;
constexpr float kScreenHeight = 720.0f;

// The position in this table is the hero index used in the save and in VarList, so entries must
// not be reordered.
const char* const kHeroPictures[SaveData::kHeroCount] = {
    "towermain/tower_s_rage_idle01.webp",  "towermain/tower_s_range_idle01.webp",
    "towermain/tower_s_rapid_idle01.webp", "towermain/tower_s_gage.webp",
    "towermain/tower_s_time_idle01.webp",  "towermain/tower_s_random_idle01.webp",
    "towermain/tower_s_homming.webp",      "towermain/tower_s_rapid_multi_attack01.webp",
    "towermain/tower_s_multi.webp"};

// The endless maps' nodes on the world map.
constexpr float kEndlessNodes[MenuScene::kEndlessCount][2] = {
    {334, 378}, {831, 540}, {1472, 236}, {2034, 478}, {2253, 214}};

// Without a manager the result is an empty string, so the pop-ups can use it without a check of
// their own.
std::string text(const char* key) {
    AppManager* manager = appManager();
    return manager ? manager->getstringDataStr(key) : std::string();
}

std::string withLineBreaks(std::string message) {
    std::replace(message.begin(), message.end(), '|', '\n');
    return message;
}

// The format has to hold exactly one %d, which receives 20 plus the hero index:
// "tower_basic_name_%d" with hero 6 looks up "tower_basic_name_26". A key longer than 39
// characters would be cut short.
std::string heroText(const char* format, int hero) {
    char key[40];
    std::snprintf(key, sizeof key, format, kHeroTowerKindBase + hero);
    return text(key);
}

// A picture from the frame cache, placed on parent; null (and nothing added) when the frame
// is missing.
engine::Sprite* addPicture(engine::Node* parent, const char* frame, engine::Vec2 position, int z = kPictureZ) {
    if (!parent) return nullptr;
    engine::Sprite* picture = engine::Sprite::createWithSpriteFrameName(frame);
    if (!picture) return nullptr;
    picture->setPosition(position);
    parent->addChild(picture, z);
    return picture;
}

// The middle in the node's own coordinates, meant for placing its children; a 409 by 484 panel
// gives (204.5, 242). The node must not be null.
engine::Vec2 centreOf(const engine::Node* node) {
    const engine::Size size = node->getContentSize();
    return engine::Vec2(size.width / 2.0f, size.height / 2.0f);
}

// The default box is an empty size, which sets no fixed area for the text. Callers with longer
// descriptions pass 330 by 90. A null parent or a label that cannot be made gives null.
engine::Label* addSystemLabel(engine::Node* parent, const std::string& value, float size, engine::Vec2 position,
                              const engine::Size& box = engine::Size(), const engine::Color3B& colour = {255, 255, 255}) {
    if (!parent) return nullptr;
    engine::Label* label = engine::Label::createWithSystemFont(value, "", size, box, engine::TextHAlignment::CENTER,
                                                               engine::TextVAlignment::CENTER);
    if (!label) return nullptr;
    label->setTextColor(engine::Color4B(colour.r, colour.g, colour.b, 255));
    label->setPosition(position);
    parent->addChild(label, kPictureZ + 1);
    return label;
}

// A hero tower's picture, from its frame; an index outside the table shows none.
engine::Sprite* addHeroPicture(engine::Node* parent, int hero, engine::Vec2 position) {
    if (hero < 0 || hero >= SaveData::kHeroCount) return nullptr;
    return addPicture(parent, kHeroPictures[hero], position);
}

// Writes the local save first and then asks for the sync, so the sync starts after the new amounts
// have been handed to the save.
void saveAndSync() {
    AppManager* manager = appManager();
    if (!manager) return;
    manager->saveSaveData();
    AppManager::syncSavedGameData();
}

// The analytics body of the cross-promotion events.
std::string crossBody(const char* key, const std::string& package) {
    // Appending to the "params" member turns it into an array, so the body reads
    // {"params":[{"key":"cross_show","package":"...","value":1}]}, with a single entry.
    Json::Value entry(Json::objectValue);
    entry["key"] = key;
    entry["value"] = 1;
    entry["package"] = package;
    Json::Value body(Json::objectValue);
    body["params"].append(entry);
    return styledJsonText(body);
}

// The blocking pop-ups: the menu beneath takes no touches and the map does not scroll until
// popClose.
void blockMenu(MenuScene& menu) {
    // gateOpen refuses the option panel's and the quit pop-up's buttons while popUpShown is set.
    // popClose is what clears it and switches the map back on, so a pop-up that calls this needs
    // an answer that ends in popClose.
    menu.popUpShown = true;
    if (menu.worldMapView) menu.worldMapView->setEnabled(false);
}

void centrePanel(CCPopLayer* pop) {
    if (engine::Node* panel = pop->getPanel()) {
        panel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        panel->setPosition(kPanelCentre);
    }
}

// The last step of each chain pop-up. chainPopOpen makes checkPopUpProcess return early until an
// answer clears it, which is how one pop-up at a time is kept. A null sound shows the pop-up
// silently.
void showChainPop(MenuScene& menu, CCPopLayer* pop, const char* sound) {
    menu.chainPopOpen = true;
    menu.addLayer(pop, true, 0);
    if (sound)
        if (AppManager* manager = appManager()) manager->playSoundEffect(sound);
}

enum class NoticeAnswers { Ok, YesNo };

// The notices' shared form: a widened message box whose message is the text of key.
CCPopLayer* makeNoticePop(MenuScene& menu, const char* key, NoticeAnswers answers, PopCallback yes) {
    // The pop-up is created before the menu is blocked. The other way round, a failed creation
    // would leave the menu blocked with no answer to release it.
    CCPopLayer* pop = CCPopLayer::create();
    if (!pop) return nullptr;
    pop->setName(std::string("chain_") + key);
    pop->hide_Back_Btn();
    blockMenu(menu);
    pop->setMessage(withLineBreaks(text(key)).c_str());
    // The size comes first, because the answers' x positions use the width read back below.
    pop->setPopSize(kNoticeWidth, kNoticeHeight);
    centrePanel(pop);
    pop->setMessagePositionY(kMessageY);
    const float width = pop->getPopSize().width;
    // An Ok notice always closes through popClose and ignores the yes callback, which is why
    // callers pass nullptr there. In a YesNo notice, no goes to popClose and yes to the callback.
    if (answers == NoticeAnswers::Ok) {
        pop->addOkBtnFrame("common/ok.webp", width / 2.0f, kAnswerY, &menu, &MenuScene::popClose)->setName("chain_ok");
    } else {
        pop->addYesBtnFrame("common/yes.webp", width * 0.75f + kAnswerShift, kAnswerY, &menu, yes)
            ->setName("chain_yes");
        pop->addNoBtnFrame("common/no.webp", width * 0.25f - kAnswerShift, kAnswerY, &menu, &MenuScene::popClose)
            ->setName("chain_no");
    }
    return pop;
}

void showUpgradeFinished(MenuScene& menu) {
    CCPopLayer* pop = makeNoticePop(menu, "upend", NoticeAnswers::Ok, nullptr);
    if (!pop) return;
    addPicture(pop->getPanel(), "menu/upgrade.webp", engine::Vec2(116.0f, 228.0f));
    // The text is limited to 400 wide and moved right of the middle to leave room for the picture
    // at x 116.
    pop->setMessageDimension(400.0f, 0.0f);
    pop->setMessageColor(engine::Color3B(255, 255, 255));
    pop->setMessagePositionX(0.6f);
    showChainPop(menu, pop, "UPGRADE_QUICTSTART");
}

void showNotice(MenuScene& menu, const char* key, NoticeAnswers answers, PopCallback yes) {
    if (CCPopLayer* pop = makeNoticePop(menu, key, answers, yes)) showChainPop(menu, pop, "POP_WARN");
}

// The bonus and trial pop-ups' frame: the coupon picture as the panel, centred.
CCPopLayer* makeOfferPop(const char* name) {
    CCPopLayer* pop = CCPopLayer::create();
    if (!pop) return nullptr;
    pop->setName(name);
    pop->hide_Back_Btn();
    pop->hide_Back_Img();
    pop->setPopSize(409.0f, 484.0f);
    pop->setBackground(engine::Sprite::createWithSpriteFrameName("menu/popup_coupon.webp"), 0.5f, 0.5f);
    // Comes after setBackground, so that it is the coupon picture that gets centred and not the
    // panel it replaces.
    centrePanel(pop);
    return pop;
}

// The offers' title, close and buy buttons; the buy button carries the store's price text.
void addOfferButtons(MenuScene& menu, CCPopLayer* pop, PopCallback buy, const std::string& price) {
    engine::Node* panel = pop->getPanel();
    // The title picture is a child of its plate, so without the plate it is not added either.
    if (engine::Sprite* title = addPicture(panel, "common/subtitle.webp", engine::Vec2(204.0f, 450.0f)))
        addPicture(title, "shop/bigchance.webp", centreOf(title));
    pop->addNoBtnFrame("common/close.webp", 386.0f, 475.0f, &menu, &MenuScene::popClose)->setName("chain_no");
    CCTouchSprite* yes =
        pop->addYesBtnFrame("menu/button.webp", pop->getPopSize().width / 2.0f, kAnswerY, &menu, buy);
    yes->setName("chain_buy");
    addSystemLabel(yes, price, 20.0f, centreOf(yes));
}

// The offers' purchase: the menu's poll grants it.
void startOfferPurchase(MenuScene& menu, int product, int pack) {
    // Product numbers index the store's id list, so a number outside it, such as one from a
    // shorter list, starts nothing.
    const std::vector<std::string>& products = AppManager::shopProductIds();
    if (product < 0 || product >= static_cast<int>(products.size())) return;
    AppManager::checkVipTime();
    // Unscheduled first, so a second purchase leaves one poll running, not two. The poll starts
    // before purchase is called, so it is already running when the payment comes through.
    menu.unschedule(&MenuScene::purchaseBuyTimer);
    menu.schedule(&MenuScene::purchaseBuyTimer, 0.1f);
    ::purchase("", products[static_cast<size_t>(product)], store_grant::priceFigure(pack));
}

// The next cross-promotion image whose file is in the writable directory, from the list's
// cursor on. The cursor passes the entries it skips and the one it shows; the list goes off after
// its last entry. The list comes from the network, so missing images are skipped in a loop.
bool showNextCrossPromotion(MenuScene& menu) {
    // Shows at most one picture and returns true if it did; checkPopUpProcess goes on to the other
    // items when it returns false. Nothing is tried before the second launch or while the list is
    // off.
    AppManager* manager = appManager();
    CrossManager* cross = CrossManager::getInstance();
    if (!manager || !cross || manager->getPlayCnt() < kLaunchesBeforeCross || !cross->getCrossOn()) return false;
    const int count = cross->getCrossCnt();
    // A negative cursor is read as the start of the list.
    int index = std::max(cross->getCrossIndex(), 0);
    engine::Sprite* image = nullptr;
    std::string path;
    // index is raised after the file is tried, so on leaving with a picture it is one past the
    // shown entry. With 3 entries, the cursor at 0 and the first file missing, entry 0 is skipped,
    // entry 1 is loaded and index ends at 2.
    while (index < count && !image) {
        path = writablePathForSafeName(safeFileNameOfAddress(cross->getCrossUrl(index)));
        if (!path.empty() && engine::FileUtils::getInstance()->isFileExist(path)) image = engine::Sprite::create(path);
        ++index;
    }
    // Stored before the pop-up is built, so the same entries are not tried again on the next call.
    // In the example above the cursor becomes 2 and the list stays on, since 2 is below 3; once it
    // reaches 3 the list goes off, even if that last picture is about to show.
    cross->setCrossIndex(index);
    if (index >= count) cross->setCrossOn(false);
    if (!image) return false;

    CCPopLayer* pop = CCPopLayer::create();
    if (!pop) return false;
    pop->setName("chain_cross");
    pop->setOpacity(kCrossDimOpacity);
    pop->hide_Back_Btn();
    pop->setPopSize(kCrossPopSize, kCrossPopSize);
    pop->setMessage("");
    pop->setMessagePositionY(0.3f);
    pop->hide_Back_Img();

    const bool pushStyle = cross->getPushMode();
    const engine::Size imageSize = image->getContentSize();
    float scale = 1.0f;
    // Push-style pictures keep their own size. Others are scaled to fit the screen with their
    // proportions kept: 640 by 480 gives min(2, 1.5) = 1.5, so the panel is 960 by 720. The size
    // tests keep a zero width or height out of the division.
    if (!pushStyle && imageSize.width > 0.0f && imageSize.height > 0.0f)
        scale = std::min(kScreenWidth / imageSize.width, kScreenHeight / imageSize.height);
    const engine::Size panelSize(imageSize.width * scale, imageSize.height * scale);
    pop->setPopSize(panelSize.width, panelSize.height);
    centrePanel(pop);
    const engine::Vec2 middle(panelSize.width / 2.0f, panelSize.height / 2.0f);
    // The picture itself is the yes button. The menu is not blocked through blockMenu here, so
    // cross_ok and cross_close clear chainPopOpen alone.
    CCTouchSprite* button = pop->addYesBtn(path.c_str(), middle.x, middle.y, &menu, &MenuScene::cross_ok);
    button->setScale(scale);
    button->setName("chain_cross_image");
    CCTouchSprite* close = pop->addNoBtn("common/cross_close.png", middle.x + panelSize.width / 2.0f,
                                         middle.y + panelSize.height / 2.0f, &menu, &MenuScene::cross_close);
    // With its anchor at its own upper right corner, the close button sits inside the picture's
    // corner and does not stick out past the screen when the picture fills it.
    close->setAnchorPoint(engine::Vec2(1.0f, 1.0f));
    close->setName("chain_cross_close");
    showChainPop(menu, pop, nullptr);

    // One back from the cursor, because index already points past the shown entry.
    const std::string package = cross->getCrossPackage(index - 1);
    ::sendAnalytics(pushStyle ? "show_push_cross" : "show_noti_cross", crossBody("cross_show", package));
    ::sendTrackerInfo("TITLESCENE", pushStyle ? "PUSH_CROSS" : "NOTI_CROSS", "SHOW", "REVIEW", 1);
    return true;
}

// The ruby-sold hero towers the player neither owns nor has tried.
std::vector<int> heroesForTheBonus() {
    std::vector<int> heroes;
    AppManager* manager = appManager();
    VarList* vars = VarList::getInstance();
    if (!manager || !vars) return heroes;
    const SaveData& save = *manager->saveData;
    // A hero stays in the list only if it passes three tests: sold for rubies, not owned and not
    // tried. The save keeps its counts as floats, so 1.0 or more means at least one.
    for (int hero = 0; hero < SaveData::kHeroCount; ++hero) {
        if (vars->getHero_ItemKindAndPrice(0, hero) != kSoldForRubies) continue;
        if (save.getAppData(SaveData::kHeroOwned, hero) >= 1.0f) continue;
        if (save.getAppData(SaveData::kHeroTrial, hero) >= 1.0f) continue;
        heroes.push_back(hero);
    }
    return heroes;
}

void offerBonus(MenuScene& menu) {
    AppManager* manager = appManager();
    // Set before either offer shows. checkPopUpProcess tests it, so the bonus is not offered again
    // when this pop-up closes and the chain runs on.
    manager->menuPopShown = true;
    blockMenu(menu);
    manager->offerHero = 0;
    const std::vector<int> heroes = heroesForTheBonus();
    // Remainders 0 to 49 lead to the tower offer and 50 to 99 to the ruby offer. The empty test
    // also keeps the remainder by heroes.size() below from dividing by zero.
    if (heroes.empty() || vlutils::rand() % 100 >= 50) {
        menu.showRubyBonusPop();
        return;
    }
    // Kept on the manager because two later steps read it: showTowerBonusPop to draw the hero, and
    // popCloseAndBuy to record which hero the payment is for.
    manager->offerHero = heroes[vlutils::rand() % heroes.size()];
    menu.showTowerBonusPop();
}

// The free trial of two hero towers: a copy of each, and each equipped in the first empty slot
// unless a slot holds it already.
void giveTowerTrial() {
    AppManager* manager = appManager();
    SaveData& save = *manager->saveData;
    // Moves the state from due to done, so the chain's check for a due trial fails from here on.
    // It goes out in the same save write as the heroes.
    save.setAppData(SaveData::kWallet, kTrialStateSub, static_cast<float>(kTrialDone));
    for (int n = 0; n < 2; ++n) {
        const int hero = kTrialHeroes[n];
        manager->trialHeroes[n] = hero;
        save.setAppData(SaveData::kHeroTrial, hero, save.getAppData(SaveData::kHeroTrial, hero) + 1.0f);
    }
    for (int hero : kTrialHeroes) {
        // -1 marks an empty slot, and the first one found is kept. The slots are read afresh for
        // the second hero, so it sees where the first one went: with slots -1, 3, -1, hero 1 goes
        // to slot 0 and hero 6 to slot 2. With no slot free, the copy is still given but not
        // equipped.
        int empty = -1;
        bool equipped = false;
        for (int slot = 0; slot < store_grant::kHeroSlotCount; ++slot) {
            const int held = static_cast<int>(save.getAppData(SaveData::kHeroEquipped, slot));
            if (held == hero) equipped = true;
            if (held == -1 && empty < 0) empty = slot;
        }
        if (!equipped && empty >= 0) save.setAppData(SaveData::kHeroEquipped, empty, static_cast<float>(hero));
    }
    manager->saveSaveData();
}

// A picture that shows for 2 s, fades out in 0.5 s and goes.
void addFadingEffect(MenuScene& menu, engine::Node* parent, const char* frame, engine::Vec2 at, const char* name) {
    engine::Sprite* effect = addPicture(parent, frame, at);
    if (!effect) return;
    effect->setName(name);
    // The steps run one after another, and the last hands the sprite to removeObject, so no caller
    // has to keep track of it.
    effect->runAction(engine::Sequence::create(engine::DelayTime::create(2.0f), engine::FadeTo::create(0.5f, 0),
                                               engine::CallFuncN::create(&menu, &MenuScene::removeObject)));
}

// A picture that waits, turns a quarter in `seconds` and goes.
void addTurningEffect(MenuScene& menu, engine::Node* parent, const char* frame, engine::Vec2 at, float wait,
                      float seconds, const char* name) {
    engine::Sprite* effect = addPicture(parent, frame, at);
    if (!effect) return;
    effect->setName(name);
    effect->runAction(engine::Sequence::create(engine::DelayTime::create(wait), engine::RotateBy::create(seconds, 90.0f),
                                               engine::CallFuncN::create(&menu, &MenuScene::removeObject)));
}

// The newly opened stage's and endless map's effects on the world map.
void playUnlockEffects(MenuScene& menu) {
    // Both flags are cleared once handled, even if the node to draw on is null, so the effects are
    // not played again on a later call.
    AppManager* manager = appManager();
    if (manager->getStageOpenOn()) {
        if (menu.stageCursor) {
            const engine::Vec2 at = centreOf(menu.stageCursor);
            // The fade takes 2 + 0.5 seconds and the turn 2.5, so both pictures end together.
            addFadingEffect(menu, menu.stageCursor, "menu/stage_effect00.webp", at, "menu_stage_effect_0");
            addTurningEffect(menu, menu.stageCursor, "menu/stage_effect01.webp", at, 0.0f, 2.5f,
                             "menu_stage_effect_1");
        }
        manager->setStageOpenOn(false);
    }
    if (manager->getEndlessOpenOn()) {
        // The loop keeps the highest map whose value is 1, and stays at 0 if there is none. If
        // maps 0, 1 and 2 match, last is 2 and the effect plays at (1472, 236).
        int last = 0;
        for (int map = 0; map < MenuScene::kEndlessCount; ++map)
            if (manager->saveData->getSingleStageLocked(1, 0, map) == 1) last = map;
        if (menu.worldMap) {
            const engine::Vec2 at(kEndlessNodes[last][0], kEndlessNodes[last][1]);
            addFadingEffect(menu, menu.worldMap, "menu/endless_effect02.webp", at, "menu_endless_effect_0");
            addTurningEffect(menu, menu.worldMap, "menu/endless_effect01.webp", at, 0.5f, 1.25f,
                             "menu_endless_effect_1");
        }
        manager->setEndlessOpenOn(false);
    }
}

}  // namespace

bool MenuScene::isChainPopUpOpen() const {
    // The panel sits under popRoot, so both have to be visible: a panel left visible under a
    // hidden root does not count as open.
    const bool attendanceOpen = popRoot && popRoot->isVisible() && attendancePanel && attendancePanel->isVisible();
    return chainPopOpen || attendanceOpen;
}

// The order of the tests is the order of importance. Each branch clears its own reason, shows one
// pop-up and returns; when that closes, this runs again and finds the next. A new item has to
// clear its reason before it shows, or the chain would keep coming back to it.
void MenuScene::checkPopUpProcess() {
    AppManager* manager = appManager();
    if (tutorOn || !manager || isChainPopUpOpen()) return;
    if (showNextCrossPromotion(*this)) return;

    SaveData& save = *manager->saveData;
    // The two counts are handled together: one pop-up pays both and sets both to zero.
    if (save.getNotiGiftCnt(kRubyGift) > 0 || save.getNotiGiftCnt(kGoldGift) >= 1) {
        receivedNotiGift();
        return;
    }
    if (manager->getUpgradeEndOn()) {
        manager->setUpgradeEndOn(false);
        showUpgradeFinished(*this);
        return;
    }
    if (!AppManager::isFullUpgradeTowerSkill() && manager->getGameOverPlayCnt() >= kGameOversBeforeReminder) {
        // Counting starts over, so the reminder can return after three more game overs, as long as
        // some upgrade is still open.
        manager->setGameOverPlayCnt(0);
        showNotice(*this, "skill_up_alarm2", NoticeAnswers::YesNo, &MenuScene::popCloseAndGoUpgrade);
        return;
    }
    if (!manager->getSavedPopEnd() && manager->getPlayCnt() >= kLaunchesBeforeSignIn) {
        // Marked as asked before the answer is known, so saying no also ends the question.
        manager->setSavedPopEnd(true);
        showNotice(*this, "savedask", NoticeAnswers::YesNo, &MenuScene::popCloseAndGoSignIn);
        return;
    }
    if (save.getReviewClicked() && !manager->menuPopShown) {
        offerBonus(*this);
        return;
    }
    if (manager->getNewChallengeOpenOn()) {
        manager->setNewChallengeOpenOn(false);
        showNotice(*this, "challenge_open", NoticeAnswers::Ok, nullptr);
        return;
    }
    if (attendanceDue) {
        // Cleared first, since isChainPopUpOpen stops holding the chain back once the panel is
        // hidden.
        attendanceDue = false;
        showPop(0);
        return;
    }
    // The heroes are given before the pop-up appears, so the pop-up merely announces them and its
    // answer has nothing to pay out.
    if (static_cast<int>(save.getAppData(SaveData::kWallet, kTrialStateSub)) == kTrialDue) {
        giveTowerTrial();
        showTowerTrialPop();
        return;
    }
    // Nothing pending: the cross list's sweep is over for this run, and so is the bonus offer.
    CrossManager::getInstance()->setCrossCDNEnable(false);
    // Reached when no pop-up was due, so the map is not covered while the effects play.
    playUnlockEffects(*this);
    manager->menuPopShown = true;
}

// --- answers -----------------------------------------------------------------------------------------

void MenuScene::popClose() {
    // Must be cleared before checkPopUpProcess at the end, which would otherwise take this pop-up
    // for still open and stop the chain. refresh_ui comes in between, so amounts paid by the
    // closing pop-up show up.
    chainPopOpen = false;
    popUpShown = false;
    refresh_ui();
    if (worldMapView && !tutorOn) worldMapView->setEnabled(true);
    checkPopUpProcess();
}

void MenuScene::popCloseAndGoUpgrade() {
    popClose();
    UpgradeScene::initTapIndex = 0;
    UpgradeScene::beforemode = 0;
    AppManager* manager = appManager();
    if (manager && manager->loadingLayer) manager->loadingLayer->loadScene(this, LoadingLayer::kUpgradeScreen);
}

void MenuScene::popCloseAndGoSignIn() {
    popClose();
    ::sendTrackerInfo("MENU", "SAVEDPOP", "SELECT", "GPLOGIN", 1);
    OnClick_GooLogin_End();
}

// The yes answer of the ruby offer. The weekday picks the package, and the package number serves
// twice: added to kFirstPackage it gives the product, and on its own it gives the price figure.
void MenuScene::popCloseAndGoShop() {
    popClose();
    const int weekday = store_grant::localWeekday();
    const int pack = store_grant::dailyPackageIndex(weekday);
    startOfferPurchase(*this, store_grant::kFirstPackage + pack, pack);
}

void MenuScene::popCloseAndBuy() {
    // Kept in the save first: the payment may reach the poll of a later run.
    if (AppManager* manager = appManager()) store_grant::keepBigChanceOffer(manager->offerHero);
    // Comes after the hero is stored, so nothing the chain does next can come between the buyer's
    // choice and its record.
    popClose();
    // The 2 has no part in choosing the product; startOfferPurchase uses it just for the price
    // figure.
    startOfferPurchase(*this, store_grant::kBigChance, 2);
}

void MenuScene::cross_ok() {
    // Closed now, so that the chain goes on at the next onResume (the store page takes the app
    // to the background).
    chainPopOpen = false;
    CrossManager* cross = CrossManager::getInstance();
    if (!cross) return;
    // The cursor was moved past the shown picture when it appeared, so that picture is the entry
    // before it.
    const std::string package = cross->getCrossPackage(cross->getCrossIndex() - 1);
    cross_goMarketApp(kMarketKind, package);
    const bool pushStyle = cross->getPushMode();
    ::sendAnalytics(pushStyle ? "click_push_cross" : "click_noti_cross", crossBody("cross_click", package));
    ::sendTrackerInfo("TITLESCENE", pushStyle ? "PUSH_CROSS" : "NOTI_CROSS", "SELECT", "REVIEW", 1);
}

// Does not need popClose: the cross pop-up never set popUpShown or switched the map off, so
// clearing the flag and running the chain is enough.
void MenuScene::cross_close() {
    chainPopOpen = false;
    checkPopUpProcess();
}

// --- the chain's pop-ups -------------------------------------------------------------------------------

void MenuScene::receivedNotiGift() {
    AppManager* manager = appManager();
    if (!manager) return;
    // Made before anything is paid. If it fails, the counts stay in the save and the gift comes up
    // again on a later call.
    CCPopLayer* pop = CCPopLayer::create();
    if (!pop) return;
    pop->setName("chain_gift");
    blockMenu(*this);
    SaveData& save = *manager->saveData;
    // A damaged negative count pays nothing.
    const int rubies = std::max(save.getNotiGiftCnt(kRubyGift), 0);
    const int gold = std::max(save.getNotiGiftCnt(kGoldGift), 0);

    pop->hide_Back_Btn();
    pop->hide_Back_Img();
    pop->setPopSize(409.0f, 604.0f);
    engine::Sprite* back = engine::Sprite::createWithSpriteFrameName("common/popup.webp");
    pop->setBackground(back, 0.5f, 0.5f);
    if (back) addPicture(back, "common/contentsbox2.webp", engine::Vec2(back->getContentSize().width / 2.0f, 351.0f));

    const std::string received = text("giftreceived");
    char message[512];
    // Names only what was given: 50 rubies and no gold reads "50 Ruby!!" with the received text on
    // the next line. snprintf cuts a text that would not fit in 512 bytes.
    if (rubies > 0 && gold > 0)
        std::snprintf(message, sizeof message, "%d Ruby!! , %d Gold!! \n %s", rubies, gold, received.c_str());
    else if (rubies > 0)
        std::snprintf(message, sizeof message, "%d Ruby!! \n %s", rubies, received.c_str());
    else
        std::snprintf(message, sizeof message, "%d Gold!! \n %s", gold, received.c_str());
    pop->setMessage(message);
    pop->setMessagePositionY(0.3f);
    pop->addOkBtnFrame("common/button_ok.webp", pop->getPopSize().width / 2.0f, kAnswerY, this, &MenuScene::popClose)
        ->setName("chain_ok");
    engine::Node* panel = pop->getPanel();
    if (engine::Sprite* plate = addPicture(panel, "common/subtitle.webp", engine::Vec2(204.0f, 540.0f))) {
        char title[64];
        std::snprintf(title, sizeof title, "Gift %s", "");
        if (engine::Label* label = engine::Label::createWithBMFont("fonts/twfont.fnt", title)) {
            label->setScale(0.788f);
            label->setPosition(centreOf(plate));
            plate->addChild(label);
        }
    }

    // Paid as it shows: the amounts and the spent counts go into one save write.
    if (rubies > 0) {
        addPicture(panel, "common/icon_ruby.webp", engine::Vec2(144.0f, 371.0f));
        // Sub-index 1 of the wallet holds rubies and 2 holds gold, both as floats. The gift is
        // added to the balance, not written over it.
        save.setAppData(SaveData::kWallet, 1, save.getAppData(SaveData::kWallet, 1) + static_cast<float>(rubies));
    }
    if (gold > 0) {
        addPicture(panel, "common/icon_coin.webp", engine::Vec2(264.0f, 371.0f));
        save.setAppData(SaveData::kWallet, 2, save.getAppData(SaveData::kWallet, 2) + static_cast<float>(gold));
    }
    // Zeroed before saveAndSync, so the save never holds the paid amounts together with counts
    // that would pay them again.
    save.setNotiGiftCnt(kRubyGift, 0);
    save.setNotiGiftCnt(kGoldGift, 0);
    saveAndSync();
    showChainPop(*this, pop, nullptr);
}

void MenuScene::showTowerBonusPop() {
    CCPopLayer* pop = makeOfferPop("chain_tower_bonus");
    if (!pop) return;
    VarList* vars = VarList::getInstance();
    // popCloseAndBuy buys kBigChance, so the price shown here has to be asked for under the same
    // product number.
    addOfferButtons(*this, pop, &MenuScene::popCloseAndBuy,
                    vars ? vars->getShop_ItemPriceString(0, store_grant::kBigChance) : std::string());
    AppManager* manager = appManager();
    // The hero offerBonus picked. The picture, name and description below all use it, so they
    // agree with what popCloseAndBuy records.
    const int hero = manager ? manager->offerHero : 0;
    engine::Node* panel = pop->getPanel();
    if (engine::Sprite* frame = addPicture(panel, "menu/specialtower.webp", engine::Vec2(203.0f, 331.0f))) {
        const engine::Vec2 middle = centreOf(frame);
        if (engine::Sprite* picture = addHeroPicture(frame, hero, middle)) picture->setScale(0.77f);
        addSystemLabel(frame, heroText("tower_basic_name_%d", hero), 16.0f, engine::Vec2(middle.x, 20.0f));
        addPicture(frame, "menu/dc.webp", engine::Vec2(frame->getContentSize().width, frame->getContentSize().height));
    }
    addSystemLabel(panel, heroText("tower_basic_desc_%d", hero), 16.0f, engine::Vec2(203.0f, 211.0f),
                   engine::Size(330.0f, 90.0f), engine::Color3B(0, 0, 0))
        ->setName("chain_offer_text");
    showChainPop(*this, pop, "POP_WARN");
}

void MenuScene::showRubyBonusPop() {
    CCPopLayer* pop = makeOfferPop("chain_ruby_bonus");
    if (!pop) return;
    // Worked out the same way as in popCloseAndGoShop, so the price and the ruby count shown
    // belong to the package that answer buys.
    const int weekday = store_grant::localWeekday();
    const int pack = store_grant::dailyPackageIndex(weekday);
    VarList* vars = VarList::getInstance();
    addOfferButtons(*this, pop, &MenuScene::popCloseAndGoShop,
                    vars ? vars->getShop_ItemPriceString(0, store_grant::kFirstPackage + pack) : std::string());
    if (engine::Sprite* bonus = addPicture(pop->getPanel(), "menu/bonus.webp", engine::Vec2(203.0f, 280.0f))) {
        const std::string rubies = std::to_string(store_grant::packageRubies(pack, weekday));
        if (engine::Label* label = engine::Label::createWithBMFont("fonts/num8.fnt", rubies)) {
            label->setPosition(centreOf(bonus));
            label->setName("chain_offer_rubies");
            bonus->addChild(label);
        }
    }
    showChainPop(*this, pop, "POP_WARN");
}

// Announces the heroes giveTowerTrial has just handed out. It uses the offers' panel but not
// addOfferButtons, as there is nothing to buy, and ok closes it through popClose, which runs the
// chain on.
void MenuScene::showTowerTrialPop() {
    CCPopLayer* pop = makeOfferPop("chain_trial");
    if (!pop) return;
    engine::Node* panel = pop->getPanel();
    addPicture(panel, "menu/free.webp", engine::Vec2(85.0f, 410.0f));
    pop->addOkBtnFrame("common/button_ok.webp", pop->getPopSize().width / 2.0f, kAnswerY, this, &MenuScene::popClose)
        ->setName("chain_ok");
    addHeroPicture(panel, kTrialHeroes[0], engine::Vec2(126.0f, 319.0f));
    addHeroPicture(panel, kTrialHeroes[1], engine::Vec2(279.0f, 319.0f));
    addSystemLabel(panel, text("free_special"), 16.0f, engine::Vec2(203.0f, 211.0f), engine::Size(330.0f, 90.0f),
                   engine::Color3B(0, 0, 0));
    showChainPop(*this, pop, "POP_WARN");
}
