#include "app/save_value.h"

#include <gtest/gtest.h>
#include <json/writer.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

// The save files have always been JsonCpp's StyledWriter text; every byte of it stays.
std::string styledWriterText(const Json::Value& root) {
    Json::StyledWriter writer;
    return writer.write(root);
}

Json::Value array(std::initializer_list<Json::Value> items) {
    Json::Value list(Json::arrayValue);
    for (const Json::Value& item : items) list.append(item);
    return list;
}

// A text of every byte of a literal, zeros included.
template <size_t N>
Json::Value bytes(const char (&literal)[N]) {
    return Json::Value(literal, literal + N - 1);
}

// A tree with every kind of value and every layout the styled writer has.
Json::Value richTree() {
    Json::Value root(Json::objectValue);
    root["null"] = Json::Value();
    root["true"] = true;
    root["false"] = false;
    root["int_min"] = Json::Int64(std::numeric_limits<int64_t>::min());
    root["int_max"] = Json::Int64(std::numeric_limits<int64_t>::max());
    root["int32"] = -2147483647 - 1;
    root["uint_max"] = Json::UInt64(std::numeric_limits<uint64_t>::max());
    root["zero"] = 0;
    root["reals"] = array({0.0, -0.0, 30.0, 0.1, -1.5, 36.3, 12345678.91, 1e21, 1e-7, 1e300, -1e-300,
                           std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::max(),
                           std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(), 21474836.47, -21474836.48});
    root["escapes"] = "quote \" backslash \\ slash / \b\f\n\r\t bell \x07 unit \x1f del \x7f";
    root["zero byte"] = bytes("a\0b");
    root["unicode"] = "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xae \xed\x9f\xbf \xef\xbf\xbf";
    root["bad utf8"] = bytes("lone \x80 cut \xe2\x82 over \xc0\xaf surrogate \xed\xa0\x80 five \xf8\x88 end \xc3");
    root["cut at the end"] = bytes("four \xf0\x9f\x8e");
    root["empty text"] = "";
    root["empty array"] = Json::Value(Json::arrayValue);
    root["empty object"] = Json::Value(Json::objectValue);
    root["short array"] = array({1, "two", 3.5, true, Json::Value(), Json::Value(Json::arrayValue),
                                 Json::Value(Json::objectValue)});
    // 73 and 74 characters from "[" to "]".
    root["array just short"] = array({"0123456789012345678901234567890123456789", "01234567890123456789012"});
    root["array just long"] = array({"0123456789012345678901234567890123456789", "012345678901234567890123"});
    Json::Value many(Json::arrayValue);
    for (int i = 0; i < 25; ++i) many.append(i);
    root["array of 25"] = many;
    many.append(25);
    root["array of 26"] = many;
    root["sparse array"][3] = 1;  // indices 0 to 2 never set: written as null
    root["nested arrays"] = array({array({1, 2}), Json::Value(Json::arrayValue), array({array({"deep"})}), 4});
    Json::Value entry(Json::objectValue);
    entry["m"] = 2;
    entry["s"] = 7;
    entry["v"] = 1234.56;
    root["objects"] = array({entry, Json::Value(Json::objectValue), entry});
    Json::Value inner(Json::objectValue);
    inner["list"] = array({entry});
    inner["k\xc3\xa9y \"q\""] = "v";
    inner[std::string("cut\0key", 7)] = 1;
    root["nested object"] = inner;
    root[""] = "empty key";
    root["B upper sorts first"] = 1;
    return root;
}

TEST(SaveValueStyledText, WritesTheStyledWriterTextByteForByte) {
    const Json::Value scalars[] = {Json::Value(), true, 7, -(Json::Int64(1) << 40), 0.5, "top", Json::Value(Json::arrayValue),
                                   Json::Value(Json::objectValue)};
    for (const Json::Value& value : scalars) EXPECT_EQ(save_value::styledText(value), styledWriterText(value));
    const Json::Value root = richTree();
    EXPECT_EQ(save_value::styledText(root), styledWriterText(root));
    EXPECT_EQ(save_value::styledText(root["reals"]), styledWriterText(root["reals"]));
    EXPECT_EQ(save_value::styledText(root["objects"]), styledWriterText(root["objects"]));
}

TEST(SaveValueStyledText, WritesEveryRealAsTheStyledWriterDoes) {
    // Hundredths as the saves hold them, and reals of any bit pattern.
    Json::Value reals(Json::arrayValue);
    for (int32_t hundredths : {0, 1, -1, 5, 99, 101, 3630, 123456789, 2147483647, -2147483647 - 1})
        reals.append(static_cast<double>(hundredths) / 100.0);
    std::mt19937_64 random(20261228);
    for (int i = 0; i < 3000; ++i) {
        reals.append(static_cast<double>(static_cast<int32_t>(random())) / 100.0);
        const uint64_t bits = random();
        double real;
        std::memcpy(&real, &bits, sizeof real);
        reals.append(real);
    }
    EXPECT_EQ(save_value::styledText(reals), styledWriterText(reals));
}

}  // namespace
