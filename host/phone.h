#pragma once
// The simulated phone: it loads the library and makes its surface through the Android glue,
// steps frames of virtual time, turns script commands into touches, keys, store and video
// events and game-service messages, and prints what the app does, stamped with virtual time:
// the scene that runs, each tap and what took it, pop-ups, the battle and the currencies (see
// RunAccount), sounds and music, calls to the Java side and files written to the writable
// directory. The calls the app makes again and again to poll the Java side are left out unless
// asked for.

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <utility>

#include "host/run_account.h"
#include "host/simulated_java.h"
#include "host/simulated_network.h"
#include "platform/engine/types.h"

namespace host {

class Phone {
public:
    static constexpr float kFrameTime = 1.0f / 60.0f;
    static constexpr int kWidth = 1280;
    static constexpr int kHeight = 720;

    // Installs the simulated Java side for `device`.
    explicit Phone(const DeviceProfile& device = {});
    ~Phone();
    Phone(const Phone&) = delete;
    Phone& operator=(const Phone&) = delete;

    // As the phone starts the app: the network's stand-in goes in, the library loads (the
    // app-init hook), the Java side hands it the promotion lists set, then the surface is made
    // (the view and the launch step); one frame runs.
    void start();
    // The process drops the library (the delegate is deleted, the engine ends).
    void shutdown();

    // Steps whole frames; stops early once the director has ended. Before each frame it waits
    // for the texture loader to finish what it was asked for.
    void step(int frames);
    void wait(float seconds);
    // View coordinates: frame pixels, origin at the top left, y down. Reports "tap X Y -> NODE"
    // as the finger goes down, NODE what took the touch (see touchTaker), unless the caller has
    // reported the tap its own way.
    void tap(float x, float y, bool reportTaker = true);
    void drag(engine::Vec2 from, engine::Vec2 to, float seconds);
    void keyBack();
    // The headless keyboard of the edit box being edited: the text typed (appended), the delete
    // key, the return key. False, doing nothing, when no box is being edited.
    static bool editing();
    bool typeText(const std::string& text);
    bool keyDelete();
    bool keyReturn();
    // The activity leaves the screen / comes back. On return the Java side also sends its
    // sound-resume message, as the activity does when it regains focus.
    void background();
    void foreground();
    // A game-service message as the Java side hands it to the channel export.
    void message(const std::string& json);
    void videoReady(bool ready);
    void videoReward(int amount);

    // Whether the Java calls that poll (the store's payment, the video's state) are reported.
    void setJavaPolls(bool report) { javaPolls_ = report; }
    // What the run showed so far, for its summary.
    const RunAccount& account() const { return account_; }

    SimulatedJava& java() { return java_; }
    SimulatedNetwork& network() { return network_; }
    bool ended() const;
    // phoneTime().
    double now() const;
    // The running scene as the last `scene ...` line reported it ("Scene(MenuScene)").
    const std::string& reportedScene() const { return scene_; }

private:
    void touch(int phase, engine::Vec2 at);
    // Reports what changed since the last frame.
    void observe();
    void observeScene();
    void observeSounds();
    void observeJavaCalls();
    void observeFiles();
    void observeEnd();

    SimulatedJava java_;
    SimulatedNetwork network_;
    RunAccount account_;
    bool javaPolls_ = false;
    bool started_ = false;
    bool endReported_ = false;
    std::string scene_ = "none";
    std::filesystem::path writable_;
    std::map<std::string, std::pair<uintmax_t, std::filesystem::file_time_type>> files_;
};


// The exit code of a process that `kill` ended: a shell's code for a process killed by SIGKILL.
constexpr int kKilledExitCode = 137;

// Virtual seconds the phone has run frames for (in this process), the engine paused or not.
double phoneTime();

// Prints one line of what happened, stamped with the virtual time.
void report(const std::string& text);
// A sink that buffers flushes each line: `kill` ends the process without unwinding.
void setReportSink(std::function<void(const std::string&)> sink);

}  // namespace host
