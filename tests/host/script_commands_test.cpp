/*
 * Plays small scripts line by line and checks where their taps land, what they report, what goes
 * to the errors and how the run ends. One group runs them on a hand-built screen whose phone steps
 * the frames, so positions and times are known to the frame. The other launches the host on the
 * app itself and looks at exit codes and the order of reports. Many cases put a further line after
 * the one under test, because whether that line ran tells a script that went on from one that
 * stopped.
 */
#include "host/script_runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/phone.h"
#include "host/script_expectations.h"
#include "platform/engine/actions_instant.h"
#include "platform/engine/actions_interval.h"
#include "platform/engine/director.h"
#include "platform/engine/event_dispatcher.h"
#include "platform/engine/event_listener.h"
#include "platform/engine/gl_view.h"
#include "platform/engine/label.h"
#include "platform/engine/node.h"
#include "platform/engine/scene.h"
#include "platform/engine/touch.h"
#include "tests/host/host_launch.h"
#include "tests/host/played_phone.h"

namespace host {
namespace {

// A screen of its own on the phone's view (1280 x 720, the design size): three nodes named
// `slot`, the first hidden and the third under a hidden holder, so the visible ones are the
// second and the fourth; a button holding a label under a hidden one; a bare label; a node with
// no label; a node that shows 0.5 s after the screen starts. Every touch-down is recorded in
// design coordinates (y up).
struct ScriptCommandsTest : ::testing::Test {
    void SetUp() override {
        // A report is kept from two characters after its first ']', which drops the bracketed
        // front and the space behind it, so that the tests compare only the words.
        setReportSink([this](const std::string& line) { lines.push_back(line.substr(line.find(']') + 2)); });
        engine::Director* director = engine::Director::getInstance();
        engine::GLView* view = engine::GLView::createWithRect("test", engine::Rect(0.0f, 0.0f, 1280.0f, 720.0f));
        // With the design size equal to the view's, one unit is one pixel and there is no border,
        // so a node's centre can be compared directly with the touch that lands on it.
        view->setDesignResolutionSize(1280.0f, 720.0f, engine::ResolutionPolicy::SHOW_ALL);
        director->setOpenGLView(view);

        engine::Scene* scene = engine::Scene::create();
        add(scene, "slot", {0.0f, 0.0f})->setVisible(false);
        add(scene, "slot", {100.0f, 600.0f});  // centre (110, 610)
        engine::Node* hiddenHolder = add(scene, "holder", {0.0f, 0.0f});
        hiddenHolder->setVisible(false);
        add(hiddenHolder, "slot", {300.0f, 300.0f});
        add(scene, "slot", {500.0f, 400.0f});  // centre (510, 410)

        engine::Node* button = add(scene, "gold", {700.0f, 600.0f});
        // The hidden label goes in first, so a search that took a button's first label without
        // looking at its visibility would read 0 instead of 380.
        engine::Label* stale = engine::Label::createWithSystemFont("0", "Arial", 20.0f);
        stale->setVisible(false);
        button->addChild(stale);
        button->addChild(engine::Label::createWithSystemFont("380", "Arial", 20.0f));
        engine::Label* title = engine::Label::createWithSystemFont("Stage 1 \"Forest\"", "Arial", 20.0f);
        title->setName("title");
        scene->addChild(title);
        add(scene, "plain", {900.0f, 600.0f});
        engine::Node* late = add(scene, "late", {900.0f, 100.0f});
        late->setVisible(false);
        late->runAction(engine::Sequence::create(engine::DelayTime::create(0.5f), engine::Show::create()));

        auto* listener = engine::EventListenerTouchOneByOne::create();
        // Each touch-down adds one entry here, which lets the tests count taps as well as place
        // them.
        listener->onTouchBegan = [this](engine::Touch* touch, engine::Event*) {
            touched.push_back(touch->getLocation());
            return true;
        };
        director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
        director->runWithScene(scene);
        // A frame is run before any script so that the scene has started; it also uses up a little
        // of the 0.5 s that the late node waits.
        phone.step(1);
    }
    // The report sink and the touch listener both hold a pointer to this fixture, so the director
    // is ended and the sink taken away before the fixture is destroyed.
    void TearDown() override {
        engine::Director* director = engine::Director::getInstance();
        director->end();
        director->setOpenGLView(nullptr);
        setReportSink(nullptr);
    }
    // Every node is 20 x 20 and placed by its lower left corner, so its centre, where a tap lands,
    // is 10 further right and up: (500, 400) gives (510, 410).
    static engine::Node* add(engine::Node* parent, const std::string& name, engine::Vec2 at) {
        engine::Node* node = engine::Node::create();
        node->setName(name);
        node->setPosition(at);
        node->setContentSize({20.0f, 20.0f});
        parent->addChild(node);
        return node;
    }
    // Every call goes on with the same phone and screen, so time passed and nodes shown by one
    // script are still there for the next. Only the errors are replaced on each call.
    ScriptOutcome play(const std::string& script) {
        std::istringstream in(script);
        std::ostringstream out, err;
        const ScriptOutcome outcome = runScript(phone, in, out, err);
        errors = err.str();
        return outcome;
    }

    Phone phone;
    // Reports and touches pile up over the whole test, SetUp's frame included, so a test that
    // counts them per script has to clear them itself.
    std::vector<std::string> lines;
    std::vector<engine::Vec2> touched;
    std::string errors;
};

TEST_F(ScriptCommandsTest, TheNthVisibleNodeOfANameIsCountedInTheOrderOfTheFirst) {
    const struct {
        const char* line;
        engine::Vec2 landed;
    } cases[] = {
        {"tap @slot", {110.0f, 610.0f}},
        {"tap @slot#1", {110.0f, 610.0f}},
        {"tap @slot#2   # the hidden one and the one under a hidden holder are not counted", {510.0f, 410.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // The count of one below holds only for this case's own tap, so earlier touches are
        // dropped first.
        touched.clear();
        ASSERT_TRUE(play(c.line)) << errors;
        ASSERT_EQ(touched.size(), 1u);
        EXPECT_NEAR(touched[0].x, c.landed.x, 0.01f);
        EXPECT_NEAR(touched[0].y, c.landed.y, 0.01f);
    }
    // The report measures y from the top of the screen while the touches measure it from the
    // bottom: 720 - 410 = 310.
    EXPECT_EQ(lines.back(), "tap @slot#2 (510 310)");
}

// A readable ordinal that is too high is answered with the number of visible nodes, in the
// singular for one, and a name with none visible gets a wording of its own. An ordinal of 0, an
// empty one, a letter or a missing name does not read at all.
TEST_F(ScriptCommandsTest, AnOrdinalBeyondTheCountOrNotAWholeNumberFromOneStopsTheScript) {
    const struct {
        const char* line;
        const char* why;
    } cases[] = {
        {"tap @slot#3", "(only 2 visible nodes named slot)"},
        {"tap @gold#2", "(only 1 visible node named gold)"},
        {"tap @holder#1", "(no visible node named holder)"},
        {"tap @slot#0", "cannot read"},
        {"tap @slot#", "cannot read"},
        {"tap @slot#x", "cannot read"},
        {"tap @#2", "cannot read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // The second line would land on a visible node if it ran, so the empty list of touches
        // after the loop proves that all the scripts stopped at their first line.
        const ScriptOutcome outcome = play(std::string(c.line) + "\ntap @slot\n");
        EXPECT_FALSE(outcome.completed);
        EXPECT_NE(errors.find("script line 1: "), std::string::npos) << errors;
        EXPECT_NE(errors.find(c.why), std::string::npos) << errors;
    }
    EXPECT_TRUE(touched.empty());
}

TEST_F(ScriptCommandsTest, ALabelExpectationReadsTheShownLabelAndAFailedOneLetsTheScriptGoOn) {
    // Unquoted text is trimmed and may contain quotes as they are; quoted text keeps its spaces,
    // so "380 " differs from 380, and needs a backslash before an inner quote. The cases share one
    // running screen, so the seven taps before the @late case must together take less than the 0.5
    // s after which that node shows; cases that take longer belong behind it.
    const struct {
        const char* line;
        bool held;
        const char* message;  // on the errors when it fails
    } cases[] = {
        {"expect label @gold 380", true, ""},  // the shown label the button holds, not the hidden one
        {"expect label @gold   380  # trimmed, and the comment cut", true, ""},
        {"expect label @title \"Stage 1 \\\"Forest\\\"\"", true, ""},
        {"expect label @title Stage 1 \"Forest\"", true, ""},
        {"expect label @gold 400", false, "expect: line 1: label @gold is \"380\", expected \"400\""},
        {"expect label @gold \"380 \"", false, "expect: line 1: label @gold is \"380\", expected \"380 \""},
        {"expect label @slot#2 1", false, "expect: line 1: label @slot#2 is missing (the node holds no shown label)"},
        {"expect label @late 1", false, "expect: line 1: label @late is not shown, expected \"1\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        touched.clear();
        const ScriptOutcome outcome = play(std::string(c.line) + "\ntap @slot\n");
        EXPECT_TRUE(outcome.completed) << errors;
        EXPECT_EQ(outcome.expectations, 1);
        // A script that runs to its end is completed even when an expectation fails; only its
        // conversion to bool takes the failure into account.
        EXPECT_EQ(outcome.failedExpectations, c.held ? 0 : 1);
        EXPECT_EQ(static_cast<bool>(outcome), c.held);
        EXPECT_EQ(touched.size(), 1u);  // the line after it ran
        if (c.held) EXPECT_EQ(errors, "");
        else EXPECT_EQ(errors.rfind(c.message, 0), 0u) << errors;
    }
}

TEST_F(ScriptCommandsTest, AnUntilOrAnExpectationThatDoesNotReadStopsTheScript) {
    // The lines fail for different reasons: a target or value is left out, the @ is missing, a
    // bound is negative, too large, doubled or no number, or a quoted text is unclosed, followed
    // by more or holds an unknown escape. For saves, 1.005 is refused, while 30.00 reads well in a
    // launch further down.
    const char* const bad[] = {
        "until",                 "until nowhere",            "until scene",
        "until @slot abc",       "until @slot 2 3",          "until @slot -1",
        "until @slot 100000",    "until scene MenuScene -1", "until @slot#0",
        "expect label @gold",    "expect label gold 380",    "expect label @gold \"380",
        "expect label @gold \"380\" more", "expect label @gold \"a\\qb\"", "expect scene",
        "expect save 0 2",       "expect save 0 2 1.005",    "expect save 0 2 12x",
        "expect colour @gold red",
    };
    for (const char* line : bad) {
        SCOPED_TRACE(line);
        const ScriptOutcome outcome = play(std::string(line) + "\n");
        EXPECT_FALSE(outcome.completed);
        // An expectation that cannot be read counts neither as made nor as failed, so a typing
        // mistake is not taken for a wrong value on the screen.
        EXPECT_EQ(outcome.expectations, 0);
        EXPECT_NE(errors.find("script line 1: cannot read"), std::string::npos) << errors;
    }
}

TEST_F(ScriptCommandsTest, UntilANodeShowsStepsFramesAndEndsInTheFrameItShows) {
    // All times are the phone's own, not the wall clock's, so the measured spans do not depend on
    // how fast the machine runs the frames.
    const double start = phone.now();
    ASSERT_TRUE(play("until @late#1 2\n")) << errors;
    // Shown by the frame that runs past its 0.5 s, not at the bound.
    EXPECT_NEAR(phone.now() - start, 0.5, 2.0 * Phone::kFrameTime);
    // Only the first digits are compared, as the exact time depends on which frame passes the half
    // second.
    EXPECT_EQ(lines.back().rfind("until @late#1: met after 0.5", 0), 0u) << lines.back();

    const double before = phone.now();
    ASSERT_TRUE(play("until @slot\n")) << errors;
    EXPECT_EQ(phone.now(), before);  // true already: no frame
    EXPECT_EQ(lines.back(), "until @slot: met after 0.000 s");

    EXPECT_FALSE(play("wait 0\nuntil @slot#3 1.5\ntap @slot\n"));
    EXPECT_NEAR(phone.now() - before, 1.5, 1e-3);
    EXPECT_EQ(errors, "script line 2: \"until @slot#3\" not met within 1.5 s (no visible node @slot#3)\n");
    EXPECT_TRUE(touched.empty());
}

// A layer's type is compared whole and without what follows the space: MenuScene matches but Menu
// does not, and title_start, the layer's name, does not either. The word Scene before the bracket
// is not a layer, while a report without brackets matches as it stands.
TEST(SceneNames, ANameMatchesTheWholeReportOrTheTypeOfOneOfItsLayers) {
    const struct {
        const char* reported;
        const char* name;
        bool matches;
    } cases[] = {
        {"Scene(MenuScene)", "MenuScene", true},
        {"Scene(MenuScene)", "Scene(MenuScene)", true},
        {"Scene(TitleScene name=title_start)", "TitleScene", true},
        {"Scene(TitleScene name=title_start)", "Scene(TitleScene name=title_start)", true},
        {"Scene(PlayScene,LoadingLayer name=loading)", "LoadingLayer", true},
        {"Scene(PlayScene,LoadingLayer name=loading)", "PlayScene", true},
        {"TransitionFade", "TransitionFade", true},
        {"Scene(MenuScene)", "Menu", false},
        {"Scene(MenuScene)", "Scene", false},
        {"Scene(TitleScene name=title_start)", "title_start", false},
        {"TransitionFade", "MenuScene", false},
        {"none", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.reported) + " / " + c.name);
        EXPECT_EQ(sceneNameMatches(c.reported, c.name), c.matches);
    }
}

// The commands on the app itself, each script a launch of the host: its exit code and what it
// said. The phone has played before, so the title leads to the menu.
using ScriptCommandsLaunch = host_launch::HostLaunchTest;

TEST_F(ScriptCommandsLaunch, TheHostExitsOneAfterTheScriptWhenAnExpectationFailedAndTwoWhenALineStoppedIt) {
    // The directory is prepared once for all the cases, so no script may change the 8000 that a
    // later one still expects.
    ASSERT_EQ(played_phone::prepare(writable.path(), {1, {}}), "");
    const std::string toMenu = "until scene TitleScene\ntap @title_start\nuntil scene MenuScene 5\n";
    const struct {
        const char* what;
        std::string script;
        int code;
        const char* error;  // a line of the errors; "" when there are none
    } cases[] = {
        {"all held", toMenu + "until @menu_gold\nexpect label @menu_gold 8000\nexpect save 0 2 8000\n"
                              "expect save 0 1 30.00\nexpect scene Scene(MenuScene)\n",
         0, ""},
        {"a scene as reported, its layer's name and all",
         "until scene Scene(TitleScene name=title_start)\nuntil scene Scene(TitleScene name=title_start) 1\n"
         "expect scene Scene(TitleScene name=title_start)\n",
         0, ""},
        {"a failed expectation", toMenu + "expect label @menu_gold 400\nexpect save 0 2 8000\ntap @menu_exit\n", 1,
         "expect: line 4: label @menu_gold is \"8000\", expected \"400\"\n"},
        {"a line that does not read", "until scene\n", 2, "script line 1: cannot read \"until scene\"\n"},
        {"a save outside the codes", toMenu + "expect save 0 9 1\n", 2, "(the sub code of main code 0 is 0-"},
        {"the bound passed", "until scene MenuScene 1\n", 2,
         "script line 1: \"until scene MenuScene\" not met within 1 s (the scene is Scene(Logo))\n"},
        {"an ordinal beyond the count", toMenu + "tap @menu_gold#2\n", 2,
         "script line 4: cannot read \"tap @menu_gold#2\" (only 1 visible node named menu_gold)\n"},
        {"a failed expectation, then a line that stops", "expect scene MenuScene\nuntil @menu_gold 0.5\n", 2,
         "script line 2: \"until @menu_gold\" not met within 0.5 s (no visible node @menu_gold)\n"},
    };
    // A script that stops gives 2 even when an expectation failed before it, as the last case
    // shows; 1 is left for scripts that ran to their end.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(launch(c.script), c.code) << errors << all();
        if (*c.error == '\0') EXPECT_EQ(errors, "");
        else EXPECT_NE(errors.find(c.error), std::string::npos) << errors;
        // The closing report is the same for all three codes, so a stopped script still goes
        // through the host's shutdown.
        EXPECT_EQ(lines.back(), "library unloaded");
    }
}

TEST_F(ScriptCommandsLaunch, AFailedExpectationIsToldInOrderAndTheRunGoesOnToItsEnd) {
    ASSERT_EQ(played_phone::prepare(writable.path(), {1, {}}), "");
    ASSERT_EQ(launch("until scene TitleScene\nexpect scene MenuScene\ntap @title_start\nuntil scene MenuScene\n"), 1);
    // Comparing positions checks the order: the failure has to be reported before the next line's
    // tap, not gathered up for the end of the run.
    EXPECT_LT(indexOf("expect scene is \"Scene(TitleScene name=title_start)\", expected \"MenuScene\": failed"),
              indexOf("tap @title_start"))
        << all();
    EXPECT_LT(indexOf("until scene MenuScene: met after"), lines.size()) << all();
    // The tally goes to the errors; the until lines are not counted, which leaves 1 of 1.
    EXPECT_NE(errors.find("grendmoor_host: 1 of 1 expectations failed"), std::string::npos) << errors;
}

TEST_F(ScriptCommandsLaunch, AnUntilTheAppEndsBeforeFailsItsLine) {
    // A withdrawn consent ends the app a little after the confirmation's tap.
    ASSERT_EQ(played_phone::prepare(writable.path(), {1, {}}, "DE"), "");
    // The country is set both for the prepared phone and for this launch, as the script starts by
    // waiting for the consent screen. The until that fails is the tenth line, the number in the
    // expected error. Its time is matched only up to "0.", so the app has to end within a second.
    const int code = launch(
        "until @gdpr_agree\ntap @gdpr_agree\nuntil scene TitleScene\ntap @title_start\nuntil @menu_option\n"
        "tap @menu_option\ntap @option_gdpr\ntap @gdpr_withdraw\ntap @gdpr_yes\nuntil scene StageScene\nwait 1\n",
        [](HostOptions& options) { options.country = "DE"; });
    EXPECT_EQ(code, 2) << errors << all();
    EXPECT_NE(errors.find("script line 10: \"until scene StageScene\" not met, the app ended after 0."),
              std::string::npos)
        << errors;
    EXPECT_LT(indexOf("app ended"), lines.size()) << all();
}

// The README's script that reaches the menu and checks it: its lines as the README shows them,
// indented by four spaces, from its first comment to its last expectation.
std::string readmeMenuScript() {
    std::ifstream readme(std::string(GRENDMOOR_TEST_DATA) + "/../../README.md");
    std::string script;
    bool inside = false;
    for (std::string line; std::getline(readme, line);) {
        // Once the opening comment is met this stays true, so all the lines after it are taken
        // until the break.
        inside = inside || line == "    # From start-up to the menu, then what it shows.";
        if (!inside) continue;
        // A blank line in the middle is shorter than the indent, and cutting four characters from
        // it would throw; the smaller of the two lengths turns it into an empty script line.
        script += line.substr(std::min<size_t>(4, line.size())) + "\n";
        // The test comes after the line is added, so the last expectation is part of the script.
        if (line == "    expect scene MenuScene") break;
    }
    return script;
}

TEST_F(ScriptCommandsLaunch, TheReadmesMenuScriptHoldsOnAFirstLaunchAndTheNext) {
    const std::string script = readmeMenuScript();
    // If the opening comment in the README is reworded the script comes back empty, and this stops
    // the test before anything is launched.
    ASSERT_NE(script.find("expect save 0 2 "), std::string::npos) << script;
    // Both launches use the same directory, so the second starts with the files the first one
    // left, and the script has to hold for both.
    for (const char* launchName : {"the first launch", "the second"}) {
        SCOPED_TRACE(launchName);
        EXPECT_EQ(launch(script), 0) << errors << all();
        // An exit code of 0 would also come from a script with no expectations, so their reports
        // are counted; one added to the README changes this 5.
        EXPECT_EQ(countStarting("expect "), 5u) << all();
    }
}

}  // namespace
}  // namespace host
