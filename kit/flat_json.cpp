/*
 * Reads a JSON text into a flat array of nodes and answers typed questions about them.
 * parseFlatJson copies the text, then the grammar's Reader drives a FlatJsonBuilder, which appends
 * a node for each value and fills in a container's span when that container closes. Names and
 * strings point into the copy or, when they had escapes, into a second buffer, both owned by the
 * FlatJson. Lookup steps from sibling to sibling by span, so a tree with unclosed containers
 * cannot be walked; a failed parse drops its nodes.
 */
#include "kit/flat_json.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "kit/json_grammar.h"

namespace {

constexpr double kInt64MinAsDouble = -9223372036854775808.0;
constexpr double kInt64MaxAsDouble = 9223372036854775808.0;  // 2^63: the limit JsonCpp compares with

// An infinity also has a zero fraction and passes here, so callers test the range first; NaN
// fails.
bool isIntegral(double value) {
    double whole = 0.0;
    return std::modf(value, &whole) == 0.0;
}

}  // namespace

// Stands in as the root of a tree without nodes; its span of 1 and count of 0 make begin() equal
// end().
const FlatJsonNode FlatJson::kNull{};

FlatJson::FlatJson() = default;
// Moving hands over the heap buffers without relocating them, so the pointers held in the nodes
// stay good.
FlatJson::FlatJson(FlatJson&&) noexcept = default;
FlatJson& FlatJson::operator=(FlatJson&&) noexcept = default;
FlatJson::~FlatJson() = default;

// The answers of Json::Value for the same value.
bool FlatJsonNode::isInt64() const {
    switch (type_) {
    case Json::intValue: return true;
    case Json::uintValue: return uint_ <= static_cast<Json::UInt64>(std::numeric_limits<Json::Int64>::max());
    // The lower bound is inclusive because -2^63 fits, the upper one exclusive because 2^63 does
    // not: 3.0 passes, 3.5 and 2^63 fail.
    case Json::realValue: return real_ >= kInt64MinAsDouble && real_ < kInt64MaxAsDouble && isIntegral(real_);
    default: return false;
    }
}

bool FlatJsonNode::isUInt64() const {
    switch (type_) {
    case Json::intValue: return int_ >= 0;
    case Json::uintValue: return true;
    case Json::realValue: return real_ >= 0 && real_ < Json::Value::maxUInt64AsDouble && isIntegral(real_);
    default: return false;
    }
}

bool FlatJsonNode::asBool() const {
    switch (type_) {
    case Json::booleanValue: return bool_;
    case Json::intValue: return int_ != 0;
    case Json::uintValue: return uint_ != 0;
    case Json::realValue: {
        const int kind = std::fpclassify(real_);
        return kind != FP_ZERO && kind != FP_NAN;
    }
    default: return false;
    }
}

Json::Int64 FlatJsonNode::asInt64() const {
    switch (type_) {
    case Json::booleanValue: return bool_ ? 1 : 0;
    case Json::intValue: return int_;
    case Json::uintValue: return isInt64() ? static_cast<Json::Int64>(uint_) : 0;
    // The range test comes before the cast, which is undefined for a real that does not fit. A
    // fraction is cut off: -2.7 gives -2.
    case Json::realValue: return real_ >= kInt64MinAsDouble && real_ < kInt64MaxAsDouble ? static_cast<Json::Int64>(real_) : 0;
    default: return 0;
    }
}

Json::UInt64 FlatJsonNode::asUInt64() const {
    switch (type_) {
    case Json::booleanValue: return bool_ ? 1 : 0;
    case Json::intValue: return int_ >= 0 ? static_cast<Json::UInt64>(int_) : 0;
    case Json::uintValue: return uint_;
    case Json::realValue: return isUInt64() ? static_cast<Json::UInt64>(real_) : 0;
    default: return 0;
    }
}

double FlatJsonNode::asDouble() const {
    switch (type_) {
    case Json::booleanValue: return bool_ ? 1.0 : 0.0;
    case Json::intValue: return static_cast<double>(int_);
    case Json::uintValue: return static_cast<double>(uint_);
    case Json::realValue: return real_;
    default: return 0.0;
    }
}

// Compares the direct members one by one and goes on after a match, so the last duplicate wins. In
// {"a":1,"b":{"a":2},"a":3} a search for a gives 3; the inner a is stepped over with b's span.
const FlatJsonNode* FlatJsonNode::find(const char* name, const char* nameEnd) const {
    if (!isObject()) return nullptr;
    const size_t size = static_cast<size_t>(nameEnd - name);
    const FlatJsonNode* found = nullptr;
    for (const FlatJsonNode& member : *this) {
        if (member.nameSize_ == size && std::memcmp(member.name_, name, size) == 0) found = &member;
    }
    return found;
}

// Nodes appended in text order; a container's span and count are set when it ends.
class FlatJsonBuilder {
public:
    struct Slot {
        const char* name;
        uint32_t nameSize;
    };
    using Container = size_t;  // the container's node

    FlatJsonBuilder(FlatJson& out, size_t textSize) : out_(out), textSize_(textSize) {}

    // Returns an index, not a pointer, because nodes_ may move as the values below are appended.
    Container beginObject(Slot slot) { return push(slot, Json::objectValue).first; }
    Container beginArray(Slot slot) { return push(slot, Json::arrayValue).first; }
    Slot member(Container& object, const char* name, size_t size, bool inText) {
        ++out_.nodes_[object].count_;
        return Slot{inText ? name : keep(name, size), static_cast<uint32_t>(size)};
    }
    Slot element(Container& array) {
        ++out_.nodes_[array].count_;
        return Slot{nullptr, 0};
    }
    // Counts the nodes appended since the container, itself included. For [1,[2,3]] the inner
    // array is node 2 of 5 and gets span 3; the outer one, node 0, gets 5.
    void end(Container& container) {
        out_.nodes_[container].span_ = static_cast<uint32_t>(out_.nodes_.size() - container);
    }

    void string(Slot slot, const char* bytes, size_t size, bool inText) {
        FlatJsonNode& node = *push(slot, Json::stringValue).second;
        node.string_ = inText ? bytes : keep(bytes, size);
        node.count_ = static_cast<uint32_t>(size);
    }
    void integer(Slot slot, int64_t value) { push(slot, Json::intValue).second->int_ = value; }
    void unsignedInteger(Slot slot, uint64_t value) { push(slot, Json::uintValue).second->uint_ = value; }
    void real(Slot slot, double value) { push(slot, Json::realValue).second->real_ = value; }
    void boolean(Slot slot, bool value) { push(slot, Json::booleanValue).second->bool_ = value; }
    void null(Slot slot) { push(slot, Json::nullValue); }

private:
    // The pointer returned holds only until the next push, which may reallocate nodes_; callers
    // fill the node at once.
    std::pair<size_t, FlatJsonNode*> push(Slot slot, Json::ValueType type) {
        FlatJsonNode& node = out_.nodes_.emplace_back();
        node.name_ = slot.name;
        node.nameSize_ = slot.nameSize;
        node.type_ = static_cast<uint8_t>(type);
        return {out_.nodes_.size() - 1, &node};
    }

    // Decoded bytes kept for good. A decoded string is never longer than its text, so one buffer
    // of the text's size holds them all and never moves.
    const char* keep(const char* bytes, size_t size) {
        // Allocated at the first escaped string, so a text without escapes needs no second buffer.
        if (!out_.decoded_) out_.decoded_ = std::make_unique_for_overwrite<char[]>(textSize_);
        char* kept = out_.decoded_.get() + decodedSize_;
        if (size > 0) std::memcpy(kept, bytes, size);
        decodedSize_ += size;
        return kept;
    }

    FlatJson& out_;
    size_t textSize_;
    size_t decodedSize_ = 0;
};

bool parseFlatJson(std::string_view text, FlatJson& out, std::string* errors) {
    out.nodes_.clear();
    out.decoded_.reset();
    out.text_.reset();
    // Keeps counts, spans and string sizes within 32 bits, since a node takes at least one byte of
    // text.
    if (text.size() >= std::numeric_limits<uint32_t>::max()) {
        if (errors) *errors = "* Offset 0\n  Text too long.\n";
        return false;
    }
    // Read from a copy, so that the strings point into memory that moves with the tree.
    out.text_ = std::make_unique_for_overwrite<char[]>(text.size() + 1);
    if (!text.empty()) std::memcpy(out.text_.get(), text.data(), text.size());
    // Every node takes a few bytes of text at least; most take many more.
    out.nodes_.reserve(text.size() / 16 + 4);
    FlatJsonBuilder builder(out, text.size());
    json_grammar::Reader<FlatJsonBuilder> reader(std::string_view(out.text_.get(), text.size()), builder);
    const bool parsed = reader.parse(FlatJsonBuilder::Slot{nullptr, 0});
    // On failure the containers still open have no final span, so the nodes go and root() falls
    // back to kNull.
    if (!parsed) out.nodes_.clear();
    if (errors) *errors = parsed ? std::string() : reader.error();
    return parsed;
}
