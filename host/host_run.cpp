/*
 * Turns the command line into one run of the app and an exit code. parseOptions() fills the
 * options; runHost() checks the content and input files, sets the process-wide state (time zone,
 * resource paths, clock source), builds the Phone, plays the script and reports the summary. The
 * order matters: zone, paths and clock are in place before the Phone exists, and the store,
 * answers and promotions before the app starts. Exit codes are 3 for bad content, 2 for input that
 * cannot be used or a script that does not complete, and 1 for failed expectations.
 */
#include "host/host_run.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iomanip>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "host/phone.h"
#include "host/run_account.h"
#include "host/script_runner.h"
#include "host/simulated_java.h"
#include "kit/wall_clock.h"
#include "platform/android/log.h"
#include "platform/engine/director.h"
#include "platform/engine/file_utils.h"
#include "platform/engine/scene.h"
#include "platform/engine/tree_dump.h"

namespace host {

namespace {

// What the launch step reads before the first screen: the texts, the sound registry and the
// common sheets (those through the small-resolution directory and the English fallback).
const char* const kStartupFiles[] = {
    "raw/gm_string_e.xml",           "raw/string_e.xml",           "raw/feature_string_e.xml",
    "raw/SoundEffects.plist",        "gfx/game/small/common.plist", "gfx/game/small/option.plist",
    "gfx/game/en/lang.plist",
    // The start-up screens' sheets and the title's font.
    "gfx/game/small/logo.plist", "gfx/game/small/title.plist", "gfx/game/small/event.plist", "fonts/vlarial.fnt",
    // The balance tables, stages, maps and waves, read when the first screens make the game data.
    "raw/to_up.dat", "raw/to_sk.dat", "raw/ht_up.dat", "raw/ht_sk.dat", "raw/ht_so.dat", "raw/to_to.dat",
    "raw/gd_sk.dat", "raw/en_de.dat", "raw/en_sk.dat", "raw/en_en.dat", "raw/en_bo.dat", "raw/en_spr.dat",
    "raw/au_sq.dat", "raw/au_pl.dat", "raw/au_co_raw.dat", "raw/au_bt.dat", "raw/gd_evt.dat",
    "raw/stage_all.dat", "raw/map_all.dat", "raw/wave.dat", "raw/gd_obj.dat",
    // The consent screens a first launch may open: the terms and their sheet, the gate's board.
    "raw/agree_k.xml", "gfx/game/small/agree.plist", "gdpr/board.webp",
};

// The device clock runs on with virtual time from the moment it was set.
long long g_clockBase = 0;

// Gives the set instant plus virtual time, so the clock moves only when phoneTime() does. The
// whole part of the elapsed time goes to the seconds and the rest to the microseconds: a base of
// 1000 with 2.25 s elapsed gives 1002 s and 250000 us.
vlutils::WallTime scriptedClock() {
    const double elapsed = phoneTime();
    vlutils::WallTime now;
    now.seconds = g_clockBase + static_cast<long long>(elapsed);
    now.microseconds = static_cast<int32_t>((elapsed - static_cast<double>(static_cast<long long>(elapsed))) * 1e6);
    return now;
}

// Sets the process's time zone for the run and puts the machine's back after it.
class ZoneForRun {
public:
    explicit ZoneForRun(const std::string& zone) {
        // The value is copied, because setenv below may overwrite the text that getenv points to.
        if (const char* machine = std::getenv("TZ")) saved_ = machine;
        ::setenv("TZ", zone.c_str(), 1);
        ::tzset();
    }
    ~ZoneForRun() {
        // A TZ that was not set is removed again rather than set empty, since an empty value is a
        // setting of its own.
        if (saved_) ::setenv("TZ", saved_->c_str(), 1);
        else ::unsetenv("TZ");
        ::tzset();
    }
    ZoneForRun(const ZoneForRun&) = delete;
    ZoneForRun& operator=(const ZoneForRun&) = delete;

private:
    std::optional<std::string> saved_;
};

// The device's local time as the app reads it.
void reportLocalTime(const std::string& zone) {
    std::tm local{};
    vlutils::localCalendarNow(local);
    char text[64];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    report("clock: local " + std::string(text) + " weekday " + std::to_string(local.tm_wday) + " (" + zone + ")");
}

void openStore(Phone& phone, const std::string& path) {
    const bool readable = phone.java().openStore(path);
    const SimulatedStore& store = phone.java().store();
    if (!readable) report("store: " + path + " is damaged; read as an empty store");
    report("store: " + std::to_string(store.pending().size()) + " pending, next payment " +
           std::to_string(store.nextId()));
    for (const StorePayment& payment : store.pending())
        report("store: pending " + std::to_string(payment.id) + " " + payment.productId);
}

// The run's summary, before the app is unloaded. The wall time goes on a line of its own: the
// rest is the same on every machine and every run of the same script.
void reportSummary(const RunAccount& account, bool wallTime, double virtualStart,
                   std::chrono::steady_clock::time_point wallStart) {
    const double virtualSeconds = phoneTime() - virtualStart;
    for (const std::string& line : account.summary(virtualSeconds)) report(line);
    if (!wallTime) return;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    char text[96];
    // 60 virtual seconds in 0.5 s of wall time read as 120 per wall second; a wall time of 0 gives
    // 0 instead of a division by zero.
    std::snprintf(text, sizeof text, "summary: wall %.2f s, %.0f virtual s per wall s", wall,
                  wall > 0.0 ? virtualSeconds / wall : 0.0);
    report(text);
}

bool readFloat(const std::string& text, float& value) {
    std::istringstream in(text);
    // The number must be all there is but for blanks: "1.5 " reads, while "1.5s" leaves the s
    // behind and does not.
    return static_cast<bool>(in >> value) && (in >> std::ws).eof();
}

}  // namespace

std::vector<std::string> missingContent(const std::string& contentDir) {
    std::vector<std::string> missing;
    // With an error code is_regular_file answers false instead of throwing, so a path that cannot
    // be examined counts as missing.
    std::error_code ec;
    for (const char* file : kStartupFiles)
        if (!std::filesystem::is_regular_file(std::filesystem::path(contentDir) / file, ec)) missing.push_back(file);
    return missing;
}

bool isTimeZoneText(const std::string& text) {
    // A leading slash or ".." could make the C library look for a zone file outside its own
    // directory.
    if (text.empty() || text.size() > 64 || text.front() == '/' || text.find("..") != std::string::npos) return false;
    return std::all_of(text.begin(), text.end(), [](char c) {
        // isalnum is undefined for negative values other than EOF, which a plain char can hold;
        // hence the cast.
        return std::isalnum(static_cast<unsigned char>(c)) || std::strchr("_+-/:,.<>", c) != nullptr;
    });
}

// Compares the two resolved paths component by component, which keeps "/a/bc" outside "/a/b" where
// a comparison of the text's start would not. The directory itself counts as inside.
bool isInsideDirectory(const std::string& path, const std::string& dir) {
    std::error_code ec;
    // The weak form resolves links in the part that exists and accepts a missing rest; the store's
    // file may not exist yet.
    const std::filesystem::path file = std::filesystem::weakly_canonical(std::filesystem::absolute(path), ec);
    const std::filesystem::path root = std::filesystem::weakly_canonical(std::filesystem::absolute(dir), ec);
    // An empty root would match every path, as the loop would have nothing to compare.
    if (root.empty()) return false;
    auto f = file.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++f) {
        if (r->empty()) continue;  // the trailing separator of "dir/"
        if (f == file.end() || *f != *r) return false;
    }
    return true;
}

std::optional<long long> parseClock(const std::string& text) {
    std::tm tm{};
    std::istringstream in(text);
    in >> std::get_time(&tm, "%Y-%m-%d %H:%M:%S");
    if (in.fail() || !(in >> std::ws).eof()) return std::nullopt;
    // tm_mon counts from 0, so December is 11; a second of 60 is let through for a leap second.
    if (tm.tm_mon < 0 || tm.tm_mon > 11 || tm.tm_mday < 1 || tm.tm_mday > 31 || tm.tm_hour > 23 ||
        tm.tm_min > 59 || tm.tm_sec > 60)
        return std::nullopt;
    // timegm reads the fields as UTC whatever TZ says, so --timezone does not shift the instant:
    // "1970-01-02 00:00:00" gives 86400.
    return static_cast<long long>(timegm(&tm));
}

// Options that take no value are tried first, so that whatever is left must have an argument after
// it. A repeated option overwrites the earlier value, except --installed, which adds to the list.
// On false, the options read before the bad one have already been stored.
bool parseOptions(const std::vector<std::string>& args, HostOptions& options, std::ostream& errors) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == "--tree") {
            options.tree = true;
            continue;
        }
        if (arg == "--java-polls") {
            options.javaPolls = true;
            continue;
        }
        if (arg == "--log") {
            options.log = true;
            continue;
        }
        if (arg == "--no-wall-time") {
            options.wallTime = false;
            continue;
        }
        if (!hasValue) {
            errors << "unknown option or missing value: " << arg << "\n";
            return false;
        }
        const std::string& value = args[++i];
        if (arg == "--content") {
            options.contentDir = value;
        } else if (arg == "--writable") {
            options.writableDir = value;
        } else if (arg == "--language") {
            options.language = value;
        } else if (arg == "--country") {
            options.country = value;
        } else if (arg == "--clock") {
            // Only the check is used here: the text is kept, and runHost() parses it again and
            // relies on it being readable.
            if (!parseClock(value)) {
                errors << "--clock wants \"YYYY-MM-DD HH:MM:SS\", not \"" << value << "\"\n";
                return false;
            }
            options.clock = value;
        } else if (arg == "--timezone") {
            if (!isTimeZoneText(value)) {
                errors << "--timezone wants a time zone such as \"Asia/Seoul\" or \"KST-9\", not \"" << value
                       << "\"\n";
                return false;
            }
            options.timezone = value;
        } else if (arg == "--store") {
            options.storePath = value;
        } else if (arg == "--server") {
            options.serverAnswers = value;
        } else if (arg == "--more") {
            options.moreDir = value;
        } else if (arg == "--cross") {
            options.crossDir = value;
        } else if (arg == "--promotion-images") {
            if (value != "webp" && value != "png") {
                errors << "--promotion-images wants webp or png, not \"" << value << "\"\n";
                return false;
            }
            options.promotionImages = value;
        } else if (arg == "--installed") {
            options.installed.push_back(value);
        } else if (arg == "--more-layout") {
            if (value != "row" && value != "col") {
                errors << "--more-layout wants row or col, not \"" << value << "\"\n";
                return false;
            }
            options.moreRowLayout = value == "row";
        } else if (arg == "--script") {
            options.scriptPath = value;
        } else if (arg == "--seconds") {
            if (!readFloat(value, options.seconds) || options.seconds < 0.0f) {
                errors << "--seconds wants a number of seconds, not \"" << value << "\"\n";
                return false;
            }
        } else {
            errors << "unknown option: " << arg << "\n";
            return false;
        }
    }
    return true;
}

// The early returns all come before the Phone exists. From there on a failure is noted in `code`
// instead, so that the shutdown and the resets at the end are still reached.
int runHost(const HostOptions& options, std::ostream& out, std::ostream& errors) {
    const auto wallStart = std::chrono::steady_clock::now();
    const double virtualStart = phoneTime();
    std::error_code ec;
    if (options.contentDir.empty() || !std::filesystem::is_directory(options.contentDir, ec)) {
        errors << "grendmoor_host: no content directory at \"" << options.contentDir
               << "\" (build the grendmoor_content target, or pass --content DIR)\n";
        return 3;
    }
    if (const std::vector<std::string> missing = missingContent(options.contentDir); !missing.empty()) {
        errors << "grendmoor_host: the content at " << options.contentDir << " is incomplete; missing:\n";
        for (const std::string& file : missing) errors << "  " << file << "\n";
        return 3;
    }

    // Declared out here because the script is read much later; opened now so that a wrong path
    // ends the run before the phone is set up.
    std::ifstream scriptFile;
    if (!options.scriptPath.empty() && options.scriptPath != "-") {
        scriptFile.open(options.scriptPath);
        if (!scriptFile) {
            errors << "grendmoor_host: cannot open the script " << options.scriptPath << "\n";
            return 2;
        }
    }

    for (const std::string* dir : {&options.moreDir, &options.crossDir}) {
        if (!dir->empty() && !std::filesystem::is_directory(*dir, ec)) {
            errors << "grendmoor_host: no directory " << *dir << " to serve\n";
            return 2;
        }
    }
    std::ifstream serverFile;
    if (!options.serverAnswers.empty()) {
        serverFile.open(options.serverAnswers);
        if (!serverFile) {
            errors << "grendmoor_host: cannot open the server's answers " << options.serverAnswers << "\n";
            return 2;
        }
    }

    // The phone's zone, so that its local day is the same on any machine.
    const ZoneForRun zone(options.timezone);

    auto* files = engine::FileUtils::getInstance();
    // Made absolute so that a later change of the working directory would not move the root.
    files->setDefaultResourceRootPath(std::filesystem::absolute(options.contentDir).string());
    files->setSearchPaths({});
    // Comes before the store check, which asks the engine for the writable path and so covers its
    // default as well.
    if (!options.writableDir.empty()) files->setWritablePath(std::filesystem::absolute(options.writableDir).string());
    if (!options.clock.empty()) {
        // Dereferenced unchecked: a clock that came through parseOptions() is known to parse. The
        // virtual time already passed is taken off because scriptedClock() adds it: for a clock of
        // 1000 at virtual time 40 the base is 960, and the first reading is 1000.
        g_clockBase = *parseClock(options.clock) - static_cast<long long>(phoneTime());
        vlutils::setWallClockSource(&scriptedClock);
    }

    // The phone's store lives apart from the app's data, which the app may lose or rewrite.
    if (!options.storePath.empty() && isInsideDirectory(options.storePath, files->getWritablePath())) {
        errors << "grendmoor_host: --store " << options.storePath
               << " lies inside the app's writable directory; keep the store's file outside it\n";
        return 2;
    }

    DeviceProfile device;
    device.language = options.language;
    device.country = options.country;
    int code = 0;
    {
        Phone phone(device);
        reportLocalTime(options.timezone);
        if (!options.storePath.empty()) openStore(phone, options.storePath);
        if (serverFile.is_open()) {
            std::string why;
            // Given before the app starts, so that its first requests find answers waiting. At an
            // unreadable line the lines before it are already given, but the app is not started.
            if (!phone.network().gameData().giveAnswers(serverFile, why)) {
                errors << "grendmoor_host: the server's answers " << options.serverAnswers << ": " << why << "\n";
                code = 2;
            }
        }
        PromotionLists promotions;
        promotions.moreDir = options.moreDir;
        promotions.crossDir = options.crossDir;
        promotions.imageType = options.promotionImages;
        promotions.moreRowLayout = options.moreRowLayout;
        promotions.installed = options.installed;
        phone.java().setPromotions(promotions);
        if (!options.moreDir.empty()) phone.network().serve(options.moreDir);
        if (!options.crossDir.empty()) phone.network().serve(options.crossDir);
        phone.setJavaPolls(options.javaPolls);
        // The app's debug log is the developer's, not the account's: logcat shows it on a phone.
        android::setLogEcho(options.log);
        // Kept apart from `code`, which the script may still set to 2: a run that started gets its
        // summary even when its script does not complete.
        const bool started = code == 0;
        if (started) phone.start();
        ScriptOutcome script;
        if (code == 0 && !options.scriptPath.empty()) {
            script = options.scriptPath == "-" ? runScript(phone, std::cin, out, errors)
                                               : runScript(phone, scriptFile, out, errors);
            // This skips the extra seconds and the tree, but not the summary and the shutdown.
            if (!script.completed) code = 2;
        }
        if (code == 0) {
            phone.wait(options.seconds);
            if (options.tree && !phone.ended()) out << engine::dumpTree(engine::Director::getInstance()->getRunningScene());
        }
        if (started) reportSummary(phone.account(), options.wallTime, virtualStart, wallStart);
        phone.shutdown();
        if (script.failedExpectations > 0) {
            errors << "grendmoor_host: " << script.failedExpectations << " of " << script.expectations
                   << " expectations failed\n";
            // A script that did not complete keeps its 2; 1 means the run went through but an
            // expectation failed.
            if (code == 0) code = 1;
        }
    }
    // Both settings are process-wide and outlive the Phone, so they are put back by hand.
    vlutils::setWallClockSource(nullptr);
    android::setLogEcho(true);
    return code;
}

}  // namespace host
