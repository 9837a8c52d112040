/*
 * Keeps one process-wide generator state and a list of scripted values that rand() serves first,
 * leaving the state untouched until they run out.
 */
#include "kit/game_random.h"

#include <cstddef>
#include <utility>

#include "kit/wall_clock.h"

namespace vlutils {
namespace {

constexpr uint32_t kSeedMix = 0x49616E42;

uint32_t x = 1;
uint32_t y = 1 ^ kSeedMix;
std::vector<uint32_t> scripted;
size_t nextScripted = 0;

}  // namespace

void srand() { srand(static_cast<uint32_t>(wallClockNow().seconds)); }

void srand(uint32_t seed) {
    scripted.clear();
    nextScripted = 0;
    x = seed;
    y = seed ^ kSeedMix;
}

void setNextForTesting(uint32_t value) {
    // With x = 0 the next step gives y.
    x = 0;
    y = value;
}

uint32_t rand() {
    if (nextScripted < scripted.size()) return scripted[nextScripted++];
    x = (x >> 2) + (x << 2) + y;
    // Adds the x just computed: from x = 0 and y = 5, both draw 5 and leave y at 10.
    y += x;
    return x;
}

void scriptDraws(std::vector<uint32_t> draws) {
    scripted = std::move(draws);
    nextScripted = 0;
}

}  // namespace vlutils
