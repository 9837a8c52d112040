#include "battle/rules/ellipse_collision_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace {

struct Ellipse {
    double x, y, wx, wy;
};

bool inside(const Ellipse& e, double px, double py) {
    const double u = (px - e.x) / e.wx;
    const double v = (py - e.y) / e.wy;
    return u * u + v * v <= 1.0;
}

// min over the boundary of `walked` of the square root of `other`'s implicit function: 1 on
// other's boundary, below 1 inside it.
double closestBoundaryReach(const Ellipse& walked, const Ellipse& other) {
    constexpr int kSamples = 8192;
    double best = 1e300;
    for (int i = 0; i < kSamples; ++i) {
        const double angle = 2.0 * std::numbers::pi * i / kSamples;
        const double px = walked.x + walked.wx * std::cos(angle);
        const double py = walked.y + walked.wy * std::sin(angle);
        const double u = (px - other.x) / other.wx;
        const double v = (py - other.y) / other.wy;
        best = std::min(best, std::sqrt(u * u + v * v));
    }
    return best;
}

TEST(EllipseCollisionTest, DecidesTheTouchingCases) {
    const EllipseCollisionTest test(5);
    struct Case {
        Ellipse a, b;
        bool meet;
    };
    const Case cases[] = {
        {{0, 0, 10, 10}, {20, 0, 10, 10}, true},        // equal circles touching
        {{0, 0, 10, 10}, {20.01, 0, 10, 10}, false},
        {{0, 0, 10, 10}, {0, -20, 10, 10}, true},       // the same below
        {{0, 0, 10, 10}, {0, 20.01, 10, 10}, false},
        {{0, 0, 50, 32.5}, {0, 32, 0.5, 0.5}, true},    // flattened tower range, small body
        {{0, 0, 50, 32.5}, {0, 34, 0.5, 0.5}, false},
        {{0, 0, 50, 32.5}, {50, 0, 0.5, 0.5}, true},
        {{0, 0, 50, 32.5}, {51, 0, 0.5, 0.5}, false},
        {{5, 5, 1, 1}, {5, 5, 100, 100}, true},         // one inside the other
        {{5, 5, 100, 100}, {5, 5, 1, 1}, true},
        {{0, 0, 30, 10}, {30, 10, 10, 30}, true},       // crossing diagonally
        {{0, 0, 30, 10}, {40, 30, 10, 10}, false},      // apart on a diagonal
    };
    for (const auto& c : cases) {
        EXPECT_EQ(test.collide(c.a.x, c.a.y, c.a.wx, c.a.wy, c.b.x, c.b.y, c.b.wx, c.b.wy), c.meet)
            << c.a.x << "," << c.a.y << " " << c.a.wx << "x" << c.a.wy << " vs " << c.b.x << "," << c.b.y << " "
            << c.b.wx << "x" << c.b.wy;
    }
}

// Diagonal neighbours only a hair apart or overlapping need the polygon refinement.
TEST(EllipseCollisionTest, RefinementDecidesNearTheDiagonal) {
    const EllipseCollisionTest test(5);
    // Two unit circles along 45 degrees: centre distance 2 is touching.
    const double s = std::sqrt(2.0);
    EXPECT_TRUE(test.collide(0, 0, 1, 1, s * 0.99, s * 0.99, 1, 1));
    EXPECT_FALSE(test.collide(0, 0, 1, 1, s * 1.01, s * 1.01, 1, 1));
    // A wide ellipse and a circle near its upper right shoulder.
    // A wide ellipse and a circle of radius 6 near its upper right shoulder, at 5.2 and 6.17 from it.
    EXPECT_TRUE(test.collide(0, 0, 40, 10, 30, 12, 6, 6));
    EXPECT_FALSE(test.collide(0, 0, 40, 10, 30, 13, 6, 6));
}

// Against the sampled truth, on many random pairs away from tangency.
TEST(EllipseCollisionTest, AgreesWithDenseSamplingOnRandomPairs) {
    const EllipseCollisionTest test(5);
    std::mt19937 random(20261227);
    std::uniform_real_distribution<double> position(-80.0, 80.0);
    std::uniform_real_distribution<double> halfAxis(3.0, 60.0);
    constexpr double kMargin = 0.02;

    int checked = 0, meeting = 0, mismatches = 0;
    for (int i = 0; i < 3000; ++i) {
        const Ellipse a{position(random), position(random), halfAxis(random), halfAxis(random)};
        const Ellipse b{position(random), position(random), halfAxis(random), halfAxis(random)};
        bool truth;
        if (inside(a, b.x, b.y) || inside(b, a.x, a.y)) {
            truth = true;
        } else {
            const double reach = closestBoundaryReach(a, b);
            if (std::fabs(reach - 1.0) < kMargin) continue;
            truth = reach < 1.0;
        }
        ++checked;
        meeting += truth ? 1 : 0;
        const bool answer = test.collide(a.x, a.y, a.wx, a.wy, b.x, b.y, b.wx, b.wy);
        if (answer != truth) {
            ++mismatches;
            ADD_FAILURE() << "pair " << i << ": " << a.x << "," << a.y << " " << a.wx << "x" << a.wy << " vs " << b.x
                          << "," << b.y << " " << b.wx << "x" << b.wy << " expected " << truth;
        }
        if (mismatches > 10) break;
    }
    // The draw must exercise both answers, not only the easy ones.
    EXPECT_GT(checked, 2500);
    EXPECT_GT(meeting, checked / 5);
    EXPECT_LT(meeting, checked * 4 / 5);
}

// The answer is symmetric in the sign of the centre offsets: the test folds them into one quadrant.
TEST(EllipseCollisionTest, MirroredPairsGetTheSameAnswer) {
    const EllipseCollisionTest test(5);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> offset(0.0, 80.0);
    std::uniform_real_distribution<double> halfAxis(3.0, 40.0);
    for (int i = 0; i < 500; ++i) {
        const double dx = offset(random), dy = offset(random);
        const double wx0 = halfAxis(random), wy0 = halfAxis(random), wx1 = halfAxis(random), wy1 = halfAxis(random);
        const bool base = test.collide(10, 20, wx0, wy0, 10 + dx, 20 + dy, wx1, wy1);
        EXPECT_EQ(test.collide(10, 20, wx0, wy0, 10 - dx, 20 + dy, wx1, wy1), base);
        EXPECT_EQ(test.collide(10, 20, wx0, wy0, 10 + dx, 20 - dy, wx1, wy1), base);
        EXPECT_EQ(test.collide(10 + dx, 20 + dy, wx0, wy0, 10, 20, wx1, wy1), base);
    }
}

}  // namespace
