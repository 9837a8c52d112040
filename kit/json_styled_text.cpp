/*
 * Walks a Json::Value tree depth first and feeds one StyledJsonWriter, whose text is taken at the
 * end. Scalars and empty containers go to writeScalar, while filled containers recurse through
 * writeValue, except arrays with nothing filled inside, which go to scalarArray. The writer is
 * told a name before each member's value and gets nextElement() before each array element.
 */
#include "kit/json_styled_text.h"

#include <cstring>

#include "kit/styled_json_writer.h"

namespace {

bool isFilledContainer(const Json::Value& value) { return (value.isArray() || value.isObject()) && !value.empty(); }

// Scalars and empty containers: what fits on any line.
void writeScalar(StyledJsonWriter& out, const Json::Value& value) {
    switch (value.type()) {
        case Json::nullValue: out.null(); break;
        case Json::intValue: out.integer(value.asLargestInt()); break;
        case Json::uintValue: out.unsignedInteger(value.asLargestUInt()); break;
        case Json::realValue: out.real(value.asDouble()); break;
        case Json::booleanValue: out.boolean(value.asBool()); break;
        case Json::stringValue: {
            const char* begin = nullptr;
            const char* end = nullptr;
            // Passes the length along, so a zero byte inside the string does not cut it short,
            // unlike in a member name.
            if (value.getString(&begin, &end)) out.string(std::string_view(begin, static_cast<size_t>(end - begin)));
            break;
        }
        case Json::arrayValue:
            out.beginArray();
            out.endArray();
            break;
        case Json::objectValue:
            out.beginObject();
            out.endObject();
            break;
    }
}

void writeValue(StyledJsonWriter& out, const Json::Value& value) {
    if (!isFilledContainer(value)) {
        writeScalar(out, value);
    } else if (value.isObject()) {
        out.beginObject();
        for (auto it = value.begin(); it != value.end(); ++it) {
            // The name is written as a C string: it ends at a zero byte.
            const char* nameEnd = nullptr;
            const char* name = it.memberName(&nameEnd);
            out.name(std::string_view(name, strnlen(name, static_cast<size_t>(nameEnd - name))));
            writeValue(out, *it);
        }
        out.endObject();
    } else {
        const Json::ArrayIndex size = value.size();
        bool scalars = true;
        // Stops at the first filled container. [1,[]] still counts as scalars, [1,[2]] does not
        // and takes the recursive path below.
        for (Json::ArrayIndex i = 0; i < size && scalars; ++i) scalars = !isFilledContainer(value[i]);
        if (scalars) {
            out.scalarArray(size, [&out, &value, size] {
                for (Json::ArrayIndex i = 0; i < size; ++i) {
                    out.nextElement();
                    writeScalar(out, value[i]);
                }
            });
            return;
        }
        out.beginArray();
        for (Json::ArrayIndex i = 0; i < size; ++i) {
            out.nextElement();
            writeValue(out, value[i]);
        }
        out.endArray();
    }
}

}  // namespace

std::string styledJsonText(const Json::Value& root) {
    StyledJsonWriter out;
    writeValue(out, root);
    return out.take();
}
