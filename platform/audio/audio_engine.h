#pragma once
// The audio engine, headless: nothing sounds, but every call is recorded and the state it
// would leave behind is kept, so tests and the host can ask what is playing.
//
// Effects. `playEffect` returns an id (1, 2, 3, ... for the life of the engine; 0 when the file
// is missing). An effect is live from then until it is stopped, its file is unloaded, or it
// runs out: effects have a nominal length (0 s unless `setEffectLength` gave one), and
// `advance(seconds)` moves every unpaused live effect on; a non-looping effect whose played
// time reaches its length ends there. So with the default length a non-looping effect ends at
// the next `advance`, and a looping one lives until stopped. Nothing calls `advance` by itself:
// the host calls it once a frame. Like a mixer with a fixed number of voices, at most
// `kOneShotVoices` non-looping effects are live at once: a new one beyond that drops the
// oldest non-looping one, so a long run without `advance` does not pile them up.
//
// Music. One track at a time. It has no length: once started it plays until stopped, looping
// or not. The current track (the one last played) stays loaded after a plain stop, so rewind
// can start it again; `stopBackgroundMusic(true)` releases it and any preloaded track.
// `willPlayBackgroundMusic` asks whether some track is loaded or preloaded.
//
// Missing files: preload and play change nothing (play returns 0), but the attempt is logged
// with `found = false`. Files are looked up as resources, so search paths apply.
//
// The call log keeps the last `kCallLogWindow` calls (older ones drop off the front), so it stays
// bounded when nobody clears it.
//
// Volumes are clamped to 0..1. Main thread only.

#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace audio {

// One call into the engine, as it was made.
struct CallRecord {
    std::string operation;  // the method name: "playEffect", "stopBackgroundMusic", ...
    std::string file;
    unsigned id = 0;        // the effect id given or returned
    bool loop = false;      // also stopBackgroundMusic's releaseData
    float pitch = 1.0f;
    float pan = 0.0f;
    float gain = 1.0f;      // also the volume of the set...Volume calls
    bool found = true;      // false when the file named does not exist

    // "playEffect sfx/hit.ogg loop=0 pitch=1 pan=0 gain=1 -> 3", one line, no newline.
    std::string line() const;
};

struct EffectState {
    unsigned id = 0;
    std::string file;
    bool loop = false;
    bool paused = false;
    float pitch = 1.0f;
    float pan = 0.0f;
    float gain = 1.0f;
    float played = 0.0f;  // seconds advanced while unpaused
};

class AudioEngine {
public:
    static constexpr std::size_t kOneShotVoices = 32;
    static constexpr std::size_t kCallLogWindow = 4096;

    static AudioEngine* getInstance();
    // Destroys the engine; the next getInstance() starts a fresh one (ids from 1, empty log).
    static void end();

    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    // --- effects -----------------------------------------------------------------------------
    void preloadEffect(const std::string& file);
    // Drops the preloaded data and stops the live effects of that file.
    void unloadEffect(const std::string& file);
    unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                        float gain = 1.0f);
    void stopEffect(unsigned id);
    void stopAllEffects();
    void pauseEffect(unsigned id);
    void resumeEffect(unsigned id);
    void pauseAllEffects();
    void resumeAllEffects();
    void setEffectsVolume(float volume);
    float getEffectsVolume() const { return effectsVolume_; }

    // --- music -------------------------------------------------------------------------------
    void preloadBackgroundMusic(const std::string& file);
    void playBackgroundMusic(const std::string& file, bool loop = false);
    void stopBackgroundMusic(bool releaseData = false);
    void pauseBackgroundMusic();
    // Only paused music resumes; stopped music stays stopped.
    void resumeBackgroundMusic();
    // Starts the loaded track again from its beginning, playing.
    void rewindBackgroundMusic();
    // Playing and not paused.
    bool isBackgroundMusicPlaying() const { return musicPlaying_ && !musicPaused_; }
    bool willPlayBackgroundMusic() const { return !musicFile_.empty() || !preloadedMusic_.empty(); }
    void setBackgroundMusicVolume(float volume);
    float getBackgroundMusicVolume() const { return musicVolume_; }

    // --- headless time -----------------------------------------------------------------------
    void advance(float seconds);
    // Nominal length of the effects of a file (negative counts as 0).
    void setEffectLength(const std::string& file, float seconds);

    // --- what happened -----------------------------------------------------------------------
    const std::deque<CallRecord>& getCallLog() const { return log_; }
    // The records of one operation, optionally of one file only, in call order.
    std::vector<CallRecord> findCalls(const std::string& operation, const std::string& file = {}) const;
    void clearCallLog() { log_.clear(); }
    // Sees each call's line as it is made (the host prints them). Empty function: none.
    void setCallObserver(std::function<void(const std::string& line)> observer) { observer_ = std::move(observer); }

    // --- state -------------------------------------------------------------------------------
    // The current track: "" when none was played or it was released.
    const std::string& getBackgroundMusicFile() const { return musicFile_; }
    // Started and not stopped since (paused music counts).
    bool isBackgroundMusicStarted() const { return musicPlaying_; }
    bool isBackgroundMusicPaused() const { return musicPlaying_ && musicPaused_; }
    // Started as a looping track and not stopped since.
    bool isBackgroundMusicLooping() const { return musicPlaying_ && musicLoop_; }

    // Live effects in id order.
    std::vector<EffectState> getLiveEffects() const;
    // Null when the id is not live.
    const EffectState* findEffect(unsigned id) const;
    // Whether some live, unpaused effect plays this file.
    bool isEffectPlaying(const std::string& file) const;
    bool isEffectPreloaded(const std::string& file) const { return preloadedEffects_.count(file) != 0; }
    const std::set<std::string>& getPreloadedEffects() const { return preloadedEffects_; }
    // The last track preloaded, until released.
    bool isBackgroundMusicPreloaded(const std::string& file) const {
        return !file.empty() && preloadedMusic_ == file;
    }

private:
    AudioEngine() = default;
    ~AudioEngine() = default;

    void record(CallRecord record);
    void record(const char* operation, const std::string& file = {}, unsigned id = 0);

    // Before a new one-shot effect starts: the oldest one-shot goes when every voice is taken.
    void freeOneShotVoice();
    // Erases a live effect, keeping the count of one-shots.
    std::map<unsigned, EffectState>::iterator eraseEffect(std::map<unsigned, EffectState>::iterator it);

    std::deque<CallRecord> log_;
    std::function<void(const std::string&)> observer_;

    std::map<unsigned, EffectState> effects_;
    std::size_t oneShots_ = 0;  // live non-looping effects, so a play need not count them
    std::set<std::string> preloadedEffects_;
    std::map<std::string, float> effectLengths_;
    unsigned nextEffectId_ = 1;
    float effectsVolume_ = 1.0f;

    std::string musicFile_;
    std::string preloadedMusic_;
    bool musicPlaying_ = false;
    bool musicPaused_ = false;
    bool musicLoop_ = false;
    float musicVolume_ = 1.0f;
};

}  // namespace audio
