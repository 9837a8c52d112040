#include "battle/rules/compare_tick_inc_sort.h"

#include <memory>

#include <json/reader.h>
#include <json/value.h>

namespace {

bool parseJson(const std::string& text, Json::Value& out) {
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    return reader->parse(text.data(), text.data() + text.size(), &out, &errors);
}

// The member "ti" as an integer; 0 when it is missing or no number that fits, so a damaged text
// never throws.
int tickOf(const Json::Value& value) {
    if (!value.isObject()) return 0;
    const Json::Value& ti = value["ti"];
    return ti.isInt() ? ti.asInt() : 0;
}

}  // namespace

bool CompareTickIncSort(const std::string& a, const std::string& b) {
    Json::Value va;
    Json::Value vb;
    if (!parseJson(a, va) || !parseJson(b, vb)) return true;
    return tickOf(va) < tickOf(vb);
}
