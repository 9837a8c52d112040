/*
 * Plays whole launches of the host from small text scripts and judges them by what they leave
 * behind: the exit code, the reported lines, the printed scene trees, the error text and the files
 * on disk. A test usually prepares the phone's files, runs a script in a child process and then
 * reads the results in its own. The writable directory lasts through a test, so a second run
 * continues from the files of the first, while the lines and texts are replaced at each run.
 * Helpers turn scene trees into counters and the save file into a save record.
 */
#include "host/host_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/save_data.h"
#include "app/save_file_reader.h"
#include "host/phone.h"
#include "kit/scramble.h"
#include "platform/engine/file_utils.h"
#include "tests/host/host_launch.h"
#include "tests/host/played_phone.h"
#include "tests/platform/engine/file_fixtures.h"

namespace host {
namespace {

// The host's launches with the phone's language, run on half a second after the script.
struct HostRun : host_launch::HostLaunchTest {
    // The options are changed after launch() has filled in its own, so the 0.5 seconds here win
    // over its 0.2. Look at lines, printed and errors before the next run, which replaces them.
    int run(const std::string& script, const std::string& language = "en") {
        return launch(script, [&](HostOptions& options) {
            options.language = language;
            options.seconds = 0.5f;
        });
    }
    // Compares only the beginning, where saw() needs the whole line to be equal.
    bool sawStarting(const std::string& text) const {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(text, 0) == 0; });
    }
    // Reads the settings from the disk in the test's own process, so it sees only what the launch
    // really wrote. A missing counter answers 0.
    int launchCount() const {
        const engine::ValueMap settings =
            engine::FileUtils::getInstance()->getValueMapFromFile(writable.path() + "settings.plist");
        const auto count = settings.find("plcnt");
        return count == settings.end() ? 0 : count->second.asInt();
    }
};

TEST_F(HostRun, TheFirstLaunchWritesAFreshSaveAndTheSecondContinuesIt) {
    ASSERT_EQ(run("wait 0.5\n"), 0) << errors;
    EXPECT_TRUE(saw("scene Scene(Logo)"));
    EXPECT_TRUE(sawStarting("file written vlsave0.sav"));
    EXPECT_TRUE(sawStarting("file written vlsi.sav"));
    EXPECT_TRUE(sawStarting("java com/velotan/util/JniMethods.getLanguage()"));
    EXPECT_EQ(launchCount(), 1);
    // Taken between the two launches, so that a rewrite of the save by the second one shows in the
    // file's time as well as in the reported lines.
    const auto firstSave = std::filesystem::last_write_time(writable.path() + "vlsave0.sav");

    ASSERT_EQ(run("wait 0.5\n"), 0) << errors;
    EXPECT_TRUE(saw("scene Scene(Logo)"));
    EXPECT_EQ(launchCount(), 2);
    // The saved game was read, not replaced by a fresh one.
    EXPECT_FALSE(sawStarting("file written vlsave0.sav"));
    EXPECT_EQ(std::filesystem::last_write_time(writable.path() + "vlsave0.sav"), firstSave);
}

TEST_F(HostRun, BackgroundPausesTheSoundAndForegroundResumesTheMusicOnce) {
    ASSERT_EQ(run("wait 0.2\nbackground\nwait 1\nforeground\nwait 0.2\nkey back\ntree\n"), 0) << errors;
    const size_t background = indexOf("background");
    const size_t foreground = indexOf("foreground");
    // indexOf answers lines.size() for a missing line, so this also fails when "background" was
    // never reported.
    ASSERT_LT(background, foreground);
    EXPECT_LT(indexOf("sound pauseBackgroundMusic"), foreground);
    EXPECT_LT(indexOf("sound pauseAllEffects"), foreground);
    const size_t resumed = indexOf("sound resumeBackgroundMusic");
    EXPECT_GT(resumed, foreground);
    // Needed beside the check above: a missing resume line would have the index lines.size(),
    // which is also greater than foreground.
    EXPECT_LT(resumed, lines.size());
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.rfind("sound resumeBackgroundMusic", 0) == 0; }),
              1);
    EXPECT_TRUE(saw("key back"));
    EXPECT_NE(printed.find("Scene pos=(0,0)"), std::string::npos) << printed;
    // The last line of a run that shuts down in order; a killed run ends on "kill" instead.
    EXPECT_EQ(lines.back(), "library unloaded");
}

TEST_F(HostRun, AKoreanPhoneStartsOnTheAgreementScreen) {
    ASSERT_EQ(run("wait 0.2\n", "ko"), 0) << errors;
    EXPECT_TRUE(saw("scene Scene(AgreeScene)"));
    EXPECT_FALSE(saw("scene Scene(Logo)"));
}

TEST_F(HostRun, TheRoadFromStartUpOpensTheBattleScreenAndATapOnANameNotShownStopsTheRun) {
    ASSERT_EQ(played_phone::prepare(writable.path(), {1, {}}), "");
    ASSERT_EQ(run(played_phone::roadToBattle(0, 0, 1) + "wait 2\n"), 0) << errors;
    // Holds only if the tap was reported, since a missing line has the largest index.
    EXPECT_LT(indexOf("tap @stage_start"), indexOf("scene Scene(PlayScene)"));
    EXPECT_TRUE(saw("scene Scene(PlayScene)"));

    EXPECT_EQ(run("wait 0.2\ntap @nowhere\nwait 1\n"), 2);
    EXPECT_NE(errors.find("script line 2"), std::string::npos) << errors;
}

// The HUD's counters (life, gold, wave) read from each scene tree the script printed, in order.
struct Counters {
    std::string life, gold, wave;
    bool towerStands = false;  // a tower picture answers to the name tower_0
};

// Each line that begins with "Scene " opens a new record, and the lines up to the next one fill
// it. Text before the first tree is skipped. A counter that is not found stays empty, so it fails
// the comparison instead of passing for a zero.
std::vector<Counters> countersOfTrees(const std::string& trees) {
    std::vector<Counters> all;
    std::istringstream in(trees);
    auto textOf = [](const std::string& line) {
        // The text runs from behind the opening quote to the last quote of the line. In text="380"
        // the match is at 0 and the last quote at 9, which leaves 9 - 0 - 6 = 3 characters: 380.
        const size_t at = line.find("text=\"");
        return at == std::string::npos ? std::string() : line.substr(at + 6, line.rfind('"') - at - 6);
    };
    // The lines are collected first because the info panel is read by looking up to five lines
    // ahead.
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].rfind("Scene ", 0) == 0) all.emplace_back();
        if (all.empty()) continue;
        // The space after tower_0 keeps a longer name that begins the same way from matching.
        if (lines[i].find("name=tower_0 ") != std::string::npos && lines[i].find(" hidden") == std::string::npos)
            all.back().towerStands = true;
        // The info panel: the life label, the gold label's holder with its label, the wave label.
        if (lines[i].find("frame=game/info.webp") != std::string::npos && i + 5 < lines.size()) {
            // The offsets follow the order in which the tree prints the panel's children, with the
            // gold label's holder at i + 3. A node added to or moved within the panel shifts them.
            all.back().life = textOf(lines[i + 2]);
            all.back().gold = textOf(lines[i + 4]);
            all.back().wave = textOf(lines[i + 5]);
        }
    }
    return all;
}

TEST_F(HostRun, ABattleIsPlayedByTapsOnNamesOnly) {
    // Stage 1, easy: 380 gold and 20 lives. An archer costs 70 and its upgrade, the bowman, sells
    // for 120 (the sample tables). Each purchase and the sale take two taps; so does the wave call.
    ASSERT_EQ(played_phone::prepare(writable.path(), {1, {}}), "");
    // The script prints five trees, and their order must match the rows of the expected table
    // below. The second archer goes on base_1, so the last tree still has no tower_0.
    const std::string script =
        played_phone::roadToBattle(0, 0, 1) +
        "wait 2\n"
        "key back\n"  // a first battle opens with the tower-open pop-up
        "tree\n"
        "tap @base_0\ntap @ring_0\ntap @ring_0\n"
        "tree\n"
        "wait 2.5\n"  // the archer is built
        "tap @tower_0\ntap @ring_0\ntap @ring_0\n"
        "wait 2.5\n"
        "tree\n"
        "tap @tower_0\ntap @ring_sell\ntap @ring_sell\n"
        "tree\n"
        "tap @base_1\ntap @ring_0\ntap @ring_0\n"
        "tap @wave\ntap @wave\n"
        "wait 1\n"
        "tree\n";
    ASSERT_EQ(run(script), 0) << errors;
    EXPECT_TRUE(sawStarting("sound playEffect mfx/wave_start.wav"));

    const std::vector<Counters> trees = countersOfTrees(printed);
    // Must stop the test on a mismatch, since the loop below uses the tree's index to reach into
    // the five expected rows.
    ASSERT_EQ(trees.size(), 5u) << printed;
    struct Expected {
        const char* when;
        const char* gold;
        const char* wave;
        // The gold follows from the prices: 380 - 70 = 310 for the archer, 310 + 120 = 430 after
        // the sale, and 430 - 70 = 360 for the second archer.
        bool towerStands;
    } const expected[] = {
        {"at the start", "380", "0/10", false},
        {"an archer built", "310", "0/10", false},  // its picture shows once built
        {"upgraded to a bowman", "310", "0/10", true},
        {"the bowman sold", "430", "0/10", false},
        {"another archer and the first wave called", "360", "1/10", false},
    };
    for (size_t i = 0; i < trees.size(); ++i) {
        SCOPED_TRACE(expected[i].when);
        EXPECT_EQ(trees[i].life, "20");
        EXPECT_EQ(trees[i].gold, expected[i].gold);
        EXPECT_EQ(trees[i].wave, expected[i].wave);
        EXPECT_EQ(trees[i].towerStands, expected[i].towerStands);
    }
}

// The save of the writable directory as the next launch reads it; false when it does not read.
bool readSave(const engine_test::TempDir& writable, SaveData& save) {
    const std::optional<std::string> text = readableSaveText(writable.read("vlsave0.sav"));
    // When the bytes give no readable text, replaceWith is not called and the caller's record
    // stays as it was.
    return text && save.replaceWith(*text);
}

TEST_F(HostRun, AKillRightAfterASaveWriteEndsTheRunThereAndTheNextLaunchReadsThatSave) {
    ASSERT_EQ(run("wait 0.2\nsave app 0 1\nsave stage 0 0 2\n"), 0) << errors;
    EXPECT_TRUE(saw("save app 0 1 = 30")) << ::testing::PrintToString(lines);
    EXPECT_TRUE(saw("save stage 0 0 2: cleared 0 stars 0 score 0 open 0")) << ::testing::PrintToString(lines);

    // Stage records of an earlier win, as the next launch finds them on the disk.
    SaveData seeded;
    // Starts from the save the first launch wrote and changes only what the test needs, so the 30
    // rubies stay in it.
    ASSERT_TRUE(readSave(writable, seeded));
    seeded.setSingleStageCleared(0, 0, 2, 1);
    seeded.setSingleStageStarPoint(0, 0, 2, 2);
    seeded.setSingleStageScore(0, 0, 2, 4321);
    seeded.setSingleStageLocked(0, 0, 2, 1);
    played_phone::markPlayedBefore(seeded, {3, {}});
    // Raised before the text is made, so that the written save carries it.
    seeded.raiseSaveIdx();
    writable.write("vlsave0.sav", scrambledCopy(seeded.toJsonStr()));
    ASSERT_TRUE(played_phone::markFirstStorySeen(writable.path()));

    // A rewarded video asked for in the menu pays 6 rubies and writes the save; the phone kills
    // the app right after. Nothing after `kill` runs: no frame, no unload, not the bad line.
    const std::string killed =
        "wait 0.2\n"
        "save stage 0 0 2\n" +
        played_phone::roadToMenu() +
        "video ready\n"
        "tap @menu_video\n"
        "video reward 6\n"
        "save app 0 1\n"
        "tree\n"
        "kill\n"
        "wait 1\n"
        "not a command\n";
    // The exit code tells the kill from a script error, which would answer 2.
    ASSERT_EQ(run(killed), kKilledExitCode) << errors;
    EXPECT_TRUE(saw("save stage 0 0 2: cleared 1 stars 2 score 4321 open 1")) << ::testing::PrintToString(lines);
    // The 30 rubies of the fresh save and the 6 of the reward.
    EXPECT_TRUE(saw("save app 0 1 = 36")) << ::testing::PrintToString(lines);
    const size_t reward = indexOf("video reward 6");
    // The first write of the save after the reward; earlier writes of the same launch must not
    // count. With no such write the answer is lines.size(), which fails the check against "kill".
    const size_t written = [&] {
        for (size_t i = reward; i < lines.size(); ++i)
            if (lines[i].rfind("file written vlsave0.sav", 0) == 0) return i;
        return lines.size();
    }();
    EXPECT_LT(written, indexOf("kill"));
    EXPECT_EQ(lines.back(), "kill");
    EXPECT_FALSE(saw("library unloaded"));
    EXPECT_EQ(errors, "");
    EXPECT_NE(printed.find("Scene pos=(0,0)"), std::string::npos) << "the output before the kill is kept";

    // Read straight from the file before another launch can touch it, so the 36 must have been on
    // the disk when the app died.
    SaveData onDisk;
    ASSERT_TRUE(readSave(writable, onDisk));
    EXPECT_EQ(onDisk.getAppData(0, 1), 36.0f);

    ASSERT_EQ(run("wait 0.2\nsave app 0 1\nsave stage 0 0 2\n"), 0) << errors;
    EXPECT_TRUE(saw("save app 0 1 = 36")) << ::testing::PrintToString(lines);
    EXPECT_TRUE(saw("save stage 0 0 2: cleared 1 stars 2 score 4321 open 1")) << ::testing::PrintToString(lines);
}

TEST_F(HostRun, ASaveLineOutsideTheSaveStopsTheRunWithTheReason) {
    EXPECT_EQ(run("wait 0.2\nsave app 0 9\nkill\n"), 2);
    EXPECT_NE(errors.find("script line 2"), std::string::npos) << errors;
    EXPECT_NE(errors.find("the sub code of main code 0 is 0-4"), std::string::npos) << errors;
    // A script error still unloads the library, unlike the kill on the third line, which is never
    // reached.
    EXPECT_EQ(lines.back(), "library unloaded");
}

TEST_F(HostRun, MissingOrIncompleteContentStopsTheRunWithTheFilesNamed) {
    engine_test::TempDir content;
    // One needed file is present, so that the test can also check that the report leaves out what
    // is there.
    content.write("raw/gm_string_e.xml", "<plist><dict/></plist>");
    HostOptions options;
    options.contentDir = content.path();
    options.writableDir = writable.path();
    std::ostringstream out, missing;
    // Called in the test's own process, without launch(), so the streams can be read directly and
    // the options not set here keep their defaults.
    EXPECT_EQ(runHost(options, out, missing), 3);
    EXPECT_NE(missing.str().find("raw/SoundEffects.plist"), std::string::npos) << missing.str();
    for (const char* startUp : {"gfx/game/small/logo.plist", "gfx/game/small/title.plist",
                                "gfx/game/small/event.plist", "fonts/vlarial.fnt"})
        EXPECT_NE(missing.str().find(startUp), std::string::npos) << missing.str();
    EXPECT_EQ(missing.str().find("raw/gm_string_e.xml"), std::string::npos) << missing.str();

    options.contentDir = content.path() + "nowhere";
    // A stream of its own, so the messages of the first call cannot satisfy the check.
    std::ostringstream none;
    EXPECT_EQ(runHost(options, out, none), 3);
    EXPECT_NE(none.str().find("no content directory"), std::string::npos) << none.str();
}

}  // namespace
}  // namespace host
