/*
 * Packs the UI content and reads it back through the engine's own loaders: sprite sheets, strings,
 * sounds, a bitmap font, a particle system and shaders. The fixture runs the whole step before
 * each of its tests and points the engine's file lookup at the output, so the tests use the short
 * names the engine resolves. A separate test feeds the step broken sources and looks for the
 * culprit's name in the errors.
 */
#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/value.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/engine/bm_font.h"
#include "kit/sprite_effects.h"
#include "platform/engine/file_utils.h"
#include "platform/engine/gl_program.h"
#include "platform/engine/label.h"
#include "platform/engine/particle_system.h"
#include "platform/engine/ref.h"
#include "platform/engine/sprite_frame.h"
#include "platform/engine/sprite_frame_cache.h"
#include "platform/engine/texture.h"
#include "platform/engine/texture_cache.h"
#include "tests/platform/engine/file_fixtures.h"
#include "tools/pack/pack_step.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSources = fs::path(GRENDMOOR_TEST_DATA) / ".." / ".." / "content";

// A function that returns a value cannot use ASSERT, so a failed parse is recorded and the caller
// goes on with whatever was read. A file that cannot be opened shows up here too, as a parse
// failure.
Json::Value readJson(const fs::path& file) {
    std::ifstream in(file);
    Json::Value value;
    Json::CharReaderBuilder builder;
    std::string errors;
    EXPECT_TRUE(Json::parseFromStream(builder, in, &value, &errors)) << file << ": " << errors;
    return value;
}

// Returns the step's own result. When no step has the name, the failure is recorded here, so a
// test that expects false does not pass by accident.
bool runUiStep(pack::PackContext& ctx) {
    for (const pack::PackStep& step : pack::packSteps())
        if (step.name == "ui") return step.run(ctx);
    ADD_FAILURE() << "no ui step registered";
    return false;
}

struct UiPack : ::testing::Test {
    // Packing comes first, then the root, then the search paths, which are relative names that
    // lean on that root. If the step fails, the ASSERT ends SetUp and gtest skips the test body
    // but still runs TearDown.
    void SetUp() override {
        ctx.source = kSources;
        ctx.out = out.path();
        ASSERT_TRUE(runUiStep(ctx)) << (ctx.errors.empty() ? "" : ctx.errors.front());
        auto* files = engine::FileUtils::getInstance();
        files->setDefaultResourceRootPath(out.path());
        files->setSearchPaths({"gfx/game/small", "gfx/game/en"});
    }
    // These caches and paths are shared by the process while each test packs into its own
    // directory, so leftovers would refer to an earlier test's files. The pool goes first to let
    // go of pending objects, then the frames, then the textures those frames use.
    void TearDown() override {
        engine::ReleasePool::instance().drain();
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
        engine::TextureCache::getInstance()->removeAllTextures();
        engine::FileUtils::getInstance()->setSearchPaths({});
        engine::BMFontConfiguration::purgeCache();
    }
    engine_test::TempDir out;
    pack::PackContext ctx;
};

// Every frame of the sources is registered at its size, inside a texture whose real size the
// engine read: a frame off its texture or a placeholder texture would draw nothing.
TEST_F(UiPack, EverySheetRegistersItsFramesInsideARealTexture) {
    const Json::Value sheets = readJson(kSources / "ui" / "sheets.json")["sheets"];
    auto* cache = engine::SpriteFrameCache::getInstance();
    for (const std::string& sheet : sheets.getMemberNames()) {
        // The sheet is asked for by bare name, so it has to be found through the search paths set
        // in SetUp.
        cache->addSpriteFramesWithFile(sheet + ".plist");
        const Json::Value& frames = sheets[sheet]["frames"];
        for (const std::string& name : frames.getMemberNames()) {
            engine::SpriteFrame* frame = cache->getSpriteFrameByName(name);
            ASSERT_NE(frame, nullptr) << sheet << ": " << name;
            EXPECT_EQ(frame->getRect().size.width, frames[name][0].asFloat()) << name;
            EXPECT_EQ(frame->getRect().size.height, frames[name][1].asFloat()) << name;
            engine::Texture2D* texture = frame->getTexture();
            // Fatal, because the next lines read the texture's size.
            ASSERT_NE(texture, nullptr) << name;
            // A frame may end exactly on the texture's edge: one at x 10 and 20 wide needs a
            // texture at least 30 wide.
            EXPECT_LE(frame->getRect().origin.x + frame->getRect().size.width, texture->getPixelsWide()) << name;
            EXPECT_LE(frame->getRect().origin.y + frame->getRect().size.height, texture->getPixelsHigh()) << name;
        }
    }
    // One frame known by name, so a source list that became empty cannot pass the loops unnoticed.
    EXPECT_NE(cache->getSpriteFrameByName("common/popup_ninepatch.webp"), nullptr);
}

// Only one app name is compared with exact text; the other string files just have to hold
// something.
TEST_F(UiPack, StringsAndSoundsAreReadableWhereTheGameLooks) {
    auto* files = engine::FileUtils::getInstance();
    EXPECT_EQ(files->getValueMapFromFile("raw/gm_string_e.xml").at("appname").asString(), "Grendmoor");
    EXPECT_FALSE(files->getValueMapFromFile("raw/gm_string_k.xml").at("appname").asString().empty());
    EXPECT_FALSE(files->getValueMapFromFile("raw/string_k.xml").empty());
    EXPECT_FALSE(files->getValueMapFromFile("raw/feature_string_k.xml").empty());

    const engine::ValueMap registry = files->getValueMapFromFile("raw/SoundEffects.plist");
    // Two required effects, which also prove the registry is not empty before the loop walks it.
    ASSERT_TRUE(registry.count("BTN_CLICK"));
    ASSERT_TRUE(registry.count("MON_BOSS5_DIE"));
    // The registry holds bare file names, and the sounds themselves lie under mfx/.
    for (const auto& [effect, file] : registry) EXPECT_TRUE(files->isFileExist("mfx/" + file.asString())) << effect;
    for (const char* track : {"mfx/001.ogg", "mfx/007.ogg"}) EXPECT_TRUE(files->isFileExist(track)) << track;
}

TEST_F(UiPack, TheLoadingFontLaysOutText) {
    const auto font = engine::BMFontConfiguration::create("fonts/vlarial.fnt");
    ASSERT_NE(font, nullptr);
    EXPECT_GT(font->getLineHeight(), 0);
    engine::Label* label =
        engine::Label::createWithBMFont("fonts/vlarial.fnt", "Loading...", engine::TextHAlignment::LEFT);
    ASSERT_NE(label, nullptr);
    // A line with no width would mean the text was laid out without glyphs.
    EXPECT_GT(label->getContentSize().width, 0.0f);
}

// The warlock's trail: a property list the engine makes a running system of, with its texture
// found beside it.
TEST_F(UiPack, TheParticleSystemsLoadWithTheirTextures) {
    engine::ParticleSystem* trail = engine::ParticleSystemQuad::create("par/warlock.plist");
    ASSERT_NE(trail, nullptr);
    EXPECT_GT(trail->getTotalParticles(), 0);
    EXPECT_EQ(trail->getDuration(), engine::ParticleSystem::DURATION_INFINITY);
    ASSERT_NE(trail->getTexture(), nullptr);
    EXPECT_EQ(trail->getTexture()->getPixelsWide(), 16u);
    // Thirty steps of 1/60 make half a second of simulated time, advanced by hand, after which
    // some particles must be alive.
    for (int i = 0; i < 30; ++i) trail->update(1.0f / 60);
    EXPECT_GT(trail->getParticleCount(), 0);
}

// The invisible look of an enemy needs its shader files in the packed content, or the enemy
// would look the same while no projectile hurts it.
TEST_F(UiPack, TheInvisibleLookBuildsFromThePackedShaders) {
    engine::GLProgram* program = vlutils::effectProgram(vlutils::kEffectVertexShader, vlutils::kBlurAlphaFragmentShader);
    EXPECT_NE(program, nullptr);
    // TearDown does not touch the program cache, so the test that filled it empties it.
    engine::GLProgramCache::destroyInstance();
}

// The suite has its own name because gtest does not allow TEST and TEST_F to share one, and these
// cases do not need the full content that UiPack packs.
TEST(UiPackSources, ABrokenSourceFailsTheStepWithItsName) {
    struct Case {
        const char* file;
        const char* text;
        // A piece of text that must appear somewhere in the reported errors.
        const char* error;
    };
    const Case cases[] = {
        {"ui/sheets.json", R"({"sheets": {"s": {"dirs": ["d"], "texture": "s.png", "frames": {"f": [0, 4]}}}})",
         "frame \"f\""},
        {"ui/sheets.json", R"({"sheets": {"s": {"texture": "s.png", "frames": {}}}})", "sheet \"s\""},
        {"ui/sounds.json", R"({"effects": {"BTN_CLICK": 3}, "music": []})", "BTN_CLICK"},
        {"ui/strings/gm_string_e.json", R"({"appname": 1})", "appname"},
        {"ui/strings/gm_string_e.json", "{ not json", "gm_string_e.json"},
        {"ui/fonts.json", R"({"fonts": {"f": {"face": "A", "size": 8, "base": 6, "cell": [1, 8]}}})", "font \"f\""},
        {"ui/particles.json",
         R"({"particles": {"p": {"dirs": ["d"], "texture": {"file": "p.png", "size": [8, 8]}, "values": {"speed": "x"}}}})",
         "speed"},
        {"ui/particles.json",
         R"({"particles": {"p": {"dirs": ["d"], "texture": {"file": "../p.png", "size": [8, 8]}, "values": {}}}})",
         "system \"p\""},
    };
    for (const Case& c : cases) {
        engine_test::TempDir sources, out;
        // A minimal set of sources comes first and the broken file last, so it replaces its empty
        // counterpart or, like gm_string_e.json, is added beside the others.
        sources.write("ui/sheets.json", R"({"sheets": {}})");
        sources.write("ui/sounds.json", R"({"effects": {}, "music": []})");
        sources.write("ui/strings/string_e.json", "{}");
        sources.write("ui/fonts.json", R"({"fonts": {}})");
        sources.write("ui/particles.json", R"({"particles": {}})");
        sources.write(c.file, c.text);
        pack::PackContext ctx;
        ctx.source = sources.path();
        ctx.out = out.path();
        EXPECT_FALSE(runUiStep(ctx)) << c.file << " " << c.text;
        // The errors are joined because the expected text may be in any of them, not just the
        // first.
        std::string all;
        for (const std::string& error : ctx.errors) all += error + "\n";
        EXPECT_NE(all.find(c.error), std::string::npos) << all;
    }
}

}  // namespace
