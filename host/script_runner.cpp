/*
 * Plays a text script on the simulated phone, one command at a time. runScript reads a line, lets
 * the branch for its command parse the words and act through the phone, and gathers the result in
 * `ok`, `why` and `notMet`, which the end of the loop turns into the message that stops the
 * script. An `expect` that does not hold is the exception: it is counted and printed, and the
 * script goes on. Lines run strictly in order, since each works on the scene, save and edit box
 * that the earlier ones left.
 */
#include "host/script_runner.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "host/frame_shot.h"
#include "host/game_data_server.h"
#include "host/named_node.h"
#include "host/save_query.h"
#include "host/script_expectations.h"
#include "host/two_player_start.h"
#include "platform/engine/director.h"
#include "platform/engine/scene.h"
#include "platform/engine/tree_dump.h"

namespace host {

namespace {

[[noreturn]] void endProcessNow(std::ostream& out, std::ostream& errors) {
    // What the host printed is not the app's: it reaches its readers. The app gets no frame, no
    // pause message and no unload, and its own buffers are lost, as on a phone.
    out.flush();
    errors.flush();
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    // _Exit runs no static destructors and no atexit handlers, which could otherwise give the app
    // a chance to shut down. It need not flush streams either, hence the flushes first.
    std::_Exit(kKilledExitCode);
}

// Cuts a comment from the line: from a '#' that starts a word ("wait 1  # the menu"), outside
// double quotes. A '#' inside a word belongs to it ("@base#2").
void cutComment(std::string& line) {
    // In `expect label @gold "#1"  # price` the first '#' stays, being inside quotes, and the line
    // is cut at the second.
    bool inQuotes = false;
    for (size_t i = 0; i < line.size(); ++i) {
        if (inQuotes && line[i] == '\\') {
            // Steps over the escaped character, so that the \" in "a\" # b" does not count as the
            // closing quote.
            ++i;
        } else if (line[i] == '"') {
            inQuotes = !inQuotes;
        } else if (!inQuotes && line[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(line[i - 1])))) {
            line.erase(i);
            return;
        }
    }
}

// Stream formatting drops trailing zeros: 30 gives "30", where std::to_string would give
// "30.000000".
std::string secondsText(double seconds) {
    std::ostringstream text;
    text << seconds;
    return text.str();
}

// The longest wait an `until` line may give: a day of virtual time.
constexpr float kLongestUntil = 86400.0f;
constexpr float kDefaultUntil = 30.0f;

// Reads the words after `until`: "scene NAME [SECONDS]" or "@NAME[#N] [SECONDS]". `scene` is
// set for the first, `node` for the second.
bool readUntil(std::istream& words, std::string& scene, std::optional<NodeReference>& node, float& seconds) {
    seconds = kDefaultUntil;
    std::string word;
    if (!(words >> word)) return false;
    std::string rest;
    std::getline(words, rest);
    std::istringstream restWords(rest);
    std::vector<std::string> more;
    for (std::string item; restWords >> item;) more.push_back(item);
    // A last word that reads as a number is the bound: a scene's name is never one. False for a
    // bound out of range.
    auto readBound = [&] {
        if (more.empty()) return true;
        std::istringstream number(more.back());
        float value = 0.0f;
        // "5s" reads as 5 but leaves the 's', so it is not taken as a bound and stays among the
        // words. After a node that makes the line fail, as no other words may follow there.
        if (!(number >> value) || !(number >> std::ws).eof()) return true;
        more.pop_back();
        seconds = value;
        return value >= 0.0f && value <= kLongestUntil;
    };
    if (word == "scene") {
        // A single word is the name even when it is a number, so a bound is looked for only from
        // two words on: "until scene MenuScene 5" gives MenuScene and 5 seconds.
        if (more.size() >= 2 && !readBound()) return false;
        // Joins the words with single spaces, adding to `scene`, which must therefore come in
        // empty.
        for (const std::string& item : more) scene += (scene.empty() ? "" : " ") + item;
        return !scene.empty();
    }
    if (word[0] != '@') return false;
    node = readNodeReference(word.substr(1));
    return node && readBound() && more.empty();
}

}  // namespace

// Returns with `completed` false at the first line that fails, and otherwise at the end of the
// script or once the app has ended. Blank lines and whole-line comments are skipped but still
// counted, so the line numbers in messages match the script.
ScriptOutcome runScript(Phone& phone, std::istream& script, std::ostream& out, std::ostream& errors) {
    ScriptOutcome outcome;
    std::string line;
    int lineNumber = 0;
    while (std::getline(script, line)) {
        ++lineNumber;
        std::istringstream words(line);
        std::string command;
        if (!(words >> command) || command[0] == '#') continue;
        // Tested after blank and comment lines are skipped, so that those alone do not cause the
        // report when the app ended with the last command.
        if (phone.ended()) {
            report("script: line " + std::to_string(lineNumber) + " and after not run, the app has ended");
            break;
        }
        // A message's JSON and a typed text may hold '#', so comments are cut only from the other
        // commands.
        if (command != "message" && command != "type") {
            // cutComment changes `line` itself, so the stream is built anew from it and the
            // command word read again. An error message further down then quotes the line without
            // its comment.
            cutComment(line);
            words = std::istringstream(line);
            words >> command;
        }

        bool ok = true;
        std::string why;      // what was wrong, when more than the line not reading
        std::string notMet;   // an `until` that did not come true: the whole message
        std::string rest;
        if (command == "tap" && (words >> std::ws).peek() == '@') {
            std::string word, extra;
            words.get();
            ok = static_cast<bool>(words >> word) && !(words >> extra);
            const std::optional<NodeReference> reference = ok ? readNodeReference(word) : std::nullopt;
            engine::Node* const root = engine::Director::getInstance()->getRunningScene();
            const engine::Node* node =
                reference ? findVisibleNode(root, reference->name, reference->ordinal) : nullptr;
            const std::optional<engine::Vec2> at = node ? viewCentreOf(*node) : std::nullopt;
            if (reference && !node) {
                // "tap @base#3" with two such nodes visible gives "only 2 visible nodes named
                // base".
                const int count = countVisibleNodes(root, reference->name);
                why = count == 0 ? "no visible node named " + reference->name
                                 : "only " + std::to_string(count) + " visible node" + (count == 1 ? "" : "s") +
                                       " named " + reference->name;
            }
            if (node && !at) why = "the centre of " + word + " lies outside the view";
            // Covers every failure of this branch at once: words that did not read leave `node`
            // null, and a null node leaves `at` empty.
            ok = at.has_value();
            if (ok) {
                report("tap @" + word + " (" + std::to_string(static_cast<int>(std::lround(at->x))) + " " +
                       std::to_string(static_cast<int>(std::lround(at->y))) + ")");
                phone.tap(at->x, at->y, false);
            }
        } else if (command == "until") {
            std::string scene;
            std::optional<NodeReference> node;
            float seconds = kDefaultUntil;
            ok = readUntil(words, scene, node, seconds);
            if (ok) {
                const std::string what = node ? "@" + node->text : "scene " + scene;
                // Looks the node up afresh on each call, in whatever scene runs then, so a scene
                // change during the wait is followed and no node pointer is kept across a frame.
                auto met = [&] {
                    if (!node) return sceneNameMatches(phone.reportedScene(), scene);
                    return findVisibleNode(engine::Director::getInstance()->getRunningScene(), node->name,
                                           node->ordinal) != nullptr;
                };
                // One frame at a time, so that the line ends in the frame it came true.
                const long frames = std::lround(seconds / Phone::kFrameTime);
                long stepped = 0;
                // `met` is asked before the first step, so a condition that already holds takes 0
                // frames, and a bound of 0 makes the line a plain check.
                while (!met() && stepped < frames && !phone.ended()) {
                    phone.step(1);
                    ++stepped;
                }
                char after[32];
                std::snprintf(after, sizeof after, "%.3f", static_cast<double>(stepped) * Phone::kFrameTime);
                // Asked again because the loop also ends when the bound passes or the app ends,
                // and the condition may have come true in that very frame.
                if (met()) {
                    report("until " + what + ": met after " + std::string(after) + " s");
                } else {
                    const std::string there = node ? "no visible node " + what : "the scene is " + phone.reportedScene();
                    notMet = "\"until " + what + "\" not met" +
                             (phone.ended() ? ", the app ended after " + std::string(after) + " s"
                                            : " within " + secondsText(seconds) + " s (" + there + ")");
                    ok = false;
                }
            }
        } else if (command == "expect") {
            // No result means the line could not be read or checked, which stops the script; a
            // result that does not hold leaves `ok` true.
            const std::optional<ExpectationCheck> check = checkExpectation(words, phone.reportedScene(), why);
            ok = check.has_value();
            if (ok) {
                ++outcome.expectations;
                const std::string found = check->subject + " is " + check->found;
                if (check->held) {
                    report("expect " + found);
                } else {
                    ++outcome.failedExpectations;
                    report("expect " + found + ", expected " + check->expected + ": failed");
                    errors << "expect: line " << lineNumber << ": " << found << ", expected " << check->expected
                           << "\n";
                }
            }
        } else if (command == "tap") {
            float x, y;
            ok = static_cast<bool>(words >> x >> y);
            if (ok) phone.tap(x, y);
        } else if (command == "drag") {
            float x1, y1, x2, y2, seconds = 0.2f;
            ok = static_cast<bool>(words >> x1 >> y1 >> x2 >> y2);
            // A word that is not a number makes the extraction write 0 to `seconds`, so the
            // default is set again.
            if (ok && !(words >> seconds)) seconds = 0.2f;
            if (ok) {
                report("drag");
                phone.drag({x1, y1}, {x2, y2}, seconds);
            }
        } else if (command == "key") {
            std::string key;
            ok = static_cast<bool>(words >> key) && (key == "back" || key == "delete" || key == "return");
            if (ok && key != "back" && !Phone::editing()) {
                ok = false;
                why = "no edit box is being edited";
            }
            if (ok) {
                report("key " + key);
                if (key == "back") phone.keyBack();
                else if (key == "delete") phone.keyDelete();
                else phone.keyReturn();
            }
        } else if (command == "type") {
            std::getline(words >> std::ws, rest);
            // A script with CRLF line ends leaves a '\r' here, which would otherwise be typed into
            // the box.
            if (!rest.empty() && rest.back() == '\r') rest.pop_back();
            ok = !rest.empty();
            if (ok && !Phone::editing()) {
                ok = false;
                why = "no edit box is being edited";
            }
            if (ok) {
                report("type " + rest);
                phone.typeText(rest);
            }
        } else if (command == "wait") {
            float seconds;
            ok = static_cast<bool>(words >> seconds) && seconds >= 0.0f;
            if (ok) phone.wait(seconds);
        } else if (command == "tree") {
            out << engine::dumpTree(engine::Director::getInstance()->getRunningScene());
        } else if (command == "pay") {
            std::string product;
            ok = static_cast<bool>(words >> product);
            if (ok && product == "cancel") {
                report("store: purchase cancelled");
                phone.java().cancelPayments();
                phone.step(1);
            } else if (ok) {
                // The product is data only: the store keeps it as a word of plain letters.
                ok = SimulatedStore::isProductId(product);
                if (!ok) why = "a product id is 1 to 64 letters, digits, '_' or '.'";
            }
            // `cancel` is done by now and must not be bought as a product. A refused product id
            // has `ok` false and is passed over too, keeping its reason in `why`.
            if (ok && product != "cancel") {
                const int32_t id = phone.java().pay(product);
                // 0 is not a payment's id: pay gives it when no id is left, and getPayment answers
                // "0" when nothing is pending.
                ok = id != 0;
                if (ok) report("store: paid " + product + " (payment " + std::to_string(id) + ")");
                else why = "the store's payment ids are used up";
                if (ok) phone.step(1);
            }
        } else if (command == "video") {
            std::string what;
            ok = static_cast<bool>(words >> what);
            if (ok && what == "ready") {
                report("video ready");
                phone.videoReady(true);
            } else if (ok && what == "reward") {
                int amount = 1;
                if (!(words >> amount)) amount = 1;
                report("video reward " + std::to_string(amount));
                phone.videoReward(amount);
            } else {
                ok = false;
            }
        } else if (command == "message") {
            std::getline(words >> std::ws, rest);
            ok = !rest.empty();
            if (ok) {
                report("message " + rest);
                phone.message(rest);
            }
        } else if (command == "twoplayer") {
            int stage = 0, level = 0;
            // The stage comes before the level here, the other way round from `save stage`.
            ok = static_cast<bool>(words >> stage >> level) && (words >> std::ws).eof();
            if (ok) ok = startTwoPlayerBattle(stage, level, why);
            if (ok) {
                report("twoplayer " + std::to_string(stage) + " " + std::to_string(level));
                phone.step(1);
            }
        } else if (command == "save") {
            std::string answer;
            ok = describeSaveRecord(runningAppSave(), words, answer, why);
            if (ok) report(answer);
        } else if (command == "kill") {
            // Words after `kill` refuse the line before anything happens. Otherwise endProcessNow
            // does not return, and the caller gets no outcome.
            ok = (words >> std::ws).eof();
            if (ok) {
                report("kill");
                endProcessNow(out, errors);
            }
        } else if (command == "server") {
            GameDataServer::Kind kind;
            GameDataServer::Answer answer;
            std::getline(words, rest);
            ok = GameDataServer::readAnswer(rest, kind, answer);
            if (ok) {
                phone.network().gameData().give(kind, std::move(answer));
                phone.step(1);
            }
        } else if (command == "shot") {
            std::string path;
            ok = static_cast<bool>(words >> path) && (words >> std::ws).eof();
            if (ok) ok = writeFrameShot(path, why);
            if (ok) report("shot " + path);
        } else if (command == "background") {
            report("background");
            phone.background();
        } else if (command == "foreground") {
            report("foreground");
            phone.foreground();
        } else {
            ok = false;
        }
        if (!ok) {
            // `notMet` is a full message of its own, so the "cannot read" wording is kept for
            // lines that did not parse or could not be carried out.
            if (!notMet.empty()) {
                errors << "script line " << lineNumber << ": " << notMet << "\n";
            } else {
                errors << "script line " << lineNumber << ": cannot read \"" << line << "\"";
                if (!why.empty()) errors << " (" << why << ")";
                errors << "\n";
            }
            outcome.completed = false;
            return outcome;
        }
    }
    return outcome;
}


}  // namespace host
