// The game's JSON readers against JsonCpp's own reader with its default settings: the same texts
// are JSON, and they read as the same values, into a JsonCpp tree or a flat one.

#include <json/reader.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "kit/flat_json.h"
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

// The JsonCpp value of a flat node: a later duplicate member replaces an earlier one, as
// JsonCpp's reader does.
Json::Value valueOf(const FlatJsonNode& node) {
    switch (node.type()) {
    case Json::nullValue: return Json::Value();
    case Json::intValue: return Json::Value(node.asInt64());
    case Json::uintValue: return Json::Value(node.asUInt64());
    case Json::realValue: return Json::Value(node.asDouble());
    case Json::stringValue: return Json::Value(node.text().data(), node.text().data() + node.text().size());
    case Json::booleanValue: return Json::Value(node.asBool());
    case Json::arrayValue: {
        Json::Value array(Json::arrayValue);
        for (const FlatJsonNode& entry : node) array.append(valueOf(entry));
        return array;
    }
    case Json::objectValue: {
        Json::Value object(Json::objectValue);
        for (const FlatJsonNode& member : node) {
            object[std::string(member.name())] = valueOf(member);
        }
        return object;
    }
    }
    return Json::Value();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Json::Value ours;
    std::string errors;
    const bool oursRead = parseJsonText(text, ours, &errors);
    if (!oursRead && errors.empty()) std::abort();  // a failure always says why

    // The flat tree: the same grammar, so the same texts and messages whatever the nesting.
    FlatJson flat;
    std::string flatErrors;
    if (parseFlatJson(text, flat, &flatErrors) != oursRead || flatErrors != errors) std::abort();
    if (oursRead && !(valueOf(flat.root()) == ours)) std::abort();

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
