/*
 * Checks how AppManager turns sound names into calls on the audio engine. The registry list maps
 * names to files, soundLoad preloads them and marks each name as loaded, and playSoundEffect plays
 * only names so marked while the sound switch is on. Music goes by file name and obeys a switch of
 * its own. The tests read the engine's call log and state, so the log is cleared once the setup
 * calls are done.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "app/app_manager.h"
#include "platform/audio/audio_engine.h"
#include "platform/engine/settings_store.h"
#include "tests/app/app_manager_fixture.h"

namespace {

using app_test::AppManagerTest;

// Provides four sound files and a registry naming two of them; 001.ogg and 006.ogg serve as music
// and are not in the registry.
struct AppManagerSoundTest : AppManagerTest {
    void SetUp() override {
        AppManagerTest::SetUp();
        for (const char* file : {"mfx/click.ogg", "mfx/warn.ogg", "mfx/001.ogg", "mfx/006.ogg"})
            content.write(file, "ogg");
        content.write("raw/SoundEffects.plist",
                      app_test::stringPlist({{"BTN_CLICK", "click.ogg"}, {"POP_WARN", "warn.ogg"}}));
        // Drops sound tables left from before, because soundLoad changes nothing when they are
        // already loaded and would ignore the new list.
        forgetSounds();
        ASSERT_TRUE(manager->soundLoad());
        audio()->clearCallLog();
    }
    void TearDown() override {
        forgetSounds();
        AppManagerTest::TearDown();
    }
    static audio::AudioEngine* audio() { return audio::AudioEngine::getInstance(); }
};

TEST_F(AppManagerSoundTest, TheRegistryIsReadAndEveryEffectPreloaded) {
    // Has to hold before the lookup below, as at() throws for a missing key.
    ASSERT_EQ(manager->soundMap->size(), 2u);
    EXPECT_EQ(manager->soundMap->at("POP_WARN").asString(), "warn.ogg");
    // The flag beside each name tells whether its effect is preloaded; unloading turns it to false
    // and keeps the name.
    EXPECT_EQ(*manager->soundRegistry, (AppManager::SoundRegistry{{"BTN_CLICK", true}, {"POP_WARN", true}}));
    EXPECT_TRUE(audio()->isEffectPreloaded("mfx/click.ogg"));
    EXPECT_TRUE(audio()->isEffectPreloaded("mfx/warn.ogg"));
    EXPECT_TRUE(manager->soundLoad()) << "a second load changes nothing";
    // The log was cleared after the first load, so an empty log proves that the second one did not
    // reach the engine.
    EXPECT_TRUE(audio()->getCallLog().empty());
}

TEST_F(AppManagerSoundTest, EffectsPlayOnceFromMfxWhileSwitchedOn) {
    const unsigned id = manager->playSoundEffect("BTN_CLICK");
    // An id of 0 means that nothing was played.
    EXPECT_NE(id, 0u);
    const auto calls = audio()->findCalls("playEffect", "mfx/click.ogg");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FALSE(calls[0].loop);
    EXPECT_EQ(calls[0].pitch, 1.0f);
    EXPECT_EQ(calls[0].pan, 0.0f);
    EXPECT_EQ(calls[0].gain, 1.0f);

    manager->stopSoundEffect(static_cast<int>(id));
    EXPECT_EQ(audio()->findEffect(id), nullptr);
}

TEST_F(AppManagerSoundTest, NothingPlaysWhenSwitchedOffUnknownOrNotPreloaded) {
    (*manager->soundMap)["BTN_LATER"] = engine::Value("click.ogg");
    (*manager->soundRegistry)["BTN_LATER"] = false;  // known, not preloaded
    // Its file click.ogg is preloaded under BTN_CLICK, so it is the flag of the name that decides,
    // not the state of the file.
    EXPECT_EQ(manager->playSoundEffect("BTN_LATER"), 0u);
    EXPECT_EQ(manager->playSoundEffect("NO_SUCH_SOUND"), 0u);
    EXPECT_EQ(manager->playSoundEffect(nullptr), 0u);
    manager->setSoundOn(false);
    EXPECT_EQ(manager->playSoundEffect("BTN_CLICK"), 0u);
    EXPECT_TRUE(audio()->findCalls("playEffect").empty());
    // The switch is a flushed setting.
    engine::SettingsStore::destroyInstance();
    EXPECT_FALSE(manager->getSoundOn());
    manager->setSoundOn(true);
    // Only the switch has changed since the refusal above, so it alone was holding the effect
    // back.
    EXPECT_NE(manager->playSoundEffect("BTN_CLICK"), 0u);
}

TEST_F(AppManagerSoundTest, UnloadingMarksEveryEffectUnloadedAndSilencesIt) {
    EXPECT_TRUE(manager->soundUnLoad());
    EXPECT_EQ(*manager->soundRegistry, (AppManager::SoundRegistry{{"BTN_CLICK", false}, {"POP_WARN", false}}));
    EXPECT_EQ(audio()->findCalls("unloadEffect").size(), 2u);
    EXPECT_FALSE(audio()->isEffectPreloaded("mfx/click.ogg"));
    EXPECT_EQ(manager->playSoundEffect("BTN_CLICK"), 0u);

    forgetSounds();
    // After an unload the tables are still there with false flags; after forgetSounds there are
    // none, and only then does unloading report false.
    EXPECT_FALSE(manager->soundUnLoad()) << "nothing loaded";
    EXPECT_EQ(manager->playSoundEffect("BTN_CLICK"), 0u);
}

TEST_F(AppManagerSoundTest, AMissingOrDamagedRegistryGivesSilence) {
    for (const char* text : {"", "<plist><dict><key>BTN_CLICK</key>", "not xml at all"}) {
        SCOPED_TRACE(text);
        forgetSounds();
        // An entry without any text stands for no file: the list written by SetUp is removed. The
        // other entries overwrite it with broken content.
        if (*text)
            content.write("raw/SoundEffects.plist", text);
        else
            std::remove((content.path() + "raw/SoundEffects.plist").c_str());
        // Loading still reports success and leaves an empty map rather than none, so later lookups
        // simply find nothing.
        EXPECT_TRUE(manager->soundLoad());
        EXPECT_TRUE(manager->soundMap->empty());
        EXPECT_EQ(manager->playSoundEffect("BTN_CLICK"), 0u);
    }
}

TEST_F(AppManagerSoundTest, MusicLoopsWhileSwitchedOnAndANewTrackEndsTheOldOne) {
    struct Case {
        const char* name;
        bool musicOn;
        bool pauseFirst;
        std::string expectedTrack;  // "" when nothing plays afterwards
    };
    const Case cases[] = {
        {"switched on", true, false, "mfx/006.ogg"},
        {"switched off: the old track stops, none starts", false, false, ""},
        {"paused old track, switched off", false, true, ""},
        {"paused old track, switched on", true, true, "mfx/006.ogg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before may have left the switch off, and the old track needs it on to start.
        manager->setMusicOn(true);
        manager->playBackgroundTrack("001.ogg");
        ASSERT_TRUE(audio()->isBackgroundMusicLooping());
        if (c.pauseFirst) audio()->pauseBackgroundMusic();
        // From here the log holds only what the switch and the new track cause, which lets the
        // stop be counted exactly.
        audio()->clearCallLog();

        manager->setMusicOn(c.musicOn);
        manager->playBackgroundTrack("006.ogg");
        // One stop for setMusicOn and playBackgroundTrack together, also when the old track was
        // merely paused.
        EXPECT_EQ(audio()->findCalls("stopBackgroundMusic").size(), 1u);
        EXPECT_FALSE(audio()->findCalls("stopBackgroundMusic")[0].loop) << "the old track stays loaded";
        if (c.expectedTrack.empty()) {
            EXPECT_FALSE(audio()->isBackgroundMusicStarted());
            EXPECT_TRUE(audio()->findCalls("playBackgroundMusic").empty());
        } else {
            EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
            EXPECT_TRUE(audio()->isBackgroundMusicLooping());
            EXPECT_EQ(audio()->getBackgroundMusicFile(), c.expectedTrack);
            EXPECT_EQ(audio()->findCalls("preloadBackgroundMusic", c.expectedTrack).size(), 1u);
        }
        // Ends the track so that the next case does not begin with music running.
        manager->stopBackgroundTrack();
    }
    // The last case leaves it on already, but a changed order of cases might not.
    manager->setMusicOn(true);
}

TEST_F(AppManagerSoundTest, StoppedMusicKeepsItsTrackAndPausedMusicResumes) {
    manager->setMusicOn(true);
    manager->playBackgroundTrack("001.ogg");
    audio()->pauseBackgroundMusic();
    manager->soundResume();
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());

    manager->stopBackgroundTrack();
    EXPECT_FALSE(audio()->isBackgroundMusicStarted());
    // The engine still names the file after a stop, so a file name is no sign that music is
    // playing.
    EXPECT_EQ(audio()->getBackgroundMusicFile(), "mfx/001.ogg");
    // Resuming works on paused music only; the same call brought the track back above.
    manager->soundResume();
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying()) << "stopped music does not resume";
}

}  // namespace
