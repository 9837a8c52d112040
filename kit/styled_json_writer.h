#pragma once
// StyledJsonWriter: JsonCpp's StyledWriter text written as it goes, for a writer that walks
// values of its own (the save records) instead of a JsonCpp tree. styledJsonText writes a tree
// with it, so both give the same bytes.
//
// The layout: members in the order given (StyledWriter's is key order: the caller's to keep),
// three-space indents, an array of at most 24 scalars on one line when that line stays under 74
// characters, reals to 17 significant digits (with ".0" on a whole number), strings escaped to
// ASCII with \u escapes, one line break at the end.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class StyledJsonWriter {
public:
    // Objects and arrays of objects or arrays, member by member; one without members comes out
    // as "{}" or "[]".
    void beginObject();
    void name(std::string_view name);  // before each member's value
    void endObject();
    void beginArray();
    void nextElement();  // before each element
    void endArray();

    // An array of `count` scalars: `writeElements()` writes each with nextElement() and a
    // scalar, and may be called twice (on one line first, then on lines of their own when the
    // line grows too long). No scalars give "[]".
    template <class WriteElements>
    void scalarArray(size_t count, WriteElements writeElements) {
        if (count > 0 && count * 3 < kRightMargin) {
            const size_t start = beginLine();
            writeElements();
            if (endLine(start)) return;
        }
        beginArray();
        writeElements();
        endArray();
    }

    void null();
    void boolean(bool value);
    void integer(int64_t value);
    void unsignedInteger(uint64_t value);
    void real(double value);
    void string(std::string_view text);

    // The text, ending in a line break.
    std::string take();

private:
    static constexpr size_t kIndentWidth = 3;
    static constexpr size_t kRightMargin = 74;

    void writeIndent();
    size_t beginLine();
    // True when the line array fits; else it is taken back.
    bool endLine(size_t start);

    std::string out_;
    size_t indent_ = 0;
    bool first_ = true;     // no member or element yet in the innermost container
    bool oneLine_ = false;  // inside an array on one line
};
