#pragma once
// A phone that has played before, and the road a script walks from start-up to a battle.
//
// The writable directory is first filled by a launch of the host of its own (the save and the
// settings a first start writes), then its save is changed through the app's own save record:
// the first-play tutorials done, the quest index, and the levels the player has opened; its
// settings record the story after the first title as seen, as that phone's first walk from the
// title showed it. The road is the screens a player passes: the logo, the title, the menu's
// world map, stage select.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/save_data.h"
#include "app/save_file_reader.h"
#include "host/host_run.h"
#include "host/phone.h"
#include "kit/scramble.h"
#include "platform/engine/file_utils.h"
#include "platform/engine/settings_store.h"

namespace played_phone {

// One stage record's open flag: mode 0 stage, 2 challenge; level 0-2; stage 0-24.
struct OpenLevel {
    int mode = 0;
    int level = 0;
    int stage = 0;
};

struct PlayedBefore {
    int questIndex = 0;  // the next stage of the world map; easy is open up to it
    std::vector<OpenLevel> opened;  // further levels open
    bool secondBattleTutorialDone = true;  // false: the second stage's battle tutorial is still due
};

// The clock of the first launch, 2026-03-01 08:00:00 UTC, in milliseconds.
inline constexpr int64_t kFirstLaunchMs = 1772352000000;

// The menu was visited at `loginMs`: that day's attendance turn is used and the free trial of
// hero towers given, so that the menu opens with no entry pop-up that day.
inline void markMenuVisited(SaveData& save, int64_t loginMs = kFirstLaunchMs) {
    save.setLoginTime(loginMs);
    save.setAppData(SaveData::kWallet, 4, 2.0f);  // the free trial: done
}

// The first-play tutorials and the first two stages' battle tutorials done (the save's copy of
// each flag is enough; the second stage's one as `played` says), the quest index, and the open
// levels; the menu visited on the day of the first launch.
inline void markPlayedBefore(SaveData& save, const PlayedBefore& played) {
    markMenuVisited(save);
    for (int tutorial = 0; tutorial <= 4; ++tutorial)
        if (tutorial != 4 || played.secondBattleTutorialDone) save.setAppData(SaveData::kTutorial, tutorial, 1.0f);
    save.setQuestIndex(0, 0, played.questIndex);
    for (int stage = 0; stage <= played.questIndex && stage < 25; ++stage) save.setSingleStageLocked(0, 0, stage, 1);
    for (const OpenLevel& open : played.opened) save.setSingleStageLocked(open.mode, open.level, open.stage, 1);
}

// The settings in `writableDir` (ending in '/') record the story of event 0, which follows the
// first title, as seen. Uses this process's settings store; the writable path is put back.
inline bool markFirstStorySeen(const std::string& writableDir) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string saved = files->getWritablePath();
    files->setWritablePath(writableDir);
    engine::SettingsStore::destroyInstance();
    engine::SettingsStore::getInstance()->setBoolForKey("EVTEND0", true);
    const bool written = engine::SettingsStore::getInstance()->flush();
    engine::SettingsStore::destroyInstance();
    files->setWritablePath(saved);
    return written;
}

// Fills `writableDir` (ending in '/') as a phone on which the app has run once, for 0.2 s, and
// `played` was reached. Answers an empty string, or what went wrong. The phone reports `country`
// (one of the consent list leaves the consent gate open and unanswered).
inline std::string prepare(const std::string& writableDir, const PlayedBefore& played,
                           const std::string& country = "US") {
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        host::setReportSink([](const std::string&) {});
        std::ostringstream out, errors;
        host::HostOptions options;
        options.contentDir = GRENDMOOR_CONTENT_DIR;
        options.writableDir = writableDir;
        options.clock = "2026-03-01 08:00:00";
        options.country = country;
        options.seconds = 0.2f;
        const int code = host::runHost(options, out, errors);
        std::_Exit(code == 0 && markFirstStorySeen(writableDir) ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "the first launch did not end well";

    const std::string savePath = writableDir + "vlsave0.sav";
    std::ifstream in(savePath, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::optional<std::string> text = readableSaveText(bytes);
    SaveData save;
    if (!text || !save.replaceWith(*text)) return "the first launch wrote no readable save";
    markPlayedBefore(save, played);
    save.raiseSaveIdx();
    std::ofstream outFile(savePath, std::ios::binary | std::ios::trunc);
    outFile << scrambledCopy(save.toJsonStr());
    return outFile.good() ? "" : "the save did not write";
}

// Changes the save in `writableDir` (ending in '/') through the app's own save record, as a
// played phone holds it between launches. Answers an empty string, or what went wrong.
inline std::string changeSave(const std::string& writableDir, const std::function<void(SaveData&)>& change) {
    const std::string savePath = writableDir + "vlsave0.sav";
    std::ifstream in(savePath, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::optional<std::string> text = readableSaveText(bytes);
    SaveData save;
    if (!text || !save.replaceWith(*text)) return "no readable save";
    change(save);
    save.raiseSaveIdx();
    std::ofstream outFile(savePath, std::ios::binary | std::ios::trunc);
    outFile << scrambledCopy(save.toJsonStr());
    return outFile.good() ? "" : "the save did not write";
}

// The script from start-up into the menu: the logo, then a tap on the title.
inline std::string roadToMenu() { return "wait 4.5\ntap @title_start\nwait 1.5\n"; }

// The script from the menu into a battle of the stage mode: a tap on the stage's node on the
// world map (the cursor's for the next stage, at the quest index), stage select, its level and
// its start. The battle's loading comes after it.
inline std::string menuToBattle(int stage, int level, int questIndex) {
    const std::string node = stage == questIndex ? "menu_cursor" : "menu_stage_" + std::to_string(stage);
    return "tap @" + node + "\nwait 1.5\ntap @stage_level_" + std::to_string(level) + "\ntap @stage_start\n";
}

// Both: from start-up into the battle.
inline std::string roadToBattle(int stage, int level, int questIndex) {
    return roadToMenu() + menuToBattle(stage, level, questIndex);
}

}  // namespace played_phone
