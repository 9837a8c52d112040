#pragma once
// UVarEncrypt: a typed in-memory key-value store that holds every key and every value only in
// Base64 form, so no plain number of the game's economy stands in memory.
//
// Keys are C strings compared byte for byte (the empty key is a key like any other). Values are
// byte strings; numbers are kept as their decimal text ("%d", "%lld"). An absent key and a key
// whose value is empty are the same to every getter: both give the default (0 or an empty text
// where none is given). A stored text that is not a number reads as 0, not as the default. The
// store has no file form, takes no lock and is used on the main thread.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

class UVarEncrypt {
public:
    UVarEncrypt() = default;
    virtual ~UVarEncrypt() = default;
    // A copy is a store of its own: it takes a revision of its own.
    UVarEncrypt(const UVarEncrypt& other) : vars_(other.vars_) {}
    UVarEncrypt(UVarEncrypt&& other) noexcept : vars_(std::move(other.vars_)) { other.revision_ = nextRevision(); }
    UVarEncrypt& operator=(const UVarEncrypt& other);
    UVarEncrypt& operator=(UVarEncrypt&& other) noexcept;

    // Changes with every write and is never shared with another store, earlier or later: a
    // reader that kept the revision of its last read knows the values stand while it is the same.
    uint64_t revision() const { return revision_; }

    // Stores `length` bytes of `data` under `key`, replacing an earlier value. A null or empty
    // buffer stores an empty value; a null key is the empty key.
    void SetVar(const char* key, const void* data, int length);
    // The stored bytes, or an empty text when the key is absent.
    std::string GetVar(const char* key) const;

    void SetVarString(const char* key, const char* text);
    std::string GetVarString(const char* key) const;
    // The stored text, or a copy of `def` (empty for null) when it is absent or empty.
    std::string GetVarString(const char* key, const char* def) const;

    void SetVarInt32(const char* key, int32_t value);
    // The stored text read by C atoi rules (leading blanks, an optional sign, digits up to the
    // first non-digit; out-of-range values saturate).
    int32_t GetVarInt32(const char* key) const;
    int32_t GetVarInt32(const char* key, int32_t def) const;

    void SetVarInt64(const char* key, int64_t value);
    // Makes room for `count` keys at once, for a store about to be filled whole.
    void reserve(size_t count) { vars_.reserve(count); }
    int64_t GetVarInt64(const char* key) const;
    int64_t GetVarInt64(const char* key, int64_t def) const;

private:
    // Revisions are counted across all stores, from 1.
    static uint64_t nextRevision();

    // The stored Base64 of `key`'s value, or null when the key is absent.
    const std::string* findCoded(const char* key) const;
    int64_t readInteger(const char* key, bool& found) const;

    // Looked up by the coded key in place, without making a string of it.
    struct CodedKeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view key) const { return std::hash<std::string_view>()(key); }
    };
    std::unordered_map<std::string, std::string, CodedKeyHash, std::equal_to<>> vars_;  // Base64(key) -> Base64(value)
    uint64_t revision_ = nextRevision();
};
