#pragma once
// Launches of the host on one phone, each a process of its own (the application manager is made
// once a process), on the build's packed content with a fixed clock and a store kept beside the
// app's writable directory. Keeps the reported lines without their time stamps.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "host/host_run.h"
#include "host/phone.h"
#include "platform/engine/file_utils.h"
#include "tests/platform/engine/file_fixtures.h"

namespace host_launch {

struct HostLaunchTest : ::testing::Test {
    // Runs the script; `adjust` changes the options first. Answers the exit code (-1 when the
    // child did not end by itself).
    int launch(const std::string& script, const std::function<void(host::HostOptions&)>& adjust = {}) {
        lines.clear();
        const std::string scriptPath = scratch.write("run.script", script);
        const std::string linesPath = scratch.path() + "lines.txt";
        const std::string outPath = scratch.path() + "out.txt";
        const std::string errorsPath = scratch.path() + "errors.txt";
        std::fflush(nullptr);
        const pid_t child = ::fork();
        if (child == 0) {
            std::ofstream linesFile(linesPath), out(outPath), errorsFile(errorsPath);
            // Each line flushed: `kill` ends the child without unwinding.
            host::setReportSink([&](const std::string& line) {
                linesFile << (keepStamps ? line : line.substr(line.find(']') + 2)) << std::endl;
            });
            if (listWrites) {
                writesTo() = &linesFile;
                engine::FileUtils::setDurableWriteHook([](const std::string& path) {
                    *writesTo() << "durable write " << path.substr(path.rfind('/') + 1) << std::endl;
                });
            }
            host::HostOptions options;
            options.contentDir = GRENDMOOR_CONTENT_DIR;
            options.writableDir = writable.path();
            options.storePath = store();
            options.clock = "2026-03-01 09:00:00";
            options.scriptPath = scriptPath;
            options.seconds = 0.2f;
            if (adjust) adjust(options);
            const int code = host::runHost(options, out, errorsFile);
            linesFile.close();
            out.close();
            errorsFile.close();
            std::_Exit(code);
        }
        int status = 0;
        if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
        std::ifstream linesFile(linesPath);
        for (std::string line; std::getline(linesFile, line);) lines.push_back(line);
        std::ifstream outFile(outPath), errorsFile(errorsPath);
        printed.assign(std::istreambuf_iterator<char>(outFile), {});
        errors.assign(std::istreambuf_iterator<char>(errorsFile), {});
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string store() const { return phoneStore.path() + "store.txt"; }
    bool saw(const std::string& text) const { return std::find(lines.begin(), lines.end(), text) != lines.end(); }
    // Position of the first line that begins with `text`; lines.size() when none does.
    size_t indexOf(const std::string& text, size_t from = 0) const {
        for (size_t i = from; i < lines.size(); ++i)
            if (lines[i].rfind(text, 0) == 0) return i;
        return lines.size();
    }
    // Lines that begin with `text`.
    size_t countStarting(const std::string& text) const {
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& line) { return line.rfind(text, 0) == 0; });
    }
    // Every line, one a line: the failure messages show the whole launch.
    std::string all() const {
        std::string text;
        for (const std::string& line : lines) text += line + "\n";
        return text;
    }

    // Set to keep each line's virtual-time stamp.
    bool keepStamps = false;
    // Set to have each atomic write listed among the lines as it completes, as "durable write
    // NAME": the host's own "file written" lines come once a frame, however often it wrote.
    bool listWrites = false;
    static std::ofstream*& writesTo() {
        static std::ofstream* linesFile = nullptr;
        return linesFile;
    }

    engine_test::TempDir writable, phoneStore, scratch;
    std::vector<std::string> lines;
    std::string printed;  // what the host printed: the scene trees the script asked for
    std::string errors;
};

}  // namespace host_launch
