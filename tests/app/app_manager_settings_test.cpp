/*
 * Checks that AppManager's settings read the right default, are stored under the expected key and
 * survive a restart. Two tables pair each key with a getter and setter, and two loops take every
 * entry through the same steps: drop the store, delete the key, read the default, write, drop the
 * store again and read back. The restart between writing and reading is what shows that a setter
 * flushes. The remaining tests cover the game speed, the UUID and settings that take an index.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/app_manager.h"
#include "platform/engine/settings_store.h"
#include "tests/app/app_manager_fixture.h"

namespace {

using app_test::AppManagerTest;

// One row of the flag table. The accessors are wrapped in functions so that settings with and
// without an index fit the same loop.
struct BoolSetting {
    const char* key;
    bool defaultValue;
    std::function<bool(AppManager&)> get;
    std::function<void(AppManager&, bool)> set;
};

// Has no default field because an unset counter reads 0.
struct IntSetting {
    const char* key;
    std::function<int(AppManager&)> get;
    std::function<void(AppManager&, int)> set;
};

// Pastes the name onto get and set, so MusicOn becomes getMusicOn() and setMusicOn(v). An accessor
// pair that does not follow this naming cannot be listed.
#define BOOL_SETTING(key, def, name) \
    {key, def, [](AppManager& m) { return m.get##name(); }, [](AppManager& m, bool v) { m.set##name(v); }}
// The index is fixed inside both lambdas, while the key must already contain it: "EVTEND7" goes
// with 7. A row whose two numbers differ would fail.
#define BOOL_SETTING_N(key, def, name, n) \
    {key, def, [](AppManager& m) { return m.get##name(n); }, [](AppManager& m, bool v) { m.set##name(n, v); }}
#define INT_SETTING(key, name) \
    {key, [](AppManager& m) { return m.get##name(); }, [](AppManager& m, int v) { m.set##name(v); }}
#define INT_SETTING_N(key, name, n) \
    {key, [](AppManager& m) { return m.get##name(n); }, [](AppManager& m, int v) { m.set##name(n, v); }}

// The keys are spelled out here and not taken from the manager, so renaming one there, which would
// lose values already saved, makes the test fail.
const BoolSetting kBoolSettings[] = {
    BOOL_SETTING("music_on", true, MusicOn),
    BOOL_SETTING("snd_on", true, SoundOn),
    BOOL_SETTING("agree", false, Agree),
    BOOL_SETTING("clorest", false, CloudRest),
    BOOL_SETTING("reviewclick", false, ReviewClicked),
    BOOL_SETTING("ytbshwn", false, YoutubeShowOn),
    BOOL_SETTING_N("EVTEND7", false, EventEnd, 7),
    BOOL_SETTING("vrfyxprded", false, VerIng),
    BOOL_SETTING_N("TTRLCND3", false, TutorLocalEnd, 3),
    BOOL_SETTING_N("USERACHIV12", false, AchivRegistered, 12),
    BOOL_SETTING_N("UPGRDNDSHW4", false, UpgradeEndShow, 4),
    BOOL_SETTING("CHLLG_PN_ON", false, NewChallengeOpenOn),
    BOOL_SETTING("ENDLESS_OPEN_ON", false, EndlessOpenOn),
    BOOL_SETTING("STAGE_OPEN_ON", false, StageOpenOn),
    BOOL_SETTING("UPGRD_OPEN_ON", false, UpgradeEndOn),
    BOOL_SETTING("SVD_POP_END", false, SavedPopEnd),
};

const IntSetting kIntSettings[] = {
    INT_SETTING("plcnt", PlayCnt),
    INT_SETTING_N("TTRPLYCNT2", TutorPlayCnt, 2),
    INT_SETTING("reviewplay", ReviewPlayCnt),
    INT_SETTING("FULLADPNT", FullAdPoint),
    INT_SETTING("GMEOVRCNT", GameOverPlayCnt),
    INT_SETTING("GMSPDIDX", GameSpeed),
};

// Forgets what was not flushed, as a crash would.
void restart() { engine::SettingsStore::destroyInstance(); }

TEST_F(AppManagerTest, EveryFlagReadsItsDefaultThenKeepsWhatWasSetUnderItsKeyAcrossARestart) {
    for (const BoolSetting& setting : kBoolSettings) {
        SCOPED_TRACE(setting.key);
        restart();
        // Clears what an earlier test may have saved, since otherwise the next line could read
        // that value instead of the default.
        engine::SettingsStore::getInstance()->deleteValueForKey(setting.key);
        EXPECT_EQ(setting.get(*manager), setting.defaultValue);

        // Writes the opposite of the default, for example false for music_on. If the value were
        // lost, the getter would fall back to true and fail.
        setting.set(*manager, !setting.defaultValue);
        restart();
        EXPECT_EQ(setting.get(*manager), !setting.defaultValue);
        // Reads the store without the manager. The default is passed as fallback, so a value kept
        // under some other key shows up as a mismatch.
        EXPECT_EQ(engine::SettingsStore::getInstance()->getBoolForKey(setting.key, setting.defaultValue),
                  !setting.defaultValue)
            << "stored under another key";
    }
}

TEST_F(AppManagerTest, EveryCounterReadsZeroThenKeepsWhatWasSetUnderItsKeyAcrossARestart) {
    for (const IntSetting& setting : kIntSettings) {
        SCOPED_TRACE(setting.key);
        restart();
        engine::SettingsStore::getInstance()->deleteValueForKey(setting.key);
        EXPECT_EQ(setting.get(*manager), 0);

        // Any value but 0 would do, as 0 is also what a lost counter reads.
        setting.set(*manager, 41);
        restart();
        EXPECT_EQ(setting.get(*manager), 41);
        EXPECT_EQ(engine::SettingsStore::getInstance()->getIntegerForKey(setting.key, 0), 41)
            << "stored under another key";
    }
}

TEST_F(AppManagerTest, TheGameSpeedIsTheManagersIndexAsSoonAsItIsSet) {
    // Two different values in turn, so a field that is set once and then left alone is noticed.
    for (const int index : {1, 0}) {
        manager->setGameSpeed(index);
        EXPECT_EQ(manager->gameSpeed, index);
    }
}

TEST_F(AppManagerTest, TheUuidReadsAFixedTextUntilOneIsStored) {
    EXPECT_EQ(manager->getUUID(), "0123456789012345");
    manager->setUUID("a1b2c3d4e5f60718");
    // Makes the following read come from saved data and not from memory.
    restart();
    EXPECT_EQ(manager->getUUID(), "a1b2c3d4e5f60718");
    EXPECT_EQ(engine::SettingsStore::getInstance()->getStringForKey("UUID"), "a1b2c3d4e5f60718");
}

TEST_F(AppManagerTest, IndexedSettingsKeepOneValuePerIndex) {
    manager->setTutorLocalEnd(0, true);
    // Index 10 beside 0 and an unset 1: a key that used only one digit of the index would mix them
    // up.
    manager->setTutorLocalEnd(10, true);
    EXPECT_TRUE(manager->getTutorLocalEnd(0));
    EXPECT_FALSE(manager->getTutorLocalEnd(1));
    EXPECT_TRUE(manager->getTutorLocalEnd(10));

    manager->setTutorPlayCnt(0, 2);
    manager->setTutorPlayCnt(1, 3);
    manager->setTutorPlayCnt(2, 4);
    manager->setTutorPlayCnt(3, 100);  // not part of the total
    // 2 + 3 + 4 gives 9; counting index 3 as well would give 109.
    EXPECT_EQ(manager->getTutorTotalPlayCnt(), 9);
}

}  // namespace
