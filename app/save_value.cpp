#include "app/save_value.h"

#include <cmath>
#include <limits>

#include "kit/json_styled_text.h"
#include "kit/json_text.h"

namespace save_value {
namespace {

constexpr int32_t kInt32Max = std::numeric_limits<int32_t>::max();
constexpr int32_t kInt32Min = std::numeric_limits<int32_t>::min();
constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();
constexpr int64_t kInt64Min = std::numeric_limits<int64_t>::min();

}  // namespace

int32_t clampToInt32(int64_t value) {
    if (value > kInt32Max) return kInt32Max;
    if (value < kInt32Min) return kInt32Min;
    return static_cast<int32_t>(value);
}

// The bounds are compared as reals because the cast itself is undefined out of range.
int64_t truncateToInt64(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 9223372036854775808.0) return kInt64Max;
    if (value <= -9223372036854775808.0) return kInt64Min;
    return static_cast<int64_t>(value);
}

int32_t hundredthsOf(float value) {
    const float product = value * 100.0f;  // single precision, as the stored amounts always were
    if (std::isnan(product)) return 0;
    if (product >= 2147483648.0f) return kInt32Max;
    if (product <= -2147483648.0f) return kInt32Min;
    return static_cast<int32_t>(product);
}

int32_t hundredthsOfReal(double value) {
    if (std::isnan(value)) return 0;
    const double product = std::round(value * 100.0);
    if (product >= 2147483647.0) return kInt32Max;
    if (product <= -2147483648.0) return kInt32Min;
    return static_cast<int32_t>(product);
}

bool parseObject(const std::string& text, Json::Value& root) {
    Json::Value parsed;
    if (!parseJsonText(text, parsed) || !parsed.isObject()) return false;
    root.swap(parsed);
    return true;
}

bool parseObject(const std::string& text, FlatJson& root) {
    FlatJson parsed;
    if (!parseFlatJson(text, parsed) || !parsed.root().isObject()) return false;
    root = std::move(parsed);
    return true;
}

std::string styledText(const Json::Value& root) { return styledJsonText(root); }

}  // namespace save_value
