#pragma once
// What a script waits for and checks: the running screen by the name the host reports, a
// node's label text, a value of the running app's save.

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

namespace engine {
class Node;
}  // namespace engine

namespace host {

// Whether `name` names the scene the host reports as `reported` ("Scene(MenuScene)",
// "Scene(TitleScene name=title_start)", "TransitionFade"): the whole report, or the type of one
// of the layers it lists ("MenuScene", "TitleScene").
bool sceneNameMatches(const std::string& reported, const std::string& name);

// The text of `node` when it is a label, else of the first label under it, depth first in child
// order, that is visible with every node between; nullopt when there is none.
std::optional<std::string> labelTextOf(const engine::Node& node);

// A decimal of at most two places ("30", "12.5", "-0.05", "30.00") as whole hundredths; nullopt
// for anything else.
std::optional<int64_t> readHundredths(const std::string& text);

// `text` in double quotes, with '"', '\' and line breaks escaped as the scene tree prints them.
std::string quoted(const std::string& text);

// A text as a script line gives it: the words trimmed, or, when it starts with a double quote,
// the quoted text exactly, read back through the escapes of quoted(). Nullopt for a quote that
// does not close, or words after it.
std::optional<std::string> readScriptText(const std::string& rest);

// One `expect` line, checked.
struct ExpectationCheck {
    std::string subject;   // "label @menu_gold", "save app 0 2", "scene"
    std::string found;     // what is there, as the host shows it
    std::string expected;  // as the line gives it
    bool held = false;
};

// Reads the words after `expect` and checks them against the running app, the scene being the
// one the host last reported:
//   label @NAME[#N] TEXT   the label text of that visible node (see labelTextOf) is TEXT
//   save MAIN SUB VALUE    the save's app data value (as `save app MAIN SUB` prints it) is VALUE
//   scene NAME             the running scene is NAME (see sceneNameMatches)
// A label that is not shown is found as "not shown" (no such visible node) or "missing (the node
// holds no shown label)", and the expectation fails. Nullopt, with the reason on `why` when there is more to say, when
// the words do not read or cannot be checked (codes outside the save, no screen of the app).
std::optional<ExpectationCheck> checkExpectation(std::istream& words, const std::string& reportedScene,
                                                 std::string& why);

}  // namespace host
