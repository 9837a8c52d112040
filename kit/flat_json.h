#pragma once
// FlatJson: a read-only JSON tree, its FlatJsonNodes in one array and its strings in the tree's
// own copy of the text, for texts that are read once and looked up member by member (the save
// files): no node of its own on the heap, so building and dropping it costs a fraction of a
// JsonCpp tree.
//
// parseFlatJson takes what parseJsonText takes (the one grammar, json_grammar.h) and its nodes
// answer as the JsonCpp values that parseJsonText reads: the same types, the same is...() and
// as...() answers, a later duplicate member found in place of an earlier one. What differs: an
// object's size() and iteration count every member as written, duplicates too, in the order of
// the text; as...() of a value of another kind gives 0, false or an empty text instead of throwing.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <json/value.h>

// One value of a FlatJson tree, valid while the tree lives; the values below it follow it in
// the tree's array.
class FlatJsonNode {
public:
    class Iterator {
    public:
        explicit Iterator(const FlatJsonNode* node) : node_(node) {}
        const FlatJsonNode& operator*() const { return *node_; }
        const FlatJsonNode* operator->() const { return node_; }
        Iterator& operator++() {
            node_ += node_->span_;
            return *this;
        }
        bool operator==(const Iterator& other) const { return node_ == other.node_; }
        bool operator!=(const Iterator& other) const { return node_ != other.node_; }

    private:
        const FlatJsonNode* node_;
    };

    Json::ValueType type() const { return static_cast<Json::ValueType>(type_); }
    bool isNull() const { return type_ == Json::nullValue; }
    bool isBool() const { return type_ == Json::booleanValue; }
    bool isString() const { return type_ == Json::stringValue; }
    bool isArray() const { return type_ == Json::arrayValue; }
    bool isObject() const { return type_ == Json::objectValue; }
    bool isNumeric() const { return type_ == Json::intValue || type_ == Json::uintValue || type_ == Json::realValue; }
    bool isDouble() const { return isNumeric(); }
    bool isInt64() const;
    bool isUInt64() const;

    bool asBool() const;
    // For a value within the int range.
    int asInt() const { return static_cast<int>(asInt64()); }
    // For a value that isInt64().
    Json::Int64 asInt64() const;
    // For a value that isUInt64().
    Json::UInt64 asUInt64() const;
    double asDouble() const;
    std::string asString() const { return std::string(text()); }
    // A string's bytes; empty for any other value.
    std::string_view text() const { return isString() ? std::string_view(string_, count_) : std::string_view(); }

    // Members or elements; 0 for a scalar.
    Json::ArrayIndex size() const { return isArray() || isObject() ? count_ : 0; }
    bool empty() const { return size() == 0; }
    // The members or elements in text order; none for a scalar.
    Iterator begin() const { return Iterator(this + (size() > 0 ? 1 : span_)); }
    Iterator end() const { return Iterator(this + span_); }
    // The member [name, nameEnd) of an object, the last one of that name; null when there is
    // none or this is no object.
    const FlatJsonNode* find(const char* name, const char* nameEnd) const;
    // The name of a member; empty for an element or the root.
    std::string_view name() const { return std::string_view(name_, nameSize_); }

private:
    friend class FlatJsonBuilder;

    const char* name_ = nullptr;
    uint32_t nameSize_ = 0;
    uint32_t span_ = 1;   // this node and all below it
    uint32_t count_ = 0;  // members, elements or string bytes
    uint8_t type_ = Json::nullValue;
    union {
        Json::Int64 int_ = 0;
        Json::UInt64 uint_;
        double real_;
        bool bool_;
        const char* string_;
    };
};

class FlatJson {
public:
    FlatJson();
    FlatJson(FlatJson&&) noexcept;
    FlatJson& operator=(FlatJson&&) noexcept;
    ~FlatJson();

    // The value read; null before a text was read or after a failed read.
    const FlatJsonNode& root() const { return nodes_.empty() ? kNull : nodes_.front(); }

private:
    friend class FlatJsonBuilder;
    friend bool parseFlatJson(std::string_view text, FlatJson& out, std::string* errors);
    static const FlatJsonNode kNull;

    std::unique_ptr<char[]> text_;     // a copy of the text read: the strings without escapes
    std::unique_ptr<char[]> decoded_;  // strings and names with escapes, decoded
    std::vector<FlatJsonNode> nodes_;  // in text order, each followed by those below it
};

// Parses `text` into `out`; false when it is not JSON (what parseJsonText refuses), with
// `errors`, when given, saying why, and `out` left holding a null root. Texts of 4 GiB or more
// are refused too.
bool parseFlatJson(std::string_view text, FlatJson& out, std::string* errors = nullptr);
