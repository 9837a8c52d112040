// Every packed sample stage, played by auto-play alone in the stage mode at each level and at
// both speeds, ends (won, or lost at life 0) within a generous bound of battle time, and a second
// run from the same fresh save and seed ends the same way with the same play statistics.

#include <gtest/gtest.h>

#include <string>

#include "tests/battle/scene/auto_battle.h"
#include "tests/platform/engine/file_fixtures.h"

namespace {

constexpr int kStageCount = 25;
constexpr int kLevelCount = 3;
constexpr double kBattleBound = 3600.0;  // seconds of battle time
constexpr uint32_t kSeed = 20260301;

class WholeBattleTest : public ::testing::TestWithParam<int> {
protected:
    engine_test::TempDir writable;
};

TEST_P(WholeBattleTest, AutoPlayEndsEveryLevelAtBothSpeedsTheSameWayTwice) {
    const int stage = GetParam();
    auto_battle::Runner runner(GRENDMOOR_CONTENT_DIR, writable.path());
    ASSERT_TRUE(runner.sheetsLoaded());
    for (int level = 0; level < kLevelCount; ++level) {
        for (int speed = 0; speed < 2; ++speed) {
            const std::string where = "stage " + std::to_string(stage + 1) + ", level " + std::to_string(level) +
                                      ", speed index " + std::to_string(speed);
            const auto_battle::Outcome first = runner.play(stage, level, speed, kSeed, kBattleBound);
            ASSERT_TRUE(first.ended) << where << ": still running after " << first.battleSeconds << " s";
            EXPECT_TRUE(first.won || first.life <= 0.0f) << where;
            EXPECT_GT(first.towersBuilt(), 0.0f) << where;
            const auto_battle::Outcome second = runner.play(stage, level, speed, kSeed, kBattleBound);
            EXPECT_TRUE(first.sameEnd(second)) << where << ": won " << first.won << "/" << second.won << ", life "
                                               << first.life << "/" << second.life << ", gold " << first.gold << "/"
                                               << second.gold << ", wave " << first.waveCounter << "/"
                                               << second.waveCounter;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Stages, WholeBattleTest, ::testing::Range(0, kStageCount),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Stage" + std::to_string(info.param + 1);
                         });

}  // namespace
