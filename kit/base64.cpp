#include "kit/base64.h"

#include <cstdint>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The 6-bit value of each byte, or -1 for anything outside the alphabet ("=" included).
struct SextetTable {
    constexpr SextetTable() : values() {
        for (int& value : values) value = -1;
        for (int i = 0; i < 64; ++i) values[static_cast<unsigned char>(kAlphabet[i])] = i;
    }
    int values[256];
};
constexpr SextetTable kSextets;

}  // namespace

size_t base64_encoded_size(size_t length) { return (length + 2) / 3 * 4; }

void base64_encode_into(const unsigned char* bytes, size_t length, char* out) {
    size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        const uint32_t group = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        *out++ = kAlphabet[(group >> 18) & 0x3F];
        *out++ = kAlphabet[(group >> 12) & 0x3F];
        *out++ = kAlphabet[(group >> 6) & 0x3F];
        *out++ = kAlphabet[group & 0x3F];
    }
    const size_t rest = length - i;
    if (rest > 0) {
        uint32_t group = uint32_t{bytes[i]} << 16;
        if (rest == 2) group |= uint32_t{bytes[i + 1]} << 8;
        *out++ = kAlphabet[(group >> 18) & 0x3F];
        *out++ = kAlphabet[(group >> 12) & 0x3F];
        *out++ = rest == 2 ? kAlphabet[(group >> 6) & 0x3F] : '=';
        *out++ = '=';
    }
}

std::string base64_encode(const unsigned char* bytes, unsigned int length) {
    std::string out;
    if (!bytes || length == 0) return out;
    out.resize(base64_encoded_size(length));
    base64_encode_into(bytes, length, out.data());
    return out;
}

size_t base64_decode_into(std::string_view text, char* out) {
    char* const start = out;
    uint32_t group = 0;
    int filled = 0;
    for (unsigned char c : text) {
        const int value = kSextets.values[c];
        if (value < 0) break;
        group = (group << 6) | static_cast<uint32_t>(value);
        if (++filled == 4) {
            *out++ = static_cast<char>((group >> 16) & 0xFF);
            *out++ = static_cast<char>((group >> 8) & 0xFF);
            *out++ = static_cast<char>(group & 0xFF);
            group = 0;
            filled = 0;
        }
    }
    // Two characters carry one whole byte, three carry two; the leftover bits are dropped.
    if (filled == 2) {
        *out++ = static_cast<char>((group >> 4) & 0xFF);
    } else if (filled == 3) {
        *out++ = static_cast<char>((group >> 10) & 0xFF);
        *out++ = static_cast<char>((group >> 2) & 0xFF);
    }
    return static_cast<size_t>(out - start);
}

std::string base64_decode(const std::string& text) {
    std::string out(text.size() / 4 * 3 + 2, '\0');
    out.resize(base64_decode_into(text, out.data()));
    return out;
}
