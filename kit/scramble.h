#pragma once
// The repeating 3-byte XOR that hides the save files and the shipped game-data files.
//
// Byte i of a buffer is combined with key byte i mod 3, counted from the buffer's first byte;
// applying the routine twice gives the bytes back, so it both scrambles and unscrambles. The
// key is a build setting (the CMake cache variable GRENDMOOR_SCRAMBLE_KEY) because it has to
// match the data files shipped with the app.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

using ScrambleKey = std::array<uint8_t, 3>;

// The key this build was made with.
const ScrambleKey& scrambleKey();

// Scrambles (or unscrambles) `length` bytes in place; nothing for a null buffer.
void scrambleBytes(void* buffer, size_t length);
// A scrambled (or unscrambled) copy of `bytes`.
std::string scrambledCopy(std::string bytes);
