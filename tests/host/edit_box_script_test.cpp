// The script's keyboard: typing into the edit box being edited, its delete and return keys, and
// the lines refused while no box is being edited.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "host/phone.h"
#include "host/script_runner.h"
#include "platform/engine/director.h"
#include "platform/engine/gl_view.h"
#include "platform/engine/scene.h"
#include "platform/engine/ui_edit_box.h"

namespace host {
namespace {

// Records what the box tells its owner, as a coupon field's screen would see it.
struct FieldOwner : engine::ui::EditBoxDelegate {
    void editBoxEditingDidBegin(engine::ui::EditBox*) override { events.push_back("begin"); }
    void editBoxTextChanged(engine::ui::EditBox*, const std::string& text) override { events.push_back("text " + text); }
    void editBoxReturn(engine::ui::EditBox* box) override { events.push_back("return " + box->getText()); }
    void editBoxEditingDidEnd(engine::ui::EditBox*) override { events.push_back("end"); }
    std::vector<std::string> events;
};

struct EditBoxScriptTest : ::testing::Test {
    void SetUp() override {
        // Each reported line starts with a bracketed prefix, which is cut off together with the
        // space after it: "[x] key return" is kept as "key return". The sink captures this
        // fixture, so TearDown has to remove it.
        setReportSink([this](const std::string& line) { lines.push_back(line.substr(line.find(']') + 2)); });
        engine::Director* director = engine::Director::getInstance();
        director->setOpenGLView(engine::GLView::createWithRect("test", engine::Rect(0.0f, 0.0f, 1280.0f, 720.0f)));
        engine::Scene* scene = engine::Scene::create();
        field = engine::ui::EditBox::create(engine::Size(300.0f, 60.0f), "");
        field->setName("field");
        field->setPosition(engine::Vec2(640.0f, 360.0f));
        // The typing test depends on this limit: its last line is cut at 16 characters.
        field->setMaxLength(16);
        field->setDelegate(&owner);
        scene->addChild(field);
        director->runWithScene(scene);
        // One frame is run with the scene before any script line, so a script's first tap already
        // has the box to find.
        director->mainLoop(Phone::kFrameTime);
    }
    void TearDown() override {
        // The owner is a member of the fixture, so it is detached before the director ends;
        // closing the scene then cannot add events to it or reach it later.
        field->setDelegate(nullptr);
        engine::Director* director = engine::Director::getInstance();
        director->end();
        director->setOpenGLView(nullptr);
        setReportSink(nullptr);
    }
    // Returns whether the whole script ran. The errors are replaced on each call, while the phone,
    // the scene and the box carry over, so a later script continues from the state the earlier one
    // left.
    bool play(const std::string& script) {
        std::istringstream in(script);
        std::ostringstream out, err;
        const bool ok = runScript(phone, in, out, err);
        errors = err.str();
        return ok;
    }

    Phone phone;
    FieldOwner owner;
    engine::ui::EditBox* field = nullptr;
    std::vector<std::string> lines;
    std::string errors;
};

TEST_F(EditBoxScriptTest, TheScriptTypesIntoTheOpenBoxDeletesAndPressesReturn) {
    // The text is the rest of the line, '#' included; the box's own length limit holds.
    ASSERT_TRUE(play("tap @field\ntype AB 12\nkey delete\ntype #x\ntype 0123456789abcdef\nkey return\n")) << errors;
    // "AB 12" loses its last character to the delete and becomes "AB 1"; "#x" makes it "AB 1#x",
    // six characters. Only ten of the next sixteen fit under the limit of 16, so the text ends at
    // the 9.
    EXPECT_EQ(field->getText(), "AB 1#x0123456789");
    EXPECT_FALSE(field->isEditing());
    // Each type or delete line gives one text event, not one per character. Return is told before
    // the end of editing and changes no text.
    const std::vector<std::string> expected = {
        "begin", "text AB 12", "text AB 1", "text AB 1#x", "text AB 1#x0123456789", "return AB 1#x0123456789",
        "end"};
    EXPECT_EQ(owner.events, expected);
    EXPECT_EQ(lines.back(), "key return");
}

TEST_F(EditBoxScriptTest, KeyboardLinesWithNoBoxBeingEditedStopTheScript) {
    // The first three lines are well formed and refused only because no box is open. The last two
    // are refused as unreadable: type without text, and a key name the script does not know.
    const struct {
        const char* line;
        const char* why;
    } cases[] = {
        {"type ABC", "no edit box is being edited"},
        {"key return", "no edit box is being edited"},
        {"key delete", "no edit box is being edited"},
        {"type", "cannot read"},
        {"key enter", "cannot read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_FALSE(play(std::string("wait 0\n") + c.line + "\n"));
        EXPECT_NE(errors.find("script line 2"), std::string::npos) << errors;
        EXPECT_NE(errors.find(c.why), std::string::npos) << errors;
    }
    // The box closed by its return takes no more typing either.
    ASSERT_TRUE(play("tap @field\ntype A\nkey return\n")) << errors;
    // This is a separate script on the same phone, so the refusal comes from the box's own closed
    // state. The text must still be "A", showing that a refused line changes nothing.
    EXPECT_FALSE(play("type B\n"));
    EXPECT_EQ(field->getText(), "A");
}

}  // namespace
}  // namespace host
