// The consent screens through the host: the first launch on a European phone asks at the gate,
// on a Korean phone at the agreement screen; an answer given is not asked again, and Back, which
// ends the run, leaves the question open for the next launch.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "host/host_run.h"
#include "tests/host/host_launch.h"
#include "tests/host/played_phone.h"

namespace host {
namespace {

using ConsentLaunchTest = host_launch::HostLaunchTest;

// These texts are looked up in the launch's reported lines. indexOf gives lines.size() when
// nothing matches, so EXPECT_EQ against lines.size() asserts that a screen never came, and
// EXPECT_LT that it did.
constexpr const char* kAgree = "scene Scene(AgreeScene)";
constexpr const char* kGate = "scene Scene(GdprScene)";
constexpr const char* kLogo = "scene Scene(Logo)";
constexpr const char* kTitle = "scene Scene(TitleScene name=title_start)";

TEST_F(ConsentLaunchTest, TheContentCheckNamesTheConsentScreensFiles) {
    EXPECT_EQ(missingContent(GRENDMOOR_CONTENT_DIR), std::vector<std::string>{});
    // The scratch directory holds no content, so the check has to list these files as missing. The
    // line above covers the opposite case, where the real content directory leaves the list empty.
    const std::vector<std::string> missing = missingContent(scratch.path());
    for (const char* file : {"raw/agree_k.xml", "gfx/game/small/agree.plist", "gdpr/board.webp"})
        EXPECT_NE(std::find(missing.begin(), missing.end(), file), missing.end()) << file;
}

TEST_F(ConsentLaunchTest, AnEuropeanPhoneGoesGateAgreeLogoOnceAndNotAgain) {
    const auto european = [](HostOptions& options) { options.country = "DE"; };
    // The country alone makes this phone European; the language stays at the fixture's default.
    // The long second wait gives the logo time to pass, so that the title is reported before the
    // script ends.
    ASSERT_EQ(launch("wait 0.5\ntap @gdpr_agree\nwait 4.5\n", european), 0) << errors;
    const size_t gate = indexOf(kGate);
    const size_t agree = indexOf("tap @gdpr_agree");
    const size_t logo = indexOf(kLogo);
    // The four comparisons form one chain, gate < tap < logo < title < lines.size(). An absent
    // line would have index lines.size() and break the chain, so together they prove presence as
    // well as order.
    EXPECT_LT(gate, agree) << all();
    EXPECT_LT(agree, logo) << all();
    EXPECT_LT(logo, indexOf(kTitle)) << all();
    EXPECT_LT(indexOf(kTitle), lines.size()) << all();

    // The second launch uses the same writable directory, where the first one left its answer.
    // Clearing that directory in between would bring the gate back.
    ASSERT_EQ(launch("wait 0.5\n", european), 0) << errors;
    EXPECT_EQ(indexOf(kGate), lines.size()) << all();
    EXPECT_LT(indexOf(kLogo), lines.size()) << all();
}

TEST_F(ConsentLaunchTest, BackOnTheGateEndsTheRunAndTheNextLaunchAsksAgain) {
    const auto european = [](HostOptions& options) { options.country = "FR"; };
    // The tap after Back is there on purpose: if the run went on, it would answer the gate and the
    // next launch would not ask. The host still returns 0, as Back is a normal end.
    ASSERT_EQ(launch("wait 0.5\nkey back\nwait 1\ntap @gdpr_agree\n", european), 0) << errors;
    EXPECT_EQ(errors, "") << "the lines after the end are not run";
    EXPECT_LT(indexOf(kGate), indexOf("key back")) << all();
    // The search starts at the Back line, so an earlier "scene none" cannot satisfy it.
    EXPECT_LT(indexOf("scene none", indexOf("key back")), lines.size()) << all();
    EXPECT_EQ(indexOf(kLogo), lines.size()) << all();
    EXPECT_EQ(lines.back(), "library unloaded") << all();

    ASSERT_EQ(launch("wait 0.5\n", european), 0) << errors;
    EXPECT_LT(indexOf(kGate), lines.size()) << all();
    EXPECT_EQ(indexOf(kLogo), lines.size()) << all();
}

TEST_F(ConsentLaunchTest, AWithdrawalInTheMenuEndsTheRunAndTheGateAsksAgainAtTheNextLaunch) {
    ASSERT_EQ(played_phone::prepare(writable.path(), {2, {}}, "DE"), "");
    const auto european = [](HostOptions& options) { options.country = "DE"; };
    // The first tap answers the gate, which this prepared phone still shows, and the road to the
    // menu follows. The last tap comes after the withdrawal has ended the run, so it must be
    // skipped without an error.
    ASSERT_EQ(launch("wait 0.5\ntap @gdpr_agree\n" + played_phone::roadToMenu() +
                         "tap @menu_option\nwait 0.5\ntap @option_gdpr\nwait 0.5\ntap @gdpr_withdraw\nwait 0.5\n"
                         "tap @gdpr_yes\nwait 1\ntap @menu_option\n",
                     european),
              0)
        << errors;
    EXPECT_EQ(errors, "") << "the lines after the end are not run";
    const size_t yes = indexOf("tap @gdpr_yes");
    EXPECT_LT(indexOf("scene Scene(MenuScene)"), yes) << all();
    EXPECT_LT(indexOf("scene none", yes), lines.size()) << all();
    EXPECT_EQ(lines.back(), "library unloaded") << all();

    ASSERT_EQ(launch("wait 0.5\n", european), 0) << errors;
    EXPECT_LT(indexOf(kGate), lines.size()) << all();
    EXPECT_EQ(indexOf(kLogo), lines.size()) << all();
}

TEST_F(ConsentLaunchTest, AKoreanPhoneAgreesToTheTermsFirstAndThenAtTheGateWhereItIsDue) {
    // The language is Korean in both cases and only the country differs: KR expects the agreement
    // screen alone, DE the agreement screen and then the gate.
    const struct {
        const char* country;
        bool gate;
    } cases[] = {{"KR", false}, {"DE", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.country);
        // A new phone each time.
        for (const auto& entry : std::filesystem::directory_iterator(writable.path())) std::filesystem::remove_all(entry);
        const auto korean = [&c](HostOptions& options) {
            options.language = "ko";
            options.country = c.country;
        };
        // The gate is answered only where it is due. For KR this is empty, and the script just
        // waits from the ticks to the logo.
        const std::string gateAnswer = c.gate ? "wait 0.5\ntap @gdpr_agree\n" : "";
        ASSERT_EQ(launch("wait 0.5\ntap @agree_service\ntap @agree_personal\nwait 1\n" + gateAnswer + "wait 1\n", korean),
                  0)
            << errors;
        const size_t terms = indexOf(kAgree);
        // The personal-data tick is the second of the two, so whatever follows the agreement
        // screen must be reported after this line.
        const size_t ticked = indexOf("tap @agree_personal");
        EXPECT_LT(terms, ticked) << all();
        if (c.gate) {
            EXPECT_LT(ticked, indexOf(kGate)) << all();
            EXPECT_LT(indexOf(kGate), indexOf(kLogo)) << all();
        } else {
            EXPECT_EQ(indexOf(kGate), lines.size()) << all();
        }
        EXPECT_LT(ticked, indexOf(kLogo)) << all();
        EXPECT_LT(indexOf(kLogo), lines.size()) << all();

        // Both answers must have been kept: with the same language and country, the next launch
        // goes to the logo past either screen.
        ASSERT_EQ(launch("wait 0.5\n", korean), 0) << errors;
        EXPECT_EQ(indexOf(kAgree), lines.size()) << all();
        EXPECT_EQ(indexOf(kGate), lines.size()) << all();
        EXPECT_LT(indexOf(kLogo), lines.size()) << all();
    }
}

}  // namespace
}  // namespace host
