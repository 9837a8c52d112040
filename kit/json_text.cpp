/*
 * Fills the caller's Json::Value in place. A Slot points at the value to be set, which already
 * sits in its container, so closing a container needs no work.
 */
#include "kit/json_text.h"

#include "kit/json_grammar.h"

// JsonCpp values built directly by the game's JSON grammar (json_grammar.h): the same values as
// JsonCpp's reader, later duplicate keys winning, at about two thirds of its cost.

namespace {

class ValueBuilder {
public:
    using Slot = Json::Value*;
    using Container = Json::Value*;

    Container beginObject(Slot slot) {
        Json::Value empty(Json::objectValue);
        slot->swapPayload(empty);
        return slot;
    }
    Container beginArray(Slot slot) {
        Json::Value empty(Json::arrayValue);
        slot->swapPayload(empty);
        return slot;
    }
    // For a repeated name demand() gives the member already there, and the later value replaces
    // it: {"a":1,"a":2} ends with 2.
    Slot member(Container& object, const char* name, size_t size, bool) { return object->demand(name, name + size); }
    Slot element(Container& array) { return &array->append(Json::Value()); }
    void end(Container&) {}

    void string(Slot slot, const char* bytes, size_t size, bool) { take(slot, Json::Value(bytes, bytes + size)); }
    void integer(Slot slot, int64_t value) { take(slot, Json::Value(static_cast<Json::Int64>(value))); }
    void unsignedInteger(Slot slot, uint64_t value) { take(slot, Json::Value(static_cast<Json::UInt64>(value))); }
    void real(Slot slot, double value) { take(slot, Json::Value(value)); }
    void boolean(Slot slot, bool value) { take(slot, Json::Value(value)); }
    void null(Slot slot) { take(slot, Json::Value()); }

private:
    // Swaps instead of copying; the slot's old payload ends up in `made` and is freed on return.
    static void take(Slot slot, Json::Value made) { slot->swapPayload(made); }
};

}  // namespace

bool parseJsonText(std::string_view text, Json::Value& out, std::string* errors) {
    ValueBuilder builder;
    json_grammar::Reader<ValueBuilder> reader(text, builder);
    // The root slot is `out` itself, so a text refused before its first value leaves it unchanged.
    const bool parsed = reader.parse(&out);
    if (errors) *errors = parsed ? std::string() : reader.error();
    return parsed;
}
