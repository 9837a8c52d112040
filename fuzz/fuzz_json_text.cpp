// The game's JSON reader against JsonCpp's own reader with its default settings: the same texts
// are JSON, and they read as the same values.

#include <json/reader.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "kit/json_text.h"

namespace {

// The deepest nesting of brackets, strings ignored or not: an upper bound is enough here.
int bracketDepth(std::string_view text) {
    int depth = 0;
    int deepest = 0;
    for (const char c : text) {
        if (c == '[' || c == '{') deepest = std::max(deepest, ++depth);
        if (c == ']' || c == '}') --depth;
    }
    return deepest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Json::Value ours;
    std::string errors;
    const bool oursRead = parseJsonText(text, ours, &errors);
    if (!oursRead && errors.empty()) std::abort();  // a failure always says why

    // JsonCpp throws past its nesting limit and keeps quirks of its own around comments: the two
    // are compared below that limit and on texts without comments.
    if (bracketDepth(text) > 500 || text.find('/') != std::string_view::npos) return 0;
    Json::CharReaderBuilder settings;
    settings["collectComments"] = false;
    const std::unique_ptr<Json::CharReader> reader(settings.newCharReader());
    Json::Value theirs;
    std::string theirErrors;
    const bool theirsRead = reader->parse(text.data(), text.data() + text.size(), &theirs, &theirErrors);
    if (oursRead != theirsRead) std::abort();
    if (oursRead && !(ours == theirs)) std::abort();
    return 0;
}
