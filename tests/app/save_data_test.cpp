/*
 * Pins down the save record and the slot list: how amounts are stored, how totals are bounded, and
 * the JSON text that each writes and accepts. Amounts are whole hundredths in 32 bits, so several
 * tests look at rounding and clamping. Round trips fill a record, write it with toJsonStr and read
 * it into another with setData. For a save, setData goes through only if the counter in the text
 * is larger than the one in memory, so texts meant to load carry a counter above the record's.
 * Damaged input leaves the record alone or loads as defaults and clamped values.
 */
#include "app/save_data.h"

#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/writer.h>

#include <cmath>
#include <limits>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/save_info_data.h"

namespace {

Json::Value parsed(const std::string& text) {
    Json::Value root;
    Json::Reader reader;
    EXPECT_TRUE(reader.parse(text, root, false)) << text.substr(0, 200);
    return root;
}

// The library's own writer serves as the reference for the text that toJsonStr builds.
std::string styled(const Json::Value& root) {
    Json::StyledWriter writer;
    return writer.write(root);
}

// A save in which every member of the file layout holds a value of its own.
void fillEveryMember(SaveData& save) {
    save.setFileVersion(3);
    save.setSaveName("Hero Of Grendmoor");
    save.setSaveSvrNameOn(true);
    // 2^40 needs more than 32 bits, so a narrowing anywhere between writing and reading changes
    // it.
    save.setSaveIdx(int64_t{1} << 40);
    save.setReviewClicked(true);
    save.setWin(7);
    save.setDraw(8);
    save.setLose(9);
    for (int slot = 0; slot < SaveData::kUpgradeSlotCount; ++slot) {
        save.setUpgradeState(slot, slot % 3);
        save.setUpgradeEndTime(slot, 1700000000000 + slot);
    }
    save.setItemZeroTime(1700000000123);
    save.setVipEndTime(1800000000456);
    save.setLoginTime(1600000000789);
    save.setAttendanceCnt(11);
    save.setNotiGiftCnt(1, 1);
    save.setNotiGiftCnt(2, 2);
    // Mode 1, level 2 gives 12: the value names its own place, so a mixed-up index shows.
    for (int mode = 0; mode < 3; ++mode)
        for (int level = 0; level < 3; ++level) save.setQuestIndex(mode, level, 10 * mode + level);
    for (int mode = 0; mode < 3; ++mode) {
        for (int level = 0; level < 3; ++level) {
            for (int stage = 0; stage < SaveData::stageCount(mode, level); ++stage) {
                save.setSingleStageStarPoint(mode, level, stage, (mode + level + stage) % 4);
                save.setSingleStageScore(mode, level, stage, (int64_t{3} << 33) + 100 * stage + level);
                save.setSingleStageLocked(mode, level, stage, stage % 2);
                save.setSingleStageCleared(mode, level, stage, (stage + 1) % 2);
            }
        }
    }
    // Main 0, sub 0 gives -50, an amount of -0.50; main 1, sub 2 gives 100152, an amount of
    // 1001.52.
    for (int main = 0; main < SaveData::kAppDataMainCount; ++main)
        for (int sub = 0; sub < SaveData::appDataSubCount(main); ++sub)
            save.setAppDataHundredths(main, sub, main * 100000 + sub * 101 - 50);  // fractions and negatives
    // Replaces the 152 that the loop stored here with the largest amount, whose hundredths a float
    // cannot hold exactly.
    save.setAppDataHundredths(0, 2, std::numeric_limits<int32_t>::max());
    for (const int32_t id : {41, -7, std::numeric_limits<int32_t>::max()}) save.addGrantedPayment(id);
}

// Compares through the getters, so a member added to the record needs a line here and one in
// fillEveryMember to be covered. The file version and the attendance claim are not compared.
void expectSameMembers(const SaveData& a, const SaveData& b) {
    EXPECT_EQ(a.getSaveName(), b.getSaveName());
    EXPECT_EQ(a.getSaveSvrNameOn(), b.getSaveSvrNameOn());
    EXPECT_EQ(a.getSaveIdx(), b.getSaveIdx());
    EXPECT_EQ(a.getReviewClicked(), b.getReviewClicked());
    EXPECT_EQ(a.getWin(), b.getWin());
    EXPECT_EQ(a.getDraw(), b.getDraw());
    EXPECT_EQ(a.getLose(), b.getLose());
    for (int slot = 0; slot < SaveData::kUpgradeSlotCount; ++slot) {
        EXPECT_EQ(a.getUpgradeState(slot), b.getUpgradeState(slot));
        EXPECT_EQ(a.getUpgradeEndTime(slot), b.getUpgradeEndTime(slot));
    }
    EXPECT_EQ(a.getItemZeroTime(), b.getItemZeroTime());
    EXPECT_EQ(a.getVipEndTime(), b.getVipEndTime());
    EXPECT_EQ(a.getLoginTime(), b.getLoginTime());
    EXPECT_EQ(a.getAttendanceCnt(), b.getAttendanceCnt());
    EXPECT_EQ(a.getNotiGiftCnt(1), b.getNotiGiftCnt(1));
    EXPECT_EQ(a.getNotiGiftCnt(2), b.getNotiGiftCnt(2));
    for (int mode = 0; mode < 3; ++mode) {
        for (int level = 0; level < 3; ++level) {
            EXPECT_EQ(a.getQuestIndex(mode, level), b.getQuestIndex(mode, level));
            for (int stage = 0; stage < SaveData::stageCount(mode, level); ++stage) {
                EXPECT_EQ(a.getSingleStageStarPoint(mode, level, stage), b.getSingleStageStarPoint(mode, level, stage));
                EXPECT_EQ(a.getSingleStageScore(mode, level, stage), b.getSingleStageScore(mode, level, stage));
                EXPECT_EQ(a.getSingleStageLocked(mode, level, stage), b.getSingleStageLocked(mode, level, stage));
                EXPECT_EQ(a.getSingleStageCleared(mode, level, stage), b.getSingleStageCleared(mode, level, stage));
            }
        }
    }
    for (int main = 0; main < SaveData::kAppDataMainCount; ++main)
        for (int sub = 0; sub < SaveData::appDataSubCount(main); ++sub)
            EXPECT_EQ(a.getAppDataHundredths(main, sub), b.getAppDataHundredths(main, sub)) << main << "," << sub;
    EXPECT_EQ(a.getGrantedPayments(), b.getGrantedPayments());
}

// --- app data -------------------------------------------------------------------------------

TEST(SaveDataAppData, StoredAsHundredthsTruncatedAndClampedTo32Bits) {
    struct Case {
        float value;
        int32_t hundredths;
        float readBack;
    };
    // The products with 100 depend on precision. 36.3f is slightly below 36.3: in double the
    // product is 3629.99992 and would truncate to 3629, in float it rounds to 3630. 21474837.0f is
    // held as 21474836, and its float product rounds up to 2^31, one past the largest value, so it
    // is clamped. NaN compares with nothing and is stored as 0.
    const Case cases[] = {
        {36.3f, 3630, 36.3f},
        {30.0f, 3000, 30.0f},
        {-1.0f, -100, -1.0f},
        {0.005f, 0, 0.0f},          // below a hundredth: truncated
        {-0.019f, -1, -0.01f},      // toward zero
        {20000000.0f, 2000000000, 20000000.0f},
        {21474837.0f, std::numeric_limits<int32_t>::max(), 21474836.47f},  // would wrap negative
        {1e12f, std::numeric_limits<int32_t>::max(), 21474836.47f},
        {-1e12f, std::numeric_limits<int32_t>::min(), -21474836.48f},
        {std::numeric_limits<float>::infinity(), std::numeric_limits<int32_t>::max(), 21474836.47f},
        {std::nanf(""), 0, 0.0f},
    };
    for (const Case& c : cases) {
        SaveData save;
        save.setAppData(0, 1, c.value);
        EXPECT_EQ(save.getAppDataHundredths(0, 1), c.hundredths) << c.value;
        EXPECT_FLOAT_EQ(save.getAppData(0, 1), c.readBack) << c.value;
    }
    SaveInfoData info;
    info.setAppData(1, 0, 1e12f);
    EXPECT_EQ(info.getAppDataHundredths(1, 0), std::numeric_limits<int32_t>::max());
}

TEST(SaveDataDefaults, EmptyRecordsReadTheirDefaults) {
    SaveData save;
    EXPECT_EQ(save.getSaveName(), "local");
    EXPECT_FALSE(save.getSaveSvrNameOn());
    EXPECT_EQ(save.getSaveIdx(), 0);
    // 0 stands for a record not yet given a version; toJsonStr writes 3 even then, as the layout
    // test shows.
    EXPECT_EQ(save.getFileVersion(), 0);
    EXPECT_EQ(save.getAppData(4, 0), 0.0f);
    EXPECT_EQ(save.getSingleStageLocked(0, 0, 0), 0);
    SaveInfoData info;
    EXPECT_EQ(info.getUserName(7), "local");
    EXPECT_EQ(info.getAppData(0, 0), 0.0f);
}

TEST(SaveDataVip, ExtendsARunningPeriodElseCountsFromNow) {
    SaveData save;
    // The first argument is the length to add, the second the present time. The end is 0 and so
    // already over, and the period counts from now: 1000 + 86400000.
    save.addVipEndTime(86400000, 1000);
    EXPECT_EQ(save.getVipEndTime(), 86401000);
    save.addVipEndTime(1000, 2000);  // still running: adds to its end
    EXPECT_EQ(save.getVipEndTime(), 86402000);
    save.setVipEndTime(500);  // over, not yet cleared: the whole day bought counts from now
    save.addVipEndTime(86400000, 1000);
    EXPECT_EQ(save.getVipEndTime(), 86401000);
    // A damaged end far in the future stops at the 64-bit end rather than wrapping into the past.
    save.setVipEndTime(INT64_MAX - 5);
    save.addVipEndTime(86400000, 1000);
    EXPECT_EQ(save.getVipEndTime(), INT64_MAX);
    // The end is still ahead of now, so the length is added to it: INT64_MAX + INT64_MIN = -1,
    // which is within range.
    save.addVipEndTime(INT64_MIN, 1000);
    EXPECT_EQ(save.getVipEndTime(), -1);
    // An end of -1 is over, so the count starts from 1000 and gives INT64_MIN + 1000.
    save.addVipEndTime(INT64_MIN, 1000);
    EXPECT_EQ(save.getVipEndTime(), INT64_MIN + 1000);
}

// --- stage grid -----------------------------------------------------------------------------

TEST(SaveDataGrid, TotalsRunOverEachLevelsOwnStageCount) {
    SaveData save;
    // Every stage of a much larger grid gets a star, so a total reaching past its level's
    // stages would show.
    for (int mode = 0; mode < 4; ++mode)
        for (int level = 0; level < 4; ++level)
            for (int stage = 0; stage < 30; ++stage) {
                save.setSingleStageStarPoint(mode, level, stage, 1);
                save.setSingleStageScore(mode, level, stage, int64_t{1} << 32);
                save.setSingleStageCleared(mode, level, stage, stage % 2 == 0 ? 1 : 2);  // only 1 counts
            }
    struct Case {
        int mode, level;
        int stars;
        int cleared;
    };
    // Levels have 25 stages, except levels 0 and 1 of mode 1 with 5. Cleared counts the even
    // stages: 0 to 24 has 13, 0 to 4 has 3. A mode or level outside 0 to 2 totals 0.
    const Case cases[] = {
        {0, 0, 25, 13}, {1, 0, 5, 3}, {1, 1, 5, 3}, {1, 2, 25, 13}, {2, 2, 25, 13},
        {3, 0, 0, 0},   {0, 3, 0, 0}, {-1, 0, 0, 0}, {0, -1, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(save.getSingleStageStarLevelTotalPoint(c.mode, c.level), c.stars) << c.mode << "," << c.level;
        EXPECT_EQ(save.getSingleStageScoreLevelTotalPoint(c.mode, c.level), (int64_t{1} << 32) * c.stars);
        EXPECT_EQ(save.getSingleStageClearedLevelTotal(c.mode, c.level), c.cleared);
    }
    // Sums of the three levels: 5 + 5 + 25 = 35 stars in mode 1, 3 x 25 = 75 scores in mode 0 and
    // 3 x 13 = 39 cleared stages in mode 2.
    EXPECT_EQ(save.getSingleStageStarAllTotalPoint(1), 35);
    EXPECT_EQ(save.getSingleStageStarAllTotalPoint(3), 0);
    EXPECT_EQ(save.getSingleStageScoreAllTotalPoint(0), (int64_t{1} << 32) * 75);
    EXPECT_EQ(save.getSingleStageClearedAllTotal(2), 39);
    EXPECT_EQ(save.getSingleBigStageStarPoint(0, 4), 3);
    EXPECT_EQ(save.getSingleBigStageStarPoint(3, 4), 0);
}

TEST(SaveDataGrid, TotalsOfADamagedSaveStopAtTheirRange) {
    SaveData save;
    // Mode 0 sits at the top of each type's range and mode 2 at the bottom, so a plain sum would
    // overflow at the second stage.
    for (int level = 0; level < 3; ++level)
        for (int stage = 0; stage < 25; ++stage) {
            save.setSingleStageStarPoint(0, level, stage, INT32_MAX);
            save.setSingleStageScore(0, level, stage, INT64_MAX);
            save.setSingleStageStarPoint(2, level, stage, INT32_MIN);
            save.setSingleStageScore(2, level, stage, INT64_MIN);
        }
    EXPECT_EQ(save.getSingleStageStarLevelTotalPoint(0, 1), INT32_MAX);
    // A mode total adds levels that are each at the limit already, so it has to be bounded again
    // at this step.
    EXPECT_EQ(save.getSingleStageStarAllTotalPoint(0), INT32_MAX);
    EXPECT_EQ(save.getSingleBigStageStarPoint(0, 3), INT32_MAX);
    EXPECT_EQ(save.getSingleStageScoreLevelTotalPoint(0, 2), INT64_MAX);
    EXPECT_EQ(save.getSingleStageScoreAllTotalPoint(0), INT64_MAX);
    EXPECT_EQ(save.getSingleStageStarAllTotalPoint(2), INT32_MIN);
    EXPECT_EQ(save.getSingleStageScoreAllTotalPoint(2), INT64_MIN);
}

// --- the save's JSON ------------------------------------------------------------------------

TEST(SaveDataJson, LayoutListsEveryStageAndCodeInOrder) {
    SaveData save;
    save.setAppData(0, 1, 30);
    save.setSaveIdx(int64_t{5} << 33);
    const std::string text = save.toJsonStr();
    const Json::Value root = parsed(text);
    EXPECT_EQ(text, styled(root));  // the styled writer's text, nothing else
    EXPECT_EQ(root["file_version"].asInt(), 3);
    EXPECT_EQ(root["m_saveIdx"].asInt64(), int64_t{5} << 33);
    // Flags must be written as JSON booleans, not as 0 or 1, although a 1 is still read as true.
    EXPECT_TRUE(root["m_savenameon"].isBool());
    EXPECT_TRUE(root["breviewclicked"].isBool());
    EXPECT_EQ(root["m_savename"].asString(), "local");
    for (int slot = 0; slot < 8; ++slot) {
        EXPECT_TRUE(root["upgradestate" + std::to_string(slot)].isInt());
        EXPECT_TRUE(root["upgradeendtime" + std::to_string(slot)].isInt64());
    }
    for (const char* key : {"zerotime", "vipendtime", "logtime", "attcnt", "notigold", "notiruby", "m_win", "m_draw", "m_lose"})
        EXPECT_TRUE(root.isMember(key)) << key;

    ASSERT_EQ(root["questidxcnt"].asInt(), 9);
    ASSERT_EQ(root["questidxlist"].size(), 9u);
    // The nine entries run through the levels of one mode before the next: index 5 is 1 x 3 + 2.
    EXPECT_EQ(root["questidxlist"][5]["mode"].asInt(), 1);
    EXPECT_EQ(root["questidxlist"][5]["level"].asInt(), 2);

    // Modes 0 and 2 have 75 stages each and mode 1 has 5 + 5 + 25 = 35, together 185.
    ASSERT_EQ(root["levelStageDataListCnt"].asInt(), 185);
    const Json::Value& stages = root["levelStageDataList"];
    ASSERT_EQ(stages.size(), 185u);
    int index = 0;
    for (int mode = 0; mode < 3; ++mode)
        for (int level = 0; level < 3; ++level)
            for (int stage = 0; stage < SaveData::stageCount(mode, level); ++stage, ++index) {
                const Json::Value& entry = stages[index];
                ASSERT_EQ(entry["mode"].asInt(), mode);
                ASSERT_EQ(entry["level"].asInt(), level);
                ASSERT_EQ(entry["stage"].asInt(), stage);
                for (const char* key : {"star", "score", "locked", "clred"}) ASSERT_TRUE(entry.isMember(key));
            }

    ASSERT_EQ(root["appdatacnt"].asInt(), 249);
    const Json::Value& codes = root["appdatalist"];
    ASSERT_EQ(codes.size(), 249u);
    index = 0;
    for (int main = 0; main < 15; ++main)
        for (int sub = 0; sub < SaveData::appDataSubCount(main); ++sub, ++index) {
            ASSERT_EQ(codes[index]["m"].asInt(), main);
            ASSERT_EQ(codes[index]["s"].asInt(), sub);
            ASSERT_EQ(codes[index]["v"].type(), Json::realValue);
        }
    // Entry 1 is main 0, sub 1, set to 30 above. The text must say 30.0, since a bare 30 would be
    // parsed as an integer and fail the type check in the loop.
    EXPECT_EQ(codes[1]["v"].asDouble(), 30.0);
    EXPECT_NE(text.find("\"v\" : 30.0"), std::string::npos);
}

TEST(SaveDataJson, EveryMemberSurvivesAWriteAndARead) {
    SaveData original;
    fillEveryMember(original);
    const std::string text = original.toJsonStr();
    // A fresh record has counter 0, so the 2^40 in the text is larger and the load goes through.
    SaveData loaded;
    ASSERT_TRUE(loaded.setData(text));
    expectSameMembers(original, loaded);
    EXPECT_EQ(loaded.getFileVersion(), 3);
    EXPECT_EQ(loaded.toJsonStr(), text);  // byte for byte
}

TEST(SaveDataJson, HundredthsSurviveFromThisAndEarlierWriters) {
    struct Case {
        const char* v;  // as the file holds it
        int32_t hundredths;
    };
    // Reading rounds to the nearest hundredth, where setAppData truncates: 36.299999237060547 x
    // 100 is 3629.9999, which has to become 3630 or the amount would lose a hundredth. Numbers out
    // of range clamp, true reads as 1 and so as 100 hundredths, and text or null reads as 0.
    const Case cases[] = {
        {"36.3", 3630},
        {"36.299999237060547", 3630},  // 36.3 written through a float by earlier builds
        {"30.0", 3000},
        {"30", 3000},
        {"-1.0", -100},
        {"0.01", 1},
        {"12345678.91", 1234567891},
        {"1e300", std::numeric_limits<int32_t>::max()},
        {"-1e300", std::numeric_limits<int32_t>::min()},
        {"true", 100},
        {"\"12\"", 0},
        {"null", 0},
    };
    for (const Case& c : cases) {
        SaveData save;
        // Counter 1 beats the fresh record's 0; without it the text would be refused and the case
        // would compare a default.
        ASSERT_TRUE(save.setData(std::string("{\"m_saveIdx\": 1, \"appdatacnt\": 1, \"appdatalist\": "
                                             "[{\"m\": 0, \"s\": 1, \"v\": ") + c.v + "}]}"));
        EXPECT_EQ(save.getAppDataHundredths(0, 1), c.hundredths) << c.v;
    }
    // Amounts whose hundredths a float cannot hold come back exactly.
    SaveData big;
    big.setSaveIdx(1);
    // Floats near 2 x 10^9 are 128 apart, so 2000000001 would come back as 2000000000 if it passed
    // through one.
    big.setAppDataHundredths(0, 2, 2000000001);
    SaveData loaded;
    ASSERT_TRUE(loaded.setData(big.toJsonStr()));
    EXPECT_EQ(loaded.getAppDataHundredths(0, 2), 2000000001);
}

TEST(SaveDataJson, NoticeGiftsKeepTheirKinds) {
    SaveData save;
    save.setSaveIdx(1);
    save.setNotiGiftCnt(2, 2);
    save.setNotiGiftCnt(1, 1);
    SaveData loaded;
    ASSERT_TRUE(loaded.setData(save.toJsonStr()));
    EXPECT_EQ(loaded.getNotiGiftCnt(2), 2);
    EXPECT_EQ(loaded.getNotiGiftCnt(1), 1);
}

TEST(SaveDataJson, OnlyALargerCounterReplacesTheSave) {
    struct Case {
        int64_t inMemory;
        const char* inFile;
        bool replaced;
    };
    // An equal counter does not replace, so loading the same file again has no effect.
    // 18446744073709551615 is 2^64 - 1 and is clamped to INT64_MAX, still above 1; wrapped into a
    // signed value it would be -1 and refused.
    const Case cases[] = {
        {5, "6", true},
        {5, "5", false},
        {5, "4", false},
        {-2, "-1", true},  // signed comparison
        {0, "9223372036854775807", true},
        {1, "18446744073709551615", true},  // beyond the signed range: the largest counter
        {0, "\"7\"", false},                // not a number: counts as 0
        {0, "null", false},
    };
    for (const Case& c : cases) {
        SaveData save;
        save.setSaveIdx(c.inMemory);
        save.setWin(1);
        const std::string text = std::string("{\"m_saveIdx\": ") + c.inFile + ", \"m_win\": 99}";
        EXPECT_EQ(save.setData(text), c.replaced) << c.inFile;
        EXPECT_EQ(save.getWin(), c.replaced ? 99 : 1) << c.inFile;
    }
}

TEST(SaveDataJson, DamagedTextGivesDefaultsOrChangesNothing) {
    // Texts that are no save at all leave the record as it was.
    for (const std::string& text : {std::string(), std::string("not json"), std::string("[1, 2]"), std::string("123"),
                                   std::string("{\"m_saveIdx\": 9"), std::string(2000, '[') + std::string(2000, ']')}) {
        // The object cut off after its counter 9 would win against 0, yet nothing of it may be
        // taken; the 2000 nested lists are no object and have to be refused as well.
        SaveData save;
        save.setWin(1);
        EXPECT_FALSE(save.setData(text)) << text.substr(0, 20);
        EXPECT_EQ(save.getWin(), 1);
    }
    // A save with members of the wrong type or lists that lie about their length loads what fits.
    SaveData save;
    // The counter 3 lets the load proceed, and a bad member does not spoil the others. 1e20 and
    // -1e20 clamp to the 32-bit ends, 2.9 truncates to 2, and text or a list in place of a number
    // reads as 0. The quest count of 1000000 must be bounded by the 3 entries present, of which
    // two are no objects and are passed over.
    ASSERT_TRUE(save.setData(R"({
        "m_saveIdx": 3, "m_savename": 5, "m_win": "many", "m_draw": 1e20, "m_lose": -1e20,
        "vipendtime": [1], "breviewclicked": "yes", "m_savenameon": 1, "upgradestate2": 2.9,
        "questidxcnt": 1000000, "questidxlist": [{"mode": 0, "level": 0, "value": 4}, 7, null],
        "levelStageDataListCnt": 3, "levelStageDataList": {"mode": 0},
        "appdatacnt": -5, "appdatalist": [{"m": 0, "s": 1, "v": 5}]
    })"));
    EXPECT_EQ(save.getSaveName(), "local");
    EXPECT_EQ(save.getWin(), 0);
    EXPECT_EQ(save.getDraw(), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(save.getLose(), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(save.getVipEndTime(), 0);
    EXPECT_FALSE(save.getReviewClicked());
    EXPECT_TRUE(save.getSaveSvrNameOn());
    EXPECT_EQ(save.getUpgradeState(2), 2);
    EXPECT_EQ(save.getQuestIndex(0, 0), 4);
    EXPECT_EQ(save.getAppData(0, 1), 0.0f);  // a negative count lists nothing
}

TEST(SaveDataJson, GrantedPaymentsKeepTheMostRecentAndAnOlderSaveHasNone) {
    SaveData save;
    save.setSaveIdx(1);
    // Three more than fit: ids 1, 2 and 3 are pushed out, and the rest stay in order from oldest
    // to newest.
    for (int32_t id = 1; id <= SaveData::kGrantedPaymentCount + 3; ++id) save.addGrantedPayment(id);
    std::vector<int32_t> recent;
    for (int32_t id = 4; id <= SaveData::kGrantedPaymentCount + 3; ++id) recent.push_back(id);
    EXPECT_EQ(save.getGrantedPayments(), recent);
    EXPECT_FALSE(save.isPaymentGranted(3));
    EXPECT_TRUE(save.isPaymentGranted(4));

    SaveData loaded;
    ASSERT_TRUE(loaded.setData(save.toJsonStr()));
    EXPECT_EQ(loaded.getGrantedPayments(), recent);

    // A save written before the list, taken over later, grants nothing remembered.
    ASSERT_TRUE(loaded.setData(R"({"m_saveIdx": 2, "m_win": 4})"));
    EXPECT_EQ(loaded.getWin(), 4);
    // The list is replaced along with the rest and not merged, so ids in memory are lost when a
    // save without them is taken.
    EXPECT_TRUE(loaded.getGrantedPayments().empty());

    // Entries that are no payment id are skipped; a list longer than kept gives its last ids.
    std::string text = R"({"m_saveIdx": 3, "paidids": [0, "9", null, 4294967296, 12.0, -5)";
    // 12 and -5 above are valid ids, which makes two more than fit; they are the oldest, so the
    // kept list starts at 100.
    for (int id = 100; id < 100 + SaveData::kGrantedPaymentCount; ++id) text += ", " + std::to_string(id);
    ASSERT_TRUE(loaded.setData(text + "]}"));
    EXPECT_EQ(loaded.getGrantedPayments().size(), size_t{SaveData::kGrantedPaymentCount});
    EXPECT_EQ(loaded.getGrantedPayments().front(), 100);
    ASSERT_TRUE(loaded.setData(R"({"m_saveIdx": 4, "paidids": [0, "9", null, 4294967296, 12.0, -5]})"));
    // 12.0 is a whole number and counts as an id, and negative ids are allowed; 0, text, null and
    // 2^32 are not.
    EXPECT_EQ(loaded.getGrantedPayments(), (std::vector<int32_t>{12, -5}));
    ASSERT_TRUE(loaded.setData(R"({"m_saveIdx": 5, "paidids": {"0": 8}})"));
    EXPECT_TRUE(loaded.getGrantedPayments().empty());
}

TEST(SaveDataJson, AnAttendanceClaimIsKeptUntilClearedAndAnOlderSaveHasNone) {
    SaveData save;
    // -1 stands for no claim, as day 0 is a valid one.
    EXPECT_EQ(save.getAttendanceClaim(), -1);
    save.setSaveIdx(1);
    const std::string without = save.toJsonStr();
    EXPECT_EQ(without.find("attclaim"), std::string::npos) << "a save without a claim keeps its bytes";
    for (int day : {0, 27}) {
        save.setAttendanceClaim(day);
        // A new record for each day, because the text keeps counter 1 and would not replace a
        // record that has already taken it.
        SaveData loaded;
        ASSERT_TRUE(loaded.setData(save.toJsonStr()));
        EXPECT_EQ(loaded.getAttendanceClaim(), day);
    }
    save.setAttendanceClaim(-1);
    EXPECT_EQ(save.toJsonStr(), without);

    // Taken over by a save written before the record, or one with a damaged value: none kept.
    SaveData loaded;
    loaded.setAttendanceClaim(4);
    ASSERT_TRUE(loaded.setData(R"({"m_saveIdx": 2})"));
    EXPECT_EQ(loaded.getAttendanceClaim(), -1);
    for (const char* value : {"28", "-1", "\"3\"", "99999999999"}) {
        SCOPED_TRACE(value);
        // Back to 0, or the second text with counter 3 would be refused as not larger.
        loaded.setSaveIdx(0);
        ASSERT_TRUE(loaded.setData(std::string(R"({"m_saveIdx": 3, "attclaim": )") + value + "}"));
        EXPECT_EQ(loaded.getAttendanceClaim(), -1);
    }
}

// The text is written member by member from the record: it must be the styled writer's text of
// the same members whatever they hold, the payment list (after the three of fillEveryMember) on
// one line or on lines of its own.
TEST(SaveDataJson, WrittenTextIsTheStyledWritersForAnyMembers) {
    // The names hold what a writer must escape or pass on: a quote, a backslash, a line feed and
    // byte 1 in one, UTF-8 sequences of two and four bytes in another.
    struct Case {
        const char* what;
        std::string name;
        std::vector<int32_t> paid;
    } cases[] = {
        {"three payments", "local", {}},
        {"payments on one line", "Hero \"of\" \\ Grendmoor\n\x01", {41, -7, std::numeric_limits<int32_t>::max()}},
        {"payments too long for one line", "H\xc3\xa9ro \xf0\x9f\x8e\xae",
         std::vector<int32_t>(10, std::numeric_limits<int32_t>::min())},
        {"25 payments and more", "", std::vector<int32_t>(SaveData::kGrantedPaymentCount, 5)},
    };
    for (const Case& c : cases) {
        SaveData save;
        fillEveryMember(save);
        save.setSaveName(c.name);
        // The lowest values have no positive counterpart in their type, so a writer that negates
        // before printing digits would overflow. They go to the last stage and to a code of the
        // last main group.
        save.setSingleStageScore(2, 2, 24, std::numeric_limits<int64_t>::min());
        save.setAppDataHundredths(14, 7, std::numeric_limits<int32_t>::min());
        for (const int32_t id : c.paid) save.addGrantedPayment(id);
        const std::string text = save.toJsonStr();
        // The expected text comes from parsing the text itself, so this checks form alone; that
        // the values are right is left to the write-and-read test.
        EXPECT_EQ(text, styled(parsed(text))) << c.what;
    }
}

// --- the save-info JSON ---------------------------------------------------------------------

TEST(SaveInfoDataJson, LayoutRoundTripAndSlotNames) {
    SaveInfoData info;
    // 2.75 is cut to 2 slots for the name list, while the amount itself keeps its 275 hundredths.
    info.setAppData(0, 0, 2.75f);  // two named slots
    info.setAppData(1, 0, 41);
    info.setAppData(2, 27, 1);
    info.setAppData(3, 0, 0.5f);
    info.setUserIndexName(0, "local");
    info.setUserIndexName(1, "Player");
    // Slot 2 lies past the count of 2, so its name is not written and reads as "local" after
    // loading.
    info.setUserIndexName(2, "not listed");
    const std::string text = info.toJsonStr();
    const Json::Value root = parsed(text);
    EXPECT_EQ(text, styled(root));
    ASSERT_EQ(root["appdatacnt"].asInt(), 59);
    ASSERT_EQ(root["appdatalist"].size(), 59u);
    EXPECT_EQ(root["appdatalist"][58]["maincode"].asInt(), 3);
    EXPECT_EQ(root["appdatalist"][58]["subcode"].asInt(), 27);
    EXPECT_EQ(root["appdatalist"][0]["value"].type(), Json::realValue);
    ASSERT_EQ(root["saveidcnt"].asInt(), 2);
    ASSERT_EQ(root["saveidnamelist"].size(), 2u);
    EXPECT_EQ(root["saveidnamelist"][1]["uid"].asInt(), 1);
    EXPECT_EQ(root["saveidnamelist"][1]["uname"].asString(), "Player");

    SaveInfoData loaded;
    ASSERT_TRUE(loaded.setData(text));
    EXPECT_EQ(loaded.getAppDataHundredths(0, 0), 275);
    EXPECT_EQ(loaded.getAppData(1, 0), 41.0f);
    EXPECT_EQ(loaded.getAppData(2, 27), 1.0f);
    EXPECT_EQ(loaded.getAppData(3, 0), 0.5f);
    EXPECT_EQ(loaded.getUserName(1), "Player");
    EXPECT_EQ(loaded.getUserName(2), "local");
    EXPECT_EQ(loaded.toJsonStr(), text);
}

TEST(SaveInfoDataJson, DamagedSlotCountsAndNamesStayBounded) {
    struct Case {
        float slots;
        int listed;
    };
    // A count below 0 lists nothing, and 10000000 stops at kMaxSlots, which bounds the size of the
    // text.
    for (const Case& c : {Case{-3, 0}, Case{0, 0}, Case{1, 1}, Case{1e7f, SaveInfoData::kMaxSlots}}) {
        SaveInfoData info;
        info.setAppData(0, 0, c.slots);
        EXPECT_EQ(parsed(info.toJsonStr())["saveidnamelist"].size(), static_cast<unsigned>(c.listed)) << c.slots;
    }
    SaveInfoData info;
    EXPECT_FALSE(info.setData("[]"));
    // Both names land on slot 0 and the later one wins. The main code "x" reads as 0, so the value
    // 1 goes to code 0,0.
    ASSERT_TRUE(info.setData(R"({"saveidcnt": 2, "saveidnamelist": [{"uid": 0, "uname": 3}, {"uname": "B"}],
                                "appdatacnt": 1, "appdatalist": [{"maincode": "x", "subcode": 0, "value": 1}]})"));
    EXPECT_EQ(info.getUserName(0), "B");  // a missing uid reads 0, a non-text name "local" first
    EXPECT_EQ(info.getAppData(0, 0), 1.0f);
}

// --- stored bytes ------------------------------------------------------------------------------

// Files written by earlier builds: a rewrite of the same contents gives the same bytes.
TEST(SaveFileBytes, TheSaveAndTheSlotListWriteTheirStoredBytes) {
    SaveData save;
    // full_save.json depends on the values set in fillEveryMember, so a change there changes the
    // expected bytes as well.
    fillEveryMember(save);
    save.setSaveName("H\xc3\xa9ro \"of\" Grendmoor\n");
    SaveInfoData info;
    info.setAppData(0, 0, 2);
    info.setAppData(1, 3, 12.34f);
    info.setAppDataHundredths(3, 27, -2147483647 - 1);
    info.setUserIndexName(1, "\xed\x95\x9c \\ player");
    const struct {
        const char* file;
        std::string written;
    } cases[] = {{"full_save.json", save.toJsonStr()}, {"save_info.json", info.toJsonStr()}};
    for (const auto& c : cases) {
        // Binary mode keeps line ends as they are stored, so the comparison is byte for byte on
        // any platform. The directory macro must be a string literal, as it is joined to the path
        // at compile time.
        std::ifstream in(std::string(GRENDMOOR_TEST_DATA "/saves/") + c.file, std::ios::binary);
        ASSERT_TRUE(in) << c.file;
        std::ostringstream stored;
        stored << in.rdbuf();
        EXPECT_EQ(c.written, stored.str()) << c.file;
    }
}

}  // namespace
