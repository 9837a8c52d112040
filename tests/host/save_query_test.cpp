/*
 * Asks a prepared save for single records, worded as text, and compares the printed line or the
 * reason for a refusal character for character. The fixture fills a fresh SaveData for each test
 * and passes the words through a string stream to describeSaveRecord. Both answers land in members
 * that are emptied before each question, so a whole table of cases can share them.
 */
#include "host/save_query.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/save_data.h"

namespace host {
namespace {

struct SaveQueryTest : ::testing::Test {
    SaveQueryTest() {
        save.setAppData(SaveData::kWallet, 1, 36.0f);
        // Hundredths are a hundred times what is printed: 1250 comes out as 12.5 and -5 as -0.05,
        // while the 36.0f given above comes out as 36 without decimals.
        save.setAppDataHundredths(SaveData::kWallet, 2, 1250);
        save.setAppDataHundredths(SaveData::kHeroEquipped, 0, -100);
        save.setAppDataHundredths(SaveData::kCoupon, 7, -5);
        save.setSingleStageCleared(2, 2, 24, 1);
        save.setSingleStageStarPoint(2, 2, 24, 3);
        // This is 1099511627776, more than 32 bits hold, so a score narrowed on its way to the
        // text would show in the printed line.
        save.setSingleStageScore(2, 2, 24, int64_t{1} << 40);
        save.setSingleStageLocked(2, 2, 24, 1);
        save.setWin(7);
    }
    bool ask(const SaveData* from, const std::string& words) {
        std::istringstream in(words);
        // Without this, a refused question would still show the line of the one before, and the
        // check that a refusal leaves the line empty would fail.
        line.clear();
        why.clear();
        return describeSaveRecord(from, in, line, why);
    }
    SaveData save;
    std::string line, why;
};

TEST_F(SaveQueryTest, ARecordPrintsExactlyWhatTheSaveHolds) {
    const struct {
        const char* words;
        const char* line;
    } cases[] = {
        {"app 0 1", "save app 0 1 = 36"},
        {"app 0 2", "save app 0 2 = 12.5"},
        {"app 4 0", "save app 4 0 = -1"},
        {"app 14 7", "save app 14 7 = -0.05"},  // the last code of the last main code
        {"app 9 15", "save app 9 15 = 0"},      // never stored
        {"stage 2 2 24", "save stage 2 2 24: cleared 1 stars 3 score 1099511627776 open 1"},
        {"stage 1 0 4", "save stage 1 0 4: cleared 0 stars 0 score 0 open 0"},
        {"  stage 0 1 0  ", "save stage 0 1 0: cleared 0 stars 0 score 0 open 0"},
        {"win", "save win = 7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words);
        ASSERT_TRUE(ask(&save, c.words)) << why;
        EXPECT_EQ(line, c.line);
    }
}

// The bounds of the later numbers follow from the earlier ones: a stage of 5 is refused in mode 1
// level 1, where 4 is the last, though mode 0 level 0 runs to 24.
TEST_F(SaveQueryTest, WordsOutsideTheSavesGridOrLeftOverAreRefusedWithTheReason) {
    const struct {
        const char* words;
        const char* why;  // empty: the words do not read
    } cases[] = {
        {"", ""},
        {"app", ""},
        {"app 0", ""},
        {"app 0 1 2", ""},
        {"app x 1", ""},
        {"app 0 1.5", ""},
        {"stage 0 0", ""},
        {"stage 0 0 1 extra", ""},
        {"stars 0 0 1", ""},
        {"win 1", ""},
        {"app 15 0", "the main code is 0-14"},
        {"app -1 0", "the main code is 0-14"},
        {"app 0 5", "the sub code of main code 0 is 0-4"},
        {"app 0 -1", "the sub code of main code 0 is 0-4"},
        {"stage 3 0 0", "the mode and the level are 0-2"},
        {"stage 0 -1 0", "the mode and the level are 0-2"},
        {"stage 0 0 25", "the stage is 0-24 in mode 0 level 0"},
        {"stage 1 1 5", "the stage is 0-4 in mode 1 level 1"},  // the endless maps
        {"stage 0 0 -1", "the stage is 0-24 in mode 0 level 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words);
        EXPECT_FALSE(ask(&save, c.words));
        EXPECT_EQ(why, c.why);
        EXPECT_EQ(line, "");
    }
}

TEST_F(SaveQueryTest, WithoutARunningAppThereIsNoSaveToRead) {
    for (const char* words : {"app 0 1", "stage 0 0 0", "win"}) {
        EXPECT_FALSE(ask(nullptr, words));
        EXPECT_EQ(why, "no screen of the app is running");
    }
    // The test starts no app, so the lookup itself gives the same null that the loop passes by
    // hand.
    EXPECT_EQ(runningAppSave(), nullptr);
}

}  // namespace
}  // namespace host
