/*
 * Runs AppManager's save handling on real files in a temporary directory and checks both the
 * objects in memory and the bytes left on the disk. Most tests put a scrambled JSON text or
 * damaged bytes in place, call a load or start-up method, then write again and look at the file,
 * its backup and the copies kept aside. A counter inside the save decides between the save in
 * memory and one that is read, so tests start from an empty SaveData when the file is meant to
 * win. The manager, the Java handlers and the settings store are shared objects, which is why
 * tests set the parts they depend on themselves. Later sections cover the hand-over to the Java
 * side and the masked list of downloaded files.
 */
#include <gtest/gtest.h>
#include <json/reader.h>

#include <json/writer.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/app_manager.h"
#include "gamedata/player_data_info.h"
#include "kit/scramble.h"
#include "platform/android/java_handlers.h"
#include "platform/engine/settings_store.h"
#include "tests/app/app_manager_fixture.h"
#include "tests/platform/engine/file_fixtures.h"

namespace {

constexpr const char* kActivity = "com/velotan/grendmoor/AppActivity";
constexpr const char* kMessageSignature = "(Ljava/lang/String;)Ljava/lang/String;";

// The result of parse is not looked at, so the text has to be valid JSON for the members to mean
// anything. The last argument, false, tells the reader not to collect comments.
Json::Value parsed(const std::string& text) {
    Json::Value root;
    Json::Reader reader;
    reader.parse(text, root, false);
    return root;
}

// A save of that name and counter, in the form the Java side and the save files carry.
std::string saveText(const std::string& name, int64_t counter, bool nameFromService = true) {
    SaveData save;
    save.setSaveName(name);
    // With this flag on, loadSaveAtStart compares the name in the save with the name of its slot
    // and may replace the save. Tests about other things pass false, so that a name such as "Main"
    // can stand in a slot called "local".
    save.setSaveSvrNameOn(nameFromService);
    save.setSaveIdx(counter);
    // 123 is a mark: an empty SaveData gives 0 here and initSaveData gives 30, so reading 123 back
    // shows that the values came from this text.
    save.setAppData(0, 1, 123);
    return save.toJsonStr();
}

// The shared manager with a save, a slot record and a Java side of its own.
struct SaveFilesTest : app_test::AppManagerTest {
    // The base SetUp has to come first, because the lines after it already use manager. Index 0
    // makes vlsave0.sav the current file, and new data objects keep counters and names of an
    // earlier test from deciding what is loaded.
    void SetUp() override {
        AppManagerTest::SetUp();
        manager->saveData = std::make_unique<SaveData>();
        manager->saveInfo = std::make_unique<SaveInfoData>();
        manager->saveIndex = 0;
        manager->saveName = "local";
        android::JavaHandlers::instance().clear();
        // The handler stores its first argument, so a test can count and parse what was sent. at
        // and std::get throw if the call comes without an argument or with one that is not a
        // string. The answer is a small JSON text with ret_code "0".
        android::JavaHandlers::instance().set(kActivity, "vlPlayGameMessage", kMessageSignature,
                                              [this](const std::vector<android::JavaArg>& args) {
                                                  sent.push_back(std::get<std::string>(args.at(0).value));
                                                  return android::JavaValue("{\"ret_code\": \"0\"}");
                                              });
    }
    // The registered handler holds a pointer to this fixture, while the registry is a singleton
    // that outlives it. Clearing it here keeps a later call from reaching a destroyed object.
    void TearDown() override {
        android::JavaHandlers::instance().clear();
        AppManagerTest::TearDown();
    }

    // The file as JSON text, unscrambled.
    std::string fileText(const std::string& name) const { return scrambledCopy(dir.read(name)); }
    // The same function serves both directions: scrambling is an XOR with a repeating key, so a
    // second pass gives the original bytes back.
    void writeScrambled(const std::string& name, const std::string& text) const { dir.write(name, scrambledCopy(text)); }
    // Reads the counter on the disk, not the one in manager->saveData. The two differ after a
    // sync, which raises only the one in memory. asInt64 is needed because some tests go up to
    // INT64_MAX.
    int64_t counterIn(const std::string& name) const { return parsed(fileText(name))["m_saveIdx"].asInt64(); }
    // The name is appended without a separator, so dir.path() has to end with one.
    bool exists(const std::string& name) const { return std::filesystem::exists(dir.path() + name); }

    engine_test::TempDir& dir = writable;
    std::vector<std::string> sent;  // texts handed to the Java side
};

// --- the scramble ---------------------------------------------------------------------------

TEST(SaveScramble, RepeatsTheThreeByteKeyFromTheBufferStart) {
    const ScrambleKey& key = scrambleKey();
    std::string bytes = "0123456";
    const std::string original = bytes;
    AppManager::encBytes(bytes.data(), bytes.size());
    // Seven bytes meet the key bytes 0, 1, 2, 0, 1, 2, 0, so both the repeat and a last group that
    // is cut short are covered.
    for (size_t i = 0; i < bytes.size(); ++i)
        EXPECT_EQ(static_cast<uint8_t>(bytes[i]), static_cast<uint8_t>(original[i] ^ key[i % 3])) << i;
    AppManager::decBytes(bytes.data(), bytes.size());
    EXPECT_EQ(bytes, original);
    EXPECT_EQ(scrambledCopy(scrambledCopy(original)), original);
    scrambleBytes(nullptr, 5);  // nothing happens
}

// --- writing and reading the save -----------------------------------------------------------

TEST_F(SaveFilesTest, TheFileHoldsExactlyTheScrambledStyledText) {
    manager->saveData->setAppData(0, 2, 8000);
    ASSERT_TRUE(manager->saveSaveData());
    const std::string onDisk = dir.read("vlsave0.sav");
    // The text is taken after the write on purpose: saveSaveData raises the counter in memory too,
    // and a text made before the call would still carry the old one.
    EXPECT_EQ(onDisk, scrambledCopy(manager->saveData->toJsonStr()));  // no terminator
    EXPECT_NE(onDisk, manager->saveData->toJsonStr());
}

TEST_F(SaveFilesTest, EachWriteRaisesTheCounterAndAReadBringsEverythingBack) {
    SaveData& save = *manager->saveData;
    save.setSaveName("Keeper");
    save.setAppData(0, 2, 1234.56f);
    save.setSingleStageStarPoint(2, 1, 24, 3);
    // This value does not fit in 32 bits, so reading it back into a narrower type would change the
    // text that is compared below.
    save.setUpgradeEndTime(7, 1700000000001);
    ASSERT_TRUE(manager->saveSaveData());
    const int64_t first = counterIn("vlsave0.sav");
    ASSERT_TRUE(manager->saveSaveData());
    EXPECT_EQ(counterIn("vlsave0.sav"), first + 1);

    const std::string written = manager->saveData->toJsonStr();
    // The empty save has counter 0, so the file wins. With the old object still in place the
    // counters would be equal, the file would not be taken, and the comparison would pass without
    // proving that anything was read.
    manager->saveData = std::make_unique<SaveData>();
    ASSERT_TRUE(manager->loadSaveData());
    EXPECT_EQ(manager->saveData->toJsonStr(), written);
    // 1234.56 has no exact float form, so the value is compared as a whole number of hundredths.
    EXPECT_EQ(manager->saveData->getAppDataHundredths(0, 2), 123456);
    EXPECT_EQ(manager->loadSaveDataIndex(0), written);
    EXPECT_EQ(manager->loadSaveDataIndex(3), "");
}

TEST_F(SaveFilesTest, UnreadableFilesAnswerFalseAndChangeNothing) {
    // Five wins mark the save in memory. The plain JSON case carries m_win 1, so a reader that
    // accepted it would show up as a changed value and not just as a wrong answer.
    manager->saveData->setWin(5);
    EXPECT_FALSE(manager->loadSaveData());  // no file
    struct Case {
        const char* label;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"not json", scrambledCopy("this is no save")},
        {"plain json", "{\"m_saveIdx\": 9, \"m_win\": 1}"},  // not scrambled
        {"array", scrambledCopy("[1, 2, 3]")},
        {"cut short", scrambledCopy(saveText("x", 9).substr(0, 300))},
        {"zero byte first", scrambledCopy(std::string("\0", 1) + saveText("x", 9))},
    };
    for (const Case& c : cases) {
        // The files are put there directly and not through saveSaveData, so no vlsave0.sav.bak
        // exists and a bad file has nothing to fall back to.
        dir.write("vlsave0.sav", c.bytes);
        EXPECT_FALSE(manager->loadSaveData()) << c.label;
        EXPECT_EQ(manager->saveData->getWin(), 5) << c.label;
    }
    // The text ends at the first zero byte.
    writeScrambled("vlsave0.sav", saveText("Tail", 9) + std::string("\0garbage", 8));
    EXPECT_TRUE(manager->loadSaveData());
    EXPECT_EQ(manager->saveData->getSaveName(), "Tail");
}

TEST_F(SaveFilesTest, AnOlderOrEqualFileReadsButDoesNotReplaceTheSave) {
    manager->saveData->setSaveIdx(10);
    manager->saveData->setSaveName("Newer");
    for (int64_t counter : {9, 10}) {
        writeScrambled("vlsave0.sav", saveText("Older", counter));
        // True says that the file could be read, not that it was taken; the name tells which save
        // is in memory. Against counter 10, the files with 9 and 10 lose and the one with 11 is
        // the first to win.
        EXPECT_TRUE(manager->loadSaveData());
        EXPECT_EQ(manager->saveData->getSaveName(), "Newer");
    }
    writeScrambled("vlsave0.sav", saveText("Newest", 11));
    EXPECT_TRUE(manager->loadSaveData());
    EXPECT_EQ(manager->saveData->getSaveName(), "Newest");
}

TEST_F(SaveFilesTest, ThePreviousGoodFileIsKeptAndReadWhenTheFileIsDamaged) {
    manager->saveData->setSaveName("First");
    ASSERT_TRUE(manager->saveSaveData());
    const std::string firstBytes = dir.read("vlsave0.sav");
    manager->saveData->setSaveName("Second");
    ASSERT_TRUE(manager->saveSaveData());
    // The first write had no earlier file to keep. The second one turned the bytes of "First" into
    // the backup before "Second" took their place.
    EXPECT_EQ(dir.read("vlsave0.sav.bak"), firstBytes);

    // A damaged file falls back to the backup, and writing over it keeps the good backup.
    dir.write("vlsave0.sav", "damaged");
    manager->saveData = std::make_unique<SaveData>();
    ASSERT_TRUE(manager->loadSaveData());
    EXPECT_EQ(manager->saveData->getSaveName(), "First");
    // Reading a slot by its index uses the same fallback and returns plain text, so the backup's
    // bytes are unscrambled for the comparison.
    EXPECT_EQ(manager->loadSaveDataIndex(0), scrambledCopy(firstBytes));
    ASSERT_TRUE(manager->saveSaveData());
    EXPECT_EQ(dir.read("vlsave0.sav.bak"), firstBytes);

    dir.write("vlsave0.sav", "damaged");
    dir.write("vlsave0.sav.bak", "damaged too");
    EXPECT_FALSE(manager->loadSaveData());
}

// The save text of saveText() with one member replaced (a null value removes it).
std::string damagedSaveText(const std::string& name, int64_t counter, const char* key, const Json::Value& value) {
    Json::Value root = parsed(saveText(name, counter, false));
    if (value.isNull())
        root.removeMember(key);
    else
        root[key] = value;
    return Json::StyledWriter().write(root);
}

TEST_F(SaveFilesTest, TheBestCopyIsReadAndADamagedFileIsKeptAsideWhenWrittenOver) {
    const std::string clean = saveText("Main", 30, false);
    const std::string cleanBackup = saveText("Backup", 29, false);
    const std::string noCounter = damagedSaveText("Main", 30, "m_saveIdx", Json::Value());
    const std::string badWins = damagedSaveText("Main", 30, "m_win", "many");
    // Two members of the wrong type make this backup worse than badWins, which has one. That lets
    // a case show that the less damaged copy is chosen when neither is clean.
    Json::Value twoBad = parsed(damagedSaveText("Backup", 29, "m_win", "many"));
    twoBad["m_lose"] = "many";
    const std::string backupTwoBad = Json::StyledWriter().write(twoBad);
    struct Case {
        const char* what;
        std::optional<std::string> main, backup;  // plain texts; nullopt: no file
        const char* nameRead;                      // nullptr: nothing read
    };
    // A clean file comes first, then a clean backup, then the less damaged of the two. The
    // backup's counter 29 is lower than the file's 30 and still does not count against it when the
    // file is damaged: the choice goes by condition, and the winner only has to beat the empty
    // save in memory. A text that parses but is no save, such as {"x": 1}, is not read at all.
    const Case cases[] = {
        {"both clean: the file", clean, cleanBackup, "Main"},
        {"file unreadable", "not json", cleanBackup, "Backup"},
        {"file cut short", clean.substr(0, clean.size() / 2), cleanBackup, "Backup"},
        {"file without its counter", noCounter, cleanBackup, "Backup"},
        {"file with a wrong type", badWins, cleanBackup, "Backup"},
        {"file damaged, no backup", noCounter, std::nullopt, "Main"},
        {"file damaged, backup worse", badWins, backupTwoBad, "Main"},
        {"file damaged, backup unreadable", badWins, "{\"m_saveIdx\"", "Main"},
        {"file missing", std::nullopt, cleanBackup, "Backup"},
        {"file not a save", "{\"x\": 1}", std::nullopt, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Files left by the case before would spoil this one: an old backup could be read in place
        // of a missing file, and an old damaged copy could pass for one made now.
        for (const char* name : {"vlsave0.sav", "vlsave0.sav.bak", "vlsave0.sav.damaged"})
            std::filesystem::remove(dir.path() + name);
        if (c.main) writeScrambled("vlsave0.sav", *c.main);
        if (c.backup) writeScrambled("vlsave0.sav.bak", *c.backup);
        // Both contents are noted before loading, since the write further down moves files around.
        // A missing file is noted as empty text.
        const std::string mainBefore = c.main ? dir.read("vlsave0.sav") : "";
        const std::string backupBefore = c.backup ? dir.read("vlsave0.sav.bak") : "";

        manager->saveData = std::make_unique<SaveData>();
        ASSERT_EQ(manager->loadSaveAtStart(), c.nameRead != nullptr);
        EXPECT_EQ(manager->saveData->getSaveName(), c.nameRead ? c.nameRead : "local");
        // When nothing could be read the save stays empty, so 0 is expected here and not the 30
        // that initSaveData would set.
        EXPECT_EQ(manager->saveData->getAppData(0, 1), c.nameRead ? 123.0f : 0.0f);

        ASSERT_TRUE(manager->saveSaveData());
        const bool mainWasClean = c.main && *c.main == clean;
        // A clean file became the backup; any other file there was kept aside, and the backup
        // stayed as it was.
        if (mainWasClean) {
            EXPECT_EQ(dir.read("vlsave0.sav.bak"), mainBefore);
            EXPECT_FALSE(exists("vlsave0.sav.damaged"));
        } else {
            EXPECT_EQ(dir.read("vlsave0.sav.damaged"), mainBefore);
            EXPECT_EQ(dir.read("vlsave0.sav.bak"), backupBefore);
        }
        // What was written is clean and is read first from now on.
        manager->saveData = std::make_unique<SaveData>();
        ASSERT_TRUE(manager->loadSaveAtStart());
        EXPECT_EQ(manager->saveData->getSaveName(), c.nameRead ? c.nameRead : "local");
    }
}

TEST_F(SaveFilesTest, ADamagedSaveInfoFallsBackToItsBackupAndIsKeptAside) {
    manager->saveInfo->setAppData(0, 0, 1);
    manager->saveInfo->setAppData(1, 0, 12);
    manager->saveInfo->setUserIndexName(0, "Keeper");
    // The method is static and writes the record of the shared manager. It is called twice because
    // the first call makes vlsi.sav and only the second turns that file into the backup this test
    // falls back to.
    ASSERT_TRUE(AppManager::saveSaveDataInfo());
    ASSERT_TRUE(AppManager::saveSaveDataInfo());
    // A slot count that would drop the name: the text parses, but it is damaged.
    Json::Value root = parsed(fileText("vlsi.sav"));
    root["saveidcnt"] = 0;
    writeScrambled("vlsi.sav", Json::StyledWriter().write(root));
    const std::string damaged = dir.read("vlsi.sav");

    manager->saveInfo = std::make_unique<SaveInfoData>();
    ASSERT_TRUE(manager->loadSaveDataInfo());
    EXPECT_EQ(manager->saveInfo->getUserName(0), "Keeper");
    EXPECT_EQ(manager->saveInfo->getAppData(1, 0), 12.0f);
    // Noted before the next write, which has to put the damaged file under its own name and must
    // not let it push out the good backup.
    const std::string backup = dir.read("vlsi.sav.bak");
    ASSERT_TRUE(AppManager::saveSaveDataInfo());
    EXPECT_EQ(dir.read("vlsi.sav.damaged"), damaged);
    EXPECT_EQ(dir.read("vlsi.sav.bak"), backup);
}

TEST_F(SaveFilesTest, TheCounterStopsRisingFarBelowTheLimit) {
    struct Case {
        int64_t before, after;
    };
    // At kMaxSaveIdx - 1 the write makes the last step and the sync that follows stays at the
    // limit. A value already above the limit is neither raised, which would overflow at INT64_MAX,
    // nor pulled down to the limit.
    const Case cases[] = {
        {SaveData::kMaxSaveIdx - 1, SaveData::kMaxSaveIdx},
        {SaveData::kMaxSaveIdx, SaveData::kMaxSaveIdx},
        {INT64_MAX, INT64_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        manager->saveData->setSaveIdx(c.before);
        ASSERT_TRUE(manager->saveSaveData());
        EXPECT_EQ(counterIn("vlsave0.sav"), c.after);
        AppManager::syncSavedGameData();
        EXPECT_EQ(manager->saveData->getSaveIdx(), c.after);
    }
    // A cloud copy at the end of the range is taken over and written without wrapping.
    manager->saveData->setSaveIdx(10);
    // Taking over a delivered save normally raises the counter twice, once for the write and once
    // for the sync. At INT64_MAX both leave it as it is.
    ASSERT_TRUE(manager->checkSaveFileIdName("local", saveText("local", INT64_MAX)));
    EXPECT_EQ(counterIn("vlsave0.sav"), INT64_MAX);
    EXPECT_EQ(manager->saveData->getSaveIdx(), INT64_MAX);
}

TEST_F(SaveFilesTest, AFailedWriteIsReportedAndLeavesTheFileWhole) {
    ASSERT_TRUE(manager->saveSaveData());
    ASSERT_TRUE(AppManager::saveSaveDataInfo());
    const std::string before = dir.read("vlsave0.sav");
    const std::string infoBefore = dir.read("vlsi.sav");
    {
        // A save text is longer than 64 bytes, so it cannot be written while limit is in scope.
        // Writing straight into vlsave0.sav would leave it cut short; the old bytes have to
        // survive instead. The block ends the limit before the files are read again.
        engine_test::FileSizeLimit limit(64);
        EXPECT_FALSE(manager->saveSaveData());
        EXPECT_FALSE(AppManager::saveSaveDataInfo());
    }
    EXPECT_EQ(dir.read("vlsave0.sav"), before);
    EXPECT_EQ(dir.read("vlsi.sav"), infoBefore);
}

TEST_F(SaveFilesTest, TheSaveInfoFileRoundTripsWithItsBackup) {
    EXPECT_FALSE(manager->loadSaveDataInfo());
    // A failed load leaves the record usable: slot 0 still answers with the name "local".
    EXPECT_EQ(manager->saveInfo->getUserName(0), "local");
    manager->saveInfo->setAppData(0, 0, 1);
    manager->saveInfo->setAppData(1, 0, 12);
    manager->saveInfo->setUserIndexName(0, "Slot Zero");
    ASSERT_TRUE(AppManager::saveSaveDataInfo());
    EXPECT_EQ(dir.read("vlsi.sav"), scrambledCopy(manager->saveInfo->toJsonStr()));
    // Nothing changes between the two writes, so the backup holds the same values as the file that
    // is damaged next.
    ASSERT_TRUE(AppManager::saveSaveDataInfo());
    dir.write("vlsi.sav", "damaged");

    manager->saveInfo = std::make_unique<SaveInfoData>();
    ASSERT_TRUE(manager->loadSaveDataInfo());
    EXPECT_EQ(manager->saveInfo->getUserName(0), "Slot Zero");
    EXPECT_EQ(manager->saveInfo->getAppData(1, 0), 12.0f);
}

// --- the fresh save -------------------------------------------------------------------------

TEST_F(SaveFilesTest, AFreshSaveStartsTheGameAtItsFirstStage) {
    manager->saveInfo->setUserIndexName(0, "Slot Zero");
    // The old state is made visibly different first: a high counter, an open stage and counts of
    // 4. A reset that forgot one of them would fail below.
    manager->saveData->setSaveIdx(40);
    manager->saveData->setSingleStageLocked(0, 1, 3, 1);
    // This setting is kept in the settings store and not in the save, so replacing the save data
    // would not clear it. initSaveData has to do that itself, which getTutorLocalEnd(2) shows
    // further down.
    engine::SettingsStore::getInstance()->setBoolForKey("TTRLCND2", true);
    manager->myInfo->winCount = manager->myInfo->otherCount = manager->myInfo->loseCount = 4;
    manager->initSaveData();
    const SaveData& save = *manager->saveData;

    EXPECT_EQ(save.getSaveIdx(), 0);  // a new record: not written yet
    EXPECT_FALSE(exists("vlsave0.sav"));
    EXPECT_EQ(save.getSaveName(), "Slot Zero");
    EXPECT_FALSE(save.getSaveSvrNameOn());
    EXPECT_EQ(save.getAppData(0, 1), 30.0f);
    EXPECT_EQ(save.getAppData(0, 2), 8000.0f);
    EXPECT_EQ(save.getAppData(1, 1), 100.0f);
    EXPECT_EQ(save.getAppData(1, 2), 1.0f);
    for (int hero = 0; hero < 9; ++hero) EXPECT_EQ(save.getAppData(3, hero), hero == 5 ? 1.0f : 0.0f);
    for (int slot = 0; slot < 4; ++slot) EXPECT_EQ(save.getAppData(4, slot), -1.0f);
    // Entries 20 to 28 begin at 1. The upgrade of older versions sets the same ones, so new and
    // upgraded saves agree here.
    for (int entry = 0; entry < 29; ++entry) EXPECT_EQ(save.getAppData(12, entry), entry >= 20 ? 1.0f : 0.0f);
    EXPECT_EQ(save.getAppData(10, 0), 1.0f);
    EXPECT_EQ(save.getAppData(10, 1), 0.0f);
    EXPECT_FALSE(manager->getTutorLocalEnd(2));
    EXPECT_EQ(save.getAppData(8, 2), 0.0f);
    EXPECT_EQ(manager->myInfo->winCount, 0);
    EXPECT_EQ(manager->myInfo->otherCount, 0);
    EXPECT_EQ(manager->myInfo->loseCount, 0);

    int open = 0;
    for (int mode = 0; mode < 3; ++mode)
        for (int level = 0; level < 3; ++level)
            for (int stage = 0; stage < SaveData::stageCount(mode, level); ++stage) open += save.getSingleStageLocked(mode, level, stage);
    // In spite of the method's name, 1 stands for an open stage. A sum of 1 together with the next
    // check means that the first stage is the open one and that stage 3 of mode 0, level 1, opened
    // above, is closed again.
    EXPECT_EQ(open, 1);
    EXPECT_EQ(save.getSingleStageLocked(0, 0, 0), 1);
}

TEST_F(SaveFilesTest, VipTimeCountsFromTheAppClock) {
    manager->setSvrTimeMs(1000);
    manager->saveData->addVipEndTime(86400000);
    // The number given to the clock counts a thousandfold: 1000 becomes 1000000, and adding
    // 86400000 gives 87400000.
    EXPECT_EQ(manager->saveData->getVipEndTime(), 1000 * 1000 + 86400000);
}

// --- start-up: version migration and name reconciliation ------------------------------------

struct MigrationCase {
    // The number put into the file as file_version. The two fields after it are what the upgrade
    // from that version is expected to do.
    int version;
    bool endlessHardOpened;
    bool reviewTaken;
};

TEST_F(SaveFilesTest, OlderVersionsAreUpgradedAndWrittenBackAtOnce) {
    // A version 1 file goes through both upgrade steps, so cleared stages are carried over to mode
    // 1 and the review setting is taken into the save. A version 2 file skips those and gets just
    // the book entries, which are checked for both.
    for (const MigrationCase& c : {MigrationCase{1, true, true}, MigrationCase{2, false, false}}) {
        SCOPED_TRACE(c.version);
        // Needed in the second round: the save of the first one ends with counter 21 and would win
        // over the new file with 20.
        manager->saveData = std::make_unique<SaveData>();
        engine::SettingsStore::getInstance()->setBoolForKey("reviewclick", true);
        SaveData old;
        old.setSaveIdx(20);
        old.setSingleStageLocked(0, 2, 7, 1);
        old.setSingleStageCleared(0, 2, 7, 1);
        // Only a cleared stage opens its counterpart in mode 1, so stage 8 there has to stay
        // closed for both versions.
        old.setSingleStageLocked(0, 2, 8, 1);  // open, not cleared
        old.setAppData(2, 3, 1);               // tower kind 3 opened before the book existed
        old.setAppData(2, 4, 1);
        old.setAppData(12, 4, 1);              // already in the book, reward not taken
        Json::Value root = parsed(old.toJsonStr());
        // SaveData writes the current version into its text, so the older number is set in the
        // JSON afterwards.
        root["file_version"] = c.version;
        writeScrambled("vlsave0.sav", Json::StyledWriter().write(root));

        ASSERT_TRUE(manager->loadSaveAtStart());
        const SaveData& save = *manager->saveData;
        EXPECT_EQ(save.getFileVersion(), 3);
        EXPECT_EQ(save.getSingleStageLocked(1, 2, 7), c.endlessHardOpened ? 1 : 0);
        EXPECT_EQ(save.getSingleStageLocked(1, 2, 8), 0);
        EXPECT_EQ(save.getReviewClicked(), c.reviewTaken);
        EXPECT_EQ(save.getAppData(12, 3), 1.0f);
        // An entry that the upgrade adds is marked in group 13 too, so its reward counts as taken.
        // Entry 4 was in the book before and keeps its 0, which leaves its reward open.
        EXPECT_EQ(save.getAppData(13, 3), 1.0f);
        EXPECT_EQ(save.getAppData(13, 4), 0.0f);
        for (int entry = 20; entry <= 28; ++entry) EXPECT_EQ(save.getAppData(12, entry), 1.0f);
        // Written back: version 3, one write later.
        EXPECT_EQ(parsed(fileText("vlsave0.sav"))["file_version"].asInt(), 3);
        EXPECT_EQ(counterIn("vlsave0.sav"), 21);
    }
}

TEST_F(SaveFilesTest, ACurrentSaveIsNotMigratedAndADamagedCounterStillIsTheSave) {
    // Version 3: nothing to do, the file stays as it was.
    writeScrambled("vlsave0.sav", saveText("Current", 4, false));
    const std::string current = dir.read("vlsave0.sav");
    ASSERT_TRUE(manager->loadSaveAtStart());
    EXPECT_EQ(dir.read("vlsave0.sav"), current);

    // A counter no larger than the empty save's is damage, but the file is still the player's
    // progress: taken over, migrated and written back, the damaged file kept aside.
    for (int64_t counter : {0, -7}) {
        SCOPED_TRACE(counter);
        manager->saveData = std::make_unique<SaveData>();
        // A backup from earlier writes would be clean and would be read in place of the damaged
        // file. It would also spoil the last check, that no backup is made from damaged bytes.
        std::filesystem::remove(dir.path() + "vlsave0.sav.bak");
        Json::Value root = parsed(saveText("Zero", counter, false));
        root["file_version"] = 1;
        const std::string zero = scrambledCopy(Json::StyledWriter().write(root));
        dir.write("vlsave0.sav", zero);
        EXPECT_TRUE(manager->loadSaveAtStart());
        EXPECT_EQ(manager->saveData->getSaveName(), "Zero");
        EXPECT_EQ(manager->saveData->getAppData(0, 1), 123.0f);
        // Both rounds end at 1, so a negative counter is not counted on from: -7 would otherwise
        // have become -6.
        EXPECT_EQ(counterIn("vlsave0.sav"), 1);
        EXPECT_EQ(parsed(fileText("vlsave0.sav"))["file_version"].asInt(), 3);
        // There is one place for a damaged file. In the second round the bytes with -7 replace
        // those with 0, unlike the numbered .kept copies, which stay side by side.
        EXPECT_EQ(dir.read("vlsave0.sav.damaged"), zero);
        EXPECT_FALSE(exists("vlsave0.sav.bak"));  // the damaged file is no good copy
    }
}

TEST_F(SaveFilesTest, StartUpReadsTheSlotRecordFirstAndGuardsItsIndex) {
    for (float index : {1.0f, -3.0f, 5000.0f}) {
        SCOPED_TRACE(index);
        manager->saveData = std::make_unique<SaveData>();
        manager->saveInfo = std::make_unique<SaveInfoData>();
        SaveInfoData info;
        // Entry (0, 0) is the number of slots and (0, 1) the current one. With two slots, 1 is
        // valid, while -3 and 5000 lie outside and lead back to slot 0.
        info.setAppData(0, 0, 2);
        info.setAppData(0, 1, index);
        info.setUserIndexName(0, "zero");
        info.setUserIndexName(1, "one");
        // The record on the disk decides which save file is opened, so it has to be read before
        // any save. Both saves have counter 3, and so the name alone tells which file was used.
        writeScrambled("vlsi.sav", info.toJsonStr());
        writeScrambled("vlsave0.sav", saveText("zero", 3, false));
        writeScrambled("vlsave1.sav", saveText("one", 3, false));
        ASSERT_TRUE(manager->loadSaveAtStart());
        const int expected = index == 1.0f ? 1 : 0;
        EXPECT_EQ(manager->saveIndex, expected);
        EXPECT_EQ(manager->saveName, expected ? "one" : "zero");
        EXPECT_EQ(manager->saveData->getSaveName(), manager->saveName);
    }
}

TEST_F(SaveFilesTest, ANameFromTheServiceMatchesItsSlotIgnoringCase) {
    // No vlsi.sav is written here, so the record set in memory stays in force through
    // loadSaveAtStart.
    manager->saveInfo->setAppData(0, 0, 1);
    manager->saveInfo->setUserIndexName(0, "player");
    writeScrambled("vlsave0.sav", saveText("Player", 7));
    const std::string file = dir.read("vlsave0.sav");
    ASSERT_TRUE(manager->loadSaveAtStart());
    EXPECT_EQ(manager->saveData->getSaveName(), "Player");
    EXPECT_EQ(manager->saveData->getSaveIdx(), 7);
    // "Player" and "player" count as the same name. The save is in its right slot, so it is
    // neither kept aside nor written again.
    EXPECT_EQ(dir.read("vlsave0.sav"), file);
}

TEST_F(SaveFilesTest, ANameFromTheServiceTakesOverTheSlotSaveOfThatName) {
    manager->saveInfo->setAppData(0, 0, 3);
    manager->saveInfo->setUserIndexName(0, "me");
    writeScrambled("vlsave0.sav", saveText("Somebody", 7));
    // Slot 0 is called "me" but holds a save of "Somebody", so the other slots are searched for a
    // save of that name. The damaged slot 1 is passed over, and "ME" in slot 2 matches and wins
    // with counter 9 over 7.
    writeScrambled("vlsave1.sav", "damaged");
    writeScrambled("vlsave2.sav", saveText("ME", 9));
    const std::string replaced = dir.read("vlsave0.sav");
    ASSERT_TRUE(manager->loadSaveAtStart());
    EXPECT_EQ(manager->saveData->getSaveName(), "ME");
    EXPECT_EQ(manager->saveData->getSaveIdx(), 9);
    EXPECT_EQ(dir.read("vlsave0.sav.kept1"), replaced);

    // The counter rule still holds: an older save of that name is not taken.
    manager->saveData = std::make_unique<SaveData>();
    writeScrambled("vlsave0.sav", saveText("Somebody", 12));
    ASSERT_TRUE(manager->loadSaveAtStart());
    EXPECT_EQ(manager->saveData->getSaveName(), "Somebody");
    // Counter 12 beats the 9 in slot 2, so nothing is replaced and no second copy is made.
    EXPECT_FALSE(exists("vlsave0.sav.kept2"));
}

TEST_F(SaveFilesTest, WithNoSaveOfThatNameAFreshSaveReplacesTheKeptAsideOne) {
    manager->saveInfo->setAppData(0, 0, 1);
    manager->saveInfo->setUserIndexName(0, "me");
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        // Starting empty lets the file with counter 7 be read again, whatever counter the round
        // before left in memory.
        manager->saveData = std::make_unique<SaveData>();
        writeScrambled("vlsave0.sav", saveText("Somebody" + std::to_string(round), 7));
        const std::string replaced = dir.read("vlsave0.sav");
        ASSERT_TRUE(manager->loadSaveAtStart());
        EXPECT_EQ(manager->saveData->getSaveName(), "me");
        // The new save takes its name from the slot, with the flag off, so the next start does not
        // search for another save by name.
        EXPECT_FALSE(manager->saveData->getSaveSvrNameOn());
        EXPECT_EQ(manager->saveData->getAppData(0, 2), 8000.0f);
        EXPECT_EQ(parsed(fileText("vlsave0.sav"))["m_savename"].asString(), "me");
        // Each replaced save stays on the disk under a name of its own.
        EXPECT_EQ(dir.read("vlsave0.sav.kept" + std::to_string(round)), replaced);
    }
}

TEST_F(SaveFilesTest, ASaveThatCannotBeKeptAsideIsNotReplaced) {
    manager->saveInfo->setAppData(0, 0, 1);
    manager->saveInfo->setUserIndexName(0, "me");
    writeScrambled("vlsave0.sav", saveText("Somebody", 7));
    const std::string file = dir.read("vlsave0.sav");
    {
        // The copy vlsave0.sav.kept1 cannot be written under this limit. The exchange is then
        // given up, and loading still answers true because the save that was read remains in use.
        engine_test::FileSizeLimit limit(64);
        ASSERT_TRUE(manager->loadSaveAtStart());
    }
    EXPECT_EQ(manager->saveData->getSaveName(), "Somebody");
    EXPECT_EQ(dir.read("vlsave0.sav"), file);
}

// --- the cloud hand-off ---------------------------------------------------------------------

TEST_F(SaveFilesTest, SyncRaisesTheCounterAndSendsTheSaveWithoutWriting) {
    manager->saveData->setSaveIdx(4);
    AppManager::syncSavedGameData();
    EXPECT_EQ(manager->saveData->getSaveIdx(), 5);
    EXPECT_FALSE(exists("vlsave0.sav"));
    ASSERT_EQ(sent.size(), 1u);
    const Json::Value command = parsed(sent[0]);
    EXPECT_EQ(command["cmd"].asString(), "changejavadata");
    // The text sent already carries the raised counter 5, since it equals what the save gives
    // after the call.
    EXPECT_EQ(command["value"].asString(), manager->saveData->toJsonStr());

    // A change of progress: written, then synced, two counts up.
    ASSERT_TRUE(manager->saveSaveData());
    AppManager::syncSavedGameData();
    // The save stood at 5: the write made it 6 in memory and on the disk, and the sync made it 7
    // in memory alone. The file therefore stays one behind.
    EXPECT_EQ(manager->saveData->getSaveIdx(), 7);
    EXPECT_EQ(counterIn("vlsave0.sav"), 6);
}

TEST_F(SaveFilesTest, TheSaveFromTheJavaSideNamesTheSlotAndCountsByTheRule) {
    struct Case {
        int64_t delivered;
        const char* nameAfter;
    };
    for (const Case& c : {Case{30, "Cloud"}, Case{10, "Local"}}) {
        SCOPED_TRACE(c.delivered);
        sent.clear();
        manager->saveInfo->setAppData(0, 0, 1);  // one named slot
        manager->saveData = std::make_unique<SaveData>();
        manager->saveData->setSaveName("Local");
        manager->saveData->setSaveIdx(20);
        writeScrambled("vlsave0.sav", manager->saveData->toJsonStr());
        const std::string local = dir.read("vlsave0.sav");
        ASSERT_TRUE(manager->checkSaveFileIdName("gplayer", saveText("Cloud", c.delivered)));
        // Another player's save took the place of the local one, which stays on the disk.
        EXPECT_EQ(exists("vlsave0.sav.kept1"), c.delivered == 30);
        // Delivered counter 30 beats the local 20, so the local file is replaced and first kept
        // aside. With 10 the local save stays and there is nothing to keep.
        if (c.delivered == 30) {
            EXPECT_EQ(dir.read("vlsave0.sav.kept1"), local);
        }
        // Removed so that the second round can show that no copy was made.
        std::filesystem::remove(dir.path() + "vlsave0.sav.kept1");
        // The slot gets the given name in both rounds, even when the delivered save is refused.
        // The name inside the save is a separate value, "Cloud" or "Local".
        EXPECT_EQ(manager->saveName, "gplayer");
        EXPECT_EQ(manager->saveInfo->getUserName(0), "gplayer");
        SaveInfoData info;
        ASSERT_TRUE(info.setData(fileText("vlsi.sav")));
        EXPECT_EQ(info.getUserName(0), "gplayer");
        EXPECT_EQ(manager->saveData->getSaveName(), c.nameAfter);
        // The higher counter is the starting point. For 30 against 20 the file gets 31 and the
        // sync leaves 32 in memory; for 10 against 20 it is 21 and 22.
        const int64_t base = std::max<int64_t>(c.delivered, 20);
        EXPECT_EQ(counterIn("vlsave0.sav"), base + 1);
        EXPECT_EQ(manager->saveData->getSaveIdx(), base + 2);
        EXPECT_EQ(sent.size(), 1u);
    }
}

TEST_F(SaveFilesTest, AMissingJavaSideLeavesTheSaveAlone) {
    android::JavaHandlers::instance().clear();
    manager->saveData->setSaveIdx(1);
    AppManager::syncSavedGameData();
    // The counter goes up even though no handler took the message, and the call returns as usual.
    EXPECT_EQ(manager->saveData->getSaveIdx(), 2);
}

// --- the download list ----------------------------------------------------------------------

TEST_F(SaveFilesTest, TheDownloadListIsMaskedNamesWithATrailingComma) {
    ASSERT_TRUE(manager->addDownImgFiles("a.webp"));
    ASSERT_TRUE(manager->addDownImgFiles("b.webp"));
    const std::string list = dir.read("kdownlist.lst");
    const std::string plain = "a.webp,b.webp,";
    ASSERT_EQ(list.size(), plain.size());
    // The first plain character is known to be 'a', so XOR with the first byte of the file gives
    // the mask. The same mask has to fit the whole list, across the two calls that added to it,
    // which is what lets a name be appended without redoing the rest.
    const char mask = static_cast<char>(list[0] ^ 'a');
    EXPECT_NE(mask, 0);
    for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(static_cast<char>(list[i] ^ mask), plain[i]) << i;
}

TEST_F(SaveFilesTest, CheckingDeletesOnlyPlainDownloadedNames) {
    for (const char* name : {"a.webp", "b.png", "keep.png", "vlsave0.sav", "vlsi.sav"}) dir.write(name, "x");
    dir.write("sub/inner.png", "x");
    engine_test::TempDir outside;
    outside.write("outside.png", "x");
    // Names with a path part, a backslash or "..", the name of a save file and the empty name are
    // refused before they reach the list. Whatever is on the list is later deleted.
    for (const std::string& name : {std::string("../outside.png"), std::string("sub/inner.png"), std::string(".."),
                                   std::string("vlsave0.sav"), std::string(""), "a" + std::string("\\b")})
        EXPECT_FALSE(manager->addDownImgFiles(name)) << name;

    ASSERT_TRUE(manager->addDownImgFiles("a.webp"));
    ASSERT_TRUE(manager->addDownImgFiles("b.png"));
    // A list that was tampered with names files elsewhere too.
    const std::string masked = dir.read("kdownlist.lst");
    const char mask = static_cast<char>(masked[0] ^ 'a');
    // Both temporary directories need the same parent for this relative path to reach the file
    // outside. The path ends with a separator, so parent_path drops that and filename then gives
    // the directory's own name.
    std::string evil = "../" + std::filesystem::path(outside.path()).parent_path().filename().string() +
                       "/outside.png,sub/inner.png,..,vlsave0.sav,vlsi.sav,kdownlist.lst,,";
    // The added names get the same mask, so they read as ordinary entries. This shows that names
    // are checked again when the list is used, not just when they are added.
    for (char& c : evil) c ^= mask;
    dir.write("kdownlist.lst", masked + evil);

    // The two plain names are deleted and then the list itself; the other entries, the empty one
    // included, are passed over. keep.png was never listed, so it stays.
    manager->checkDownImgFiles();
    EXPECT_FALSE(exists("a.webp"));
    EXPECT_FALSE(exists("b.png"));
    EXPECT_FALSE(exists("kdownlist.lst"));
    for (const char* kept : {"keep.png", "vlsave0.sav", "vlsi.sav", "sub/inner.png"}) EXPECT_TRUE(exists(kept)) << kept;
    EXPECT_EQ(outside.read("outside.png"), "x");
    manager->checkDownImgFiles();  // no list: nothing
    manager->removeDownImgFiles();
    EXPECT_TRUE(exists("keep.png"));
}

}  // namespace
