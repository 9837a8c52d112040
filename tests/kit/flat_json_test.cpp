#include "kit/flat_json.h"

#include <gtest/gtest.h>
#include <json/reader.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "tests/kit/json_text_cases.h"

namespace {

const FlatJsonNode* findMember(const FlatJsonNode& object, std::string_view name) {
    return object.find(name.data(), name.data() + name.size());
}

// Every answer the save readers ask of a value, against JsonCpp's value read from the same text.
void expectSameValue(const FlatJsonNode& ours, const Json::Value& theirs, const std::string& where) {
    ASSERT_EQ(ours.type(), theirs.type()) << where;
    EXPECT_EQ(ours.isNumeric(), theirs.isNumeric()) << where;
    EXPECT_EQ(ours.isDouble(), theirs.isDouble()) << where;
    EXPECT_EQ(ours.isInt64(), theirs.isInt64()) << where;
    EXPECT_EQ(ours.isUInt64(), theirs.isUInt64()) << where;
    if (theirs.isInt64()) {
        EXPECT_EQ(ours.asInt64(), theirs.asInt64()) << where;
    }
    if (theirs.isUInt64()) {
        EXPECT_EQ(ours.asUInt64(), theirs.asUInt64()) << where;
    }
    if (theirs.isNumeric()) {
        EXPECT_EQ(ours.asDouble(), theirs.asDouble()) << where;
    }
    if (theirs.isNumeric() || theirs.isBool()) {
        EXPECT_EQ(ours.asBool(), theirs.asBool()) << where;
    }
    if (theirs.isString()) {
        EXPECT_EQ(ours.asString(), theirs.asString()) << where;
    }
    if (theirs.isArray()) {
        ASSERT_EQ(ours.size(), theirs.size()) << where;
        Json::ArrayIndex index = 0;
        for (const FlatJsonNode& entry : ours) {
            expectSameValue(entry, theirs[index], where + "[" + std::to_string(index) + "]");
            ++index;
        }
    }
    if (theirs.isObject()) {
        for (const std::string& name : theirs.getMemberNames()) {
            const FlatJsonNode* member = findMember(ours, name);
            ASSERT_NE(member, nullptr) << where << "." << name;
            expectSameValue(*member, theirs[name], where + "." + name);
        }
        for (const FlatJsonNode& member : ours) EXPECT_TRUE(theirs.isMember(std::string(member.name()))) << where;
    }
}

}  // namespace

TEST(FlatJson, ReadsWhatJsonCppReadsAsTheSameValues) {
    Json::CharReaderBuilder settings;
    settings["collectComments"] = false;
    const std::unique_ptr<Json::CharReader> jsoncpp(settings.newCharReader());
    for (const std::string text : kJsonTextCases) {
        FlatJson ours;
        Json::Value theirs;
        std::string errors;
        const bool oursRead = parseFlatJson(text, ours, &errors);
        const bool theirsRead = jsoncpp->parse(text.data(), text.data() + text.size(), &theirs, nullptr);
        EXPECT_EQ(oursRead, theirsRead) << text;
        EXPECT_EQ(oursRead, errors.empty()) << text;
        if (oursRead && theirsRead) expectSameValue(ours.root(), theirs, text);
        if (!oursRead) {
            EXPECT_TRUE(ours.root().isNull()) << text;
        }
    }
}

TEST(FlatJson, FindsTheLastOfDuplicateMembersAndIteratesThemAll) {
    FlatJson tree;
    ASSERT_TRUE(parseFlatJson(R"({"k": [1, 2], "other": 0, "k": {"x": 3}, "k\u0000": 4})", tree));
    const FlatJsonNode& root = tree.root();
    EXPECT_EQ(root.size(), 4u);
    const FlatJsonNode* found = findMember(root, "k");
    ASSERT_NE(found, nullptr);
    ASSERT_TRUE(found->isObject());
    ASSERT_NE(findMember(*found, "x"), nullptr);
    EXPECT_EQ(findMember(*found, "x")->asInt64(), 3);
    EXPECT_EQ(findMember(root, std::string_view("k\0", 2))->asInt64(), 4);
    EXPECT_EQ(findMember(root, "none"), nullptr);
    EXPECT_EQ(findMember(*found, "k"), nullptr);           // a member of another object
    EXPECT_EQ(findMember(*root.begin(), "k"), nullptr);  // no object at all
}

// The strings live in the tree, whatever becomes of the text or of the tree's first home.
TEST(FlatJson, StringsOutliveTheTextAndMoveWithTheTree) {
    FlatJson moved;
    {
        std::string text = R"({"short": "s", "escaped \u00e9": "line\nbreak"})";
        FlatJson tree;
        ASSERT_TRUE(parseFlatJson(text, tree));
        text.assign(text.size(), 'x');
        moved = std::move(tree);
    }
    const FlatJsonNode& root = moved.root();
    const std::string escaped = "escaped \xc3\xa9";
    EXPECT_EQ(findMember(root, "short")->text(), "s");
    EXPECT_EQ(findMember(root, escaped)->text(), "line\nbreak");
    std::string names;
    for (const FlatJsonNode& member : root) names += std::string(member.name()) + ";";
    EXPECT_EQ(names, "short;" + escaped + ";");
}

TEST(FlatJson, ScalarsAndEmptyContainersHaveNoEntries) {
    FlatJson tree;
    ASSERT_TRUE(parseFlatJson(R"([[], {}, 7, "text", [[]]])", tree));
    int entries = 0;
    for (const FlatJsonNode& entry : tree.root()) {
        if (entry.isArray() && entry.size() == 1) {
            EXPECT_TRUE((*entry.begin()).isArray());
            EXPECT_TRUE((*entry.begin()).empty());
        } else {
            EXPECT_TRUE(entry.empty());
            EXPECT_EQ(entry.begin(), entry.end());
        }
        ++entries;
    }
    EXPECT_EQ(entries, 5);
    EXPECT_TRUE(FlatJson().root().isNull());
}
