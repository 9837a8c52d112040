#include "host/phone.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <sstream>
#include <system_error>
#include <vector>

#include "app/bridge/native_exports.h"
#include "host/named_node.h"
#include "host/save_query.h"
#include "host/two_player_start.h"
#include "platform/android/app_glue.h"
#include "platform/android/java_handlers.h"
#include "platform/audio/audio_engine.h"
#include "platform/engine/director.h"
#include "platform/engine/event.h"
#include "platform/engine/file_utils.h"
#include "platform/engine/gl_view.h"
#include "platform/engine/scene.h"
#include "platform/engine/settings_store.h"
#include "platform/engine/texture_cache.h"
#include "platform/engine/tree_dump.h"
#include "platform/engine/ui_edit_box.h"

namespace host {

namespace {
std::function<void(const std::string&)> g_sink;
// The phone's own clock: it runs on while the engine is paused in the background.
double g_phoneTime = 0.0;
constexpr intptr_t kFingerId = 0;

// Loading and unloading are not worth a line each: dozens of them run at start-up.
bool worthReporting(const std::string& operation) {
    return operation != "preloadEffect" && operation != "unloadEffect" && operation != "preloadBackgroundMusic" &&
           operation != "setEffectsVolume" && operation != "setBackgroundMusicVolume";
}

// One line per call: the game's styled JSON loses its line breaks and indents, and a long
// argument list is cut short.
std::string describeArgs(const std::vector<android::JavaArg>& args) {
    constexpr size_t kLongest = 160;
    const std::string text = android::describe(args);
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 4, "\\x0A") == 0) {
            i += 3;
            while (i + 1 < text.size() && text[i + 1] == ' ') ++i;
            continue;
        }
        line += text[i];
    }
    if (line.size() > kLongest) line = line.substr(0, kLongest) + "...";
    return line;
}

// "Scene(Logo)": the scene's type and the types of the layers it holds, which name the screen.
std::string describeScene(const engine::Scene* scene) {
    if (!scene) return "none";
    std::string text = scene->typeName();
    std::string inner;
    for (const engine::Node* child : scene->getChildren()) {
        if (!inner.empty()) inner += ",";
        inner += child->typeName();
        if (!child->getName().empty()) inner += " name=" + child->getName();
    }
    return inner.empty() ? text : text + "(" + inner + ")";
}
}  // namespace

double phoneTime() { return g_phoneTime; }

void setReportSink(std::function<void(const std::string&)> sink) { g_sink = std::move(sink); }

void report(const std::string& text) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "[%8.3f] ", g_phoneTime);
    if (g_sink) {
        g_sink(stamp + text);
    } else {
        std::cout << stamp << text << '\n';
    }
}

Phone::Phone(const DeviceProfile& device) { java_.install(device); }

Phone::~Phone() {
    shutdown();
    SimulatedJava::uninstall();
}

void Phone::start() {
    if (started_) return;
    started_ = true;
    endReported_ = false;
    writable_ = engine::FileUtils::getInstance()->getWritablePath();
    // Files already there are the previous run's: only what this run writes is reported.
    files_.clear();
    std::error_code ec;
    for (const auto& item : std::filesystem::directory_iterator(writable_, ec)) {
        if (!item.is_regular_file(ec)) continue;
        files_[item.path().filename().string()] = {item.file_size(ec), item.last_write_time(ec)};
    }
    network_.install();
    report("library loaded");
    android::loadLibrary();
    java_.handPromotions();
    report("surface created " + std::to_string(kWidth) + "x" + std::to_string(kHeight));
    android::surfaceCreated(kWidth, kHeight);
    observe();
    step(1);
}

void Phone::shutdown() {
    if (!started_) return;
    started_ = false;
    report("library unloaded");
    android::unloadLibrary();
    if (!engine::Director::getInstance()->hasEnded()) engine::Director::getInstance()->end();
    SimulatedNetwork::uninstall();
    observeFiles();
    // The process ends here on a phone: a later start in this process reads the settings
    // file again, as a new process would.
    engine::SettingsStore::destroyInstance();
}

bool Phone::ended() const { return started_ && engine::Director::getInstance()->hasEnded(); }

double Phone::now() const { return g_phoneTime; }

void Phone::step(int frames) {
    auto* director = engine::Director::getInstance();
    for (int i = 0; i < frames && !ended(); ++i) {
        // Loading takes no virtual time: what the loader thread was asked for is in by the next
        // frame, so a run's frames are the same on a fast machine and a busy one.
        engine::TextureCache::getInstance()->waitForAsyncLoads();
        director->mainLoop(kFrameTime);
        g_phoneTime += kFrameTime;
        audio::AudioEngine::getInstance()->advance(kFrameTime);
        network_.gameData().expire(g_phoneTime);
        observe();
    }
}

void Phone::wait(float seconds) { step(static_cast<int>(std::lround(seconds / kFrameTime))); }

void Phone::observe() {
    observeEnd();
    observeScene();
    observeSounds();
    observeJavaCalls();
    observeFiles();
}

void Phone::observeEnd() {
    // The host's own end at the unload is not the app's and comes after the last observation.
    if (endReported_ || !ended()) return;
    endReported_ = true;
    report("app ended");
}

void Phone::observeScene() {
    const std::string scene = describeScene(engine::Director::getInstance()->getRunningScene());
    if (scene == scene_) return;
    scene_ = scene;
    report("scene " + scene);
}

void Phone::observeSounds() {
    audio::AudioEngine* engine = audio::AudioEngine::getInstance();
    for (const audio::CallRecord& call : engine->getCallLog())
        if (worthReporting(call.operation)) report("sound " + call.line());
    engine->clearCallLog();
}

void Phone::observeJavaCalls() {
    android::JavaHandlers& java = android::JavaHandlers::instance();
    const std::vector<android::JavaCall> calls = java.calls();
    if (calls.empty()) return;
    java.clearCalls();
    for (const android::JavaCall& call : calls) {
        report("java " + call.className + "." + call.methodName + describeArgs(call.args) +
               (call.handled ? "" : " (not answered)"));
    }
}

void Phone::observeFiles() {
    if (writable_.empty()) return;
    std::error_code ec;
    for (const auto& item : std::filesystem::directory_iterator(writable_, ec)) {
        if (!item.is_regular_file(ec)) continue;
        const std::string name = item.path().filename().string();
        const std::pair<uintmax_t, std::filesystem::file_time_type> stamp{item.file_size(ec), item.last_write_time(ec)};
        auto known = files_.find(name);
        if (known != files_.end() && known->second == stamp) continue;
        files_[name] = stamp;
        report("file written " + name + " (" + std::to_string(stamp.first) + " bytes)");
    }
}

void Phone::touch(int phase, engine::Vec2 at) {
    auto* view = engine::Director::getInstance()->getOpenGLView();
    if (!view) return;
    const intptr_t ids[] = {kFingerId};
    const float xs[] = {at.x};
    const float ys[] = {at.y};
    switch (phase) {
        case 0: view->handleTouchesBegin(1, ids, xs, ys); break;
        case 1: view->handleTouchesMove(1, ids, xs, ys); break;
        default: view->handleTouchesEnd(1, ids, xs, ys); break;
    }
}

void Phone::tap(float x, float y) {
    touch(0, {x, y});
    step(1);
    touch(2, {x, y});
    step(1);
}

void Phone::drag(engine::Vec2 from, engine::Vec2 to, float seconds) {
    const int frames = std::max(1, static_cast<int>(std::lround(seconds / kFrameTime)));
    touch(0, from);
    step(1);
    for (int i = 1; i <= frames; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(frames);
        touch(1, from + (to - from) * t);
        step(1);
    }
    touch(2, to);
    step(1);
}

void Phone::keyBack() {
    auto* view = engine::Director::getInstance()->getOpenGLView();
    if (!view) return;
    view->handleKey(engine::KeyCode::KEY_BACK, true);
    view->handleKey(engine::KeyCode::KEY_BACK, false);
    step(1);
}

bool Phone::editing() { return engine::ui::EditBox::getEditingBox() != nullptr; }

bool Phone::typeText(const std::string& text) {
    engine::ui::EditBox* box = engine::ui::EditBox::getEditingBox();
    if (!box) return false;
    box->typeText(text);
    step(1);
    return true;
}

bool Phone::keyDelete() {
    engine::ui::EditBox* box = engine::ui::EditBox::getEditingBox();
    if (!box) return false;
    box->deleteBackward();
    step(1);
    return true;
}

bool Phone::keyReturn() {
    engine::ui::EditBox* box = engine::ui::EditBox::getEditingBox();
    if (!box) return false;
    box->pressReturn();
    step(1);
    return true;
}

void Phone::background() {
    android::pause();
    observe();
    // The engine is paused, but the phone's clock goes on; a frame lets queued work show.
    step(1);
}

void Phone::foreground() {
    android::resume();
    nativeSetSoundResume();
    step(1);
}

void Phone::message(const std::string& json) {
    nativeVlPlayGameMessageEnd(json);
    step(1);
}

void Phone::videoReady(bool ready) {
    java_.setVideoReady(ready);
    nativeVideoSet(ready);
    step(1);
}

void Phone::videoReward(int amount) {
    nativeVideoReward(amount);
    step(1);
}

namespace {

[[noreturn]] void endProcessNow(std::ostream& out, std::ostream& errors) {
    // What the host printed is not the app's: it reaches its readers. The app gets no frame, no
    // pause message and no unload, and its own buffers are lost, as on a phone.
    out.flush();
    errors.flush();
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(kKilledExitCode);
}

}  // namespace

bool runScript(Phone& phone, std::istream& script, std::ostream& out, std::ostream& errors) {
    std::string line;
    int lineNumber = 0;
    while (std::getline(script, line)) {
        ++lineNumber;
        std::istringstream words(line);
        std::string command;
        if (!(words >> command) || command[0] == '#') continue;
        if (phone.ended()) {
            report("script: line " + std::to_string(lineNumber) + " and after not run, the app has ended");
            break;
        }
        // A message's JSON and a typed text may hold '#', so comments are cut only from the other
        // commands.
        if (command != "message" && command != "type") {
            if (const auto hash = line.find('#'); hash != std::string::npos) {
                line.erase(hash);
                words = std::istringstream(line);
                words >> command;
            }
        }

        bool ok = true;
        std::string why;  // what was wrong, when more than the line not reading
        std::string rest;
        if (command == "tap" && (words >> std::ws).peek() == '@') {
            std::string name, extra;
            words.get();
            ok = static_cast<bool>(words >> name) && !(words >> extra);
            const engine::Node* node =
                ok ? findVisibleNode(engine::Director::getInstance()->getRunningScene(), name) : nullptr;
            const std::optional<engine::Vec2> at = node ? viewCentreOf(*node) : std::nullopt;
            if (ok && !node) why = "no visible node named " + name;
            if (node && !at) why = "the centre of " + name + " lies outside the view";
            ok = at.has_value();
            if (ok) {
                report("tap @" + name + " (" + std::to_string(static_cast<int>(std::lround(at->x))) + " " +
                       std::to_string(static_cast<int>(std::lround(at->y))) + ")");
                phone.tap(at->x, at->y);
            }
        } else if (command == "tap") {
            float x, y;
            ok = static_cast<bool>(words >> x >> y);
            if (ok) {
                report("tap " + std::to_string(static_cast<int>(x)) + " " + std::to_string(static_cast<int>(y)));
                phone.tap(x, y);
            }
        } else if (command == "drag") {
            float x1, y1, x2, y2, seconds = 0.2f;
            ok = static_cast<bool>(words >> x1 >> y1 >> x2 >> y2);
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
            if (ok && product != "cancel") {
                const int32_t id = phone.java().pay(product);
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
            errors << "script line " << lineNumber << ": cannot read \"" << line << "\"";
            if (!why.empty()) errors << " (" << why << ")";
            errors << "\n";
            return false;
        }
    }
    return true;
}

}  // namespace host
