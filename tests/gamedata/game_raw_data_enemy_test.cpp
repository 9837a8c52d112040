/*
 * Writes small raw tables, builds a GameRawData that loads them in its constructor, and compares
 * the records it then hands out. The tables therefore have to be written before the object is
 * made. Enemy, boss, skill, defense and sprite tables are checked for name conversion and
 * defaults. The spawn tables form a chain in which battalions point at companies, companies at
 * platoons, platoons at squads, and squads hold enemy kinds, so a missing or replaced lower table
 * shows up as empty teams above it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamedata/battalion_data.h"
#include "gamedata/boss_data.h"
#include "gamedata/company_data.h"
#include "gamedata/enemy_data.h"
#include "gamedata/enemy_defense_data.h"
#include "gamedata/enemy_skill_data.h"
#include "gamedata/enemy_sprite_data.h"
#include "gamedata/game_raw_data.h"
#include "gamedata/platoon_data.h"
#include "gamedata/squad_data.h"
#include "kit/scramble.h"
#include "tests/gamedata/raw_files_fixture.h"

namespace {

using rules_test::RawFilesTest;

TEST_F(RawFilesTest, EnemyFilesConvertTheirNamesAndKeepTheirDefaults) {
    writeTable("raw/en_en.dat", R"({"Enemies": [
      {"enemy_name": "enemy_kind_necromancer", "enemy_speed": 30, "enemy_hp": 250, "enemy_type": "ENEMY_TYPE_LAND",
       "enemy_skill": "enemy_skill_recall", "enemy_reward": 12, "enemy_trigger": "enemy_trigger_time",
       "enemy_trigger_value": 4.5, "enemy_heart": 2, "enemy_skill_range_addrate": 0.25,
       "enemy_skill_recall_enemy": "enemy_kind_skeleton", "enemy_defense_name": "enemy_defnese_magic"},
      {"enemy_name": "enemy_kind_bat", "enemy_framePixel": 3, "enemy_type": "enemy_type_none"}
    ]})");
    writeTable("raw/en_bo.dat", R"({"Bosses": [{"enemy_name": "enemy_kind_boss_3", "enemy_heal_trigger_time": 8,
        "enemy_towerstop_touchcount": 5, "enemy_shield_addtimerate": 0.5}]})");
    writeTable("raw/en_sk.dat", R"({"skills": [{"es_name": "enemy_skill_heal", "es_range": 120, "es_maintainTime": 2.5,
        "es_effect_vlaue": 30, "es_effect_type": 3}]})");
    // One value is text where a number belongs and the other damage fields are left out, so both
    // ways of getting the default 0 are covered by one row.
    writeTable("raw/en_de.dat", R"({"Datas": [{"idx": 4, "archer_damage_value": 0.5, "magic_damage_value": "x"}]})");
    GameRawData data;

    const EnemyData* necro = data.getEnemyData("Enemy_Kind_Necromancer");
    ASSERT_NE(necro, nullptr);
    // Both lookups have to return the same record, not equal copies; the name lookup ignores case.
    EXPECT_EQ(necro, data.getEnemyData(static_cast<int>(enemy_kind_necromancer)));
    EXPECT_EQ(necro->enemy_speed, 30);
    EXPECT_EQ(necro->enemy_framePixel, 1) << "one pixel a frame unless given";
    EXPECT_EQ(necro->enemy_hp, 250);
    EXPECT_EQ(necro->enemy_type, 1);
    EXPECT_EQ(necro->enemy_skill, 3);
    EXPECT_EQ(necro->enemy_trigger, 1);
    EXPECT_FLOAT_EQ(necro->enemy_trigger_value, 4.5f);
    EXPECT_EQ(necro->enemy_heart, 2);
    EXPECT_FLOAT_EQ(necro->enemy_skill_range_addrate, 0.25f);
    EXPECT_EQ(necro->enemy_skill_recall_enemy, enemy_kind_skeleton);
    // The defense name becomes the number 4, which is also the idx of the defense row fetched
    // further down.
    EXPECT_EQ(necro->enemy_defense_name, 4);

    const EnemyData* bat = data.getEnemyData(static_cast<int>(enemy_kind_bat));
    ASSERT_NE(bat, nullptr);
    EXPECT_EQ(bat->enemy_framePixel, 3);
    // As a bit mask -1 has all its bits set, so an AND with a nonzero target mask is never zero.
    EXPECT_EQ(bat->enemy_type, -1) << "no type: every target bit";
    EXPECT_EQ(bat->enemy_skill, -1);
    EXPECT_EQ(bat->enemy_trigger, -1);
    // A kind that is not given becomes -1, which lies outside the kind range and so cannot be
    // mistaken for a real enemy.
    EXPECT_EQ(bat->enemy_skill_recall_enemy, -1);
    EXPECT_EQ(bat->enemy_defense_name, -1);
    EXPECT_EQ(data.getEnemyData(static_cast<int>(enemy_kind_orc)), nullptr);

    const BossData* boss = data.getBossData(static_cast<int>(enemy_kind_boss_3));
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(boss, data.getBossData("enemy_kind_boss_3"));
    EXPECT_FLOAT_EQ(boss->enemy_heal_trigger_time, 8);
    EXPECT_FLOAT_EQ(boss->enemy_towerstop_touchcount, 5);
    EXPECT_FLOAT_EQ(boss->enemy_shield_addtimerate, 0.5f);

    const EnemySkillData* heal = data.getEnemySkillData("enemy_skill_heal");
    ASSERT_NE(heal, nullptr);
    EXPECT_EQ(heal->kind, 1);
    EXPECT_EQ(heal->es_range, 120);
    EXPECT_FLOAT_EQ(heal->es_maintainTime, 2.5f);
    EXPECT_FLOAT_EQ(heal->es_effect_vlaue, 30);
    EXPECT_EQ(heal->es_effect_type, 3);

    const EnemyDefenseData* magic = data.getEnemyDefenseData(4);
    ASSERT_NE(magic, nullptr);
    EXPECT_FLOAT_EQ(magic->archer_damage_value, 0.5f);
    EXPECT_EQ(magic->magic_damage_value, 0) << "a bad value is no reduction";
    EXPECT_EQ(magic->skill_poison_value, 0) << "a missing value is no reduction";
    // The only row sits first in the table but has idx 4, so a lookup by position would wrongly
    // find it here.
    EXPECT_EQ(data.getEnemyDefenseData(0), nullptr);
}

TEST_F(RawFilesTest, SpriteFileMakesTheFrameNamesAndTheDirectionMaps) {
    // The direction keys hold frame counts, and the two 8_dir arrays hold the facing maps. The
    // names in the maps mix cases, include an unknown one and, for death, use a run name.
    writeTable("raw/en_spr.dat", R"({"Enemies": [{"enemy_name": "enemy_kind_wolf", "enemy_main": "wolf",
        "enemy_img_header": "wf", "enemy_off_x": 12, "eneym_dead_frame_time": 0.05,
        "enemy_run_front": 3, "enemy_run_back_right": 1, "enemy_dead_left": 2, "enemy_skill_front": -0,
        "enemy_run_8_dir": ["enemy_run_front", "ENEMY_RUN_BACK", "enemy_run_front_left", "no_such_dir"],
        "enemy_dead_8_dir": ["enemy_run_left"]}]})");
    GameRawData data;
    const EnemySpriteData* wolf = data.getEnemySpriteData("enemy_kind_wolf");
    ASSERT_NE(wolf, nullptr);
    EXPECT_EQ(wolf->kind, enemy_kind_wolf);
    EXPECT_EQ(wolf->enemy_main, "wolf");
    EXPECT_FLOAT_EQ(wolf->enemy_off_x, 12);
    EXPECT_EQ(wolf->enemy_off_y, -1) << "not given";
    EXPECT_EQ(wolf->enemy_rect_h, -1);
    EXPECT_FLOAT_EQ(wolf->eneym_run_frame_time, 0.1f);
    EXPECT_FLOAT_EQ(wolf->eneym_dead_frame_time, 0.05f);

    EXPECT_EQ(wolf->runFrames.frameCount[0], 3);
    // A name is the image header, the key without its leading "enemy", and the frame number from
    // 0: "wf" with enemy_run_front and a count of 3 gives wf_run_front0 to wf_run_front2.
    EXPECT_EQ(wolf->runFrames.frameNames[0], (std::vector<std::string>{"wf_run_front0", "wf_run_front1", "wf_run_front2"}));
    EXPECT_EQ(wolf->runFrames.frameNames[7], std::vector<std::string>{"wf_run_back_right0"});
    EXPECT_TRUE(wolf->runFrames.frameNames[1].empty());
    EXPECT_EQ(wolf->deadFrames.frameNames[2], (std::vector<std::string>{"wf_dead_left0", "wf_dead_left1"}));
    EXPECT_EQ(wolf->runFrames.dirIndex[0], 0);
    EXPECT_EQ(wolf->runFrames.dirIndex[1], 1);
    EXPECT_EQ(wolf->runFrames.dirIndex[2], 4);
    EXPECT_EQ(wolf->runFrames.dirIndex[3], -1) << "a name that matches nothing";
    EXPECT_EQ(wolf->runFrames.dirIndex[4], 0) << "not given";
    // Only the direction part of the name counts, so enemy_run_left gives 2 here just as
    // enemy_dead_left would.
    EXPECT_EQ(wolf->deadFrames.dirIndex[0], 2) << "a run name in the death map";
}

// One bad count rejects the whole table: the orc record ahead of it is valid, yet the list must
// stay empty. The count decides how many names are built, so a billion has to be refused before
// that work starts.
TEST_F(RawFilesTest, ASpriteFileWithAnImpossibleFrameCountLoadsNoSprites) {
    for (const char* count : {"-1", "1000000000"}) {
        SCOPED_TRACE(count);
        writeTable("raw/en_spr.dat", std::string(R"({"Enemies": [{"enemy_name": "enemy_kind_orc", "enemy_run_front": 2},
            {"enemy_name": "enemy_kind_wolf", "enemy_dead_back": )") + count + "}]}");
        GameRawData data;
        EXPECT_TRUE(data.enemySpriteList.empty());
    }
}

// Squad sq_a mixes known units with an unknown name and a bare number, sq_none has no known unit
// at all, and SQ_A repeats the first name in another case.
const char* const kSquads = R"({"squads": [
  {"name": "sq_a", "team": [{"unit": "enemy_kind_orc"}, {"unit": "no_such_enemy"}, {"unit": "ENEMY_KIND_WOLF"}, 5]},
  {"name": "sq_none", "team": [{"unit": "no_such_enemy"}]},
  {"name": "sq_b", "team": [{"unit": "enemy_kind_bat"}]},
  {"name": "SQ_A", "team": [{"unit": "enemy_kind_bat"}]}
]})";
// Platoon pl_a has a missing squad between two known ones, a name in the other case and a
// fractional delay.
const char* const kPlatoons = R"({"platoons": [
  {"name": "pl_a", "team": [{"unit": "sq_a", "delay": 2}, {"unit": "sq_missing", "delay": 1}, {"unit": "SQ_B", "delay": 3.7}]},
  {"name": "pl_b", "team": [{"unit": "sq_b"}]}
]})";

TEST_F(RawFilesTest, SpawnGroupsResolveTheLevelBelowAndDropUnknownMembers) {
    writeTable("raw/au_sq.dat", kSquads);
    writeTable("raw/au_pl.dat", kPlatoons);
    writeTable("raw/au_co_raw.dat", "co_a|pl_a|4|pl_b|1#\r\nco_b|pl_nothing|2#");
    // The team lists co_b before co_a, the reverse of the company table, so the checks show that
    // the team's own order is kept.
    writeTable("raw/au_bt.dat", R"({"battalions": [{"name": "bt_a", "team": [{"unit": "co_b", "delay": 5},
        {"unit": "co_nothing", "delay": 1}, {"unit": "co_a", "delay": 0}]}]})");
    GameRawData data;

    const SquadData* a = data.getSquadData("sq_a");
    ASSERT_NE(a, nullptr);
    // The unknown name and the number 5 are skipped without ending the list, so the wolf after one
    // of them still gets in.
    EXPECT_EQ(a->units, (std::vector<int>{enemy_kind_orc, enemy_kind_wolf}));
    ASSERT_NE(data.getSquadData("sq_none"), nullptr) << "kept with no units";
    EXPECT_TRUE(data.getSquadData("sq_none")->units.empty());

    const PlatoonData* platoon = data.getPlatoonData("pl_a");
    ASSERT_NE(platoon, nullptr);
    ASSERT_EQ(platoon->team.size(), 2u);
    EXPECT_EQ(platoon->team[0].unit, a) << "the first of two squads of that name";
    EXPECT_EQ(platoon->team[0].delay, 2);
    EXPECT_EQ(platoon->team[1].unit, data.getSquadData("sq_b"));
    // The delay 3.7 is cut to 3, not rounded to 4.
    EXPECT_EQ(platoon->team[1].delay, 3) << "whole seconds";

    const CompanyData* company = data.getCompanyData("co_a");
    ASSERT_NE(company, nullptr);
    ASSERT_EQ(company->team.size(), 2u);
    EXPECT_EQ(company->team[1].unit, data.getPlatoonData("pl_b"));
    EXPECT_EQ(company->team[0].delay, 4);
    ASSERT_NE(data.getCompanyData("co_b"), nullptr) << "kept with no platoons";
    EXPECT_TRUE(data.getCompanyData("co_b")->team.empty());

    const BattalionData* battalion = data.getBattalionData("bt_a");
    ASSERT_NE(battalion, nullptr);
    // Dropping co_nothing closes the gap, so co_a, third in the file, becomes team[1]. The empty
    // co_b stays, since a member is dropped for an unknown name and not for having an empty team.
    ASSERT_EQ(battalion->team.size(), 2u);
    EXPECT_EQ(battalion->team[0].unit, data.getCompanyData("co_b"));
    EXPECT_EQ(battalion->team[0].delay, 5);
    EXPECT_EQ(battalion->team[1].unit, company);
}

// Platoons that can resolve no squad are still loaded, with empty teams, so code that walks a team
// has to cope with one that has no members.
TEST_F(RawFilesTest, AMissingSquadTableLeavesThePlatoonsWithoutMembers) {
    writeTable("raw/au_pl.dat", kPlatoons);
    GameRawData data;
    ASSERT_EQ(data.platoonList.size(), 2u);
    EXPECT_TRUE(data.platoonList[0]->team.empty());
    EXPECT_TRUE(data.platoonList[1]->team.empty());
}

TEST_F(RawFilesTest, ReplacingOneGroupLevelLeavesNoGroupPointingAtTheOldRecords) {
    writeTable("raw/au_sq.dat", kSquads);
    writeTable("raw/au_pl.dat", kPlatoons);
    writeTable("raw/au_co_raw.dat", "co_a|pl_a|4");
    GameRawData data;
    ASSERT_EQ(data.getPlatoonData("pl_a")->team.size(), 2u);
    // The bytes go in scrambled, the form loadTableFromBytes expects. The new table has an sq_a of
    // its own but no sq_b.
    const std::string squads = scrambledCopy(R"({"squads": [{"name": "sq_a"}]})");
    ASSERT_TRUE(data.loadTableFromBytes("raw/au_sq.dat", squads.data(), squads.size()));
    // The members pointed at the replaced squads, so the team is emptied. It is not matched again
    // by name, even though sq_a exists in the new table.
    EXPECT_TRUE(data.getPlatoonData("pl_a")->team.empty());
    const std::string platoons = scrambledCopy(kPlatoons);
    ASSERT_TRUE(data.loadTableFromBytes("raw/au_pl.dat", platoons.data(), platoons.size()));
    // The same happens one level up: replacing the platoons empties the companies. To fill the
    // groups again, tables have to be loaded from the lowest level upward.
    EXPECT_TRUE(data.getCompanyData("co_a")->team.empty());
    // Loading the platoons again resolves them against the squads now held, so only sq_a is found
    // and the two members become one.
    ASSERT_EQ(data.getPlatoonData("pl_a")->team.size(), 1u);
    EXPECT_EQ(data.getPlatoonData("pl_a")->team[0].unit->name, "sq_a");
}

// The company text file: "#" between records, "|" between fields.
TEST_F(RawFilesTest, CompanyRecordsReadPairsUntilTheFirstIncompleteOne) {
    // Both lower tables are needed, because a pair whose platoon cannot be found leaves no member
    // to compare.
    writeTable("raw/au_sq.dat", kSquads);
    writeTable("raw/au_pl.dat", kPlatoons);
    // A pair with a missing or empty part ends the record: in "co|pl_a|2||5|pl_b|1" the empty
    // platoon stops the reading, so the complete pair pl_b, 1 is lost. A complete pair with an
    // unknown platoon is only skipped, and pl_b after pl_x is still read. Fractions are cut toward
    // zero, so 2.9 gives 2 and -1.5 gives -1.
    const struct {
        const char* what;
        // The zero-byte case passes its length, 21, because a string built from the bare literal
        // would end after the first 9 characters and never contain the second company.
        std::string text;
        std::vector<std::pair<std::string, float>> pairs;  // of the first company
        size_t companies;
    } cases[] = {
        {"a lone fourth field", "co|pl_a|2|pl_b", {{"pl_a", 2}}, 1},
        {"the second platoon empty", "co|pl_a|2||5|pl_b|1", {{"pl_a", 2}}, 1},
        {"a fractional delay", "co|pl_a|2.9|pl_b|-1.5", {{"pl_a", 2}, {"pl_b", -1}}, 1},
        {"line breaks inside", "co|pl_a\r\n|1|\npl_b|7", {{"pl_a", 1}, {"pl_b", 7}}, 1},
        {"unknown platoon", "co|pl_x|1|pl_b|2", {{"pl_b", 2}}, 1},
        {"a delay that is no number", "co|pl_a|soon", {{"pl_a", 0}}, 1},
        {"empty and nameless records", "#\r\n#|pl_a|1#co|pl_b|3#", {{"pl_b", 3}}, 1},
        {"a name alone", "co", {}, 1},
        {"two companies", "co|pl_a|1#co2|pl_b|2", {{"pl_a", 1}}, 2},
        {"zero byte ends the text", std::string("co|pl_a|1\0#co2|pl_b|2", 21), {{"pl_a", 1}}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeTable("raw/au_co_raw.dat", c.text);
        GameRawData data;
        // This has to stop the test on a mismatch, since companyList[0] is read next and an empty
        // list has no such element.
        ASSERT_EQ(data.companyList.size(), c.companies);
        const CompanyData* company = data.companyList[0];
        EXPECT_EQ(company->name, "co");
        std::vector<std::pair<std::string, float>> pairs;
        // Reading the name through unit relies on unresolved platoons having been dropped, not
        // kept as null members.
        for (const auto& member : company->team) pairs.emplace_back(member.unit->name, member.delay);
        EXPECT_EQ(pairs, c.pairs);
    }
}

}  // namespace
