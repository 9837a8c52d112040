#include "kit/json_text.h"

#include <exception>
#include <memory>

#include <json/reader.h>

namespace {

// JsonCpp's defaults (its nesting limit included) without keeping comments: nothing reads them.
const Json::CharReaderBuilder& readerSettings() {
    static const Json::CharReaderBuilder builder = [] {
        Json::CharReaderBuilder settings;
        settings["collectComments"] = false;
        return settings;
    }();
    return builder;
}

}  // namespace

bool parseJsonText(std::string_view text, Json::Value& out, std::string* errors) {
    const std::unique_ptr<Json::CharReader> reader(readerSettings().newCharReader());
    std::string message;
    bool parsed = false;
    try {
        parsed = reader->parse(text.data(), text.data() + text.size(), &out, &message);
    } catch (const std::exception& e) {
        message = e.what();
    }
    if (errors) *errors = message;
    return parsed;
}
