/*
 * Packs the shipped skeletons into a temporary directory and loads one back through the engine's
 * skeleton class. The search path is pointed at the output before loading, because the spine names
 * are relative.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/engine/file_utils.h"
#include "platform/engine/ref.h"
#include "platform/skeleton/skeleton_animation.h"
#include "tests/platform/engine/file_fixtures.h"
#include "tools/pack/pack_step.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSources = fs::path(GRENDMOOR_TEST_DATA) / ".." / ".." / "content";

// The rewarded-video button's skeleton is packed whole: it loads and has the animation the
// battle screen plays.
TEST(SkeletonPack, TheRewardSkeletonLoadsWithItsAnimation) {
    engine_test::TempDir out;
    pack::PackContext ctx;
    ctx.source = kSources;
    ctx.out = out.path();
    bool ran = false;
    for (const pack::PackStep& step : pack::packSteps()) {
        if (step.name != "skeletons") continue;
        // Tells a missing step from one that ran; without it the loop could match nothing
        // unnoticed.
        ran = true;
        ASSERT_TRUE(step.run(ctx)) << (ctx.errors.empty() ? "" : ctx.errors.front());
    }
    ASSERT_TRUE(ran) << "no skeletons step registered";
    auto* files = engine::FileUtils::getInstance();
    files->setSearchPaths({out.path()});
    skeleton::SkeletonAnimation* reward = skeleton::SkeletonAnimation::createWithFile("spine/reward.json",
                                                                                     "spine/reward.atlas");
    ASSERT_NE(reward, nullptr);
    EXPECT_TRUE(reward->setAnimation(0, "animation", true));
    // There is no fixture here, so the test itself resets the shared search paths and drains the
    // pool.
    files->setSearchPaths({});
    engine::ReleasePool::instance().drain();
}

}  // namespace
