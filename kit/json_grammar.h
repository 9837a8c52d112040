#pragma once
// The JSON grammar of the game's readers, apart from what the values are read into.
//
// A recursive-descent reader of what JsonCpp's reader reads with its default settings (comments,
// trailing commas, a leading byte-order mark, a leading '+', anything after the first value
// ignored, integers kept as integers while they fit, else reals), failing instead of throwing on
// nesting deeper than JsonCpp's own limit. The values go to a Builder:
//
//   Slot                                  where the next value goes (passed by value)
//   Container beginObject(Slot), beginArray(Slot)
//   Slot member(Container&, const char* name, size_t size, bool inText)
//   Slot element(Container&)
//   void end(Container&)                  after the last member or element
//   void string(Slot, const char* bytes, size_t size, bool inText)
//   void integer(Slot, int64_t), unsignedInteger(Slot, uint64_t), real(Slot, double),
//   void boolean(Slot, bool), null(Slot)
//
// `inText` bytes lie in the text read and live as long as it does; other bytes (a string with
// escapes, decoded) only for the call. Duplicate member names are handed over as they come.

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

#include "platform/engine/utf8.h"

namespace json_grammar {

constexpr int kMaxDepth = 1000;  // JsonCpp's default stack limit

template <class Builder>
class Reader {
public:
    using Slot = typename Builder::Slot;
    using Container = typename Builder::Container;

    Reader(std::string_view text, Builder& builder)
        : p_(text.data()), begin_(text.data()), end_(text.data() + text.size()), builder_(builder) {}

    bool parse(Slot root) {
        if (end_ - p_ >= 3 && static_cast<unsigned char>(p_[0]) == 0xEF &&
            static_cast<unsigned char>(p_[1]) == 0xBB && static_cast<unsigned char>(p_[2]) == 0xBF)
            p_ += 3;
        if (!skipSpace()) return false;
        if (p_ == end_) return fail("Syntax error: value, object or array expected.");
        return value(root, 0);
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

    bool value(Slot slot, int depth) {
        if (depth >= kMaxDepth) return fail("Exceeded stackLimit in readValue().");
        switch (*p_) {
        case '{': return object(slot, depth);
        case '[': return array(slot, depth);
        case '"': {
            const char* start = nullptr;
            const char* stop = nullptr;
            if (!string(start, stop)) return false;
            if (start)
                builder_.string(slot, start, static_cast<size_t>(stop - start), true);
            else
                builder_.string(slot, decoded_.data(), decoded_.size(), false);
            return true;
        }
        case 't':
            if (!literal("true")) return false;
            builder_.boolean(slot, true);
            return true;
        case 'f':
            if (!literal("false")) return false;
            builder_.boolean(slot, false);
            return true;
        case 'n':
            if (!literal("null")) return false;
            builder_.null(slot);
            return true;
        default:
            if (*p_ == '-' || *p_ == '+' || (*p_ >= '0' && *p_ <= '9')) return number(slot);
            return fail("Syntax error: value, object or array expected.");
        }
    }

    bool literal(std::string_view word) {
        if (static_cast<size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word)
            return fail("Syntax error: value, object or array expected.");
        p_ += word.size();
        return true;
    }

    bool object(Slot slot, int depth) {
        Container object = builder_.beginObject(slot);
        ++p_;  // '{'
        for (;;) {
            if (!skipSpace()) return false;
            if (p_ < end_ && *p_ == '}') {  // an empty object, or a trailing comma
                ++p_;
                builder_.end(object);
                return true;
            }
            if (p_ == end_ || *p_ != '"') return fail("Missing '}' or object member name");
            const char* start = nullptr;
            const char* stop = nullptr;
            if (!string(start, stop)) return false;
            const bool inText = start != nullptr;
            if (!inText) {
                start = decoded_.data();
                stop = decoded_.data() + decoded_.size();
            }
            if (!skipSpace()) return false;
            if (p_ == end_ || *p_ != ':') return fail("Missing ':' after object member name");
            ++p_;
            if (!skipSpace()) return false;
            if (p_ == end_) return fail("Syntax error: value, object or array expected.");
            const Slot member = builder_.member(object, start, static_cast<size_t>(stop - start), inText);
            if (!value(member, depth + 1)) return false;
            if (!skipSpace()) return false;
            if (p_ < end_ && *p_ == ',') {
                ++p_;
                continue;
            }
            if (p_ < end_ && *p_ == '}') {
                ++p_;
                builder_.end(object);
                return true;
            }
            return fail("Missing ',' or '}' in object declaration");
        }
    }

    bool array(Slot slot, int depth) {
        Container array = builder_.beginArray(slot);
        ++p_;  // '['
        for (;;) {
            if (!skipSpace()) return false;
            if (p_ < end_ && *p_ == ']') {  // an empty array, or a trailing comma
                ++p_;
                builder_.end(array);
                return true;
            }
            if (p_ == end_) return fail("Missing ',' or ']' in array declaration");
            if (!value(builder_.element(array), depth + 1)) return false;
            if (!skipSpace()) return false;
            if (p_ < end_ && *p_ == ',') {
                ++p_;
                continue;
            }
            if (p_ < end_ && *p_ == ']') {
                ++p_;
                builder_.end(array);
                return true;
            }
            return fail("Missing ',' or ']' in array declaration");
        }
    }

    // A string at p_ ('"'). Without escapes, [start, stop) is set to its bytes in the text;
    // with them, decoded_ holds it and start stays null.
    bool string(const char*& start, const char*& stop) {
        ++p_;  // '"'
        const char* run = p_;
        while (p_ < end_ && *p_ != '"' && *p_ != '\\') ++p_;
        if (p_ == end_) return fail("Missing '\"' to end the string");
        if (*p_ == '"') {
            start = run;
            stop = p_++;
            return true;
        }
        decoded_.assign(run, p_);
        while (p_ < end_) {
            const char c = *p_++;
            if (c == '"') return true;
            if (c != '\\') {
                decoded_.push_back(c);
                continue;
            }
            if (p_ == end_) break;
            switch (*p_++) {
            case '"': decoded_.push_back('"'); break;
            case '/': decoded_.push_back('/'); break;
            case '\\': decoded_.push_back('\\'); break;
            case 'b': decoded_.push_back('\b'); break;
            case 'f': decoded_.push_back('\f'); break;
            case 'n': decoded_.push_back('\n'); break;
            case 'r': decoded_.push_back('\r'); break;
            case 't': decoded_.push_back('\t'); break;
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
                engine::appendUtf8(decoded_, code);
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
    bool number(Slot slot) {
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
                builder_.integer(slot, magnitude == kMinMagnitude ? std::numeric_limits<int64_t>::min()
                                                                  : -static_cast<int64_t>(magnitude));
                return true;
            }
            if (!negative) {
                if (magnitude <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
                    builder_.integer(slot, static_cast<int64_t>(magnitude));
                else
                    builder_.unsignedInteger(slot, magnitude);
                return true;
            }
        }
        double realValue = 0.0;
        const auto [stop, ec] = std::from_chars(start, p_, realValue);
        if (ec == std::errc::result_out_of_range) {
            // Too small a real reads as the zero or subnormal it rounds to; too large is no number.
            realValue = std::strtod(std::string(start, p_).c_str(), nullptr);
            if (std::isinf(realValue)) return fail("Syntax error: not a number.");
        } else if (ec != std::errc() || stop != p_) {
            return fail("Syntax error: not a number.");
        }
        builder_.real(slot, realValue);
        return true;
    }

    const char* p_;
    const char* begin_;
    const char* end_;
    Builder& builder_;
    std::string decoded_;  // the last string read that had escapes
    std::string error_;
};

}  // namespace json_grammar
