#pragma once
// Reading the scrambled data files and their JSON members with the loaders' defaults.
//
// Every member read checks its JSON type first: a number (or a bool, as 0 or 1) where a number
// is expected, a text where a text is expected, an array where an array is expected; anything
// else, like a missing member, gives the default. JsonCpp would abort on a wrong-typed read,
// and a damaged file must only lose its values, never stop the game.

#include <cstddef>
#include <optional>
#include <string>

#include <json/value.h>

namespace raw_table {

// The descrambled text of a data file (looked up through the engine's search paths) up to its
// first zero byte; nullopt when the file is missing or unreadable.
std::optional<std::string> readFile(const std::string& file);
// The same for scrambled bytes held in memory.
std::string descramble(const void* data, size_t size);

// The array of top-level member `table` of JSON `text`. Null when the text is not JSON, its top
// level is not an object or the member is not an array; a missing member is an empty array.
std::optional<Json::Value> parseTable(const std::string& text, const char* table);

// Members of `object` (which may itself be of any type) with the loader defaults.
float readFloat(const Json::Value& object, const char* member, float def = 0.0f);
// Truncated toward zero; a number outside the 32-bit range gives the default.
int readInt(const Json::Value& object, const char* member, int def = 0);
std::string readText(const Json::Value& object, const char* member, const std::string& def = "");
// The member when it is an array, else an empty array.
const Json::Value& readArray(const Json::Value& object, const char* member);
// An array element read as a number or a text, with the same rules.
float elementFloat(const Json::Value& value, float def = 0.0f);
int elementInt(const Json::Value& value, int def = 0);

}  // namespace raw_table
