#pragma once
// Big-endian integers of the stage, map and wave containers.

#include <cstdint>

// The big-endian value of the n bytes at data (n at most 4; data[0] is the most significant
// byte), as a 32-bit int. 0 for a null buffer or n <= 0; n above 4 reads 4 bytes.
int bytesToInt(const uint8_t* data, int n);

// Writes the low n bytes of value into buffer, most significant first (n at most 4).
void intToByte(int value, uint8_t* buffer, int n);
