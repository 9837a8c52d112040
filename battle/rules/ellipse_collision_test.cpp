#include "battle/rules/ellipse_collision_test.h"

#include <cmath>
#include <numbers>

EllipseCollisionTest::EllipseCollisionTest(int maxIterations_) : maxIterations(maxIterations_ < 0 ? 0 : maxIterations_) {
    inner.resize(static_cast<size_t>(maxIterations) + 1);
    outer.resize(static_cast<size_t>(maxIterations) + 1);
    for (int t = 0; t <= maxIterations; ++t) {
        const double n = 4.0 * std::pow(2.0, t);
        inner[t] = 0.5 / std::cos(2.0 * std::numbers::pi / n);
        const double c = std::cos(std::numbers::pi / n);
        outer[t] = 0.5 / (c * c);
    }
}

bool EllipseCollisionTest::collide(double x0, double y0, double wx0, double wy0, double x1, double y1,
                                   double wx1, double wy1) const {
    const double x = std::fabs(x1 - x0) * wy1;
    const double y = std::fabs(y1 - y0) * wx1;
    const double a = wx0 * wy1;
    const double b = wy0 * wx1;
    const double r = wx1 * wy1;
    const double rr = r * r;

    // Ellipses whose bounding boxes lie apart never meet: most pairs of a battle are far apart and
    // leave here. The margin keeps every pair the exact tests below could accept (rounding
    // included); degenerate half-axes skip the shortcut and get the full tests' answer.
    constexpr double kBoxMargin = 1.0 + 1e-6;
    if (a > 0.0 && b > 0.0 && r > 0.0 && (x > (a + r) * kBoxMargin || y > (b + r) * kBoxMargin)) return false;

    // Closed-form answers first: most pairs are decided here.
    if (x * x + (b - y) * (b - y) <= rr) return true;
    if ((a - x) * (a - x) + y * y <= rr) return true;
    if (x * b + y * a <= a * b) return true;
    const double edge = x * b + y * a - a * b;
    const double side = x * a - y * b;
    if (edge * edge <= rr * (a * a + b * b) && -b * b <= side && side <= a * a) return true;

    if ((x - a) * (x - a) + (y - b) * (y - b) <= rr || (x <= a && y - r <= b) || (y <= b && x - r <= a))
        return iterate(x, y, Vec{a, 0.0}, Vec{0.0, b}, rr);
    return false;
}

bool EllipseCollisionTest::iterate(double x, double y, Vec c0, Vec c2, double rr) const {
    const auto sub = [](Vec p, Vec q) { return Vec{p.x - q.x, p.y - q.y}; };
    const auto dotOf = [](Vec p, Vec q) { return p.x * q.x + p.y * q.y; };
    const auto crossOf = [](Vec v, Vec w) { return v.y * w.x - v.x * w.y; };
    const Vec p{x, y};

    for (int t = 1; t <= maxIterations; ++t) {
        const Vec c1{(c0.x + c2.x) * inner[t], (c0.y + c2.y) * inner[t]};
        const Vec tv = sub(p, c1);
        if (dotOf(tv, tv) <= rr) return true;

        const Vec t2 = sub(c2, c1);
        double dot = dotOf(tv, t2);
        double cross = crossOf(tv, t2);
        const double t2len = dotOf(t2, t2);
        if (0.0 <= dot && dot <= t2len && (cross >= 0.0 || rr * t2len >= cross * cross)) return true;

        const Vec t0 = sub(c0, c1);
        dot = dotOf(tv, t0);
        cross = crossOf(tv, t0);
        const double t0len = dotOf(t0, t0);
        if (0.0 <= dot && dot <= t0len && (cross <= 0.0 || rr * t0len >= cross * cross)) return true;

        const Vec c3{(c0.x + c1.x) * outer[t], (c0.y + c1.y) * outer[t]};
        const Vec toC3 = sub(c3, p);
        if (dotOf(toC3, toC3) < rr) {
            c2 = c1;
            continue;
        }
        const Vec c4{2.0 * c1.x - c3.x, 2.0 * c1.y - c3.y};
        const Vec toC4 = sub(c4, p);
        if (dotOf(toC4, toC4) < rr) {
            c0 = c1;
            continue;
        }

        const Vec t3 = sub(c3, c1);
        const double t3len = dotOf(t3, t3);
        cross = crossOf(tv, t3);
        if (cross > 0.0 && rr * t3len <= cross * cross) return false;

        dot = dotOf(tv, t3);
        if (dot > 0.0) {
            if (std::fabs(dot) <= t3len || dotOf(sub(p, c3), sub(c0, c3)) >= 0.0) {
                c2 = c1;
                continue;
            }
            return false;
        }
        if (-dot <= t3len || dotOf(sub(p, c4), sub(c2, c4)) >= 0.0) {
            c0 = c1;
            continue;
        }
        return false;
    }
    return false;
}
