#include "kit/json_text.h"

#include <gtest/gtest.h>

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
