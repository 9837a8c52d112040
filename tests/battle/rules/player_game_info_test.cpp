/*
 * Drives a player's turn clock with fixed time steps and checks its elapsed, total and remaining
 * time, then the profile copied into the same object. The first argument of checkGameTime is the
 * turn being played: time counts only when it equals the player's id. resetGameTime sets the limit
 * and starts the clock, initGameTime stops it, and addGameTime hands time back. The total runs
 * apart from the limit, so it goes on after the clock has stopped.
 */
#include <gtest/gtest.h>

#include <limits>

#include "battle/rules/player_game_info.h"
#include "gamedata/player_data_info.h"
#include "platform/engine/ref.h"

namespace {

TEST(PlayerGameInfoTest, SixtySecondClockRunsOutExactlyOnce) {
    PlayerGameInfo player;
    player.id = 1;
    player.resetGameTime(60.0f);
    int zeros = 0;
    int zeroAt = -1;
    // 4000 steps of 1/60 s make about 66.7 s, well past the limit, so a second 0 from the stopped
    // clock would be counted too.
    for (int step = 1; step <= 4000; ++step) {
        if (player.checkGameTime(1, 1.0f / 60.0f) == 0) {
            ++zeros;
            zeroAt = step;
        }
    }
    EXPECT_EQ(zeros, 1);
    EXPECT_NEAR(zeroAt, 3600, 2);  // float steps of 1/60 reach 60 within a step or two of 3600
    EXPECT_FLOAT_EQ(player.elapsed, 60.0f);
    EXPECT_FALSE(player.running);
    EXPECT_GT(player.total, 66.0f);  // the total keeps counting after the turn ran out
}

// The id is left at its default, so turn 0 is this player's own and turn 1 is somebody else's.
TEST(PlayerGameInfoTest, OtherPlayersTurnLeavesTheClockAlone) {
    PlayerGameInfo player;
    player.resetGameTime(10.0f);
    EXPECT_EQ(player.checkGameTime(1, 20.0f), 1);
    EXPECT_FLOAT_EQ(player.elapsed, 0.0f);
    EXPECT_FLOAT_EQ(player.total, 0.0f);
    EXPECT_TRUE(player.running);

    player.initGameTime();
    EXPECT_EQ(player.checkGameTime(0, 20.0f), 1);  // stopped: only the total runs
    EXPECT_FLOAT_EQ(player.total, 20.0f);
    EXPECT_FLOAT_EQ(player.elapsed, 0.0f);
}

TEST(PlayerGameInfoTest, TotalStopsShortOfTheLargestFloat) {
    PlayerGameInfo player;
    const float big = std::numeric_limits<float>::max();
    player.total = big * 0.75f;
    // 0.75 + 0.5 of the largest float would be infinity, so this step must be dropped whole and
    // not clamped.
    player.checkGameTime(0, big * 0.5f);
    EXPECT_FLOAT_EQ(player.total, big * 0.75f);
    player.checkGameTime(0, 1.0f);
    EXPECT_FLOAT_EQ(player.total, big * 0.75f);  // 1 is lost in the rounding, nothing overflows
}

TEST(PlayerGameInfoTest, TimeGivenBackNeverGoesBelowNone) {
    PlayerGameInfo player;
    player.resetGameTime(60.0f);
    player.checkGameTime(0, 3.0f);
    // 3 s used less 5 s given back would be -2, which is held at 0; below, 10 - 4 leaves 6.
    player.addGameTime(5.0f);
    EXPECT_FLOAT_EQ(player.elapsed, 0.0f);
    player.checkGameTime(0, 10.0f);
    player.addGameTime(4.0f);
    EXPECT_FLOAT_EQ(player.elapsed, 6.0f);
}

TEST(PlayerGameInfoTest, RemainingTimeForOwnAndOtherTurns) {
    PlayerGameInfo player;
    player.resetGameTime(60.0f);
    player.checkGameTime(0, 15.0f);
    EXPECT_FLOAT_EQ(player.getRemainTime(0), 45.0f);
    // On another player's turn the full limit is reported, although 15 s of it are already used.
    EXPECT_FLOAT_EQ(player.getRemainTime(1), 60.0f);
    EXPECT_FLOAT_EQ(player.getRemainTimePercent(0), 0.75f);
    EXPECT_FLOAT_EQ(player.getRemainTimePercent(1), 1.0f);

    PlayerGameInfo unlimited;  // a limit of 0 never divides
    EXPECT_FLOAT_EQ(unlimited.getRemainTime(0), 0.0f);
    EXPECT_FLOAT_EQ(unlimited.getRemainTimePercent(0), 1.0f);
}

TEST(PlayerGameInfoTest, CopiesTheProfileInItsOrder) {
    auto* profile = new PlayerDataInfo();
    profile->realname = "Real";
    profile->name = "Name";
    profile->id = "id7";
    profile->parentId = "p7";
    profile->country = "kr";
    profile->winCount = 3;
    profile->otherCount = 1;
    profile->loseCount = 2;

    PlayerGameInfo player;
    player.id = 1;
    player.setUserInfo(profile);
    // A null profile must leave the earlier copy as it was: the checks below still expect its
    // values.
    player.setUserInfo(nullptr);
    EXPECT_EQ(player.texts[PlayerGameInfo::Text_Realname], "Real");
    EXPECT_EQ(player.texts[PlayerGameInfo::Text_Name], "Name");
    EXPECT_EQ(player.texts[PlayerGameInfo::Text_Id], "id7");
    EXPECT_EQ(player.texts[PlayerGameInfo::Text_ParentId], "p7");
    EXPECT_EQ(player.texts[PlayerGameInfo::Text_Country], "kr");
    EXPECT_EQ(player.winCount, 3);
    EXPECT_EQ(player.otherCount, 1);
    EXPECT_EQ(player.loseCount, 2);
    EXPECT_EQ(player.id, 1);  // the turn number is the battle screen's, not the profile's

    player.init();
    EXPECT_EQ(player.texts[PlayerGameInfo::Text_Name], "");
    EXPECT_EQ(player.winCount, 0);
    profile->release();
    engine::ReleasePool::instance().drain();  // the pool held the other reference
}

}  // namespace
