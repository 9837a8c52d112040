// The stage pack step: readable maps, stages and waves in, the game's containers out, read back
// with the game's own readers.

#include <gtest/gtest.h>
#include <json/reader.h>

#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "battle/rules/stage_container.h"
#include "battle/rules/stage_data.h"
#include "kit/scramble.h"
#include "tests/platform/engine/file_fixtures.h"
#include "tools/pack/stage_pack.h"

namespace {

using engine_test::TempDir;

// Copies by iterator rather than as a C string, so zero bytes inside a packed file are kept.
std::vector<uint8_t> bytesOf(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// Reports a parse error without stopping the test, since a function with a result cannot use
// ASSERT. It reads packed output as well as the short literals that expected values are written
// in.
Json::Value parse(const std::string& text) {
    Json::Value value;
    std::istringstream in(text);
    Json::CharReaderBuilder builder;
    std::string errors;
    EXPECT_TRUE(Json::parseFromStream(builder, in, &value, &errors)) << errors;
    return value;
}

// Ten columns by six rows, with x counted from the left and y from the top, both from 0. '#' is
// wall, digits are road blocks by number, A and B are spawn points, W and X goals, p and q
// portals. So A is at (0, 1), X at (9, 3) and q at (7, 4). Tests below rely on these positions.
const char* const kGrid = R"([
    "##########",
    "A...0000.W",
    "#.##11##.#",
    "#.p#..#..X",
    "#..#..#q.#",
    "B........#"
  ])";

// Every cell a list of rectangles covers.
std::set<std::pair<int, int>> cellsOf(const std::vector<_WallRect*>& rects) {
    // The insert fails on a cell already present, so overlapping rectangles are reported here. A
    // rectangle at x 4, y 1, four wide and one high, adds (4, 1) to (7, 1).
    std::set<std::pair<int, int>> cells;
    for (const _WallRect* r : rects)
        for (int y = r->y; y < r->y + r->height; ++y)
            for (int x = r->x; x < r->x + r->width; ++x) EXPECT_TRUE(cells.insert({x, y}).second) << "overlap";
    return cells;
}

// Kept apart from the gtest fixture so that the malformed cases can build a fresh set of sources
// each.
struct StageSources {
    TempDir source, out;
    pack::PackContext ctx;

    // Writes a complete valid set that the tests then change in part. All 30 rows share the map
    // "yard" and the wave file "w", and the bases at (0, 0), (3, 3) and (9, 5) stand on wall cells
    // of the grid.
    void setUp() {
        ctx.source = source.path();
        ctx.out = out.path();
        writeMap("yard", kGrid);
        writeStages(R"({"name": "s%d", "map": "yard", "waves": "w", "towers": [[0, 0], [3, 3]], "heroes": [[9, 5]]})");
        // Several members are left out on purpose, such as the second mode's end and the first
        // wave's id and gold, so that the tests can check what the step fills in.
        writeWaves(R"({
          "modes": [{"name": "game_level_easy", "start": 1, "end": 2, "life": 20, "resource": 300},
                    {"name": "game_level_challenge_hard", "start": 3, "chmissionidx": 2, "wavecnt": 9}],
          "waves": [
            {"delay": 10, "reward": 30, "groups": [
              {"at": "B", "unit": "bt_one", "delay": 2},
              {"at": "A", "unit": "bt_two", "route": ["q", "p", "X"], "blocked": [1, 0]},
              {"at": "B", "unit": "bt_three", "route": ["W"]}]},
            {"id": "second", "gold": 5, "groups": []},
            {"groups": [{"at": "A", "unit": "bt_four"}]}
          ]})");
    }
    // The extra text is pasted in front of "grid", so it must be whole members ending in a comma,
    // like "cell_size": 0 followed by one.
    void writeMap(const std::string& name, const std::string& grid, const std::string& extra = "") {
        source.write("stages/maps/" + name + ".json", "{\"background\": 4, " + extra + "\"grid\": " + grid + "}");
    }
    // 25 stages and 5 endless maps from one pattern ("%d" becomes the row).
    void writeStages(const std::string& pattern, int stages = 25) {
        std::string text = R"({"maps": ["yard"], "stages": [)";
        for (int r = 0; r < stages + 5; ++r) {
            std::string row = pattern;
            // Replaces the first "%d" only. A pattern without one makes replace throw, because
            // find then returns npos.
            row.replace(row.find("%d"), 2, std::to_string(r));
            // The last stage row closes the first list and opens "endless"; other rows get a
            // comma, except the very last. With 25 stages, rows 0 to 24 are stages and 25 to 29
            // endless maps. With 24 there are still five endless ones.
            text += row + (r == stages - 1 ? "], \"endless\": [" : (r + 1 < stages + 5 ? "," : ""));
        }
        source.write("stages/stages.json", text + "]}");
    }
    void writeWaves(const std::string& text) { source.write("stages/waves/w.json", text); }
    std::vector<uint8_t> packed(const std::string& name) { return bytesOf(out.read("raw/" + name)); }
    // Undoes the packing in reverse: takes one entry out of the container, unscrambles it and
    // parses the JSON. A missing entry is reported and gives a null value, so that the empty
    // result is not dereferenced.
    Json::Value waveEntry(int index) {
        const auto wave = packed("wave.dat");
        const auto entry = containerEntry(wave, index);
        EXPECT_TRUE(entry);
        if (!entry) return {};
        return parse(scrambledCopy(std::string(entry->begin(), entry->end())));
    }
};

// gtest calls SetUp, which only passes on to the plain setUp shared with the malformed cases.
struct StagePackTest : ::testing::Test, StageSources {
    void SetUp() override { setUp(); }
};

TEST_F(StagePackTest, MapsRoundTripThroughTheGameReader) {
    ASSERT_TRUE(pack::packStages(ctx)) << (ctx.errors.empty() ? "" : ctx.errors[0]);
    StageData map;
    ASSERT_TRUE(map.setMapDataByte(packed("map_all.dat"), 0));
    // Numbers in the packed data count from 1, while the container index counts from 0.
    EXPECT_EQ(map.mapNumber, 1);
    EXPECT_EQ(map.backgroundNumber, 4);
    // The source names neither a cell size nor a width, so 35 and 1280 are values filled in by the
    // step. The width is not cells times size, which would be 350.
    EXPECT_EQ(map.cellSize, 35);
    EXPECT_EQ(map.mapWidth, 1280);
    EXPECT_EQ(map.gridWidth, 10);
    EXPECT_EQ(map.gridHeight, 6);

    // The rectangles cover exactly the cells drawn, each once.
    const Json::Value rows = parse(kGrid);
    for (const auto& [mark, rects] : {std::pair{'#', &map.wallList}, std::pair{'0', &map.blockRectList[0]},
                                      std::pair{'1', &map.blockRectList[1]}}) {
        // The expected cells come straight from the drawing, so a missing cell and an extra one
        // both make the sets differ.
        std::set<std::pair<int, int>> drawn;
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 10; ++x)
                if (rows[y].asString()[static_cast<size_t>(x)] == mark) drawn.insert({x, y});
        EXPECT_EQ(cellsOf(*rects), drawn) << mark;
    }
    // The grid has 24 wall cells, so a count below 20 is possible only if some were joined.
    EXPECT_LT(map.wallCount, 20);  // merged, not one per cell
    // There are eight block lists, and the grid draws only numbers 0 and 1.
    for (int g = 2; g < 8; ++g) EXPECT_EQ(map.blockRectCount[g], 0);
    ASSERT_EQ(map.wavePointCount, 2);
    // Points are listed in letter order, so A comes first and B second.
    EXPECT_EQ(*map.wavePointList[0], engine::Vec2(0, 1));
    EXPECT_EQ(*map.wavePointList[1], engine::Vec2(0, 5));
    ASSERT_EQ(map.goalPointCount, 2);
    EXPECT_EQ(*map.goalPointList[1], engine::Vec2(9, 3));
    ASSERT_EQ(map.portalPointCount, 2);
    EXPECT_EQ(*map.portalPointList[0], engine::Vec2(2, 3));
    EXPECT_EQ(*map.portalPointList[1], engine::Vec2(7, 4));
}

TEST_F(StagePackTest, StageRowsNameTheirWaveEntryAndMap) {
    ASSERT_TRUE(pack::packStages(ctx));
    const auto stages = packed("stage_all.dat");
    ASSERT_EQ(parseContainer(stages)->size(), 30u);
    // The first and last stage, then the first and last endless map: the rows where an off-by-one
    // between the two lists would show.
    for (int row : {0, 24, 25, 29}) {
        StageData s;
        ASSERT_TRUE(s.setStageDataByte(stages, row, 0)) << row;
        // Each row gets a wave entry of its own, even though all of them name the same wave file;
        // hence 30 entries in wave.dat as well.
        EXPECT_EQ(s.waveNumber, row + 1);
        EXPECT_EQ(s.mapNumber, 1);
        ASSERT_EQ(s.towerPointCount, 2);
        EXPECT_EQ(s.towerPointList[1]->x, 3.0f);
        ASSERT_EQ(s.heroTowerPointCount, 1);
        EXPECT_EQ(s.heroTowerPointList[0]->y, 5.0f);
    }
    EXPECT_EQ(parseContainer(packed("wave.dat"))->size(), 30u);
}

TEST_F(StagePackTest, ExtraRowsFollowTheEndlessMaps) {
    std::string text = source.read("stages/stages.json");
    // The last brace closes the whole document, so the new list becomes another top-level member
    // after "endless".
    text.insert(text.rfind('}'), R"(, "extra": [{"name": "x0", "map": "yard", "waves": "w", "towers": [[2, 2]], "heroes": []}])");
    source.write("stages/stages.json", text);
    ASSERT_TRUE(pack::packStages(ctx));
    const auto stages = packed("stage_all.dat");
    ASSERT_EQ(parseContainer(stages)->size(), 31u);
    StageData s;
    // Index 30 follows 25 stages and 5 endless maps, and its wave number is therefore 31.
    ASSERT_TRUE(s.setStageDataByte(stages, 30, 0));
    EXPECT_EQ(s.waveNumber, 31);
    ASSERT_EQ(s.towerPointCount, 1);
    EXPECT_EQ(s.towerPointList[0]->x, 2.0f);
    EXPECT_EQ(parseContainer(packed("wave.dat"))->size(), 31u);

    // Anything but a list there is refused.
    text.replace(text.find("[{\"name\": \"x0\""), std::string::npos, "3}");
    // The replacement cut everything from the list onward, leaving "extra": 3 and the closing
    // brace.
    source.write("stages/stages.json", text);
    EXPECT_FALSE(pack::packStages(ctx));
}

TEST_F(StagePackTest, WaveEntriesAreScrambledJsonInTheGameFormat) {
    ASSERT_TRUE(pack::packStages(ctx));
    // The choice of entry does not matter, because every row was packed from the same wave file.
    const Json::Value entry = waveEntry(7);
    ASSERT_TRUE(entry["Modes"].isArray());
    ASSERT_EQ(entry["Modes"].size(), 2u);
    const Json::Value& easy = entry["Modes"][0];
    EXPECT_EQ(easy["name"].asString(), "game_level_easy");
    EXPECT_EQ(easy["life"].asInt(), 20);
    EXPECT_EQ(easy["resource"].asInt(), 300);
    // Counted from the range: waves 1 to 2 make 2.
    EXPECT_EQ(easy["wavecnt"].asInt(), 2);
    const Json::Value& hard = entry["Modes"][1];
    EXPECT_EQ(hard["start"].asInt(), 3);
    // The source gives no end; 3 is both this mode's start and the last of the three waves.
    EXPECT_EQ(hard["end"].asInt(), 3);
    EXPECT_EQ(hard["chmissionidx"].asInt(), 2);
    // A count written in the source wins over the range, which would give 1.
    EXPECT_EQ(hard["wavecnt"].asInt(), 9);

    const Json::Value& waves = entry["Waves"];
    ASSERT_EQ(waves.size(), 3u);
    const Json::Value& first = waves[0];
    EXPECT_EQ(first["No"].asInt(), 1);
    // A wave without an id is named after its number, which counts from 1.
    EXPECT_EQ(first["ID"].asString(), "wave1");
    EXPECT_EQ(first["Delay"].asInt(), 10);
    EXPECT_EQ(first["Reward"].asInt(), 30);
    EXPECT_EQ(first["RewardGold"].asInt(), 0);
    // Groups gather under their point in order of first appearance, numbered in list order.
    ASSERT_EQ(first["Points"].size(), 2u);
    // B comes first because the first group uses it, yet its Pos is 1, its place among the spawn
    // points after A.
    const Json::Value& b = first["Points"][0];
    EXPECT_EQ(b["Pos"].asInt(), 1);
    ASSERT_EQ(b["Enemies"].size(), 2u);
    EXPECT_EQ(b["Enemies"][0]["unit"].asString(), "bt_one");
    EXPECT_EQ(b["Enemies"][0]["Order"].asInt(), 0);
    EXPECT_EQ(b["Enemies"][0]["Delay"].asInt(), 2);
    EXPECT_TRUE(b["Enemies"][0]["Goals"].empty());
    // The order counts within the point: bt_three is the third group in the file but the second at
    // B.
    EXPECT_EQ(b["Enemies"][1]["Order"].asInt(), 1);
    // The goal follows the portals: goal 0 of a map with two portals is read as 2.
    EXPECT_EQ(b["Enemies"][1]["Goals"], parse("[2]"));
    const Json::Value& a = first["Points"][1]["Enemies"][0];
    EXPECT_EQ(first["Points"][1]["Pos"].asInt(), 0);
    // The route q, p, X becomes 1 and 0 for the portals, then 2 portals plus goal index 1, which
    // is 3.
    EXPECT_EQ(a["Goals"], parse("[1, 0, 3]"));
    EXPECT_EQ(a["RoadBlocks"], parse("[1, 0]"));
    EXPECT_EQ(waves[1]["ID"].asString(), "second");
    EXPECT_EQ(waves[1]["RewardGold"].asInt(), 5);
    EXPECT_TRUE(waves[1]["Points"].empty());
}

TEST_F(StagePackTest, DecorationsNameTheirStage) {
    source.write("stages/decorations.json",
                 R"({"objs": [{"name": "torch", "count": 3, "layout": [{"x": 5, "stage": "s26"}, {"stage": "s0"}]}]})");
    ASSERT_TRUE(pack::packStages(ctx));
    // This table is one scrambled text, not a container, so it is read without picking an entry.
    const Json::Value table = parse(scrambledCopy(out.read("raw/gd_obj.dat")));
    EXPECT_EQ(table["objs"][0]["name"].asString(), "torch");
    // A stage name turns into its row number counted from 1: s26 is row 26, an endless map, and
    // becomes 27.
    EXPECT_EQ(table["objs"][0]["layout"][0]["stage"].asInt(), 27);
    EXPECT_EQ(table["objs"][0]["layout"][1]["stage"].asInt(), 1);
}

TEST_F(StagePackTest, MalformedSourcesFailNamingTheFile) {
    struct Case {
        const char* what;
        void (*change)(StageSources&);
        const char* file;
    };
    // Each change overwrites one file of a valid set, so the failure can only come from that file.
    // The limits follow from the grid: x 10 is the first column outside a map ten wide, and (0, 1)
    // is where A stands.
    const Case cases[] = {
        {"unknown cell", [](StageSources& t) { t.writeMap("yard", R"(["A..?W"])"); }, "yard.json"},
        {"ragged rows", [](StageSources& t) { t.writeMap("yard", R"(["A...W", "..."])"); }, "yard.json"},
        {"no goal", [](StageSources& t) { t.writeMap("yard", R"(["A...."])"); }, "yard.json"},
        {"letter gap", [](StageSources& t) { t.writeMap("yard", R"(["A..X."])"); }, "yard.json"},
        {"point twice", [](StageSources& t) { t.writeMap("yard", R"(["A.W.A"])"); }, "yard.json"},
        {"unreachable goal", [](StageSources& t) { t.writeMap("yard", R"(["A.#W"])"); }, "yard.json"},
        {"cell size 0", [](StageSources& t) { t.writeMap("yard", kGrid, "\"cell_size\": 0, "); }, "yard.json"},
        {"base on a point",
         [](StageSources& t) { t.writeStages(R"({"name": "s%d", "map": "yard", "waves": "w", "towers": [[0, 1]]})"); },
         "stages.json"},
        {"base off the map",
         [](StageSources& t) { t.writeStages(R"({"name": "s%d", "map": "yard", "waves": "w", "towers": [[10, 0]]})"); },
         "stages.json"},
        {"two bases on a cell",
         [](StageSources& t) {
             // Tower and hero bases are compared with each other, not just within their own list.
             t.writeStages(R"({"name": "s%d", "map": "yard", "waves": "w", "towers": [[0, 0]], "heroes": [[0, 0]]})");
         },
         "stages.json"},
        {"unknown map", [](StageSources& t) { t.writeStages(R"({"name": "s%d", "map": "moor", "waves": "w"})"); },
         "stages.json"},
        {"24 stages", [](StageSources& t) { t.writeStages(R"({"name": "s%d", "map": "yard", "waves": "w"})", 24); },
         "stages.json"},
        {"spawn not on the map",
         [](StageSources& t) { t.writeWaves(R"({"modes": [], "waves": [{"groups": [{"at": "C", "unit": "u"}]}]})"); },
         "w.json"},
        {"route through a goal",
         [](StageSources& t) {
             // W is a goal, so nothing may follow it in a route.
             t.writeWaves(R"({"modes": [], "waves": [{"groups": [{"at": "A", "unit": "u", "route": ["W", "X"]}]}]})");
         },
         "w.json"},
        {"route to a portal",
         [](StageSources& t) {
             // A route has to end at a goal, and p is only a portal on the way.
             t.writeWaves(R"({"modes": [], "waves": [{"groups": [{"at": "A", "unit": "u", "route": ["p"]}]}]})");
         },
         "w.json"},
        {"road block 8",
         [](StageSources& t) {
             // Road blocks run from 0 to 7, so 8 is the first number refused.
             t.writeWaves(R"({"modes": [], "waves": [{"groups": [{"at": "A", "unit": "u", "blocked": [8]}]}]})");
         },
         "w.json"},
        {"no unit", [](StageSources& t) { t.writeWaves(R"({"modes": [], "waves": [{"groups": [{"at": "A"}]}]})"); },
         "w.json"},
        {"unknown mode", [](StageSources& t) { t.writeWaves(R"({"modes": [{"name": "easy"}], "waves": []})"); },
         "w.json"},
        {"mode twice",
         [](StageSources& t) {
             t.writeWaves(R"({"modes": [{"name": "game_level_hard"}, {"name": "game_level_hard"}], "waves": []})");
         },
         "w.json"},
        {"mode past the last wave",
         [](StageSources& t) { t.writeWaves(R"({"modes": [{"name": "game_level_hard", "end": 4}], "waves": []})"); },
         "w.json"},
        {"negative delay",
         [](StageSources& t) { t.writeWaves(R"({"modes": [], "waves": [{"delay": -1, "groups": []}]})"); }, "w.json"},
        {"decoration of no stage",
         [](StageSources& t) { t.source.write("stages/decorations.json", R"({"objs": [{"layout": [{"stage": 3}]}]})"); },
         "decorations.json"},
    };
    for (const Case& c : cases) {
        // Built anew for every case, so neither sources nor errors carry over from the one before.
        StageSources t;
        t.setUp();
        c.change(t);
        EXPECT_FALSE(pack::packStages(t.ctx)) << c.what;
        // Fatal, because the next line reads the first error.
        ASSERT_FALSE(t.ctx.errors.empty()) << c.what;
        EXPECT_NE(t.ctx.errors[0].find(c.file), std::string::npos) << c.what << ": " << t.ctx.errors[0];
    }
}

}  // namespace
