#pragma once
// The geometric core of the battle's range, hit and area tests, over plain values in map pixels
// (y up). The battle rules' unit-facing checks build these shapes from towers, enemies and skills
// and answer with an overlap depth: towers rank targets by it and splash damage scales with it.
//
// The unit-facing checks are these shapes put together:
//   tower range      groundEllipse(Tower::getCollideCheckCenter, Tower::getCollideCheckWidth)
//   enemy body       boxEllipse(Enemy::getCollideCheckCenter, collide check width, height)
//   tower image      boxEllipse(Tower::getImageCenter, the tower sprite's content width, height)
//   ground area      groundEllipse(impact point, area width)
//   stop area        boxEllipse(centre, full width, full height)
//   skill circle     crossGroundCircleDepth(Skill::getCollideCheckCenter, Skill::getCollideCheckWidth, point)
//   enemy rectangle  crossRectDepth(centre, w, h, Enemy::getCollideCheckCenter, check width, height)

#include <cmath>

#include "battle/rules/ellipse_collision_test.h"
#include "platform/engine/types.h"

// Ranges and areas on the ground are flattened: vertical half-axis = this x horizontal one.
inline constexpr float kGroundEllipseRatio = 0.65f;

struct CollisionEllipse {
    engine::Vec2 centre;
    float halfWidth = 0.0f;
    float halfHeight = 0.0f;
};

// A range or area of full width `width` on the ground (tower range, projectile or skill area).
inline CollisionEllipse groundEllipse(engine::Vec2 centre, float width) {
    return CollisionEllipse{centre, width / 2.0f, kGroundEllipseRatio * width / 2.0f};
}
// The ellipse inscribed in a box of full width and height (enemy body, tower image, stop area).
inline CollisionEllipse boxEllipse(engine::Vec2 centre, float width, float height) {
    return CollisionEllipse{centre, width / 2.0f, height / 2.0f};
}

float getDistance(float x1, float y1, float x2, float y2);

// Depth of two shapes already known to meet: m - d when d <= m, else 0, with d the distance of
// the centres and m the larger of the horizontal and vertical half-size sums.
float overlapDepth(engine::Vec2 centreA, engine::Vec2 centreB, float halfWidthSum, float halfHeightSum);

// The ellipse test itself, in floats (a projectile's hit test).
bool crossEllipses(const EllipseCollisionTest& test, const CollisionEllipse& a, const CollisionEllipse& b);

// True only when the ellipse test surely answers no: every half-axis is positive and the
// bounding boxes lie apart by more than a thousandth of their half-size sums, far beyond any
// rounding of the test. False says nothing. Loops over many bodies call it before the test.
// Inline: it stands in loops over every enemy.
inline bool ellipsesSurelyApart(const CollisionEllipse& a, const CollisionEllipse& b) {
    // The test's own bounding-box answer holds for positive half-axes only; NaN fails every
    // comparison here and is left to the test.
    if (!(a.halfWidth > 0.0f && a.halfHeight > 0.0f && b.halfWidth > 0.0f && b.halfHeight > 0.0f)) return false;
    constexpr float kMargin = 1.001f;
    return std::fabs(b.centre.x - a.centre.x) > (a.halfWidth + b.halfWidth) * kMargin ||
           std::fabs(b.centre.y - a.centre.y) > (a.halfHeight + b.halfHeight) * kMargin;
}

// Overlap depth of two ellipses, or -1 when they do not meet.
float crossEllipseDepth(const EllipseCollisionTest& test, const CollisionEllipse& a, const CollisionEllipse& b);

// Overlap depth of two boxes given by centre and full size, or -1; touching edges meet.
float crossRectDepth(engine::Vec2 centreA, float widthA, float heightA, engine::Vec2 centreB, float widthB,
                     float heightB);

// A skill's ground circle (radius 5 + width / 2) against a point: radius - distance, or -1
// when the point lies outside.
float crossGroundCircleDepth(engine::Vec2 centre, float skillWidth, engine::Vec2 point);
