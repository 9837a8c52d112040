#include "kit/u_var_encrypt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

TEST(UVarEncrypt, AbsentAndEmptyValuesGiveTheDefault) {
    UVarEncrypt store;
    EXPECT_EQ(store.GetVarInt32("GOLD"), 0);
    EXPECT_EQ(store.GetVarInt32("GOLD", 7), 7);
    EXPECT_EQ(store.GetVarInt64("GOLD", -9), -9);
    EXPECT_EQ(store.GetVarString("GOLD"), "");
    EXPECT_EQ(store.GetVarString("GOLD", "none"), "none");
    EXPECT_EQ(store.GetVarString("GOLD", nullptr), "");
    EXPECT_EQ(store.GetVar("GOLD"), "");

    store.SetVarString("GOLD", "");
    EXPECT_EQ(store.GetVarInt32("GOLD", 7), 7);
    EXPECT_EQ(store.GetVarInt64("GOLD", 8), 8);
    EXPECT_EQ(store.GetVarString("GOLD", "none"), "none");

    store.SetVar("GOLD", nullptr, 4);  // no bytes behind the pointer: an empty value
    EXPECT_EQ(store.GetVarInt32("GOLD", 7), 7);
}

TEST(UVarEncrypt, IntegersReadBackExactly) {
    UVarEncrypt store;
    store.SetVarInt32("A", -5);
    EXPECT_EQ(store.GetVarInt32("A", 7), -5);
    EXPECT_EQ(store.GetVarString("A"), "-5");

    const int32_t int32Edges[] = {0, INT32_MAX, INT32_MIN};
    for (int32_t v : int32Edges) {
        store.SetVarInt32("B", v);
        EXPECT_EQ(store.GetVarInt32("B", 1), v);
    }
    const int64_t int64Edges[] = {int64_t{1} << 40, -(int64_t{1} << 40) - 3, INT64_MAX, INT64_MIN};
    for (int64_t v : int64Edges) {
        store.SetVarInt64("C", v);
        EXPECT_EQ(store.GetVarInt64("C", 1), v);
    }
}

TEST(UVarEncrypt, NumbersAreReadByAtoiRules) {
    struct Case {
        const char* text;
        int32_t int32;
        int64_t int64;
    };
    const Case cases[] = {
        {"abc", 0, 0},                  // not a number: 0, not the default
        {"12abc", 12, 12},              // reading stops at the first non-digit
        {"  +42", 42, 42},              // leading blanks and a sign
        {"-0", 0, 0},
        {"4294967296", INT32_MAX, 4294967296},  // beyond 32 bits: saturates
        {"-99999999999999999999", INT32_MIN, INT64_MIN},
        {"99999999999999999999", INT32_MAX, INT64_MAX},
    };
    for (const Case& c : cases) {
        UVarEncrypt store;
        store.SetVarString("N", c.text);
        EXPECT_EQ(store.GetVarInt32("N", 7), c.int32) << c.text;
        EXPECT_EQ(store.GetVarInt64("N", 7), c.int64) << c.text;
    }
}

TEST(UVarEncrypt, BytesWithZerosAreKeptWhole) {
    UVarEncrypt store;
    const char bytes[] = {'1', '\0', '2'};
    store.SetVar("Z", bytes, 3);
    EXPECT_EQ(store.GetVar("Z"), std::string(bytes, 3));
    EXPECT_EQ(store.GetVarString("Z"), std::string(bytes, 3));
    EXPECT_EQ(store.GetVarInt32("Z", 9), 1);  // only the characters before the zero are read
}

TEST(UVarEncrypt, KeysAreExactAndTheLastSetWins) {
    UVarEncrypt store;
    store.SetVarInt32("Key", 1);
    store.SetVarInt32("key", 2);
    store.SetVarInt32("Key", 3);
    EXPECT_EQ(store.GetVarInt32("Key"), 3);
    EXPECT_EQ(store.GetVarInt32("key"), 2);
    EXPECT_EQ(store.GetVarInt32("KEY", -1), -1);

    store.SetVarString("", "empty key");
    EXPECT_EQ(store.GetVarString(""), "empty key");
    EXPECT_EQ(store.GetVarString(nullptr), "empty key");  // null is the empty key

    // Keys whose Base64 forms share prefixes stay apart.
    store.SetVarInt32("f", 10);
    store.SetVarInt32("fo", 20);
    store.SetVarInt32("foo", 30);
    EXPECT_EQ(store.GetVarInt32("f") + store.GetVarInt32("fo") + store.GetVarInt32("foo"), 60);
}

// Readers keep what they read while the revision stands, so every write must move it and no
// other store, a copy, a moved one or a later one, may ever carry it.
TEST(UVarEncrypt, EveryWriteMovesTheRevisionAndNoStoreSharesOne) {
    UVarEncrypt store;
    const uint64_t fresh = store.revision();
    EXPECT_NE(fresh, 0u);
    EXPECT_EQ(store.GetVarInt32("gold"), 0);
    EXPECT_EQ(store.GetVarString("name"), "");
    EXPECT_EQ(store.revision(), fresh);  // reads leave it

    std::vector<uint64_t> seen = {fresh};
    const auto moved = [&seen](uint64_t revision) {
        const bool isNew = std::find(seen.begin(), seen.end(), revision) == seen.end();
        seen.push_back(revision);
        return isNew;
    };
    store.SetVarInt32("gold", 5);
    EXPECT_TRUE(moved(store.revision()));
    store.SetVarInt32("gold", 5);  // the same value again still counts as a write
    EXPECT_TRUE(moved(store.revision()));
    store.SetVarInt64("time", 7);
    EXPECT_TRUE(moved(store.revision()));
    store.SetVarString("name", "x");
    EXPECT_TRUE(moved(store.revision()));
    store.SetVar("raw", nullptr, 0);
    EXPECT_TRUE(moved(store.revision()));

    UVarEncrypt copy(store);
    EXPECT_EQ(copy.GetVarInt32("gold"), 5);
    EXPECT_TRUE(moved(copy.revision()));
    UVarEncrypt assigned;
    EXPECT_TRUE(moved(assigned.revision()));
    assigned = store;
    EXPECT_TRUE(moved(assigned.revision()));
    UVarEncrypt taken(std::move(copy));
    EXPECT_TRUE(moved(taken.revision()));
    EXPECT_TRUE(moved(copy.revision()));  // the emptied one is a store of its own too
    assigned = UVarEncrypt();
    EXPECT_EQ(assigned.GetVarInt32("gold"), 0);
    EXPECT_TRUE(moved(assigned.revision()));
    EXPECT_EQ(taken.GetVarInt32("gold"), 5);
}

}  // namespace
