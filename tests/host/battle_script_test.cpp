// Whole battles through the host on the packed content: scripts of taps on named nodes, over
// launches on one writable directory, and what the next launch reads back of the save.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "host/phone.h"
#include "tests/host/host_launch.h"
#include "tests/host/played_phone.h"
#include "tests/host/printed_trees.h"

namespace host {
namespace {

using printed_trees::findShown;
using printed_trees::shows;
using printed_trees::Tree;
using printed_trees::treesOf;

// The texts of the shown labels under the first shown node whose line holds `part`, or under
// its parent when `parent` is set.
std::vector<std::string> textsUnder(const Tree& tree, const std::string& part, bool parent = false) {
    size_t at = findShown(tree, part);
    if (at == tree.size()) return {};
    if (parent) {
        const size_t depth = tree[at].depth;
        while (at > 0 && tree[at].depth >= depth) --at;
        if (tree[at].depth >= depth) return {};
    }
    std::vector<std::string> texts;
    for (size_t i = at + 1; i < tree.size() && tree[i].depth > tree[at].depth; ++i) {
        const size_t quote = tree[i].text.find(" text=\"");
        if (!tree[i].shown || tree[i].text.find("Label ") == std::string::npos || quote == std::string::npos) continue;
        texts.push_back(tree[i].text.substr(quote + 7, tree[i].text.rfind('"') - quote - 7));
    }
    return texts;
}

// The star frames ("menu/star...") of the shown pictures right under (one level below) the
// shown node named `name`.
std::vector<std::string> starsUnder(const Tree& tree, const std::string& name) {
    const size_t at = findShown(tree, " name=" + name + " ");
    std::vector<std::string> frames;
    if (at == tree.size()) return frames;
    for (size_t i = at + 1; i < tree.size() && tree[i].depth > tree[at].depth; ++i) {
        const size_t frame = tree[i].text.find(" frame=");
        if (tree[i].depth != tree[at].depth + 2 || !tree[i].shown || frame == std::string::npos) continue;
        if (tree[i].text.compare(frame + 7, 9, "menu/star") != 0) continue;
        frames.push_back(tree[i].text.substr(frame + 7, tree[i].text.find(' ', frame + 7) - frame - 7));
    }
    return frames;
}

// The position the line of the shown node named `name` gives, as "(x,y)".
std::string positionOf(const Tree& tree, const std::string& name) {
    const size_t at = findShown(tree, " name=" + name + " ");
    if (at == tree.size()) return "";
    const size_t pos = tree[at].text.find(" pos=");
    return tree[at].text.substr(pos + 5, tree[at].text.find(')', pos) - pos - 4);
}

// The HUD's life, gold and wave labels.
std::vector<std::string> hudCounters(const Tree& tree) { return textsUnder(tree, "frame=game/info.webp"); }

// A purchase on the ring: the base or tower, then the ring's button twice.
std::string onRing(const std::string& node, int button) {
    const std::string ring = "tap @ring_" + std::to_string(button) + "\n";
    return "tap @" + node + "\n" + ring + ring;
}

// The phone has played up to stage index 2: its node is the map's cursor.
constexpr int kQuestIndex = 2;

// From start-up into stage index 2 on easy.
const std::string kRoadToTheWin = played_phone::roadToBattle(2, 0, kQuestIndex);

// Stage index 2, easy (300 gold, 20 lives, ten waves along one winding road). Four archers at
// its bends are taken up to rangers (the upgrades are free in the sample tables), the first wave
// is called at the fast speed, and every 20 s the kill gold pays for another ranger. No enemy
// gets through: three stars. The battle ends 200.9 s of virtual time after the plan's last line.
std::string winningPlan() {
    struct Upgrade {
        const char* wait;  // for the construction before it
        int button;
    } const upgrades[] = {{"2.5", 0}, {"3", 0}, {"3.5", 1}};
    const int first[] = {6, 8, 3, 4};
    // A first battle opens the tower-open pop-up.
    std::string plan = "wait 2\nkey back\n";
    for (int base : first) plan += onRing("base_" + std::to_string(base), 0);
    for (const Upgrade& upgrade : upgrades) {
        plan += std::string("wait ") + upgrade.wait + "\n";
        for (int base : first) plan += onRing("tower_" + std::to_string(base), upgrade.button);
    }
    plan += "wait 4\ntap @speed\ntap @wave\ntap @wave\n";
    for (int base : {7, 9, 5, 0, 1}) {
        plan += "wait 20\n" + onRing("base_" + std::to_string(base), 0);
        for (const Upgrade& upgrade : upgrades)
            plan += std::string("wait ") + upgrade.wait + "\n" + onRing("tower_" + std::to_string(base), upgrade.button);
    }
    return plan;
}

// A first battle, of stage index 2 on hard, that no tower defends: its ten lives are gone in
// the second wave, and the continue offer shows 37.3 s after the start (Back closes the
// tower-open pop-up of the first battle).
const std::string kLostBattle =
    played_phone::roadToBattle(2, 2, kQuestIndex) + "wait 2\nkey back\ntap @speed\ntap @wave\ntap @wave\nwait 36\n";

struct BattleScript : host_launch::HostLaunchTest {
    BattleScript() { listWrites = true; }
    // The phone prepared as one that has played up to stage index 2, its hard level open too.
    void SetUp() override { playedBefore(); }
    void playedBefore() {
        ASSERT_EQ(played_phone::prepare(writable.path(), {kQuestIndex, {{0, 2, 2}}}), "");
    }
    // The value or record a `save` line printed, as "30" or "cleared 1 stars 3 score 0 open 1";
    // empty when the launch printed none.
    std::string record(const std::string& query) const {
        for (const std::string& line : lines) {
            if (line.rfind(query, 0) != 0) continue;
            const std::string rest = line.substr(query.size());
            if (rest.rfind(" = ", 0) == 0) return rest.substr(3);
            if (rest.rfind(": ", 0) == 0) return rest.substr(2);
        }
        return "";
    }
    int recordInt(const std::string& query) const { return std::atoi(record(query).c_str()); }
    // Lines from `from` up to `to` that begin with `text`.
    int count(const std::string& text, size_t from = 0, size_t to = std::string::npos) const {
        int n = 0;
        for (size_t i = from; i < lines.size() && i < to; ++i) n += lines[i].rfind(text, 0) == 0;
        return n;
    }
    std::vector<Tree> trees() const { return treesOf(printed); }
    // A phone that never ran the app.
    void forgetThePhone() {
        for (const engine_test::TempDir* dir : {&writable, &phoneStore})
            for (const auto& entry : std::filesystem::directory_iterator(dir->path())) std::filesystem::remove_all(entry);
    }
    // Completed writes of the save file from line `from` up to line `to`.
    long writesOfTheSave(size_t from, size_t to) const {
        if (from >= to || to > lines.size()) return 0;
        return std::count(lines.begin() + static_cast<long>(from), lines.begin() + static_cast<long>(to),
                          "durable write vlsave0.sav");
    }
    // The lines around position `at`, for a failure's message.
    std::string around(size_t at) const {
        std::string text;
        for (size_t i = at < 12 ? 0 : at - 12; i < lines.size() && i < at + 12; ++i) text += lines[i] + "\n";
        return text;
    }
};

// What a win of stage index 2 on easy changes in the save, as `save` lines.
const char* const kWinRecords[] = {
    "save app 0 1",      // rubies
    "save app 0 2",      // gold
    "save app 9 9",      // the statistic of stars earned
    "save stage 0 0 2",  // the stage won
    "save stage 0 0 3",  // the next stage
    "save stage 0 1 2",  // its normal level
    "save stage 2 0 2",  // its challenges
    "save stage 2 1 2",
    "save stage 2 2 2",
};

std::string printRecords() {
    std::string script;
    for (const char* query : kWinRecords) script += std::string(query) + "\n";
    return script;
}

struct WinCase {
    const char* what;
    const char* ending;  // the script after the plan
    int exitCode;
    std::function<void(const BattleScript&)> check;  // on the first launch
};

TEST_F(BattleScript, AWinByTapsIsReadBackOnceByTheNextLaunchWhateverCameAfterIt) {
    const WinCase cases[] = {
        {"the result's next tapped twice",
         // The second tap at the point of the first: the button is hidden by then.
         "wait 201.5\ntree\ntap @result_next\ntap 726 585\nwait 1\n", 0,
         [](const BattleScript& run) {
             const size_t next = run.indexOf("tap @result_next");
             ASSERT_LT(next, run.lines.size());
             EXPECT_EQ(run.lines[next], "tap @result_next (726 585)");
             // The button is gone: whatever lies beneath takes the second tap.
             const std::string again = run.lines[run.indexOf("tap ", next + 1)];
             EXPECT_EQ(again.rfind("tap 726 585 -> ", 0), 0u) << again;
             EXPECT_NE(again, "tap 726 585 -> result_next");
             EXPECT_EQ(run.count("sound playEffect mfx/btn_click.wav", next), 1) << run.around(next);
             EXPECT_EQ(run.count("scene Scene(MenuScene)", next), 1) << run.around(next);
         }},
        {"a kill right after the result's save", "wait 201.5\ntree\nkill\n", kKilledExitCode,
         [](const BattleScript& run) {
             EXPECT_EQ(run.lines.back(), "kill");
             EXPECT_FALSE(run.saw("library unloaded"));
         }},
        {"the app sent to the background in play and back",
         "wait 20\nbackground\nwait 1\ntree\nforeground\nwait 0.5\ntree\ntap @pause_continue\nwait 183\ntree\n", 0,
         [](const BattleScript& run) {
             const std::vector<Tree> trees = run.trees();
             ASSERT_EQ(trees.size(), 3u);
             EXPECT_TRUE(shows(trees[0], "pause_continue")) << "the background pauses the battle";
             EXPECT_TRUE(shows(trees[1], "pause_continue")) << "the pause holds after the return";
             EXPECT_EQ(hudCounters(trees[0]).size(), 3u);
             EXPECT_EQ(hudCounters(trees[0]), hudCounters(trees[1])) << "nothing moved while away";
             EXPECT_FALSE(shows(trees[2], "pause_continue"));
         }},
    };
    std::vector<std::string> firstReadBack;
    for (const WinCase& c : cases) {
        SCOPED_TRACE(c.what);
        forgetThePhone();
        playedBefore();
        ASSERT_EQ(launch("wait 0.2\n" + printRecords() + kRoadToTheWin + winningPlan() + c.ending), c.exitCode)
            << errors;
        c.check(*this);
        EXPECT_EQ(countStarting("battle: won, 3 stars"), 1u) << all();
        const int freshRubies = recordInt("save app 0 1");
        const int freshGold = recordInt("save app 0 2");
        EXPECT_EQ(record("save stage 0 0 2"), "cleared 0 stars 0 score 0 open 1");
        EXPECT_EQ(record("save stage 0 0 3"), "cleared 0 stars 0 score 0 open 0");

        // The end of the battle writes the save once, with the stars and their rubies together,
        // and it is on the disk before the result's buttons are tapped or the app is killed.
        const size_t won = indexOf("sound playEffect mfx/result_win.wav");
        ASSERT_LT(won, lines.size());
        const size_t after = std::min(indexOf("tap ", won), indexOf("kill", won));
        EXPECT_EQ(writesOfTheSave(won, after), 1) << around(won);
        EXPECT_LT(indexOf("sound playEffect mfx/stage_arcade_result.wav", won), after) << around(won);

        // The clear pop-up: three stars, and the rubies and gold they pay.
        const std::vector<Tree> trees = this->trees();
        ASSERT_FALSE(trees.empty());
        const Tree& result = trees.back();
        EXPECT_TRUE(shows(result, "result_next"));
        EXPECT_EQ(hudCounters(result).front(), "20") << "no enemy got through";
        const std::vector<std::string> earned = textsUnder(result, "frame=result/victory.webp", true);
        ASSERT_EQ(earned.size(), 2u) << printed;
        const int rubies = std::stoi(earned[0]), gold = std::stoi(earned[1]);
        EXPECT_GT(rubies, 0);
        EXPECT_GT(gold, 0);

        // Read in the menu, which a result that was not taken into the save would pay again.
        ASSERT_EQ(launch(played_phone::roadToMenu() + printRecords()), 0) << errors;
        EXPECT_LT(indexOf("scene Scene(MenuScene)"), indexOf("save app 0 1")) << all();
        EXPECT_EQ(recordInt("save app 0 1"), freshRubies + rubies);
        EXPECT_EQ(recordInt("save app 0 2"), freshGold + gold);
        EXPECT_EQ(record("save app 9 9"), "3");
        EXPECT_EQ(record("save stage 0 0 2"), "cleared 1 stars 3 score 0 open 1");
        for (const char* opened : {"save stage 0 0 3", "save stage 0 1 2", "save stage 2 0 2", "save stage 2 1 2",
                                   "save stage 2 2 2"})
            EXPECT_EQ(record(opened), "cleared 0 stars 0 score 0 open 1") << opened;

        // Whatever came after the win, the next launch reads the same.
        std::vector<std::string> readBack;
        for (const char* query : kWinRecords) readBack.push_back(record(query));
        if (firstReadBack.empty())
            firstReadBack = readBack;
        else
            EXPECT_EQ(readBack, firstReadBack);
    }
}

TEST_F(BattleScript, ALossIsContinuedOnlyWithTheRubiesOfItsCostAndTheNextLaunchReadsThePayment) {
    const std::string script = std::string("wait 0.2\nsave app 0 1\nsave app 9 15\n") + kLostBattle +
                               "tree\n"
                               "tap @result_continue\nwait 0.5\ntree\n"  // short of rubies
                               "save app 0 1\nsave app 9 15\n"
                               "tap @noruby_ok\nwait 0.5\nkey back\nwait 0.5\n"  // the shop it opens, closed again
                               "video ready\ntap @result_video\nvideo reward\n"
                               "video ready\ntap @result_video\nvideo reward\n"
                               "video ready\ntap @result_video\nvideo reward\n"
                               "video ready\ntap @result_video\nvideo reward\n"
                               "video reward\n"  // a report nobody asked for pays nothing
                               "save app 0 1\n"
                               "tap @result_continue\nwait 1\ntree\n"
                               "tap @wave\ntap @wave\nwait 46\ntree\n";  // the lives of the continue run out too
    ASSERT_EQ(launch(script), 0) << errors;
    std::vector<Tree> trees = this->trees();
    ASSERT_EQ(trees.size(), 4u);
    // Lines in order: the fresh values, then after the refused continue, then after the videos.
    std::vector<std::string> rubies, continues;
    for (const std::string& line : lines) {
        if (line.rfind("save app 0 1 = ", 0) == 0) rubies.push_back(line.substr(15));
        if (line.rfind("save app 9 15 = ", 0) == 0) continues.push_back(line.substr(16));
    }
    EXPECT_EQ(rubies, (std::vector<std::string>{"30", "30", "54"})) << "a fresh save, then four videos of 6";
    EXPECT_EQ(continues, (std::vector<std::string>{"0", "0"}));

    const std::vector<std::string> offered = textsUnder(trees[0], " name=result_continue ");
    ASSERT_EQ(offered.size(), 1u) << "the continue's cost";
    const int cost = std::stoi(offered[0]);
    EXPECT_GT(cost, 30);
    EXPECT_LE(cost, 54);
    EXPECT_EQ(hudCounters(trees[0]).front(), "0");

    // The refused continue: its pop-up over the offer, and nothing else changed or written.
    EXPECT_TRUE(shows(trees[1], "noruby_ok"));
    EXPECT_TRUE(shows(trees[1], "result_continue"));
    EXPECT_EQ(hudCounters(trees[1]), hudCounters(trees[0]));
    const size_t refused = indexOf("tap @result_continue");
    const size_t paid = indexOf("tap @result_continue", refused + 1);
    EXPECT_EQ(writesOfTheSave(refused, indexOf("tap @noruby_ok")), 0) << around(refused);
    const std::string spent = "java com/velotan/util/JniMethods.sendAnalytics(\"spend_virtual_currency\"";
    EXPECT_EQ(count(spent), 1);
    EXPECT_GT(indexOf(spent), paid) << "only the paid continue spends";

    // The paid continue: the battle plays on with its lives back, and ends again, the next
    // continue offered.
    EXPECT_FALSE(shows(trees[2], "result_continue"));
    const std::vector<std::string> playing = hudCounters(trees[2]);
    ASSERT_EQ(playing.size(), 3u);
    EXPECT_EQ(playing[0], "10");
    EXPECT_EQ(count("sound playEffect mfx/stage_arcade_result.wav"), 2);
    EXPECT_TRUE(shows(trees[3], "result_continue"));
    EXPECT_EQ(hudCounters(trees[3]).front(), "0");

    ASSERT_EQ(launch("wait 0.2\nsave app 0 1\nsave app 9 15\n"), 0) << errors;
    EXPECT_EQ(recordInt("save app 0 1"), 54 - cost);
    EXPECT_EQ(record("save app 9 15"), "1");
}

TEST_F(BattleScript, TheReviewPromptShowsOnceAtTheThirdEndOfABattleOverLaunches) {
    const std::string retried = "tap @result_retry\nwait 1\ntap @wave\ntap @wave\nwait 40\ntree\n";
    const std::string review = "java com/velotan/util/JniMethods.sendTrackerInfo(\"PlayScene\", \"GAMEREVIEW\", ";
    // Two losses: the first battle and its retry.
    ASSERT_EQ(launch(std::string("wait 0.2\n") + kLostBattle + "tree\n" + retried), 0) << errors;
    std::vector<Tree> trees = this->trees();
    ASSERT_EQ(trees.size(), 2u);
    for (const Tree& tree : trees) {
        EXPECT_TRUE(shows(tree, "result_retry"));
        EXPECT_FALSE(shows(tree, "review_ok"));
    }
    EXPECT_EQ(count(review), 0);

    // The next launch's battle is the third: its end asks for a review, once.
    ASSERT_EQ(launch(played_phone::roadToBattle(2, 2, kQuestIndex) +
                     "wait 2\ntap @wave\ntap @wave\nwait 40\ntree\n"
                     "tap @review_ok\nwait 0.5\ntree\n" +
                  retried),
              0)
        << errors;
    trees = this->trees();
    ASSERT_EQ(trees.size(), 3u);
    EXPECT_TRUE(shows(trees[0], "review_ok"));
    EXPECT_TRUE(shows(trees[0], "result_retry"));
    EXPECT_FALSE(shows(trees[1], "review_ok"));
    EXPECT_TRUE(shows(trees[1], "result_retry")) << "the result stays under the prompt";
    EXPECT_FALSE(shows(trees[2], "review_ok")) << "the fourth end asks no more";
    EXPECT_TRUE(shows(trees[2], "result_retry"));
    EXPECT_EQ(count(review + "\"VIEW\""), 1);
    EXPECT_EQ(count("sound playEffect mfx/pop_warn.wav"), 1);
    const size_t ok = indexOf("tap @review_ok");
    EXPECT_LT(indexOf(review + "\"VIEW\""), ok);
    EXPECT_EQ(count(review + "\"SELECT\"", ok), 1) << around(ok);
    EXPECT_EQ(count("java com/velotan/util/JniMethods.goMarketApp(", ok), 1) << around(ok);
    EXPECT_EQ(count("sound playEffect mfx/stage_arcade_result.wav"), 2);
}

TEST_F(BattleScript, AStageWonFromTheWorldMapShowsItsNodeWithItsStarsAndTheCursorOnTheNextStage) {
    // Before: stage index 2 is the cursor's (number 3), its node not shown yet.
    const std::string script = played_phone::roadToMenu() + "tree\n" + played_phone::menuToBattle(2, 0, kQuestIndex) +
                               winningPlan() + "wait 201.5\ntap @result_next\nwait 2\ntree\n";
    ASSERT_EQ(launch(script), 0) << errors;
    const std::vector<Tree> trees = this->trees();
    ASSERT_EQ(trees.size(), 2u) << printed;
    const Tree& before = trees[0];
    const Tree& after = trees[1];
    EXPECT_FALSE(shows(before, "menu_stage_2"));
    EXPECT_TRUE(shows(before, "menu_stage_1"));
    EXPECT_EQ(positionOf(before, "menu_cursor"), "(180,456)") << "on the node of stage index 2";
    EXPECT_EQ(textsUnder(before, " name=menu_cursor "), (std::vector<std::string>{"3"}));
    EXPECT_EQ(indexOf("tap @menu_cursor"), indexOf("tap @", indexOf("tap @title_start") + 1))
        << "the first tap after the title's";

    // After the win, back in the menu: the node with its three stars of the easy level (and the
    // mark of no normal or hard star), and the cursor moved on to stage index 3.
    ASSERT_TRUE(shows(after, "menu_stage_2")) << printed;
    EXPECT_EQ(positionOf(after, "menu_stage_2"), "(180,456)");
    std::vector<std::string> stars = starsUnder(after, "menu_stage_2");
    std::sort(stars.begin(), stars.end());
    EXPECT_EQ(stars, (std::vector<std::string>{"menu/star03.webp", "menu/star10.webp"}));
    EXPECT_EQ(positionOf(after, "menu_cursor"), "(346,530)");
    EXPECT_EQ(textsUnder(after, " name=menu_cursor "), (std::vector<std::string>{"4"}));
    EXPECT_FALSE(shows(after, "menu_stage_3"));
    EXPECT_LT(indexOf("tap @result_next"), indexOf("scene Scene(MenuScene)", indexOf("tap @result_next"))) << all();
}

}  // namespace
}  // namespace host
