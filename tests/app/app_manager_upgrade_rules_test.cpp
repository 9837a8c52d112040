#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/app_manager.h"
#include "gamedata/game_raw_data.h"
#include "tests/app/app_manager_fixture.h"

namespace {

// The shared manager with a fresh save and balance tables of its own: no data files, so every
// table starts empty and each test adds the records it needs.
struct UpgradeRulesTest : app_test::AppManagerTest {
    void SetUp() override {
        AppManagerTest::SetUp();
        manager->saveData = std::make_unique<SaveData>();
        kept = manager->gameRawData;
        manager->gameRawData = new GameRawData();
        tables = manager->gameRawData;
        // Levels at which nothing is left to buy, so each test opens only what it looks at.
        for (int family = 0; family < 4; ++family) save().setAppData(5, family, 15);
        save().setAppData(5, 16, 5);
        for (int skill = 3; skill <= 5; ++skill) save().setAppData(1, skill, 15);
    }
    void TearDown() override {
        delete manager->gameRawData;
        manager->gameRawData = kept;
        AppManagerTest::TearDown();
    }
    SaveData& save() { return *manager->saveData; }
    void clearRecords() {
        for (TowerBasicLvUpData* record : tables->towerLvUpList) delete record;
        tables->towerLvUpList.clear();
        for (HeroSkillData* record : tables->heroSkillList) delete record;
        tables->heroSkillList.clear();
    }
    TowerBasicLvUpData* addFamily(const std::string& name, int level, float cost) {
        auto* record = new TowerBasicLvUpData();
        record->name = name;
        record->setCost(level, cost);
        tables->towerLvUpList.push_back(record);
        return record;
    }
    HeroSkillData* addSkill(const std::string& name, int level, float cost) {
        auto* record = new HeroSkillData();
        record->name = name;
        record->setCost(level, cost);
        tables->heroSkillList.push_back(record);
        return record;
    }
    GameRawData* kept = nullptr;
    GameRawData* tables = nullptr;
};

TEST_F(UpgradeRulesTest, ATowerFamilyCanBeUpgradedWhenTheGoldCoversItsNextLevel) {
    struct Case {
        const char* record;
        int sub;
        float level;
        float gold;
        float nextCost;
        bool can;
    };
    const Case cases[] = {
        {"tower_archer", 0, 3, 99.9f, 99.5f, true},  // 99 against 99
        {"tower_bomb", 1, 3, 98.9f, 99.5f, false},
        {"tower_magic", 2, 14, 500, 500, true},
        {"tower_slow", 3, 15, 500, 0, false},  // at the top already
        {"tower_slow", 3, 13.9f, 100, 100, true},  // the level counts as 13
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        clearRecords();
        save().setAppData(5, c.sub, c.level);
        save().setAppData(0, 2, c.gold);
        TowerBasicLvUpData* record = addFamily(c.record, static_cast<int>(c.level) + 1, c.nextCost);
        record->setCost(static_cast<int>(c.level), 0);  // this level's own price does not count
        EXPECT_EQ(AppManager::canUpgradeTower(), c.can);
        save().setAppData(5, c.sub, 15);
    }
}

TEST_F(UpgradeRulesTest, TheHeroStoneCanBeUpgradedBelowItsTopLevel) {
    TowerHeroStoneRemoveLvUpData* stone = tables->heroTowerStoneRemoveLvUpData;
    stone->setCost(3, 80);
    stone->setCost(2, 1);
    save().setAppData(0, 2, 79);
    save().setAppData(5, 16, 2);
    EXPECT_FALSE(AppManager::canUpgradeTower()) << "the price of level 3 is what counts";
    save().setAppData(0, 2, 80);
    EXPECT_TRUE(AppManager::canUpgradeTower());
    save().setAppData(5, 16, 5);
    EXPECT_FALSE(AppManager::canUpgradeTower());
}

TEST_F(UpgradeRulesTest, AMissingRecordSellsNothing) {
    save().setAppData(0, 2, 100000);
    save().setAppData(5, 0, 3);
    save().setAppData(1, 3, 3);
    addFamily("tower_bomb", 4, 1);  // another family's record is no stand-in
    addSkill("skill_kind_meteo", 4, 1);
    EXPECT_FALSE(AppManager::canUpgradeTower());
    EXPECT_FALSE(AppManager::canUpgradeSkill());

    addFamily("tower_archer", 4, 1);
    addSkill("skill_kind_fire", 4, 1);
    EXPECT_TRUE(AppManager::canUpgradeTower());
    EXPECT_TRUE(AppManager::canUpgradeSkill());

    delete manager->gameRawData;
    manager->gameRawData = nullptr;
    EXPECT_FALSE(AppManager::canUpgradeTower()) << "no tables at all";
    EXPECT_FALSE(AppManager::canUpgradeSkill());
}

TEST_F(UpgradeRulesTest, APlayerSkillCanBeUpgradedWhenTheGoldCoversItsNextLevel) {
    struct Case {
        const char* record;
        int sub;
        float level;
        float gold;
        float nextCost;
        bool can;
    };
    const Case cases[] = {
        {"skill_kind_fire", 3, 0, 10, 10, true},
        {"skill_kind_meteo", 4, 7, 99.9f, 99.5f, true},
        {"skill_kind_sticky", 5, 14, 49, 50, false},
        {"skill_kind_sticky", 5, 15, 500, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        clearRecords();
        save().setAppData(1, c.sub, c.level);
        save().setAppData(0, 2, c.gold);
        addSkill(c.record, static_cast<int>(c.level) + 1, c.nextCost);
        EXPECT_EQ(AppManager::canUpgradeSkill(), c.can);
        save().setAppData(1, c.sub, 15);
    }
}

TEST_F(UpgradeRulesTest, EverythingIsFullOnlyWhenEachLineIsAtItsTop) {
    EXPECT_TRUE(AppManager::isFullUpgradeTowerSkill());
    struct Case {
        int main;
        int sub;
        float belowTop;
    };
    for (const Case& c : {Case{5, 0, 14}, Case{5, 3, 14.9f}, Case{5, 16, 4}, Case{1, 3, 14}, Case{1, 5, 0}}) {
        SCOPED_TRACE(testing::Message() << c.main << "," << c.sub);
        const float top = save().getAppData(c.main, c.sub);
        save().setAppData(c.main, c.sub, c.belowTop);
        EXPECT_FALSE(AppManager::isFullUpgradeTowerSkill());
        save().setAppData(c.main, c.sub, top);
    }
    save().setAppData(5, 1, 20);
    EXPECT_TRUE(AppManager::isFullUpgradeTowerSkill()) << "beyond the top counts as full";
}

TEST_F(UpgradeRulesTest, ATrialIsOnWhileSomeHeroTowerHasCopiesLeft) {
    EXPECT_FALSE(AppManager::isTowerTrialOn());
    save().setAppData(11, 8, 1);
    EXPECT_TRUE(AppManager::isTowerTrialOn());
    save().setAppData(11, 8, 0.5f);
    EXPECT_FALSE(AppManager::isTowerTrialOn()) << "half a copy is none";
}

}  // namespace
