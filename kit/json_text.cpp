#include "kit/json_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "platform/engine/utf8.h"

// A recursive-descent reader that builds JsonCpp values directly. It reads what JsonCpp's
// reader reads with its default settings (comments, trailing commas, a leading byte-order mark,
// a leading '+', anything after the first value ignored, later duplicate keys winning, integers
// kept as integers while they fit) and gives the same values, at about two thirds of its cost,
// and it fails instead of throwing on nesting deeper than JsonCpp's own limit.

namespace {

constexpr int kMaxDepth = 1000;  // JsonCpp's default stack limit

class Reader {
public:
    Reader(std::string_view text) : p_(text.data()), begin_(text.data()), end_(text.data() + text.size()) {}

    bool parse(Json::Value& out) {
        if (end_ - p_ >= 3 && static_cast<unsigned char>(p_[0]) == 0xEF &&
            static_cast<unsigned char>(p_[1]) == 0xBB && static_cast<unsigned char>(p_[2]) == 0xBF)
            p_ += 3;
        if (!skipSpace()) return false;
        if (p_ == end_) return fail("Syntax error: value, object or array expected.");
        return value(out, 0);
    }

    const std::string& error() const { return error_; }

private:
    bool fail(const char* message) {
        if (error_.empty())
            error_ = "* Offset " + std::to_string(p_ - begin_) + "\n  " + message + "\n";
        return false;
    }

    // Skips white space and comments; false on a comment that does not end.
    bool skipSpace() {
        while (p_ < end_) {
            const char c = *p_;
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                ++p_;
            } else if (c == '/' && end_ - p_ >= 2 && p_[1] == '/') {
                p_ += 2;
                while (p_ < end_ && *p_ != '\n' && *p_ != '\r') ++p_;
            } else if (c == '/' && end_ - p_ >= 2 && p_[1] == '*') {
                p_ += 2;
                while (p_ < end_ && !(*p_ == '*' && end_ - p_ >= 2 && p_[1] == '/')) ++p_;
                if (p_ == end_) return fail("Missing '*/' to close comment.");
                p_ += 2;
            } else {
                break;
            }
        }
        return true;
    }

    bool value(Json::Value& out, int depth) {
        if (depth >= kMaxDepth) return fail("Exceeded stackLimit in readValue().");
        switch (*p_) {
        case '{': return object(out, depth);
        case '[': return array(out, depth);
        case '"': {
            std::string text;
            const char* start = nullptr;
            const char* stop = nullptr;
            if (!string(text, start, stop)) return false;
            Json::Value made = start ? Json::Value(start, stop) : Json::Value(text);
            out.swapPayload(made);
            return true;
        }
        case 't': return literal("true", Json::Value(true), out);
        case 'f': return literal("false", Json::Value(false), out);
        case 'n': return literal("null", Json::Value(), out);
        default:
            if (*p_ == '-' || *p_ == '+' || (*p_ >= '0' && *p_ <= '9')) return number(out);
            return fail("Syntax error: value, object or array expected.");
        }
    }

    bool literal(std::string_view word, Json::Value literalValue, Json::Value& out) {
        if (static_cast<size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word)
            return fail("Syntax error: value, object or array expected.");
        p_ += word.size();
        out.swapPayload(literalValue);
        return true;
    }

    bool object(Json::Value& out, int depth) {
        Json::Value empty(Json::objectValue);
        out.swapPayload(empty);
        ++p_;  // '{'
        std::string key;
        for (;;) {
            if (!skipSpace()) return false;
            if (p_ < end_ && *p_ == '}') {  // an empty object, or a trailing comma
                ++p_;
                return true;
            }
            if (p_ == end_ || *p_ != '"') return fail("Missing '}' or object member name");
            const char* start = nullptr;
            const char* stop = nullptr;
            key.clear();
            if (!string(key, start, stop)) return false;
            if (!start) {
                start = key.data();
                stop = key.data() + key.size();
            }
            if (!skipSpace()) return false;
            if (p_ == end_ || *p_ != ':') return fail("Missing ':' after object member name");
            ++p_;
            if (!skipSpace()) return false;
            if (p_ == end_) return fail("Syntax error: value, object or array expected.");
            Json::Value* slot = out.demand(start, stop);
            if (!value(*slot, depth + 1)) return false;
            if (!skipSpace()) return false;
            if (p_ < end_ && *p_ == ',') {
                ++p_;
                continue;
            }
            if (p_ < end_ && *p_ == '}') {
                ++p_;
                return true;
            }
            return fail("Missing ',' or '}' in object declaration");
        }
    }

    bool array(Json::Value& out, int depth) {
        Json::Value empty(Json::arrayValue);
        out.swapPayload(empty);
        ++p_;  // '['
        for (;;) {
            if (!skipSpace()) return false;
            if (p_ < end_ && *p_ == ']') {  // an empty array, or a trailing comma
                ++p_;
                return true;
            }
            if (p_ == end_) return fail("Missing ',' or ']' in array declaration");
            if (!value(out.append(Json::Value()), depth + 1)) return false;
            if (!skipSpace()) return false;
            if (p_ < end_ && *p_ == ',') {
                ++p_;
                continue;
            }
            if (p_ < end_ && *p_ == ']') {
                ++p_;
                return true;
            }
            return fail("Missing ',' or ']' in array declaration");
        }
    }

    // A string at p_ ('"'). Without escapes, [start, stop) is set to its bytes in the text;
    // with them, `decoded` holds it and start stays null.
    bool string(std::string& decoded, const char*& start, const char*& stop) {
        ++p_;  // '"'
        const char* run = p_;
        while (p_ < end_ && *p_ != '"' && *p_ != '\\') ++p_;
        if (p_ == end_) return fail("Missing '\"' to end the string");
        if (*p_ == '"') {
            start = run;
            stop = p_++;
            return true;
        }
        decoded.assign(run, p_);
        while (p_ < end_) {
            const char c = *p_++;
            if (c == '"') return true;
            if (c != '\\') {
                decoded.push_back(c);
                continue;
            }
            if (p_ == end_) break;
            switch (*p_++) {
            case '"': decoded.push_back('"'); break;
            case '/': decoded.push_back('/'); break;
            case '\\': decoded.push_back('\\'); break;
            case 'b': decoded.push_back('\b'); break;
            case 'f': decoded.push_back('\f'); break;
            case 'n': decoded.push_back('\n'); break;
            case 'r': decoded.push_back('\r'); break;
            case 't': decoded.push_back('\t'); break;
            case 'u': {
                unsigned code = 0;
                if (!hex4(code)) return false;
                if (code >= 0xD800 && code <= 0xDBFF) {
                    unsigned low = 0;
                    if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u')
                        return fail("expecting another \\u token to begin the second half of a unicode surrogate pair");
                    p_ += 2;
                    // Any second half is taken, as JsonCpp takes it: only its low ten bits count.
                    if (!hex4(low)) return false;
                    code = 0x10000 + ((code & 0x3FF) << 10) + (low & 0x3FF);
                }
                engine::appendUtf8(decoded, code);
                break;
            }
            default: return fail("Bad escape sequence in string");
            }
        }
        return fail("Missing '\"' to end the string");
    }

    bool hex4(unsigned& code) {
        if (end_ - p_ < 4) return fail("Bad unicode escape sequence in string: four digits expected.");
        for (int i = 0; i < 4; ++i) {
            const char c = *p_++;
            code <<= 4;
            if (c >= '0' && c <= '9') code += c - '0';
            else if (c >= 'a' && c <= 'f') code += c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') code += c - 'A' + 10;
            else return fail("Bad unicode escape sequence in string: hexadecimal digit expected.");
        }
        return true;
    }

    // A number: an integer while it fits 64 bits (signed, or unsigned when positive), else a real.
    bool number(Json::Value& out) {
        Json::Value made;
        if (!numberValue(made)) return false;
        out.swapPayload(made);
        return true;
    }

    bool numberValue(Json::Value& out) {
        const char* start = p_;
        const bool negative = *p_ == '-';
        // JsonCpp reads a leading '+' too, always as a real; a sign before 'I' would be an
        // infinity, which it does not read by default.
        const bool plus = *p_ == '+';
        if (negative || plus) {
            ++p_;
            if (p_ < end_ && *p_ == 'I') return fail("Syntax error: value, object or array expected.");
        }
        if (plus) ++start;  // from_chars takes no '+'
        uint64_t magnitude = 0;
        bool fits = true;
        while (p_ < end_ && *p_ >= '0' && *p_ <= '9') {
            const unsigned digit = static_cast<unsigned>(*p_++ - '0');
            if (magnitude > (std::numeric_limits<uint64_t>::max() - digit) / 10) fits = false;
            else magnitude = magnitude * 10 + digit;
        }
        bool real = false;
        if (p_ < end_ && *p_ == '.') {
            real = true;
            ++p_;
            while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
        }
        if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
            real = true;
            ++p_;
            if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
        }
        if (!real && fits && !plus) {
            constexpr uint64_t kMinMagnitude = uint64_t{1} << 63;
            if (negative && magnitude <= kMinMagnitude) {
                out = magnitude == kMinMagnitude ? Json::Value(std::numeric_limits<Json::Int64>::min())
                                                 : Json::Value(-static_cast<Json::Int64>(magnitude));
                return true;
            }
            if (!negative) {
                out = magnitude <= static_cast<uint64_t>(std::numeric_limits<Json::Int64>::max())
                          ? Json::Value(static_cast<Json::Int64>(magnitude))
                          : Json::Value(static_cast<Json::UInt64>(magnitude));
                return true;
            }
        }
        double real_value = 0.0;
        const auto [stop, ec] = std::from_chars(start, p_, real_value);
        if (ec == std::errc::result_out_of_range) {
            // Too small a real reads as the zero or subnormal it rounds to; too large is no number.
            real_value = std::strtod(std::string(start, p_).c_str(), nullptr);
            if (std::isinf(real_value)) return fail("Syntax error: not a number.");
        } else if (ec != std::errc() || stop != p_) {
            return fail("Syntax error: not a number.");
        }
        out = Json::Value(real_value);
        return true;
    }

    const char* p_;
    const char* begin_;
    const char* end_;
    std::string error_;
};

}  // namespace

bool parseJsonText(std::string_view text, Json::Value& out, std::string* errors) {
    Reader reader(text);
    const bool parsed = reader.parse(out);
    if (errors) *errors = parsed ? std::string() : reader.error();
    return parsed;
}
