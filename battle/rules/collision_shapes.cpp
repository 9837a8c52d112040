#include "battle/rules/collision_shapes.h"

#include <algorithm>
#include <cmath>

float getDistance(float x1, float y1, float x2, float y2) {
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    return std::sqrt(dx * dx + dy * dy);
}

float overlapDepth(engine::Vec2 centreA, engine::Vec2 centreB, float halfWidthSum, float halfHeightSum) {
    const float d = getDistance(centreA.x, centreA.y, centreB.x, centreB.y);
    const float m = std::max(halfWidthSum, halfHeightSum);
    return d <= m ? m - d : 0.0f;
}

bool crossEllipses(const EllipseCollisionTest& test, const CollisionEllipse& a, const CollisionEllipse& b) {
    return test.collide(a.centre.x, a.centre.y, a.halfWidth, a.halfHeight, b.centre.x, b.centre.y, b.halfWidth,
                        b.halfHeight);
}

float crossEllipseDepth(const EllipseCollisionTest& test, const CollisionEllipse& a, const CollisionEllipse& b) {
    if (!crossEllipses(test, a, b)) return -1.0f;
    return overlapDepth(a.centre, b.centre, a.halfWidth + b.halfWidth, a.halfHeight + b.halfHeight);
}

float crossRectDepth(engine::Vec2 centreA, float widthA, float heightA, engine::Vec2 centreB, float widthB,
                     float heightB) {
    const float leftA = centreA.x - widthA / 2.0f;
    const float bottomA = centreA.y - heightA / 2.0f;
    const float rightA = leftA + widthA;
    const float topA = bottomA + heightA;
    const float leftB = centreB.x - widthB / 2.0f;
    const float bottomB = centreB.y - heightB / 2.0f;
    const float rightB = leftB + widthB;
    const float topB = bottomB + heightB;
    if (rightA < leftB || rightB < leftA || topA < bottomB || topB < bottomA) return -1.0f;
    return overlapDepth(centreA, centreB, widthA / 2.0f + widthB / 2.0f, heightA / 2.0f + heightB / 2.0f);
}

float crossGroundCircleDepth(engine::Vec2 centre, float skillWidth, engine::Vec2 point) {
    const float r = 5.0f + skillWidth / 2.0f;
    const float d = getDistance(centre.x, centre.y, point.x, point.y);
    return d <= r ? r - d : -1.0f;
}
