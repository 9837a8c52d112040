#pragma once
// Number and JSON helpers shared by the two save records and the save files.
//
// App data is kept as whole hundredths in 32 bits. The JSON readers take a value of any type
// and answer the default for anything that does not fit, because the files come from the disk
// and the cloud and may be damaged: JsonCpp's own as...() accessors throw on a wrong type.

#include <json/value.h>

#include <cstdint>
#include <string>

namespace save_value {

// value x 100 in single precision, truncated toward zero, clamped to the 32-bit range (so a
// huge amount stays huge instead of wrapping negative); NaN gives 0.
int32_t hundredthsOf(float value);
// A real read from a file, to the nearest hundredth, clamped like hundredthsOf.
int32_t hundredthsOfReal(double value);

// The member `key` of an object, or null when `object` is not an object or lacks it.
const Json::Value* member(const Json::Value& object, const char* key);

// Numbers (integers and reals, reals truncated toward zero) and booleans (0 or 1), clamped
// to the result's range; anything else gives `fallback`.
int64_t toInt64(const Json::Value* value, int64_t fallback = 0);
int32_t toInt32(const Json::Value* value, int32_t fallback = 0);
// Numbers and booleans as a real; anything else gives `fallback`.
double toReal(const Json::Value* value, double fallback = 0.0);
// Booleans, and numbers as "not zero"; anything else gives `fallback`.
bool toBool(const Json::Value* value, bool fallback = false);
// Strings; anything else gives `fallback`.
std::string toText(const Json::Value* value, const std::string& fallback);

// Calls `apply` with each object entry of the array member `listKey`, up to the count that the
// member `countKey` states and never past the array's real length.
template <class Apply>
void forEachListed(const Json::Value& root, const char* countKey, const char* listKey, Apply&& apply) {
    const Json::Value* list = member(root, listKey);
    if (!list || !list->isArray()) return;
    const int64_t count = toInt64(member(root, countKey));
    for (Json::ArrayIndex i = 0; i < list->size() && static_cast<int64_t>(i) < count; ++i) {
        const Json::Value& entry = (*list)[i];
        if (entry.isObject()) apply(entry);
    }
}

// Parses `text` into `root`; true only for an object. Never throws.
bool parseObject(const std::string& text, Json::Value& root);

// The styled text of the save files (styledJsonText: JsonCpp's StyledWriter text).
std::string styledText(const Json::Value& root);

}  // namespace save_value
