/*
 * Exercises a process-wide store of game tuning values that are kept under text keys and reached
 * through typed setters and getters or directly by key. The fixture purges and rebuilds the store
 * around each test, so a value changed in one test cannot reach the next. The first tests compare
 * the built-in tables with literal copies, and later ones tie setters and getters to exact keys,
 * then cover missing entries, price texts in JSON and the ruby price of finishing an upgrade
 * early. A second fixture sends Java calls to handlers registered by the test, which must be in
 * place before the store asks for its device values.
 */
#include "app/var_list.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/android/java_glue.h"
#include "platform/android/java_handlers.h"

namespace {

using namespace std::string_literals;

// Every test starts from a freshly filled store.
struct VarListTest : ::testing::Test {
    // The purge comes before getInstance so that an instance left from earlier in the process is
    // dropped first. In the other order vars would point at a destroyed store.
    void SetUp() override {
        VarList::purgeSharedVarLIst();
        vars = VarList::getInstance();
    }
    // Removes whatever the test changed. vars is left dangling here, which holds only because the
    // next SetUp fetches a new pointer.
    void TearDown() override { VarList::purgeSharedVarLIst(); }
    // Borrowed, not owned: the store's static functions create and destroy the instance. A test
    // that purges the store must fetch the pointer again before using it.
    VarList* vars = nullptr;
};

// Both values are moved away from their defaults first, so reading 2800 and "en" afterwards shows
// that the store was rebuilt and not merely handed out again.
TEST_F(VarListTest, OneInstanceUntilPurgedThenAFreshOneWithTheDefaults) {
    EXPECT_EQ(VarList::getInstance(), vars);
    vars->setShop_ItemCnt(0, 5, 1);
    vars->setSVR_VAR_Language("de");
    VarList::purgeSharedVarLIst();
    VarList::purgeSharedVarLIst();  // a second purge has nothing left to destroy
    VarList* fresh = VarList::getInstance();
    EXPECT_EQ(fresh->getShop_ItemCnt(0, 5), 2800);
    EXPECT_EQ(fresh->getSVR_VAR_Language(), "en");
    // The pointer taken in SetUp died with the purge, so the fixture's member is moved to the live
    // instance.
    vars = fresh;
}

// --- The built-in tables, row by row -----------------------------------------------------

TEST_F(VarListTest, AttendancePaysTheSameFourWeeksEveryMonth) {
    // Months and days count from zero. Each week is six equal amounts closed by a much smaller
    // number: days 6, 13, 20 and 27 give 10, 20, 40 and 80.
    const int byDay[28] = {1000, 1000, 1000, 1000, 1000, 1000, 10, 2000, 2000, 2000, 2000, 2000, 2000, 20,
                           3000, 3000, 3000, 3000, 3000, 3000, 40, 5000, 5000, 5000, 5000, 5000, 5000, 80};
    for (int month = 0; month < 12; ++month)
        for (int day = 0; day < 28; ++day)
            EXPECT_EQ(vars->getAttendance_item(month, day), byDay[day]) << "month " << month << " day " << day;
}

TEST_F(VarListTest, DailySaleByWeekdayInBothRows) {
    // Indexed by weekday from 0 to 6. Both rows must hold the same seven values, and the
    // percentage is 10 in every cell.
    const int index[7] = {2, 1, 4, 2, 1, 2, 4};
    for (int row = 0; row < 2; ++row) {
        for (int weekday = 0; weekday < 7; ++weekday) {
            EXPECT_EQ(vars->getShop_SaleIdx(row, weekday), index[weekday]) << row << "/" << weekday;
            EXPECT_EQ(vars->getShop_SalePercent(row, weekday), 10) << row << "/" << weekday;
        }
    }
}

TEST_F(VarListTest, ShopItemAmountsAndPrices) {
    // The two lists run in parallel: the loop below takes its bound from amounts and uses the same
    // index on prices, so they must have equal length or prices would be read past its end.
    struct Row {
        int row;
        std::vector<int> amounts, prices;
    };
    const Row rows[] = {
        {0, {60, 100, 210, 660, 1200, 2800}, {3000, 5000, 10000, 30000, 50000, 100000}},
        {1, {1500, 15000, 30000, 110000, 195000, 420000}, {10, 100, 200, 600, 1000, 2000}},
        {2, {15, 7, 3}, {200, 100, 50}},
        {3, {200}, {10000}},
    };
    for (const Row& r : rows) {
        // The row number is stored in the struct rather than taken from the array position, and
        // the rows differ in length (6, 6, 3 and 1), so the bound has to come from each row.
        for (int item = 0; item < static_cast<int>(r.amounts.size()); ++item) {
            EXPECT_EQ(vars->getShop_ItemCnt(r.row, item), r.amounts[item]) << r.row << "/" << item;
            EXPECT_EQ(vars->getShop_ItemPrice(r.row, item), r.prices[item]) << r.row << "/" << item;
        }
        // The item after a row's last was never stored.
        const int past = static_cast<int>(r.amounts.size());
        // In row 3, which has the single item 0, this asks for item 1 and expects 0 for both
        // amount and price.
        EXPECT_EQ(vars->getShop_ItemCnt(r.row, past), 0) << r.row;
        EXPECT_EQ(vars->getShop_ItemPrice(r.row, past), 0) << r.row;
    }
}

TEST_F(VarListTest, EveryStoreProductShowsBuyUntilThePricesArrive) {
    // Only row 0 holds price texts, for items 0 to 12. Item 13 and the whole of row 1 have no
    // entry, and a missing text reads as empty rather than as "BUY".
    for (int item = 0; item < 13; ++item) EXPECT_EQ(vars->getShop_ItemPriceString(0, item), "BUY") << item;
    EXPECT_EQ(vars->getShop_ItemPriceString(0, 13), "");
    EXPECT_EQ(vars->getShop_ItemPriceString(1, 0), "");
}

TEST_F(VarListTest, HeroTowerCurrenciesAndPrices) {
    // In this table the first index picks the kind of value and the second the hero: row 0 is the
    // currency, row 1 the price. Hero 0 therefore reads 0 and 10000, hero 1 reads 1 and 210, and
    // hero 5 reads 0 in both rows.
    const int currency[9] = {0, 1, 1, 1, 1, 0, 1, 1, 1};
    const int price[9] = {10000, 210, 210, 210, 210, 0, 210, 210, 210};
    for (int hero = 0; hero < 9; ++hero) {
        EXPECT_EQ(vars->getHero_ItemKindAndPrice(0, hero), currency[hero]) << hero;
        EXPECT_EQ(vars->getHero_ItemKindAndPrice(1, hero), price[hero]) << hero;
    }
}

TEST_F(VarListTest, ManaRefillCurrenciesAndPrices) {
    // Same layout as the hero table, with the currency in row 0 and the price in row 1. The
    // currency changes from 0 to 1 at refill 3, which is why the price falls from 1000 to 10
    // there.
    const int currency[5] = {0, 0, 0, 1, 1};
    const int price[5] = {500, 750, 1000, 10, 15};
    for (int refill = 0; refill < 5; ++refill) {
        EXPECT_EQ(vars->getMana_RefillKindAndPrice(0, refill), currency[refill]) << refill;
        EXPECT_EQ(vars->getMana_RefillKindAndPrice(1, refill), price[refill]) << refill;
    }
}

TEST_F(VarListTest, ContinuesByLevelAndCount) {
    // Life and resource depend on the level alone and cost on the count alone, although the store
    // keeps an entry for every pair. Level 0 with count 9 gives 20 life, 400 resource and a cost
    // of 300.
    const int life[3] = {20, 1, 1};
    const int resource[3] = {400, 500, 500};
    const int cost[10] = {50, 75, 100, 125, 150, 175, 200, 225, 250, 300};
    for (int level = 0; level < 3; ++level) {
        for (int count = 0; count < 10; ++count) {
            EXPECT_EQ(vars->getContinueAddLife(level, count), life[level]) << level << "/" << count;
            EXPECT_EQ(vars->getContinueAddRes(level, count), resource[level]) << level << "/" << count;
            EXPECT_EQ(vars->getContinueCost(level, count), cost[count]) << level << "/" << count;
        }
        // Callers cap the continue number at 9; there is no tenth entry.
        EXPECT_EQ(vars->getContinueCost(level, 10), 0);
    }
}

TEST_F(VarListTest, StarRewardsOfEveryStage) {
    // Easy has one reward per star, while normal and hard have a single number that belongs to
    // star 0. The initialisers below rely on the field order: the five ruby values first, then the
    // five gold values.
    struct Stage {
        int easyRuby[3], normalRuby, hardRuby;
        int easyGold[3], normalGold, hardGold;
    };
    // The size is written out, so a surplus row would not compile, but a missing one would be
    // filled with zeros and show up only as failed comparisons. Rows are matched to stages by
    // position.
    const Stage stages[25] = {
        {{100, 1, 1}, 3, 3, {30, 40, 60}, 200, 240},       // 0
        {{100, 1, 1}, 3, 4, {40, 60, 100}, 200, 240},      // 1
        {{1, 1, 1}, 4, 5, {40, 70, 110}, 240, 260},        // 2
        {{1, 1, 1}, 4, 5, {40, 70, 110}, 260, 290},        // 3
        {{200, 8, 11}, 4, 7, {50, 70, 110}, 260, 290},     // 4
        {{1, 1, 1}, 4, 5, {40, 70, 110}, 280, 540},        // 5
        {{1, 1, 1}, 5, 7, {40, 70, 110}, 280, 540},        // 6
        {{1, 1, 1}, 5, 7, {50, 80, 140}, 400, 580},        // 7
        {{1, 1, 1}, 7, 7, {50, 80, 140}, 400, 580},        // 8
        {{200, 9, 14}, 7, 8, {60, 90, 140}, 580, 640},     // 9
        {{1, 1, 1}, 5, 7, {60, 90, 140}, 580, 640},        // 10
        {{1, 1, 2}, 7, 8, {70, 110, 180}, 460, 720},       // 11
        {{1, 1, 2}, 7, 9, {70, 110, 180}, 460, 720},       // 12
        {{1, 1, 2}, 8, 11, {90, 140, 230}, 720, 1080},     // 13
        {{10, 12, 18}, 9, 11, {90, 140, 230}, 720, 1080},  // 14
        {{1, 1, 2}, 7, 8, {110, 160, 270}, 940, 1140},     // 15
        {{1, 2, 2}, 8, 11, {110, 160, 270}, 940, 1140},    // 16
        {{1, 2, 2}, 9, 11, {120, 170, 290}, 1000, 1260},   // 17
        {{2, 2, 3}, 11, 12, {120, 170, 290}, 1000, 1260},  // 18
        {{13, 15, 23}, 11, 14, {150, 230, 380}, 900, 1300},  // 19
        {{1, 2, 2}, 8, 11, {150, 230, 380}, 900, 1300},    // 20
        {{1, 2, 2}, 9, 12, {180, 270, 450}, 1080, 1460},   // 21
        {{2, 2, 3}, 11, 14, {180, 270, 450}, 1080, 1460},  // 22
        {{2, 2, 3}, 12, 16, {220, 320, 540}, 1100, 1460},  // 23
        {{15, 18, 27}, 13, 17, {260, 390, 650}, 1340, 1700},  // 24
    };
    for (int stage = 0; stage < 25; ++stage) {
        const Stage& s = stages[stage];
        for (int star = 0; star < 3; ++star) {
            // Adds the stage and star to each failure message in this pass, since the expectations
            // below carry no message of their own.
            SCOPED_TRACE(::testing::Message() << "stage " << stage << " star " << star);
            EXPECT_EQ(vars->getClear_Ruby(stage, 0, star), s.easyRuby[star]);
            EXPECT_EQ(vars->getClear_Gold(stage, 0, star), s.easyGold[star]);
            // Normal and hard pay for their first star only.
            EXPECT_EQ(vars->getClear_Ruby(stage, 1, star), star == 0 ? s.normalRuby : 0);
            EXPECT_EQ(vars->getClear_Ruby(stage, 2, star), star == 0 ? s.hardRuby : 0);
            EXPECT_EQ(vars->getClear_Gold(stage, 1, star), star == 0 ? s.normalGold : 0);
            EXPECT_EQ(vars->getClear_Gold(stage, 2, star), star == 0 ? s.hardGold : 0);
            // Challenge rubies have no built-in amounts: all 25 stages read 0 at each level and
            // star until a setter writes one.
            for (int level = 0; level < 3; ++level) EXPECT_EQ(vars->getClear_Challenge_Ruby(stage, level, star), 0);
        }
    }
    // Stage 24 is the last one stored, so 25 is the first index past the table.
    EXPECT_EQ(vars->getClear_Ruby(25, 0, 0), 0);
}

TEST_F(VarListTest, UpgradeDurationsByGroupAndLevel) {
    // Durations in minutes, from one minute up to 7200, which is five days. Groups 0 and 2 use all
    // fifteen steps, and group 1 stops after 60.
    const int ladder[15] = {1, 5, 10, 30, 60, 180, 300, 420, 600, 720, 1440, 2880, 4320, 5760, 7200};
    for (int level = 0; level < 15; ++level) {
        EXPECT_EQ(vars->getTowerHeroSkillUpMinute(0, level), ladder[level]) << level;
        EXPECT_EQ(vars->getTowerHeroSkillUpMinute(2, level), ladder[level]) << level;
        // The hero stone has five levels of duration only.
        EXPECT_EQ(vars->getTowerHeroSkillUpMinute(1, level), level < 5 ? ladder[level] : 0) << level;
    }
    EXPECT_EQ(vars->getTowerHeroSkillUpMinute(0, 15), 0);
    EXPECT_EQ(vars->getTowerHeroSkillUpMinute(3, 0), 0);
    // These two defaults belong together: 5 rubies for every started block of 20 minutes. The
    // quick finish tests below compute with them.
    EXPECT_EQ(vars->getTowerHeroSkillUpDefaultRuby(), 5);
    EXPECT_EQ(vars->getTowerHeroSkillUpBaseTime(), 20);
}

TEST_F(VarListTest, SingleValuesStartAtTheirDefaults) {
    // A fresh store has no device id or AID, yet country and language already answer "us" and
    // "en", so callers get a usable code before the device has been asked.
    EXPECT_EQ(vars->getSVR_VAR_DeviceId(), "");
    EXPECT_EQ(vars->getSVR_VAR_Country(), "us");
    EXPECT_EQ(vars->getSVR_VAR_Language(), "en");
    EXPECT_EQ(vars->getSVR_VAR_Version(), 0);
    EXPECT_EQ(vars->getSVR_VAR_AID(), "");
    EXPECT_FALSE(vars->getCrossOn());
    EXPECT_FALSE(vars->getCross_Svr_OK());
    EXPECT_EQ(vars->getCross_ImgUrl(0), "");
    EXPECT_EQ(vars->getCross_Link(0), "");
    EXPECT_EQ(vars->getCoolRewardKind(), 0);
    EXPECT_EQ(vars->getCoolRewardCount(), 0);
    // The switches are stored as 0; the version is not stored at all.
    EXPECT_EQ(vars->GetVarInt32("SVR_CRSS_LINK_ON", -1), 0);
    // The second argument is what comes back for an absent key, so -1 separates a missing entry
    // from a stored 0. The version getter above answers 0 although nothing is stored.
    EXPECT_EQ(vars->GetVarInt32("SVR_VERSION", -1), -1);
}

// --- Keys, setters and getters -------------------------------------------------------------

// Other records and tools read these values by their literal keys, so every pattern must come
// out exactly: each setter is checked against the key it must have written.
TEST_F(VarListTest, SettersWriteTheKeysOfTheirPatterns) {
    // Pairs a literal key with the setter and getter that must use it. The getter type returns int
    // so that switches and numbers share one table; the switch rows convert their bool to 0 or 1.
    struct Case {
        const char* key;
        std::function<void(VarList&)> set;
        std::function<int(const VarList&)> get;
    };
    // Within each indexed row the indices differ from one another, as in 24, 2, 1, so a setter
    // that swapped two of them would build another key. The separators are not uniform either: the
    // sale index uses D before the weekday and the sale percentage uses M.
    const Case cases[] = {
        {"SVR_VERSION", [](VarList& v) { v.setSVR_VAR_Version(7); }, [](const VarList& v) { return v.getSVR_VAR_Version(); }},
        {"SVR_CRSS_LINK_ON", [](VarList& v) { v.setCrossOn(true); }, [](const VarList& v) { return int(v.getCrossOn()); }},
        {"SVR_CRSS_SVR_OK", [](VarList& v) { v.setCross_Svr_OK(true); },
         [](const VarList& v) { return int(v.getCross_Svr_OK()); }},
        {"SVR_ATTITM11M27", [](VarList& v) { v.setAttendance_item(11, 27, 7); },
         [](const VarList& v) { return v.getAttendance_item(11, 27); }},
        {"SVR_SHPSLIDX1D6", [](VarList& v) { v.setShop_SaleIdx(1, 6, 7); },
         [](const VarList& v) { return v.getShop_SaleIdx(1, 6); }},
        {"SVR_SHPSLPCNT1M6", [](VarList& v) { v.setShop_SalePercent(1, 6, 7); },
         [](const VarList& v) { return v.getShop_SalePercent(1, 6); }},
        {"SVR_SHPITMCNT3I0", [](VarList& v) { v.setShop_ItemCnt(3, 0, 7); },
         [](const VarList& v) { return v.getShop_ItemCnt(3, 0); }},
        {"SVR_SHPITMPRCE2I1", [](VarList& v) { v.setShop_ItemPrice(2, 1, 7); },
         [](const VarList& v) { return v.getShop_ItemPrice(2, 1); }},
        {"SVR_HEROITMKNDPRCE1I8", [](VarList& v) { v.setHero_ItemKindAndPrice(1, 8, 7); },
         [](const VarList& v) { return v.getHero_ItemKindAndPrice(1, 8); }},
        {"SVR_MANAREFLKNDPRCE1I4", [](VarList& v) { v.setMana_RefillKindAndPrice(1, 4, 7); },
         [](const VarList& v) { return v.getMana_RefillKindAndPrice(1, 4); }},
        {"SVR_CNTNUADLFE2CNT9", [](VarList& v) { v.setContinueAddLife(2, 9, 7); },
         [](const VarList& v) { return v.getContinueAddLife(2, 9); }},
        {"SVR_CNTNUADRSRC2CNT9", [](VarList& v) { v.setContinueAddRes(2, 9, 7); },
         [](const VarList& v) { return v.getContinueAddRes(2, 9); }},
        {"SVR_CNTNUCST2CNT9", [](VarList& v) { v.setContinueCost(2, 9, 7); },
         [](const VarList& v) { return v.getContinueCost(2, 9); }},
        {"SVR_CLRRBYS24M2S1", [](VarList& v) { v.setClear_Ruby(24, 2, 1, 7); },
         [](const VarList& v) { return v.getClear_Ruby(24, 2, 1); }},
        {"SVR_CLRGLDS24M2S1", [](VarList& v) { v.setClear_Gold(24, 2, 1, 7); },
         [](const VarList& v) { return v.getClear_Gold(24, 2, 1); }},
        {"SVR_CHLGECLRRBYS24M2S1", [](VarList& v) { v.setClear_Challenge_Ruby(24, 2, 1, 7); },
         [](const VarList& v) { return v.getClear_Challenge_Ruby(24, 2, 1); }},
        {"SVR_UPTMRBY_K1_L4", [](VarList& v) { v.setTowerHeroSkillUpMinute(1, 4, 7); },
         [](const VarList& v) { return v.getTowerHeroSkillUpMinute(1, 4); }},
        {"SVR_UPDFLTRBY", [](VarList& v) { v.setTowerHeroSkillUpDefaultRuby(7); },
         [](const VarList& v) { return v.getTowerHeroSkillUpDefaultRuby(); }},
        {"SVR_UPDFLTTM", [](VarList& v) { v.setTowerHeroSkillUpBaseTime(7); },
         [](const VarList& v) { return v.getTowerHeroSkillUpBaseTime(); }},
        {"GM_CLRWRDKND", [](VarList& v) { v.setCoolRewardKind(7); }, [](const VarList& v) { return v.getCoolRewardKind(); }},
        {"GM_CLRWRDCNT", [](VarList& v) { v.setCoolRewardCount(7); },
         [](const VarList& v) { return v.getCoolRewardCount(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        c.set(*vars);
        const int expected = c.get(*vars);
        // Without this check a wrong key could pass unnoticed, because two missing entries that
        // both read as 0 would compare equal.
        EXPECT_NE(expected, 0);
        EXPECT_EQ(vars->GetVarInt32(c.key), expected);
        // And the getter reads that key: a value put there directly comes back.
        vars->SetVarInt32(c.key, 1);
        // The value 1 suits every row: it differs from the 7 written before, and it is the one raw
        // number for which a switch reads as on.
        EXPECT_EQ(c.get(*vars), 1);
    }
}

TEST_F(VarListTest, TextSettersWriteTheKeysOfTheirPatterns) {
    // Text counterpart of the table above. The setter takes the text as an argument, so all rows
    // can be run with the same sample.
    struct Case {
        const char* key;
        std::function<void(VarList&, const std::string&)> set;
        std::function<std::string(const VarList&)> get;
    };
    const Case cases[] = {
        {"SVR_DEVIDEID", [](VarList& v, const std::string& t) { v.setSVR_VAR_DeviceId(t); },
         [](const VarList& v) { return v.getSVR_VAR_DeviceId(); }},
        {"SVR_COUNTRY", [](VarList& v, const std::string& t) { v.setSVR_VAR_Country(t); },
         [](const VarList& v) { return v.getSVR_VAR_Country(); }},
        {"SVR_LANGUAGE", [](VarList& v, const std::string& t) { v.setSVR_VAR_Language(t); },
         [](const VarList& v) { return v.getSVR_VAR_Language(); }},
        {"SVR_AID", [](VarList& v, const std::string& t) { v.setSVR_VAR_AID(t); },
         [](const VarList& v) { return v.getSVR_VAR_AID(); }},
        {"SVR_CRSS_IMG_URL3", [](VarList& v, const std::string& t) { v.setCross_ImgUrl(3, t); },
         [](const VarList& v) { return v.getCross_ImgUrl(3); }},
        {"SVR_CRSS_LNK3", [](VarList& v, const std::string& t) { v.setCross_Link(3, t); },
         [](const VarList& v) { return v.getCross_Link(3); }},
        {"SVR_SHPITMPRCESTR0I12", [](VarList& v, const std::string& t) { v.setShop_ItemPriceString(0, 12, t); },
         [](const VarList& v) { return v.getShop_ItemPriceString(0, 12); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // The sample must not contain "OA": the link and AID setters rewrite that pair, and the
        // stored text would then differ from the one passed in.
        c.set(*vars, "text 1");
        EXPECT_EQ(vars->GetVarString(c.key), "text 1");
        EXPECT_EQ(c.get(*vars), "text 1");
    }
}

// Other values are stored and read back first, so the fallbacks seen afterwards come from the
// empty texts and not from untouched defaults. The device id has no fallback and stays empty.
TEST_F(VarListTest, EmptyDeviceTextsAnswerTheFallbacks) {
    vars->setSVR_VAR_Country("kr");
    vars->setSVR_VAR_Language("ko_KR");
    vars->setSVR_VAR_DeviceId("abc");
    EXPECT_EQ(vars->getSVR_VAR_Country(), "kr");
    EXPECT_EQ(vars->getSVR_VAR_Language(), "ko_KR");
    vars->setSVR_VAR_Country("");
    vars->setSVR_VAR_Language("");
    vars->setSVR_VAR_DeviceId("");
    EXPECT_EQ(vars->getSVR_VAR_Country(), "us");
    EXPECT_EQ(vars->getSVR_VAR_Language(), "en");
    EXPECT_EQ(vars->getSVR_VAR_DeviceId(), "");
}

// Replacement runs from left to right, needs the two capitals side by side and keeps the length.
// "OOAA" has its only pair in the middle and becomes "O00A", "OAOA" becomes "0000", and "oa O A"
// has no pair at all.
TEST_F(VarListTest, ServerTextsHaveEveryOAReadAsDoubleZero) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"http://a/OA12OA", "http://a/001200"},
        {"OOAA", "O00A"},
        {"OAOA", "0000"},
        {"oa O A", "oa O A"},
        {"", ""},
    };
    for (const auto& c : cases) {
        vars->setCross_Link(0, c.in);
        vars->setSVR_VAR_AID(c.in);
        EXPECT_EQ(vars->getCross_Link(0), c.out) << c.in;
        EXPECT_EQ(vars->getSVR_VAR_AID(), c.out) << c.in;
    }
    // The image address is taken as it comes.
    vars->setCross_ImgUrl(0, "OA");
    EXPECT_EQ(vars->getCross_ImgUrl(0), "OA");
}

TEST_F(VarListTest, SwitchesAreOnOnlyForTheValueOne) {
    // The values 2 and -1 matter here: a getter that treated every nonzero number as true would
    // report them as on.
    for (int raw : {0, 1, 2, -1}) {
        vars->SetVarInt32("SVR_CRSS_LINK_ON", raw);
        vars->SetVarInt32("SVR_CRSS_SVR_OK", raw);
        EXPECT_EQ(vars->getCrossOn(), raw == 1) << raw;
        EXPECT_EQ(vars->getCross_Svr_OK(), raw == 1) << raw;
    }
    // Switching off has to overwrite the 1 written just before, not merely leave the default in
    // place.
    vars->setCrossOn(true);
    vars->setCrossOn(false);
    EXPECT_FALSE(vars->getCrossOn());
}

TEST_F(VarListTest, IndicesOutsideATableReadAsNothing) {
    // Indices become part of a text key, so one outside the table names an entry that does not
    // exist and reads as 0 or an empty text. Row 3 has only item 0, which makes item 1 the nearest
    // miss.
    EXPECT_EQ(vars->getShop_ItemCnt(3, 1), 0);
    EXPECT_EQ(vars->getShop_ItemCnt(-1, 0), 0);
    EXPECT_EQ(vars->getAttendance_item(12, 0), 0);
    EXPECT_EQ(vars->getAttendance_item(0, 28), 0);
    EXPECT_EQ(vars->getShop_SaleIdx(2, 0), 0);
    EXPECT_EQ(vars->getHero_ItemKindAndPrice(0, 9), 0);
    EXPECT_EQ(vars->getMana_RefillKindAndPrice(1, 5), 0);
    // Each index takes eleven characters here, the longest an int can need, so building the key
    // must have room for three of them.
    EXPECT_EQ(vars->getClear_Gold(std::numeric_limits<int>::min(), std::numeric_limits<int>::min(),
                                  std::numeric_limits<int>::min()),
              0);
    EXPECT_EQ(vars->getCross_ImgUrl(1), "");
    EXPECT_EQ(vars->getCross_Link(-1), "");
    // The longest pattern with the widest indices still names its own key.
    vars->setClear_Challenge_Ruby(std::numeric_limits<int>::min(), -1, std::numeric_limits<int>::max(), 9);
    EXPECT_EQ(vars->GetVarInt32("SVR_CHLGECLRRBYS-2147483648M-1S2147483647"), 9);
}

TEST_F(VarListTest, ChallengeStarRubiesAreOverwrittenPerWaveFile) {
    // The second write replaces the first and does not add to it, so 40 is expected rather than
    // 70. Star 1 keeps its 0, and the 7 read at the end is the default hard reward of stage 4.
    vars->setClear_Challenge_Ruby(4, 2, 0, 30);
    vars->setClear_Challenge_Ruby(4, 2, 0, 40);
    EXPECT_EQ(vars->getClear_Challenge_Ruby(4, 2, 0), 40);
    EXPECT_EQ(vars->getClear_Challenge_Ruby(4, 2, 1), 0);
    EXPECT_EQ(vars->getClear_Ruby(4, 2, 0), 7);  // the stage-mode row is separate
}

// --- Store price texts ---------------------------------------------------------------------

TEST_F(VarListTest, PriceAnswerSetsEveryProductInItemOrder) {
    // Products are matched by member name: the six ruby packs go to items 0 to 5, the six packages
    // to 6 to 11 and the big chance to 12. The unknown member is ignored, and the won sign must
    // come through byte for byte.
    const std::string answer = R"({"td_shop_ruby_1": "$0.99", "td_shop_ruby_2": "$1.99", "td_shop_ruby_3": "$2.99",
        "td_shop_ruby_4": "$4.99", "td_shop_ruby_5": "$9.99", "td_shop_ruby_6": "$19.99",
        "td_shop_package_1": "P1", "td_shop_package_2": "P2", "td_shop_package_3": "P3",
        "td_shop_package_4": "P4", "td_shop_package_5": "P5", "td_shop_package_6": "P6",
        "td_big_chance": "₩12,000", "unknown": "x"})";
    // ASSERT ends the test on a refused answer, since all the comparisons after it would then fail
    // for the same reason.
    ASSERT_TRUE(vars->setShop_ItemPriceStrings(answer));
    const char* expected[13] = {"$0.99", "$1.99", "$2.99", "$4.99", "$9.99", "$19.99", "P1",
                                "P2",    "P3",    "P4",    "P5",    "P6",    "₩12,000"};
    for (int item = 0; item < 13; ++item) EXPECT_EQ(vars->getShop_ItemPriceString(0, item), expected[item]) << item;
    EXPECT_EQ(vars->getShop_ItemPriceString(0, 13), "");
}

TEST_F(VarListTest, PriceAnswerLeavesMissingOrUnusableMembersEmpty) {
    // An accepted answer rewrites all 13 items, so a product it does not mention goes from "BUY"
    // to empty. A number is kept as its text, 1200 as "1200", while objects and arrays count as no
    // price.
    ASSERT_TRUE(vars->setShop_ItemPriceStrings(
        R"({"td_shop_ruby_2": 1200, "td_shop_ruby_3": {"a": 1}, "td_shop_ruby_4": ["x"], "td_big_chance": "OK"})"));
    EXPECT_EQ(vars->getShop_ItemPriceString(0, 0), "");
    EXPECT_EQ(vars->getShop_ItemPriceString(0, 1), "1200");
    EXPECT_EQ(vars->getShop_ItemPriceString(0, 2), "");
    EXPECT_EQ(vars->getShop_ItemPriceString(0, 3), "");
    EXPECT_EQ(vars->getShop_ItemPriceString(0, 12), "OK");

    // An empty object is still a valid answer: it clears the "1200" and "OK" stored by the
    // previous call.
    ASSERT_TRUE(vars->setShop_ItemPriceStrings("{}"));
    for (int item = 0; item < 13; ++item) EXPECT_EQ(vars->getShop_ItemPriceString(0, item), "") << item;
}

TEST_F(VarListTest, PriceAnswerThatIsNoObjectChangesNothing) {
    // Covers broken text as well as valid JSON that is not an object. The s suffix keeps the
    // embedded null and the brace after it in the string; a plain literal would be cut at the
    // null. The last entry opens 5000 arrays without closing them, so deep nesting must also end
    // in a plain refusal.
    const std::string answers[] = {"", "not json", "{\"td_shop_ruby_1\": ", "[\"$1\"]", "42", "null",
                                   "{\"td_shop_ruby_1\": \"$1\"\0}"s, "{\"td_shop_ruby_1\": " + std::string(5000, '[')};
    for (const std::string& bad : answers) {
        EXPECT_FALSE(vars->setShop_ItemPriceStrings(bad)) << bad;
        // The same store is used for the whole list, so "BUY" must survive every refused answer in
        // turn.
        EXPECT_EQ(vars->getShop_ItemPriceString(0, 0), "BUY") << bad;
    }
}

// --- Quick finish of an upgrade ------------------------------------------------------------

TEST_F(VarListTest, QuickFinishPaysPerStartedBlock) {
    // The remaining time is passed in milliseconds while the block length is stored in minutes, so
    // this factor links the two.
    constexpr int64_t kMinute = 60000;
    // Blocks are rounded up and multiplied by the price, here 5 rubies per 20 minutes. Exactly 60
    // minutes is 3 blocks or 15 rubies, one millisecond more starts a fourth and costs 20, and
    // 7200 minutes is 360 blocks or 1800. No time left, or a negative time, costs nothing, and a
    // product too large for 32 bits stops at the largest int32 value.
    const struct {
        int64_t remainingMs;
        int rubies;
    } cases[] = {
        {1, 5},
        {20 * kMinute, 5},
        {20 * kMinute + 1, 10},
        {60 * kMinute, 15},
        {60 * kMinute + 1, 20},
        {7200 * kMinute, 1800},
        {0, 0},
        {-kMinute, 0},
        {std::numeric_limits<int64_t>::max(), std::numeric_limits<int32_t>::max()},
    };
    for (const auto& c : cases) EXPECT_EQ(vars->getTowerHeroSkillUpQuickRuby(c.remainingMs), c.rubies) << c.remainingMs;
}

TEST_F(VarListTest, QuickFinishFollowsTheTunedBlockAndPrice) {
    vars->setTowerHeroSkillUpDefaultRuby(3);
    vars->setTowerHeroSkillUpBaseTime(60);
    // With 60-minute blocks at 3 rubies, 61 minutes is two started blocks, so 6.
    EXPECT_EQ(vars->getTowerHeroSkillUpQuickRuby(61 * 60000), 6);
    // A block below one minute would divide by nothing: it counts as one minute.
    vars->setTowerHeroSkillUpBaseTime(0);
    // Three minutes in one-minute blocks at 3 rubies each give 9.
    EXPECT_EQ(vars->getTowerHeroSkillUpQuickRuby(3 * 60000), 9);
    vars->setTowerHeroSkillUpBaseTime(-5);
    // A negative length is treated like zero: three minutes and one millisecond are four started
    // blocks, so 12.
    EXPECT_EQ(vars->getTowerHeroSkillUpQuickRuby(3 * 60000 + 1), 12);
    // A negative price never pays the player.
    vars->setTowerHeroSkillUpDefaultRuby(-5);
    EXPECT_EQ(vars->getTowerHeroSkillUpQuickRuby(60000), 0);
}

// --- Device values from the Java side -------------------------------------------------------

struct VarListDeviceTest : VarListTest {
    // The base runs first and supplies the store. Clearing the handlers then drops answers and
    // recorded calls left from earlier, because the handler registry is one shared instance and
    // the last test below compares the full call list.
    void SetUp() override {
        VarListTest::SetUp();
        android::setBackend(android::JavaBackend::Handlers);
        android::JavaHandlers::instance().clear();
    }
    // The backend choice is global, so it is put back to Automatic; otherwise later tests in the
    // same process would keep asking the handlers.
    void TearDown() override {
        android::JavaHandlers::instance().clear();
        android::setBackend(android::JavaBackend::Automatic);
        VarListTest::TearDown();
    }
    // Registers a fixed answer for one Java method that takes no arguments and returns a String,
    // which is what the signature text says. The lambda captures the value by copy because it runs
    // after this function has returned.
    static void answer(const char* method, android::JavaValue value) {
        android::JavaHandlers::instance().set("com/velotan/util/JniMethods", method, "()Ljava/lang/String;",
                                              [value](const std::vector<android::JavaArg>&) { return value; });
    }
};

TEST_F(VarListDeviceTest, InitialDeviceValuesComeFromTheJavaSide) {
    // The answers must be registered before setInitVar, which asks for them during the call.
    answer("getDeviceUuid", "1f2e3d4c5b6a7988");
    answer("getCountry", "kr");
    answer("getLanguage", "ko_KR");
    vars->setInitVar();
    EXPECT_EQ(vars->getSVR_VAR_DeviceId(), "1f2e3d4c5b6a7988");
    EXPECT_EQ(vars->getSVR_VAR_Country(), "kr");
    EXPECT_EQ(vars->getSVR_VAR_Language(), "ko_KR");
}

TEST_F(VarListDeviceTest, MissingOrNullJavaAnswersLeaveTheFallbacks) {
    // Storing "de" first shows that setInitVar replaces an earlier language even when Java has no
    // answer: the result is the fallback "en", not "de".
    vars->setSVR_VAR_Language("de");
    // Only this method gets a handler, and it answers null. The other two have none, so both ways
    // of getting no text are covered in one run.
    answer("getCountry", android::JavaValue());  // Java null
    vars->setInitVar();
    EXPECT_EQ(vars->getSVR_VAR_DeviceId(), "");
    EXPECT_EQ(vars->getSVR_VAR_Country(), "us");
    EXPECT_EQ(vars->getSVR_VAR_Language(), "en");
    // Each value was asked for once, by its own method.
    std::vector<std::string> asked;
    // Calls without a handler are recorded too, which is why all three names appear although only
    // getCountry was registered.
    for (const android::JavaCall& call : android::JavaHandlers::instance().calls()) asked.push_back(call.methodName);
    // Comparing whole vectors checks the order and the number of calls together, so a repeated or
    // additional request would fail here.
    EXPECT_EQ(asked, (std::vector<std::string>{"getDeviceUuid", "getCountry", "getLanguage"}));
}

}  // namespace
