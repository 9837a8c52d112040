#include "platform/audio/audio_engine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "platform/engine/file_utils.h"

namespace audio {

namespace {

AudioEngine* g_instance = nullptr;

// Sound files are resources: the search paths apply.
bool resourceExists(const std::string& file) { return engine::FileUtils::getInstance()->isFileExist(file); }

std::string number(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
    return text;
}

float clampVolume(float volume) {
    if (std::isnan(volume)) return 0.0f;
    return std::clamp(volume, 0.0f, 1.0f);
}

}  // namespace

std::string CallRecord::line() const {
    std::string out = operation;
    if (!file.empty()) out += " " + file;
    if (operation == "playEffect") {
        out += " loop=" + std::to_string(loop ? 1 : 0) + " pitch=" + number(pitch) + " pan=" + number(pan) +
               " gain=" + number(gain) + " -> " + std::to_string(id);
    } else if (operation == "playBackgroundMusic") {
        out += " loop=" + std::to_string(loop ? 1 : 0);
    } else if (operation == "stopBackgroundMusic") {
        out += " release=" + std::to_string(loop ? 1 : 0);
    } else if (operation == "setEffectsVolume" || operation == "setBackgroundMusicVolume") {
        out += " volume=" + number(gain);
    } else if (id != 0) {
        out += " id=" + std::to_string(id);
    }
    if (!found) out += " (missing)";
    return out;
}

AudioEngine* AudioEngine::getInstance() {
    if (!g_instance) g_instance = new AudioEngine();
    return g_instance;
}

void AudioEngine::end() {
    delete g_instance;
    g_instance = nullptr;
}

void AudioEngine::record(CallRecord call) {
    log_.push_back(std::move(call));
    if (log_.size() > kCallLogWindow) log_.pop_front();
    if (observer_) {
        // The observer may replace itself; call a copy.
        auto observer = observer_;
        observer(log_.back().line());
    }
}

void AudioEngine::record(const char* operation, const std::string& file, unsigned id) {
    CallRecord call;
    call.operation = operation;
    call.file = file;
    call.id = id;
    record(std::move(call));
}

// --- effects -------------------------------------------------------------------------------

void AudioEngine::preloadEffect(const std::string& file) {
    const bool found = resourceExists(file);
    if (found) preloadedEffects_.insert(file);
    CallRecord call;
    call.operation = "preloadEffect";
    call.file = file;
    call.found = found;
    record(std::move(call));
}

void AudioEngine::unloadEffect(const std::string& file) {
    preloadedEffects_.erase(file);
    for (auto it = effects_.begin(); it != effects_.end();)
        it = it->second.file == file ? eraseEffect(it) : std::next(it);
    record("unloadEffect", file);
}

unsigned AudioEngine::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    const bool found = resourceExists(file);
    unsigned id = 0;
    if (found) {
        if (!loop) freeOneShotVoice();
        id = nextEffectId_++;
        // Ids grow, so the new effect goes at the map's end.
        EffectState& effect = effects_.emplace_hint(effects_.end(), id, EffectState{})->second;
        effect.id = id;
        effect.file = file;
        effect.loop = loop;
        effect.pitch = pitch;
        effect.pan = pan;
        effect.gain = gain;
        if (!loop) ++oneShots_;
    }
    CallRecord call;
    call.operation = "playEffect";
    call.file = file;
    call.id = id;
    call.loop = loop;
    call.pitch = pitch;
    call.pan = pan;
    call.gain = gain;
    call.found = found;
    record(std::move(call));
    return id;
}

void AudioEngine::freeOneShotVoice() {
    if (oneShots_ < kOneShotVoices) return;
    // Ids grow, so the map's first one-shot is the oldest.
    auto oldest = std::find_if(effects_.begin(), effects_.end(), [](const auto& entry) { return !entry.second.loop; });
    if (oldest != effects_.end()) eraseEffect(oldest);
}

std::map<unsigned, EffectState>::iterator AudioEngine::eraseEffect(std::map<unsigned, EffectState>::iterator it) {
    if (!it->second.loop) --oneShots_;
    return effects_.erase(it);
}

void AudioEngine::stopEffect(unsigned id) {
    if (auto it = effects_.find(id); it != effects_.end()) eraseEffect(it);
    record("stopEffect", {}, id);
}

void AudioEngine::stopAllEffects() {
    effects_.clear();
    oneShots_ = 0;
    record("stopAllEffects");
}

void AudioEngine::pauseEffect(unsigned id) {
    if (auto it = effects_.find(id); it != effects_.end()) it->second.paused = true;
    record("pauseEffect", {}, id);
}

void AudioEngine::resumeEffect(unsigned id) {
    if (auto it = effects_.find(id); it != effects_.end()) it->second.paused = false;
    record("resumeEffect", {}, id);
}

void AudioEngine::pauseAllEffects() {
    for (auto& [id, effect] : effects_) effect.paused = true;
    record("pauseAllEffects");
}

void AudioEngine::resumeAllEffects() {
    for (auto& [id, effect] : effects_) effect.paused = false;
    record("resumeAllEffects");
}

void AudioEngine::setEffectsVolume(float volume) {
    effectsVolume_ = clampVolume(volume);
    CallRecord call;
    call.operation = "setEffectsVolume";
    call.gain = effectsVolume_;
    record(std::move(call));
}

// --- music ---------------------------------------------------------------------------------

void AudioEngine::preloadBackgroundMusic(const std::string& file) {
    const bool found = resourceExists(file);
    if (found) preloadedMusic_ = file;
    CallRecord call;
    call.operation = "preloadBackgroundMusic";
    call.file = file;
    call.found = found;
    record(std::move(call));
}

void AudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    const bool found = resourceExists(file);
    if (found) {
        musicFile_ = file;
        musicPlaying_ = true;
        musicPaused_ = false;
        musicLoop_ = loop;
    }
    CallRecord call;
    call.operation = "playBackgroundMusic";
    call.file = file;
    call.loop = loop;
    call.found = found;
    record(std::move(call));
}

void AudioEngine::stopBackgroundMusic(bool releaseData) {
    musicPlaying_ = false;
    musicPaused_ = false;
    if (releaseData) {
        musicFile_.clear();
        preloadedMusic_.clear();
    }
    CallRecord call;
    call.operation = "stopBackgroundMusic";
    call.loop = releaseData;
    record(std::move(call));
}

void AudioEngine::pauseBackgroundMusic() {
    if (musicPlaying_) musicPaused_ = true;
    record("pauseBackgroundMusic");
}

void AudioEngine::resumeBackgroundMusic() {
    if (musicPlaying_) musicPaused_ = false;
    record("resumeBackgroundMusic");
}

void AudioEngine::rewindBackgroundMusic() {
    if (!musicFile_.empty()) {
        musicPlaying_ = true;
        musicPaused_ = false;
    }
    record("rewindBackgroundMusic", musicFile_);
}

void AudioEngine::setBackgroundMusicVolume(float volume) {
    musicVolume_ = clampVolume(volume);
    CallRecord call;
    call.operation = "setBackgroundMusicVolume";
    call.gain = musicVolume_;
    record(std::move(call));
}

// --- headless time -------------------------------------------------------------------------

void AudioEngine::advance(float seconds) {
    if (!(seconds > 0.0f)) seconds = 0.0f;  // also NaN
    for (auto it = effects_.begin(); it != effects_.end();) {
        EffectState& effect = it->second;
        bool ended = false;
        if (!effect.paused) {
            effect.played += seconds;
            const auto length = effectLengths_.find(effect.file);
            ended = !effect.loop && effect.played >= (length == effectLengths_.end() ? 0.0f : length->second);
        }
        it = ended ? eraseEffect(it) : std::next(it);
    }
}

void AudioEngine::setEffectLength(const std::string& file, float seconds) {
    effectLengths_[file] = seconds > 0.0f ? seconds : 0.0f;
}

// --- state ---------------------------------------------------------------------------------

std::vector<CallRecord> AudioEngine::findCalls(const std::string& operation, const std::string& file) const {
    std::vector<CallRecord> calls;
    for (const CallRecord& call : log_)
        if (call.operation == operation && (file.empty() || call.file == file)) calls.push_back(call);
    return calls;
}

std::vector<EffectState> AudioEngine::getLiveEffects() const {
    std::vector<EffectState> live;
    live.reserve(effects_.size());
    for (const auto& [id, effect] : effects_) live.push_back(effect);
    return live;
}

const EffectState* AudioEngine::findEffect(unsigned id) const {
    const auto it = effects_.find(id);
    return it == effects_.end() ? nullptr : &it->second;
}

bool AudioEngine::isEffectPlaying(const std::string& file) const {
    return std::any_of(effects_.begin(), effects_.end(),
                       [&](const auto& entry) { return entry.second.file == file && !entry.second.paused; });
}

}  // namespace audio
