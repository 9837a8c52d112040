// The menu's book: a tab of towers, a tab of monsters and a tab of tips. The two lists show
// what the player has met (locked otherwise) with a new-entry mark until the entry is looked
// at; the detail area beside a list shows the selected entry's figures from the balance tables.
//
// The book is built at its first opening and kept for the menu's lifetime, so its locks and
// marks show the save as it was then; a looked-at entry is written to the save at once.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "app/app_manager.h"
#include "app/game_definitions.h"
#include "app/save_data.h"
#include "gamedata/enemy_data.h"
#include "gamedata/enemy_defense_data.h"
#include "gamedata/game_raw_data.h"
#include "gamedata/tower_data.h"
#include "gamedata/tower_kind.h"
#include "kit/cc_tiled_sprite.h"
#include "kit/vl_zoom_scroll_view.h"
#include "platform/engine/label.h"
#include "platform/engine/layer.h"
#include "platform/engine/sprite.h"
#include "scenes/menu_scene.h"
#include "scenes/menu_sprites.h"

using menu_sprites::addSprite;

namespace {

// The callers in this file test the result for null, so without a manager the book still builds:
// every entry reads as not met and is locked, and the texts stay empty.
AppManager* appManager() { return AppManager::sharedAppManager(); }

// Silent when there is no manager.
void playSound(const char* name) {
    if (AppManager* manager = appManager()) manager->playSoundEffect(name);
}

// The pattern must hold exactly one int conversion, because value is the only argument passed. The
// result is cut at 63 characters, which is ample for the short keys and figures built here.
std::string format(const char* pattern, int value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// Builds the text key first and then looks it up: "tip_desc%d" with 1 asks for the key
// "tip_desc1". Without a manager the result is an empty string.
std::string localized(const char* pattern, int value) {
    AppManager* manager = appManager();
    return manager ? manager->getstringDataStr(format(pattern, value).c_str()) : std::string();
}

// Accepts null, so a button or picture that could not be made is simply passed over by the tab and
// detail code.
void setShown(engine::Node* node, bool visible) {
    if (node) node->setVisible(visible);
}

void setText(engine::Label* label, const std::string& text) {
    if (label) label->setString(text);
}

// Reads one save entry as a whole number. A missing manager or save reads as 0, which the lists
// take as "not met" in one code group and "not looked at yet" in the other.
int appData(int main, int sub) {
    AppManager* manager = appManager();
    return manager && manager->saveData ? static_cast<int>(manager->saveData->getAppData(main, sub)) : 0;
}

// Null without a manager; the list and detail code then shows pictures and locks but no figures.
GameRawData* rawData() {
    AppManager* manager = appManager();
    return manager ? manager->gameRawData : nullptr;
}

// A label for figures beside an icon. The anchor is at the middle of the left edge, so the text
// grows to the right from the given point and longer numbers do not run over the icon. If the
// bitmap font cannot be loaded a plain label takes its place.
engine::Label* addBmLabel(engine::Node* parent, engine::Vec2 position, float scale) {
    engine::Label* label = engine::Label::createWithBMFont("fonts/twfont.fnt", "");
    if (!label) label = engine::Label::create();
    label->setScale(scale);
    label->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
    label->setPosition(position);
    if (parent) parent->addChild(label);
    return label;
}

// A label for localized words, top-left aligned unless told otherwise. With a null parent the
// label is returned unattached and the caller must add it to a node, as the two name labels do
// once they know whether the subtitle bar exists.
engine::Label* addSystemLabel(engine::Node* parent, engine::Vec2 position, engine::Size box = engine::Size(),
                              engine::TextHAlignment h = engine::TextHAlignment::LEFT,
                              engine::TextVAlignment v = engine::TextVAlignment::TOP) {
    engine::Label* label = engine::Label::createWithSystemFont("", "", 22.0f, box, h, v);
    label->setPosition(position);
    if (parent) parent->addChild(label);
    return label;
}

// The frames of the defence classes 0-6, one list for the icons and one for the texts.
CCTiledSprite* armourTiles(bool texts) {
    // The tile index is the defence class itself: 0 blank, 1 light, 2 medium, 3 heavy, 4 magic, 5
    // full, 6 boss. Both lists must keep this order, since the icon and the text get the same
    // index. The closing nullptr ends the argument list.
    if (texts)
        return CCTiledSprite::createWithSpriteFrameName("common/blank.webp", "common/text_light.webp",
                                                        "common/text_medium.webp", "common/text_heavy.webp",
                                                        "common/text_magic.webp", "common/text_full.webp",
                                                        "common/text_boss.webp", nullptr);
    return CCTiledSprite::createWithSpriteFrameName("common/blank.webp", "common/icon_light.webp",
                                                    "common/icon_medium.webp", "common/icon_heavy.webp",
                                                    "common/icon_magic.webp", "common/icon_full.webp",
                                                    "common/icon_boss.webp", nullptr);
}

// Counts the blank class 0 as well. It bounds armourTile and the gauge loop in changeTowerInfo, so
// a new class needs a tile in both lists of armourTiles and a gauge of its own.
constexpr int kArmourClassCount = 7;

// A damaged data file may name any class: outside 0-6 shows the blank tile.
int armourTile(int defenceClass) {
    // Class 6 gives tile 6, while 7 or -1 gives tile 0.
    return defenceClass >= 0 && defenceClass < kArmourClassCount ? defenceClass : 0;
}

// The monster pictures of the book, by monster kind.
constexpr const char* kMonsterPictures[MenuScene::kBookMonsterCount] = {
    "char_menu/orc_run_front0.webp",
    "char_menu/royalorc_run_front0.webp",
    "char_menu/wolf_run_front0.webp",
    "char_menu/scout_run_front0.webp",
    "char_menu/heavy_armor_run_front0.webp",
    "char_menu/chageorc_run_front0.webp",
    "char_menu/bat_run_front0.webp",
    "char_menu/vampire_run_front0.webp",
    "char_menu/undead_knight_run_front0.webp",
    "char_menu/skeleton_run_front0.webp",
    "char_menu/orc_royal_zombie_run_front0.webp",
    "char_menu/necromancer_run_front0.webp",
    "char_menu/orc_zombie_run_front0.webp",
    "char_menu/orc_chage_zombie_run_front0.webp",
    "char_menu/big_zombie_run_front0.webp",
    "char_menu/bird_desert_run_front0.webp",
    "char_menu/wizard_run_front0.webp",
    "char_menu/orc_desert_run_front0.webp",
    "char_menu/orc_royal_desert_run_front0.webp",
    "char_menu/wolf_desert_run_front0.webp",
    "char_menu/orc_snow_run_front0.webp",
    "char_menu/golem_desert_run_front0.webp",
    "char_menu/orc_royal_snow_run_front0.webp",
    "char_menu/orc_chage_desert_run_front0.webp",
    "char_menu/yeti_run_front0.webp",
    "char_menu/small_yeti_run_front0.webp",
    "char_menu/golem_snow_run_front0.webp",
    "char_menu/magician_desert_run_front0.webp",
    "char_menu/bird_snow_run_front0.webp",
    "char_menu/orc_volcano_run_front0.webp",
    "char_menu/orc_royal_volcano_run_front0.webp",
    "char_menu/orc_chage_volcano_run_front0.webp",
    "char_menu/golem_volcano_run_front0.webp",
    "char_menu/fly_devil_run_front0.webp",
    "char_menu/wolf_volcano_run_front0.webp",
    "char_menu/demon_run_front0.webp",
    "char_menu/middle_fly_devil_run_front0.webp",
    "char_menu/middle_daemon_run_front0.webp",
    "char_menu/shield_magician_run_front0.webp",
    "char_menu/ogre_general_run_front0.webp",
    "char_menu/boss1_run_right0.webp",
    "char_menu/boss2_1_run_right0.webp",
    "char_menu/boss3_run_right0.webp",
    "char_menu/boss4_run_right0.webp",
    "char_menu/boss5_run_front0.webp",
};

// Save codes: (main, entry) per list.
constexpr int kTowerMetMain = SaveData::kTowerBook;
// Holds 0 until the entry is first tapped, then 1. The entry number in the list is the second half
// of the code.
constexpr int kTowerSeenMain = SaveData::kTowerBookReward;
// 0 here means the kind has not been met, and its entry is built locked.
constexpr int kMonsterMetMain = SaveData::kMonsterMet;
constexpr int kMonsterSeenMain = SaveData::kMonsterReward;

// Both heights are the number of rows times the 114 step plus 18: 8 rows of towers give 930, 12
// rows of monsters give 1386. When an entry count grows into a new row, the height must grow with
// it or the last row falls outside the inner layer.
constexpr float kTowerInnerHeight = 930.0f;
constexpr float kMonsterInnerHeight = 1386.0f;
// Entries below this number run down four columns of five; from it on they fill rows of four
// underneath.
constexpr int kFirstHero = 20;

// Where entry (column, row) of a list stands in its inner layer of height h.
engine::Vec2 entryPosition(int column, int row, float h) {
    // Rows count from the top while y grows upwards, hence the subtraction from h. With h 930, row
    // 0 stands at y 871.5 and row 7 at y 73.5; column 3 stands at x 421.5.
    return engine::Vec2(64.5f + 119.0f * static_cast<float>(column), h - (58.5f + 114.0f * static_cast<float>(row)));
}

// Makes a vertical scroll list inside parent and hands back, through inner, the layer the entries
// and the selection mark are added to. Both lists use the same frame and differ only in the inner
// height.
VLZoomScrollView* makeListView(engine::Node* parent, float innerHeight, engine::Node*& inner) {
    VLZoomScrollView* view = VLZoomScrollView::create();
    view->setContentSize(engine::Size(514.0f, 400.0f));
    view->setInnerContainerSize(engine::Size(506.0f, innerHeight));
    view->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
    view->setPosition(engine::Vec2(22.0f, 17.0f));
    view->setDirection(engine::ui::ScrollView::Direction::VERTICAL);
    view->setBounceEnabled(false);
    view->setScrollBarWidth(10.0f);
    view->setScrollBarPositionFromCorner(engine::Vec2(5.0f, 5.0f));
    view->setScrollBarColor(engine::Color3B(255, 255, 255));
    view->setScrollBarAutoHideEnabled(false);
    // The entries lie over the view and judge tap against drag themselves, so the view must not
    // keep touches from them; followEntryTouch hands the entries' touches back to it.
    view->setSwallowTouches(false);
    view->setZoomScrollTouchEnabled(false);
    view->setZoomOn(false);
    view->setZoomSensitivity(0.005f);
    // Equal limits pin the scale at 1, so the list scrolls but cannot be zoomed.
    view->setMinZoom(1.0f);
    view->setMaxZoom(1.0f);
    parent->addChild(view);
    inner = engine::Layer::create();
    // Same size as the scrolled area, so that the positions from entryPosition, measured down from
    // the top of this height, match what the view scrolls over.
    inner->setContentSize(engine::Size(506.0f, innerHeight));
    view->addChild(inner);
    return view;
}

// A half-transparent green copy of the entry frame, a little larger than the entry. It is a child
// of the same inner layer as the entries, so it scrolls with them and can take an entry's position
// unchanged. Null when the picture is missing; the users test for that.
engine::Sprite* makeSelectionMark(engine::Node* inner) {
    engine::Sprite* mark = addSprite(inner, "monsterback/list.webp", engine::Vec2(), 1);
    if (!mark) return nullptr;
    mark->setScale(1.05f);
    mark->setOpacity(128);
    mark->setColor(engine::Color3B(0, 255, 0));
    mark->setVisible(false);
    return mark;
}

// Scaled down to fit the entry, never enlarged.
void fitPicture(engine::Sprite* picture, const engine::Size& entry) {
    const engine::Size size = picture->getContentSize();
    // An empty picture would mean a division by zero below.
    if (size.width <= 0.0f || size.height <= 0.0f) return;
    // The smaller ratio makes both sides fit: a 200 by 100 picture in a 100 by 100 entry gets
    // min(0.5, 1) = 0.5. A 50 by 50 picture would get 2 and is left at its own size.
    const float scale = std::min(entry.width / size.width, entry.height / size.height);
    if (scale < 1.0f) picture->setScale(scale);
}

// Where a list entry's touch goes: every phase on to the list's view, which scrolls as if
// touched itself; the entry decides tap against drag from the finger's last move point.
enum class EntryTouch { Claimed, Dropped, Tap };

// Shared by both lists. Dropped makes the click handler return false, Claimed makes it return
// true, and Tap also makes it select the entry. The start and last move points live in the menu,
// not in the entry, so one gesture is tracked at a time for both lists.
EntryTouch followEntryTouch(MenuScene* menu, VLZoomScrollView* view, engine::Ref* sender, engine::Touch* touch,
                            tagCLICK_EVENT_ID id, bool inside) {
    auto* entry = dynamic_cast<CCTouchSprite*>(sender);
    // Hands the phase to the view by calling its touch methods directly. The event is passed as
    // null because the click handlers do not receive one.
    const auto passOn = [view, touch, id] {
        if (!view || !touch) return;
        if (id == CLICK_EVENT_BEGAN) view->onTouchBegan(touch, nullptr);
        if (id == CLICK_EVENT_MOVED) view->onTouchMoved(touch, nullptr);
        if (id == CLICK_EVENT_ENDED) view->onTouchEnded(touch, nullptr);
    };
    // A phase outside the entry still reaches the view, so a scroll can go on after the finger has
    // left the entry it began on, but it cannot select and leaves the stored points alone.
    if (!inside) {
        passOn();
        return EntryTouch::Dropped;
    }
    // Measured in the menu's space, not the entry's: the entry moves along with the scrolling
    // list, so in its own space a dragging finger would seem to stand still. Without a touch the
    // last known point is used.
    const engine::Vec2 point = touch ? menu->convertToNodeSpace(touch->getLocation()) : menu->touchMove;
    const engine::Size size = entry ? entry->getContentSize() : engine::Size();
    // Reads the stored points at the time of the call, so touchMove must be updated before it is
    // asked. Either axis is enough: for an entry 100 wide a sideways move of 50 is still a tap and
    // 51 is a drag.
    const auto dragged = [menu, size] {
        return std::fabs(menu->touchStart.x - menu->touchMove.x) > size.width / 2.0f ||
               std::fabs(menu->touchStart.y - menu->touchMove.y) > size.height / 2.0f;
    };
    switch (id) {
        case CLICK_EVENT_BEGAN:
            passOn();
            // Both points are set, so that a tap with no move phase measures a distance of zero
            // instead of comparing with the end of the previous gesture.
            menu->touchStart = point;
            menu->touchMove = point;
            return EntryTouch::Claimed;
        case CLICK_EVENT_MOVED:
            passOn();
            menu->touchMove = point;
            if (!dragged()) return EntryTouch::Claimed;
            // The gesture has turned into a scroll, so the entry loses its pressed look.
            if (entry) entry->unselected();
            return EntryTouch::Dropped;
        // The release is judged by the last move point; its own point only goes to touchEnd. A
        // release after a drag is claimed but selects nothing.
        case CLICK_EVENT_ENDED:
            playSound("BTN_CLICK");
            passOn();
            menu->touchEnd = point;
            return dragged() ? EntryTouch::Claimed : EntryTouch::Tap;
    }
    return EntryTouch::Dropped;
}

// A tapped entry: its mark hidden and its looked-at code written the first time; the selection
// mark moved onto it.
void markLookedAt(CCTouchSprite* entry, int seenMain, engine::Sprite* selectionMark) {
    // The tag is the entry's number in its list and serves directly as the second half of the save
    // code.
    const int n = entry->getTag();
    AppManager* manager = appManager();
    // Only the first look writes to the save; later taps find a value other than 0 and just move
    // the selection mark.
    if (manager && manager->saveData && appData(seenMain, n) == 0) {
        setShown(entry->getChildByTag(MenuScene::kBookNewMarkTag), false);
        manager->saveData->setAppData(seenMain, n, 1.0f);
        manager->saveSaveData();
    }
    // Works without conversion because the mark and the entries share one inner layer. Whether the
    // mark is visible is decided later, by changeTowerInfo or changeMonsterInfo.
    if (selectionMark) selectionMark->setPosition(entry->getPosition());
}

// The first true flag wins, so callers may pass overlapping tests as long as they run from slowest
// to fastest. With none set the answer is very fast. The results are text keys, not words to show.
const char* speedWord(bool veryslow, bool slow, bool normal, bool fast) {
    if (veryslow) return "speed_veryslow";
    if (slow) return "speed_slow";
    if (normal) return "speed_normal";
    if (fast) return "speed_fast";
    return "speed_veryfast";
}

std::string localizedKey(const char* key) {
    AppManager* manager = appManager();
    return manager ? manager->getstringDataStr(key) : std::string();
}

// A gauge's level from a defence row's damage ratio: 0 full damage ... 3 none.
int gaugeLevel(float ratio) {
    // The bounds belong to the better level: 1.0 gives 0, 0.6 gives 1, 0.3 gives 2, and 0 or less
    // gives 3. The result is also the tile index of a gauge bar.
    if (ratio >= 1.0f) return 0;
    if (ratio >= 0.6f) return 1;
    if (ratio > 0.0f) return 2;
    return 3;
}

// Picks the column of a defence row that belongs to the tower's class. Hero towers have no column
// here and get 0, so their gauges show level 3 for each class that has a row.
float damageRatio(const EnemyDefenseData& row, int towerClass) {
    switch (towerClass) {
        case 0: return row.archer_damage_value;
        case 1: return row.bomb_damage_value;
        case 2: return row.magic_damage_value;
        case 3: return row.slow_damage_value;
        default: return 0.0f;  // hero towers
    }
}

}  // namespace

// --- building ----------------------------------------------------------------------------------

void MenuScene::createMonTowerPediaPop() {
    // Builds the frame, the three pages and the tab buttons under bookPanel, which must already
    // exist. No tab is chosen here: until setPediaTapIndex runs, the pages lie over each other and
    // both pictures of each tab are visible.
    if (!bookPanel) return;
    engine::Node* popup = addSprite(bookPanel, "monsterback/popup.webp", engine::Vec2(640.0f, 345.0f));
    // Without the frame picture an empty node of fixed size, centred on the same point, carries
    // the contents, so the book can still be used and closed.
    if (!popup) {
        popup = engine::Node::create();
        popup->setContentSize(engine::Size(900.0f, 560.0f));
        popup->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        popup->setPosition(engine::Vec2(640.0f, 345.0f));
        bookPanel->addChild(popup);
    }
    addSprite(popup, "monsterback/titlebar.webp", engine::Vec2(504.0f, 549.0f));
    // Groups the list and detail boxes, so that the tips tab can hide both at once.
    bookContent = engine::Node::create();
    popup->addChild(bookContent);
    bookListBox = addSprite(bookContent, "monsterback/contentsbox1.webp", engine::Vec2(322.0f, 260.0f));
    bookDetailBox = addSprite(bookContent, "common/contentsbox2.webp", engine::Vec2(792.0f, 260.0f));
    // The two detail nodes share one place and are shown in turn. If the box picture is missing
    // they hang on bookContent, so they have a parent either way.
    towerDetail = engine::Node::create();
    monsterDetail = engine::Node::create();
    if (bookDetailBox) {
        bookDetailBox->addChild(towerDetail);
        bookDetailBox->addChild(monsterDetail);
    } else {
        bookContent->addChild(towerDetail);
        bookContent->addChild(monsterDetail);
    }
    // A sibling of bookContent, not a child, because the tips page is shown while bookContent is
    // hidden.
    tipLayer = engine::Node::create();
    popup->addChild(tipLayer);
    // These three attach their parts to the boxes, detail nodes and tip layer made above, so they
    // cannot run earlier.
    createTowerPediaPop();
    createMonPediaPop();
    createTipPediaPop();

    // One row per tab: the pictures for selected and unselected, the x position, the handler, the
    // name, and the two members that receive the buttons.
    const struct {
        const char* on;
        const char* off;
        float x;
        bool (MenuScene::*handler)(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID, int, bool);
        const char* name;
        CCTouchSprite** onButton;
        CCTouchSprite** offButton;
    } tabs[] = {
        {"monsterback/tab_tower00.webp", "monsterback/tab_tower01.webp", 250.0f, &MenuScene::onClick_TowerPedia,
         "menu_book_tab_tower", &towerTabOn, &towerTabOff},
        {"monsterback/tab_monster00.webp", "monsterback/tab_monster01.webp", 490.0f, &MenuScene::onClick_MonPedia,
         "menu_book_tab_monster", &monsterTabOn, &monsterTabOff},
        {"monsterback/tab_tip00.webp", "monsterback/tab_tip01.webp", 730.0f, &MenuScene::onClick_TipPedia,
         "menu_book_tab_tip", &tipTabOn, &tipTabOff},
    };
    for (const auto& tab : tabs) {
        // The selected and the unselected button stand at the same spot with the same handler;
        // setPediaTapIndex shows one of the pair.
        for (const bool selected : {true, false}) {
            CCTouchSprite* button = CCTouchSprite::createWithSpriteFrameName(selected ? tab.on : tab.off, nullptr,
                                                                             nullptr, this, tab.handler);
            // A missing picture leaves the member null, which setShown accepts.
            if (!button) continue;
            button->setSelectedImageAutoCreate();
            button->setPosition(engine::Vec2(tab.x, 534.0f));
            button->setName(tab.name);
            popup->addChild(button);
            *(selected ? tab.onButton : tab.offButton) = button;
        }
    }
    // Added to bookPanel and not to the popup, so its position is in the panel's coordinates,
    // unlike that of the tabs.
    if (CCTouchSprite* close = CCTouchSprite::createWithSpriteFrameName("common/close.webp", nullptr, nullptr, this,
                                                                        &MenuScene::onClick_PopClose)) {
        close->setSelectedImageAutoCreate();
        close->setPosition(engine::Vec2(990.0f, 520.0f));
        close->setName("menu_book_close");
        bookPanel->addChild(close);
    }
}

// Fills the list with one entry per tower kind, then makes the empty detail fields that
// changeTowerInfo writes into later. Locks and new marks are decided here, from the save, and are
// not worked out again.
void MenuScene::createTowerPediaPop() {
    towerListLayer = engine::Node::create();
    (bookListBox ? bookListBox : bookContent)->addChild(towerListLayer);
    towerListView = makeListView(towerListLayer, kTowerInnerHeight, towerListInner);
    towerMark = makeSelectionMark(towerListInner);
    // Filled with null first, so that the index stays the tower kind even when an entry cannot be
    // made.
    towerEntries.assign(kBookTowerCount, nullptr);
    for (int n = 0; n < kBookTowerCount; ++n) {
        // Entry 7 lands in column 1, row 2. Entry 22, a hero, lands in column 2, row 5, and the
        // last one, 28, in column 0, row 7.
        const int column = n < kFirstHero ? n / 5 : (n - kFirstHero) % 4;
        const int row = n < kFirstHero ? n % 5 : 5 + (n - kFirstHero) / 4;
        CCTouchSprite* entry = CCTouchSprite::createWithSpriteFrameName("monsterback/list.webp", nullptr, nullptr,
                                                                        this, &MenuScene::onClick_TowerItem);
        if (!entry) continue;
        entry->setSelectedImageAutoCreate();
        entry->setTag(n);
        entry->setName("menu_book_tower_" + std::to_string(n));
        entry->setPosition(entryPosition(column, row, kTowerInnerHeight));
        towerListInner->addChild(entry);
        towerEntries[n] = entry;
        const engine::Size size = entry->getContentSize();
        const engine::Vec2 centre(size.width / 2.0f, size.height / 2.0f);
        // A kind not met gets a lock and no picture or new mark, and being disabled it cannot be
        // selected.
        if (appData(kTowerMetMain, n) == 0) {
            addSprite(entry, "common/slotskilllock.webp", centre);
            entry->setEnabled(false);
            continue;
        }
        // The picture table is indexed by the same number as the entries, so its order must match
        // the save's tower codes and kTowerKindNames.
        if (engine::Sprite* picture = addSprite(entry, g_towerMainImages[n], centre)) {
            picture->setTag(kBookPictureTag);
            fitPicture(picture, size);
        }
        // The tag is how markLookedAt finds this mark again to hide it on the first tap.
        if (appData(kTowerSeenMain, n) == 0)
            if (engine::Sprite* mark = addSprite(entry, "common/new.webp", centre + engine::Vec2(30.0f, 33.0f), 2))
                mark->setTag(kBookNewMarkTag);
    }
    // Position zero shows the lower end of the inner layer; the jump then brings row 0 into view.
    towerListView->setInnerContainerPosition(engine::Vec2(0.0f, 0.0f));
    towerListView->jumpToTop();

    // Made without a parent: it belongs on the subtitle bar, or straight on the detail node when
    // the bar's picture is missing.
    towerName = addSystemLabel(nullptr, engine::Vec2(165.0f, 36.0f));
    if (engine::Sprite* subtitle = addSprite(towerDetail, "common/subtitle.webp", engine::Vec2(178.0f, 405.0f)))
        subtitle->addChild(towerName);
    else
        towerDetail->addChild(towerName);
    // An empty holder. changeTowerInfo clears its children and puts the selected tower's picture
    // inside, so nothing else should be added to it.
    towerPicture = addSprite(towerDetail, "common/blank.webp", engine::Vec2(81.0f, 274.0f));
    if (!towerPicture) {
        towerPicture = engine::Node::create();
        towerPicture->setPosition(engine::Vec2(81.0f, 274.0f));
        towerDetail->addChild(towerPicture);
    }
    // Collects the icons of the figures and of the gauges, so that changeTowerInfo can show or
    // hide them together.
    towerInfoIcons.clear();
    const struct {
        const char* frame;
        float y;
    } infos[] = {{"common/info_attack.webp", 316.0f}, {"common/info_range.webp", 275.0f}, {"common/info_speed.webp", 234.0f}};
    for (const auto& info : infos)
        if (engine::Sprite* icon = addSprite(towerDetail, info.frame, engine::Vec2(196.0f, info.y))) {
            icon->setScale(0.75f);
            towerInfoIcons.push_back(icon);
        }
    towerAttack = addBmLabel(towerDetail, engine::Vec2(221.0f, 316.0f), 2.0f / 3.0f);
    towerRange = addBmLabel(towerDetail, engine::Vec2(221.0f, 275.0f), 2.0f / 3.0f);
    // The speed is a localized word, not a figure, so it uses the system font. The anchor is set
    // by hand to line it up with the two bitmap labels above it.
    towerSpeed = addSystemLabel(towerDetail, engine::Vec2(221.0f, 234.0f));
    towerSpeed->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
    towerSpeed->setColor(engine::Color3B(0, 0, 0));
    // The order is that of defence classes 1 to 6; changeTowerInfo writes class c to gauge c - 1,
    // so reordering these rows would show figures under the wrong icon.
    const struct {
        const char* icon;
        float x;
        float y;
    } gauges[] = {{"common/icon_light.webp", 62.0f, 125.0f}, {"common/icon_medium.webp", 162.0f, 125.0f},
                  {"common/icon_heavy.webp", 256.0f, 125.0f}, {"common/icon_magic.webp", 62.0f, 60.0f},
                  {"common/icon_full.webp", 162.0f, 60.0f},   {"common/icon_boss.webp", 256.0f, 60.0f}};
    towerGauges.clear();
    for (const auto& gauge : gauges) {
        if (engine::Sprite* icon = addSprite(towerDetail, gauge.icon, engine::Vec2(gauge.x, gauge.y)))
            towerInfoIcons.push_back(icon);
        // Four tiles, one for each result of gaugeLevel from 0 to 3.
        CCTiledSprite* bar = CCTiledSprite::createWithSpriteFrameName(
            "monsterback/gage00.webp", "monsterback/gage01.webp", "monsterback/gage02.webp", "monsterback/gage03.webp",
            nullptr);
        if (bar) {
            bar->setPosition(engine::Vec2(gauge.x + 40.0f, gauge.y));
            towerDetail->addChild(bar);
        }
        // Pushed even when null, to keep the later gauges at the index of their class.
        towerGauges.push_back(bar);
    }
}

// The monster page, built like the tower page: entries with locks and marks from the save, then
// empty detail fields for changeMonsterInfo. Game data may be absent, in which case the entries
// have no class icon.
void MenuScene::createMonPediaPop() {
    monsterListLayer = engine::Node::create();
    (bookListBox ? bookListBox : bookContent)->addChild(monsterListLayer);
    monsterListView = makeListView(monsterListLayer, kMonsterInnerHeight, monsterListInner);
    monsterMark = makeSelectionMark(monsterListInner);
    monsterEntries.assign(kBookMonsterCount, nullptr);
    GameRawData* data = rawData();
    for (int n = 0; n < kBookMonsterCount; ++n) {
        CCTouchSprite* entry = CCTouchSprite::createWithSpriteFrameName("monsterback/list.webp", nullptr, nullptr,
                                                                        this, &MenuScene::onClick_MonsterItem);
        if (!entry) continue;
        entry->setSelectedImageAutoCreate();
        entry->setTag(n);
        entry->setName("menu_book_monster_" + std::to_string(n));
        // Plain rows of four: entry 44, the last, lands in column 0, row 11, at y 73.5 of the
        // inner layer.
        entry->setPosition(entryPosition(n % 4, n / 4, kMonsterInnerHeight));
        monsterListInner->addChild(entry);
        monsterEntries[n] = entry;
        const engine::Size size = entry->getContentSize();
        const engine::Vec2 centre(size.width / 2.0f, size.height / 2.0f);
        if (appData(kMonsterMetMain, n) == 0) {
            addSprite(entry, "common/slotskilllock.webp", centre);
            entry->setEnabled(false);
            continue;
        }
        // Order 1 puts the picture above the class icon, which is added at 0; the new mark at 2
        // lies over both.
        if (engine::Sprite* picture = addSprite(entry, kMonsterPictures[n], centre, 1)) {
            picture->setTag(kBookPictureTag);
            fitPicture(picture, size);
        }
        // A kind met without a record in the game data has no class to show.
        const EnemyData* record = data ? data->getEnemyData(n) : nullptr;
        if (record)
            if (CCTiledSprite* icon = armourTiles(false)) {
                icon->setTileIndex(armourTile(record->enemy_defense_name));
                // Anchored by its lower right corner, so that the scaled icon sits exactly in that
                // corner of the entry.
                icon->setAnchorPoint(engine::Vec2(1.0f, 0.0f));
                icon->setScale(0.75f);
                icon->setPosition(engine::Vec2(size.width, 0.0f));
                entry->addChild(icon, 0);
            }
        if (appData(kMonsterSeenMain, n) == 0)
            if (engine::Sprite* mark = addSprite(entry, "common/new.webp", centre + engine::Vec2(30.0f, 33.0f), 2))
                mark->setTag(kBookNewMarkTag);
    }
    monsterListView->setInnerContainerPosition(engine::Vec2(0.0f, 0.0f));
    monsterListView->jumpToTop();

    // The fixed box bounds a long name to the subtitle bar's area, which the tower names do
    // without.
    monsterName = addSystemLabel(nullptr, engine::Vec2(165.0f, 36.0f), engine::Size(237.0f, 44.0f));
    if (engine::Sprite* subtitle = addSprite(monsterDetail, "common/subtitle.webp", engine::Vec2(178.0f, 405.0f)))
        subtitle->addChild(monsterName);
    else
        monsterDetail->addChild(monsterName);
    monsterPicture = addSprite(monsterDetail, "common/blank.webp", engine::Vec2(81.0f, 274.0f));
    // As on the tower page, a plain node stands in so that changeMonsterInfo still has a holder
    // for the picture.
    if (!monsterPicture) {
        monsterPicture = engine::Node::create();
        monsterPicture->setPosition(engine::Vec2(81.0f, 274.0f));
        monsterDetail->addChild(monsterPicture);
    }
    addSprite(monsterDetail, "common/monster_heart.webp", engine::Vec2(196.0f, 316.0f));
    monsterHp = addBmLabel(monsterDetail, engine::Vec2(221.0f, 316.0f), 2.0f / 3.0f);
    addSprite(monsterDetail, "common/monster_move.webp", engine::Vec2(196.0f, 275.0f));
    monsterSpeed = addSystemLabel(monsterDetail, engine::Vec2(221.0f, 275.0f));
    monsterSpeed->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
    monsterSpeed->setColor(engine::Color3B(0, 0, 0));
    addSprite(monsterDetail, "common/skull.webp", engine::Vec2(196.0f, 234.0f));
    monsterLife = addBmLabel(monsterDetail, engine::Vec2(221.0f, 234.0f), 2.0f / 3.0f);
    // Icon and text are two separate tile sprites that changeMonsterInfo sets to the same class.
    // Either may be null.
    monsterArmourIcon = armourTiles(false);
    if (monsterArmourIcon) {
        monsterArmourIcon->setPosition(engine::Vec2(64.0f, 177.0f));
        monsterDetail->addChild(monsterArmourIcon);
    }
    monsterArmourText = armourTiles(true);
    if (monsterArmourText) {
        monsterArmourText->setPosition(engine::Vec2(96.0f, 177.0f));
        monsterDetail->addChild(monsterArmourText);
    }
    monsterDesc = addSystemLabel(monsterDetail, engine::Vec2(178.0f, 75.0f), engine::Size(300.0f, 140.0f));
    monsterDesc->setColor(engine::Color3B(0, 0, 0));
}

// The tips page has one text and one page label that are rewritten for each page, so no list of
// tips is built.
void MenuScene::createTipPediaPop() {
    engine::Node* board = addSprite(tipLayer, "monsterback/tip_board.webp", engine::Vec2(504.0f, 260.0f));
    // Without the board picture the texts and arrows go straight on the tip layer.
    if (!board) board = tipLayer;
    tipText = addSystemLabel(board, engine::Vec2(459.0f, 237.0f), engine::Size(818.0f, 334.0f),
                             engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER);
    tipText->setColor(engine::Color3B(0, 0, 0));
    tipPageLabel = engine::Label::createWithBMFont("fonts/twfont.fnt", "");
    if (!tipPageLabel) tipPageLabel = engine::Label::create();
    tipPageLabel->setScale(0.848f);
    tipPageLabel->setPosition(engine::Vec2(459.0f, 66.0f));
    board->addChild(tipPageLabel);
    // The left arrow is the right arrow's picture turned by 180 degrees.
    tipLeftBtn = CCTouchSprite::createWithSpriteFrameName("common/goal_arrowright.webp", nullptr, nullptr, this,
                                                          &MenuScene::onClick_TipLeft);
    if (tipLeftBtn) {
        tipLeftBtn->setSelectedImageAutoCreate();
        tipLeftBtn->setRotation(180.0f);
        tipLeftBtn->setPosition(engine::Vec2(389.0f, 66.0f));
        tipLeftBtn->setName("menu_book_tip_left");
        board->addChild(tipLeftBtn);
    }
    tipRightBtn = CCTouchSprite::createWithSpriteFrameName("common/goal_arrowright.webp", nullptr, nullptr, this,
                                                           &MenuScene::onClick_TipRight);
    if (tipRightBtn) {
        tipRightBtn->setSelectedImageAutoCreate();
        tipRightBtn->setPosition(engine::Vec2(529.0f, 66.0f));
        tipRightBtn->setName("menu_book_tip_right");
        board->addChild(tipRightBtn);
    }
    // Needs the two labels made above. It fills in the first page, so the label reads "1/24".
    changeTipInfo();
}

// --- tabs --------------------------------------------------------------------------------------

void MenuScene::setPediaTapIndex(int tab) {
    // Everything is hidden first and then only the parts of the chosen tab are shown, so the
    // result does not depend on which tab was open before. An unknown number leaves all pages
    // hidden and all tabs unselected.
    bookTab = tab;
    for (CCTouchSprite* on : {towerTabOn, monsterTabOn, tipTabOn}) setShown(on, false);
    for (CCTouchSprite* off : {towerTabOff, monsterTabOff, tipTabOff}) setShown(off, true);
    for (engine::Node* part : {bookContent, monsterDetail, monsterListLayer, towerDetail, towerListLayer, tipLayer})
        setShown(part, false);
    const auto select = [](CCTouchSprite* on, CCTouchSprite* off) {
        setShown(on, true);
        setShown(off, false);
    };
    switch (tab) {
        case 0:
            select(towerTabOn, towerTabOff);
            for (engine::Node* part : {bookContent, towerDetail, towerListLayer}) setShown(part, true);
            // Must come after the parts are shown: with nothing selected yet it hides the detail
            // node again. The other way round an empty detail area would appear.
            changeTowerInfo();
            break;
        case 1:
            select(monsterTabOn, monsterTabOff);
            for (engine::Node* part : {bookContent, monsterDetail, monsterListLayer}) setShown(part, true);
            changeMonsterInfo();
            break;
        case 2:
            select(tipTabOn, tipTabOff);
            setShown(tipLayer, true);
            changeTipInfo();
            break;
        default:
            break;
    }
}

// The three tab handlers act on the release only; earlier phases return true to claim the touch.
// Both pictures of a tab lead here, so tapping the open tab just refreshes it.
bool MenuScene::onClick_TowerPedia(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID id, int, bool inside) {
    if (!handlerGate(inside)) return false;
    if (id != CLICK_EVENT_ENDED) return true;
    playSound("BTN_CLICK");
    setPediaTapIndex(0);
    return true;
}

bool MenuScene::onClick_MonPedia(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID id, int, bool inside) {
    if (!handlerGate(inside)) return false;
    if (id != CLICK_EVENT_ENDED) return true;
    playSound("BTN_CLICK");
    setPediaTapIndex(1);
    return true;
}

bool MenuScene::onClick_TipPedia(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID id, int, bool inside) {
    if (!handlerGate(inside)) return false;
    if (id != CLICK_EVENT_ENDED) return true;
    playSound("BTN_CLICK");
    setPediaTapIndex(2);
    return true;
}

// --- lists -------------------------------------------------------------------------------------

bool MenuScene::onClick_TowerItem(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int, bool inside) {
    // The gate gets true instead of inside, so that touches which have left the entry still reach
    // followEntryTouch and can scroll the list.
    if (!handlerGate(true)) return false;
    const EntryTouch result = followEntryTouch(this, towerListView, sender, touch, id, inside);
    if (result == EntryTouch::Dropped) return false;
    auto* entry = dynamic_cast<CCTouchSprite*>(sender);
    if (result == EntryTouch::Tap && entry) {
        // The clamp keeps the index valid for the picture and name tables. It is set before
        // changeTowerInfo, which reads it to fill the details and to show the selection mark.
        bookTowerIdx = std::clamp(entry->getTag(), 0, kBookTowerCount - 1);
        markLookedAt(entry, kTowerSeenMain, towerMark);
        changeTowerInfo();
    }
    return true;
}

bool MenuScene::onClick_MonsterItem(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int,
                                    bool inside) {
    // Same path as for towers, including the gate that lets touches outside the entry through to
    // the list.
    if (!handlerGate(true)) return false;
    const EntryTouch result = followEntryTouch(this, monsterListView, sender, touch, id, inside);
    if (result == EntryTouch::Dropped) return false;
    auto* entry = dynamic_cast<CCTouchSprite*>(sender);
    if (result == EntryTouch::Tap && entry) {
        bookMonsterIdx = std::clamp(entry->getTag(), 0, kBookMonsterCount - 1);
        markLookedAt(entry, kMonsterSeenMain, monsterMark);
        changeMonsterInfo();
    }
    return true;
}

// --- details -----------------------------------------------------------------------------------

void MenuScene::changeTowerInfo() {
    // The index is -1 until the first tap, and then the detail area and the selection mark stay
    // hidden.
    const bool selected = bookTowerIdx >= 0 && bookTowerIdx < kBookTowerCount;
    setShown(towerDetail, selected);
    setShown(towerMark, selected);
    for (engine::Node* node : {static_cast<engine::Node*>(towerName), towerPicture,
                               static_cast<engine::Node*>(towerAttack), static_cast<engine::Node*>(towerRange),
                               static_cast<engine::Node*>(towerSpeed)})
        setShown(node, selected);
    for (engine::Node* icon : towerInfoIcons) setShown(icon, selected);
    // Runs before the early return, so the previous picture goes away even when nothing is
    // selected.
    if (towerPicture) towerPicture->removeAllChildren();
    if (!selected) return;
    if (towerPicture) addSprite(towerPicture, g_towerMainImages[bookTowerIdx], engine::Vec2(0.5f, 0.5f));

    // Cleared first, so that a kind without a record shows no figures of the previous one.
    for (engine::Label* label : {towerName, towerAttack, towerRange, towerSpeed}) setText(label, "");
    for (CCTiledSprite* gauge : towerGauges) setShown(gauge, false);
    GameRawData* data = rawData();
    // Towers are looked up by name, taken from a table in the same order as the list. Without a
    // record only the picture is shown.
    const TowerData* d = data ? data->getTowerData(kTowerKindNames[bookTowerIdx]) : nullptr;
    if (!d) return;
    const BulletData& bullet = d->bullet;
    setText(towerName, localized("tower_basic_name_%d", d->kind));
    // Shows a range from base plus bonus up to that plus the spread: damage 10, bonus 2 and spread
    // 5 give "12~17". Fractions are dropped from the sum and from the spread separately.
    const int attack = static_cast<int>(bullet.b_damage + bullet.attackBonus);
    const int spread = static_cast<int>(bullet.b_damagerange);
    char text[64];
    std::snprintf(text, sizeof text, "%d~%d", attack, attack + spread);
    setText(towerAttack, text);
    setText(towerRange, format("%d", static_cast<int>(bullet.b_shootrange + bullet.rangeBonus)));
    // A shorter reload is a faster tower. The tests overlap on purpose: 3.5 passes the last three,
    // and speedWord takes the first of them, slow. Anything up to 1.0 is very fast.
    const float r = bullet.b_reloadtime - bullet.reloadReduction;
    setText(towerSpeed, localizedKey(speedWord(r > 4.1f, r > 3.0f, r > 2.0f, r > 1.0f)));
    // A class without a row in the defence table keeps level 0, the full-damage tile.
    std::vector<int> levels(towerGauges.size(), 0);
    // Starts at 1 because class 0 is the blank one and has no gauge. Class 3, heavy, goes to
    // levels[2]. Data cannot be null here, since the record above came from it.
    for (int c = 1; c < kArmourClassCount; ++c) {
        const EnemyDefenseData* row = data->getEnemyDefenseData(c);
        if (!row || c - 1 >= static_cast<int>(levels.size())) continue;
        levels[c - 1] = gaugeLevel(damageRatio(*row, d->t_kind));
    }
    for (size_t g = 0; g < towerGauges.size(); ++g) {
        if (!towerGauges[g]) continue;
        towerGauges[g]->setTileIndex(levels[g]);
        towerGauges[g]->setVisible(true);
    }
}

// Fills the monster details for bookMonsterIdx. The record is fetched by number, not by name as
// for towers, so the list order must be that of the monster kinds in the game data.
void MenuScene::changeMonsterInfo() {
    const bool selected = bookMonsterIdx >= 0 && bookMonsterIdx < kBookMonsterCount;
    setShown(monsterDetail, selected);
    setShown(monsterMark, selected);
    if (monsterPicture) monsterPicture->removeAllChildren();
    if (!selected) return;
    if (monsterPicture) addSprite(monsterPicture, kMonsterPictures[bookMonsterIdx], engine::Vec2(0.5f, 0.5f));

    // Cleared first, so that a kind without a record shows its picture only.
    for (engine::Label* label : {monsterName, monsterHp, monsterSpeed, monsterLife, monsterDesc}) setText(label, "");
    setShown(monsterArmourIcon, false);
    setShown(monsterArmourText, false);
    GameRawData* data = rawData();
    const EnemyData* e = data ? data->getEnemyData(bookMonsterIdx) : nullptr;
    if (!e) return;
    setText(monsterName, localized("monster_name_%d", e->kind));
    setText(monsterHp, format("%d", e->enemy_hp));
    setText(monsterLife, format("%d", e->enemy_heart));
    // Here a larger number is faster, the reverse of a tower's reload: 30 is very slow, 31 to 40
    // slow, 41 to 50 normal, 51 to 60 fast, and 61 or more very fast.
    const int v = e->enemy_speed;
    setText(monsterSpeed, localizedKey(speedWord(v < 31, v <= 40, v <= 50, v <= 60)));
    // The same tile index in both gives a matching icon and word; an unknown class shows the blank
    // tile in both.
    for (CCTiledSprite* tiles : {monsterArmourIcon, monsterArmourText}) {
        if (!tiles) continue;
        tiles->setTileIndex(armourTile(e->enemy_defense_name));
        tiles->setVisible(true);
    }
    AppManager* manager = appManager();
    setText(monsterDesc, manager ? manager->getstringDataLines(format("monster_desc_%d", e->kind).c_str()) : "");
}

// --- tips --------------------------------------------------------------------------------------

void MenuScene::changeTipInfo() {
    // tipPage counts from 0, while the label and the text keys count from 1: page 0 shows "1/24"
    // and reads "tip_desc1", page 23 shows "24/24" and reads "tip_desc24".
    tipPage = std::clamp(tipPage, 0, kTipCount - 1);
    char text[32];
    std::snprintf(text, sizeof text, "%d/%d", tipPage + 1, kTipCount);
    setText(tipPageLabel, text);
    setText(tipText, localized("tip_desc%d", tipPage + 1));
}

bool MenuScene::onClick_TipLeft(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID id, int, bool inside) {
    if (!handlerGate(inside)) return false;
    if (id != CLICK_EVENT_ENDED) return true;
    playSound("BTN_CLICK");
    // Stops at the first page instead of wrapping round; the same tip is then simply written
    // again.
    if (tipPage > 0) --tipPage;
    changeTipInfo();
    return true;
}

bool MenuScene::onClick_TipRight(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID id, int, bool inside) {
    if (!handlerGate(inside)) return false;
    if (id != CLICK_EVENT_ENDED) return true;
    playSound("BTN_CLICK");
    // Stops at the last page, index 23, without wrapping to the first.
    if (tipPage < kTipCount - 1) ++tipPage;
    changeTipInfo();
    return true;
}
