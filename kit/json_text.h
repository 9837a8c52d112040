#pragma once
// Parsing JSON text that may be damaged or hostile: the one reader of every text from outside
// (save files, data files, the Java side's replies and messages, server and store answers).

#include <string>
#include <string_view>

#include <json/value.h>

// Parses `text` into `out`; false when it is not JSON, with `errors`, when given, saying why.
// It takes what JsonCpp's reader takes with its default settings and reads the same values, and
// nesting deeper than JsonCpp's stack limit (1000) is not JSON: nothing throws. On failure `out`
// holds what was read before the fault.
bool parseJsonText(std::string_view text, Json::Value& out, std::string* errors = nullptr);
