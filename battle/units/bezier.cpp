#include "battle/units/bezier.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr float kPi = 3.14159f;
constexpr int kMaxNewtonSteps = 101;
constexpr float kNewtonTolerance = 0.0001f;
// Below this (relative to the start speed) the curve's second derivative vanishes: a straight line walked at constant speed,
// whose closed form would divide by zero.
constexpr float kStraightEpsilon = 1e-6f;

}  // namespace

int Bezier::init(engine::Vec2 p0_, engine::Vec2 p1_, engine::Vec2 p2_, int stepLength) {
    p0 = p0_;
    p1 = p1_;
    p2 = p2_;
    ax = p0.x - 2.0f * p1.x + p2.x;
    ay = p0.y - 2.0f * p1.y + p2.y;
    bx = 2.0f * p1.x - 2.0f * p0.x;
    by = 2.0f * p1.y - 2.0f * p0.y;
    A = 4.0f * (ax * ax + ay * ay);
    B = 4.0f * (ax * bx + ay * by);
    C = bx * bx + by * by;
    const float total = L(1.0f);
    length = std::isfinite(total) && total > 0.0f && total < static_cast<float>(std::numeric_limits<int>::max())
                 ? static_cast<int>(total)
                 : 0;
    if (stepLength < 1) {
        steps = 0;
        return steps;
    }
    const int q = length / stepLength;
    steps = q;
    if (length - q * stepLength > stepLength / 2) ++steps;
    return steps;
}

float Bezier::s(float t) const {
    const float v = A * t * t + B * t + C;
    return v > 0.0f ? std::sqrt(v) : 0.0f;
}

float Bezier::L(float t) const {
    if (A <= kStraightEpsilon * std::max(C, 1.0f)) {
        // Constant speed: the straight length.
        return std::sqrt(C) * t;
    }
    const float sa = std::sqrt(A), sc = std::sqrt(C), st = s(t);
    const float num = 2.0f * sa * (2.0f * A * t * st + B * (st - sc)) +
                      (B * B - 4.0f * A * C) * (std::log(B + 2.0f * sa * sc) - std::log(B + 2.0f * A * t + 2.0f * sa * st));
    const float result = num / (8.0f * A * sa);
    // A curve that doubles back on itself (control point behind an end) meets the logarithm's
    // pole; fall back to the chord sum, which keeps the walk defined.
    if (!std::isfinite(result)) return t * (std::hypot(p1.x - p0.x, p1.y - p0.y) + std::hypot(p2.x - p1.x, p2.y - p1.y));
    return result;
}

float Bezier::InvertL(float t, float l) const {
    float next = t;
    for (int i = 0; i < kMaxNewtonSteps; ++i) {
        const float speed = s(t);
        // The curve stops here (a cusp): no slope to follow.
        if (!(speed > 0.0f)) return t;
        next = t - (L(t) - l) / speed;
        if (!std::isfinite(next)) return t;
        if (std::fabs(t - next) < kNewtonTolerance) return next;
        t = next;
    }
    return next;
}

engine::Vec3 Bezier::getAnchorPoint(float n) const {
    if (!(n >= 0.0f) || n > static_cast<float>(steps)) return engine::Vec3(0.0f, 0.0f, 0.0f);
    float t = 0.0f;
    if (steps > 0) {
        const float u = n / static_cast<float>(steps);
        t = InvertL(u, u * static_cast<float>(length));
    }
    const float a = 1.0f - t;
    const float x = a * a * p0.x + 2.0f * t * a * p1.x + t * t * p2.x;
    const float y = a * a * p0.y + 2.0f * t * a * p1.y + t * t * p2.y;
    const float px = a * p0.x + t * p1.x, py = a * p0.y + t * p1.y;
    const float qx = a * p1.x + t * p2.x, qy = a * p1.y + t * p2.y;
    const float angle = std::atan2(-(qy - py), qx - px) * 180.0f / kPi;
    return engine::Vec3(x, y, angle);
}
