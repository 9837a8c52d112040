#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "host/host_run.h"
#include "host/phone.h"
#include "tests/platform/engine/file_fixtures.h"

namespace host {
namespace {

// Launches of the host on one phone, each a process of its own, with the store kept in a file
// beside the app's writable directory. Keeps the reported lines without their time stamps.
struct StoreLaunchTest : ::testing::Test {
    int launch(const std::string& script, const std::string& storePath = "") {
        lines.clear();
        const std::string scriptPath = scratch.write("run.script", script);
        const std::string linesPath = scratch.path() + "lines.txt";
        const std::string errorsPath = scratch.path() + "errors.txt";
        std::fflush(nullptr);
        const pid_t child = ::fork();
        if (child == 0) {
            std::ofstream linesFile(linesPath), errorsFile(errorsPath);
            std::ostringstream out;
            setReportSink([&](const std::string& line) { linesFile << line.substr(line.find(']') + 2) << std::endl; });
            HostOptions options;
            options.contentDir = GRENDMOOR_CONTENT_DIR;
            options.writableDir = writable.path();
            options.storePath = storePath.empty() ? store() : storePath;
            options.clock = "2026-03-01 09:00:00";
            options.scriptPath = scriptPath;
            options.seconds = 0.2f;
            const int code = runHost(options, out, errorsFile);
            linesFile.close();
            errorsFile.close();
            std::_Exit(code);
        }
        int status = 0;
        if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
        std::ifstream linesFile(linesPath);
        for (std::string line; std::getline(linesFile, line);) lines.push_back(line);
        std::ifstream errorsFile(errorsPath);
        errors.assign(std::istreambuf_iterator<char>(errorsFile), {});
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string store() const { return phoneStore.path() + "store.txt"; }
    bool saw(const std::string& text) const { return std::find(lines.begin(), lines.end(), text) != lines.end(); }
    std::string all() const { return ::testing::PrintToString(lines); }

    engine_test::TempDir writable, phoneStore, scratch;
    std::vector<std::string> lines;
    std::string errors;
};

TEST_F(StoreLaunchTest, APaymentOutlivesAKilledAppAndIdsNeverRepeatAcrossLaunches) {
    ASSERT_EQ(launch("wait 0.2\npay td_shop_ruby_2\nkill\n"), kKilledExitCode) << errors;
    EXPECT_TRUE(saw("store: 0 pending, next payment 1")) << all();
    EXPECT_TRUE(saw("store: paid td_shop_ruby_2 (payment 1)")) << all();

    ASSERT_EQ(launch("wait 0.2\npay td_shop_ruby_3\n"), 0) << errors;
    EXPECT_TRUE(saw("store: 1 pending, next payment 2")) << all();
    EXPECT_TRUE(saw("store: pending 1 td_shop_ruby_2")) << all();
    EXPECT_TRUE(saw("store: paid td_shop_ruby_3 (payment 2)")) << all();

    ASSERT_EQ(launch("wait 0.2\npay cancel\nkill\n"), kKilledExitCode) << errors;
    EXPECT_TRUE(saw("store: 2 pending, next payment 3")) << all();

    ASSERT_EQ(launch("wait 0.2\npay td_big_chance\n"), 0) << errors;
    EXPECT_TRUE(saw("store: 0 pending, next payment 3")) << all();
    EXPECT_TRUE(saw("store: paid td_big_chance (payment 3)")) << all();
}

TEST_F(StoreLaunchTest, ADamagedStoreFileIsReadAsEmptyAndTheRunGoesOn) {
    phoneStore.write("store.txt", "grendmoor store 1\nnext 6\n5 td_shop_ruby_2\n7 td_sh");
    ASSERT_EQ(launch("wait 0.2\npay td_shop_ruby_1\n"), 0) << errors;
    EXPECT_TRUE(saw("store: " + store() + " is damaged; read as an empty store")) << all();
    EXPECT_TRUE(saw("store: 0 pending, next payment 8")) << all();
    EXPECT_TRUE(saw("store: paid td_shop_ruby_1 (payment 8)")) << all();
}

TEST_F(StoreLaunchTest, AStoreInsideTheWritableDirectoryOrAProductThatIsNotAWordIsRefused) {
    EXPECT_EQ(launch("wait 0.1\n", writable.path() + "sub/store.txt"), 2);
    EXPECT_NE(errors.find("inside the app's writable directory"), std::string::npos) << errors;
    EXPECT_EQ(launch("pay ../../etc/passwd\n"), 2);
    EXPECT_NE(errors.find("script line 1"), std::string::npos) << errors;
}

}  // namespace
}  // namespace host
