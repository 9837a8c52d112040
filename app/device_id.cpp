#include "app/device_id.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "kit/uuid.h"

namespace {

bool fillFromUrandom(uint8_t* bytes, size_t length) {
    std::FILE* file = std::fopen("/dev/urandom", "rb");
    if (!file) return false;
    const bool ok = std::fread(bytes, 1, length, file) == length;
    std::fclose(file);
    return ok;
}

bool secureRandom(uint8_t* bytes, size_t length) {
    size_t filled = 0;
    while (filled < length) {
        const ssize_t got = getrandom(bytes + filled, length - filled, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            return fillFromUrandom(bytes, length);
        }
        filled += static_cast<size_t>(got);
    }
    return true;
}

}  // namespace

int makeRandomUuid(char* buffer) {
    uint8_t bytes[16];
    if (!secureRandom(bytes, sizeof bytes)) return M_Create_UUID(buffer);
    // Marked as a random (version 4, RFC 4122 variant) UUID.
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);
    std::snprintf(buffer, 37, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", bytes[0],
                  bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9], bytes[10],
                  bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return 1;
}

std::string makeDeviceId() {
    char buffer[64] = {};
    makeRandomUuid(buffer);
    const size_t length = std::strlen(buffer);
    return length > 16 ? std::string(buffer + length - 16) : std::string(buffer);
}
