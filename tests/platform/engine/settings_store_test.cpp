#include "platform/engine/settings_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/file_utils.h"
#include "tests/platform/engine/file_fixtures.h"

namespace engine {
namespace {

using engine_test::FileSizeLimit;
using engine_test::TempDir;

class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir_.path().empty());
        SettingsStore::destroyInstance();
        FileUtils::getInstance()->setWritablePath(dir_.path());
    }
    void TearDown() override {
        SettingsStore::destroyInstance();
        FileUtils::destroyInstance();
    }

    // What a new run of the app sees.
    static SettingsStore* restart() {
        SettingsStore::destroyInstance();
        return SettingsStore::getInstance();
    }

    TempDir dir_;
};

TEST_F(SettingsStoreTest, MissingKeysGiveTheCallersDefault) {
    SettingsStore* store = SettingsStore::getInstance();
    EXPECT_FALSE(store->getBoolForKey("snd_on"));
    EXPECT_TRUE(store->getBoolForKey("snd_on", true));
    EXPECT_EQ(store->getIntegerForKey("plcnt"), 0);
    EXPECT_EQ(store->getIntegerForKey("plcnt", 7), 7);
    EXPECT_FLOAT_EQ(store->getFloatForKey("f", 1.5f), 1.5f);
    EXPECT_DOUBLE_EQ(store->getDoubleForKey("d", -2.25), -2.25);
    EXPECT_EQ(store->getStringForKey("UUID"), "");
    EXPECT_EQ(store->getStringForKey("UUID", "none"), "none");
    EXPECT_FALSE(store->hasKey("UUID"));
}

TEST_F(SettingsStoreTest, SettingsSurviveARestart) {
    SettingsStore* store = SettingsStore::getInstance();
    store->setBoolForKey("music_on", false);
    store->setBoolForKey("snd_on", true);
    store->setIntegerForKey("plcnt", -12345);
    store->setFloatForKey("volume", 0.1f);
    store->setDoubleForKey("clock", 1712345678.125);
    store->setStringForKey("UUID", "a<b>&\"c\" 한글");
    store->setStringForKey("blank", "");
    store->setStringForKey("deleted", "x");
    store->deleteValueForKey("deleted");
    ASSERT_TRUE(store->flush());
    EXPECT_EQ(store->getFilePath(), dir_.path() + SettingsStore::kFileName);

    store = restart();
    EXPECT_FALSE(store->getBoolForKey("music_on", true));
    EXPECT_TRUE(store->getBoolForKey("snd_on"));
    EXPECT_EQ(store->getIntegerForKey("plcnt"), -12345);
    EXPECT_EQ(store->getFloatForKey("volume"), 0.1f);
    EXPECT_EQ(store->getDoubleForKey("clock"), 1712345678.125);
    EXPECT_EQ(store->getStringForKey("UUID"), "a<b>&\"c\" 한글");
    EXPECT_TRUE(store->hasKey("blank"));
    EXPECT_EQ(store->getStringForKey("blank", "default"), "");
    EXPECT_FALSE(store->hasKey("deleted"));
}

TEST_F(SettingsStoreTest, UnflushedChangesAreLostAtARestart) {
    SettingsStore* store = SettingsStore::getInstance();
    store->setIntegerForKey("kept", 1);
    ASSERT_TRUE(store->flush());
    store->setIntegerForKey("kept", 2);
    store->setIntegerForKey("lost", 3);
    store = restart();
    EXPECT_EQ(store->getIntegerForKey("kept"), 1);
    EXPECT_FALSE(store->hasKey("lost"));
}

TEST_F(SettingsStoreTest, ValuesConvertBetweenTypes) {
    SettingsStore* store = SettingsStore::getInstance();
    store->setStringForKey("count", "12");
    store->setIntegerForKey("flag", 1);
    store->setDoubleForKey("ratio", 2.75);
    EXPECT_EQ(store->getIntegerForKey("count"), 12);
    EXPECT_TRUE(store->getBoolForKey("flag"));
    EXPECT_EQ(store->getIntegerForKey("ratio"), 2);
    EXPECT_EQ(store->getStringForKey("ratio"), "2.75");
}

// Two flushes: the backup holds launch counter 3, the file counter 4, both with the device id.
void writeTwoGenerations(SettingsStore* store) {
    store->setStringForKey("UUID", "ABC-0123456789AB");
    store->setIntegerForKey("plcnt", 3);
    ASSERT_TRUE(store->flush());
    store->setIntegerForKey("plcnt", 4);
    ASSERT_TRUE(store->flush());
}

TEST_F(SettingsStoreTest, EachFlushKeepsTheReplacedFileAsTheBackup) {
    writeTwoGenerations(SettingsStore::getInstance());
    EXPECT_EQ(dir_.list(), (std::vector<std::string>{SettingsStore::kFileName, std::string(SettingsStore::kFileName) +
                                                                                     SettingsStore::kBackupSuffix}));
    SettingsStore* store = restart();
    EXPECT_EQ(store->origin(), SettingsStore::Origin::File);
    EXPECT_EQ(store->getIntegerForKey("plcnt"), 4);
    EXPECT_EQ(store->valuesInOtherCopies("plcnt"), std::vector<Value>{Value(3)});
}

TEST_F(SettingsStoreTest, DamagedFileIsReadFromTheBackupAndKeptAsideByTheNextFlush) {
    writeTwoGenerations(SettingsStore::getInstance());
    const std::string good = dir_.read(SettingsStore::kFileName);
    const std::string backupName = std::string(SettingsStore::kFileName) + SettingsStore::kBackupSuffix;
    const std::string damagedName = std::string(SettingsStore::kFileName) + SettingsStore::kDamagedSuffix;
    const std::string backup = dir_.read(backupName);

    struct Case {
        std::string name;
        std::optional<std::string> bytes;  // nullopt: deleted
    };
    std::vector<Case> cases = {
        {"deleted", std::nullopt},
        {"empty", ""},
        {"truncated", good.substr(0, good.size() / 2)},
        {"cut before the check line", good.substr(0, good.rfind("<!--"))  + "<!-- check"},
        {"garbage", "garbage \x01\x02"},
        {"an array", "<plist><array><true/></array></plist>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(dir_.path() + damagedName);
        dir_.write(backupName, backup);
        if (c.bytes)
            dir_.write(SettingsStore::kFileName, *c.bytes);
        else
            std::filesystem::remove(dir_.path() + SettingsStore::kFileName);

        SettingsStore* store = restart();
        EXPECT_EQ(store->getStringForKey("UUID"), "ABC-0123456789AB");
        EXPECT_EQ(store->origin(), SettingsStore::Origin::Backup);
        EXPECT_EQ(store->getIntegerForKey("plcnt"), 3);

        store->setIntegerForKey("plcnt", 5);
        ASSERT_TRUE(store->flush());
        EXPECT_EQ(dir_.read(backupName), backup) << "the good backup stays";
        if (c.bytes)
            EXPECT_EQ(dir_.read(damagedName), *c.bytes) << "the damaged file is kept";
        else
            EXPECT_FALSE(std::filesystem::exists(dir_.path() + damagedName));
        EXPECT_EQ(restart()->getIntegerForKey("plcnt"), 5);
    }

    // A flipped bit anywhere: never a damaged value. The file as written (a flip inside the
    // check line's marker leaves the rest intact) or else the backup.
    dir_.write(backupName, backup);
    for (size_t at = 0; at < good.size(); ++at) {
        for (const uint8_t bit : {0x01, 0x20}) {
            SCOPED_TRACE("bit flip at " + std::to_string(at));
            std::string flipped = good;
            flipped[at] = static_cast<char>(flipped[at] ^ bit);
            dir_.write(SettingsStore::kFileName, flipped);
            SettingsStore* store = restart();
            EXPECT_EQ(store->getStringForKey("UUID"), "ABC-0123456789AB");
            EXPECT_EQ(store->getIntegerForKey("plcnt"), store->origin() == SettingsStore::Origin::File ? 4 : 3);
        }
    }
}

TEST_F(SettingsStoreTest, WithoutABackupADamagedFileReadsAsEmptyAndItsValuesCanStillBeSalvaged) {
    SettingsStore* store = SettingsStore::getInstance();
    store->setStringForKey("UUID", "ABC-0123456789AB");
    store->setIntegerForKey("plcnt", 1);
    ASSERT_TRUE(store->flush());
    const std::string good = dir_.read(SettingsStore::kFileName);
    dir_.write(SettingsStore::kFileName, good.substr(0, good.find("plcnt")));

    store = restart();
    EXPECT_EQ(store->origin(), SettingsStore::Origin::Nothing);
    EXPECT_FALSE(store->hasKey("UUID"));
    EXPECT_EQ(store->valuesInOtherCopies("UUID"), std::vector<Value>{Value("ABC-0123456789AB")});
    EXPECT_TRUE(store->valuesInOtherCopies("plcnt").empty());

    // Kept aside by the flush, it can still be salvaged by a later run, even after the file
    // is found empty.
    store->setIntegerForKey("plcnt", 2);
    ASSERT_TRUE(store->flush());
    std::filesystem::remove(dir_.path() + std::string(SettingsStore::kFileName) + SettingsStore::kBackupSuffix);
    dir_.write(SettingsStore::kFileName, "");
    store = restart();
    store->setIntegerForKey("plcnt", 3);
    ASSERT_TRUE(store->flush());
    EXPECT_EQ(restart()->valuesInOtherCopies("UUID"), std::vector<Value>{Value("ABC-0123456789AB")});
}

TEST_F(SettingsStoreTest, OnlyAChangeIsWrittenAndABatchWritesOnce) {
    SettingsStore* store = SettingsStore::getInstance();
    store->setBoolForKey("snd_on", true);
    ASSERT_TRUE(store->flush());
    const uint64_t before = FileUtils::durableWriteCount();

    store->setBoolForKey("snd_on", true);
    EXPECT_TRUE(store->flush());
    store = restart();
    store->setBoolForKey("snd_on", true);
    EXPECT_TRUE(store->flush());
    EXPECT_EQ(FileUtils::durableWriteCount(), before) << "nothing changed";

    {
        SettingsStore::FlushBatch outer;
        store->setIntegerForKey("plcnt", 1);
        EXPECT_TRUE(store->flush());
        {
            SettingsStore::FlushBatch inner;
            store->setStringForKey("UUID", "ABC-0123456789AB");
            store->flush();
        }
        store->setIntegerForKey("snd_on", 0);  // another type is a change
        store->flush();
        EXPECT_EQ(FileUtils::durableWriteCount(), before);
        EXPECT_FALSE(restart()->hasKey("plcnt")) << "not written yet";
        store = SettingsStore::getInstance();
        store->setIntegerForKey("plcnt", 1);
        store->setStringForKey("UUID", "ABC-0123456789AB");
    }
    EXPECT_EQ(FileUtils::durableWriteCount(), before + 1);
    store = restart();
    EXPECT_EQ(store->getIntegerForKey("plcnt"), 1);
    EXPECT_EQ(store->getStringForKey("UUID"), "ABC-0123456789AB");

    store->deleteValueForKey("missing");
    store->flush();
    EXPECT_EQ(FileUtils::durableWriteCount(), before + 1);
    store->deleteValueForKey("plcnt");
    store->flush();
    EXPECT_EQ(FileUtils::durableWriteCount(), before + 2);
}

TEST_F(SettingsStoreTest, AFileWithoutACheckLineIsReadAsItParses) {
    dir_.write(SettingsStore::kFileName,
               "<plist><dict><key>UUID</key><string>ABC-0123456789AB</string><key>plcnt</key><integer>7</integer>"
               "</dict></plist>");
    SettingsStore* store = restart();
    EXPECT_EQ(store->origin(), SettingsStore::Origin::File);
    EXPECT_EQ(store->getIntegerForKey("plcnt"), 7);
}

TEST_F(SettingsStoreTest, LeftoverTempFileFromACrashIsIgnored) {
    SettingsStore* store = SettingsStore::getInstance();
    store->setIntegerForKey("plcnt", 4);
    ASSERT_TRUE(store->flush());
    // What a crash between writing and renaming leaves behind.
    dir_.write(std::string(".") + SettingsStore::kFileName + ".tmp-AbC123", "<plist><dict><key>plc");
    store = restart();
    EXPECT_EQ(store->getIntegerForKey("plcnt"), 4);
    store->setIntegerForKey("plcnt", 5);
    ASSERT_TRUE(store->flush());
    EXPECT_EQ(restart()->getIntegerForKey("plcnt"), 5);
}

TEST_F(SettingsStoreTest, FailedFlushKeepsThePreviousFileWhole) {
    SettingsStore* store = SettingsStore::getInstance();
    store->setStringForKey("UUID", "first");
    ASSERT_TRUE(store->flush());
    const std::string before = dir_.read(SettingsStore::kFileName);

    store->setStringForKey("UUID", std::string(8192, 'z'));
    {
        FileSizeLimit diskFull(256);  // the disk fills up while the new file is written
        EXPECT_FALSE(store->flush());
    }
    EXPECT_EQ(dir_.read(SettingsStore::kFileName), before);
    EXPECT_EQ(dir_.list(), std::vector<std::string>{SettingsStore::kFileName});
    EXPECT_EQ(restart()->getStringForKey("UUID"), "first");
}

TEST_F(SettingsStoreTest, FileIsReadFromTheWritableDirectoryInForceAtFirstAccess) {
    TempDir other;
    other.write(SettingsStore::kFileName, "<plist><dict><key>agree</key><true/></dict></plist>");
    SettingsStore* store = SettingsStore::getInstance();  // created, not read yet
    FileUtils::getInstance()->setWritablePath(other.path());
    EXPECT_TRUE(store->getBoolForKey("agree"));
    EXPECT_EQ(store->getFilePath(), other.path() + SettingsStore::kFileName);
}

}  // namespace
}  // namespace engine
