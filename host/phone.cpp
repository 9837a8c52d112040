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
#include "host/touch_target.h"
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

// Calls the app repeats while a screen runs, to poll the Java side: the store's payment every
// 0.1 s, the rewarded video's state at each entry to the menu.
bool isPoll(const android::JavaCall& call) {
    return (call.className == "com/velotan/util/JniMethods" && call.methodName == "getPayment") ||
           (call.className == "com/velotan/util/AdmobReward" && call.methodName == "getAdmobRewardState");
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
    account_ = RunAccount();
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
    account_.observe(engine::Director::getInstance()->getRunningScene());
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
        if (!javaPolls_ && isPoll(call)) continue;
        report("java " + call.className + "." + call.methodName + describeArgs(call.args) +
               (call.handled ? "" : " (not answered)"));
    }
}

void Phone::observeFiles() {
    if (writable_.empty()) return;
    std::error_code ec;
    // By name: the directory's own order differs from one file system to the next.
    std::map<std::string, std::pair<uintmax_t, std::filesystem::file_time_type>> written;
    for (const auto& item : std::filesystem::directory_iterator(writable_, ec)) {
        if (!item.is_regular_file(ec)) continue;
        const std::string name = item.path().filename().string();
        const std::pair<uintmax_t, std::filesystem::file_time_type> stamp{item.file_size(ec), item.last_write_time(ec)};
        auto known = files_.find(name);
        if (known != files_.end() && known->second == stamp) continue;
        written[name] = stamp;
    }
    for (const auto& [name, stamp] : written) {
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

void Phone::tap(float x, float y, bool reportTaker) {
    touch(0, {x, y});
    if (reportTaker) {
        report("tap " + std::to_string(static_cast<int>(x)) + " " + std::to_string(static_cast<int>(y)) + " -> " +
               accountName(touchTaker(engine::Director::getInstance()->getRunningScene())));
    }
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

}  // namespace host
