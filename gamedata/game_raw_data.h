#pragma once
// The static balance tables read from the game's data files under "raw/": towers and their
// upgrades, the basic tower skills, the hero towers' level-ups and skills, the hero-stone
// upgrade, the player-cast skills, enemies, bosses, enemy skills, defence classes, enemy
// sprites, the four levels of spawn groups and the story events.
//
// Built once (the constructor loads everything) and read-only afterwards. Each table is a list
// of owned records in file order; every lookup walks it from the front, so of two records with
// the same name the first wins. A missing or damaged file leaves only its own table empty.
// Records handed out stay owned here; callers that change values take copies.

#include <cstddef>
#include <string>
#include <vector>

#include "gamedata/event_data.h"
#include "gamedata/hero_skill_data.h"
#include "gamedata/tower_basic_lv_up_data.h"
#include "gamedata/tower_basic_skill_data.h"
#include "gamedata/tower_data.h"
#include "gamedata/tower_hero_lv_up_data.h"
#include "gamedata/tower_hero_skill_data.h"
#include "gamedata/tower_hero_stone_remove_lv_up_data.h"
#include "gamedata/tower_kind.h"
#include "platform/engine/types.h"

class BattalionData;
class BossData;
class CompanyData;
class EnemyData;
class EnemyDefenseData;
class EnemySkillData;
class EnemySpriteData;
class PlatoonData;
class SquadData;

class GameRawData {
public:
    // Creates the empty tables and the hero-stone record, then loads every table.
    GameRawData();
    ~GameRawData();
    GameRawData(const GameRawData&) = delete;
    GameRawData& operator=(const GameRawData&) = delete;

    // Loads the seventeen tables in their fixed order (the spawn groups squad, platoon,
    // company, battalion, since each level resolves names of the one below).
    void initGamedata();
    // Loads everything again, replacing the tables (the old records are deleted first).
    void init();
    void destroy() {}

    // The data-file scramble, applied in place; both directions are the same operation.
    static void decBytes(void* buf, size_t len);
    static void encBytes(void* buf, size_t len);

    // Runs the loader of one data file (its name as under "raw/", e.g. "raw/to_to.dat") on the
    // file's scrambled bytes held in memory, replacing that table only. False for a name that
    // is no data file. The tables of the level below must be loaded for the group files.
    bool loadTableFromBytes(const std::string& file, const void* data, size_t size);

    // --- the loaders, one per file -------------------------------------------------------------
    void initTowerLvUpData();                 // "raw/to_up.dat"
    void initTowerSkillData();                // "raw/to_sk.dat"
    void initHeroTowerLvUpData();             // "raw/ht_up.dat"
    void initHeroTowerSkillData();            // "raw/ht_sk.dat"
    void initHeroTowerStoneRemoveLvUpData();  // "raw/ht_so.dat"
    void initTowerData();                     // "raw/to_to.dat"
    void initHeroSkillData();                 // "raw/gd_sk.dat"
    void initEnemyDefenseData();              // "raw/en_de.dat"
    void initEnemySkillData();                // "raw/en_sk.dat"
    void initEnemyData();                     // "raw/en_en.dat"
    void initBossData();                      // "raw/en_bo.dat"
    void initEnemySpriteData();               // "raw/en_spr.dat"
    void initSquadData();                     // "raw/au_sq.dat"
    void initPlatoonData();                   // "raw/au_pl.dat"
    void initCompanyData() { setDataCompanies(); }
    void setDataCompanies();                  // "raw/au_co_raw.dat", "#" records of "|" fields
    void initBattalionData();                 // "raw/au_bt.dat"
    void initEventData();                     // "raw/gd_evt.dat"

    // Empties `names`, stores n in `count` (0 for n <= 0) and appends the frame names
    // "<header>_<type>_<dir><i>" for i = 0 to n - 1.
    static void setDataEnemySpriteAniDataCnt(int& count, std::vector<std::string>& names, const std::string& header,
                                             const std::string& type, const std::string& dir, int n);

    // --- lookups by name: ASCII case ignored, the first match in file order, or null --------------
    TowerData* getTowerData(const std::string& name) const;
    TowerBasicLvUpData* getTowerLvUpData(const std::string& name) const;
    TowerBasicSkillData* getTowerSkillData(const std::string& name) const;
    TowerHeroLvUpData* getHeroTowerLvUpData(const std::string& name) const;
    TowerHeroSkillData* getHeroTowerSkillData(const std::string& name) const;
    HeroSkillData* getHeroSkillData(const std::string& name) const;
    EnemyData* getEnemyData(const std::string& name) const;
    BossData* getBossData(const std::string& name) const;
    EnemySkillData* getEnemySkillData(const std::string& name) const;
    EnemySpriteData* getEnemySpriteData(const std::string& name) const;
    SquadData* getSquadData(const std::string& name) const;
    PlatoonData* getPlatoonData(const std::string& name) const;
    CompanyData* getCompanyData(const std::string& name) const;
    BattalionData* getBattalionData(const std::string& name) const;

    // --- lookups by number: the first match, or null -----------------------------------------------
    EnemyData* getEnemyData(int kind) const;  // by Enemy_Kind
    BossData* getBossData(int kind) const;    // by Enemy_Kind
    EnemyDefenseData* getEnemyDefenseData(int id) const;  // by "idx"
    EventData* getEventData(int stage) const;

    // --- name to number: the position in a fixed name table (ASCII case ignored), or -1 -------------
    static int getTowerKind(const std::string& name);          // Tower_Kind 0 to 28
    static int getTowerSkillKind(const std::string& name);     // 0 to 11
    static int getHeroTowerSkillKind(const std::string& name); // 0 to 8
    static int getEnemyKind(const std::string& name);          // Enemy_Kind 0 to 46
    static int getEnemyType(const std::string& name);          // 1 land, 2 sky, else -1
    static int getDefenseId(const std::string& name);          // 0 to 6
    static int getTriggerKind(const std::string& name);        // 0 to 2
    static int getEnemySkillKind(const std::string& name);     // 0 to 8
    static int getHeroSkillKind(const std::string& name);      // 0 to 2
    static int getTowerLvUpKind(const std::string& name);      // 0 to 3

    // The squads a spawn-group name expands to, in release order, as new copies that the caller
    // owns (and deletes); empty for a name that is no group of any level.
    std::vector<SquadData*> getSquadList(const std::string& name, int startDelay, int firstOrder) const;

    // --- the tables (owned records, file order) ------------------------------------------------------
    std::vector<BattalionData*> battalionList;
    std::vector<CompanyData*> companyList;
    std::vector<PlatoonData*> platoonList;
    std::vector<SquadData*> squadList;
    std::vector<EnemyDefenseData*> enemyDefenseList;
    std::vector<EnemyData*> enemyList;
    std::vector<BossData*> bossList;
    std::vector<EnemySpriteData*> enemySpriteList;
    std::vector<TowerData*> towerList;
    std::vector<EnemySkillData*> enemySkillList;
    std::vector<HeroSkillData*> heroSkillList;
    std::vector<TowerBasicLvUpData*> towerLvUpList;
    std::vector<TowerBasicSkillData*> towerSkillList;
    std::vector<TowerHeroLvUpData*> heroTowerLvUpList;
    std::vector<TowerHeroSkillData*> heroTowerSkillList;
    std::vector<EventData*> eventList;
    TowerHeroStoneRemoveLvUpData* heroTowerStoneRemoveLvUpData = nullptr;  // owned, never null

private:
    struct Loaders;
    void clearTables();
};

// Kept for the callers that print a route step; does nothing.
void printDir(const engine::Point& point);
