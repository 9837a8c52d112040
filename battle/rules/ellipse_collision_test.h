#pragma once
// Overlap test of two axis-aligned ellipses, behind every range, hit and area check of a battle.
// Ellipse 0 is scaled into the frame in which ellipse 1 is a circle; near the boundary the test
// refines polygons inscribed in and circumscribed about ellipse 0 until it can decide.

#include <vector>

class EllipseCollisionTest {
public:
    // The battle builds it with 5 iterations.
    explicit EllipseCollisionTest(int maxIterations);

    // True when the ellipses (centre, horizontal and vertical half-axes) overlap or touch.
    bool collide(double x0, double y0, double wx0, double wy0, double x1, double y1, double wx1,
                 double wy1) const;

    int getMaxIterations() const { return maxIterations; }

private:
    struct Vec {
        double x;
        double y;
    };

    bool iterate(double x, double y, Vec c0, Vec c2, double rr) const;

    int maxIterations;
    // For t = 0..maxIterations with n = 4 * 2^t polygon nodes.
    std::vector<double> inner;  // 0.5 / cos(2 pi / n)
    std::vector<double> outer;  // 0.5 / cos(pi / n)^2
};
