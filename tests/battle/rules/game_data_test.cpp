/*
 * Checks which flags of GameData survive a start, an end, a reset and a full init, who may start
 * in which mode, and how two JSON texts are ordered by their tick. The fixture gives the players
 * ids 0 and 1, and the turn tests take turn 0 as mine and turn 1 as the opponent's.
 */
#include <gtest/gtest.h>

#include <limits>

#include "battle/rules/compare_tick_inc_sort.h"
#include "battle/rules/game_data.h"

namespace {

// The framework builds a new fixture for each test, so no flag carries over from one test to the
// next.
class GameDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        data.myPlayer->id = 0;
        data.oppPlayer->id = 1;
    }
    GameData data;
};

// Uses its own object, because SetUp has already changed the one in the fixture.
TEST_F(GameDataTest, StartsClearWithTwoPlayers) {
    GameData fresh;
    ASSERT_NE(fresh.myPlayer, nullptr);
    ASSERT_NE(fresh.oppPlayer, nullptr);
    EXPECT_NE(fresh.myPlayer, fresh.oppPlayer);
    EXPECT_EQ(fresh.state, 0);
    EXPECT_FALSE(fresh.changed || fresh.ended || fresh.win || fresh.started || fresh.finished || fresh.giveUp ||
                 fresh.myRetry || fresh.oppRetry || fresh.invited);
}

TEST_F(GameDataTest, ResetKeepsTheEndFlagsUntilTheNextEnd) {
    data.state = GameData::State_Over;
    data.win = true;
    data.giveUp = true;
    data.myRetry = true;
    data.invited = true;
    data.gameEnd();
    // Set again after gameEnd, so that the check below depends on resetGameData alone.
    data.giveUp = true;
    data.resetGameData();
    EXPECT_EQ(data.state, GameData::State_New);
    EXPECT_FALSE(data.started);
    EXPECT_FALSE(data.finished);
    EXPECT_TRUE(data.ended);
    EXPECT_TRUE(data.win);
    EXPECT_TRUE(data.giveUp);
    EXPECT_TRUE(data.invited);

    // Unlike the reset, init also clears invited and win.
    data.init();
    EXPECT_FALSE(data.invited);
    EXPECT_FALSE(data.win);
}

TEST_F(GameDataTest, StartAndEndSetTheRunFlagsAndStopTheClocks) {
    // Raised beforehand so that gameStart has something to clear.
    data.giveUp = data.myRetry = data.oppRetry = true;
    EXPECT_TRUE(data.gameStart(0));
    EXPECT_TRUE(data.started);
    EXPECT_FALSE(data.finished);
    EXPECT_FALSE(data.giveUp || data.myRetry || data.oppRetry);

    // Both clocks get 60 first, so the zeros expected after gameEnd have to come from the end
    // itself.
    data.myPlayer->resetGameTime(60.0f);
    data.oppPlayer->resetGameTime(60.0f);
    data.myPlayer->checkGameTime(0, 2.0f);
    data.win = true;
    data.myRetry = true;
    EXPECT_TRUE(data.gameEnd());
    EXPECT_TRUE(data.ended && data.finished);
    EXPECT_FALSE(data.started || data.myRetry);
    EXPECT_FALSE(data.myPlayer->running || data.oppPlayer->running);
    EXPECT_FLOAT_EQ(data.myPlayer->elapsed, 0.0f);
    EXPECT_FLOAT_EQ(data.myPlayer->total, 0.0f);
    // The result of gameEnd follows win: true above, false once win is cleared.
    data.win = false;
    EXPECT_FALSE(data.gameEnd());
}

// Modes 0, 1 and 2 refuse turn 1, while 3 and -1 accept it. The flag started is expected to be
// true even where the result is false.
TEST_F(GameDataTest, StartRefusesTheOpponentsTurnOnlyInTheBattleModes) {
    struct Case {
        int mode;
        int turn;
        bool result;
    } cases[] = {{0, 0, true}, {0, 1, false}, {1, 1, false}, {2, 1, false}, {3, 1, true}, {-1, 1, true}};
    for (const Case& c : cases) {
        data.turn = c.turn;
        EXPECT_EQ(data.gameStart(c.mode), c.result) << c.mode << " " << c.turn;
        EXPECT_TRUE(data.started);
    }
}

TEST_F(GameDataTest, TurnsAlternate) {
    EXPECT_TRUE(data.isMyturn());
    EXPECT_TRUE(data.changeTurn());
    EXPECT_EQ(data.turn, 1);
    EXPECT_FALSE(data.isMyturn());
    data.changeTurn();
    EXPECT_TRUE(data.isMyturn());
}

TEST(CompareTickIncSortTest, OrdersByTickAndIsTrueForTextsThatAreNoJson) {
    // The table keeps a pointer into this string, so it has to outlive the cases.
    const std::string deep(5000, '[');
    // A text that does not parse gives true on either side. "[1]" parses but has no tick, and its
    // false against -1 fits a tick of 0. 2.5 is read as 2 and so comes before 3.
    struct Case {
        const char* a;
        const char* b;
        bool result;
    } cases[] = {
        {R"({"ti":1})", R"({"ti":2})", true},
        {R"({"ti":2})", R"({"ti":1})", false},
        {R"({"ti":2})", R"({"ti":2})", false},
        {"not json", R"({"ti":1})", true},
        {R"({"ti":5})", "{", true},
        {R"({"ti":"x"})", R"({"ti":3})", true},  // a tick that is no number counts as 0
        {"[1]", R"({"ti":-1})", false},
        {R"({"ti":3.7})", R"({"ti":3})", false},  // read as an integer: 3 is not below 3
        {R"({"ti":2.5})", R"({"ti":3})", true},
        {R"({"ti":9})", deep.c_str(), true},  // nesting past the parser's limit
    };
    for (const Case& c : cases) EXPECT_EQ(CompareTickIncSort(c.a, c.b), c.result) << c.a << " " << c.b;
}

}  // namespace
