// The packed sample content: every stage of every mode loads with its map, and its wave entry
// holds what the wave loader reads.

#include <gtest/gtest.h>
#include <json/reader.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "battle/rules/stage_container.h"
#include "battle/rules/stage_loader.h"
#include "battle/rules/stage_paths.h"
#include "kit/scramble.h"
#include "platform/engine/file_utils.h"

namespace {

// Indexed by firstLevelKind + level: gamemodes 0 and 1 start at 0, gamemode 2 at 3, so its level 1
// is entry 4. The order must therefore stay easy, normal, hard within both halves.
const char* const kModeNames[] = {"game_level_easy", "game_level_normal", "game_level_hard",
                                  "game_level_challenge_easy", "game_level_challenge_normal",
                                  "game_level_challenge_hard"};

// A parse error is recorded without ending the test, and the value is returned either way, so
// callers check the parts they depend on.
Json::Value parseJson(const std::string& text) {
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value value;
    std::string errors;
    EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &value, &errors)) << errors;
    return value;
}

// Reads the wave container and the set of unit names before each test. checkMode adds to goalsUsed
// and groupsBlocked over many calls, and the test looks at them once after its loops; gtest builds
// a new fixture per test, so they start empty.
struct StageContentTest : ::testing::Test {
    void SetUp() override {
        engine::FileUtils* files = engine::FileUtils::getInstance();
        // The root has to be set before the reads below, which use paths relative to it.
        files->setDefaultResourceRootPath(GRENDMOOR_CONTENT_DIR);
        files->setSearchPaths({});
        wave = *files->getDataFromFile("raw/wave.dat");
        const auto battalions = files->getDataFromFile("raw/au_bt.dat");
        ASSERT_TRUE(battalions);
        const Json::Value table = parseJson(scrambledCopy(std::string(battalions->begin(), battalions->end())));
        for (const Json::Value& b : table["battalions"]) units.insert(b["name"].asString());
        ASSERT_FALSE(units.empty());
    }

    Json::Value waveEntry(int number) {
        // Wave numbers count from 1 and container entries from 0: number 1 reads entry 0. Without
        // such an entry the result is a null value, which fails the caller's check for an array of
        // modes.
        const auto entry = containerEntry(wave, number - 1);
        if (!entry) return {};
        return parseJson(scrambledCopy(std::string(entry->begin(), entry->end())));
    }

    // Checks what loadWaveData reads of the mode's waves on this map; the wave numbers played.
    int checkMode(const Json::Value& entry, const Json::Value& mode, const StageData& map, const std::string& at) {
        int played = 0;
        for (const Json::Value& w : entry["Waves"]) {
            const int no = w["No"].asInt();
            // The modes of an entry share one list of waves, and each takes the numbers from start
            // to end, both included.
            if (no < mode["start"].asInt() || no > mode["end"].asInt()) continue;
            ++played;
            EXPECT_GE(w["Delay"].asInt(), 0) << at;
            EXPECT_FALSE(w["Points"].empty()) << at << " wave " << no;
            for (const Json::Value& p : w["Points"]) {
                EXPECT_GE(p["Pos"].asInt(), 0) << at;
                EXPECT_LT(p["Pos"].asInt(), map.wavePointCount) << at;
                for (const Json::Value& e : p["Enemies"]) {
                    EXPECT_TRUE(units.count(e["unit"].asString())) << at << ": " << e["unit"].asString();
                    const Json::Value& goals = e["Goals"];
                    // Goals before the last are portal indexes. Writing i + 1 < size matters
                    // because the size is unsigned: size - 1 on an empty list would wrap to a huge
                    // number.
                    for (Json::ArrayIndex i = 0; i + 1 < goals.size(); ++i) {
                        EXPECT_LT(goals[i].asInt(), map.portalPointCount) << at;
                    }
                    if (!goals.empty()) {
                        // The last value is numbered on from the portals: with 2 portals, 3 means
                        // goal 1, while 1 gives -1 and fails.
                        const int goal = goals[goals.size() - 1].asInt() - map.portalPointCount;
                        EXPECT_GE(goal, 0) << at;
                        EXPECT_LT(goal, map.goalPointCount) << at;
                        // Goal 0 is left out, so a set that isn't empty proves that some group
                        // walks to a further goal.
                        if (goal > 0) goalsUsed.insert(goal);
                    }
                    for (const Json::Value& g : e["RoadBlocks"]) {
                        EXPECT_GE(g.asInt(), 0);
                        EXPECT_LT(g.asInt(), StageData::kBlockGroupCount);
                        // A group that an enemy's mask names must have at least one rectangle on
                        // this very map, or the mask would change nothing.
                        EXPECT_GT(map.blockRectCount[g.asInt()], 0) << at << " blocks an empty group";
                        groupsBlocked.insert(g.asInt());
                    }
                }
            }
        }
        // The count is also returned, because an empty range with a wavecnt of 0 would pass here;
        // the caller asks for more than 0.
        EXPECT_EQ(played, mode["wavecnt"].asInt()) << at;
        return played;
    }

    std::vector<uint8_t> wave;
    std::set<std::string> units;
    std::set<int> goalsUsed, groupsBlocked;
};

// Walks 25 + 5 + 25 stages at three levels each, 165 calls of checkMode. Conditions that a single
// stage may lack, such as walls, portals or a second goal, are gathered on the way and checked
// once at the end.
TEST_F(StageContentTest, EveryStageOfEveryModeLoadsWithItsMapAndWaves) {
    struct Mode {
        int gamemode;
        int stages;
        int firstLevelKind;
    };
    // Filled from the maps, while groupsBlocked is filled from the waves; both must reach eight in
    // the end.
    std::set<int> groupsDrawn;
    bool walls = false, portals = false, twoGoals = false;
    for (const Mode m : {Mode{0, 25, 0}, Mode{1, 5, 0}, Mode{2, 25, 3}}) {
        for (int s = 0; s < m.stages; ++s) {
            const std::string at = "mode " + std::to_string(m.gamemode) + " stage " + std::to_string(s);
            StageData battle;
            // A failed load ends the whole test, since everything below reads the lists and counts
            // of this stage. The 0 asks for no tower base to be removed.
            ASSERT_TRUE(loadStageData(battle, stageEntryIndex(s, m.gamemode), 0, nullptr)) << at;
            EXPECT_GT(battle.towerPointCount, 2) << at;
            EXPECT_GT(battle.heroTowerPointCount, 0) << at;
            for (const auto* list : {&battle.towerPointList, &battle.heroTowerPointList}) {
                for (const TowerBackGroundInfo* base : *list) {
                    EXPECT_LT(base->x, battle.gridWidth) << at;
                    EXPECT_LT(base->y, battle.gridHeight) << at;
                }
            }
            EXPECT_GT(battle.wavePointCount, 0) << at;
            EXPECT_GT(battle.goalPointCount, 0) << at;
            walls = walls || battle.wallCount > 0;
            portals = portals || battle.portalPointCount > 0;
            twoGoals = twoGoals || battle.goalPointCount > 1;
            for (int g = 0; g < StageData::kBlockGroupCount; ++g)
                if (battle.blockRectCount[g] > 0) groupsDrawn.insert(g);

            // The stage-select screen reads the waves of stage row r at entry r.
            EXPECT_EQ(battle.waveNumber, stageEntryIndex(s, m.gamemode) + 1) << at;
            const Json::Value entry = waveEntry(battle.waveNumber);
            ASSERT_TRUE(entry["Modes"].isArray()) << at;
            for (int level = 0; level < 3; ++level) {
                const char* name = kModeNames[m.firstLevelKind + level];
                // Points into entry, which lives until the end of this stage's pass. It stays null
                // when no name matches, so the assertion has to come before the first dereference.
                const Json::Value* mode = nullptr;
                for (const Json::Value& candidate : entry["Modes"])
                    if (candidate["name"].asString() == name) mode = &candidate;
                ASSERT_NE(mode, nullptr) << at << " has no " << name;
                EXPECT_GT((*mode)["life"].asInt(), 0) << at;
                EXPECT_GE((*mode)["resource"].asInt(), 210) << at << ": three basic towers at least";
                // Only the challenge modes are held to these two fields; chmode has to repeat the
                // level, 0 to 2.
                if (m.gamemode == 2) {
                    EXPECT_EQ((*mode)["chmode"].asInt(), level) << at;
                    EXPECT_GE((*mode)["chmissionidx"].asInt(), 0);
                    EXPECT_LE((*mode)["chmissionidx"].asInt(), 4);
                }
                EXPECT_GT(checkMode(entry, *mode, battle, at + " " + name), 0);
            }
        }
    }
    EXPECT_TRUE(walls);
    EXPECT_TRUE(portals);
    EXPECT_TRUE(twoGoals);
    EXPECT_FALSE(goalsUsed.empty()) << "some group walks to a second goal";
    // Eight different groups are drawn on some map and, below, eight are named by some enemy; no
    // single stage has to use them all.
    EXPECT_EQ(groupsDrawn.size(), 8u);
    EXPECT_EQ(groupsBlocked.size(), 8u);
}

// Works in two passes per row: first the routes and masks of all groups are collected, then the
// fields are computed for those masks and the routes followed. The fields can't come first, as
// they are built only for the masks handed over.
TEST_F(StageContentTest, EveryRouteOfTheWavesCanBeWalked) {
    for (int row = 0; row < 30; ++row) {
        StageData battle;
        ASSERT_TRUE(loadStageData(battle, row, 0, nullptr)) << row;
        const Json::Value entry = waveEntry(battle.waveNumber);
        // Each group's route as the wave loader builds it, with its road-block mask.
        struct Group {
            int spawn;
            std::vector<GridCell> route;
            int mask;
        };
        std::vector<Group> groups;
        std::vector<int> masks;
        for (const Json::Value& w : entry["Waves"]) {
            for (const Json::Value& p : w["Points"]) {
                for (const Json::Value& e : p["Enemies"]) {
                    Group g{p["Pos"].asInt(), {}, 0};
                    const Json::Value& goals = e["Goals"];
                    for (Json::ArrayIndex i = 0; i < goals.size(); ++i) {
                        const int v = goals[i].asInt();
                        if (i + 1 == goals.size()) {
                            // Subtracting the portals turns the value into a goal index: with 2
                            // portals, 3 gives goal 1. A value below the portal count would be
                            // negative and falls back to goal 0.
                            g.route.push_back(*battle.goalPointList[static_cast<size_t>(std::max(v - battle.portalPointCount, 0))]);
                        } else {
                            g.route.push_back(*battle.portalPointList[static_cast<size_t>(v)]);
                        }
                    }
                    // An enemy without goals heads for the first goal, so every route has at least
                    // one leg to check.
                    if (g.route.empty()) g.route.push_back(*battle.goalPointList[0]);
                    // One bit per group: road blocks 0 and 3 give 1 | 8 = 9. No road blocks leave
                    // the mask at 0.
                    for (const Json::Value& b : e["RoadBlocks"]) g.mask |= 1 << b.asInt();
                    masks.push_back(g.mask);
                    groups.push_back(g);
                }
            }
        }
        _SquareGrid grid;
        // The walls and block groups must be in the grid before the fields are searched on it.
        setupPathGrid(grid, battle);
        PathMap paths;
        PahtFinder finder;
        computeStageFlowFields(paths, grid, finder, battle, masks);
        for (const Group& g : groups) {
            // A route is checked leg by leg: spawn to first target, then from that target to the
            // next.
            GridCell from = *battle.wavePointList[static_cast<size_t>(g.spawn)];
            for (const GridCell& to : g.route) {
                // Fields are looked up by target and mask. cameFrom holds just the cells the
                // search from the target reached, so finding the leg's start in it means the leg
                // can be walked.
                const PathData* field = findField(paths, to, g.mask);
                ASSERT_NE(field, nullptr) << "row " << row;
                EXPECT_TRUE(field->cameFrom.count(from))
                    << "row " << row << ": " << from.x << "," << from.y << " does not reach " << to.x << "," << to.y;
                from = to;
            }
        }
    }
}

TEST_F(StageContentTest, TheBaseRemovingChallengeKeepsSomeTowerBases) {
    for (int s = 0; s < 25; ++s) {
        StageData full, reduced;
        // The full map is loaded first because the number to remove is worked out from its tower
        // count.
        ASSERT_TRUE(loadStageData(full, s, 0, nullptr));
        // The stage-select screen removes a quarter of the tower bases.
        ASSERT_TRUE(loadStageData(reduced, s, stageRemoveTowerCount(2, 2, full.towerPointCount / 4), nullptr));
        // The quarter is rounded down: of 10 bases 2 go and 8 stay. The count must drop by exactly
        // that number, and more than two bases must be left.
        EXPECT_EQ(reduced.towerPointCount, full.towerPointCount - full.towerPointCount / 4);
        EXPECT_GT(reduced.towerPointCount, 2);
    }
}

TEST_F(StageContentTest, DecorationsBelongToStagesThatExist) {
    int shown = 0;
    // The sum only asks that some entry from 0 to 29 has decorations; a single entry may have
    // none. Entry 30 lies just past the last one and must give 0.
    for (int entry = 0; entry < 30; ++entry) shown += setObjs(entry, nullptr);
    EXPECT_GT(shown, 0);
    EXPECT_EQ(setObjs(30, nullptr), 0);
}

}  // namespace
