#include "kit/json_text.h"

#include <exception>
#include <memory>

#include <json/reader.h>

bool parseJsonText(std::string_view text, Json::Value& out, std::string* errors) {
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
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
