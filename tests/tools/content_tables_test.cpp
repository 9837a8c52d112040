// The packed sample balance tables load completely with the game's own loaders: nothing that a
// wave, a tower or an enemy names is missing, and no spawn-group member is dropped on the way.

#include <gtest/gtest.h>
#include <json/reader.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "battle/rules/stage_container.h"
#include "gamedata/battalion_data.h"
#include "gamedata/boss_data.h"
#include "gamedata/company_data.h"
#include "gamedata/enemy_data.h"
#include "gamedata/enemy_defense_data.h"
#include "gamedata/enemy_kind.h"
#include "gamedata/enemy_skill_data.h"
#include "gamedata/enemy_sprite_data.h"
#include "gamedata/game_raw_data.h"
#include "gamedata/platoon_data.h"
#include "gamedata/squad_data.h"
#include "kit/scramble.h"
#include "platform/engine/file_utils.h"

namespace {

class ContentTables : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        auto* files = engine::FileUtils::getInstance();
        const std::vector<std::string> saved = files->getSearchPaths();
        files->setSearchPaths({std::string(GRENDMOOR_CONTENT_DIR) + "/"});
        data = new GameRawData();
        files->setSearchPaths(saved);
    }
    static void TearDownTestSuite() {
        delete data;
        data = nullptr;
    }

    // The packed JSON of a table, unscrambled, to compare what the loaders kept with what was written.
    static Json::Value packed(const std::string& name) {
        std::ifstream in(std::filesystem::path(GRENDMOOR_CONTENT_DIR) / "raw" / (name + ".dat"), std::ios::binary);
        std::istringstream text(scrambledCopy(std::string(std::istreambuf_iterator<char>(in), {})));
        Json::Value value;
        std::string errors;
        EXPECT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), text, &value, &errors)) << errors;
        return value;
    }

    static GameRawData* data;
};

GameRawData* ContentTables::data = nullptr;

TEST_F(ContentTables, EveryTableHasRecords) {
    EXPECT_FALSE(data->towerLvUpList.empty());
    EXPECT_FALSE(data->towerSkillList.empty());
    EXPECT_FALSE(data->heroTowerLvUpList.empty());
    EXPECT_FALSE(data->heroTowerSkillList.empty());
    EXPECT_FALSE(data->towerList.empty());
    EXPECT_FALSE(data->heroSkillList.empty());
    EXPECT_FALSE(data->enemyDefenseList.empty());
    EXPECT_FALSE(data->enemySkillList.empty());
    EXPECT_FALSE(data->enemyList.empty());
    EXPECT_FALSE(data->bossList.empty());
    EXPECT_FALSE(data->enemySpriteList.empty());
    EXPECT_FALSE(data->squadList.empty());
    EXPECT_FALSE(data->platoonList.empty());
    EXPECT_FALSE(data->companyList.empty());
    EXPECT_FALSE(data->battalionList.empty());
    EXPECT_FALSE(data->eventList.empty());
}

TEST_F(ContentTables, EveryTowerKindHasItsRecords) {
    for (int kind = 0; kind < tower_kind_cnt; ++kind) {
        SCOPED_TRACE(kTowerKindNames[kind]);
        const TowerData* tower = data->getTowerData(kTowerKindNames[kind]);
        ASSERT_NE(tower, nullptr);
        EXPECT_EQ(tower->kind, kind);
        EXPECT_GT(tower->t_type, 0);
        EXPECT_GT(tower->bullet.b_shootrange, 0.0f);
        EXPECT_GT(tower->bullet.b_reloadtime, 0.0f);
        // A basic kind's upgrade stays in its own line, and every upgrade has a price.
        for (int i = 0; i < 2; ++i) {
            const int up = i == 0 ? tower->upgradeKind1 : tower->upgradeKind2;
            if (up < 0) continue;
            EXPECT_EQ(up / 5, kind / 5);
            EXPECT_GT(up, kind);
            EXPECT_GT(tower->getUpCost(i), 0.0f);
        }
        if (kind >= 20) {
            const int hero = kind - 19;
            EXPECT_NE(data->getHeroTowerLvUpData("tower_hero_" + std::to_string(hero)), nullptr);
            EXPECT_NE(data->getHeroTowerSkillData("tower_skill_hero_" + std::to_string(hero)), nullptr);
        } else {
            EXPECT_NE(data->getTowerLvUpData(kTowerLvUpKindNames[kind / 5]), nullptr);
        }
    }
    // The first kind of each line is built from scratch; the others are reached by upgrades.
    for (int line = 0; line < 4; ++line) EXPECT_GT(data->getTowerData(kTowerKindNames[5 * line])->getConstCost(), 0.0f);
    for (const char* skill : kTowerSkillKindNames) EXPECT_NE(data->getTowerSkillData(skill), nullptr) << skill;
    for (const char* skill : kHeroSkillKindNames) EXPECT_NE(data->getHeroSkillData(skill), nullptr) << skill;
}

TEST_F(ContentTables, EveryEnemyKindHasItsRecordsAndFrames) {
    for (int kind = 0; kind < enemy_kind_cnt; ++kind) {
        SCOPED_TRACE(kEnemyKindNames[kind]);
        const EnemyData* enemy = data->getEnemyData(kEnemyKindNames[kind]);
        ASSERT_NE(enemy, nullptr);
        EXPECT_EQ(enemy->kind, kind);
        EXPECT_GT(enemy->enemy_hp, 0);
        EXPECT_GT(enemy->enemy_speed, 0);
        EXPECT_NE(data->getEnemyDefenseData(enemy->enemy_defense_name), nullptr);
        if (enemy->enemy_skill >= 0) {
            EXPECT_GE(enemy->enemy_trigger, 0);
            bool skillFound = false;
            for (const EnemySkillData* skill : data->enemySkillList) skillFound = skillFound || skill->kind == enemy->enemy_skill;
            EXPECT_TRUE(skillFound) << "skill " << enemy->enemy_skill;
        }
        if (kind >= 40 && kind <= 44) {
            EXPECT_NE(data->getBossData(kind), nullptr);
        }

        const EnemySpriteData* sprite = data->getEnemySpriteData(kEnemyKindNames[kind]);
        ASSERT_NE(sprite, nullptr);
        const _EnemyAniData* types[] = {&sprite->runFrames, &sprite->deadFrames, &sprite->skillFrames};
        for (const _EnemyAniData* frames : types) {
            for (int dir = 0; dir < kEnemyDirCount; ++dir) {
                EXPECT_GT(frames->frameCount[dir], 0) << "direction " << dir;
                ASSERT_FALSE(frames->frameNames[dir].empty());
                EXPECT_EQ(frames->frameNames[dir][0].rfind(sprite->enemy_img_header + "_", 0), 0u);
                EXPECT_GE(frames->dirIndex[dir], 0) << "facing " << dir;
            }
        }
    }
}

TEST_F(ContentTables, NoSpawnGroupMemberIsDropped) {
    const Json::Value squads = packed("au_sq")["squads"];
    ASSERT_EQ(squads.size(), data->squadList.size());
    for (Json::ArrayIndex i = 0; i < squads.size(); ++i) {
        EXPECT_EQ(data->squadList[i]->units.size(), squads[i]["team"].size()) << data->squadList[i]->name;
        EXPECT_FALSE(data->squadList[i]->units.empty()) << data->squadList[i]->name;
    }
    const Json::Value platoons = packed("au_pl")["platoons"];
    ASSERT_EQ(platoons.size(), data->platoonList.size());
    for (Json::ArrayIndex i = 0; i < platoons.size(); ++i)
        EXPECT_EQ(data->platoonList[i]->team.size(), platoons[i]["team"].size()) << data->platoonList[i]->name;
    const Json::Value battalions = packed("au_bt")["battalions"];
    ASSERT_EQ(battalions.size(), data->battalionList.size());
    for (Json::ArrayIndex i = 0; i < battalions.size(); ++i)
        EXPECT_EQ(data->battalionList[i]->team.size(), battalions[i]["team"].size()) << data->battalionList[i]->name;
    // The company text: a record's field count is 1 + 2 per member.
    std::ifstream in(std::filesystem::path(GRENDMOOR_CONTENT_DIR) / "raw" / "au_co_raw.dat", std::ios::binary);
    const std::string text = scrambledCopy(std::string(std::istreambuf_iterator<char>(in), {}));
    size_t records = 0;
    for (size_t start = 0, end; (end = text.find('#', start)) != std::string::npos; start = end + 1) {
        const std::string record = text.substr(start, end - start);
        if (record.find_first_not_of("\r\n") == std::string::npos) continue;
        ASSERT_LT(records, data->companyList.size());
        const size_t bars = static_cast<size_t>(std::count(record.begin(), record.end(), '|'));
        EXPECT_EQ(data->companyList[records]->team.size() * 2, bars) << data->companyList[records]->name;
        EXPECT_FALSE(data->companyList[records]->team.empty()) << data->companyList[records]->name;
        ++records;
    }
    EXPECT_EQ(records, data->companyList.size());
}

// The battalions that the waves name (content/tables/README.md) all exist and release enemies.
TEST_F(ContentTables, EveryWaveBattalionExpands) {
    std::vector<std::string> names;
    char name[48];
    for (int w = 1; w <= 10; ++w) {
        for (int s = 1; s <= 25; ++s) {
            std::snprintf(name, sizeof name, "bt_stage%02d_w%02d", s, w);
            names.push_back(name);
            std::snprintf(name, sizeof name, "bt_challenge%02d_w%02d", s, w);
            names.push_back(name);
        }
        for (int e = 1; e <= 5; ++e) {
            std::snprintf(name, sizeof name, "bt_endless%d_w%02d", e, w);
            names.push_back(name);
        }
    }
    for (const std::string& group : names) {
        ASSERT_NE(data->getBattalionData(group), nullptr) << group;
        const std::vector<SquadData*> squads = data->getSquadList(group, 0, 0);
        EXPECT_FALSE(squads.empty()) << group;
        for (SquadData* squad : squads) delete squad;
    }
    // The last wave of every fifth stage brings that group's boss.
    for (int boss = 1; boss <= 5; ++boss) {
        std::snprintf(name, sizeof name, "bt_stage%02d_w10", boss * 5);
        const std::vector<SquadData*> squads = data->getSquadList(name, 0, 0);
        bool found = false;
        for (SquadData* squad : squads) {
            for (int unit : squad->units) found = found || unit == 39 + boss;
            delete squad;
        }
        EXPECT_TRUE(found) << name;
    }
}

// Every group that a packed wave names exists in the tables and releases at least one enemy.
TEST_F(ContentTables, EveryGroupTheWavesNameExpands) {
    std::ifstream in(std::filesystem::path(GRENDMOOR_CONTENT_DIR) / "raw" / "wave.dat", std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    const auto entries = parseContainer(bytes);
    ASSERT_TRUE(entries.has_value());
    ASSERT_FALSE(entries->empty());
    size_t named = 0;
    for (const ContainerEntry& entry : *entries) {
        std::istringstream text(scrambledCopy(std::string(bytes.begin() + static_cast<std::ptrdiff_t>(entry.start),
                                                          bytes.begin() + static_cast<std::ptrdiff_t>(entry.start + entry.size))));
        Json::Value wave;
        std::string errors;
        ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), text, &wave, &errors)) << errors;
        for (const Json::Value& w : wave["Waves"])
            for (const Json::Value& point : w["Points"])
                for (const Json::Value& group : point["Enemies"]) {
                    const std::vector<SquadData*> squads = data->getSquadList(group["unit"].asString(), 0, 0);
                    EXPECT_FALSE(squads.empty()) << group["unit"].asString();
                    for (SquadData* squad : squads) delete squad;
                    ++named;
                }
    }
    EXPECT_GT(named, 0u);
}

}  // namespace
