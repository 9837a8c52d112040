#include "battle/rules/collision_shapes.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

namespace {

using engine::Vec2;

class CollisionShapes : public ::testing::Test {
protected:
    EllipseCollisionTest test{5};
};

// A tower of range width 100 at the origin against a tiny body (half-axes 0.5).
TEST_F(CollisionShapes, FlattenedTowerRangeAgainstASmallBody) {
    const CollisionEllipse range = groundEllipse(Vec2(0, 0), 100.0f);
    EXPECT_FLOAT_EQ(range.halfWidth, 50.0f);
    EXPECT_FLOAT_EQ(range.halfHeight, 0.65f * 50.0f);
    struct Case {
        Vec2 at;
        bool meet;
    };
    const Case cases[] = {{{0, 32}, true}, {{0, 34}, false}, {{50, 0}, true}, {{51, 0}, false}, {{0, -32}, true}};
    for (const auto& c : cases) {
        const float depth = crossEllipseDepth(test, range, boxEllipse(c.at, 1.0f, 1.0f));
        if (c.meet)
            EXPECT_GE(depth, 0.0f) << c.at.x << "," << c.at.y;
        else
            EXPECT_EQ(depth, -1.0f) << c.at.x << "," << c.at.y;
    }
    // Depth is m - d with m the larger half-size sum (50.5 across here).
    EXPECT_NEAR(crossEllipseDepth(test, range, boxEllipse(Vec2(0, 32), 1.0f, 1.0f)), 50.5f - 32.0f, 1e-4f);
    EXPECT_FLOAT_EQ(crossEllipseDepth(test, range, boxEllipse(Vec2(0, 0), 1.0f, 1.0f)), 50.5f);
}

// Shapes that meet but whose centres lie farther apart than the larger sum still meet: depth 0.
TEST_F(CollisionShapes, MeetingBeyondTheLargerSumGivesDepthZero) {
    EXPECT_FLOAT_EQ(overlapDepth(Vec2(0, 0), Vec2(30, 30), 30.0f, 30.0f), 0.0f);
    EXPECT_FLOAT_EQ(overlapDepth(Vec2(0, 0), Vec2(3, 4), 6.0f, 2.0f), 1.0f);
    // Boxes meeting corner to corner: they meet, and d = sqrt(2) x 10 > 10.
    EXPECT_FLOAT_EQ(crossRectDepth(Vec2(0, 0), 10, 10, Vec2(10, 10), 10, 10), 0.0f);
}

TEST_F(CollisionShapes, RectanglesSharingAnEdgeMeet) {
    struct Case {
        Vec2 centreB;
        float widthB, heightB;
        bool meet;
    };
    const Case cases[] = {
        {{15, 0}, 10, 10, true},      // right edge of A on left edge of B
        {{15.01f, 0}, 10, 10, false},
        {{0, -30}, 4, 50, true},      // bottom edge on top edge
        {{0, -30.5f}, 4, 50, false},
        {{-15, 0}, 10, 10, true},
        {{0, 0}, 2, 2, true},         // inside
    };
    for (const auto& c : cases) {
        const float depth = crossRectDepth(Vec2(0, 0), 20, 10, c.centreB, c.widthB, c.heightB);
        if (c.meet)
            EXPECT_GE(depth, 0.0f) << c.centreB.x << "," << c.centreB.y;
        else
            EXPECT_EQ(depth, -1.0f) << c.centreB.x << "," << c.centreB.y;
    }
    EXPECT_FLOAT_EQ(crossRectDepth(Vec2(0, 0), 20, 10, Vec2(0, 0), 2, 2), 11.0f);
}

TEST_F(CollisionShapes, GroundSkillCircleReachesWidthOverTwoPlusFive) {
    EXPECT_FLOAT_EQ(crossGroundCircleDepth(Vec2(10, 10), 40.0f, Vec2(10, 35)), 0.0f);
    EXPECT_EQ(crossGroundCircleDepth(Vec2(10, 10), 40.0f, Vec2(10, 36)), -1.0f);
    EXPECT_FLOAT_EQ(crossGroundCircleDepth(Vec2(10, 10), 40.0f, Vec2(25, 10)), 10.0f);
}

TEST_F(CollisionShapes, ProjectileHitTestIsTheEllipseTest) {
    EXPECT_TRUE(crossEllipses(test, CollisionEllipse{{0, 0}, 10, 10}, CollisionEllipse{{20, 0}, 10, 10}));
    EXPECT_FALSE(crossEllipses(test, CollisionEllipse{{0, 0}, 10, 10}, CollisionEllipse{{20.01f, 0}, 10, 10}));
    EXPECT_FLOAT_EQ(getDistance(1, 2, 4, 6), 5.0f);
}

// The shortcut may answer "apart" only where the ellipse test says no, and must answer it for
// pairs well apart; touching pairs, degenerate half-axes and NaN are left to the test.
TEST_F(CollisionShapes, SurelyApartOnlyWhereTheTestSaysNo) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const CollisionEllipse a{{0, 0}, 10, 6};
    struct Case {
        CollisionEllipse b;
        bool apart;
    };
    const Case cases[] = {
        {{{20, 0}, 10, 4}, false},        // touching across
        {{{20.01f, 0}, 10, 4}, false},    // apart, but within the margin
        {{{20.1f, 0}, 10, 4}, true},
        {{{0, -10}, 3, 4}, false},        // touching below
        {{{0, -10.1f}, 3, 4}, true},
        {{{15, 9}, 5, 3}, false},         // boxes touch at a corner, the ellipses do not
        {{{500, 500}, 0, 4}, false},      // a zero half-axis
        {{{500, 500}, -3, 4}, false},     // a negative one
        {{{nan, 0}, 3, 4}, false},
        {{{500, 0}, nan, 4}, false},
        {{{std::numeric_limits<float>::infinity(), 0}, 3, 4}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ellipsesSurelyApart(a, c.b), c.apart) << c.b.centre.x << "," << c.b.centre.y;
        EXPECT_EQ(ellipsesSurelyApart(c.b, a), c.apart) << c.b.centre.x << "," << c.b.centre.y;
        if (c.apart) {
            EXPECT_FALSE(crossEllipses(test, a, c.b));
        }
    }

    // Pairs drawn around the box edges, at the battle's scales and far beyond them.
    std::mt19937 random(20261228);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    int apart = 0;
    for (int i = 0; i < 20000; ++i) {
        const float scale = i % 2 == 0 ? 100.0f : 1e6f;
        const CollisionEllipse p{{0, 0}, scale * (0.01f + unit(random)), scale * (0.01f + unit(random))};
        const CollisionEllipse q{{0, 0}, scale * (0.01f + unit(random)), scale * (0.01f + unit(random))};
        // The centre offset is 0.99 to 1.01 times the half-size sum on one axis, anything on the other.
        const float near = 0.99f + 0.02f * unit(random);
        const bool across = i % 4 < 2;
        const float sumX = p.halfWidth + q.halfWidth, sumY = p.halfHeight + q.halfHeight;
        const CollisionEllipse moved{{across ? near * sumX : sumX * (2.0f * unit(random) - 1.0f),
                                      across ? sumY * (2.0f * unit(random) - 1.0f) : -near * sumY},
                                     q.halfWidth, q.halfHeight};
        if (!ellipsesSurelyApart(p, moved)) continue;
        ++apart;
        ASSERT_FALSE(crossEllipses(test, p, moved)) << "pair " << i;
    }
    EXPECT_GT(apart, 5000);
}

}  // namespace
