#include "battle/rules/compare_tick_inc_sort.h"

#include <exception>
#include <memory>

#include <json/reader.h>
#include <json/value.h>

#include "battle/rules/raw_table_reader.h"

namespace {

bool parseJson(const std::string& text, Json::Value& out) {
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    // JsonCpp throws, rather than failing, on nesting deeper than its stack limit.
    try {
        return reader->parse(text.data(), text.data() + text.size(), &out, &errors);
    } catch (const std::exception&) {
        return false;
    }
}

// The member "ti" as an integer, a fraction truncated toward zero; 0 when it is missing or no
// number that fits, so a damaged text never throws.
int tickOf(const Json::Value& value) { return raw_table::readInt(value, "ti"); }

}  // namespace

bool CompareTickIncSort(const std::string& a, const std::string& b) {
    Json::Value va;
    Json::Value vb;
    if (!parseJson(a, va) || !parseJson(b, vb)) return true;
    return tickOf(va) < tickOf(vb);
}
