#pragma once
// Parsing JSON text that may be damaged or hostile: the one reader of every text from outside
// (save files, data files, the Java side's replies and messages, server and store answers).

#include <string>
#include <string_view>

#include <json/value.h>

// Parses `text` into `out`; false when it is not JSON. JsonCpp throws, rather than failing, on
// nesting deeper than its stack limit: that counts as not JSON here, so no exception escapes.
// `errors`, when given, receives the parser's message.
bool parseJsonText(std::string_view text, Json::Value& out, std::string* errors = nullptr);
