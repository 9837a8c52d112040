// The balance-table pack step: sources in, the game's scrambled files out.

#include <gtest/gtest.h>
#include <json/reader.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "kit/scramble.h"
#include "tests/platform/engine/file_fixtures.h"
#include "tools/pack/pack_step.h"
#include "tools/pack/table_pack.h"

namespace {

using engine_test::TempDir;

// The text is printed with the error, since here it is often unscrambled output that cannot be
// read from the file directly.
Json::Value parse(const std::string& text) {
    Json::Value value;
    std::istringstream in(text);
    Json::CharReaderBuilder builder;
    std::string errors;
    EXPECT_TRUE(Json::parseFromStream(builder, in, &value, &errors)) << errors << "\n" << text;
    return value;
}

// Binary mode keeps the scrambled bytes free of newline translation. A file that cannot be opened
// gives an empty string, which then fails in the caller's checks.
std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each test makes its own, with fresh directories, writes its sources under tables/ and then calls
// run.
struct PackedTables {
    TempDir source;
    TempDir out;
    pack::PackContext ctx;

    PackedTables() {
        ctx.source = source.path();
        ctx.out = out.path();
    }
    bool run() { return pack::packTables(ctx); }
    std::string unscrambled(const std::string& raw) { return scrambledCopy(out.read("raw/" + raw)); }
};

TEST(TablePack, JsonTableRoundTripsCompactAndScrambled) {
    PackedTables p;
    const std::string source = R"({
  "tskilldatas": [
    { "t_skill_name": "tower_archer_1", "t_skill_damage": 8.5, "t_skill_kind": 0 },
    { "t_skill_name": "tower_bomb_1", "t_skill_effectrange": 30 }
  ]
})";
    p.source.write("tables/to_sk.json", source);
    ASSERT_TRUE(p.run());

    const std::string raw = p.out.read("raw/to_sk.dat");
    ASSERT_FALSE(raw.empty());
    // A name from the source must not be readable in the packed bytes.
    EXPECT_EQ(raw.find("tower_archer_1"), std::string::npos) << "the file must be scrambled";
    const std::string text = p.unscrambled("to_sk.dat");
    EXPECT_EQ(text.find('\n'), std::string::npos) << "the file must be compact";
    // Compared as parsed values, because the spacing differs by design.
    EXPECT_EQ(parse(text), parse(source));
}

TEST(TablePack, CompanyTableBecomesRecordText) {
    PackedTables p;
    // The three companies cover a team with whole, missing and fractional delays, an empty team
    // and no team at all.
    p.source.write("tables/au_co.json", R"({"companies": [
        {"name": "co_a", "team": [{"unit": "pl_x", "delay": 2}, {"unit": "pl_y"}, {"unit": "pl_z", "delay": 2.5}]},
        {"name": "co_empty", "team": []},
        {"name": "co_noteam"}
    ]})");
    ASSERT_TRUE(p.run()) << (p.ctx.errors.empty() ? "" : p.ctx.errors.front());
    // The company table is packed under another name, au_co_raw.dat. The path is joined with plain
    // +, which relies on out.path() ending in a separator.
    EXPECT_FALSE(std::filesystem::exists(p.out.path() + "raw/au_co.dat"));
    // A record is the name, then unit and delay pairs split by '|', closed by '#' and a newline.
    // The missing delay of pl_y is written as 0, and an empty team gives the same record as none.
    EXPECT_EQ(p.unscrambled("au_co_raw.dat"), "co_a|pl_x|2|pl_y|0|pl_z|2.5#\nco_empty#\nco_noteam#\n");
}

TEST(TablePack, NoTableSourcesPackNothing) {
    PackedTables p;
    EXPECT_TRUE(p.run());
    // Without sources not even the raw directory is created.
    EXPECT_FALSE(std::filesystem::exists(p.out.path() + "raw"));
}

TEST(TablePack, MalformedSourceFailsNamingFileAndElement) {
    struct Case {
        const char* file;
        const char* text;
        const char* message;  // expected inside the error
    };
    // The cases cover a wrong element, a wrong or missing top-level member, broken JSON and an
    // unknown table name. For companies, '|' and '#' are refused inside names because they
    // separate the record text: "co|a" would read as a name followed by a unit.
    const Case cases[] = {
        {"en_en.json", R"({"Enemies": [{"enemy_name": "enemy_kind_orc"}, 5]})", "element 1 of \"Enemies\""},
        {"en_en.json", R"({"Monsters": []})", "no top-level member \"Enemies\""},
        {"en_en.json", R"({"Enemies": {"enemy_name": "enemy_kind_orc"}})", "not an array"},
        {"en_en.json", R"([{"enemy_name": "enemy_kind_orc"}])", "no top-level member"},
        {"en_en.json", R"({"Enemies": [ {"enemy_name": )", "en_en.json"},
        {"en_xx.json", R"({"Enemies": []})", "no game table is named \"en_xx\""},
        {"au_co.json", R"({"companies": [{"name": "co|a"}]})", "company 0"},
        {"au_co.json", R"({"companies": [{"name": "co_a", "team": [{"delay": 1}]}]})", "team element 0"},
        {"au_co.json", R"({"companies": [{"name": "co_a", "team": [{"unit": "pl#x"}]}]})", "team element 0"},
        {"au_co.json", R"({"companies": [{"name": "co_a", "team": [{"unit": "pl_x", "delay": "2"}]}]})", "delay"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        PackedTables p;
        p.source.write(std::string("tables/") + c.file, c.text);
        // A good table next to the bad one is still packed, so one run lists every problem.
        p.source.write("tables/en_sk.json", R"({"skills": []})");
        EXPECT_FALSE(p.run());
        // Exactly one error: the good table adds none, and the bad one stops at its first problem.
        ASSERT_EQ(p.ctx.errors.size(), 1u);
        EXPECT_NE(p.ctx.errors[0].find(c.file), std::string::npos) << p.ctx.errors[0];
        EXPECT_NE(p.ctx.errors[0].find(c.message), std::string::npos) << p.ctx.errors[0];
        EXPECT_TRUE(std::filesystem::exists(p.out.path() + "raw/en_sk.dat"));
        // The good table is the only output, so a refused source leaves no file behind.
        EXPECT_EQ(p.out.list("raw").size(), 1u);
    }
}

// The shipped sample content: every table file is there and decodes to what its loader expects.
TEST(TablePack, SampleContentHoldsEveryTable) {
    // Reads content that is already packed; no step runs in this test.
    const std::filesystem::path raw = std::filesystem::path(GRENDMOOR_CONTENT_DIR) / "raw";
    // Pairs each file with the top-level array it must hold.
    const std::pair<const char*, const char*> tables[] = {
        {"to_up", "lvupdatas"}, {"to_sk", "tskilldatas"}, {"ht_up", "lvupdatas"}, {"ht_sk", "htowerskills"},
        {"ht_so", "stoneup"},   {"to_to", "Towers"},      {"gd_sk", "skills"},    {"en_de", "Datas"},
        {"en_sk", "skills"},    {"en_en", "Enemies"},     {"en_bo", "Bosses"},    {"en_spr", "Enemies"},
        {"au_sq", "squads"},    {"au_pl", "platoons"},    {"au_bt", "battalions"}, {"gd_evt", "Events"},
    };
    for (const auto& [name, member] : tables) {
        SCOPED_TRACE(name);
        const Json::Value table = parse(scrambledCopy(readFile(raw / (std::string(name) + ".dat"))));
        // A missing member reads as null on a const value, so it fails here as well.
        ASSERT_TRUE(table[member].isArray());
        EXPECT_GT(table[member].size(), 0u);
    }
    const std::string companies = scrambledCopy(readFile(raw / "au_co_raw.dat"));
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // text begins with the first company's name and separator.
    EXPECT_EQ(companies.rfind("co_grass_1|", 0), 0u) << companies.substr(0, 80);
}

}  // namespace
