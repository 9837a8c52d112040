#include "kit/scramble.h"

// Three byte values, e.g. -DGRENDMOOR_SCRAMBLE_KEY=0x6B,0x2D,0xE4 (set by kit/CMakeLists.txt).
#ifndef GRENDMOOR_SCRAMBLE_KEY
#define GRENDMOOR_SCRAMBLE_KEY 0x6B, 0x2D, 0xE4
#endif

namespace {

// Braced so that a value above 255 fails to compile instead of being cut to a byte.
constexpr uint8_t kKeyBytes[] = {GRENDMOOR_SCRAMBLE_KEY};
static_assert(sizeof kKeyBytes == 3, "GRENDMOOR_SCRAMBLE_KEY must be exactly three byte values");

constexpr ScrambleKey kKey = {kKeyBytes[0], kKeyBytes[1], kKeyBytes[2]};

}  // namespace

const ScrambleKey& scrambleKey() { return kKey; }

void scrambleBytes(void* buffer, size_t length) {
    if (!buffer) return;
    auto* bytes = static_cast<uint8_t*>(buffer);
    // Walk the key alongside instead of taking i % 3 per byte.
    size_t k = 0;
    for (size_t i = 0; i < length; ++i) {
        bytes[i] ^= kKey[k];
        if (++k == kKey.size()) k = 0;
    }
}

std::string scrambledCopy(std::string bytes) {
    scrambleBytes(bytes.data(), bytes.size());
    return bytes;
}
