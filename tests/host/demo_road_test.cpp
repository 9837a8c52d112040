// The README's first command through the host: the demo script on a new phone, after each kind
// of first launch, the script of the runs after it on the same writable directory, and the demo
// played twice to the same account and the same saves.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/save_data.h"
#include "app/save_file_reader.h"
#include "host/host_run.h"
#include "tests/host/host_launch.h"

namespace host {
namespace {

// The device clocks scripts/run.sh gives the first run and the runs after it.
constexpr const char* kFirstRunClock = "2026-03-14 09:00:00";
constexpr const char* kLaterRunClock = "2026-03-14 18:00:00";

constexpr const char* kLogo = "scene Scene(Logo)";
constexpr const char* kTitle = "scene Scene(TitleScene name=title_start)";
constexpr const char* kStory = "scene Scene(EventScene)";
constexpr const char* kMenu = "scene Scene(MenuScene)";
constexpr const char* kStageSelect = "scene Scene(StageScene)";
constexpr const char* kBattle = "scene Scene(PlayScene)";
constexpr const char* kUpgrade = "scene Scene(UpgradeScene)";

std::string hostScript(const char* name) {
    std::ifstream in(std::string(GRENDMOOR_HOST_SCRIPTS) + "/" + name);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct DemoRoadTest : host_launch::HostLaunchTest {
    // The value the `nth` held `expect save MAIN SUB VALUE` line found (0 the first); empty when
    // none.
    std::string saved(const std::string& key, size_t nth = 0) const {
        const std::string head = "expect save app " + key + " is \"";
        for (size_t at = indexOf(head), n = 0; at < lines.size(); at = indexOf(head, at + 1), ++n)
            if (n == nth) return lines[at].substr(head.size(), lines[at].size() - head.size() - 1);
        return "";
    }
    int savedInt(const std::string& key, size_t nth = 0) const { return std::atoi(saved(key, nth).c_str()); }
    void expectInOrder(const std::vector<std::string>& texts) const {
        size_t at = 0;
        for (const std::string& text : texts) {
            const size_t next = indexOf(text, at);
            EXPECT_LT(next, lines.size()) << text << " after line " << at << ":\n" << all();
            if (next == lines.size()) return;
            at = next + 1;
        }
    }
    // The save on the disk, as the next launch reads it; false when it does not read.
    bool readSave(SaveData& save) const {
        const std::optional<std::string> text = readableSaveText(writable.read("vlsave0.sav"));
        return text && save.replaceWith(*text);
    }
    void forgetThePhone() {
        for (const engine_test::TempDir* dir : {&writable, &phoneStore})
            for (const auto& entry : std::filesystem::directory_iterator(dir->path())) std::filesystem::remove_all(entry);
    }
};

TEST_F(DemoRoadTest, TheDemoPlaysTheWholeGameOnANewPhoneAndTheNextRunContinuesIt) {
    const struct {
        const char* name;
        const char* country;
        const char* language;
        const char* consent;  // the answer the phone's first launch asks for, before the demo
    } phones[] = {
        {"a phone that asks for nothing", "US", "en", ""},
        {"a Korean phone", "KR", "ko", "wait 0.5\ntap @agree_service\ntap @agree_personal\nwait 1\n"},
        {"a European phone", "DE", "en", "wait 0.5\ntap @gdpr_agree\n"},
    };
    const std::string demo = hostScript("demo.script");
    const std::string later = hostScript("demo_continue.script");
    ASSERT_FALSE(demo.empty());
    ASSERT_FALSE(later.empty());
    for (const auto& phone : phones) {
        SCOPED_TRACE(phone.name);
        forgetThePhone();
        const auto on = [&](const char* clock) {
            return [&phone, clock](HostOptions& options) {
                options.country = phone.country;
                options.language = phone.language;
                options.clock = clock;
            };
        };
        ASSERT_EQ(launch(phone.consent + demo, on(kFirstRunClock)), 0) << errors << all();
        EXPECT_EQ(errors, "");
        expectInOrder({kLogo, kTitle, kStory, kMenu, kStageSelect, kBattle, "sound playEffect mfx/result_win.wav",
                       kStory, kMenu, kUpgrade, kMenu, kUpgrade, kMenu, "tap @quit_no", "tap @quit_yes", "app ended"});
        // Every line ran: the Yes was the last.
        EXPECT_EQ(indexOf("script: line"), lines.size()) << all();

        // The battle's tutorial: the fireball cast on the enemy it points at ends it.
        const size_t cast = indexOf("tap @info");
        EXPECT_LT(indexOf("sound playEffect mfx/hit_skill_fire.wav", cast), indexOf("tap @", cast + 1)) << all();
        // No enemy got through: three stars, and their rubies and gold.
        EXPECT_EQ(countStarting("sound playEffect mfx/enemy_goal.wav"), 0u) << all();
        EXPECT_EQ(countStarting("sound playEffect mfx/result_win.wav"), 1u) << all();
        EXPECT_TRUE(saw("save stage 0 0 0: cleared 1 stars 3 score 0 open 1")) << all();
        const int wonRubies = savedInt("0 1", 0);
        EXPECT_GT(wonRubies, 30) << "more than a new save's";
        // Both upgrades done, finished early for rubies and paid for with gold.
        EXPECT_EQ(saved("5 1"), "1") << all();
        EXPECT_EQ(saved("1 3"), "1") << all();
        const int upgradedRubies = savedInt("0 1", 1);
        EXPECT_LT(upgradedRubies, wonRubies) << all();
        EXPECT_LT(savedInt("0 2", 1), savedInt("0 2", 0)) << all();
        // The pack is paid once, confirmed once and granted once.
        EXPECT_EQ(countStarting("store: paid td_shop_ruby_2"), 1u) << all();
        EXPECT_EQ(countStarting("store: confirmPayment"), 1u) << all();
        EXPECT_EQ(savedInt("0 1", 2), upgradedRubies + 100) << all();

        SaveData save;
        ASSERT_TRUE(readSave(save));
        for (int tutorial : {0, 1, 2, 3}) EXPECT_EQ(save.getAppData(SaveData::kTutorial, tutorial), 1.0f) << tutorial;

        // The next run on that phone: no consent screen, no story; the cleared stage on the map,
        // and the currencies and upgrades the first run left.
        const std::string rubies = saved("0 1", 2), gold = saved("0 2", 1);
        ASSERT_EQ(launch(later, on(kLaterRunClock)), 0) << errors << all();
        EXPECT_EQ(errors, "");
        expectInOrder({kLogo, kTitle, kMenu, "tap @menu_stage_0", kStageSelect, kMenu, kUpgrade, kMenu, "app ended"});
        for (const char* asked : {"scene Scene(AgreeScene)", "scene Scene(GdprScene)", kStory})
            EXPECT_EQ(indexOf(asked), lines.size()) << asked << "\n" << all();
        EXPECT_TRUE(saw("save stage 0 0 0: cleared 1 stars 3 score 0 open 1")) << all();
        EXPECT_EQ(saved("0 1"), rubies) << all();
        EXPECT_EQ(saved("0 2"), gold) << all();
        EXPECT_EQ(saved("5 1"), "1") << all();
        EXPECT_EQ(saved("1 3"), "1") << all();
    }
}

TEST_F(DemoRoadTest, TheDemoPlayedTwiceFromNewPhonesPrintsTheSameAccountAndWritesTheSameSaves) {
    keepStamps = true;
    const std::string demo = hostScript("demo.script");
    const auto firstRun = [](HostOptions& options) { options.clock = kFirstRunClock; };
    // What a run leaves to compare: its lines but those of wall time, what it printed, its save
    // files. The settings store holds the device's id, which every new phone makes at random.
    struct Run {
        std::vector<std::string> lines;
        std::string printed;
        std::map<std::string, std::string> saves;
    };
    const auto play = [&]() {
        forgetThePhone();
        Run run;
        EXPECT_EQ(launch(demo, firstRun), 0) << errors;
        for (const std::string& line : lines)
            if (line.find("wall") == std::string::npos) run.lines.push_back(line);
        run.printed = printed;
        for (const char* name : {"vlsave0.sav", "vlsave0.sav.bak", "vlsi.sav", "vlsi.sav.bak"})
            run.saves[name] = writable.read(name);
        return run;
    };
    const Run first = play();
    const Run second = play();
    ASSERT_GT(first.lines.size(), 1000u);
    EXPECT_EQ(first.lines, second.lines);
    EXPECT_EQ(first.printed, second.printed);
    for (const auto& [name, bytes] : first.saves) {
        EXPECT_FALSE(bytes.empty()) << name;
        EXPECT_TRUE(bytes == second.saves.at(name)) << name << " differs";
    }
}

}  // namespace
}  // namespace host
