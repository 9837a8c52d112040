#include "platform/audio/audio_engine.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/file_utils.h"

namespace {

using audio::AudioEngine;

class AudioEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("grendmoor_audio_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
        for (const char* name : {"hit.ogg", "coin.ogg", "theme.ogg", "battle.ogg"})
            std::ofstream(dir_ / name) << "not really sound";
        // Sounds are named as resources, found through the search paths.
        engine::FileUtils::getInstance()->addSearchPath(dir_.string());
        AudioEngine::end();
        engine_ = AudioEngine::getInstance();
    }
    void TearDown() override {
        AudioEngine::end();
        engine::FileUtils::destroyInstance();
        std::filesystem::remove_all(dir_);
    }

    std::filesystem::path dir_;
    const std::string hit_ = "hit.ogg", coin_ = "coin.ogg", theme_ = "theme.ogg", battle_ = "battle.ogg";
    const std::string missing_ = "missing.ogg";
    AudioEngine* engine_ = nullptr;
};

TEST_F(AudioEngineTest, EffectIdsIncreaseFromOneAndMissingFilesGetZero) {
    EXPECT_EQ(engine_->playEffect(hit_), 1u);
    EXPECT_EQ(engine_->playEffect(missing_, true), 0u);
    EXPECT_EQ(engine_->playEffect(coin_, true, 1.5f, -0.5f, 0.25f), 2u);

    const auto live = engine_->getLiveEffects();
    ASSERT_EQ(live.size(), 2u);
    EXPECT_EQ(live[0].file, hit_);
    EXPECT_FALSE(live[0].loop);
    EXPECT_EQ(live[1].file, coin_);
    EXPECT_TRUE(live[1].loop);
    EXPECT_FLOAT_EQ(live[1].pitch, 1.5f);
    EXPECT_FLOAT_EQ(live[1].pan, -0.5f);
    EXPECT_FLOAT_EQ(live[1].gain, 0.25f);

    // The failed attempt is on record all the same.
    const auto attempts = engine_->findCalls("playEffect", missing_);
    ASSERT_EQ(attempts.size(), 1u);
    EXPECT_FALSE(attempts[0].found);
    EXPECT_EQ(attempts[0].id, 0u);
    EXPECT_TRUE(attempts[0].loop);
}

TEST_F(AudioEngineTest, EndGivesAFreshEngine) {
    engine_->playEffect(hit_);
    engine_->playBackgroundMusic(theme_, true);
    engine_->setCallObserver([](const std::string&) { FAIL() << "the old observer must be gone"; });
    AudioEngine::end();

    AudioEngine* fresh = AudioEngine::getInstance();
    EXPECT_TRUE(fresh->getCallLog().empty());
    EXPECT_TRUE(fresh->getLiveEffects().empty());
    EXPECT_FALSE(fresh->isBackgroundMusicPlaying());
    EXPECT_EQ(fresh->playEffect(hit_), 1u);
}

TEST_F(AudioEngineTest, NonLoopingEffectsRunOutOnAdvance) {
    const unsigned once = engine_->playEffect(hit_);
    const unsigned looped = engine_->playEffect(hit_, true);
    EXPECT_TRUE(engine_->findEffect(once));

    engine_->advance(1.0f / 60.0f);
    EXPECT_FALSE(engine_->findEffect(once)) << "default length is 0 s: gone at the next advance";
    ASSERT_TRUE(engine_->findEffect(looped));
    EXPECT_TRUE(engine_->isEffectPlaying(hit_));
}

TEST_F(AudioEngineTest, EffectLengthAndPauseDecideWhenAnEffectEnds) {
    engine_->setEffectLength(coin_, 0.5f);
    const unsigned id = engine_->playEffect(coin_);

    engine_->advance(0.25f);
    ASSERT_TRUE(engine_->findEffect(id));
    EXPECT_FLOAT_EQ(engine_->findEffect(id)->played, 0.25f);

    engine_->pauseEffect(id);
    engine_->advance(10.0f);
    ASSERT_TRUE(engine_->findEffect(id)) << "a paused effect does not run out";
    EXPECT_TRUE(engine_->findEffect(id)->paused);
    EXPECT_FALSE(engine_->isEffectPlaying(coin_));

    engine_->resumeEffect(id);
    engine_->advance(0.2f);
    EXPECT_TRUE(engine_->findEffect(id));
    engine_->advance(0.05f);
    EXPECT_FALSE(engine_->findEffect(id)) << "ends exactly when its length is reached";
}

TEST_F(AudioEngineTest, ALongRunWithoutAdvanceKeepsEffectsAndLogBounded) {
    const unsigned looped = engine_->playEffect(coin_, true);
    const size_t plays = AudioEngine::kCallLogWindow + 10;
    unsigned last = 0;
    for (size_t i = 0; i < plays; ++i) last = engine_->playEffect(hit_);

    const auto live = engine_->getLiveEffects();
    ASSERT_EQ(live.size(), AudioEngine::kOneShotVoices + 1) << "every voice taken, plus the looping effect";
    EXPECT_TRUE(engine_->findEffect(looped)) << "a looping effect keeps its voice";
    EXPECT_TRUE(engine_->findEffect(last));
    EXPECT_TRUE(engine_->findEffect(last - AudioEngine::kOneShotVoices + 1));
    EXPECT_FALSE(engine_->findEffect(last - AudioEngine::kOneShotVoices)) << "the oldest one-shot gave its voice up";

    const auto& log = engine_->getCallLog();
    ASSERT_EQ(log.size(), AudioEngine::kCallLogWindow);
    EXPECT_EQ(log.back().id, last) << "the window keeps the latest calls";
    EXPECT_EQ(log.front().id, last - AudioEngine::kCallLogWindow + 1);
}

TEST_F(AudioEngineTest, StopPauseAndResumeAffectOnlyTheirTargets) {
    const unsigned a = engine_->playEffect(hit_, true);
    const unsigned b = engine_->playEffect(coin_, true);
    const unsigned c = engine_->playEffect(coin_, true);

    engine_->stopEffect(b);
    engine_->stopEffect(999);  // unknown ids are harmless
    EXPECT_TRUE(engine_->findEffect(a));
    EXPECT_FALSE(engine_->findEffect(b));
    EXPECT_TRUE(engine_->findEffect(c));

    engine_->pauseAllEffects();
    EXPECT_TRUE(engine_->findEffect(a)->paused);
    EXPECT_TRUE(engine_->findEffect(c)->paused);
    engine_->resumeEffect(c);
    EXPECT_TRUE(engine_->findEffect(a)->paused);
    EXPECT_FALSE(engine_->findEffect(c)->paused);
    engine_->resumeAllEffects();
    EXPECT_FALSE(engine_->findEffect(a)->paused);

    engine_->stopAllEffects();
    EXPECT_TRUE(engine_->getLiveEffects().empty());
    EXPECT_EQ(engine_->playEffect(hit_), 4u) << "ids are never reused";
}

TEST_F(AudioEngineTest, PreloadAndUnloadTrackTheLoadedFiles) {
    engine_->preloadEffect(hit_);
    engine_->preloadEffect(missing_);
    EXPECT_TRUE(engine_->isEffectPreloaded(hit_));
    EXPECT_FALSE(engine_->isEffectPreloaded(missing_));
    EXPECT_EQ(engine_->getPreloadedEffects().size(), 1u);
    EXPECT_FALSE(engine_->findCalls("preloadEffect", missing_).at(0).found);

    const unsigned playing = engine_->playEffect(hit_, true);
    const unsigned other = engine_->playEffect(coin_, true);
    engine_->unloadEffect(hit_);
    EXPECT_FALSE(engine_->isEffectPreloaded(hit_));
    EXPECT_FALSE(engine_->findEffect(playing)) << "unloading stops the file's effects";
    EXPECT_TRUE(engine_->findEffect(other));

    EXPECT_FALSE(engine_->willPlayBackgroundMusic());
    engine_->preloadBackgroundMusic(missing_);
    EXPECT_FALSE(engine_->willPlayBackgroundMusic());
    engine_->preloadBackgroundMusic(theme_);
    EXPECT_TRUE(engine_->isBackgroundMusicPreloaded(theme_));
    EXPECT_TRUE(engine_->willPlayBackgroundMusic());
    EXPECT_FALSE(engine_->isBackgroundMusicPlaying());
}

TEST_F(AudioEngineTest, MusicFollowsPlayPauseStopAndRewind) {
    struct Step {
        const char* what;
        std::function<void(AudioEngine*)> call;
        bool playing, paused, looping, willPlay;
        bool themeIsCurrent;
    };
    const std::string theme = theme_;
    const std::string missing = missing_;
    const std::vector<Step> steps = {
        {"play looping", [&](AudioEngine* e) { e->playBackgroundMusic(theme, true); }, true, false, true, true, true},
        {"pause", [](AudioEngine* e) { e->pauseBackgroundMusic(); }, false, true, true, true, true},
        {"resume", [](AudioEngine* e) { e->resumeBackgroundMusic(); }, true, false, true, true, true},
        {"a missing track changes nothing", [&](AudioEngine* e) { e->playBackgroundMusic(missing); }, true, false,
         true, true, true},
        {"stop keeps the track", [](AudioEngine* e) { e->stopBackgroundMusic(); }, false, false, false, true, true},
        {"stopped music does not resume", [](AudioEngine* e) { e->resumeBackgroundMusic(); }, false, false, false,
         true, true},
        {"pausing stopped music does nothing", [](AudioEngine* e) { e->pauseBackgroundMusic(); }, false, false,
         false, true, true},
        {"rewind plays it again, still looping", [](AudioEngine* e) { e->rewindBackgroundMusic(); }, true, false, true,
         true, true},
        {"stop and release", [](AudioEngine* e) { e->stopBackgroundMusic(true); }, false, false, false, false,
         false},
        {"nothing to rewind", [](AudioEngine* e) { e->rewindBackgroundMusic(); }, false, false, false, false, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.call(engine_);
        EXPECT_EQ(engine_->isBackgroundMusicPlaying(), step.playing);
        EXPECT_EQ(engine_->isBackgroundMusicPaused(), step.paused);
        EXPECT_EQ(engine_->isBackgroundMusicLooping(), step.looping);
        EXPECT_EQ(engine_->willPlayBackgroundMusic(), step.willPlay);
        EXPECT_EQ(engine_->getBackgroundMusicFile() == theme, step.themeIsCurrent);
    }
}

TEST_F(AudioEngineTest, PlayingAnotherTrackReplacesTheCurrentOne) {
    engine_->playBackgroundMusic(theme_, true);
    engine_->pauseBackgroundMusic();
    engine_->playBackgroundMusic(battle_);
    EXPECT_EQ(engine_->getBackgroundMusicFile(), battle_);
    EXPECT_TRUE(engine_->isBackgroundMusicPlaying());
    EXPECT_FALSE(engine_->isBackgroundMusicLooping());
}

TEST_F(AudioEngineTest, VolumesAreClampedToTheUnitRange) {
    const struct {
        float given, stored;
    } cases[] = {{0.5f, 0.5f}, {-1.0f, 0.0f}, {3.0f, 1.0f}, {std::nanf(""), 0.0f}};
    for (const auto& c : cases) {
        engine_->setEffectsVolume(c.given);
        engine_->setBackgroundMusicVolume(c.given);
        EXPECT_EQ(engine_->getEffectsVolume(), c.stored) << c.given;
        EXPECT_EQ(engine_->getBackgroundMusicVolume(), c.stored) << c.given;
    }
}

TEST_F(AudioEngineTest, EveryCallIsLoggedAndObservedAsALine) {
    std::vector<std::string> seen;
    engine_->setCallObserver([&](const std::string& line) { seen.push_back(line); });

    engine_->playEffect(hit_, true, 1.0f, 0.5f, 0.8f);
    engine_->pauseEffect(1);
    engine_->playEffect(missing_);
    engine_->playBackgroundMusic(theme_, true);
    engine_->stopBackgroundMusic(true);
    engine_->setEffectsVolume(0.25f);
    engine_->stopAllEffects();

    const std::vector<std::string> expected = {
        "playEffect " + hit_ + " loop=1 pitch=1 pan=0.5 gain=0.8 -> 1",
        "pauseEffect id=1",
        "playEffect " + missing_ + " loop=0 pitch=1 pan=0 gain=1 -> 0 (missing)",
        "playBackgroundMusic " + theme_ + " loop=1",
        "stopBackgroundMusic release=1",
        "setEffectsVolume volume=0.25",
        "stopAllEffects",
    };
    EXPECT_EQ(seen, expected);
    ASSERT_EQ(engine_->getCallLog().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(engine_->getCallLog()[i].line(), expected[i]);

    engine_->advance(1.0f);
    EXPECT_EQ(seen.size(), expected.size()) << "time passing is not a call";

    engine_->clearCallLog();
    EXPECT_TRUE(engine_->getCallLog().empty());
    engine_->setCallObserver(nullptr);
    engine_->stopAllEffects();
    EXPECT_EQ(seen.size(), expected.size());
    EXPECT_EQ(engine_->getCallLog().size(), 1u);
}

}  // namespace
