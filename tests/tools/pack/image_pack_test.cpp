/*
 * Runs the "images" pack step on the real content tree and on small made-up sources. With the real
 * tree, the packed files are loaded through the engine's texture cache and measured against the
 * source list; with the made-up ones, the step's result, its errors and the output directory are
 * checked.
 */
#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/value.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/engine/file_utils.h"
#include "platform/engine/ref.h"
#include "platform/engine/texture.h"
#include "platform/engine/texture_cache.h"
#include "tests/platform/engine/file_fixtures.h"
#include "tools/pack/pack_step.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSources = fs::path(GRENDMOOR_TEST_DATA) / ".." / ".." / "content";

// ADD_FAILURE does not leave the function, so a missing step also fails the test that expects
// false.
bool runImagesStep(pack::PackContext& ctx) {
    for (const pack::PackStep& step : pack::packSteps())
        if (step.name == "images") return step.run(ctx);
    ADD_FAILURE() << "no images step registered";
    return false;
}

struct ImagePack : ::testing::Test {
    // The pool and the texture cache are shared by the whole process, so what one test loaded must
    // not stay for the next.
    void TearDown() override {
        engine::ReleasePool::instance().drain();
        engine::TextureCache::getInstance()->removeAllTextures();
    }
    engine_test::TempDir out;
    pack::PackContext ctx;
};

// Every listed image becomes a file the engine loads as a texture of the listed size.
TEST_F(ImagePack, EveryListedImageLoadsAtItsSize) {
    ctx.source = kSources;
    ctx.out = out.path();
    ASSERT_TRUE(runImagesStep(ctx)) << (ctx.errors.empty() ? "" : ctx.errors.front());
    std::ifstream in(kSources / "ui" / "images.json");
    Json::Value source;
    Json::CharReaderBuilder builder;
    std::string errors;
    ASSERT_TRUE(Json::parseFromStream(builder, in, &source, &errors)) << errors;
    const Json::Value& images = source["images"];
    // An empty list would let the loop below pass without checking one image.
    ASSERT_FALSE(images.empty());
    for (const std::string& name : images.getMemberNames()) {
        const std::string file = (fs::path(out.path()) / name).string();
        engine::Texture2D* texture = engine::TextureCache::getInstance()->addImage(file);
        ASSERT_NE(texture, nullptr) << name;
        EXPECT_EQ(texture->getPixelsWide(), images[name][0].asInt()) << name;
        EXPECT_EQ(texture->getPixelsHigh(), images[name][1].asInt()) << name;
    }
}

TEST_F(ImagePack, AnEntryOutsideTheContentOrWithoutAUsableSizeFailsTheStepAndWritesNothing) {
    const struct {
        const char* entry;
        const char* written;  // a file that must not appear
    } cases[] = {
        {R"("../escaped.webp": [4, 4])", "../escaped.webp"},
        {R"("/tmp/absolute.webp": [4, 4])", ""},
        {R"("a/zero.webp": [0, 4])", "a/zero.webp"},
        {R"("a/huge.webp": [4, 5000])", "a/huge.webp"},
        {R"("a/text.webp": "4x4")", "a/text.webp"},
        {R"("a/one.webp": [4])", "a/one.webp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        engine_test::TempDir source, packed;
        // The pieces join into one document, such as {"images": {"a/one.webp": [4]}}.
        source.write("ui/images.json", std::string(R"({"images": {)") + c.entry + "}}");
        pack::PackContext bad;
        bad.source = source.path();
        // The output sits one level below the temporary directory, so "../escaped.webp" still
        // points inside that directory.
        bad.out = fs::path(packed.path()) / "out";
        EXPECT_FALSE(runImagesStep(bad));
        EXPECT_EQ(bad.errors.size(), 1u);
        // The absolute entry names no file to look for and rests on the result and the error
        // count.
        if (*c.written) {
            EXPECT_FALSE(fs::exists(fs::path(bad.out) / c.written));
        }
    }
}

// A missing images.json is no error: the step succeeds and leaves the output empty.
TEST_F(ImagePack, SourcesWithoutAnImageListPackNone) {
    engine_test::TempDir source;
    ctx.source = source.path();
    ctx.out = out.path();
    EXPECT_TRUE(runImagesStep(ctx));
    EXPECT_TRUE(ctx.errors.empty());
    EXPECT_TRUE(fs::is_empty(out.path()));
}

}  // namespace
