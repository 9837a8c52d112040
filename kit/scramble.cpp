#include "kit/scramble.h"

#include <array>
#include <cstring>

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
    // Whole blocks of 24 bytes (three words, a whole number of key repeats) a word at a time;
    // the rest walks the key alongside instead of taking i % 3 per byte.
    static const std::array<uint64_t, 3> kBlock = [] {
        uint8_t pattern[24];
        for (size_t i = 0; i < sizeof pattern; ++i) pattern[i] = kKey[i % kKey.size()];
        std::array<uint64_t, 3> words;
        std::memcpy(words.data(), pattern, sizeof pattern);
        return words;
    }();
    size_t i = 0;
    for (; i + 24 <= length; i += 24) {
        for (size_t w = 0; w < 3; ++w) {
            uint64_t word;
            std::memcpy(&word, bytes + i + 8 * w, 8);
            word ^= kBlock[w];
            std::memcpy(bytes + i + 8 * w, &word, 8);
        }
    }
    size_t k = 0;
    for (; i < length; ++i) {
        bytes[i] ^= kKey[k];
        if (++k == kKey.size()) k = 0;
    }
}

std::string scrambledCopy(std::string bytes) {
    scrambleBytes(bytes.data(), bytes.size());
    return bytes;
}
