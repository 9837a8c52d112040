#include "kit/json_styled_text.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

constexpr size_t kIndentWidth = 3;
constexpr size_t kRightMargin = 74;

void appendHex16(std::string& out, unsigned value) {
    static constexpr char kDigits[] = "0123456789abcdef";
    const char escape[6] = {'\\', 'u', kDigits[(value >> 12) & 0xF], kDigits[(value >> 8) & 0xF],
                            kDigits[(value >> 4) & 0xF], kDigits[value & 0xF]};
    out.append(escape, sizeof escape);
}

// The code point of the UTF-8 sequence at `s`, leaving `s` on its last byte. Lead bytes are
// taken at their word and continuation bytes are not checked; a sequence cut short by the end,
// an overlong form, a surrogate or a byte above 0xF7 gives U+FFFD, as JsonCpp reads them.
unsigned codePointAt(const char*& s, const char* end) {
    constexpr unsigned kReplacement = 0xFFFD;
    const unsigned first = static_cast<unsigned char>(*s);
    if (first < 0x80) return first;
    auto next = [&](int i) { return static_cast<unsigned>(static_cast<unsigned char>(s[i])) & 0x3F; };
    if (first < 0xE0) {
        if (end - s < 2) return kReplacement;
        const unsigned code = ((first & 0x1F) << 6) | next(1);
        s += 1;
        return code < 0x80 ? kReplacement : code;
    }
    if (first < 0xF0) {
        if (end - s < 3) return kReplacement;
        const unsigned code = ((first & 0x0F) << 12) | (next(1) << 6) | next(2);
        s += 2;
        if (code >= 0xD800 && code <= 0xDFFF) return kReplacement;
        return code < 0x800 ? kReplacement : code;
    }
    if (first < 0xF8) {
        if (end - s < 4) return kReplacement;
        const unsigned code = ((first & 0x07) << 18) | (next(1) << 12) | (next(2) << 6) | next(3);
        s += 3;
        return code < 0x10000 ? kReplacement : code;
    }
    return kReplacement;
}

bool needsEscaping(const char* text, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\\' || c == '"' || c < 0x20 || c > 0x7F) return true;
    }
    return false;
}

void appendQuoted(std::string& out, const char* text, size_t length) {
    out += '"';
    if (!needsEscaping(text, length)) {
        out.append(text, length);
        out += '"';
        return;
    }
    const char* const end = text + length;
    for (const char* c = text; c != end; ++c) {
        switch (*c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default: {
                unsigned code = codePointAt(c, end);
                if (code < 0x20 || (code >= 0x80 && code < 0x10000)) {
                    appendHex16(out, code);
                } else if (code < 0x80) {
                    out += static_cast<char>(code);
                } else {
                    // Beyond the basic plane: a surrogate pair.
                    code -= 0x10000;
                    appendHex16(out, 0xD800 + ((code >> 10) & 0x3FF));
                    appendHex16(out, 0xDC00 + (code & 0x3FF));
                }
            }
        }
    }
    out += '"';
}

template <typename Number>
void appendInteger(std::string& out, Number value) {
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

// printf's "%.17g" (to_chars with a precision is defined as printf in the C locale), with ".0"
// on a whole number so that it reads back as a real.
void appendReal(std::string& out, double value) {
    if (std::isnan(value)) {
        out += "null";
        return;
    }
    if (std::isinf(value)) {
        out += value < 0 ? "-1e+9999" : "1e+9999";
        return;
    }
    char digits[40];
    const auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, 17);
    out.append(digits, result.ptr);
    if (std::memchr(digits, '.', static_cast<size_t>(result.ptr - digits)) == nullptr &&
        std::memchr(digits, 'e', static_cast<size_t>(result.ptr - digits)) == nullptr)
        out += ".0";
}

bool isFilledContainer(const Json::Value& value) { return (value.isArray() || value.isObject()) && !value.empty(); }

class StyledText {
public:
    std::string take(const Json::Value& root) {
        writeValue(root);
        out_ += '\n';
        return std::move(out_);
    }

private:
    // A new line at the current indent, unless the text already ends in a space (after " : ",
    // or an indent already written).
    void writeIndent() {
        if (!out_.empty()) {
            const char last = out_.back();
            if (last == ' ') return;
            if (last != '\n') out_ += '\n';
        }
        out_.append(indent_, ' ');
    }

    // Scalars and empty containers: what fits on any line.
    void writeScalar(const Json::Value& value) {
        switch (value.type()) {
            case Json::nullValue: out_ += "null"; break;
            case Json::intValue: appendInteger(out_, value.asLargestInt()); break;
            case Json::uintValue: appendInteger(out_, value.asLargestUInt()); break;
            case Json::realValue: appendReal(out_, value.asDouble()); break;
            case Json::booleanValue: out_ += value.asBool() ? "true" : "false"; break;
            case Json::stringValue: {
                const char* begin = nullptr;
                const char* end = nullptr;
                if (value.getString(&begin, &end)) appendQuoted(out_, begin, static_cast<size_t>(end - begin));
                break;
            }
            case Json::arrayValue: out_ += "[]"; break;
            case Json::objectValue: out_ += "{}"; break;
        }
    }

    void writeValue(const Json::Value& value) {
        if (!isFilledContainer(value)) {
            writeScalar(value);
        } else if (value.isObject()) {
            writeObject(value);
        } else {
            writeArray(value);
        }
    }

    void writeObject(const Json::Value& value) {
        writeIndent();
        out_ += '{';
        indent_ += kIndentWidth;
        bool first = true;
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (!first) out_ += ',';
            first = false;
            writeIndent();
            // The name is written as a C string: it ends at a zero byte.
            const char* nameEnd = nullptr;
            const char* name = it.memberName(&nameEnd);
            appendQuoted(out_, name, strnlen(name, static_cast<size_t>(nameEnd - name)));
            out_ += " : ";
            writeValue(*it);
        }
        indent_ -= kIndentWidth;
        writeIndent();
        out_ += '}';
    }

    void writeArray(const Json::Value& value) {
        const Json::ArrayIndex size = value.size();
        bool multiLine = size * 3 >= kRightMargin;
        for (Json::ArrayIndex i = 0; i < size && !multiLine; ++i) multiLine = isFilledContainer(value[i]);
        if (!multiLine) {
            // "[ a, b ]" on the current line while it stays under the margin.
            const size_t start = out_.size();
            out_ += "[ ";
            for (Json::ArrayIndex i = 0; i < size; ++i) {
                if (i > 0) out_ += ", ";
                writeScalar(value[i]);
            }
            out_ += " ]";
            if (out_.size() - start < kRightMargin) return;
            out_.resize(start);
        }
        writeIndent();
        out_ += '[';
        indent_ += kIndentWidth;
        for (Json::ArrayIndex i = 0; i < size; ++i) {
            if (i > 0) out_ += ',';
            writeIndent();
            writeValue(value[i]);
        }
        indent_ -= kIndentWidth;
        writeIndent();
        out_ += ']';
    }

    std::string out_;
    size_t indent_ = 0;
};

}  // namespace

std::string styledJsonText(const Json::Value& root) { return StyledText().take(root); }
