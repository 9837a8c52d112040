// The menu's book: the two lists' locks, pictures and new-entry marks as the save has them, tap
// against drag on an entry, the first look written to the save, the detail areas from the
// balance tables (and cleared for a kind without a record) and the tip pages.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/save_data.h"
#include "gamedata/enemy_data.h"
#include "gamedata/enemy_defense_data.h"
#include "gamedata/game_raw_data.h"
#include "gamedata/tower_data.h"
#include "gamedata/tower_kind.h"
#include "kit/cc_tiled_sprite.h"
#include "kit/vl_zoom_scroll_view.h"
#include "platform/engine/label.h"
#include "tests/scenes/menu_fixture.h"

namespace {

using android::JavaCall;
using android::JavaHandlers;
using menu_test::MenuTest;

// Runs the book on emptied balance tables, so that a detail area can only show records the test
// has added. The save and the tables are filled first and the menu entered afterwards, because the
// lists are built from them.
class MenuBookTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        loadSheets({"monsterback.plist", "char_menu.plist", "tower_main.plist"});
        // Each test gives the records it reads.
        GameRawData* data = manager->gameRawData;
        // The lists hold plain owning pointers, so the records are deleted before the lists are
        // cleared.
        for (TowerData* record : data->towerList) delete record;
        for (EnemyData* record : data->enemyList) delete record;
        for (EnemyDefenseData* record : data->enemyDefenseList) delete record;
        data->towerList.clear();
        data->enemyList.clear();
        data->enemyDefenseList.clear();
    }

    // Enters a new menu each time and opens its book. Null means the menu could not be entered;
    // callers assert on it before they use any field.
    MenuScene* openBook() {
        MenuScene* menu = enterMenu();
        if (!menu) return nullptr;
        run(0.1f);
        menu->showPop(1);
        return menu;
    }

    // The table takes ownership of the record. The returned pointer lets the caller fill in the
    // bullet figures; kind must be a valid index into kTowerKindNames.
    TowerData* addTower(int kind, int towerClass) {
        auto* tower = new TowerData();
        tower->name = kTowerKindNames[kind];
        tower->kind = kind;
        tower->t_kind = towerClass;
        manager->gameRawData->towerList.push_back(tower);
        return tower;
    }
    EnemyData* addEnemy(int kind, int defenceClass) {
        auto* enemy = new EnemyData();
        enemy->kind = kind;
        enemy->enemy_defense_name = defenceClass;
        manager->gameRawData->enemyList.push_back(enemy);
        return enemy;
    }
    // Here idx is the defence class itself, so the row for class 1 has idx 1.
    void addDefenceRow(int idx, float archerRatio) {
        auto* row = new EnemyDefenseData();
        row->idx = idx;
        row->archer_damage_value = archerRatio;
        manager->gameRawData->enemyDefenseList.push_back(row);
    }

    static std::string text(const engine::Label* label) { return label ? label->getString() : "<none>"; }
    std::string word(const char* key) const { return manager->getstringDataStr(key); }
    // A missing or hidden gauge reads as -1, which keeps it apart from a visible gauge at level 0.
    static std::vector<int> gaugeLevels(const MenuScene* menu) {
        std::vector<int> levels;
        for (const CCTiledSprite* gauge : menu->towerGauges)
            levels.push_back(gauge && gauge->isVisible() ? gauge->getTileIndex() : -1);
        return levels;
    }
    // Finds the icon by type: the first CCTiledSprite among the entry's children. Another tiled
    // sprite added ahead of it would be taken for the armour.
    static const CCTiledSprite* armourIconOf(const engine::Node* entry) {
        for (const engine::Node* child : entry->getChildren())
            if (const auto* tiles = dynamic_cast<const CCTiledSprite*>(child)) return tiles;
        return nullptr;
    }

    // The save the next launch reads.
    static std::unique_ptr<SaveData> savedOnDisk() {
        // Loaded into an object of its own, so the manager's save in memory is neither used nor
        // changed. With no file found the result is a default save, and a value that was never
        // written shows its default.
        auto save = std::make_unique<SaveData>();
        AppManager* manager = AppManager::sharedAppManager();
        const std::string found = manager->loadSaveDataIndex(manager->saveIndex);
        if (!found.empty()) save->replaceWith(found);
        return save;
    }
    // Counts string arguments that contain the sync command, in whatever call they were recorded;
    // arguments of other types are passed over.
    static int syncMessages() {
        int count = 0;
        for (const JavaCall& call : JavaHandlers::instance().calls())
            for (const auto& arg : call.args)
                if (const auto* s = std::get_if<std::string>(&arg.value))
                    if (s->find("changejavadata") != std::string::npos) ++count;
        return count;
    }
};

TEST_F(MenuBookTest, TheListsShowLocksPicturesArmourAndMarksAsTheSaveHasThem) {
    // Tower 3 is met and already looked at, tower 7 only met. Monster 41 is met but gets no record
    // below, unlike 2 and 40.
    manager->saveData->setAppData(SaveData::kTowerBook, 3, 1.0f);
    manager->saveData->setAppData(SaveData::kTowerBookReward, 3, 1.0f);
    manager->saveData->setAppData(SaveData::kTowerBook, 7, 1.0f);
    manager->saveData->setAppData(SaveData::kMonsterMet, 2, 1.0f);
    manager->saveData->setAppData(SaveData::kMonsterMet, 40, 1.0f);
    manager->saveData->setAppData(SaveData::kMonsterMet, 41, 1.0f);
    addEnemy(2, 3);
    addEnemy(40, 6);
    MenuScene* menu = openBook();
    ASSERT_NE(menu, nullptr);

    // Opened on the tower tab, with nothing selected yet.
    EXPECT_TRUE(shown(menu->bookPanel));
    EXPECT_TRUE(shown(menu->towerListLayer));
    EXPECT_FALSE(shown(menu->monsterListLayer));
    EXPECT_FALSE(shown(menu->tipLayer));
    EXPECT_FALSE(shown(menu->towerDetail));
    EXPECT_FALSE(shown(menu->towerMark));
    ASSERT_EQ(menu->towerEntries.size(), 29u);
    ASSERT_EQ(menu->monsterEntries.size(), 45u);

    // Entries are 119 apart across and 114 down, measured from the top of the inner layer. Towers
    // 0 to 19 run down columns of five: 7 = 1 * 5 + 2 is column 1, row 2. Heroes follow in rows of
    // four from row 5: 27 is the eighth, so row 6, column 3. Monsters also run in rows of four: 41
    // = 10 * 4 + 1 is row 10, column 1. The two heroes are open although nothing is set for them
    // here.
    const struct {
        const char* name;
        bool tower;
        int n;
        float x, y;  // in the inner layer
        bool open;
        bool mark;
        float pictureScale;  // pictures are scaled down to the 110 x 105 entry, never up
        // Needs a record as well as a meeting: monster 40 has class 6 and shows tile 6, while 41
        // is met too but shows no icon.
        int armour;          // tile of the armour icon, -1 none
    } cases[] = {
        {"never met", true, 0, 64.5f, 930.0f - 58.5f, false, false, 0.0f, -1},
        {"met and looked at", true, 3, 64.5f, 930.0f - (58.5f + 3 * 114.0f), true, false, 1.0f, -1},
        {"met, never looked at", true, 7, 64.5f + 119.0f, 930.0f - (58.5f + 2 * 114.0f), true, true, 1.0f, -1},
        {"first hero", true, 20, 64.5f, 930.0f - (58.5f + 5 * 114.0f), true, true, 1.0f, -1},
        {"eighth hero", true, 27, 64.5f + 3 * 119.0f, 930.0f - (58.5f + 6 * 114.0f), true, true, 1.0f, -1},
        {"monster met", false, 2, 64.5f + 2 * 119.0f, 1386.0f - 58.5f, true, true, 1.0f, 3},
        {"monster never met", false, 5, 64.5f + 119.0f, 1386.0f - (58.5f + 114.0f), false, false, 0.0f, -1},
        {"boss picture larger than the entry", false, 40, 64.5f, 1386.0f - (58.5f + 10 * 114.0f), true, true,
         105.0f / 160.0f, 6},
        // Met, but the game data has no record of it: its picture only.
        {"monster without a record", false, 41, 64.5f + 119.0f, 1386.0f - (58.5f + 10 * 114.0f), true, true,
         105.0f / 160.0f, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CCTouchSprite* entry = c.tower ? menu->towerEntries[c.n] : menu->monsterEntries[c.n];
        ASSERT_NE(entry, nullptr);
        EXPECT_FLOAT_EQ(entry->getPosition().x, c.x);
        EXPECT_FLOAT_EQ(entry->getPosition().y, c.y);
        // One state decides two things: an entry that is not open takes no touch and has no
        // picture child at all.
        EXPECT_EQ(entry->isEnabled(), c.open);
        const engine::Node* picture = entry->getChildByTag(MenuScene::kBookPictureTag);
        EXPECT_EQ(picture != nullptr, c.open);
        if (picture) {
            // A larger picture is held by the entry's height: 105 / 160 = 0.65625. A smaller one
            // keeps scale 1.
            EXPECT_NEAR(picture->getScale(), c.pictureScale, 1e-5);
        }
        // The mark has to be absent as a child here, not merely hidden.
        EXPECT_EQ(entry->getChildByTag(MenuScene::kBookNewMarkTag) != nullptr, c.mark);
        const CCTiledSprite* armour = armourIconOf(entry);
        EXPECT_EQ(armour ? armour->getTileIndex() : -1, c.armour);
    }
}

TEST_F(MenuBookTest, TheFirstLookHidesTheMarkAndWritesTheSaveWithoutASync) {
    manager->saveData->setAppData(SaveData::kMonsterMet, 2, 1.0f);
    addEnemy(2, 1);
    MenuScene* menu = openBook();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(tapNamed("menu_book_tab_monster"));
    EXPECT_TRUE(shown(menu->monsterListLayer));
    EXPECT_FALSE(shown(menu->monsterDetail));
    // Cleared after the tab tap, so the sync count below covers the tap on the entry alone.
    JavaHandlers::instance().clearCalls();

    ASSERT_TRUE(tapNamed("menu_book_monster_2"));
    EXPECT_EQ(menu->bookMonsterIdx, 2);
    EXPECT_TRUE(shown(menu->monsterDetail));
    EXPECT_TRUE(shown(menu->monsterMark));
    EXPECT_EQ(menu->monsterMark->getPosition(), menu->monsterEntries[2]->getPosition());
    EXPECT_FALSE(shown(menu->monsterEntries[2]->getChildByTag(MenuScene::kBookNewMarkTag)));
    // Read from disk, which shows that the look was saved at once and not just noted in memory.
    EXPECT_EQ(savedOnDisk()->getAppData(SaveData::kMonsterReward, 2), 1.0f);
    EXPECT_EQ(syncMessages(), 0);

    // The selection and the tab's reset live as long as the menu.
    ASSERT_TRUE(tapNamed("menu_book_close"));
    // Reopening the same menu goes back to the tower tab, yet the monster chosen before is still
    // selected when its tab is opened again.
    menu->showPop(1);
    EXPECT_EQ(menu->bookTab, 0);
    EXPECT_TRUE(shown(menu->towerListLayer));
    ASSERT_TRUE(tapNamed("menu_book_tab_monster"));
    EXPECT_EQ(menu->bookMonsterIdx, 2);
    EXPECT_TRUE(shown(menu->monsterDetail));

    // A new menu builds its book from the save: no mark.
    menu = openBook();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->monsterEntries[2]->getChildByTag(MenuScene::kBookNewMarkTag), nullptr);
}

TEST_F(MenuBookTest, ADragOfMoreThanHalfTheEntryScrollsTheListAndSelectsNothing) {
    // The entry is 105 high, so half of it is 52.5: an offset of 52 still selects and 53 does not.
    // Scrolling is judged separately, so a touch can move the list and select as well. The
    // sideways wander leaves the list where it was, since its offsets have no vertical part.
    const struct {
        const char* name;
        std::vector<engine::Vec2> moves;  // screen offsets from the touch-down point
        engine::Vec2 release;
        bool selects;
        bool scrolls;
    } cases[] = {
        {"tap", {}, {0, 0}, true, false},
        // The list follows the finger, so the finger stays on the entry.
        {"half the height", {{0, 30}, {0, 52}}, {0, 52}, true, true},
        {"past half the height", {{0, 30}, {0, 53}}, {0, 53}, false, true},
        // The last move point on the entry counts, not where the finger is lifted; moves off it
        // go to the list only.
        {"wander off and back", {{80, 0}, {10, 0}}, {0, 0}, true, false},
        {"drag up the list", {{0, 30}, {0, 60}}, {0, 60}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A first look is written to the save, so without a fresh one the mark of an earlier case
        // would answer for a later one. The new menu likewise starts with no tower selected, which
        // is the -1 expected below.
        freshSave();
        manager->saveData->setAppData(SaveData::kTowerBook, 6, 1.0f);
        MenuScene* menu = openBook();
        ASSERT_NE(menu, nullptr);
        // Taken before the touch goes down; the comparison at the end only asks whether the list
        // has moved, not how far.
        const engine::Vec2 before = menu->towerListView->getInnerContainerPosition();
        const engine::Vec2 down = centreOnScreen(menu->towerEntries[6]);
        touch(0, down);
        // The offsets are all measured from the touch-down point and do not add up from one move
        // to the next.
        for (const engine::Vec2& move : c.moves) touch(1, down + move);
        touch(2, down + c.release);
        EXPECT_EQ(menu->bookTowerIdx, c.selects ? 6 : -1);
        // The first look is written only on a selection, so a drag must leave the entry marked as
        // new.
        EXPECT_EQ(manager->saveData->getAppData(SaveData::kTowerBookReward, 6), c.selects ? 1.0f : 0.0f);
        EXPECT_EQ(menu->towerListView->getInnerContainerPosition() != before, c.scrolls);
    }
}

TEST_F(MenuBookTest, TheTowerDetailShowsAttackRangeSpeedWordAndGauges) {
    // Defence classes 1-4 with archer ratios at the level edges; 5 has no row; 6 takes no damage.
    addDefenceRow(0, 0.5f);
    // Gauge i reads the row with idx i + 1. Ratio 1.0 gives level 0, 0.6 gives 1, 0.59 gives 2,
    // and 0.0 or less gives 3, so an archer shows 0, 1, 2, 3, then 0 for the missing row 5 and 3
    // for row 6. Row 0 belongs to no gauge; reading it by mistake would shift the whole sequence.
    addDefenceRow(1, 1.0f);
    addDefenceRow(2, 0.6f);
    addDefenceRow(3, 0.59f);
    addDefenceRow(4, 0.0f);
    addDefenceRow(6, -0.2f);
    // The speed word follows the reload time after its reduction: 2.5 - 0.5 = 2.0 counts as fast.
    // The pair 4.2 and 4.1 sits on either side of the step between very slow and slow.
    const struct {
        const char* name;
        int kind;
        int towerClass;
        float reload;
        float reduction;
        const char* speed;
        std::vector<int> gauges;
    } cases[] = {
        {"archer, reload 4.2", tower_kind_archer, 0, 4.2f, 0.0f, "speed_veryslow", {0, 1, 2, 3, 0, 3}},
        {"reload 4.1", tower_kind_bowman, 0, 4.1f, 0.0f, "speed_slow", {0, 1, 2, 3, 0, 3}},
        {"reload 2.5 less 0.5", tower_kind_hunter, 0, 2.5f, 0.5f, "speed_fast", {0, 1, 2, 3, 0, 3}},
        {"reload 1.0", tower_kind_musket, 0, 1.0f, 0.0f, "speed_veryfast", {0, 1, 2, 3, 0, 3}},
        // A hero counts as ratio 0 everywhere; a missing row still shows level 0.
        {"hero", tower_kind_hero_2, 4, 3.0f, 0.0f, "speed_normal", {3, 3, 3, 3, 0, 3}},
    };
    // All records and met flags are in place before the menu is entered, since the entries get
    // their state when the book is built.
    for (const auto& c : cases) {
        TowerData* tower = addTower(c.kind, c.towerClass);
        tower->bullet.b_damage = 10.0f;
        tower->bullet.attackBonus = 2.5f;
        tower->bullet.b_damagerange = 5.9f;
        tower->bullet.b_shootrange = 100.7f;
        tower->bullet.b_reloadtime = c.reload;
        tower->bullet.reloadReduction = c.reduction;
        manager->saveData->setAppData(SaveData::kTowerBook, c.kind, 1.0f);
    }
    MenuScene* menu = openBook();
    ASSERT_NE(menu, nullptr);
    // One menu serves all cases, so each tap also has to replace what the tap before it has shown.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(tapNamed("menu_book_tower_" + std::to_string(c.kind)));
        EXPECT_EQ(menu->bookTowerIdx, c.kind);
        EXPECT_TRUE(shown(menu->towerDetail));
        EXPECT_EQ(text(menu->towerName), manager->getstringDataStr(("tower_basic_name_" + std::to_string(c.kind)).c_str()));
        // The lower figure is 10 + 2.5 = 12.5, cut to 12. The upper one is 17 and not the 18 that
        // 12.5 + 5.9 = 18.4 would give, so a fraction is dropped before the sum and not only at
        // its end.
        EXPECT_EQ(text(menu->towerAttack), "12~17");
        // Cut, not rounded: 100.7 shows as 100.
        EXPECT_EQ(text(menu->towerRange), "100");
        EXPECT_EQ(text(menu->towerSpeed), word(c.speed));
        EXPECT_EQ(gaugeLevels(menu), c.gauges);
    }
    // Guards the comparisons above: with the text missing, an empty label would equal an empty
    // word and prove nothing.
    EXPECT_FALSE(word("speed_veryslow").empty());

    // A kind without a record shows its picture, and nothing of the kind shown before.
    manager->saveData->setAppData(SaveData::kTowerBook, tower_kind_bomb, 1.0f);
    menu = openBook();
    ASSERT_NE(menu, nullptr);
    // A tower with a record is shown first, so that text left over from it would be noticed after
    // the next tap.
    ASSERT_TRUE(tapNamed("menu_book_tower_0"));
    ASSERT_EQ(text(menu->towerAttack), "12~17");
    ASSERT_TRUE(tapNamed("menu_book_tower_5"));
    EXPECT_EQ(menu->bookTowerIdx, tower_kind_bomb);
    // Exactly one child: the picture of the tower before has been taken out, not covered.
    EXPECT_EQ(menu->towerPicture->getChildrenCount(), 1u);
    for (const engine::Label* label : {menu->towerName, menu->towerAttack, menu->towerRange, menu->towerSpeed})
        EXPECT_EQ(text(label), "");
    // All six gauges are hidden. This differs from a tower with a record, where a missing defence
    // row still shows level 0.
    EXPECT_EQ(gaugeLevels(menu), std::vector<int>(6, -1));
}

TEST_F(MenuBookTest, TheMonsterDetailShowsFiguresSpeedWordArmourAndDescription) {
    // A higher speed figure means a faster monster, the reverse of a tower's reload time. The
    // steps are tested on both sides: 30 is very slow and 31 slow, 60 is fast and 61 very fast.
    const struct {
        int kind;
        int speed;
        const char* word;
        int armour;
    } cases[] = {
        {0, 30, "speed_veryslow", 1}, {1, 31, "speed_slow", 2}, {2, 60, "speed_fast", 3},
        {3, 61, "speed_veryfast", 6}, {4, 45, "speed_normal", 9},  // a damaged class shows the blank tile
    };
    for (const auto& c : cases) {
        EnemyData* enemy = addEnemy(c.kind, c.armour);
        enemy->enemy_speed = c.speed;
        // Health and life differ from monster to monster, so a figure left from the one shown
        // before cannot pass for the right one.
        enemy->enemy_hp = 100 + c.kind;
        enemy->enemy_heart = 1 + c.kind;
        manager->saveData->setAppData(SaveData::kMonsterMet, c.kind, 1.0f);
    }
    // Monster 7 is met but has no record, so its entry can be tapped while the tables know nothing
    // of it.
    manager->saveData->setAppData(SaveData::kMonsterMet, 7, 1.0f);
    MenuScene* menu = openBook();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(tapNamed("menu_book_tab_monster"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        ASSERT_TRUE(tapNamed("menu_book_monster_" + std::to_string(c.kind)));
        EXPECT_EQ(text(menu->monsterName), manager->getstringDataStr(("monster_name_" + std::to_string(c.kind)).c_str()));
        EXPECT_EQ(text(menu->monsterHp), std::to_string(100 + c.kind));
        EXPECT_EQ(text(menu->monsterLife), std::to_string(1 + c.kind));
        EXPECT_EQ(text(menu->monsterSpeed), word(c.word));
        // Classes up to 6 show the tile of their own number; class 9 falls back to tile 0.
        const int tile = c.armour <= 6 ? c.armour : 0;
        EXPECT_EQ(menu->monsterArmourIcon->getTileIndex(), tile);
        EXPECT_EQ(menu->monsterArmourText->getTileIndex(), tile);
        EXPECT_TRUE(shown(menu->monsterArmourIcon));
    }
    // Keeps the name comparison honest: two missing texts would also be equal.
    EXPECT_FALSE(text(menu->monsterName).empty());
    ASSERT_TRUE(tapNamed("menu_book_monster_0"));
    EXPECT_EQ(text(menu->monsterDesc), "A common foot soldier.\nSlow, but it comes in numbers.");

    // Met without a record: the picture, nothing of the monster shown before.
    ASSERT_TRUE(tapNamed("menu_book_monster_7"));
    EXPECT_EQ(menu->bookMonsterIdx, 7);
    EXPECT_EQ(menu->monsterPicture->getChildrenCount(), 1u);
    for (const engine::Label* label :
         {menu->monsterName, menu->monsterHp, menu->monsterSpeed, menu->monsterLife, menu->monsterDesc})
        EXPECT_EQ(text(label), "");
    // With no record even the blank tile would be wrong, so icon and text are hidden altogether.
    EXPECT_FALSE(shown(menu->monsterArmourIcon));
    EXPECT_FALSE(shown(menu->monsterArmourText));
}

TEST_F(MenuBookTest, TheTipsPageFromOneToTwentyFourAndStopAtBothEnds) {
    MenuScene* menu = openBook();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(tapNamed("menu_book_tab_tip"));
    EXPECT_TRUE(shown(menu->tipLayer));
    EXPECT_FALSE(shown(menu->bookContent));
    EXPECT_EQ(text(menu->tipPageLabel), "1/24");
    EXPECT_EQ(text(menu->tipText), word("tip_desc1"));
    // On the first page the left button leaves the page where it is and does not wrap round to the
    // last.
    ASSERT_TRUE(tapNamed("menu_book_tip_left"));
    EXPECT_EQ(text(menu->tipPageLabel), "1/24");
    // 23 steps lead from page 1 to page 24; the other two press against the end.
    for (int i = 0; i < 25; ++i) ASSERT_TRUE(tapNamed("menu_book_tip_right"));
    EXPECT_EQ(text(menu->tipPageLabel), "24/24");
    EXPECT_EQ(text(menu->tipText), word("tip_desc24"));
    EXPECT_FALSE(word("tip_desc24").empty());
    // A single step back gives 23, which shows that the surplus presses were not counted past the
    // last page.
    ASSERT_TRUE(tapNamed("menu_book_tip_left"));
    EXPECT_EQ(text(menu->tipPageLabel), "23/24");

    // Kept while the menu lives.
    ASSERT_TRUE(tapNamed("menu_book_close"));
    // The same menu is reopened, so the page survives although the book starts again on the tower
    // tab.
    menu->showPop(1);
    ASSERT_TRUE(tapNamed("menu_book_tab_tip"));
    EXPECT_EQ(text(menu->tipPageLabel), "23/24");
}

}  // namespace
