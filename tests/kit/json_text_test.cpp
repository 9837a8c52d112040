#include "kit/json_text.h"

#include "tests/kit/json_text_cases.h"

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
    Json::CharReaderBuilder settings;
    settings["collectComments"] = false;
    const std::unique_ptr<Json::CharReader> jsoncpp(settings.newCharReader());
    for (const std::string text : kJsonTextCases) {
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
