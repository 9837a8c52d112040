#pragma once
// The host program's core: checks the content, sets up the simulated phone from the options,
// starts the app, plays the script and shuts the app down. main() only reads the options.

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace host {

struct HostOptions {
    std::string contentDir;          // the packed content (the resource root)
    std::string writableDir;         // empty: the engine's default
    std::string language = "en";
    std::string country = "US";
    std::string clock;               // "YYYY-MM-DD HH:MM:SS" (UTC); empty: the system clock
    std::string timezone = "UTC";    // the phone's time zone (a TZ value): its local day and weekday
    std::string storePath;           // the store's own file; empty: a store in memory for this run
    std::string serverAnswers;       // a file of the game-data server's answers, given in order
    std::string moreDir;             // the more-games catalogue's directory (see PromotionLists)
    std::string crossDir;            // the cross-promotion list's directory
    std::string promotionImages = "webp";  // "webp" or "png": the promotion pictures' type
    bool moreRowLayout = false;      // the catalogue's layout: row (else column)
    std::vector<std::string> installed;  // packages the phone has installed (with moreDir)
    std::string scriptPath;          // "-" reads standard input
    float seconds = 1.0f;            // virtual seconds to run after the script
    bool tree = false;               // dump the scene tree at the end
    bool javaPolls = false;          // report the Java calls the app polls with (left out by default)
    bool log = false;                // echo the app's log to standard error
    bool wallTime = true;            // end the summary with the wall time (a line of its own)
};

// The files the start-up reads that `contentDir` lacks (empty when none is missing).
std::vector<std::string> missingContent(const std::string& contentDir);

// "YYYY-MM-DD HH:MM:SS" as seconds since 1970 (UTC); nullopt when it does not read.
std::optional<long long> parseClock(const std::string& text);

// Reads the options (argv without the program name). False with a message on `errors` when
// they do not read.
bool parseOptions(const std::vector<std::string>& args, HostOptions& options, std::ostream& errors);

// A time-zone name such as "Asia/Seoul" or a POSIX rule such as "KST-9": letters, digits and
// "_+-/:,.<>" only, no "..", not a path from the root.
bool isTimeZoneText(const std::string& text);

// Whether `path` lies inside the directory `dir` (both taken as absolute, without "." or "..").
bool isInsideDirectory(const std::string& path, const std::string& dir);

// Runs the app once; answers the process's exit code (0 when all went well).
int runHost(const HostOptions& options, std::ostream& out, std::ostream& errors);

}  // namespace host
