// StageScene: the level cursor, what the screen shows of the selection, and its buttons.

#include <json/value.h>

#include <cstdio>
#include <string>

#include "app/app_manager.h"
#include "app/bridge/platform_bridge.h"
#include "app/loading_layer.h"
#include "app/save_data.h"
#include "battle/scene/play_scene.h"
#include "battle/scene/play_scene_helpers.h"
#include "kit/cc_pop_layer.h"
#include "kit/cc_tiled_sprite.h"
#include "kit/json_styled_text.h"
#include "platform/engine/label.h"
#include "platform/engine/scale9_sprite.h"
#include "platform/engine/sprite.h"
#include "scenes/stage_scene.h"
#include "scenes/stage_scene_parts.h"
#include "scenes/upgrade_scene.h"

using play_scene::appManager;
using play_scene::touchesOn;

namespace {

// Shared by the hero picture and its free mark, so the two stay lined up in each slot.
constexpr float kHeroSlotX[StageScene::kHeroSlotCount] = {69.0f, 169.0f, 269.0f};
constexpr float kHeroPictureScale = 0.55f;
constexpr float kPopButtonY = 89.0f;

// The picture of hero tower kind 20 + h.
constexpr const char* kHeroPictures[StageScene::kHeroKindCount] = {
    "towermain/tower_s_rage_idle01.webp",  "towermain/tower_s_range_idle01.webp",
    "towermain/tower_s_rapid_idle01.webp", "towermain/tower_s_gage.webp",
    "towermain/tower_s_time_idle01.webp",  "towermain/tower_s_random_idle01.webp",
    "towermain/tower_s_homming.webp",      "towermain/tower_s_rapid_multi_attack01.webp",
    "towermain/tower_s_multi.webp"};

// The challenge missions' descriptions: no mana, survival, fewer tower bases, limit, rush.
constexpr const char* kMissionDescriptions[] = {"challenge_nomana", "challenge_survial", "challenge_maxtower",
                                                "challenge_limit", "challenge_rush"};

// Null while there is no manager or no save. The helpers below turn that into 0, so the screen can
// still be drawn.
SaveData* save() {
    AppManager* manager = appManager();
    return manager ? manager->saveData.get() : nullptr;
}

// Callers treat exactly 1 as open, whatever the save method's name suggests. Without a save the
// answer is 0, so nothing counts as open.
int stageOpen(int mode, int level, int stage) {
    SaveData* data = save();
    return data ? data->getSingleStageLocked(mode, level, stage) : 0;
}

int stageStars(int mode, int level, int stage) {
    SaveData* data = save();
    return data ? data->getSingleStageStarPoint(mode, level, stage) : 0;
}

void setShown(engine::Node* node, bool shown) {
    if (node) node->setVisible(shown);
}

void setText(engine::Label* label, const std::string& text) {
    if (label) label->setString(text);
}

// The longest int takes 11 characters, so with the x and the ending zero 13 of the 24 bytes are
// enough. A count of 7 gives "x7".
std::string countText(int count) {
    char text[24];
    std::snprintf(text, sizeof text, "x%d", count);
    return text;
}

void playSound(const char* name) {
    if (AppManager* manager = appManager()) manager->playSoundEffect(name);
}

// {"params": [{"key": "content_type", "value": "stagestart"}, {"key": "item_id", ...}]}
void sendStageStart(int stage) {
    // The stage comes in counted from 0 and is sent counted from 1: stage 4 goes out as
    // "stagestart_5".
    Json::Value params(Json::arrayValue);
    Json::Value type(Json::objectValue);
    type["key"] = "content_type";
    type["value"] = "stagestart";
    params.append(type);
    Json::Value item(Json::objectValue);
    item["key"] = "item_id";
    item["value"] = "stagestart_" + std::to_string(stage + 1);
    params.append(item);
    Json::Value body(Json::objectValue);
    body["params"] = params;
    ::sendAnalytics("select_content", styledJsonText(body));
}

}  // namespace

// Moves the cursor up from the level it already has, in stage mode only. Three stars on an open
// easy level choose normal; one star or more on an open normal level then chooses hard. With 3
// easy stars and 0 normal stars selLevel ends at 1; with 2 easy stars it is not touched.
void StageScene::initLevelCursor() {
    if (gamemode != 0) return;
    if (stageOpen(0, 0, stageIdx) == 1 && stageStars(0, 0, stageIdx) == 3) {
        selLevel = 1;
        if (stageOpen(0, 1, stageIdx) == 1 && stageStars(0, 1, stageIdx) >= 1) selLevel = 2;
    }
}

// Redraws everything that depends on the selection. The tap handlers change selLevel, stageIdx or
// missionIdx first and then call this, so it must cope with being run again and again on the same
// nodes. Row and kind are worked out once and used for all the tables below.
void StageScene::onChangeData() {
    const int row = shownRow();
    const int kind = shownLevelKind();

    // 1. The map's stars: easy shows three slots, normal and hard one with a silver or gold star.
    if (gamemode != 2) {
        // All slots are hidden first, so the endless mode ends with none and the stage mode turns
        // on just those its level needs.
        for (engine::Node* slot : starSlots) setShown(slot, false);
        int stars = 0;
        if (gamemode == 0) {
            if (firstStarMark) firstStarMark->setTileIndex(selLevel);
            setShown(starSlots[0], true);
            setShown(starSlots[1], selLevel == 0);
            setShown(starSlots[2], selLevel == 0);
            stars = stageStars(0, selLevel, stageIdx);
        }
        // Mark i lights from i + 1 stars: 2 stars show marks 0 and 1. In the endless mode stars
        // stays 0 and the marks are hidden.
        for (int i = 0; i < 3; ++i) setShown(starMarks[i], gamemode == 0 && stars >= i + 1);
    }

    // 2. The level buttons; a locked level's button is disabled, so its tap reaches the catcher.
    if (gamemode == 1) {
        for (int level = 0; level < 3; ++level) {
            setShown(levelOnBtns[level], false);
            setShown(levelOffBtns[level], false);
        }
        setShown(noNormalBtn, false);
        setShown(noHardBtn, false);
        setShown(clearHints[0], false);
        setShown(clearHints[1], false);
    } else if (gamemode == 0) {
        // Each level has an on and an off button at most one of which is visible, so moving the
        // cursor swaps the pair.
        for (int level = 0; level < 3; ++level) {
            setShown(levelOffBtns[level], level != selLevel);
            setShown(levelOnBtns[level], level == selLevel);
            const bool open = stageOpen(0, level, stageIdx) == 1;
            if (levelOffBtns[level]) levelOffBtns[level]->setEnabled(open);
            // Easy has no hint, so the hints are shifted by one: normal uses clearHints[0] and
            // hard clearHints[1].
            if (level > 0) setShown(clearHints[level - 1], !open);
        }
    }

    // 3. Life and waves; the endless mode has no wave count to show.
    setText(lifeLabel, std::to_string(stageLife[row][kind]));
    // The endless mode sends a fixed "0" although its row may hold a count.
    setText(waveLabel, gamemode == 1 ? "0" : std::to_string(stageWaveCnt[row][kind]));

    // 4. The bases; the fewer-bases mission takes its share off.
    setText(towerBaseLabel, countText(towerBaseCnt[row] - (missionIdx == 2 ? removeBaseCnt : 0)));
    setText(heroBaseLabel, countText(heroBaseCnt[row]));

    // 5. The equipped hero towers. -1 is an empty slot; another number the picture table does
    // not hold (a damaged save) leaves its slot as it is too.
    if (SaveData* data = save(); data && heroSlotBtn) {
        for (int slot = 0; slot < kHeroSlotCount; ++slot) {
            // The save hands numbers back as floats, so the hero number is cast before it can
            // index the picture table.
            const int hero = static_cast<int>(data->getAppData(4, slot));
            if (hero < 0 || hero >= kHeroKindCount) continue;
            // The old picture and free mark are found by slot tag and taken off before new ones
            // are added; without this every redraw would stack another copy. It also makes the
            // free mark vanish once its value is no longer above 0.
            heroSlotBtn->removeChildByTag(kTagHeroSlotPicture + slot);
            heroSlotBtn->removeChildByTag(kTagHeroSlotFree + slot);
            if (engine::Sprite* picture = engine::Sprite::createWithSpriteFrameName(kHeroPictures[hero])) {
                picture->setScale(kHeroPictureScale);
                picture->setPosition(engine::Vec2(kHeroSlotX[slot], 52.0f));
                heroSlotBtn->addChild(picture, 0, kTagHeroSlotPicture + slot);
            }
            if (data->getAppData(11, hero) > 0.0f) {
                if (engine::Sprite* free = engine::Sprite::createWithSpriteFrameName("common/free.webp")) {
                    free->setPosition(engine::Vec2(kHeroSlotX[slot], 10.0f));
                    heroSlotBtn->addChild(free, 0, kTagHeroSlotFree + slot);
                }
            }
        }
    }

    // 6. The description.
    std::string key;
    // The longest key is "unlimitstage_desc" with two full-length ints, 41 bytes with the ending
    // zero, so nothing is cut off. Level 1 of stageIdx 4 gives "stage_desc1_5": the level counts
    // from 0 and the stage from 1.
    char text[48];
    if (gamemode == 0) {
        std::snprintf(text, sizeof text, "stage_desc%d_%d", selLevel, stageIdx + 1);
        key = text;
    } else if (gamemode == 1) {
        std::snprintf(text, sizeof text, "unlimitstage_desc%d_%d", selLevel, stageIdx + 1);
        key = text;
    } else if (missionIdx >= 0 && missionIdx < 5) {
        key = kMissionDescriptions[missionIdx];
    }
    AppManager* manager = appManager();
    // A mission outside the table leaves the key empty, and the label is then cleared instead of
    // keeping the text of the previous selection.
    setText(descLabel, manager && !key.empty() ? manager->getstringDataStr(key.c_str()) : "");
}

// --- buttons -------------------------------------------------------------------------------------

bool StageScene::clickGate(tagCLICK_EVENT_ID id, bool inside, bool& act) const {
    // The shared test of the button handlers. The return value says whether the button claims the
    // touch, while act says whether to do its work now, which happens only when the touch ends
    // inside the button. When act is true the answer is true as well, so a handler may return
    // either.
    act = false;
    if (!touchesOn(this) || !inside) return false;
    if (id == CLICK_EVENT_ENDED) act = true;
    return true;
}

// Hands the selection to the battle through PlayScene's static fields. They have to be written
// before goSingleGame, which asks for the battle screen.
bool StageScene::onClick_Start(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID id, int, bool inside) {
    bool act = false;
    const bool answer = clickGate(id, inside, act);
    if (!act) return answer;
    playSound("STAGE_START_TITLE_TOUCH");
    // A stage that is not open still plays the sound and claims the tap, but no PlayScene field
    // changes and no scene is loaded.
    if (stageOpen(gamemode, selLevel, stageIdx) != 1) return true;
    PlayScene::m_stageIdx = stageIdx;
    PlayScene::m_levelIdx = selLevel;
    PlayScene::m_gamemode = gamemode;
    if (gamemode == 2) {
        // Both values were set when the list item was tapped in onClick_Stage. A challenge returns
        // from this branch, so it neither ends the tutorial step nor sends the stage start event.
        PlayScene::challenge_mission_index = missionIdx;
        PlayScene::challenge_mission_removeTowerBackCnt = removeBaseCnt;
        goSingleGame();
        return true;
    }
    goSingleGame();
    if (tutorOn) {
        if (AppManager* manager = appManager()) manager->setTutorEnd(2, true, true);
    }
    sendStageStart(stageIdx);
    return true;
}

bool StageScene::onClick_Level(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID id, int tag, bool inside) {
    bool act = false;
    const bool answer = clickGate(id, inside, act);
    if (!act) return answer;
    play_scene::playClick();
    // The button's tag is its level. Another tag keeps the current level, and the redraw then
    // changes nothing about the cursor.
    if (tag >= 0 && tag <= 2) selLevel = tag;
    onChangeData();
    return true;
}

// The catcher for a locked normal level: it explains the lock in a pop-up and leaves selLevel
// alone, as the hard one does with its own text.
bool StageScene::onClick_Level_No_Normal(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID id, int, bool inside) {
    bool act = false;
    const bool answer = clickGate(id, inside, act);
    if (!act) return answer;
    play_scene::playClick();
    showLockedLevelPop("nonormal");
    return true;
}

bool StageScene::onClick_Level_No_Hard(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID id, int, bool inside) {
    bool act = false;
    const bool answer = clickGate(id, inside, act);
    if (!act) return answer;
    play_scene::playClick();
    showLockedLevelPop("nohard");
    return true;
}

// Builds the pop-up completely, with message and button, before addLayer puts it on the screen.
// The key names the text to look up; without a manager the message is empty.
void StageScene::showLockedLevelPop(const char* key) {
    CCPopLayer* pop = CCPopLayer::create();
    if (!pop) return;
    pop->hide_Back_Btn();
    if (engine::Node* panel = pop->getPanel()) {
        panel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        panel->setPosition(engine::Vec2(640.0f, 360.0f));
    }
    AppManager* manager = appManager();
    pop->setMessage(manager ? manager->getstringDataStr(key).c_str() : "");
    CCTouchSprite* ok = pop->addOkBtnFrame("common/ok.webp", pop->getPopSize().width / 2.0f, kPopButtonY, this,
                                           &StageScene::onLockedLevelPopOk);
    // The button can be null, so the name is set only when there is one.
    if (ok) ok->setName("stage_pop_ok");
    addLayer(pop, true, 0);
}

// The four handlers below differ only in the tab they open: the normal bases and the upgrade
// button use 0, the hero bases and hero slots use 2.
bool StageScene::onClick_NormalBase(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID id, int, bool inside) {
    bool act = false;
    const bool answer = clickGate(id, inside, act);
    if (act) goUpgrade(0);
    return answer;
}

bool StageScene::onClick_Upgrade(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID id, int, bool inside) {
    bool act = false;
    const bool answer = clickGate(id, inside, act);
    if (act) goUpgrade(0);
    return answer;
}

bool StageScene::onClick_HeroBase(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID id, int, bool inside) {
    bool act = false;
    const bool answer = clickGate(id, inside, act);
    if (act) goUpgrade(2);
    return answer;
}

bool StageScene::onClick_HeroSlot(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID id, int, bool inside) {
    bool act = false;
    const bool answer = clickGate(id, inside, act);
    if (act) goUpgrade(2);
    return answer;
}

// The tab and the way back are static fields of UpgradeScene, set before the load is asked for so
// that the new scene can find them when it is built.
void StageScene::goUpgrade(int tab) {
    UpgradeScene::initTapIndex = tab;
    UpgradeScene::beforemode = 1;  // Back there returns here
    // Leaving: a second tap cannot ask for a second scene change.
    if (getTouchListener()) getTouchListener()->setEnabled(false);
    AppManager* manager = appManager();
    if (manager && manager->loadingLayer) manager->loadingLayer->loadScene(this, LoadingLayer::kUpgradeScreen);
    play_scene::playClick();
}

bool StageScene::onClick_Menu(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID id, int, bool inside) {
    bool act = false;
    const bool answer = clickGate(id, inside, act);
    if (!act) return answer;
    play_scene::playClick();
    OnClick_Quit_End();
    return true;
}

// The one way into battle for all modes. Without a manager it returns before touching anything, so
// the screen keeps taking taps. Otherwise the music stops, timed states are checked, touches are
// turned off and resources are unloaded, and only then is the battle screen requested.
void StageScene::goSingleGame() {
    AppManager* manager = appManager();
    if (!manager) return;
    manager->stopBackgroundTrack();
    AppManager::checkVipTime();
    // Only a true result is passed on; a false one leaves the flag at whatever it was.
    if (AppManager::checkUpgradeTime()) manager->setUpgradeEndOn(true);
    if (tutorLayer) tutorLayer->setVisible(false);
    if (getTouchListener()) getTouchListener()->setEnabled(false);
    if (manager->gameSetup) manager->gameSetup[0] = 1;  // a single-player game
    manager->unLoadResource(1);
    if (manager->loadingLayer) manager->loadingLayer->loadScene(this, LoadingLayer::kBattleScreen);
}

// Turns touches off before asking for the menu, for the same reason as goUpgrade: one tap must
// lead to one scene change.
void StageScene::OnClick_Quit_End() {
    if (tutorLayer) tutorLayer->setVisible(false);
    if (getTouchListener()) getTouchListener()->setEnabled(false);
    AppManager* manager = appManager();
    if (manager && manager->loadingLayer) manager->loadingLayer->loadScene(this, LoadingLayer::kMenuScreen);
}
