/*
 * Loads the balance, sprite, spawn-group and story tables from the files under raw/ into owned
 * records and answers lookups by name, number or stage. A file name picks an entry of
 * Loaders::kFiles, whose parser clears its own table, reads the text and stores the usable rows.
 * Names of kinds become numbers on the way in, through indexes that ignore case. Platoons,
 * companies and battalions hold plain pointers to the level below, so squads load first and each
 * level follows the one it points at. A record returned by a getter lives until its table is
 * parsed again or the whole object is destroyed.
 */
#include "gamedata/game_raw_data.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>

#include "gamedata/battalion_data.h"
#include "gamedata/boss_data.h"
#include "gamedata/company_data.h"
#include "gamedata/enemy_data.h"
#include "gamedata/enemy_defense_data.h"
#include "gamedata/enemy_kind.h"
#include "gamedata/enemy_skill_data.h"
#include "gamedata/enemy_sprite_data.h"
#include "gamedata/platoon_data.h"
#include "gamedata/raw_table_reader.h"
#include "gamedata/squad_data.h"
#include "kit/scramble.h"
#include "kit/text_utils.h"
#include "kit/u_var_encrypt.h"

namespace {

// Frees the records of an owning list and leaves it empty, ready to be filled again. Record has to
// be a complete type wherever this is used: deleting through a merely declared type would not run
// a destructor such as that of EventData, which frees its cuts.
template <typename Record>
void deleteAll(std::vector<Record*>& list) {
    for (Record* record : list) delete record;
    list.clear();
}

// Walks the list from the front, so of two records with equal names the one loaded first wins. The
// result still belongs to the list and is null when no name matches. Parsing the table again
// deletes its records, so a pointer kept across a reload dangles.
template <typename Record>
Record* findByName(const std::vector<Record*>& list, const std::string& name) {
    for (Record* record : list)
        if (vlutils::iequals(record->name, name)) return record;
    return nullptr;
}

// The text with each byte lowered as vlutils::iequals compares them.
std::string lowerCase(std::string text) {
    // The cast to unsigned char matters: tolower is undefined for negative values other than EOF,
    // and a byte above 127 is negative where char is signed.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The index of `name` in the list `Names` in any case, the first of equal names; -1 when absent.
// Names are looked up for every row and member of the tables: each list is indexed once.
template <const auto& Names>
int indexOf(const std::string& name) {
    // Each name table makes its own instantiation of the function, so there is one index per
    // table, filled at the first lookup in it.
    static const std::unordered_map<std::string, int> index = [] {
        std::unordered_map<std::string, int> lowered;
        // emplace leaves an existing key alone, which is what lets the first of two equal names
        // win. The stored value is the position in the table, so inserting or moving a name
        // renumbers the kinds behind it.
        for (size_t i = 0; i < std::size(Names); ++i) lowered.emplace(lowerCase(Names[i]), static_cast<int>(i));
        return lowered;
    }();
    const auto found = index.find(lowerCase(name));
    return found == index.end() ? -1 : found->second;
}

// Reads a member array element by element into a fixed array, up to its capacity; entries the
// file does not give keep their value.
template <typename T, size_t N>
void readFixedArray(const Json::Value& object, const char* member, T (&into)[N]) {
    const Json::Value& list = raw_table::readArray(object, member);
    // The shorter length bounds the loop. With N = 3, a list of five values fills the array from
    // its first three, and a list of two leaves entry 2 as it was. A record that is reused across
    // loads therefore has to be reset first, as heroTowerStone does.
    const Json::ArrayIndex count = std::min<Json::ArrayIndex>(list.size(), N);
    for (Json::ArrayIndex i = 0; i < count; ++i) {
        // Settled at compile time: int arrays go through elementInt, other arrays through
        // elementFloat.
        if constexpr (std::is_same_v<T, int>) into[i] = raw_table::elementInt(list[i]);
        else into[i] = raw_table::elementFloat(list[i]);
    }
}

// Each price of a member array, whatever its length, through the record's setCost.
template <typename Record>
void readCosts(const Json::Value& object, const char* member, Record* record) {
    // Unlike readFixedArray, this applies no capacity. The index reaches setCost as it stands in
    // the file, so setCost has to cope with a list longer than the record expects.
    const Json::Value& list = raw_table::readArray(object, member);
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) record->setCost(static_cast<int>(i), raw_table::elementFloat(list[i]));
}

// Before the records of a spawn-group level are deleted, the groups of the level above drop
// their pairs that point at them, so a table replaced on its own leaves nothing dangling.
template <typename Group, typename Member>
void dropMembers(std::vector<Group*>& groups, const std::vector<Member*>& leaving) {
    // When no record is about to go, no pair can point at one, and the walk over the groups is
    // spared.
    if (leaving.empty()) return;
    // Pairs are matched by address alone, without reading the records they point at, and the set
    // keeps each test to one lookup. The groups themselves stay in their list with shorter teams
    // until their own file is parsed again.
    const std::unordered_set<const Member*> gone(leaving.begin(), leaving.end());
    for (Group* group : groups)
        std::erase_if(group->team, [&](const auto& pair) { return gone.count(pair.unit) != 0; });
}

// A frame count above this is a damaged sprite file: no animation has that many frames, and
// the names would be made one by one.
constexpr int kMaxFrameCount = 1000;

// The delay field of a company record: a decimal number truncated toward zero to whole
// seconds; a text that is no number reads as 0.
float wholeSeconds(const std::string& text) {
    // strtod reads the number at the front of the text and gives 0 when there is none, so "2.9"
    // becomes 2, "-1.5" becomes -1 and "3s" becomes 3.
    const double value = std::trunc(std::strtod(text.c_str(), nullptr));
    // strtod also accepts the word nan, hence this test. The two limits below come before the cast
    // because converting a double outside the range of float is undefined; "1e60" ends as FLT_MAX.
    if (std::isnan(value)) return 0.0f;
    if (value > FLT_MAX) return FLT_MAX;
    if (value < -FLT_MAX) return -FLT_MAX;
    return static_cast<float>(value);
}

// Land stands at position 0 and sky at 1, while the type numbers are 1 and 2, so that they can
// also serve as bits in es_effect_type. getEnemyType adds the one.
constexpr const char* kEnemyTypeNames[] = {"enemy_type_land", "enemy_type_sky"};
// The position is the EnemyDefense number: light is 1, boss is 6. The spelling is the lookup key,
// so it has to stay equal to the text used in the enemy records.
constexpr const char* kDefenseNames[] = {
    "enemy_defnese_none", "enemy_defnese_light", "enemy_defnese_medium", "enemy_defnese_heavy",
    "enemy_defnese_magic", "enemy_defnese_full", "enemy_defnese_boss",
};
// In the order of EnemyTrigger: hit points 0, time 1, death 2.
constexpr const char* kTriggerNames[] = {"enemy_trigger_hp", "enemy_trigger_time", "enemy_trigger_die"};
// In the order of EnemySkillKind, from rush 0 to invisible 8. The skill records and the skill
// field of an enemy are both converted through this table, so their numbers agree.
constexpr const char* kEnemySkillNames[] = {
    "enemy_skill_rush", "enemy_skill_heal", "enemy_skill_strengthen", "enemy_skill_recall",
    "enemy_skill_archer_shield", "enemy_skill_bomb_shield", "enemy_skill_magician_shield",
    "enemy_skill_tower_stop", "enemy_skill_invisible",
};

}  // namespace

// The parsers of the files, each replacing its own table. A null text (a missing file) or a
// text that is no table leaves the table empty.
struct GameRawData::Loaders {
    using Parser = void (*)(GameRawData& data, const std::optional<std::string>& text);
    // Ties a file name to its parser. The init functions and loadTableFromBytes both go through
    // these entries, so a table is built the same way whether its text comes from a file or from
    // memory.
    struct File {
        const char* name;
        Parser parse;
    };

    // Parses `text` as the JSON table `table` and hands each object element to `row`.
    template <typename Row>
    static void eachRow(const std::optional<std::string>& text, const char* table, Row row) {
        // The parsers clear their old records before they call eachRow, so leaving early here or
        // at the next test means an empty table, not the previous one.
        if (!text) return;
        const std::optional<Json::Value> list = raw_table::parseTable(*text, table);
        if (!list) return;
        // Elements of another type are passed over without ending the loop, so a row function can
        // read members without testing its argument first.
        for (const Json::Value& element : *list)
            if (element.isObject()) row(element);
    }

    static void towerLvUp(GameRawData& data, const std::optional<std::string>& text) {
        deleteAll(data.towerLvUpList);
        eachRow(text, "lvupdatas", [&](const Json::Value& row) {
            auto* record = new TowerBasicLvUpData();
            record->name = raw_table::readText(row, "lv_up_name");
            record->lv_up_lv5_vlaue = raw_table::readFloat(row, "lv_up_lv5_vlaue");
            record->lv_up_lv10_vlaue = raw_table::readFloat(row, "lv_up_lv10_vlaue");
            record->lv_up_lv15_vlaue = raw_table::readFloat(row, "lv_up_lv15_vlaue");
            // The file names these three skills by text. They are stored as numbers, -1 for a name
            // that is not in the table, while the values read just above them are plain floats.
            record->lv_up_lv5 = getTowerSkillKind(raw_table::readText(row, "lv_up_lv5"));
            record->lv_up_lv10 = getTowerSkillKind(raw_table::readText(row, "lv_up_lv10"));
            record->lv_up_lv15 = getTowerSkillKind(raw_table::readText(row, "lv_up_lv15"));
            readFixedArray(row, "lv_up_index", record->lv_up_index);
            readFixedArray(row, "lv_up_attack", record->lv_up_attack);
            readFixedArray(row, "lv_up_range", record->lv_up_range);
            readFixedArray(row, "lv_up_speed", record->lv_up_speed);
            readCosts(row, "lv_up_cost", record);
            data.towerLvUpList.push_back(record);
        });
    }

    // The kind is already a number in this file, so it is stored as read, without the name lookup
    // that the tower upgrades need for their skills.
    static void towerSkill(GameRawData& data, const std::optional<std::string>& text) {
        deleteAll(data.towerSkillList);
        eachRow(text, "tskilldatas", [&](const Json::Value& row) {
            auto* record = new TowerBasicSkillData();
            record->name = raw_table::readText(row, "t_skill_name");
            record->t_skill_damage = raw_table::readFloat(row, "t_skill_damage");
            record->t_skill_damagerange = raw_table::readFloat(row, "t_skill_damagerange");
            record->t_skill_kind = raw_table::readInt(row, "t_skill_kind");
            record->t_skill_effectrange = raw_table::readFloat(row, "t_skill_effectrange");
            record->t_skill_onwshotcnt = raw_table::readFloat(row, "t_skill_onwshotcnt");
            record->t_skill_move_reduce = raw_table::readFloat(row, "t_skill_move_reduce");
            record->t_skill_move_reduce_time = raw_table::readFloat(row, "t_skill_move_reduce_time");
            record->t_skill_poison = raw_table::readFloat(row, "t_skill_poison");
            record->t_skill_poison_interval = raw_table::readFloat(row, "t_skill_poison_interval");
            record->t_skill_poison_time = raw_table::readFloat(row, "t_skill_poison_time");
            data.towerSkillList.push_back(record);
        });
    }

    // The JSON table is called lvupdatas here as well as in the plain tower upgrades, so only the
    // file name tells the two apart. Text handed to the wrong one of the two parsers would still
    // be accepted as a table and fill the wrong kind of record.
    static void heroTowerLvUp(GameRawData& data, const std::optional<std::string>& text) {
        deleteAll(data.heroTowerLvUpList);
        eachRow(text, "lvupdatas", [&](const Json::Value& row) {
            auto* record = new TowerHeroLvUpData();
            record->name = raw_table::readText(row, "lv_up_name");
            readFixedArray(row, "lv_up_attack", record->lv_up_attack);
            readFixedArray(row, "lv_up_range", record->lv_up_range);
            readFixedArray(row, "lv_up_speed", record->lv_up_speed);
            readCosts(row, "lv_up_cost", record);
            data.heroTowerLvUpList.push_back(record);
        });
    }

    // Apart from t_open_kind the numbers of this record are read as floats, even those that look
    // like counts or kinds, so code comparing them works on float values.
    static void heroTowerSkill(GameRawData& data, const std::optional<std::string>& text) {
        deleteAll(data.heroTowerSkillList);
        eachRow(text, "htowerskills", [&](const Json::Value& row) {
            auto* record = new TowerHeroSkillData();
            record->name = raw_table::readText(row, "t_name");
            record->t_open_kind = raw_table::readInt(row, "t_open_kind");
            record->t_price = raw_table::readFloat(row, "t_price");
            record->b_buffkind = raw_table::readFloat(row, "b_buffkind");
            record->b_buff = raw_table::readFloat(row, "b_buff");
            record->b_buffrage = raw_table::readFloat(row, "b_buffrage");
            record->b_attack_type = raw_table::readFloat(row, "b_attack_type");
            record->b_attack_cnt = raw_table::readFloat(row, "b_attack_cnt");
            record->b_attack_dmg = raw_table::readFloat(row, "b_attack_dmg");
            record->b_attack_move_reduce = raw_table::readFloat(row, "b_attack_move_reduce");
            record->b_attack_move_reduce_time = raw_table::readFloat(row, "b_attack_move_reduce_time");
            record->b_attack_poison = raw_table::readFloat(row, "b_attack_poison");
            record->b_attack_poison_interval = raw_table::readFloat(row, "b_attack_poison_interval");
            record->b_attack_poison_time = raw_table::readFloat(row, "b_attack_poison_time");
            data.heroTowerSkillList.push_back(record);
        });
    }

    static void heroTowerStone(GameRawData& data, const std::optional<std::string>& text) {
        // One record, written in place by every element; a reload starts it from its defaults.
        TowerHeroStoneRemoveLvUpData* record = data.heroTowerStoneRemoveLvUpData;
        *record->costs = UVarEncrypt();
        // readFixedArray leaves entries the file does not give untouched. Without these fills, a
        // shorter list in a reload would mix its values with the tail of the previous load, and a
        // missing file would leave the old values standing.
        std::fill(std::begin(record->lv_up_index), std::end(record->lv_up_index), 0.0f);
        std::fill(std::begin(record->stone_time), std::end(record->stone_time), 0.0f);
        std::fill(std::begin(record->stone_cost), std::end(record->stone_cost), 0.0f);
        // With several rows, a later one overwrites the entries it gives and keeps the rest: a
        // list of four values followed by a list of two ends as two new values and two old ones.
        eachRow(text, "stoneup", [&](const Json::Value& row) {
            readFixedArray(row, "lv_up_index", record->lv_up_index);
            readFixedArray(row, "stone_time", record->stone_time);
            readFixedArray(row, "stone_cost", record->stone_cost);
            readCosts(row, "stone_gold", record);
        });
    }

    static void tower(GameRawData& data, const std::optional<std::string>& text) {
        deleteAll(data.towerList);
        eachRow(text, "Towers", [&](const Json::Value& row) {
            auto* record = new TowerData();
            record->name = raw_table::readText(row, "t_name");
            // The kind comes from the name through the table of tower names. The number in t_kind
            // is a separate value and does not take part in it.
            record->kind = getTowerKind(record->name);
            record->t_kind = raw_table::readInt(row, "t_kind");
            record->t_type = raw_table::readInt(row, "t_type");
            record->t_constructTime = raw_table::readFloat(row, "t_constructTime");
            // Whole gold: a fraction in the file is dropped before the x 100.
            record->setConstCost(static_cast<float>(raw_table::readInt(row, "t_constructCost")));
            // The file counts upgrades from 1 and setUpCost from 0, so t_upgrade_cost1 goes to
            // index 0 and t_upgrade_cost2 to index 1.
            record->setUpCost(0, static_cast<float>(raw_table::readInt(row, "t_upgrade_cost1")));
            record->setUpCost(1, static_cast<float>(raw_table::readInt(row, "t_upgrade_cost2")));
            // Upgrade targets are kept as kind numbers, not as pointers to records, so a row may
            // name a tower that comes later in the file. A name outside the table gives -1.
            record->upgradeKind1 = getTowerKind(raw_table::readText(row, "t_upgrade_tower_name1"));
            record->upgradeKind2 = getTowerKind(raw_table::readText(row, "t_upgrade_tower_name2"));
            record->setSelCost(static_cast<float>(raw_table::readInt(row, "t_sellCost")));
            BulletData& bullet = record->bullet;
            bullet.b_damage = raw_table::readFloat(row, "b_damage");
            bullet.b_damagerange = raw_table::readFloat(row, "b_damagerange");
            bullet.b_shootrange = raw_table::readFloat(row, "b_shootrange");
            bullet.b_targettime = raw_table::readFloat(row, "b_targettime");
            bullet.b_reloadtime = raw_table::readFloat(row, "b_reloadtime");
            bullet.b_enemyfollow = raw_table::readInt(row, "b_enemyfollow");
            bullet.b_kind = raw_table::readInt(row, "b_kind");
            bullet.b_gravity = raw_table::readFloat(row, "b_gravity");
            bullet.b_effectrange = raw_table::readInt(row, "b_effectrange");
            bullet.b_onwshotcnt = raw_table::readInt(row, "b_onwshotcnt");
            // A row without this member gets 1, the same value as the default of the field, so the
            // shots of a trigger leave together unless the file says otherwise.
            bullet.b_canmultishot = raw_table::readInt(row, "b_canmultishot", 1);
            bullet.b_move_reduce = raw_table::readFloat(row, "b_move_reduce");
            bullet.b_move_reduce_time = raw_table::readFloat(row, "b_move_reduce_time");
            bullet.b_poison = raw_table::readFloat(row, "b_poison");
            bullet.b_poison_interval = raw_table::readFloat(row, "b_poison_interval");
            bullet.b_poison_time = raw_table::readFloat(row, "b_poison_time");
            data.towerList.push_back(record);
        });
    }

    static void heroSkill(GameRawData& data, const std::optional<std::string>& text) {
        deleteAll(data.heroSkillList);
        eachRow(text, "skills", [&](const Json::Value& row) {
            auto* record = new HeroSkillData();
            record->name = raw_table::readText(row, "skill_name");
            // A name outside the table gives kind -1, but the row is kept and can still be found
            // by its text.
            record->kind = getHeroSkillKind(record->name);
            record->skill_range = raw_table::readFloat(row, "skill_range");
            record->skill_maintainTime = raw_table::readFloat(row, "skill_maintainTime");
            record->skill_damage = raw_table::readFloat(row, "skill_damage");
            record->skill_lv5 = raw_table::readFloat(row, "skill_lv5");
            record->skill_lv10 = raw_table::readFloat(row, "skill_lv10");
            record->skill_lv15 = raw_table::readFloat(row, "skill_lv15");
            record->skill_cooltime = raw_table::readFloat(row, "skill_cooltime");
            record->skill_spendmana = raw_table::readFloat(row, "skill_spendmana");
            record->skill_readyTime = raw_table::readFloat(row, "skill_readyTime");
            record->skill_damagetick = raw_table::readFloat(row, "skill_damagetick");
            record->skill_move_reduce = raw_table::readFloat(row, "skill_move_reduce");
            record->skill_move_reduce_time = raw_table::readFloat(row, "skill_move_reduce_time");
            record->skill_poison = raw_table::readFloat(row, "skill_poison");
            record->skill_poison_interval = raw_table::readFloat(row, "skill_poison_interval");
            record->skill_poison_time = raw_table::readFloat(row, "skill_poison_time");
            readFixedArray(row, "skill_up", record->skill_up);
            readCosts(row, "skill_up_cost", record);
            data.heroSkillList.push_back(record);
        });
    }

    static void event(GameRawData& data, const std::optional<std::string>& text) {
        deleteAll(data.eventList);
        eachRow(text, "Events", [&](const Json::Value& row) {
            auto* record = new EventData();
            // The stage is the lookup key of getEventData. When two rows carry the same stage, the
            // first is the one found.
            record->stage = raw_table::readInt(row, "Stage");
            for (const Json::Value& element : raw_table::readArray(row, "Cuts")) {
                if (!element.isObject()) continue;
                auto* cut = new CutData();
                // The order number is only stored. Nothing here sorts by it, so the cuts stay in
                // the sequence in which the file lists them.
                cut->order = raw_table::readInt(element, "Order");
                cut->name = raw_table::readText(element, "name");
                cut->delaytime = raw_table::readFloat(element, "delaytime");
                // Positions are read as integers, so a fraction in the file is lost before the
                // value becomes a float.
                cut->x = static_cast<float>(raw_table::readInt(element, "x"));
                cut->y = static_cast<float>(raw_table::readInt(element, "y"));
                // The event takes ownership of the cut, and deleting the event later frees it.
                record->cuts.push_back(cut);
            }
            data.eventList.push_back(record);
        });
    }


    static void enemyDefense(GameRawData& data, const std::optional<std::string>& text) {
        deleteAll(data.enemyDefenseList);
        // Every value is a reduction ratio; a value the file lacks reads as 0, no reduction.
        eachRow(text, "Datas", [&](const Json::Value& row) {
            auto* record = new EnemyDefenseData();
            // The number is taken from the file unchecked and has to equal what getDefenseId gives
            // for the class: the row for heavy needs idx 3, because its name stands at position 3.
            // Otherwise an enemy's defence number finds no row or the wrong one.
            record->idx = raw_table::readInt(row, "idx");
            record->archer_damage_value = raw_table::readFloat(row, "archer_damage_value");
            record->bomb_damage_value = raw_table::readFloat(row, "bomb_damage_value");
            record->magic_damage_value = raw_table::readFloat(row, "magic_damage_value");
            record->slow_damage_value = raw_table::readFloat(row, "slow_damage_value");
            record->tower_speeddown_value = raw_table::readFloat(row, "tower_speeddown_value");
            record->tower_poison_value = raw_table::readFloat(row, "tower_poison_value");
            record->skill_damage_value = raw_table::readFloat(row, "skill_damage_value");
            record->skill_speeddown_value = raw_table::readFloat(row, "skill_speeddown_value");
            record->skill_poison_value = raw_table::readFloat(row, "skill_poison_value");
            data.enemyDefenseList.push_back(record);
        });
    }

    static void enemySkill(GameRawData& data, const std::optional<std::string>& text) {
        deleteAll(data.enemySkillList);
        eachRow(text, "skills", [&](const Json::Value& row) {
            auto* record = new EnemySkillData();
            record->name = raw_table::readText(row, "es_name");
            record->kind = getEnemySkillKind(record->name);
            record->es_range = raw_table::readInt(row, "es_range");
            record->es_maintainTime = raw_table::readFloat(row, "es_maintainTime");
            record->es_effect_vlaue = raw_table::readFloat(row, "es_effect_vlaue");
            // The bits add up: 3 is 1 + 2, an effect on land and sky enemies alike.
            record->es_effect_type = raw_table::readInt(row, "es_effect_type");
            data.enemySkillList.push_back(record);
        });
    }

    static void enemy(GameRawData& data, const std::optional<std::string>& text) {
        deleteAll(data.enemyList);
        eachRow(text, "Enemies", [&](const Json::Value& row) {
            auto* record = new EnemyData();
            record->name = raw_table::readText(row, "enemy_name");
            record->kind = getEnemyKind(record->name);
            record->enemy_speed = raw_table::readInt(row, "enemy_speed");
            // The fallback is 1 pixel per animation frame, so a row that lacks this member does
            // not end with a step of 0.
            record->enemy_framePixel = raw_table::readInt(row, "enemy_framePixel", 1);
            record->enemy_hp = raw_table::readInt(row, "enemy_hp");
            // From here the words of the row become numbers. A word missing from its table stores
            // -1 and does not reject the row, so code that uses these fields as an index has to
            // test for a negative value first.
            record->enemy_type = getEnemyType(raw_table::readText(row, "enemy_type"));
            record->enemy_skill = getEnemySkillKind(raw_table::readText(row, "enemy_skill"));
            record->enemy_reward = raw_table::readInt(row, "enemy_reward");
            record->enemy_trigger = getTriggerKind(raw_table::readText(row, "enemy_trigger"));
            record->enemy_trigger_value = raw_table::readFloat(row, "enemy_trigger_value");
            record->enemy_heart = raw_table::readInt(row, "enemy_heart");
            record->enemy_skill_range_addrate = raw_table::readFloat(row, "enemy_skill_range_addrate");
            record->enemy_skill_time_addrate = raw_table::readFloat(row, "enemy_skill_time_addrate");
            record->enemy_skill_value_addrate = raw_table::readFloat(row, "enemy_skill_value_addrate");
            // Kept as a kind number, so no pointer into the enemy list arises and the summoned
            // enemy may stand further down in the file.
            record->enemy_skill_recall_enemy = getEnemyKind(raw_table::readText(row, "enemy_skill_recall_enemy"));
            record->enemy_defense_name = getDefenseId(raw_table::readText(row, "enemy_defense_name"));
            data.enemyList.push_back(record);
        });
    }

    static void boss(GameRawData& data, const std::optional<std::string>& text) {
        deleteAll(data.bossList);
        eachRow(text, "Bosses", [&](const Json::Value& row) {
            auto* record = new BossData();
            record->name = raw_table::readText(row, "enemy_name");
            // Bosses take their number from the same name table as the plain enemies, so one kind
            // finds both the EnemyData and the BossData when both files have a row for it.
            record->kind = getEnemyKind(record->name);
            record->enemy_heal_trigger_time = raw_table::readFloat(row, "enemy_heal_trigger_time");
            record->enemy_heal_value = raw_table::readFloat(row, "enemy_heal_value");
            record->enemy_towerstop_trigger_time = raw_table::readFloat(row, "enemy_towerstop_trigger_time");
            record->enemy_towerstop_range = raw_table::readFloat(row, "enemy_towerstop_range");
            record->enemy_towerstop_touchcount = raw_table::readFloat(row, "enemy_towerstop_touchcount");
            record->enemy_shield_trigger_time = raw_table::readFloat(row, "enemy_shield_trigger_time");
            record->enemy_shield_addvalurate = raw_table::readFloat(row, "enemy_shield_addvalurate");
            record->enemy_shield_addtimerate = raw_table::readFloat(row, "enemy_shield_addtimerate");
            data.bossList.push_back(record);
        });
    }

    static void enemySprite(GameRawData& data, const std::optional<std::string>& text) {
        deleteAll(data.enemySpriteList);
        bool damaged = false;
        eachRow(text, "Enemies", [&](const Json::Value& row) {
            // eachRow cannot be stopped from inside, so once a row is damaged the remaining ones
            // are passed over here.
            if (damaged) return;
            auto* record = new EnemySpriteData();
            // Added before it is filled, so the list owns the record from the start and the
            // cleanup at the end also frees one that was broken off halfway.
            data.enemySpriteList.push_back(record);
            record->name = raw_table::readText(row, "enemy_name");
            record->kind = getEnemyKind(record->name);
            record->enemy_main = raw_table::readText(row, "enemy_main");
            record->enemy_img_header = raw_table::readText(row, "enemy_img_header");
            record->enemy_off_x = raw_table::readFloat(row, "enemy_off_x", -1.0f);
            record->enemy_off_y = raw_table::readFloat(row, "enemy_off_y", -1.0f);
            record->enemy_rect_x = raw_table::readFloat(row, "enemy_rect_x", -1.0f);
            record->enemy_rect_y = raw_table::readFloat(row, "enemy_rect_y", -1.0f);
            record->enemy_rect_w = raw_table::readFloat(row, "enemy_rect_w", -1.0f);
            record->enemy_rect_h = raw_table::readFloat(row, "enemy_rect_h", -1.0f);
            record->eneym_run_frame_time = raw_table::readFloat(row, "eneym_run_frame_time", 0.1f);
            record->eneym_dead_frame_time = raw_table::readFloat(row, "eneym_dead_frame_time", 0.1f);
            record->eneym_skill_frame_time = raw_table::readFloat(row, "eneym_skill_frame_time", 0.1f);
            // The type numbers 0 to 2 are exactly those getAniData knows, so the pointer taken
            // inside is never null.
            for (int type = 0; type < kEnemyAniTypeCount && !damaged; ++type) {
                _EnemyAniData* animation = record->getAniData(type);
                const std::string word = kEnemyAniTypeWords[type];
                for (int dir = 0; dir < kEnemyDirCount; ++dir) {
                    // Type 1 with direction 6, for example, reads the member enemy_dead_back_left.
                    const std::string member = "enemy_" + word + "_" + kEnemyDirWords[dir];
                    const int count = raw_table::readInt(row, member.c_str());
                    // The count is tested before any name is made from it: 1000 still passes,
                    // while 1001 or -1 marks the file as damaged. The break leaves the direction
                    // loop, and the flag then ends the type loop too.
                    if (count < 0 || count > kMaxFrameCount) {
                        damaged = true;
                        break;
                    }
                    setDataEnemySpriteAniDataCnt(animation->frameCount[dir], animation->frameNames[dir],
                                                 record->enemy_img_header, word, kEnemyDirWords[dir], count);
                }
                const std::string map = "enemy_" + word + "_8_dir";
                // For type 2 the member is enemy_skill_8_dir, a list with one direction name for
                // each facing.
                animation->setAniIndex(raw_table::readArray(row, map.c_str()));
            }
        });
        // One bad count discards the sprites read before it as well, so the table is either
        // complete or empty, never cut short.
        if (damaged) deleteAll(data.enemySpriteList);
    }

    static void squad(GameRawData& data, const std::optional<std::string>& text) {
        // This has to come before deleteAll. Afterwards squadList is empty, and the platoons would
        // keep pairs to freed squads with no list left to recognise them by.
        dropMembers(data.platoonList, data.squadList);
        deleteAll(data.squadList);
        eachRow(text, "squads", [&](const Json::Value& row) {
            auto* record = new SquadData();
            record->name = raw_table::readText(row, "name");
            for (const Json::Value& member : raw_table::readArray(row, "team")) {
                // Units are stored as kind numbers, once for each mention, so a kind listed three
                // times appears three times. Names outside the table are left out. As no pointer
                // into the enemy list is kept, the enemy table can be replaced without touching
                // the squads.
                const int kind = getEnemyKind(raw_table::readText(member, "unit"));
                if (kind >= 0) record->units.push_back(kind);
            }
            data.squadList.push_back(record);
        });
    }

    // A group file of platoons or battalions: "name" and a "team" of ("unit", "delay") pairs
    // whose unit names a group of the level below; unknown members are dropped.
    template <typename Group, typename Below>
    static void groups(std::vector<Group*>& list, const std::optional<std::string>& text, const char* table,
                       const std::vector<Below*>& below) {
        // The level below has to be loaded by now. If it is empty, the groups are still created
        // under their names, but every member is unknown and the teams stay empty.
        deleteAll(list);
        // Thousands of members name a few hundred groups: each name is looked up once in an index
        // that gives, as the linear search did, the first group of that name in any case.
        std::unordered_map<std::string, Below*> byName;
        // Keys are lowered here and again before each search, so that both sides compare alike.
        // With "Wave_A" and "wave_a" in the list, the second emplace changes nothing and the first
        // group is used.
        for (Below* group : below) byName.emplace(lowerCase(group->name), group);
        std::string name;
        eachRow(text, table, [&](const Json::Value& row) {
            auto* record = new Group();
            record->name = raw_table::readText(row, "name");
            for (const Json::Value& member : raw_table::readArray(row, "team")) {
                name = lowerCase(raw_table::readText(member, "unit"));
                const auto found = byName.find(name);
                if (found == byName.end()) continue;
                Below* unit = found->second;
                // The pair borrows its pointer from the lower list, which keeps ownership. The
                // delay is read as an integer, so it is a whole number here as it is in the
                // company file.
                record->team.push_back({unit, static_cast<float>(raw_table::readInt(member, "delay"))});
            }
            list.push_back(record);
        });
    }

    static void platoon(GameRawData& data, const std::optional<std::string>& text) {
        // Platoons sit between two levels: companies point at them, and they point at squads.
        // After this call the company teams are empty, and they stay so until the company file is
        // parsed again.
        dropMembers(data.companyList, data.platoonList);
        groups(data.platoonList, text, "platoons", data.squadList);
    }

    static void battalion(GameRawData& data, const std::optional<std::string>& text) {
        // No level points at battalions, so nothing has to drop members before the old ones are
        // deleted.
        groups(data.battalionList, text, "battalions", data.companyList);
    }

    // "#" separates the records, "|" the fields of one: a company name, then platoon names and
    // delays in turn. Line breaks inside a record do not count.
    static void company(GameRawData& data, const std::optional<std::string>& text) {
        dropMembers(data.battalionList, data.companyList);
        deleteAll(data.companyList);
        // A missing file ends here, with the old companies already gone.
        if (!text) return;
        std::vector<std::string> records;
        vlutils::parse(records, *text, '#');
        for (std::string& record : records) {
            // The two-character break is removed first. If single line feeds went first, the
            // carriage returns would be left inside names and delays.
            vlutils::findAndReplace(record, "\r\n", "");
            vlutils::findAndReplace(record, "\n", "");
            if (record.empty()) continue;
            std::vector<std::string> fields;
            vlutils::parse(fields, record, '|');
            // A record without a company name is skipped as a whole, since its groups could not be
            // looked up.
            if (fields.empty() || fields[0].empty()) continue;
            auto* company = new CompanyData();
            company->name = fields[0];
            // Field 0 is the company, and fields 2k + 1 and 2k + 2 are the platoon and delay of
            // pair k. Five fields give the pairs (1, 2) and (3, 4), and k = 2 stops because 6 < 5
            // fails. With a sixth field the test 6 < 6 fails as well, so a platoon without a delay
            // is ignored.
            for (size_t k = 0; 2 * k + 2 < fields.size(); ++k) {
                const std::string& platoonName = fields[2 * k + 1];
                // An empty platoon name ends the team even if more pairs follow, whereas an
                // unknown name below costs just its own pair.
                if (platoonName.empty()) break;
                // This searches the platoons already loaded, so the platoon file has to be parsed
                // first. A company whose platoons are all unknown is still added, with an empty
                // team.
                PlatoonData* platoon = data.getPlatoonData(platoonName);
                if (platoon) company->team.push_back({platoon, wholeSeconds(fields[2 * k + 2])});
            }
            data.companyList.push_back(company);
        }
    }

    // In loading order.
    static constexpr File kFiles[] = {
        {"raw/to_up.dat", &towerLvUp},      {"raw/to_sk.dat", &towerSkill},  {"raw/ht_up.dat", &heroTowerLvUp},
        {"raw/ht_sk.dat", &heroTowerSkill}, {"raw/ht_so.dat", &heroTowerStone}, {"raw/to_to.dat", &tower},
        {"raw/gd_sk.dat", &heroSkill},      {"raw/en_de.dat", &enemyDefense}, {"raw/en_sk.dat", &enemySkill},
        {"raw/en_en.dat", &enemy},          {"raw/en_bo.dat", &boss},        {"raw/en_spr.dat", &enemySprite},
        {"raw/au_sq.dat", &squad},          {"raw/au_pl.dat", &platoon},     {"raw/au_co_raw.dat", &company},
        {"raw/au_bt.dat", &battalion},      {"raw/gd_evt.dat", &event},
    };

    // Comparing through string_view tests the characters and not the pointers. A name that is not
    // in kFiles does nothing. For a missing file the parser still runs, with a null text, so its
    // table is cleared and does not keep the previous contents.
    static void load(GameRawData& data, const char* file) {
        for (const File& entry : kFiles)
            if (std::string_view(entry.name) == file) entry.parse(data, raw_table::readFile(file));
    }
};

// The stone record is created in the initializer list because initGamedata runs the parser that
// writes into it. That parser never allocates one itself.
GameRawData::GameRawData() : heroTowerStoneRemoveLvUpData(new TowerHeroStoneRemoveLvUpData()) { initGamedata(); }

GameRawData::~GameRawData() {
    clearTables();
    // clearTables leaves this single record alone, so it is freed here.
    delete heroTowerStoneRemoveLvUpData;
}

// Deletes the records of the lists but not the stone record, which is reset in place by its own
// parser. dropMembers is not needed here, because the whole chain of groups goes in one pass.
void GameRawData::clearTables() {
    deleteAll(towerLvUpList);
    deleteAll(towerSkillList);
    deleteAll(heroTowerLvUpList);
    deleteAll(heroTowerSkillList);
    deleteAll(towerList);
    deleteAll(heroSkillList);
    deleteAll(eventList);
    deleteAll(enemyDefenseList);
    deleteAll(enemySkillList);
    deleteAll(enemyList);
    deleteAll(bossList);
    deleteAll(enemySpriteList);
    // Groups before their members: a group only points at the level below.
    deleteAll(battalionList);
    deleteAll(companyList);
    deleteAll(platoonList);
    deleteAll(squadList);
}

// The order counts for the spawn groups: platoons look up squads, companies look up platoons and
// battalions look up companies, each in the list loaded just before. If one came too early, its
// members would be unknown and silently dropped. The other tables convert names through constant
// tables and do not depend on each other.
void GameRawData::initGamedata() {
    initTowerLvUpData();
    initTowerSkillData();
    initHeroTowerLvUpData();
    initHeroTowerSkillData();
    initHeroTowerStoneRemoveLvUpData();
    initTowerData();
    initHeroSkillData();
    initEnemyDefenseData();
    initEnemySkillData();
    initEnemyData();
    initBossData();
    initEnemySpriteData();
    initSquadData();
    initPlatoonData();
    initCompanyData();
    initBattalionData();
    initEventData();
}

void GameRawData::init() {
    // Every loader replaces its table, so nothing is loaded twice.
    initGamedata();
}

// Both directions make the same call on the buffer in place, so scrambleBytes has to be its own
// inverse for encoded bytes to decode again.
void GameRawData::decBytes(void* buf, size_t len) { scrambleBytes(buf, len); }
void GameRawData::encBytes(void* buf, size_t len) { scrambleBytes(buf, len); }

// Replaces one table from scrambled bytes in memory, with the file name compared exactly, case
// included. True means that the name is known, not that the text held a table. Replacing a group
// file empties the teams that pointed at its records: after new squads, the platoon, company and
// battalion files have to be loaded again in that order.
bool GameRawData::loadTableFromBytes(const std::string& file, const void* data, size_t size) {
    for (const Loaders::File& entry : Loaders::kFiles) {
        if (file != entry.name) continue;
        // A null pointer with a size above 0 is not read at all. The parser then gets an empty
        // text, which is no table, and leaves its table empty.
        entry.parse(*this, data || size == 0 ? raw_table::descramble(data, data ? size : 0) : std::string());
        return true;
    }
    // For an unknown name nothing has been changed.
    return false;
}

// Each of these replaces one table from its file and can be called again at any time, but pointers
// taken from that table before the call are then invalid.
void GameRawData::initTowerLvUpData() { Loaders::load(*this, "raw/to_up.dat"); }
void GameRawData::initTowerSkillData() { Loaders::load(*this, "raw/to_sk.dat"); }
void GameRawData::initHeroTowerLvUpData() { Loaders::load(*this, "raw/ht_up.dat"); }
void GameRawData::initHeroTowerSkillData() { Loaders::load(*this, "raw/ht_sk.dat"); }
void GameRawData::initHeroTowerStoneRemoveLvUpData() { Loaders::load(*this, "raw/ht_so.dat"); }
void GameRawData::initTowerData() { Loaders::load(*this, "raw/to_to.dat"); }
void GameRawData::initHeroSkillData() { Loaders::load(*this, "raw/gd_sk.dat"); }
void GameRawData::initEnemyDefenseData() { Loaders::load(*this, "raw/en_de.dat"); }
void GameRawData::initEnemySkillData() { Loaders::load(*this, "raw/en_sk.dat"); }
void GameRawData::initEnemyData() { Loaders::load(*this, "raw/en_en.dat"); }
void GameRawData::initBossData() { Loaders::load(*this, "raw/en_bo.dat"); }
void GameRawData::initEnemySpriteData() { Loaders::load(*this, "raw/en_spr.dat"); }
// Called one by one, the group loaders need the order squads, platoons, companies, battalions.
// Reloading a level empties the teams of the level above, which has to be reloaded after it.
void GameRawData::initSquadData() { Loaders::load(*this, "raw/au_sq.dat"); }
void GameRawData::initPlatoonData() { Loaders::load(*this, "raw/au_pl.dat"); }
void GameRawData::setDataCompanies() { Loaders::load(*this, "raw/au_co_raw.dat"); }
void GameRawData::initBattalionData() { Loaders::load(*this, "raw/au_bt.dat"); }
void GameRawData::initEventData() { Loaders::load(*this, "raw/gd_evt.dat"); }

// Makes the frame names of one direction: header "orc", type "run", direction "front" and n = 3
// give orc_run_front_0, orc_run_front_1 and orc_run_front_2. Afterwards count equals the length of
// names. A negative n gives 0 and no names.
void GameRawData::setDataEnemySpriteAniDataCnt(int& count, std::vector<std::string>& names, const std::string& header,
                                               const std::string& type, const std::string& dir, int n) {
    names.clear();
    count = n > 0 ? n : 0;
    const std::string prefix = header + "_" + type + "_" + dir;
    names.reserve(static_cast<size_t>(count));
    for (int i = 0; i < n; ++i) {
        // The longest int has ten digits and a sign, 11 characters, so 12 are enough and the
        // conversion cannot run out of room. to_chars writes no terminating zero, which is why the
        // end pointer is kept for the append.
        char digits[12];
        const auto end = std::to_chars(digits, digits + sizeof digits, i).ptr;
        std::string& name = names.emplace_back();
        name.reserve(prefix.size() + static_cast<size_t>(end - digits));
        name.append(prefix).append(digits, end);
    }
}

// The getters by name share findByName: case does not matter, the first match wins, and null means
// that no such record is loaded.
TowerData* GameRawData::getTowerData(const std::string& name) const { return findByName(towerList, name); }
TowerBasicLvUpData* GameRawData::getTowerLvUpData(const std::string& name) const { return findByName(towerLvUpList, name); }
TowerBasicSkillData* GameRawData::getTowerSkillData(const std::string& name) const { return findByName(towerSkillList, name); }
TowerHeroLvUpData* GameRawData::getHeroTowerLvUpData(const std::string& name) const {
    return findByName(heroTowerLvUpList, name);
}
TowerHeroSkillData* GameRawData::getHeroTowerSkillData(const std::string& name) const {
    return findByName(heroTowerSkillList, name);
}
HeroSkillData* GameRawData::getHeroSkillData(const std::string& name) const { return findByName(heroSkillList, name); }
EnemyData* GameRawData::getEnemyData(const std::string& name) const { return findByName(enemyList, name); }
BossData* GameRawData::getBossData(const std::string& name) const { return findByName(bossList, name); }
EnemySkillData* GameRawData::getEnemySkillData(const std::string& name) const { return findByName(enemySkillList, name); }
EnemySpriteData* GameRawData::getEnemySpriteData(const std::string& name) const {
    return findByName(enemySpriteList, name);
}
SquadData* GameRawData::getSquadData(const std::string& name) const { return findByName(squadList, name); }
PlatoonData* GameRawData::getPlatoonData(const std::string& name) const { return findByName(platoonList, name); }
CompanyData* GameRawData::getCompanyData(const std::string& name) const { return findByName(companyList, name); }
BattalionData* GameRawData::getBattalionData(const std::string& name) const { return findByName(battalionList, name); }

// Records whose name was unknown at loading carry kind -1, so asking for -1 can return one of
// them. Callers holding a converted kind should test it before they come here.
EnemyData* GameRawData::getEnemyData(int kind) const {
    for (EnemyData* record : enemyList)
        if (record->kind == kind) return record;
    return nullptr;
}

BossData* GameRawData::getBossData(int kind) const {
    for (BossData* record : bossList)
        if (record->kind == kind) return record;
    return nullptr;
}

// The key is the idx given in the file and not the position in the list, so the rows may stand in
// any order.
EnemyDefenseData* GameRawData::getEnemyDefenseData(int id) const {
    for (EnemyDefenseData* record : enemyDefenseList)
        if (record->idx == id) return record;
    return nullptr;
}

// Null is the ordinary answer for a stage without a story.
EventData* GameRawData::getEventData(int stage) const {
    for (EventData* event : eventList)
        if (event->stage == stage) return event;
    return nullptr;
}

// These conversions give the position of a name in its table, or -1. They need no loaded data, so
// the parsers can use them in any order.
int GameRawData::getTowerKind(const std::string& name) { return indexOf<kTowerKindNames>(name); }
int GameRawData::getTowerSkillKind(const std::string& name) { return indexOf<kTowerSkillKindNames>(name); }
int GameRawData::getHeroTowerSkillKind(const std::string& name) { return indexOf<kHeroTowerSkillKindNames>(name); }
int GameRawData::getEnemyKind(const std::string& name) { return indexOf<kEnemyKindNames>(name); }
int GameRawData::getEnemyType(const std::string& name) {
    const int index = indexOf<kEnemyTypeNames>(name);
    // Shifts the position to the type number: enemy_type_sky is found at 1 and becomes 2. The
    // unknown case is tested first, since -1 + 1 would give 0, which is no type.
    return index < 0 ? -1 : index + 1;
}
int GameRawData::getDefenseId(const std::string& name) { return indexOf<kDefenseNames>(name); }
int GameRawData::getTriggerKind(const std::string& name) { return indexOf<kTriggerNames>(name); }
int GameRawData::getEnemySkillKind(const std::string& name) { return indexOf<kEnemySkillNames>(name); }
int GameRawData::getHeroSkillKind(const std::string& name) { return indexOf<kHeroSkillKindNames>(name); }
int GameRawData::getTowerLvUpKind(const std::string& name) { return indexOf<kTowerLvUpKindNames>(name); }

void printDir(const engine::Point&) {}
