#include "battle/rules/compare_tick_inc_sort.h"

#include <json/value.h>

#include "gamedata/raw_table_reader.h"
#include "kit/json_text.h"

namespace {

// The member "ti" as an integer, a fraction truncated toward zero; 0 when it is missing or no
// number that fits, so a damaged text never throws.
int tickOf(const Json::Value& value) { return raw_table::readInt(value, "ti"); }

}  // namespace

bool CompareTickIncSort(const std::string& a, const std::string& b) {
    Json::Value va;
    Json::Value vb;
    if (!parseJsonText(a, va) || !parseJsonText(b, vb)) return true;
    return tickOf(va) < tickOf(vb);
}
