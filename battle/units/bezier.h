#pragma once
// Bezier: one quadratic curve (start, control, end) walked in steps of equal arc length. The
// length has a closed form; a point at a given length is found by Newton's method on it.

#include "platform/engine/types.h"

class Bezier {
public:
    // Stores the curve and returns the number of steps of about `stepLength` pixels (the rest of
    // the length counts as one more step when it is over half a step). A step length below 1
    // gives no steps.
    int init(engine::Vec2 p0, engine::Vec2 p1, engine::Vec2 p2, int stepLength);
    // The speed of the curve, |B'(t)|.
    float s(float t) const;
    // The arc length from 0 to t.
    float L(float t) const;
    // The parameter at arc length l, by Newton's method from t.
    float InvertL(float t, float l) const;
    // (x, y, tangent angle in clockwise degrees) of step n; P0 at 0 and P2 at `steps`; (0, 0, 0)
    // outside 0 to `steps`. A curve without steps has only P0.
    engine::Vec3 getAnchorPoint(float n) const;

    engine::Vec2 p0, p1, p2;
    int steps = 0;
    float ax = 0.0f, ay = 0.0f, bx = 0.0f, by = 0.0f;
    float A = 0.0f, B = 0.0f, C = 0.0f;
    int length = 0;
};
