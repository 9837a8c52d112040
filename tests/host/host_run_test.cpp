#include "host/host_run.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "host/phone.h"
#include "platform/engine/file_utils.h"
#include "tests/platform/engine/file_fixtures.h"

namespace host {
namespace {

// Runs the host on the build's packed content in a child process, as each launch on a phone
// is a process of its own (the application manager is made once a process). Keeps the lines
// it reports without their time stamps.
struct HostRun : ::testing::Test {
    int run(const std::string& script, const std::string& language = "en") {
        lines.clear();
        const std::string scriptPath = scratch.write("run.script", script);
        const std::string linesPath = scratch.path() + "lines.txt";
        const std::string outPath = scratch.path() + "out.txt";
        const std::string errorsPath = scratch.path() + "errors.txt";
        std::fflush(nullptr);
        const pid_t child = ::fork();
        if (child == 0) {
            std::ofstream linesFile(linesPath), outFile(outPath), errorsFile(errorsPath);
            setReportSink([&](const std::string& line) { linesFile << line.substr(line.find(']') + 2) << "\n"; });
            HostOptions options;
            options.contentDir = GRENDMOOR_CONTENT_DIR;
            options.writableDir = writable.path();
            options.language = language;
            options.clock = "2026-03-01 09:00:00";
            options.scriptPath = scriptPath;
            options.seconds = 0.5f;
            const int code = runHost(options, outFile, errorsFile);
            linesFile.close();
            outFile.close();
            errorsFile.close();
            std::_Exit(code);
        }
        int status = 0;
        if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
        std::ifstream linesFile(linesPath);
        for (std::string line; std::getline(linesFile, line);) lines.push_back(line);
        out.str(readText(outPath));
        errors.str(readText(errorsPath));
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    static std::string readText(const std::string& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool saw(const std::string& text) const { return std::find(lines.begin(), lines.end(), text) != lines.end(); }
    bool sawStarting(const std::string& text) const {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(text, 0) == 0; });
    }
    // Position of the first line that begins with `text`; lines.size() when none does.
    size_t indexOf(const std::string& text) const {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].rfind(text, 0) == 0) return i;
        return lines.size();
    }
    int launchCount() const {
        const engine::ValueMap settings =
            engine::FileUtils::getInstance()->getValueMapFromFile(writable.path() + "settings.plist");
        const auto count = settings.find("plcnt");
        return count == settings.end() ? 0 : count->second.asInt();
    }

    engine_test::TempDir writable;
    engine_test::TempDir scratch;
    std::vector<std::string> lines;
    std::ostringstream out, errors;
};

TEST_F(HostRun, TheFirstLaunchWritesAFreshSaveAndTheSecondContinuesIt) {
    ASSERT_EQ(run("wait 0.5\n"), 0) << errors.str();
    EXPECT_TRUE(saw("scene Scene(Logo)"));
    EXPECT_TRUE(sawStarting("file written vlsave0.sav"));
    EXPECT_TRUE(sawStarting("file written vlsi.sav"));
    EXPECT_TRUE(sawStarting("java com/velotan/util/JniMethods.getLanguage()"));
    EXPECT_EQ(launchCount(), 1);
    const auto firstSave = std::filesystem::last_write_time(writable.path() + "vlsave0.sav");

    ASSERT_EQ(run("wait 0.5\n"), 0) << errors.str();
    EXPECT_TRUE(saw("scene Scene(Logo)"));
    EXPECT_EQ(launchCount(), 2);
    // The saved game was read, not replaced by a fresh one.
    EXPECT_FALSE(sawStarting("file written vlsave0.sav"));
    EXPECT_EQ(std::filesystem::last_write_time(writable.path() + "vlsave0.sav"), firstSave);
}

TEST_F(HostRun, BackgroundPausesTheSoundAndForegroundResumesTheMusicOnce) {
    ASSERT_EQ(run("wait 0.2\nbackground\nwait 1\nforeground\nwait 0.2\nkey back\ntree\n"), 0) << errors.str();
    const size_t background = indexOf("background");
    const size_t foreground = indexOf("foreground");
    ASSERT_LT(background, foreground);
    EXPECT_LT(indexOf("sound pauseBackgroundMusic"), foreground);
    EXPECT_LT(indexOf("sound pauseAllEffects"), foreground);
    const size_t resumed = indexOf("sound resumeBackgroundMusic");
    EXPECT_GT(resumed, foreground);
    EXPECT_LT(resumed, lines.size());
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.rfind("sound resumeBackgroundMusic", 0) == 0; }),
              1);
    EXPECT_TRUE(saw("key back"));
    EXPECT_NE(out.str().find("Scene pos=(0,0)"), std::string::npos) << out.str();
    EXPECT_EQ(lines.back(), "library unloaded");
}

TEST_F(HostRun, AKoreanPhoneStartsOnTheAgreementScreen) {
    ASSERT_EQ(run("wait 0.2\n", "ko"), 0) << errors.str();
    EXPECT_TRUE(saw("scene Scene(AgreeScene)"));
    EXPECT_FALSE(saw("scene Scene(Logo)"));
}

TEST_F(HostRun, ABattleLineOpensTheBattleScreenAndATapOnANameNotShownStopsTheRun) {
    ASSERT_EQ(run("wait 0.2\nbattle 0 0 0\nwait 2\n"), 0) << errors.str();
    EXPECT_LT(indexOf("battle 0 0 0"), indexOf("scene Scene(PlayScene)"));
    EXPECT_TRUE(saw("scene Scene(PlayScene)"));

    EXPECT_EQ(run("wait 0.2\ntap @nowhere\nwait 1\n"), 2);
    EXPECT_NE(errors.str().find("script line 2"), std::string::npos) << errors.str();
}

TEST_F(HostRun, MissingOrIncompleteContentStopsTheRunWithTheFilesNamed) {
    engine_test::TempDir content;
    content.write("raw/gm_string_e.xml", "<plist><dict/></plist>");
    HostOptions options;
    options.contentDir = content.path();
    options.writableDir = writable.path();
    EXPECT_EQ(runHost(options, out, errors), 3);
    EXPECT_NE(errors.str().find("raw/SoundEffects.plist"), std::string::npos) << errors.str();
    EXPECT_EQ(errors.str().find("raw/gm_string_e.xml"), std::string::npos) << errors.str();

    options.contentDir = content.path() + "nowhere";
    errors.str("");
    EXPECT_EQ(runHost(options, out, errors), 3);
    EXPECT_NE(errors.str().find("no content directory"), std::string::npos) << errors.str();
}

}  // namespace
}  // namespace host
