#include "kit/seed_envelope.h"

#include <cstdint>

#include "kit/base64.h"
#include "kit/json_styled_text.h"
#include "kit/seed_cbc.h"

#ifndef GRENDMOOR_SEED_ENVELOPE_KEY
#define GRENDMOOR_SEED_ENVELOPE_KEY "7305912846031759"
#endif

namespace vlutils {
namespace {

bool isDigitKey(const std::string& key) {
    if (key.size() != 16) return false;
    for (char c : key) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

constexpr bool isDigitLiteral(const char* text) {
    for (int i = 0; i < 16; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    return text[16] == '\0';
}
static_assert(isDigitLiteral(GRENDMOOR_SEED_ENVELOPE_KEY), "GRENDMOOR_SEED_ENVELOPE_KEY must be 16 ASCII digits");

std::string& currentKey() {
    static std::string key = GRENDMOOR_SEED_ENVELOPE_KEY;
    return key;
}

const uint8_t kZeroIv[16] = {};

const uint8_t* keyBytes() { return reinterpret_cast<const uint8_t*>(currentKey().data()); }

}  // namespace

std::string seedEnvelopeKey() { return currentKey(); }

bool setSeedEnvelopeKey(const std::string& key) {
    if (!isDigitKey(key)) return false;
    currentKey() = key;
    return true;
}

std::string makeSeedEnvelope(const Json::Value& value) {
    bool ok = false;
    const std::string cipher = seedCbcEncrypt(keyBytes(), kZeroIv, styledJsonText(value), &ok);
    if (!ok) return std::string();
    return base64_encode(reinterpret_cast<const unsigned char*>(cipher.data()), static_cast<unsigned int>(cipher.size()));
}

std::string openSeedEnvelope(const std::string& envelope) {
    return seedCbcDecrypt(keyBytes(), kZeroIv, base64_decode(envelope));
}

}  // namespace vlutils
