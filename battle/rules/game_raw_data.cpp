#include "battle/rules/game_raw_data.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "app/scramble.h"
#include "battle/rules/raw_table_reader.h"
#include "kit/text_utils.h"
#include "kit/u_var_encrypt.h"

namespace {

template <typename Record>
void deleteAll(std::vector<Record*>& list) {
    for (Record* record : list) delete record;
    list.clear();
}

template <typename Record>
Record* findByName(const std::vector<Record*>& list, const std::string& name) {
    for (Record* record : list)
        if (vlutils::iequals(record->name, name)) return record;
    return nullptr;
}

template <size_t N>
int indexOf(const char* const (&names)[N], const std::string& name) {
    for (size_t i = 0; i < N; ++i)
        if (vlutils::iequals(names[i], name)) return static_cast<int>(i);
    return -1;
}

// Reads a member array element by element into a fixed array, up to its capacity; entries the
// file does not give keep their value.
template <typename T, size_t N>
void readFixedArray(const Json::Value& object, const char* member, T (&into)[N]) {
    const Json::Value& list = raw_table::readArray(object, member);
    const Json::ArrayIndex count = std::min<Json::ArrayIndex>(list.size(), N);
    for (Json::ArrayIndex i = 0; i < count; ++i) {
        if constexpr (std::is_same_v<T, int>) into[i] = raw_table::elementInt(list[i]);
        else into[i] = raw_table::elementFloat(list[i]);
    }
}

// Each price of a member array, whatever its length, through the record's setCost.
template <typename Record>
void readCosts(const Json::Value& object, const char* member, Record* record) {
    const Json::Value& list = raw_table::readArray(object, member);
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) record->setCost(static_cast<int>(i), raw_table::elementFloat(list[i]));
}

constexpr const char* kEnemyTypeNames[] = {"enemy_type_land", "enemy_type_sky"};
constexpr const char* kDefenseNames[] = {
    "enemy_defnese_none", "enemy_defnese_light", "enemy_defnese_medium", "enemy_defnese_heavy",
    "enemy_defnese_magic", "enemy_defnese_full", "enemy_defnese_boss",
};
constexpr const char* kTriggerNames[] = {"enemy_trigger_hp", "enemy_trigger_time", "enemy_trigger_die"};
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
    struct File {
        const char* name;
        Parser parse;
    };

    // Parses `text` as the JSON table `table` and hands each object element to `row`.
    template <typename Row>
    static void eachRow(const std::optional<std::string>& text, const char* table, Row row) {
        if (!text) return;
        const std::optional<Json::Value> list = raw_table::parseTable(*text, table);
        if (!list) return;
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
        std::fill(std::begin(record->lv_up_index), std::end(record->lv_up_index), 0.0f);
        std::fill(std::begin(record->stone_time), std::end(record->stone_time), 0.0f);
        std::fill(std::begin(record->stone_cost), std::end(record->stone_cost), 0.0f);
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
            record->kind = getTowerKind(record->name);
            record->t_kind = raw_table::readInt(row, "t_kind");
            record->t_type = raw_table::readInt(row, "t_type");
            record->t_constructTime = raw_table::readFloat(row, "t_constructTime");
            // Whole gold: a fraction in the file is dropped before the x 100.
            record->setConstCost(static_cast<float>(raw_table::readInt(row, "t_constructCost")));
            record->setUpCost(0, static_cast<float>(raw_table::readInt(row, "t_upgrade_cost1")));
            record->setUpCost(1, static_cast<float>(raw_table::readInt(row, "t_upgrade_cost2")));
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
            record->stage = raw_table::readInt(row, "Stage");
            for (const Json::Value& element : raw_table::readArray(row, "Cuts")) {
                if (!element.isObject()) continue;
                auto* cut = new CutData();
                cut->order = raw_table::readInt(element, "Order");
                cut->name = raw_table::readText(element, "name");
                cut->delaytime = raw_table::readFloat(element, "delaytime");
                cut->x = static_cast<float>(raw_table::readInt(element, "x"));
                cut->y = static_cast<float>(raw_table::readInt(element, "y"));
                record->cuts.push_back(cut);
            }
            data.eventList.push_back(record);
        });
    }

    static void none(GameRawData&, const std::optional<std::string>&) {}

    // In loading order.
    static constexpr File kFiles[] = {
        {"raw/to_up.dat", &towerLvUp},      {"raw/to_sk.dat", &towerSkill},  {"raw/ht_up.dat", &heroTowerLvUp},
        {"raw/ht_sk.dat", &heroTowerSkill}, {"raw/ht_so.dat", &heroTowerStone}, {"raw/to_to.dat", &tower},
        {"raw/gd_sk.dat", &heroSkill},      {"raw/en_de.dat", &none},        {"raw/en_sk.dat", &none},
        {"raw/en_en.dat", &none},           {"raw/en_bo.dat", &none},        {"raw/en_spr.dat", &none},
        {"raw/au_sq.dat", &none},           {"raw/au_pl.dat", &none},        {"raw/au_co_raw.dat", &none},
        {"raw/au_bt.dat", &none},           {"raw/gd_evt.dat", &event},
    };

    static void load(GameRawData& data, const char* file) {
        for (const File& entry : kFiles)
            if (std::string_view(entry.name) == file) entry.parse(data, raw_table::readFile(file));
    }
};

GameRawData::GameRawData() : heroTowerStoneRemoveLvUpData(new TowerHeroStoneRemoveLvUpData()) { initGamedata(); }

GameRawData::~GameRawData() {
    clearTables();
    delete heroTowerStoneRemoveLvUpData;
}

void GameRawData::clearTables() {
    deleteAll(towerLvUpList);
    deleteAll(towerSkillList);
    deleteAll(heroTowerLvUpList);
    deleteAll(heroTowerSkillList);
    deleteAll(towerList);
    deleteAll(heroSkillList);
    deleteAll(eventList);
}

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

void GameRawData::decBytes(void* buf, size_t len) { scrambleBytes(buf, len); }
void GameRawData::encBytes(void* buf, size_t len) { scrambleBytes(buf, len); }

bool GameRawData::loadTableFromBytes(const std::string& file, const void* data, size_t size) {
    for (const Loaders::File& entry : Loaders::kFiles) {
        if (file != entry.name) continue;
        entry.parse(*this, data || size == 0 ? raw_table::descramble(data, data ? size : 0) : std::string());
        return true;
    }
    return false;
}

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
void GameRawData::initSquadData() { Loaders::load(*this, "raw/au_sq.dat"); }
void GameRawData::initPlatoonData() { Loaders::load(*this, "raw/au_pl.dat"); }
void GameRawData::setDataCompanies() { Loaders::load(*this, "raw/au_co_raw.dat"); }
void GameRawData::initBattalionData() { Loaders::load(*this, "raw/au_bt.dat"); }
void GameRawData::initEventData() { Loaders::load(*this, "raw/gd_evt.dat"); }

void GameRawData::setDataEnemySpriteAniDataCnt(int& count, std::vector<std::string>& names, const std::string& header,
                                               const std::string& type, const std::string& dir, int n) {
    names.clear();
    count = n;
    for (int i = 0; i < n; ++i) names.push_back(header + "_" + type + "_" + dir + std::to_string(i));
}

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

EventData* GameRawData::getEventData(int stage) const {
    for (EventData* event : eventList)
        if (event->stage == stage) return event;
    return nullptr;
}

int GameRawData::getTowerKind(const std::string& name) { return indexOf(kTowerKindNames, name); }
int GameRawData::getTowerSkillKind(const std::string& name) { return indexOf(kTowerSkillKindNames, name); }
int GameRawData::getHeroTowerSkillKind(const std::string& name) { return indexOf(kHeroTowerSkillKindNames, name); }
int GameRawData::getEnemyType(const std::string& name) {
    const int index = indexOf(kEnemyTypeNames, name);
    return index < 0 ? -1 : index + 1;
}
int GameRawData::getDefenseId(const std::string& name) { return indexOf(kDefenseNames, name); }
int GameRawData::getTriggerKind(const std::string& name) { return indexOf(kTriggerNames, name); }
int GameRawData::getEnemySkillKind(const std::string& name) { return indexOf(kEnemySkillNames, name); }
int GameRawData::getHeroSkillKind(const std::string& name) { return indexOf(kHeroSkillKindNames, name); }
int GameRawData::getTowerLvUpKind(const std::string& name) { return indexOf(kTowerLvUpKindNames, name); }

void printDir(const engine::Point&) {}
