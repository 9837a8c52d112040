#include "battle/units/bezier.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

bool finite(const engine::Vec3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// An arch 100 wide and 50 high: 147.894 px long.
TEST(Bezier, ArchIsWalkedInStepsOfEqualLength) {
    Bezier curve;
    EXPECT_EQ(curve.init({0, 0}, {50, 100}, {100, 0}, 10), 15);  // 147 = 14 x 10 + 7
    EXPECT_NEAR(curve.L(1), 147.894f, 0.01f);
    EXPECT_EQ(curve.length, 147);

    const engine::Vec3 start = curve.getAnchorPoint(0);
    EXPECT_FLOAT_EQ(start.x, 0);
    EXPECT_FLOAT_EQ(start.y, 0);
    EXPECT_NEAR(start.z, std::atan2(-100.0f, 50.0f) * 180 / 3.14159f, 1e-3f) << "clockwise degrees";
    const engine::Vec3 end = curve.getAnchorPoint(15);
    EXPECT_LT(std::hypot(end.x - 100, end.y), 0.9f) << "short of P2 by the truncated part of the length";
    EXPECT_GT(std::hypot(end.x - 100, end.y), 0.5f);
    // Half of the whole pixels, just before the top.
    const engine::Vec3 top = curve.getAnchorPoint(7.5f);
    EXPECT_NEAR(top.x, 49.55f, 0.05f);
    EXPECT_NEAR(top.y, 50, 0.01f);
    EXPECT_NEAR(top.z, -1.0f, 0.1f);

    engine::Vec3 previous = start;
    for (int n = 1; n <= 15; ++n) {
        const engine::Vec3 p = curve.getAnchorPoint(static_cast<float>(n));
        // Chords of arcs of 147 / 15 px.
        EXPECT_NEAR(std::hypot(p.x - previous.x, p.y - previous.y), 147.0f / 15.0f, 0.1f) << n;
        previous = p;
    }
    for (float outside : {-1.0f, -0.01f, 15.01f, 40.0f, NAN})
        EXPECT_EQ(curve.getAnchorPoint(outside), engine::Vec3(0, 0, 0)) << outside;
}

TEST(Bezier, StepCountRoundsTheRestOverHalfAStep) {
    struct Case {
        int stepLength;
        int steps;
    };
    // 147 px: the rest counts as a step when it is over half of one (integer halving).
    for (const Case& c : {Case{20, 7}, Case{28, 5}, Case{40, 4}, Case{41, 4}, Case{42, 3}, Case{49, 3}, Case{147, 1}, Case{300, 0},
                          Case{1, 147}}) {
        Bezier curve;
        EXPECT_EQ(curve.init({0, 0}, {50, 100}, {100, 0}, c.stepLength), c.steps) << c.stepLength;
        EXPECT_EQ(curve.steps, c.steps);
    }
}

// The closed form divides by A^1.5, which a straight curve has as 0; a curve with no steps, a
// step length below 1 and a curve that stops (doubles back) each divide by zero too.
TEST(Bezier, DegenerateCurvesStayFinite) {
    Bezier straight;
    EXPECT_EQ(straight.init({0, 0}, {50, 0}, {100, 0}, 10), 10);
    EXPECT_EQ(straight.length, 100);
    EXPECT_FLOAT_EQ(straight.L(0.5f), 50);
    const engine::Vec3 mid = straight.getAnchorPoint(5);
    EXPECT_NEAR(mid.x, 50, 1e-3f);
    EXPECT_NEAR(mid.y, 0, 1e-3f);
    EXPECT_NEAR(mid.z, 0, 1e-3f);

    Bezier diagonal;
    EXPECT_EQ(diagonal.init({10, 10}, {40, 50}, {70, 90}, 25), 4);
    EXPECT_NEAR(diagonal.getAnchorPoint(2).x, 40, 1e-2f);
    EXPECT_NEAR(diagonal.getAnchorPoint(2).y, 50, 1e-2f);

    Bezier tiny;
    EXPECT_EQ(tiny.init({5, 7}, {6, 8}, {7, 7}, 10), 0);
    EXPECT_EQ(tiny.getAnchorPoint(0), engine::Vec3(5, 7, tiny.getAnchorPoint(0).z)) << "P0";
    EXPECT_TRUE(finite(tiny.getAnchorPoint(0)));

    Bezier point;
    EXPECT_EQ(point.init({3, 3}, {3, 3}, {3, 3}, 10), 0);
    EXPECT_EQ(point.length, 0);
    EXPECT_TRUE(finite(point.getAnchorPoint(0)));
    EXPECT_FLOAT_EQ(point.InvertL(0.3f, 0), 0.3f) << "no slope to follow";

    for (int stepLength : {0, -5}) {
        Bezier refused;
        EXPECT_EQ(refused.init({0, 0}, {50, 100}, {100, 0}, stepLength), 0) << stepLength;
        EXPECT_TRUE(finite(refused.getAnchorPoint(0)));
    }

    Bezier back;
    back.init({0, 0}, {100, 0}, {0, 0}, 10);
    EXPECT_TRUE(std::isfinite(back.L(1)));
    EXPECT_TRUE(std::isfinite(back.InvertL(0.5f, back.L(0.5f))));
    for (int n = 0; n <= back.steps; ++n) EXPECT_TRUE(finite(back.getAnchorPoint(static_cast<float>(n)))) << n;
}

}  // namespace
