#include "kit/u_var_encrypt.h"

#include <atomic>
#include <charconv>
#include <cstring>
#include <limits>

#include "kit/base64.h"

namespace {

// The Base64 of a byte string, on the stack for the short keys and values that every caller
// stores, so that a lookup allocates nothing. Not copyable: the text may point into itself.
class Coded {
public:
    Coded(const void* data, size_t length) {
        const size_t size = base64_encoded_size(length);
        char* out = small_;
        if (size > sizeof small_) {
            large_.resize(size);
            out = large_.data();
        }
        if (length > 0) base64_encode_into(static_cast<const unsigned char*>(data), length, out);
        text_ = std::string_view(out, size);
    }
    explicit Coded(const char* key) : Coded(key, key ? std::strlen(key) : 0) {}
    Coded(const Coded&) = delete;
    Coded& operator=(const Coded&) = delete;

    std::string_view text() const { return text_; }

private:
    char small_[64];
    std::string large_;
    std::string_view text_;
};

// The bytes behind a stored Base64 text, on the stack when they are short.
class Plain {
public:
    explicit Plain(std::string_view coded) {
        char* out = small_;
        if (coded.size() / 4 * 3 + 2 > sizeof small_) {
            large_.resize(coded.size() / 4 * 3 + 2);
            out = large_.data();
        }
        text_ = std::string_view(out, base64_decode_into(coded, out));
    }
    Plain(const Plain&) = delete;
    Plain& operator=(const Plain&) = delete;

    std::string_view text() const { return text_; }

private:
    char small_[48];
    std::string large_;
    std::string_view text_;
};

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// atoll's reading of a text, saturating instead of overflowing. Reading stops at the first
// non-digit, so an embedded zero byte ends the number as it would for a C string.
int64_t readDecimal(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Accumulate as a negative number: its range holds the magnitude of INT64_MIN.
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const int digit = text[i] - '0';
        if (value < (kMin + digit) / 10) {
            value = kMin;
            continue;
        }
        value = value * 10 - digit;
    }
    if (negative) return value;
    return value == kMin ? std::numeric_limits<int64_t>::max() : -value;
}

int32_t toInt32(int64_t value) {
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

}  // namespace

uint64_t UVarEncrypt::nextRevision() {
    // Stores may be filled off the main thread (a save read in the background).
    static std::atomic<uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

UVarEncrypt& UVarEncrypt::operator=(const UVarEncrypt& other) {
    if (this != &other) {
        vars_ = other.vars_;
        revision_ = nextRevision();
    }
    return *this;
}

UVarEncrypt& UVarEncrypt::operator=(UVarEncrypt&& other) noexcept {
    if (this != &other) {
        vars_ = std::move(other.vars_);
        revision_ = nextRevision();
        other.revision_ = nextRevision();
    }
    return *this;
}

const std::string* UVarEncrypt::findCoded(const char* key) const {
    const Coded coded(key);
    const auto it = vars_.find(coded.text());
    return it == vars_.end() ? nullptr : &it->second;
}

// The stored number of `key`; `found` false when the key is absent or its value empty.
int64_t UVarEncrypt::readInteger(const char* key, bool& found) const {
    const std::string* coded = findCoded(key);
    found = false;
    if (!coded) return 0;
    const Plain plain(*coded);
    if (plain.text().empty()) return 0;
    found = true;
    return readDecimal(plain.text());
}

void UVarEncrypt::SetVar(const char* key, const void* data, int length) {
    if (!data || length < 0) length = 0;
    const Coded codedKey(key);
    const Coded codedValue(data, static_cast<size_t>(length));
    const auto it = vars_.find(codedKey.text());
    revision_ = nextRevision();
    if (it == vars_.end())
        vars_.emplace(codedKey.text(), codedValue.text());
    else
        it->second.assign(codedValue.text());
}

std::string UVarEncrypt::GetVar(const char* key) const {
    const std::string* coded = findCoded(key);
    if (!coded) return std::string();
    return base64_decode(*coded);
}

void UVarEncrypt::SetVarString(const char* key, const char* text) {
    SetVar(key, text, text ? static_cast<int>(std::strlen(text)) : 0);
}

std::string UVarEncrypt::GetVarString(const char* key) const { return GetVar(key); }

std::string UVarEncrypt::GetVarString(const char* key, const char* def) const {
    std::string value = GetVar(key);
    if (value.empty()) return def ? std::string(def) : std::string();
    return value;
}

void UVarEncrypt::SetVarInt32(const char* key, int32_t value) { SetVarInt64(key, value); }

int32_t UVarEncrypt::GetVarInt32(const char* key) const { return GetVarInt32(key, 0); }

int32_t UVarEncrypt::GetVarInt32(const char* key, int32_t def) const {
    bool found = false;
    const int64_t value = readInteger(key, found);
    return found ? toInt32(value) : def;
}

void UVarEncrypt::SetVarInt64(const char* key, int64_t value) {
    // The decimal text that "%lld" gives.
    char text[24];
    const auto result = std::to_chars(text, text + sizeof text, value);
    SetVar(key, text, static_cast<int>(result.ptr - text));
}

int64_t UVarEncrypt::GetVarInt64(const char* key) const { return GetVarInt64(key, 0); }

int64_t UVarEncrypt::GetVarInt64(const char* key, int64_t def) const {
    bool found = false;
    const int64_t value = readInteger(key, found);
    return found ? value : def;
}
