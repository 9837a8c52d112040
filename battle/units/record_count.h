#pragma once
// A count (taps, summoned enemies) from a float of a record: truncated toward zero, with a
// damaged value (not a number, negative, beyond int) read as 0 or the largest int instead of
// a conversion without a defined result.

#include <climits>

inline int recordCount(float value) {
    if (!(value > 0.0f)) return 0;
    if (value >= static_cast<float>(INT_MAX)) return INT_MAX;
    return static_cast<int>(value);
}
