#include "kit/game_random.h"

#include "kit/wall_clock.h"

namespace vlutils {
namespace {

constexpr uint32_t kSeedMix = 0x49616E42;

uint32_t x = 1;
uint32_t y = 1 ^ kSeedMix;

}  // namespace

void srand() { srand(static_cast<uint32_t>(wallClockNow().seconds)); }

void srand(uint32_t seed) {
    x = seed;
    y = seed ^ kSeedMix;
}

void setNextForTesting(uint32_t value) {
    // With x = 0 the next step gives y.
    x = 0;
    y = value;
}

uint32_t rand() {
    x = (x >> 2) + (x << 2) + y;
    y += x;
    return x;
}

}  // namespace vlutils
