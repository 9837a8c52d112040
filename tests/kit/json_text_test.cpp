#include "kit/json_text.h"

#include <gtest/gtest.h>
#include <json/reader.h>

#include <memory>
#include <string>

TEST(JsonText, ParsesTextAndReportsDamageWithoutThrowing) {
    Json::Value value;
    EXPECT_TRUE(parseJsonText(R"({"a": [1, 2]})", value));
    EXPECT_EQ(value["a"][1].asInt(), 2);

    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"cut short", "{\"a\": ["},
        {"nested deeper than the parser goes", std::string(5000, '[')},
    };
    for (const Case& c : cases) {
        std::string errors;
        EXPECT_FALSE(parseJsonText(c.text, value, &errors)) << c.what;
        EXPECT_FALSE(errors.empty()) << c.what;
    }
}

// The reader takes what JsonCpp's reader takes with its default settings, and reads it as the
// same values of the same types.
TEST(JsonText, ReadsWhatJsonCppReadsAsTheSameValues) {
    const char* const texts[] = {
        R"({"a": [1, -2, 3.5e2, 1e-400, -0, 0.1, 2.5E+3]})",
        "[9223372036854775807, 9223372036854775808, 18446744073709551615, 18446744073709551616]",
        "[-9223372036854775808, -9223372036854775809]",
        R"(["plain", "esc \" \\ \/ \b \f \n \r \t", "\u00e9\ud83d\ude00", "\udc00 alone", "a\u0000b"])",
        R"({"k": 1, "k": [2], "": null, "t": true, "f": false})",
        R"({"trailing": [1, 2,], "commas": {"x": 1,},})",
        "// a comment\n{/* inside */ \"a\" : /* here */ 1 // and here\n}",
        "\xEF\xBB\xBF{\"after a byte-order mark\": 1}",
        "[01, 1., +1, +.5, -.5]",
        "{\"first value\": 1} and then anything",
        "  \t\r\n [ ] ",
        "{}",
        "\"a root string\"",
        "-",
        // What neither reads.
        "",
        "   ",
        "[1e400]",
        "[-1e400]",
        "[1e]",
        "[+]",
        "[-Infinity]",
        "[NaN]",
        R"(["unterminated)",
        R"(["bad \x escape"])",
        R"(["\ud83d lone high half"])",
        R"(["\u12G4"])",
        R"({"a" 1})",
        R"({"a": 1 "b": 2})",
        R"({1: 2})",
        "[1 2]",
        "[,1]",
        "{,}",
        "[1,,2]",
        "[tru]",
        "/* never closed",
        "[1] /* never closed",
    };
    Json::CharReaderBuilder settings;
    settings["collectComments"] = false;
    const std::unique_ptr<Json::CharReader> jsoncpp(settings.newCharReader());
    for (const std::string text : texts) {
        Json::Value ours;
        Json::Value theirs;
        std::string errors;
        const bool oursRead = parseJsonText(text, ours, &errors);
        const bool theirsRead = jsoncpp->parse(text.data(), text.data() + text.size(), &theirs, nullptr);
        EXPECT_EQ(oursRead, theirsRead) << text;
        EXPECT_EQ(oursRead, errors.empty()) << text;
        if (oursRead && theirsRead) {
            EXPECT_EQ(ours, theirs) << text << "\n" << ours.toStyledString();
        }
    }
}

TEST(JsonText, NumbersKeepTheTypeTheyFit) {
    Json::Value value;
    ASSERT_TRUE(parseJsonText("[1, -1, 9223372036854775808, 18446744073709551616, 1.0, +1]", value));
    EXPECT_EQ(value[0].type(), Json::intValue);
    EXPECT_EQ(value[1].type(), Json::intValue);
    EXPECT_EQ(value[2].type(), Json::uintValue);
    EXPECT_EQ(value[3].type(), Json::realValue);
    EXPECT_EQ(value[4].type(), Json::realValue);
    EXPECT_EQ(value[5].type(), Json::realValue);
}
