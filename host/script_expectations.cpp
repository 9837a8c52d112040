/*
 * Checks one `expect` line against the running app, with the text helpers this needs.
 * checkExpectation takes the kind of check from the first word, reads the rest into an expected
 * value, fetches the found one from the scene tree, the save or the reported scene, and puts both
 * in the result for the caller to print. Nullopt means that no check took place, while a check
 * that fails still returns a result, with `held` false. Nothing is kept between calls.
 */
#include "host/script_expectations.h"

#include <istream>
#include <sstream>

#include "host/named_node.h"
#include "host/save_query.h"
#include "platform/engine/director.h"
#include "platform/engine/label.h"
#include "platform/engine/node.h"
#include "platform/engine/scene.h"

namespace host {

namespace {

std::string trimmed(const std::string& text) {
    const char* const space = " \t\r\n";
    const size_t first = text.find_first_not_of(space);
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool sceneNameMatches(const std::string& reported, const std::string& name) {
    if (name.empty()) return false;
    if (reported == name) return true;
    const size_t open = reported.find('(');
    if (open == std::string::npos || reported.back() != ')') return false;
    std::istringstream layers(reported.substr(open + 1, reported.size() - open - 2));
    // For "Scene(TitleScene name=title_start)" the one layer is "TitleScene name=title_start"; cut
    // at its first space it gives "TitleScene", so the type alone matches. A layer without a space
    // is compared whole, as substr then gets npos.
    for (std::string layer; std::getline(layers, layer, ',');)
        if (layer == name || layer.substr(0, layer.find(' ')) == name) return true;
    return false;
}

// Does not look at the visibility of `node` itself, only at that of its children; checkExpectation
// passes a node that findVisibleNode gave.
std::optional<std::string> labelTextOf(const engine::Node& node) {
    if (const auto* label = dynamic_cast<const engine::Label*>(&node)) return label->getString();
    for (const engine::Node* child : node.getChildren()) {
        if (!child->isVisible()) continue;
        if (std::optional<std::string> text = labelTextOf(*child)) return text;
    }
    return std::nullopt;
}

std::optional<int64_t> readHundredths(const std::string& text) {
    size_t at = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) ++at;
    const size_t wholeStart = at;
    // Twelve digits are far beyond any value the save keeps, and far within the 64 bits.
    while (at < text.size() && isDigit(text[at]) && at - wholeStart < 12) ++at;
    if (at == wholeStart) return std::nullopt;
    int64_t value = std::stoll(text.substr(wholeStart, at - wholeStart)) * 100;
    if (at < text.size() && text[at] == '.') {
        ++at;
        const size_t places = text.size() - at;
        if (places < 1 || places > 2 || !isDigit(text[at]) || (places == 2 && !isDigit(text[at + 1])))
            return std::nullopt;
        // "12.5" stands at 1200 here and adds 5 * 10, giving 1250; "12.05" adds 0 * 10 + 5, giving
        // 1205.
        value += (text[at] - '0') * 10 + (places == 2 ? text[at + 1] - '0' : 0);
        at = text.size();
    }
    // Also refuses a thirteenth digit, which the loop above leaves unread, and trailing letters as
    // in "12x".
    if (at != text.size()) return std::nullopt;
    // The sign is put on last because a whole part of 0 cannot carry it: "-0.05" gives 0, then 5,
    // then -5.
    return negative ? -value : value;
}

std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            default: out += c;
        }
    }
    return out + '"';
}

std::optional<std::string> readScriptText(const std::string& rest) {
    const std::string text = trimmed(rest);
    if (text.empty()) return std::nullopt;
    if (text[0] != '"') return text;
    std::string out;
    for (size_t i = 1; i < text.size(); ++i) {
        // Only a quote that is the last character ends the text: `"a" b` is refused, and `""`
        // gives an empty text, which a line without quotes cannot ask for.
        if (text[i] == '"') return i + 1 == text.size() ? std::optional<std::string>(out) : std::nullopt;
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (++i == text.size()) return std::nullopt;
        if (text[i] == 'n') out += '\n';
        else if (text[i] == '"' || text[i] == '\\') out += text[i];
        else return std::nullopt;
    }
    return std::nullopt;  // the quote did not close
}

std::optional<ExpectationCheck> checkExpectation(std::istream& words, const std::string& reportedScene,
                                                 std::string& why) {
    std::string what;
    if (!(words >> what)) return std::nullopt;
    ExpectationCheck check;
    std::string rest;
    if (what == "label") {
        std::string word;
        if ((words >> std::ws).peek() != '@' || !(words >> word)) return std::nullopt;
        const std::optional<NodeReference> reference = readNodeReference(word.substr(1));
        std::getline(words, rest);
        const std::optional<std::string> expected = readScriptText(rest);
        if (!reference || !expected) return std::nullopt;
        const engine::Node* node =
            findVisibleNode(engine::Director::getInstance()->getRunningScene(), reference->name, reference->ordinal);
        const std::optional<std::string> text = node ? labelTextOf(*node) : std::nullopt;
        check.subject = "label @" + reference->text;
        check.found = text ? quoted(*text) : node ? "missing (the node holds no shown label)" : "not shown";
        check.expected = quoted(*expected);
        // `expected` holds a value here, so a label that was not found compares unequal even when
        // the line expects an empty text.
        check.held = text == expected;
        return check;
    }
    if (what == "save") {
        int mainCode = 0, subCode = 0;
        std::string value;
        if (!(words >> mainCode >> subCode >> value) || !(words >> std::ws).eof()) return std::nullopt;
        const std::optional<int64_t> expected = readHundredths(value);
        if (!expected) {
            why = "the value is a number of at most two decimals, as the save keeps it";
            return std::nullopt;
        }
        std::istringstream record("app " + std::to_string(mainCode) + " " + std::to_string(subCode));
        std::string line;
        if (!describeSaveRecord(runningAppSave(), record, line, why)) return std::nullopt;
        // Takes what follows " = ": "save app 0 2 = 12.5" leaves "12.5".
        const std::string found = line.substr(line.find(" = ") + 3);
        check.subject = "save app " + std::to_string(mainCode) + " " + std::to_string(subCode);
        check.found = quoted(found);
        check.expected = quoted(value);
        // Compared as hundredths and not as text, so that "12.50" on the line holds against "12.5"
        // from the save.
        check.held = readHundredths(found) == expected;
        return check;
    }
    if (what == "scene") {
        std::getline(words, rest);
        const std::string name = trimmed(rest);
        if (name.empty()) return std::nullopt;
        check.subject = "scene";
        check.found = quoted(reportedScene);
        check.expected = quoted(name);
        check.held = sceneNameMatches(reportedScene, name);
        return check;
    }
    return std::nullopt;
}

}  // namespace host
