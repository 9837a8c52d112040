// Start-up to the first scene: a first launch on an empty writable directory and a second one
// on what the first left, each in a process of its own (the application manager is made once a
// process), timed inside that process from the library load to the end of the first frame. The
// counter durable_writes is the number of atomic writes (each with its file and directory
// flushed to the disk) that one launch makes.

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/phone.h"
#include "platform/engine/file_utils.h"
#include "platform/engine/settings_store.h"

namespace {

struct LaunchFigures {
    int64_t nanoseconds = 0;
    uint64_t durableWrites = 0;
};

// Launches the app on `writable` in a forked child and answers what the child measured;
// nanoseconds stays 0 when the child failed.
LaunchFigures launchInChild(const std::string& writable) {
    LaunchFigures figures;
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return figures;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        // The app's log lines would drown the figures.
        if (std::FILE* quiet = std::freopen("/dev/null", "w", stderr)) (void)quiet;
        host::setReportSink([](const std::string&) {});
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->setDefaultResourceRootPath(GRENDMOOR_CONTENT_DIR);
        files->setSearchPaths({});
        files->setWritablePath(writable);
        engine::SettingsStore::destroyInstance();
        const uint64_t writesBefore = engine::FileUtils::durableWriteCount();
        const auto start = std::chrono::steady_clock::now();
        host::Phone phone;
        phone.start();
        LaunchFigures measured;
        measured.nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   std::chrono::steady_clock::now() - start).count();
        measured.durableWrites = engine::FileUtils::durableWriteCount() - writesBefore;
        const bool sent = ::write(pipeFds[1], &measured, sizeof measured) == static_cast<ssize_t>(sizeof measured);
        std::_Exit(sent ? 0 : 1);
    }
    ::close(pipeFds[1]);
    if (child > 0) {
        if (::read(pipeFds[0], &figures, sizeof figures) != static_cast<ssize_t>(sizeof figures)) figures = {};
        int status = 0;
        ::waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) figures = {};
    }
    ::close(pipeFds[0]);
    return figures;
}

std::string scratchDirectory(const char* name) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("grendmoor-startup-bench-" + std::to_string(::getpid())) / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string() + "/";
}

void runLaunches(benchmark::State& state, bool secondLaunch) {
    const std::string prepared = scratchDirectory("prepared");
    if (secondLaunch && launchInChild(prepared).nanoseconds == 0) return state.SkipWithError("the first launch failed");
    const std::string writable = scratchDirectory("writable");
    uint64_t writes = 0;
    for (auto _ : state) {
        std::filesystem::remove_all(writable);
        std::filesystem::copy(prepared, writable);
        const LaunchFigures figures = launchInChild(writable);
        if (figures.nanoseconds == 0) return state.SkipWithError("the launch failed");
        state.SetIterationTime(static_cast<double>(figures.nanoseconds) * 1e-9);
        writes += figures.durableWrites;
    }
    state.counters["durable_writes"] =
        benchmark::Counter(static_cast<double>(writes), benchmark::Counter::kAvgIterations);
    std::filesystem::remove_all(std::filesystem::path(prepared).parent_path().parent_path());
}

void BM_FirstLaunchToTheFirstScene(benchmark::State& state) { runLaunches(state, false); }
BENCHMARK(BM_FirstLaunchToTheFirstScene)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_SecondLaunchToTheFirstScene(benchmark::State& state) { runLaunches(state, true); }
BENCHMARK(BM_SecondLaunchToTheFirstScene)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace
