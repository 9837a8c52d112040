// Damaged save files over three real launches: each launch is a process of its own (the
// application manager is made once a process) on the same writable directory, as on a phone.

#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/writer.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/save_data.h"
#include "app/save_file_reader.h"
#include "app/save_info_data.h"
#include "host/host_run.h"
#include "host/phone.h"
#include "kit/scramble.h"
#include "tests/platform/engine/file_fixtures.h"

namespace host {
namespace {

// A launch that only shows the first screens, and one in which the game service hands over the
// player's name, which writes the save-info file and the save.
constexpr const char* kPlainLaunch = "wait 0.2\n";
constexpr const char* kWritingLaunch =
    "message {\"cmd\": \"onsetdata\", \"ret_code\": \"0\", \"rmsg\": "
    "\"{\\\"setdatacom\\\": \\\"checksavedata\\\", \\\"loginname\\\": \\\"Keeper\\\", \\\"value\\\": \\\"\\\"}\"}\n"
    "wait 0.2\n";

// Runs the host once in a child process; answers its exit code.
int launch(const std::string& writable, const std::string& script) {
    engine_test::TempDir scratch;
    const std::string scriptPath = scratch.write("run.script", script);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        setReportSink([](const std::string&) {});
        std::ofstream out("/dev/null"), errors("/dev/null");
        HostOptions options;
        options.contentDir = GRENDMOOR_CONTENT_DIR;
        options.writableDir = writable;
        options.clock = "2026-03-01 09:00:00";
        options.scriptPath = scriptPath;
        options.seconds = 0.2f;
        std::_Exit(runHost(options, out, errors));
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Json::Value parsed(const std::string& text) {
    Json::Value root;
    Json::Reader().parse(text, root, false);
    return root;
}
std::string styled(const Json::Value& root) { return Json::StyledWriter().write(root); }

// The player's progress; every marker checked at the end.
std::string goodSave(int64_t counter) {
    SaveData save;
    save.setFileVersion(SaveData::kFileVersion);
    save.setSaveName("Keeper");
    save.setSaveIdx(counter);
    save.setWin(7);
    save.setAppData(0, 2, 4321);
    save.setSingleStageStarPoint(0, 0, 3, 3);
    save.setSingleStageLocked(0, 0, 4, 1);
    return save.toJsonStr();
}

std::string goodSaveInfo() {
    SaveInfoData info;
    info.setAppData(0, 0, 1);
    info.setAppData(1, 0, 12);
    info.setUserIndexName(0, "Keeper");
    return info.toJsonStr();
}

std::string withMember(const std::string& text, const char* key, const Json::Value& value) {
    Json::Value root = parsed(text);
    if (value.isNull())
        root.removeMember(key);
    else
        root[key] = value;
    return styled(root);
}

std::string flipBit(std::string text, size_t at, int bit) {
    text[at] = static_cast<char>(text[at] ^ (1 << bit));
    return text;
}

struct LaunchCase {
    const char* what;
    const char* file;                  // the damaged file: "vlsave0.sav" or "vlsi.sav"
    std::string damaged;               // its plain text
    std::optional<std::string> backup; // its backup's plain text; nullopt: none
};

struct SaveLaunch : ::testing::Test {
    // The settings of a device that has launched before, so every case is a later launch.
    static void SetUpTestSuite() {
        engine_test::TempDir first;
        ASSERT_EQ(launch(first.path(), kPlainLaunch), 0);
        settings() = first.read("settings.plist");
        ASSERT_FALSE(settings().empty());
    }
    static std::string& settings() {
        static std::string bytes;
        return bytes;
    }
};

TEST_F(SaveLaunch, DamagedFilesNeverCostTheProgressOfTheGoodCopyNorTheirOwnBytes) {
    const std::string save = goodSave(40);
    const std::string previous = goodSave(39);
    const std::string info = goodSaveInfo();
    Json::Value shortList = parsed(save);
    Json::Value removed;
    shortList["appdatalist"].removeIndex(7, &removed);
    shortList["appdatacnt"] = shortList["appdatalist"].size();
    const std::string twoBad = withMember(withMember(previous, "m_lose", "x"), "attcnt", 1e40);

    const LaunchCase cases[] = {
        {"truncated", "vlsave0.sav", save.substr(0, save.size() / 3), previous},
        {"a bit flip that breaks the text", "vlsave0.sav", flipBit(save, 0, 2), previous},
        {"a bit flip in the counter's name", "vlsave0.sav", [&] {
             std::string text = save;
             text[text.find("m_saveIdx") + 2] ^= 0x20;
             return text;
         }(), previous},
        {"a wrong type", "vlsave0.sav", withMember(save, "m_win", "seven"), previous},
        {"a huge number", "vlsave0.sav", withMember(save, "vipendtime", 1e300), previous},
        {"a counter of 0", "vlsave0.sav", withMember(save, "m_saveIdx", 0), previous},
        {"the service flag out of 0-1", "vlsave0.sav", withMember(save, "m_savenameon", 5), previous},
        {"a bad list count", "vlsave0.sav", withMember(save, "levelStageDataListCnt", 3), previous},
        {"a list of the wrong length", "vlsave0.sav", styled(shortList), previous},
        {"the counter missing, no backup", "vlsave0.sav", withMember(save, "m_saveIdx", Json::Value()), std::nullopt},
        {"the counter at the 64-bit end, no backup", "vlsave0.sav",
         withMember(save, "m_saveIdx", Json::Int64(INT64_MAX)), std::nullopt},
        {"a wrong type, the backup worse", "vlsave0.sav", withMember(save, "m_draw", "x"), twoBad},
        {"save info truncated", "vlsi.sav", info.substr(0, info.size() - 20), info},
        {"save info slot count dropping the name", "vlsi.sav", withMember(info, "saveidcnt", 0), info},
        {"save info code of a wrong type", "vlsi.sav", [&] {
             Json::Value root = parsed(info);
             root["appdatalist"][2]["value"] = "x";
             return styled(root);
         }(), info},
    };
    for (const LaunchCase& c : cases) {
        SCOPED_TRACE(c.what);
        engine_test::TempDir dir;
        dir.write("settings.plist", settings());
        dir.write("vlsave0.sav", scrambledCopy(save));
        dir.write("vlsi.sav", scrambledCopy(info));
        const std::string damagedBytes = scrambledCopy(c.damaged);
        dir.write(c.file, damagedBytes);
        if (c.backup) dir.write(std::string(c.file) + ".bak", scrambledCopy(*c.backup));

        for (const char* script : {kPlainLaunch, kWritingLaunch, kPlainLaunch}) ASSERT_EQ(launch(dir.path(), script), 0);

        // The progress markers of the good copy are in the save the game goes on from.
        const std::optional<std::string> saveText = readableSaveText(dir.read("vlsave0.sav"));
        ASSERT_TRUE(saveText);
        SaveData loaded;
        ASSERT_TRUE(loaded.replaceWith(*saveText));
        EXPECT_EQ(loaded.getSaveName(), "Keeper");
        EXPECT_EQ(loaded.getWin(), 7);
        EXPECT_EQ(loaded.getAppData(0, 2), 4321.0f);
        EXPECT_EQ(loaded.getSingleStageStarPoint(0, 0, 3), 3);
        EXPECT_EQ(loaded.getSingleStageLocked(0, 0, 4), 1);
        EXPECT_GE(loaded.getSaveIdx(), 1);
        const std::optional<std::string> infoText = readableSaveText(dir.read("vlsi.sav"));
        ASSERT_TRUE(infoText);
        SaveInfoData slots;
        ASSERT_TRUE(slots.setData(*infoText));
        EXPECT_EQ(slots.getUserName(0), "Keeper");
        EXPECT_EQ(slots.getAppData(1, 0), 12.0f);

        // The damaged bytes are still on the disk, under some name.
        bool kept = false;
        for (const std::string& name : dir.list()) kept = kept || dir.read(name) == damagedBytes;
        EXPECT_TRUE(kept);
    }
}

}  // namespace
}  // namespace host
