#pragma once
// XML property lists: <plist> holding one <dict> or <array> of string, integer, real, true,
// false, date (kept as its text), data (kept as its base64 text, white space removed), dict and
// array. Anything malformed, a missing <plist> root or a root of the other kind gives an empty
// result. Nesting deeper than kMaxPropertyListDepth is cut off (the deeper containers read as
// Null), so hostile input cannot exhaust the stack.

#include <cstddef>
#include <optional>
#include <string>

#include "platform/engine/value.h"

namespace engine {

inline constexpr int kMaxPropertyListDepth = 128;

ValueMap parsePropertyList(const char* data, size_t size);
// The same, but nullopt for a malformed list or a root that is not a dictionary, so a caller
// can tell a damaged file from an empty dictionary.
std::optional<ValueMap> readPropertyListDict(const char* data, size_t size);
// What can still be read of a damaged list: the root dictionary's entries that came before the
// damage (a truncated file keeps its leading entries). Empty when not even the root reads.
ValueMap salvagePropertyList(const char* data, size_t size);
ValueVector parsePropertyListArray(const char* data, size_t size);

// A property list holding `map`, keys sorted so the text is stable. Int, Double, Bool, String,
// Vector and Map values are written; Null values are left out.
std::string writePropertyList(const ValueMap& map);

}  // namespace engine
