#pragma once
// The game's random generator: two 32-bit words x and y, process-wide, stepped as
//   x' = (x >> 2) + (x << 2) + y,  y' = y + x'   (unsigned, wrapping; the result is x').
// Seeding with s sets x = s, y = s ^ 0x49616E42; before any seeding the state is that of seed 1.
// There is no range form: callers reduce the unsigned result themselves. Main thread only.

#include <cstdint>
#include <vector>

namespace vlutils {

// Seeds from the wall clock's whole seconds since 1970.
void srand();
void srand(uint32_t seed);
uint32_t rand();
// Test hook: the next rand() returns `value`; the sequence goes on from there.
void setNextForTesting(uint32_t value);

// Test hook: the next draws return these values, in order, before the generator runs on
// (its state does not move while they are handed out). An empty list or a seeding ends the
// script.
void scriptDraws(std::vector<uint32_t> draws);

}  // namespace vlutils
