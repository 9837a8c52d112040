#include "battle/rules/big_endian.h"

int bytesToInt(const uint8_t* data, int n) {
    if (data == nullptr || n <= 0) return 0;
    if (n > 4) n = 4;
    uint32_t value = 0;
    for (int i = 0; i < n; ++i) value = (value << 8) | data[i];
    return static_cast<int>(value);
}

void intToByte(int value, uint8_t* buffer, int n) {
    if (buffer == nullptr || n <= 0) return;
    if (n > 4) n = 4;
    const uint32_t bits = static_cast<uint32_t>(value);
    for (int k = 0; k < n; ++k) buffer[k] = static_cast<uint8_t>(bits >> (8 * (n - 1 - k)));
}
