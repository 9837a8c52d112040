#include "kit/styled_json_writer.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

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

}  // namespace

// A new line at the current indent, unless the text already ends in a space (after " : ", or
// an indent already written).
void StyledJsonWriter::writeIndent() {
    if (!out_.empty()) {
        const char last = out_.back();
        if (last == ' ') return;
        if (last != '\n') out_ += '\n';
    }
    out_.append(indent_, ' ');
}

void StyledJsonWriter::beginObject() {
    writeIndent();
    out_ += '{';
    indent_ += kIndentWidth;
    first_ = true;
}

void StyledJsonWriter::name(std::string_view name) {
    if (!first_) out_ += ',';
    first_ = false;
    writeIndent();
    appendQuoted(out_, name.data(), name.size());
    out_ += " : ";
}

void StyledJsonWriter::endObject() {
    indent_ -= kIndentWidth;
    if (!first_) writeIndent();
    out_ += '}';
    first_ = false;
}

void StyledJsonWriter::beginArray() {
    writeIndent();
    out_ += '[';
    indent_ += kIndentWidth;
    first_ = true;
}

void StyledJsonWriter::nextElement() {
    if (oneLine_) {
        if (!first_) out_ += ", ";
        first_ = false;
        return;
    }
    if (!first_) out_ += ',';
    first_ = false;
    writeIndent();
}

void StyledJsonWriter::endArray() {
    indent_ -= kIndentWidth;
    if (!first_) writeIndent();
    out_ += ']';
    first_ = false;
}

size_t StyledJsonWriter::beginLine() {
    const size_t start = out_.size();
    out_ += "[ ";
    first_ = true;
    oneLine_ = true;
    return start;
}

bool StyledJsonWriter::endLine(size_t start) {
    oneLine_ = false;
    out_ += " ]";
    first_ = false;
    if (out_.size() - start < kRightMargin) return true;
    out_.resize(start);
    return false;
}

void StyledJsonWriter::null() { out_ += "null"; }
void StyledJsonWriter::boolean(bool value) { out_ += value ? "true" : "false"; }
void StyledJsonWriter::integer(int64_t value) { appendInteger(out_, value); }
void StyledJsonWriter::unsignedInteger(uint64_t value) { appendInteger(out_, value); }
void StyledJsonWriter::real(double value) { appendReal(out_, value); }
void StyledJsonWriter::string(std::string_view text) { appendQuoted(out_, text.data(), text.size()); }

std::string StyledJsonWriter::take() {
    out_ += '\n';
    return std::move(out_);
}
