/*
 * Plays short scripts on a phone built inside the test process and checks what comes of them, then
 * checks the host's option parser without a phone. A script goes as text through runScript, which
 * answers whether it ran and writes failures to an error stream. Effects are read from the
 * reported lines, the virtual clock, the Java payment call and the touches a listener records. The
 * tap tests put a small scene under the engine's shared director, so their fixture has to end the
 * director and take its view away again.
 */
#include "host/phone.h"
#include "host/script_runner.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "host/host_run.h"
#include "platform/android/java_glue.h"
#include "platform/engine/director.h"
#include "platform/engine/event_dispatcher.h"
#include "platform/engine/event_listener.h"
#include "platform/engine/gl_view.h"
#include "platform/engine/node.h"
#include "platform/engine/scene.h"
#include "platform/engine/touch.h"

namespace host {
namespace {

struct PhoneTest : ::testing::Test {
    void SetUp() override {
        // A report has the form "[stamp] text"; cutting two characters past the bracket leaves the
        // text, so tests can compare lines without the time.
        setReportSink([this](const std::string& line) { lines.push_back(line.substr(line.find(']') + 2)); });
    }
    // The sink holds this fixture's address, so it must be gone before the fixture is.
    void TearDown() override { setReportSink(nullptr); }
    std::vector<std::string> lines;
};

TEST_F(PhoneTest, AnUnreadableLineStopsTheScriptWithItsNumber) {
    Phone phone;
    const char* bad[] = {"tap 1\n", "key home\n", "wait -1\n", "jump 3\n", "video later\n", "message\n", "pay\n",
                         "save\n", "save app 0\n", "save app 15 0\n", "save stage 0 0 25\n", "kill now\n"};
    for (const char* line : bad) {
        std::istringstream script(std::string("wait 0   # a comment\n") + line);
        std::ostringstream out, errors;
        EXPECT_FALSE(runScript(phone, script, out, errors)) << line;
        EXPECT_NE(errors.str().find("script line 2"), std::string::npos) << errors.str();
    }
}

TEST_F(PhoneTest, WaitingStepsWholeFramesOfVirtualTime) {
    Phone phone;
    const double before = phone.now();
    phone.wait(0.5f);
    EXPECT_NEAR(phone.now() - before, 0.5, 1e-4);
}

TEST_F(PhoneTest, TheStoreReportsAPaymentUntilItIsConfirmedOrCancelled) {
    Phone phone;
    const char* payment = "com/velotan/util/JniMethods";
    // Asks the way the app does, through the Java glue. The "?" keeps a call that gave no string
    // apart from "0", the answer when nothing is pending.
    auto pending = [&] {
        return android::callStaticString(payment, "getPayment", "()Ljava/lang/String;").value_or("?");
    };
    EXPECT_EQ(pending(), "0");
    std::istringstream script("pay ruby_01\npay ruby_02\n");
    std::ostringstream out, errors;
    ASSERT_TRUE(runScript(phone, script, out, errors)) << errors.str();
    EXPECT_EQ(pending(), "1||ruby_01|0|0");
    // The argument is the number that leads the pending answer: confirming 1 uncovers payment 2,
    // which waited behind it.
    android::callStaticVoid(payment, "confirmPayment", "(I)V", {int32_t{1}});
    EXPECT_EQ(pending(), "2||ruby_02|0|0");
    std::istringstream cancel("pay cancel\n");
    ASSERT_TRUE(runScript(phone, cancel, out, errors)) << errors.str();
    EXPECT_EQ(pending(), "0");
}

// A screen of named nodes under a view whose frame is half the design size, so a tap that
// missed a step from the node's content to view pixels lands elsewhere. Every touch-down is
// recorded in design coordinates.
struct NamedNodeTapTest : PhoneTest {
    // The base goes first so that reports made while the scene starts are caught too.
    void SetUp() override {
        PhoneTest::SetUp();
        engine::Director* director = engine::Director::getInstance();
        // SHOW_ALL fits 1280x720 into 640x360 at a scale of 0.5 with no borders, as both have the
        // same shape.
        engine::GLView* view = engine::GLView::createWithRect("test", engine::Rect(0.0f, 0.0f, 640.0f, 360.0f));
        view->setDesignResolutionSize(1280.0f, 720.0f, engine::ResolutionPolicy::SHOW_ALL);
        director->setOpenGLView(view);

        engine::Scene* scene = engine::Scene::create();
        engine::Node* panel = add(scene, "panel", {300.0f, 200.0f}, {0.0f, 0.0f});
        panel->setScale(2.0f);
        add(panel, "ok", {10.0f, 30.0f}, {40.0f, 20.0f});  // centre (360, 280) in the world
        // If the hidden twin were hit, the touch would land at (310, 210): its centre (5, 5)
        // doubled by the panel and moved by (300, 200).
        add(panel, "twin", {0.0f, 0.0f}, {10.0f, 10.0f})->setVisible(false);
        add(scene, "twin", {100.0f, 100.0f}, {20.0f, 20.0f});  // the visible one: centre (110, 110)
        add(scene, "shy", {500.0f, 500.0f}, {20.0f, 20.0f})->setVisible(false);
        engine::Node* hiddenBox = add(scene, "box", {600.0f, 300.0f}, {50.0f, 50.0f});
        hiddenBox->setVisible(false);
        // Visible by its own flag, so only a check of its ancestors can rule it out.
        add(hiddenBox, "inner", {5.0f, 5.0f}, {10.0f, 10.0f});
        // Its centre, x 1310, lies past the design width of 1280, so the name is found but the
        // point is off the view.
        add(scene, "far", {1300.0f, 100.0f}, {20.0f, 20.0f});

        auto* listener = engine::EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [this](engine::Touch* touch, engine::Event*) {
            // getLocation answers in design coordinates, so the expected points need no halving.
            touched.push_back(touch->getLocation());
            return true;
        };
        director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
        director->runWithScene(scene);
        director->mainLoop(Phone::kFrameTime);
    }
    // The base comes last, so the sink still stands while the director ends.
    void TearDown() override {
        engine::Director* director = engine::Director::getInstance();
        director->end();
        // The later launches in this process's children make their own view.
        director->setOpenGLView(nullptr);
        PhoneTest::TearDown();
    }
    // `at` is the node's lower left corner, not its centre: a size of 20 at 100 has its centre at
    // 110.
    static engine::Node* add(engine::Node* parent, const std::string& name, engine::Vec2 at, engine::Size size) {
        engine::Node* node = engine::Node::create();
        node->setName(name);
        node->setPosition(at);
        node->setContentSize(size);
        parent->addChild(node);
        return node;
    }
    bool play(const std::string& line, std::string& errors) {
        std::istringstream script(line + "\n");
        std::ostringstream out, err;
        const bool ok = runScript(phone, script, out, err);
        errors = err.str();
        return ok;
    }

    Phone phone;
    std::vector<engine::Vec2> touched;
};

TEST_F(NamedNodeTapTest, ATapOnANameLandsOnTheCentreOfItsFirstVisibleNode) {
    const struct {
        const char* line;
        engine::Vec2 landed;
    } cases[] = {
        {"tap @ok", {360.0f, 280.0f}},
        {"tap @twin   # the hidden one comes first", {110.0f, 110.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Drops the touch of the case before, so the count of one below speaks for this tap alone.
        touched.clear();
        std::string errors;
        ASSERT_TRUE(play(c.line, errors)) << errors;
        ASSERT_EQ(touched.size(), 1u);
        EXPECT_NEAR(touched[0].x, c.landed.x, 0.01f);
        EXPECT_NEAR(touched[0].y, c.landed.y, 0.01f);
    }
    // The report gives view pixels with y counted from the top: (110, 110) halves to (55, 55), and
    // 360 - 55 is 305.
    EXPECT_EQ(lines.back(), "tap @twin (55 305)");
}

TEST_F(NamedNodeTapTest, ANameWithNoVisibleNodeOnTheViewFailsTheLine) {
    const struct {
        const char* line;
        const char* why;
    } cases[] = {
        {"tap @nowhere", "no visible node named nowhere"},
        {"tap @shy", "no visible node named shy"},
        {"tap @inner", "no visible node named inner"},  // its parent is hidden
        {"tap @far", "outside the view"},
        {"tap @", "cannot read"},
        {"tap @ok 3", "cannot read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        std::string errors;
        EXPECT_FALSE(play(c.line, errors));
        EXPECT_NE(errors.find("script line 1"), std::string::npos) << errors;
        EXPECT_NE(errors.find(c.why), std::string::npos) << errors;
    }
    // Checked after all the cases: a line that fails must not have sent a touch first.
    EXPECT_TRUE(touched.empty());
}

TEST(HostOptions, ReadTheOptionsAndRefuseWhatDoesNotRead) {
    HostOptions options;
    std::ostringstream errors;
    ASSERT_TRUE(parseOptions({"--content", "c", "--writable", "w", "--language", "ko", "--country", "KR", "--clock",
                              "2026-03-01 12:30:00", "--script", "s", "--seconds", "2.5", "--tree", "--server", "a",
                              "--more", "m", "--cross", "x", "--promotion-images", "png", "--more-layout", "row",
                              "--installed", "com.a", "--installed", "com.b", "--java-polls", "--no-wall-time", "--log"},
                             options, errors))
        << errors.str();
    EXPECT_EQ(options.contentDir, "c");
    EXPECT_EQ(options.writableDir, "w");
    EXPECT_EQ(options.language, "ko");
    EXPECT_EQ(options.country, "KR");
    EXPECT_EQ(options.scriptPath, "s");
    EXPECT_FLOAT_EQ(options.seconds, 2.5f);
    EXPECT_TRUE(options.tree);
    EXPECT_EQ(options.serverAnswers, "a");
    EXPECT_EQ(options.moreDir, "m");
    EXPECT_EQ(options.crossDir, "x");
    EXPECT_EQ(options.promotionImages, "png");
    EXPECT_TRUE(options.moreRowLayout);
    // A repeated --installed adds to the list in the order given.
    EXPECT_EQ(options.installed, (std::vector<std::string>{"com.a", "com.b"}));
    EXPECT_TRUE(options.javaPolls);
    EXPECT_FALSE(options.wallTime);
    EXPECT_TRUE(options.log);
    // The clock is read as UTC and answered in seconds since 1970, whatever the time zone of the
    // machine.
    EXPECT_EQ(parseClock("2026-03-01 12:30:00"), 1772368200LL);

    // One fault each: a month of 13, text that is no date, a negative number, a number with a
    // tail, a missing value, an unknown option, and two values outside their accepted words.
    const std::vector<std::vector<std::string>> bad = {
        {"--clock", "2026-13-01 00:00:00"}, {"--clock", "yesterday"}, {"--seconds", "-1"},
        {"--seconds", "2x"},                {"--script"},             {"--colour", "red"},
        {"--promotion-images", "gif"},      {"--more-layout", "grid"}};
    for (const auto& args : bad) {
        HostOptions ignored;
        EXPECT_FALSE(parseOptions(args, ignored, errors)) << args[0];
    }
}

}  // namespace
}  // namespace host
