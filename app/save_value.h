#pragma once
// Number and JSON helpers shared by the two save records and the save files.
//
// App data is kept as whole hundredths in 32 bits. The JSON readers take a value of any type
// and answer the default for anything that does not fit, because the files come from the disk
// and the cloud and may be damaged: JsonCpp's own as...() accessors throw on a wrong type.

#include <json/value.h>

#include <cstdint>
#include <limits>
#include <string>

#include "kit/flat_json.h"

namespace save_value {

// value x 100 in single precision, truncated toward zero, clamped to the 32-bit range (so a
// huge amount stays huge instead of wrapping negative); NaN gives 0.
int32_t hundredthsOf(float value);
// A real read from a file, to the nearest hundredth, clamped like hundredthsOf.
int32_t hundredthsOfReal(double value);

// Readers of a parsed value of either tree: a JsonCpp value or a FlatJson node, which answer
// alike. A real truncated toward zero, saturating (NaN gives 0).
int64_t truncateToInt64(double value);
int32_t clampToInt32(int64_t value);

// The member `key` of an object, or null when `object` is not an object or lacks it.
template <class Value>
const Value* member(const Value& object, const char* key) {
    if (!object.isObject()) return nullptr;
    return object.find(key, key + std::char_traits<char>::length(key));
}

// Numbers (integers and reals, reals truncated toward zero) and booleans (0 or 1), clamped
// to the result's range; anything else gives `fallback`.
template <class Value>
int64_t toInt64(const Value* value, int64_t fallback = 0) {
    if (!value) return fallback;
    if (value->isBool()) return value->asBool() ? 1 : 0;
    if (value->isInt64()) return value->asInt64();
    if (value->isUInt64()) return std::numeric_limits<int64_t>::max();  // above the signed range
    if (value->isDouble()) return truncateToInt64(value->asDouble());
    return fallback;
}

template <class Value>
int32_t toInt32(const Value* value, int32_t fallback = 0) {
    if (!value || !(value->isBool() || value->isNumeric())) return fallback;
    return clampToInt32(toInt64(value, fallback));
}

// Numbers and booleans as a real; anything else gives `fallback`.
template <class Value>
double toReal(const Value* value, double fallback = 0.0) {
    if (!value) return fallback;
    if (value->isBool()) return value->asBool() ? 1.0 : 0.0;
    if (value->isNumeric()) return value->asDouble();
    return fallback;
}

// Booleans, and numbers as "not zero"; anything else gives `fallback`.
template <class Value>
bool toBool(const Value* value, bool fallback = false) {
    if (!value) return fallback;
    if (value->isBool()) return value->asBool();
    if (value->isNumeric()) return value->asDouble() != 0.0;
    return fallback;
}

// Strings; anything else gives `fallback`.
template <class Value>
std::string toText(const Value* value, const std::string& fallback) {
    if (!value || !value->isString()) return fallback;
    return value->asString();
}

// Calls `apply` with each of the first `count` entries of an array, in index order. A JsonCpp
// array may have holes (null entries) that its iteration skips; they count here.
template <class Apply>
void forEachEntry(const Json::Value& list, int64_t count, Apply&& apply) {
    for (Json::ArrayIndex i = 0; i < list.size() && static_cast<int64_t>(i) < count; ++i) apply(list[i]);
}
template <class Apply>
void forEachEntry(const FlatJsonNode& list, int64_t count, Apply&& apply) {
    int64_t taken = 0;
    for (const FlatJsonNode& entry : list) {
        if (taken++ >= count) return;
        apply(entry);
    }
}

// Calls `apply` with each object entry of the array member `listKey`, up to the count that the
// member `countKey` states and never past the array's real length.
template <class Value, class Apply>
void forEachListed(const Value& root, const char* countKey, const char* listKey, Apply&& apply) {
    const Value* list = member(root, listKey);
    if (!list || !list->isArray()) return;
    forEachEntry(*list, toInt64(member(root, countKey)), [&apply](const Value& entry) {
        if (entry.isObject()) apply(entry);
    });
}

// Parses `text` into `root`; true only for an object. Never throws.
bool parseObject(const std::string& text, Json::Value& root);
bool parseObject(const std::string& text, FlatJson& root);

// The styled text of the save files (styledJsonText: JsonCpp's StyledWriter text).
std::string styledText(const Json::Value& root);

}  // namespace save_value
