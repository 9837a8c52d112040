/*
 * Loads game tables from scrambled JSON and checks the records that come out. The tests on the
 * fixture write tables into a temporary content directory and then construct a GameRawData, whose
 * construction does the loading, so the tables have to be written first; a later write takes
 * effect through init(). The records are then read from the lists or looked up by name. The
 * expectations pin down how numbers are cut, what missing or mistyped members become and how names
 * turn into kinds. The last test needs no content and calls the name converters alone.
 */
#include <gtest/gtest.h>

#include <string>

#include "gamedata/game_raw_data.h"
#include "kit/scramble.h"
#include "kit/u_var_encrypt.h"
#include "tests/gamedata/raw_files_fixture.h"

namespace {

using rules_test::RawFilesTest;

// Three rows with separate jobs: a nearly complete tower, one with hardly any members so that
// defaults show, and one whose name repeats the first in other letter case. The repeat has t_type
// 1 against 3, so a lookup that returned the wrong row would be noticed.
const char* const kTowers = R"({"Towers": [
  {"t_name": "tower_kind_archer", "t_kind": 0, "t_type": 3, "t_constructTime": 1.5,
   "t_constructCost": 12.7, "t_upgrade_cost1": 110, "t_upgrade_cost2": 120,
   "t_upgrade_tower_name1": "TOWER_KIND_BOWMAN", "t_upgrade_tower_name2": "tower_kind_hunter",
   "t_sellCost": 56, "b_damage": 4.5, "b_damagerange": 2.5, "b_shootrange": 160, "b_targettime": 0.4,
   "b_reloadtime": 0.8, "b_enemyfollow": 1, "b_kind": 0, "b_gravity": 0.25, "b_effectrange": 0,
   "b_onwshotcnt": 2, "b_move_reduce": 0.1, "b_move_reduce_time": 1, "b_poison": 2,
   "b_poison_interval": 0.5, "b_poison_time": 3},
  {"t_name": "tower_kind_bomb", "t_upgrade_tower_name1": "", "b_canmultishot": 0},
  {"t_name": "Tower_Kind_Archer", "t_type": 1}
]})";

TEST_F(RawFilesTest, TowerFileFillsEveryFieldWithItsDefaultsWhereMembersAreMissing) {
    writeTable("raw/to_to.dat", kTowers);
    GameRawData data;
    ASSERT_EQ(data.towerList.size(), 3u);

    // The name is asked for in upper case although the table has it in lower case, so the lookup
    // has to ignore case.
    TowerData* archer = data.getTowerData("TOWER_KIND_ARCHER");
    ASSERT_NE(archer, nullptr);
    EXPECT_EQ(archer, data.towerList[0]) << "the first of two names that differ only in case";
    EXPECT_EQ(archer->kind, tower_kind_archer);
    EXPECT_EQ(archer->t_type, 3);
    EXPECT_FLOAT_EQ(archer->t_constructTime, 1.5f);
    // The build price loses its fraction before it is stored as hundredths: 12.7 becomes 12, then
    // 1200. The getter divides again and gives 12, not 12.7.
    EXPECT_EQ(archer->costs->GetVarInt32("TWRDT_CONSTCST"), 1200) << "whole gold before the x 100";
    EXPECT_FLOAT_EQ(archer->getConstCost(), 12.0f);
    EXPECT_FLOAT_EQ(archer->getUpCost(0), 110);
    EXPECT_FLOAT_EQ(archer->getUpCost(1), 120);
    EXPECT_FLOAT_EQ(archer->getSelCost(), 56);
    // Upgrade targets are names in the table and kinds in the record. The first is written in
    // upper case there, so the conversion ignores case as well.
    EXPECT_EQ(archer->upgradeKind1, tower_kind_bowman);
    EXPECT_EQ(archer->upgradeKind2, tower_kind_hunter);
    const BulletData& b = archer->bullet;
    EXPECT_FLOAT_EQ(b.b_damage, 4.5f);
    EXPECT_FLOAT_EQ(b.b_damagerange, 2.5f);
    EXPECT_FLOAT_EQ(b.b_shootrange, 160);
    EXPECT_FLOAT_EQ(b.b_targettime, 0.4f);
    EXPECT_FLOAT_EQ(b.b_reloadtime, 0.8f);
    EXPECT_EQ(b.b_enemyfollow, 1);
    EXPECT_FLOAT_EQ(b.b_gravity, 0.25f);
    EXPECT_EQ(b.b_onwshotcnt, 2);
    EXPECT_EQ(b.b_canmultishot, 1) << "a volley unless the file says otherwise";
    EXPECT_FLOAT_EQ(b.b_move_reduce, 0.1f);
    EXPECT_FLOAT_EQ(b.b_poison_interval, 0.5f);
    EXPECT_FLOAT_EQ(b.b_poison_time, 3);

    TowerData* bomb = data.getTowerData("tower_kind_bomb");
    ASSERT_NE(bomb, nullptr);
    // An empty upgrade name and a missing one both end as -1, the value for no known tower. Kind 0
    // is a real tower, so 0 could not serve here.
    EXPECT_EQ(bomb->upgradeKind1, -1);
    EXPECT_EQ(bomb->upgradeKind2, -1);
    EXPECT_EQ(bomb->bullet.b_canmultishot, 0);
    EXPECT_EQ(bomb->getConstCost(), 0);
    // A name without a row gives null, so callers have to test the result before using it.
    EXPECT_EQ(data.getTowerData("tower_kind_ice"), nullptr);
}

TEST_F(RawFilesTest, ResearchFileReadsTheMisspelledChancesAndEveryPriceOfItsArray) {
    // Builds two lists of 20 numbers, "0.5, 1.5, ... 19.5" for the prices and "0, 1, ... 19" for
    // the attacks, where the value tells the position it came from. The attack list is longer than
    // the record's array on purpose.
    std::string costs, attacks;
    for (int i = 0; i < 20; ++i) {
        costs += (i ? ", " : "") + std::to_string(i) + ".5";
        attacks += (i ? ", " : "") + std::to_string(i);
    }
    writeTable("raw/to_up.dat", R"({"lvupdatas": [
      {"lv_up_name": "tower_magic", "lv_up_lv5_vlaue": 12.5, "lv_up_lv10_vlaue": 20, "lv_up_lv15_vlaue": 30,
       "lv_up_lv5": "TOWER_MAGIC_1", "lv_up_lv10": "tower_magic_2", "lv_up_lv15": "no_such_skill",
       "lv_up_index": [3.9, -2.5], "lv_up_attack": [)" + attacks + R"(], "lv_up_range": [0.5],
       "lv_up_cost": [12.7, )" + costs + R"(]}]})");
    GameRawData data;
    TowerBasicLvUpData* magic = data.getTowerLvUpData("tower_magic");
    ASSERT_NE(magic, nullptr);
    EXPECT_FLOAT_EQ(magic->lv_up_lv5_vlaue, 12.5f);
    EXPECT_FLOAT_EQ(magic->lv_up_lv15_vlaue, 30);
    // Skill names become kinds while loading; "no_such_skill" is unknown and gives -1 without
    // costing the row its other members.
    EXPECT_EQ(magic->lv_up_lv5, tower_magic_1);
    EXPECT_EQ(magic->lv_up_lv10, tower_magic_2);
    EXPECT_EQ(magic->lv_up_lv15, -1);
    EXPECT_EQ(magic->lv_up_index[0], 3);
    EXPECT_EQ(magic->lv_up_index[1], -2) << "truncated toward zero";
    EXPECT_EQ(magic->lv_up_attack[15], 15) << "read up to the capacity, the rest ignored";
    EXPECT_FLOAT_EQ(magic->lv_up_range[0], 0.5f);
    EXPECT_EQ(magic->lv_up_range[1], 0) << "not given";
    // Research prices keep their fraction, unlike the build price of a tower, where the same 12.7
    // is stored as 1200.
    EXPECT_EQ(magic->costs->GetVarInt32("TWRBSCLVDT_CST0"), 1270) << "12.7 in single precision";
    // The price list starts with 12.7, which shifts the generated values by one: price n is (n -
    // 1) + 0.5, so price 15 is 14.5 and price 20, the last of 21, is 19.5.
    EXPECT_FLOAT_EQ(magic->getCost(15), 14.5f);
    EXPECT_FLOAT_EQ(magic->getCost(20), 19.5f) << "every element of the price array is stored";
}

TEST_F(RawFilesTest, HeroAndSkillFilesLoadWithTheLoaderDefaultsNotTheConstructorValues) {
    // Seven attack values are given for a record that keeps six; the seventh must be dropped and
    // not written past the array.
    writeTable("raw/ht_up.dat", R"({"lvupdatas": [{"lv_up_name": "tower_hero_4", "lv_up_attack": [1, 2, 3, 4, 5, 6, 7],
        "lv_up_speed": [0.25], "lv_up_cost": [0, 100, 200, 300, 400, 500]}]})");
    writeTable("raw/ht_sk.dat", R"({"htowerskills": [{"t_name": "tower_skill_hero_2", "t_open_kind": 3,
        "b_buffkind": 2, "b_buff": 1.25, "b_attack_cnt": 4, "b_attack_poison_time": 2}]})");
    // Two elements feed one and the same record. The second gives only some members and only their
    // first entries, so what it leaves out has to survive from the first.
    writeTable("raw/ht_so.dat", R"({"stoneup": [{"lv_up_index": [1, 2, 3], "stone_time": [0.1, 0.2], "stone_gold": [10, 20]},
        {"lv_up_index": [9], "stone_cost": [0.5], "stone_gold": [15]}]})");
    writeTable("raw/gd_sk.dat", R"({"skills": [{"skill_name": "skill_kind_meteo", "skill_damage": 40,
        "skill_up": [0.1, 0.2], "skill_up_cost": [5, 6]}]})");
    writeTable("raw/to_sk.dat", R"({"tskilldatas": [{"t_skill_name": "tower_bomb_2", "t_skill_kind": 4,
        "t_skill_damage": 8, "t_skill_onwshotcnt": 2, "t_skill_poison_interval": 0.5}]})");
    GameRawData data;

    TowerHeroLvUpData* hero = data.getHeroTowerLvUpData("tower_hero_4");
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->lv_up_attack[5], 6) << "six levels only";
    EXPECT_FLOAT_EQ(hero->lv_up_speed[0], 0.25f);
    EXPECT_FLOAT_EQ(hero->getCost(5), 500);

    TowerHeroSkillData* heroSkill = data.getHeroTowerSkillData("TOWER_SKILL_HERO_2");
    ASSERT_NE(heroSkill, nullptr);
    EXPECT_EQ(heroSkill->t_open_kind, 3);
    EXPECT_FLOAT_EQ(heroSkill->b_buffkind, 2);
    EXPECT_FLOAT_EQ(heroSkill->b_buff, 1.25f);
    EXPECT_FLOAT_EQ(heroSkill->b_attack_cnt, 4);
    EXPECT_FLOAT_EQ(heroSkill->b_attack_poison_time, 2);

    // The stone table is a single record and not a list, hence no lookup by name. Its price 0 goes
    // from 10 to 15 with the second element, while price 1 stays at 20.
    const TowerHeroStoneRemoveLvUpData* stone = data.heroTowerStoneRemoveLvUpData;
    EXPECT_EQ(stone->lv_up_index[0], 9) << "a later element overwrites what it gives";
    EXPECT_EQ(stone->lv_up_index[2], 3) << "and keeps the rest";
    EXPECT_FLOAT_EQ(stone->stone_time[1], 0.2f);
    EXPECT_FLOAT_EQ(stone->stone_cost[0], 0.5f);
    EXPECT_FLOAT_EQ(stone->getCost(0), 15);
    EXPECT_FLOAT_EQ(stone->getCost(1), 20);

    HeroSkillData* meteo = data.getHeroSkillData("skill_kind_meteo");
    ASSERT_NE(meteo, nullptr);
    // The row carries no kind of its own: the number comes from converting skill_name.
    EXPECT_EQ(meteo->kind, 1);
    EXPECT_FLOAT_EQ(meteo->skill_damage, 40);
    EXPECT_EQ(meteo->skill_range, 0) << "a missing member takes the loader's 0, not the constructor's 10";
    EXPECT_EQ(meteo->skill_cooltime, 0);
    EXPECT_FLOAT_EQ(meteo->skill_up[1], 0.2f);
    EXPECT_FLOAT_EQ(meteo->getCost(1), 6);

    TowerBasicSkillData* skill = data.getTowerSkillData("tower_bomb_2");
    ASSERT_NE(skill, nullptr);
    EXPECT_EQ(skill->t_skill_kind, 4);
    EXPECT_FLOAT_EQ(skill->t_skill_damage, 8);
    EXPECT_FLOAT_EQ(skill->t_skill_onwshotcnt, 2);
    EXPECT_FLOAT_EQ(skill->t_skill_poison_interval, 0.5f);
}

TEST_F(RawFilesTest, EventFileGivesEachStageItsCutsInOrder) {
    // Stage 3 appears twice, the second time without cuts, so the lookup must return the first
    // match to find any cuts at all.
    writeTable("raw/gd_evt.dat", R"({"Events": [{"Stage": 3, "Cuts": [
        {"Order": 1, "name": "story_3a", "delaytime": 1.5, "x": 640.7, "y": 360},
        {"Order": 2, "name": "story_3b"}]}, {"Stage": 3}]})");
    GameRawData data;
    ASSERT_EQ(data.eventList.size(), 2u);
    EventData* event = data.getEventData(3);
    ASSERT_EQ(event, data.eventList[0]);
    ASSERT_EQ(event->cuts.size(), 2u);
    EXPECT_EQ(event->cuts[0]->name, "story_3a");
    EXPECT_FLOAT_EQ(event->cuts[0]->delaytime, 1.5f);
    // The 640.7 in the table is cut to 640, not rounded to 641.
    EXPECT_EQ(event->cuts[0]->x, 640) << "positions are whole numbers";
    EXPECT_EQ(event->cuts[1]->order, 2);
    EXPECT_EQ(data.getEventData(4), nullptr);
}

// Members of an unexpected type give the loader default instead of stopping the game.
TEST_F(RawFilesTest, MembersOfTheWrongTypeGiveTheirDefaults) {
    // The first row gives nearly every member a wrong type or an impossible number, yet it must
    // stay in the list as a record of defaults. The elements after it that are no objects are
    // passed over, and the last row shows that loading goes on behind them.
    writeTable("raw/to_to.dat", R"({"Towers": [
      {"t_name": 7, "t_type": "3", "t_constructTime": [1], "t_constructCost": "50", "b_canmultishot": "0",
       "b_enemyfollow": true, "b_damage": false, "b_onwshotcnt": 1e20, "b_effectrange": -3e9, "b_kind": null},
      "not a tower", 12, [1, 2],
      {"t_name": "tower_kind_ice", "t_upgrade_tower_name1": 5}
    ]})");
    // A wrong element inside an array costs only its own slot: "x" reads as 0 and the 2 behind it
    // still lands at index 1. A wrong type for the whole array leaves the record's values at 0.
    writeTable("raw/to_up.dat", R"({"lvupdatas": [{"lv_up_name": "tower_slow", "lv_up_attack": {"0": 1},
        "lv_up_range": ["x", 2], "lv_up_cost": "12", "lv_up_lv5": 3}]})");
    GameRawData data;
    // Five elements go in and two records come out, so an index in towerList need not match the
    // position in the table.
    ASSERT_EQ(data.towerList.size(), 2u) << "elements that are not objects are skipped";
    const TowerData* odd = data.towerList[0];
    EXPECT_EQ(odd->name, "") << "a number where a text is expected";
    EXPECT_EQ(odd->kind, -1);
    EXPECT_EQ(odd->t_type, 0) << "a text where a number is expected";
    EXPECT_EQ(odd->t_constructTime, 0);
    EXPECT_EQ(odd->getConstCost(), 0);
    // The fallback belongs to the member and is not always 0: the text "0" is not read as a
    // number, so the multishot flag takes its default of 1.
    EXPECT_EQ(odd->bullet.b_canmultishot, 1) << "its own default";
    EXPECT_EQ(odd->bullet.b_enemyfollow, 1) << "a bool reads as 0 or 1";
    EXPECT_EQ(odd->bullet.b_damage, 0);
    // 1e20 does not fit a 32-bit int, and C++ leaves such a conversion undefined, so the loader
    // has to check the range first. The same goes for -3e9, which lies below -2147483648.
    EXPECT_EQ(odd->bullet.b_onwshotcnt, 0) << "past the 32-bit range";
    EXPECT_EQ(odd->bullet.b_effectrange, 0);
    EXPECT_EQ(data.towerList[1]->upgradeKind1, -1);

    const TowerBasicLvUpData* slow = data.getTowerLvUpData("tower_slow");
    ASSERT_NE(slow, nullptr);
    EXPECT_EQ(slow->lv_up_attack[0], 0) << "an object is no array";
    EXPECT_EQ(slow->lv_up_range[0], 0);
    EXPECT_EQ(slow->lv_up_range[1], 2);
    EXPECT_EQ(slow->getCost(0), 0);
    EXPECT_EQ(slow->lv_up_lv5, -1);
}

// One damaged file empties its own table and no other.
TEST_F(RawFilesTest, ADamagedFileEmptiesOnlyItsTable) {
    const std::string towers = R"({"Towers": [{"t_name": "tower_kind_archer"}]})";
    const std::string skills = R"({"tskilldatas": [{"t_skill_name": "tower_archer_1"}]})";
    // The bytes are exactly what goes on disk, so a case can also leave out the scrambling. "Table
    // missing" differs from a good table only in the lower-case "towers": member names are
    // case-sensitive, unlike record names. The zero byte is built with an explicit length because
    // a plain literal would end at it and give an empty string.
    const struct {
        const char* what;
        std::string bytes;  // as on disk
    } cases[] = {
        {"not json", scrambledCopy("{\"Towers\": [")},
        {"not scrambled", R"({"Towers": [{"t_name": "tower_kind_archer"}]})"},
        {"top level array", scrambledCopy("[{\"t_name\": \"tower_kind_archer\"}]")},
        {"table not an array", scrambledCopy(R"({"Towers": {"t_name": "tower_kind_archer"}})")},
        {"table missing", scrambledCopy(R"({"towers": [{"t_name": "tower_kind_archer"}]})")},
        {"empty file", ""},
        {"zero byte first", scrambledCopy(std::string("\0", 1) + towers)},
        {"nesting past the parser's limit", scrambledCopy("{\"Towers\": " + std::string(5000, '['))},
    };
    // Each pass overwrites the tower table with other bytes and loads into a new object. The one
    // skill record shows that loading carried on despite the bad table.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeRaw("raw/to_to.dat", c.bytes);
        writeTable("raw/to_sk.dat", skills);
        GameRawData data;
        EXPECT_TRUE(data.towerList.empty());
        EXPECT_EQ(data.towerSkillList.size(), 1u);
    }
    // Now the roles are swapped: the skill table is gone and the tower table is good. The path is
    // joined as plain text, so content.path() has to end with a separator.
    std::filesystem::remove(content.path() + "raw/to_sk.dat");
    writeTable("raw/to_to.dat", towers);
    GameRawData data;
    EXPECT_TRUE(data.towerSkillList.empty()) << "missing file";
    EXPECT_EQ(data.towerList.size(), 1u);
}

TEST_F(RawFilesTest, AZeroByteEndsTheText) {
    // Valid JSON, one zero byte, then rubbish. The tower is found only if reading stops at the
    // zero byte; the explicit length of 1 is what puts that byte into the string.
    writeTable("raw/to_to.dat", std::string(R"({"Towers": [{"t_name": "tower_kind_archer"}]})") + std::string("\0", 1) +
                                    "garbage that is no JSON");
    GameRawData data;
    EXPECT_EQ(data.towerList.size(), 1u);
}

TEST_F(RawFilesTest, LoadingAgainReplacesTheTables) {
    writeTable("raw/to_to.dat", R"({"Towers": [{"t_name": "tower_kind_archer", "t_type": 1}]})");
    writeTable("raw/ht_so.dat", R"({"stoneup": [{"stone_time": [0.5, 0.25], "stone_gold": [10, 20]}]})");
    GameRawData data;
    // Written after the object was built, so the loaded records still hold the old values until
    // init() runs.
    writeTable("raw/to_to.dat", R"({"Towers": [{"t_name": "tower_kind_archer", "t_type": 2}]})");
    writeTable("raw/ht_so.dat", R"({"stoneup": [{"stone_time": [0.75]}]})");
    data.init();
    ASSERT_EQ(data.towerList.size(), 1u) << "no second copy";
    EXPECT_EQ(data.getTowerData("tower_kind_archer")->t_type, 2);
    EXPECT_FLOAT_EQ(data.heroTowerStoneRemoveLvUpData->stone_time[0], 0.75f);
    EXPECT_EQ(data.heroTowerStoneRemoveLvUpData->stone_time[1], 0) << "the record starts again from its defaults";
    // The second version gives no prices, so the old 20 must be gone. Elements within one load are
    // merged into this record, but nothing carries over from one load to the next.
    EXPECT_EQ(data.heroTowerStoneRemoveLvUpData->getCost(1), 0);
}

TEST_F(RawFilesTest, OneTableLoadsFromBytesInMemory) {
    // No table has been written here, so the tower that appears below can only come from the bytes
    // passed in.
    GameRawData data;
    const std::string bytes = scrambledCopy(R"({"Towers": [{"t_name": "tower_kind_mage"}]})");
    // The return value tells whether the name belongs to a known table, not whether the bytes held
    // any records. Null bytes therefore still return true and clear the table, while an unknown
    // name returns false.
    EXPECT_TRUE(data.loadTableFromBytes("raw/to_to.dat", bytes.data(), bytes.size()));
    ASSERT_EQ(data.towerList.size(), 1u);
    EXPECT_EQ(data.towerList[0]->kind, tower_kind_mage);
    EXPECT_TRUE(data.loadTableFromBytes("raw/to_to.dat", nullptr, 5)) << "no bytes: an empty table";
    EXPECT_TRUE(data.towerList.empty());
    EXPECT_FALSE(data.loadTableFromBytes("raw/nothing.dat", bytes.data(), bytes.size()));
}

TEST(GameRawDataNames, ConvertIgnoringCaseAndGiveMinusOneForUnknownNames) {
    // Each converter knows its own set of names: "tower_slow" is a research kind but no tower
    // skill, and "tower_slow_3" is a skill. Spelling counts as it stands, so "enemy_defnese_boss"
    // converts and the regular spelling does not. Numbering need not start at 0 either, as
    // "enemy_type_land" gives 1.
    const struct {
        int (*convert)(const std::string&);
        const char* name;
        int expected;
    } cases[] = {
        {&GameRawData::getTowerKind, "tower_kind_archer", 0},
        {&GameRawData::getTowerKind, "TOWER_KIND_HERO_9", 28},
        {&GameRawData::getTowerKind, "tower_kind_cnt", -1},
        {&GameRawData::getTowerKind, "", -1},
        {&GameRawData::getTowerSkillKind, "tower_slow_3", 11},
        {&GameRawData::getTowerSkillKind, "tower_slow", -1},
        {&GameRawData::getHeroTowerSkillKind, "Tower_Skill_Hero_9", 8},
        {&GameRawData::getEnemyType, "enemy_type_land", 1},
        {&GameRawData::getEnemyType, "ENEMY_TYPE_SKY", 2},
        {&GameRawData::getEnemyType, "enemy_type_none", -1},
        {&GameRawData::getDefenseId, "enemy_defnese_boss", 6},
        {&GameRawData::getDefenseId, "enemy_defense_boss", -1},
        {&GameRawData::getTriggerKind, "enemy_trigger_die", 2},
        {&GameRawData::getEnemySkillKind, "enemy_skill_invisible", 8},
        {&GameRawData::getHeroSkillKind, "skill_kind_sticky", 2},
        {&GameRawData::getTowerLvUpKind, "tower_slow", 3},
        {&GameRawData::getTowerLvUpKind, "tower_slow_1", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(c.convert(c.name), c.expected) << c.name;
}

}  // namespace
