/*
 * Damages, deletes or half-writes the app's files and checks that the next launches bring back the
 * player's slot, progress and device id. The test process prepares the writable directory, each
 * launch runs the real app in a forked child, and the test process then reads the files back with
 * helpers of its own. A child's findings return only through its exit status, and what it changes
 * lasts only on the disk. The settings store is a single instance that a fork would copy, so it is
 * destroyed after the files are changed and before the next launch.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/app_manager.h"
#include "app/save_data.h"
#include "app/save_info_data.h"
#include "host/phone.h"
#include "platform/engine/file_utils.h"
#include "platform/engine/settings_store.h"
#include "tests/app/app_manager_fixture.h"
#include "tests/platform/engine/file_fixtures.h"

namespace host {
namespace {

constexpr const char* kSettings = engine::SettingsStore::kFileName;
// Main code 0 and sub code 2 address the one app data value used here as the progress marker. The
// values 4321 and 4322 are whole numbers that a float holds exactly, so the tests may compare them
// with ==.
constexpr int kProgressMain = 0;
constexpr int kProgressSub = 2;

using app_test::Checks;

// An empty file answers an empty string, and only a file that cannot be read answers nullopt.
std::optional<std::string> readFile(const std::string& path) {
    auto data = engine::FileUtils::readWholeFile(path);
    if (!data) return std::nullopt;
    return std::string(data->begin(), data->end());
}

// The progress marker of a save file; nullopt when it does not read.
std::optional<float> savedProgress(const std::string& path) {
    std::optional<std::string> bytes = readFile(path);
    if (!bytes) return std::nullopt;
    // Decodes in place, on this function's own copy of the bytes; the file is not changed.
    AppManager::decBytes(bytes->data(), bytes->size());
    SaveData save;
    if (!save.setData(*bytes)) return std::nullopt;
    return save.getAppData(kProgressMain, kProgressSub);
}

// The slot-0 name of the save-info file; nullopt when it does not read.
std::optional<std::string> slotName(const std::string& path) {
    std::optional<std::string> bytes = readFile(path);
    if (!bytes) return std::nullopt;
    AppManager::decBytes(bytes->data(), bytes->size());
    SaveInfoData info;
    if (!info.setData(*bytes)) return std::nullopt;
    return info.getUserName(0);
}

// The device id as the file (or else its backup) holds it, read as plain property lists.
std::string storedDeviceId(const std::string& dir) {
    // The settings file comes first and its backup second. A UUID of another type, such as the
    // integer 7 in one of the cases below, is passed over. When neither file has a text id the
    // answer is empty.
    for (const std::string& name : {std::string(kSettings), std::string(kSettings) + ".bak"}) {
        const engine::ValueMap values = engine::FileUtils::getInstance()->getValueMapFromFile(dir + name);
        auto it = values.find("UUID");
        if (it != values.end() && it->second.getType() == engine::Value::Type::String) return it->second.asString();
    }
    return "";
}

// Sixteen characters with a dash at index 3, as in ABC-0123456789AB. The size is tested first, so
// the index is in range.
bool isDeviceIdText(const std::string& id) { return id.size() == 16 && id[3] == '-'; }

void copyFiles(const std::string& from, const std::string& to) {
    // Clears the target first, so that files a launch added in the case before do not leak into
    // the next one. The target path must end in a slash, because file names are appended to it
    // directly.
    std::filesystem::remove_all(to);
    std::filesystem::create_directories(to);
    for (const auto& entry : std::filesystem::directory_iterator(from))
        std::filesystem::copy(entry.path(), to + entry.path().filename().string());
}

// Runs `body` in a forked child and answers how it ended (waitpid's status). Forked rather than
// a death test, which would run the test again in a new process with directories of its own:
// the launches must share this writable directory.
template <typename Body>
int inChildProcess(Body body) {
    // Output still buffered here would be copied by the fork and could be printed twice.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        Checks checks;
        body(checks);
        // The last step of the child: its result has to leave as the exit status, because the test
        // process never sees the child's copy of the checks.
        checks.finish();
    }
    int status = 0;
    // A failed fork or wait answers -1, which exitedCleanly does not take for a normal exit.
    if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
    return status;
}

bool exitedCleanly(int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

// Each launch runs the app on the build's packed content in a process of its own, as on a
// phone (the application manager is made once a process), all on one writable directory.
struct LaunchRecoveryTest : ::testing::Test {
    void SetUp() override {
        // Set once in the test process and inherited by each forked launch: the reported lines are
        // dropped, the packed content is the resource root, and the writable directory is this
        // test's own.
        setReportSink([](const std::string&) {});
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->setDefaultResourceRootPath(GRENDMOOR_CONTENT_DIR);
        files->setSearchPaths({});
        files->setWritablePath(writable.path());
        // Comes after the writable path is set, so a store left from before is not used with the
        // new directory.
        engine::SettingsStore::destroyInstance();
    }
    void TearDown() override {
        engine::SettingsStore::destroyInstance();
        setReportSink(nullptr);
    }

    // One launch: the phone starts the app (a real bring-up), `body` sees the manager after the
    // first frame, and the app is shut down.
    template <typename Body>
    void launch(Body body) {
        // The body runs in the child. Variables of the test that it changes keep their old values
        // in the test process, so it must report through the checks or through files.
        const int status = inChildProcess([&body](Checks& checks) {
            Phone phone;
            phone.start();
            AppManager* manager = AppManager::sharedAppManager();
            // Leaves before the body, which is given a reference and needs a manager.
            if (!manager) return checks.expect(false, "no manager");
            body(*manager, checks);
            phone.shutdown();
        });
        EXPECT_TRUE(exitedCleanly(status)) << "the launch failed its checks (see above)";
    }
    void plainLaunch() {
        launch([](AppManager&, Checks&) {});
    }

    // Two launches of a player of the game service: the slot and the save carry the player's
    // name, the progress marker is set and a sound setting changed.
    void playerWithProgress(float progress) {
        // The first launch creates the files, and the second finds them and turns the slot into
        // the player's.
        plainLaunch();
        launch([progress](AppManager& manager, Checks& checks) {
            // The name is set in the manager, in the slot record and in the save, and the later
            // launches compare them. The slot record and the save are written by separate calls,
            // and both must succeed.
            manager.saveName = "Hero";
            manager.saveInfo->setUserIndexName(0, "Hero");
            manager.saveData->setSaveName("Hero");
            manager.saveData->setSaveSvrNameOn(true);
            manager.saveData->setAppData(kProgressMain, kProgressSub, progress);
            checks.expect(AppManager::saveSaveDataInfo() && manager.saveSaveData(), "progress saved");
        });
    }

    std::string path(const std::string& name) const { return writable.path() + name; }

    engine_test::TempDir writable;
};

// --- a lost settings store ----------------------------------------------------------------

TEST_F(LaunchRecoveryTest, DamagedSettingsStoreKeepsTheDeviceIdAndTheProgressOverThreeLaunches) {
    playerWithProgress(4321.0f);
    const std::string deviceId = storedDeviceId(writable.path());
    ASSERT_TRUE(isDeviceIdText(deviceId)) << deviceId;
    const std::string good = writable.read(kSettings);
    // The cases below compute offsets from where the id is found, so it must be in the text.
    ASSERT_NE(good.find(deviceId), std::string::npos);
    engine_test::TempDir baseline;
    copyFiles(writable.path(), baseline.path());

    // Changes a single bit. A digit from 0 to 7 turns into another digit, for example '2' (0x32)
    // into '6' (0x36), so the list can still be well formed while its content is wrong.
    const auto flipped = [&good](size_t at) {
        std::string bytes = good;
        bytes[at] = static_cast<char>(bytes[at] ^ 0x04);
        return bytes;
    };
    // A well-formed list whose three values have types other than the expected ones, so parsing
    // alone does not reveal the problem.
    const std::string legacyWrongTypes =
        "<plist version=\"1.0\"><dict><key>UUID</key><integer>7</integer><key>plcnt</key><string>many</string>"
        "<key>snd_on</key><string>yes</string></dict></plist>";
    const struct {
        const char* name;
        std::optional<std::string> bytes;  // nullopt: deleted
        bool backupLost;
    } cases[] = {
        {"deleted", std::nullopt, false},
        {"empty", "", false},
        {"truncated", good.substr(0, good.size() / 2), false},
        {"bit flip in the device id", flipped(good.find(deviceId) + 5), false},
        {"bit flip in the launch counter", flipped(good.find("<integer>", good.find("plcnt")) + 9), false},
        {"bit flip in a tag", flipped(good.find("<dict>") + 2), false},
        {"bit flip in the check line", flipped(good.size() - 8), false},
        {"wrong types", legacyWrongTypes, false},
        {"store and backup deleted", std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same undamaged files, whatever the case before left behind.
        copyFiles(baseline.path(), writable.path());
        if (c.bytes)
            writable.write(kSettings, *c.bytes);
        else
            std::filesystem::remove(path(kSettings));
        if (c.backupLost) std::filesystem::remove(path(std::string(kSettings) + ".bak"));
        engine::SettingsStore::destroyInstance();

        // The first launch after the damage only starts and stops, so the next one sees what the
        // recovery put on the disk, not what it held in memory.
        plainLaunch();
        launch([](AppManager& manager, Checks& checks) {
            checks.expect(manager.saveName == "Hero", "the player's slot: " + manager.saveName);
            checks.expect(manager.saveData->getAppData(kProgressMain, kProgressSub) == 4321.0f, "the player's save");
            // A new value, so that the third launch proves that writes made after the recovery
            // last, and not merely that the old save can still be read.
            manager.saveData->setAppData(kProgressMain, kProgressSub, 4322.0f);
            checks.expect(manager.saveSaveData(), "saved");
            manager.setSoundOn(false);
            // A lower bound, because the cases may recover different counts. Even a counter that
            // started again from 0 reaches 2 at this second launch and 3 at the next.
            checks.expect(manager.getPlayCnt() >= 2, "a returning player");
        });
        const std::string idAfterWrites = storedDeviceId(writable.path());
        launch([](AppManager& manager, Checks& checks) {
            checks.expect(manager.saveName == "Hero" && manager.saveData->getSaveName() == "Hero", "still the player");
            checks.expect(manager.saveData->getAppData(kProgressMain, kProgressSub) == 4322.0f, "progress kept");
            checks.expect(!manager.getSoundOn(), "the setting of the launch before");
            checks.expect(manager.getPlayCnt() >= 3, "counted on");
        });

        // With both files gone the old id is not demanded, only a well-formed one. The check below
        // still requires that it no longer changes from launch to launch.
        if (c.backupLost)
            EXPECT_TRUE(isDeviceIdText(idAfterWrites)) << idAfterWrites;
        else
            EXPECT_EQ(idAfterWrites, deviceId);
        EXPECT_EQ(storedDeviceId(writable.path()), idAfterWrites);
        EXPECT_EQ(slotName(path("vlsi.sav")), std::optional<std::string>("Hero"));
        EXPECT_EQ(savedProgress(path("vlsave0.sav")), std::optional<float>(4322.0f));
        // An unreadable store file is still there, byte for byte, under some name.
        if (c.bytes && !c.bytes->empty() && *c.bytes != legacyWrongTypes) {
            // Searches by content, since the name under which the damaged file is kept is not
            // fixed here. The deleted and empty cases have nothing to keep, and the list with
            // wrong types is left out of this check.
            bool kept = false;
            for (const auto& entry : std::filesystem::directory_iterator(writable.path()))
                kept = kept || readFile(entry.path().string()) == c.bytes;
            EXPECT_TRUE(kept) << "the damaged store was destroyed";
        }
    }
}

TEST_F(LaunchRecoveryTest, LostSettingsAndSlotRecordAreRebuiltFromTheSaveFiles) {
    playerWithProgress(4321.0f);
    engine_test::TempDir baseline;
    copyFiles(writable.path(), baseline.path());
    // "keep" is a mark for the loop below, not file content: it leaves the slot record and its
    // backup alone. Any other text replaces the record.
    const struct {
        const char* name;
        bool settingsLost;
        std::optional<std::string> slotRecord;  // nullopt: deleted (and its backup)
    } cases[] = {
        {"settings lost", true, "keep"},
        {"slot record lost", false, std::nullopt},
        {"slot record damaged", false, "not a record"},
        {"both lost", true, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        copyFiles(baseline.path(), writable.path());
        if (c.settingsLost) {
            std::filesystem::remove(path(kSettings));
            std::filesystem::remove(path(std::string(kSettings) + ".bak"));
        }
        if (!c.slotRecord || *c.slotRecord != "keep") {
            // The backup goes in the damaged case too, so the slot cannot simply be restored from
            // it and has to come from the save.
            std::filesystem::remove(path("vlsi.sav.bak"));
            if (c.slotRecord)
                writable.write("vlsi.sav", *c.slotRecord);
            else
                std::filesystem::remove(path("vlsi.sav"));
        }
        engine::SettingsStore::destroyInstance();
        launch([](AppManager& manager, Checks& checks) {
            // Checked in the first launch after the loss. Where the settings were deleted, a
            // counter begun again at 0 would give 1 and fail, so the save files must mark the
            // player as a returning one.
            checks.expect(manager.getPlayCnt() >= 2, "not a first launch: " + std::to_string(manager.getPlayCnt()));
            checks.expect(manager.saveIndex == 0 && manager.saveName == "Hero", "the slot: " + manager.saveName);
            checks.expect(manager.saveData->getAppData(kProgressMain, kProgressSub) == 4321.0f, "the save in use");
            // Only the form is checked, because two of the cases remove both files that hold the
            // id.
            checks.expect(isDeviceIdText(manager.getUUID()), "a device id");
        });
        EXPECT_EQ(slotName(path("vlsi.sav")), std::optional<std::string>("Hero"));
        // The save itself is undamaged in these cases, so rebuilding the records around it must
        // not leave a file with .kept in its name.
        for (const auto& entry : std::filesystem::directory_iterator(writable.path()))
            EXPECT_EQ(entry.path().filename().string().find(".kept"), std::string::npos) << "no save was put aside";
    }
}

// --- a killed first launch ----------------------------------------------------------------

int g_writesBeforeKill = 0;

void killAfterEnoughWrites(const std::string&) {
    // Counts down before comparing: with 3 the third write kills. SIGKILL cannot be caught, so
    // nothing is unwound or flushed, as when the phone ends the app.
    if (--g_writesBeforeKill == 0) std::raise(SIGKILL);
}

TEST_F(LaunchRecoveryTest, AFirstLaunchKilledAfterAnyWriteIsCompletedByTheNextLaunch) {
    // Past the last write of the first launch too: the kill then lands after the launch.
    for (int writes = 1; writes <= 6; ++writes) {
        SCOPED_TRACE("killed after write " + std::to_string(writes));
        // Each round has to be a real first launch, so nothing of the round before may remain.
        for (const auto& entry : std::filesystem::directory_iterator(writable.path()))
            std::filesystem::remove_all(entry.path());
        engine::SettingsStore::destroyInstance();
        const int status = inChildProcess([writes](Checks&) {
            // The count and the hook are set inside the child, so the test process and the later
            // launches run without them.
            g_writesBeforeKill = writes;
            engine::FileUtils::setDurableWriteHook(&killAfterEnoughWrites);
            Phone phone;
            phone.start();
            // Reached when the start made fewer writes than asked for. The child then still ends
            // by SIGKILL, so the check below holds for each count.
            std::raise(SIGKILL);
        });
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        // Empty when the kill came before an id was on the disk; the next launch may then make a
        // new one. An id already written must be kept.
        const std::string idAtKill = storedDeviceId(writable.path());

        plainLaunch();
        const std::string id = storedDeviceId(writable.path());
        EXPECT_TRUE(isDeviceIdText(id)) << id;
        if (!idAtKill.empty()) {
            EXPECT_EQ(id, idAtKill);
        }
        EXPECT_EQ(slotName(path("vlsi.sav")), std::optional<std::string>("local"));
        EXPECT_TRUE(savedProgress(path("vlsave0.sav")).has_value());

        launch([id](AppManager& manager, Checks& checks) {
            checks.expect(manager.getUUID() == id, "the same id");
            // The killed launch may not have been counted, but the one that completed it and this
            // one are, which gives at least 2.
            checks.expect(manager.getPlayCnt() >= 2, "counted");
            checks.expect(manager.saveName == "local", "slot 0");
        });
    }
}

// --- housekeeping -----------------------------------------------------------------------------

TEST_F(LaunchRecoveryTest, LaunchRemovesStaleTempFilesAndTheCounterStopsAtTheLargestInt) {
    engine::SettingsStore* settings = engine::SettingsStore::getInstance();
    // One more would overflow an int, so the launch has to leave the counter where it is.
    settings->setIntegerForKey("plcnt", INT_MAX);
    settings->setStringForKey("UUID", "ABC-0123456789AB");
    ASSERT_TRUE(settings->flush());
    // Drops the test's store after the flush, so the launch takes both values from the file.
    engine::SettingsStore::destroyInstance();
    // One leftover for each of the three files the app keeps, named with a leading dot and a .tmp-
    // ending as if a write had been cut short.
    for (const char* name : {".settings.plist.tmp-AbC123", ".vlsave0.sav.tmp-x1Y2z3", ".vlsi.sav.tmp-000000"})
        writable.write(name, "half a file");
    launch([](AppManager& manager, Checks& checks) {
        checks.expect(manager.getPlayCnt() == INT_MAX, "counter " + std::to_string(manager.getPlayCnt()));
        checks.expect(manager.getUUID() == "ABC-0123456789AB", "identity kept");
    });
    for (const auto& entry : std::filesystem::directory_iterator(writable.path()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
    // Read from the disk after the shutdown, since the check inside the launch saw only the
    // running app's value. A missing key makes at() throw and fails the test.
    EXPECT_EQ(engine::FileUtils::getInstance()->getValueMapFromFile(path(kSettings)).at("plcnt").asInt(), INT_MAX);
}

}  // namespace
}  // namespace host
