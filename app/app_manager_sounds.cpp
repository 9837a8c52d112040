// Sound effects and music. Both go through the engine's audio layer and honour the player's two
// switches: "snd_on" for effects, "music_on" for music. Every sound file lies under "mfx/".

#include <string>
#include <string_view>

#include "app/app_manager.h"
#include "platform/audio/audio_engine.h"
#include "platform/engine/file_utils.h"

namespace {

constexpr const char* kSoundRegistryFile = "raw/SoundEffects.plist";

// Asked for at each call rather than kept: the audio engine may be ended and made again while
// the manager lives.
audio::AudioEngine* audioEngine() { return audio::AudioEngine::getInstance(); }

std::string soundPath(const std::string& file) { return "mfx/" + file; }

}  // namespace

bool AppManager::soundLoad() {
    if (soundMap) return true;
    soundMap = new SoundFileMap();
    for (auto& [name, file] : engine::FileUtils::getInstance()->getValueMapFromFile(kSoundRegistryFile))
        soundMap->emplace(name, file);
    if (!soundRegistry) {
        soundRegistry = new SoundRegistry();
        for (const auto& [name, file] : *soundMap) {
            audioEngine()->preloadEffect(soundPath(file.asString()));
            (*soundRegistry)[name] = true;
        }
    }
    return true;
}

bool AppManager::soundUnLoad() {
    if (!soundMap) return false;
    for (const auto& [name, file] : *soundMap) {
        if (soundRegistry) (*soundRegistry)[name] = false;
        audioEngine()->unloadEffect(soundPath(file.asString()));
    }
    return true;
}

unsigned AppManager::playSoundEffect(const char* name) {
    if (!name || !soundRegistry || !soundMap) return 0;
    const std::string_view key(name);
    auto registered = soundRegistry->find(key);
    if (registered == soundRegistry->end() || !registered->second) return 0;
    auto file = soundMap->find(key);
    if (file == soundMap->end() || !getSoundOn()) return 0;
    // One path buffer for every play: effects come several a step in a battle.
    static std::string path;
    path.assign("mfx/");
    path += file->second.asString();
    return audioEngine()->playEffect(path, false, 1.0f, 0.0f, 1.0f);
}

void AppManager::stopSoundEffect(int id) {
    if (id > 0) audioEngine()->stopEffect(static_cast<unsigned>(id));
}

void AppManager::playBackgroundTrack(const char* file) {
    audio::AudioEngine* engine = audioEngine();
    // Paused music counts as playing: a new track, or the music switch being off, ends it too.
    if (engine->isBackgroundMusicStarted()) engine->stopBackgroundMusic(false);
    if (!file || !getMusicOn()) return;
    engine->preloadBackgroundMusic(soundPath(file));
    engine->playBackgroundMusic(soundPath(file), true);
}

void AppManager::stopBackgroundTrack() { audioEngine()->stopBackgroundMusic(false); }

void AppManager::soundResume() { audioEngine()->resumeBackgroundMusic(); }
