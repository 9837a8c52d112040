/*
 * Exercises loading whole stages, maps and decorations from files, with a recording view in place
 * of the battle screen. The fixture writes thirty stages and two maps; loadStageData reads a stage
 * entry, follows its map number into the map file and reports to the view. Either both parts load
 * and the calls arrive in order, or battle and view stay as they were. Decorations come from a
 * separate scrambled JSON table through setObjs.
 */
#include "battle/rules/stage_loader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/rules/obj_pos_data.h"
#include "kit/scramble.h"
#include "tests/app/app_manager_fixture.h"
#include "tests/battle/rules/stage_fixtures.h"

using namespace stage_test;

namespace {

// What the battle screen was told, in order.
struct RecordingView : StageLoadView {
    // Each call becomes one line of text, so a test can compare the whole sequence, order
    // included, in one expectation.
    void load_backImg(int background) override { calls.push_back("bg " + std::to_string(background)); }
    void addTowerSprite(int, int x, int y, TowerBackGroundInfo* base) override {
        calls.push_back("base " + std::to_string(base->kind) + " " + std::to_string(x) + "," + std::to_string(y));
        // The pointer is kept so that a test can check that the view got the battle's own base and
        // not a copy with equal coordinates.
        bases.push_back(base);
    }
    void addObjectImg(const std::string& name, int start, int count, float secframe, float delaytime, float x, float y,
                      bool over) override {
        // std::to_string prints a float with six decimals, so 0.2 is expected as 0.200000.
        calls.push_back("obj " + name + " " + std::to_string(start) + " " + std::to_string(count) + " " +
                        std::to_string(secframe) + " " + std::to_string(delaytime) + " " + std::to_string(x) + " " +
                        std::to_string(y) + (over ? " over" : ""));
    }
    void refreshUI() override { calls.push_back("refresh"); }
    std::vector<std::string> calls;
    std::vector<TowerBackGroundInfo*> bases;
};

// Building from a range keeps the zero bytes that fill these files; a C string would end at the
// first one.
std::string text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

struct StageLoaderTest : app_test::AppDirsTest {
    void SetUp() override {
        AppDirsTest::SetUp();
        std::vector<std::vector<uint8_t>> stages;
        // The wave number i + 1 tells which entry was read: index 25 gives wave 26.
        for (int i = 0; i < 30; ++i) stages.push_back(stageEntry(i + 1, 1, {{i % 37, 2}}, {}));
        stages[25] = stageEntry(26, 2, {{4, 5}, {6, 7}}, {{8, 9}});
        stages[3] = stageEntry(4, 0, {{1, 1}}, {});  // names no map
        stages[4] = stageEntry(5, 3, {{1, 1}}, {});  // names a map past the end
        content.write("raw/stage_all.dat", text(container(stages)));
        MapSpec second;
        second.number = 2;
        second.background = 7;
        second.walls = {{3, 3, 1, 1}};
        second.portals = {{10, 10}};
        content.write("raw/map_all.dat", text(container({mapEntry(MapSpec{}), mapEntry(second)})));
    }
};

TEST_F(StageLoaderTest, EndlessStageZeroReadsEntry25WithItsMapAndTellsTheScreen) {
    EXPECT_EQ(stageEntryIndex(0, 1), 25);
    EXPECT_EQ(stageEntryIndex(7, 0), 7);
    EXPECT_EQ(stageEntryIndex(7, 2), 7);
    StageData battle;
    // Any value other than 1 will do here, so that the reset by the load becomes visible.
    battle.setLife(20);
    RecordingView view;
    ASSERT_TRUE(loadStageData(battle, stageEntryIndex(0, 1), 0, &view));
    EXPECT_EQ(battle.waveNumber, 26);
    EXPECT_EQ(battle.mapNumber, 2);
    EXPECT_EQ(battle.backgroundNumber, 7);
    EXPECT_EQ(battle.wallCount, 1);
    EXPECT_EQ(battle.portalPointCount, 1);
    EXPECT_EQ(battle.getLife(), 1.0f);  // the stage part starts again
    // The screen is refreshed before and after. The background comes ahead of the bases, and tower
    // bases (kind 0) ahead of hero bases (kind 1).
    const std::vector<std::string> expected{"refresh", "bg 7", "base 0 4,5", "base 0 6,7", "base 1 8,9", "refresh"};
    EXPECT_EQ(view.calls, expected);
    ASSERT_EQ(battle.towerPointCount, 2);
    ASSERT_EQ(battle.heroTowerPointCount, 1);
    EXPECT_EQ(view.bases[0], battle.towerPointList[0]);
    EXPECT_EQ(view.bases[2], battle.heroTowerPointList[0]);
    for (const TowerBackGroundInfo* base : view.bases) {
        EXPECT_EQ(base->built, 0);
        EXPECT_EQ(base->tower, nullptr);
        EXPECT_EQ(base->getBlockCost(), 0.0f);
    }
}

TEST_F(StageLoaderTest, MapNumberOneIsTheFirstEntryAndZeroIsNone) {
    StageData target;
    ASSERT_TRUE(loadMapData(target, 1, nullptr));
    EXPECT_EQ(target.mapNumber, 1);
    EXPECT_EQ(target.backgroundNumber, 3);
    // The first map has no walls, so this one added by hand would vanish if a failed load cleared
    // the record. Number 3 is one past the two maps.
    target.addRectData(0, 0, 1, 1);
    for (int number : {0, -4, 3}) {
        EXPECT_FALSE(loadMapData(target, number, nullptr)) << number;
        EXPECT_EQ(target.wallCount, 1) << number;
    }
}

TEST_F(StageLoaderTest, AStageThatNamesNoMapFailsAndLeavesTheBattleAlone) {
    // Entries 3 and 4 exist but name the maps 0 and 3, while 30 and -1 miss the stage table
    // itself. In the first two the stage part is readable, so the map must be checked before the
    // battle is changed or the view is called.
    for (int entry : {3, 4, 30, -1}) {
        StageData battle;
        battle.setLife(20);
        battle.addTowerPointData(1, 1);
        RecordingView view;
        EXPECT_FALSE(loadStageData(battle, entry, 0, &view)) << entry;
        EXPECT_TRUE(view.calls.empty()) << entry;
        EXPECT_EQ(battle.getLife(), 20.0f);
        EXPECT_EQ(battle.towerPointCount, 1);
    }
}

TEST_F(StageLoaderTest, MissingFilesFail) {
    // The map file goes first, so the first loadStageData fails on the map alone while its stage
    // entry is still readable.
    StageData battle;
    ::remove((content.path() + "raw/map_all.dat").c_str());
    EXPECT_FALSE(loadMapData(battle, 1, nullptr));
    EXPECT_FALSE(loadStageData(battle, 0, 0, nullptr));
    ::remove((content.path() + "raw/stage_all.dat").c_str());
    EXPECT_FALSE(loadStageData(battle, 0, 0, nullptr));
}

TEST_F(StageLoaderTest, TheBaseRemovingChallengeOnlyCountsInTheChallengeMode) {
    // The count passes through only when both leading arguments are 2; changing either gives 0.
    EXPECT_EQ(stageRemoveTowerCount(2, 2, 3), 3);
    EXPECT_EQ(stageRemoveTowerCount(2, 1, 3), 0);
    EXPECT_EQ(stageRemoveTowerCount(0, 2, 3), 0);
    StageData battle;
    ASSERT_TRUE(loadStageData(battle, 25, stageRemoveTowerCount(2, 2, 1), nullptr));
    EXPECT_EQ(battle.towerPointCount, 1);
    EXPECT_EQ(battle.heroTowerPointCount, 1);
}

TEST_F(StageLoaderTest, DecorationsOfTheStageInFileOrderWithDefaults) {
    // Values of the wrong type fall back to defaults: the name 5 becomes empty, the count "many"
    // becomes 1 and x "left" becomes 0. List items that are not objects and a layout that is not a
    // list are skipped. An over of 2 does not count as over.
    const std::string table = R"({"objs": [
        {"name": "torch", "count": 6, "start": 2, "secframe": 0.2, "delaytime": 1.5,
         "layout": [{"x": 10, "y": 20, "stage": 26, "over": 1}, {"x": 1, "stage": 3}, {"x": 30.5, "y": 40, "stage": 26}]},
        {"name": "smoke", "layout": [{"stage": 26, "over": 2}]},
        {"name": 5, "count": "many", "layout": [{"stage": 26, "x": "left"}, 7]},
        {"name": "no layout", "layout": {"stage": 26}},
        3
    ]})";
    content.write("raw/gd_obj.dat", scrambledCopy(table));
    RecordingView view;
    // The table numbers stages from 1, so index 25 selects stage 26. The result is the number of
    // placements, not of objects: two torches, one smoke and one without a name.
    EXPECT_EQ(setObjs(25, &view), 4);
    const std::vector<std::string> expected{
        "obj torch 2 6 0.200000 1.500000 10.000000 20.000000 over",
        "obj torch 2 6 0.200000 1.500000 30.500000 40.000000",
        "obj smoke 0 1 0.100000 0.000000 0.000000 0.000000",
        "obj  0 1 0.100000 0.000000 0.000000 0.000000",
    };
    EXPECT_EQ(view.calls, expected);
    // Placements are counted even without a view.
    EXPECT_EQ(setObjs(2, nullptr), 1);
    EXPECT_EQ(setObjs(0, &view), 0);
}

TEST_F(StageLoaderTest, AMissingOrDamagedDecorationTableAddsNothing) {
    RecordingView view;
    EXPECT_EQ(setObjs(0, &view), 0);
    // In turn: JSON cut short, a list at the root, objs that is no list, bytes that are no JSON,
    // and 5000 unclosed brackets, which test a parser's nesting depth.
    for (const std::string& table : {std::string("{\"objs\": [ {\"name\""), std::string("[1, 2]"),
                                    std::string("{\"objs\": 4}"), std::string("\x01\x02\x03", 3),
                                    "{\"objs\": " + std::string(5000, '[')}) {
        content.write("raw/gd_obj.dat", scrambledCopy(table));
        EXPECT_EQ(setObjs(0, &view), 0) << table;
    }
    content.write("raw/gd_obj.dat", R"({"objs": [{"layout": [{"stage": 1}]}]})");  // not scrambled
    // Read as plain JSON, this table would place one object at index 0, so a result of 0 shows
    // that unscrambled text is not accepted.
    EXPECT_EQ(setObjs(0, &view), 0);
    EXPECT_TRUE(view.calls.empty());
}

}  // namespace
