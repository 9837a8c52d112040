#include "kit/sprite_effects.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/engine/file_utils.h"
#include "platform/engine/gl_program.h"
#include "platform/engine/sprite.h"
#include "tests/kit/shader_files.h"
#include "tests/platform/engine/file_fixtures.h"

namespace {

using engine::GLProgram;
using engine::GLProgramCache;
using engine::GLProgramState;

class SpriteEffectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir_.path().empty());
        engine::FileUtils::getInstance()->setDefaultResourceRootPath(dir_.path());
        engine::FileUtils::getInstance()->setSearchPaths({});
        kit_test::writeShaderFiles(dir_);
    }
    void TearDown() override {
        engine::ReleasePool::instance().drain();
        GLProgramState::purgeSharedStates();
        GLProgramCache::destroyInstance();
        engine::FileUtils::destroyInstance();
    }

    // A plain 48 x 32 sprite (no texture needed for the program).
    static engine::Sprite* sprite(float w = 48, float h = 32) {
        engine::Sprite* s = engine::Sprite::create();
        s->setTextureRect(engine::Rect(0, 0, w, h));
        return s;
    }

    engine_test::TempDir dir_;
};

struct Look {
    const char* name;
    void (*apply)(engine::Sprite*);
    const char* fragment;
    bool stepSize;
};

const Look kLooks[] = {
    {"gray", vlutils::graySprite, "raw/gray.fsh", false},
    {"bluralpha", vlutils::bluralphaSprite, "raw/bluralpha.fsh", true},
    {"blur", vlutils::blurSprite, "raw/blur.fsh", true},
    {"alpha", vlutils::alphaSprite, "raw/alpha.fsh", false},
    {"select", vlutils::selectSprite, "raw/select.fsh", false},
};

TEST_F(SpriteEffectsTest, EachLookPutsItsLinkedProgramAndUniformsOnTheSprite) {
    for (const Look& look : kLooks) {
        SCOPED_TRACE(look.name);
        engine::Sprite* s = sprite();
        look.apply(s);

        GLProgram* program = s->getGLProgram();
        ASSERT_NE(program, nullptr);
        EXPECT_EQ(program->getVertexFilename(), "raw/vertex.vsh");
        EXPECT_EQ(program->getFragmentFilename(), look.fragment);
        EXPECT_EQ(program->getFragmentSource(), dir_.read(look.fragment));
        EXPECT_TRUE(program->isLinked());
        EXPECT_TRUE(program->areUniformsUpdated());
        EXPECT_EQ(program->getAttribLocation(GLProgram::ATTRIBUTE_NAME_POSITION), 0);
        EXPECT_EQ(program->getAttribLocation(GLProgram::ATTRIBUTE_NAME_COLOR), 1);
        EXPECT_EQ(program->getAttribLocation(GLProgram::ATTRIBUTE_NAME_TEX_COORD), 2);
        EXPECT_EQ(GLProgramCache::getInstance()->getGLProgram(vlutils::effectProgramKey(look.fragment)), program);

        GLProgramState* state = s->getGLProgramState();
        ASSERT_NE(state, nullptr);
        if (look.stepSize) {
            EXPECT_EQ(state->getUniformVec2("u_stepSize"), engine::Vec2(48, 32));
            EXPECT_EQ(state->getUniformValueCount(), 1u);
        } else {
            EXPECT_EQ(state->getUniformValueCount(), 0u);
        }
    }
}

TEST_F(SpriteEffectsTest, BlurredSpritesShareTheProgramButEachKeepsItsOwnStepSize) {
    engine::Sprite* small = sprite(10, 20);
    engine::Sprite* large = sprite(300, 40);
    vlutils::bluralphaSprite(small);
    vlutils::bluralphaSprite(large);

    EXPECT_EQ(small->getGLProgram(), large->getGLProgram());
    EXPECT_NE(small->getGLProgramState(), large->getGLProgramState());
    EXPECT_EQ(small->getGLProgramState()->getUniformVec2("u_stepSize"), engine::Vec2(10, 20));
    EXPECT_EQ(large->getGLProgramState()->getUniformVec2("u_stepSize"), engine::Vec2(300, 40));
}

TEST_F(SpriteEffectsTest, RemoveShaderGivesTheNormalLookBack) {
    const std::string normalFragment = sprite()->getGLProgram()->getFragmentSource();
    GLProgram* standard =
        GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);

    for (const Look& look : kLooks) {
        SCOPED_TRACE(look.name);
        engine::Sprite* s = sprite();
        look.apply(s);
        vlutils::removeShader(s);

        EXPECT_EQ(s->getGLProgram(), standard);
        EXPECT_EQ(s->getGLProgramState(), GLProgramState::getOrCreateWithGLProgram(standard));
        EXPECT_EQ(s->getGLProgram()->getFragmentSource(), normalFragment);
        EXPECT_FALSE(s->getGLProgramState()->hasUniformValue("u_stepSize"));
    }
}

TEST_F(SpriteEffectsTest, NullSpriteBuildsAndCachesNoProgram) {
    for (const Look& look : kLooks) {
        SCOPED_TRACE(look.name);
        look.apply(nullptr);
        EXPECT_EQ(GLProgramCache::getInstance()->getGLProgram(vlutils::effectProgramKey(look.fragment)), nullptr);
    }
}

TEST_F(SpriteEffectsTest, MissingOrEmptyShaderFileLeavesTheSpriteAsItWasUntilTheFileAppears) {
    struct Case {
        const char* name;
        const char* file;
        const char* content;  // null: removed
    };
    const Case cases[] = {
        {"fragment missing", "raw/bluralpha.fsh", nullptr},
        {"fragment empty", "raw/bluralpha.fsh", ""},
        {"vertex missing", "raw/vertex.vsh", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string original = dir_.read(c.file);
        if (c.content) {
            dir_.write(c.file, c.content);
        } else {
            std::filesystem::remove(dir_.path() + c.file);
        }
        engine::FileUtils::getInstance()->purgeCachedEntries();

        engine::Sprite* s = sprite();
        GLProgramState* before = s->getGLProgramState();
        vlutils::bluralphaSprite(s);
        EXPECT_EQ(s->getGLProgramState(), before);
        EXPECT_EQ(GLProgramCache::getInstance()->getGLProgram(vlutils::effectProgramKey("raw/bluralpha.fsh")),
                  nullptr);

        // Nothing was cached for the failure: the next call reads the file again.
        dir_.write(c.file, original);
        vlutils::bluralphaSprite(s);
        ASSERT_NE(s->getGLProgram(), nullptr);
        EXPECT_EQ(s->getGLProgram()->getFragmentFilename(), "raw/bluralpha.fsh");
        EXPECT_EQ(s->getGLProgramState()->getUniformVec2("u_stepSize"), engine::Vec2(48, 32));

        GLProgramCache::getInstance()->removeGLProgram(vlutils::effectProgramKey("raw/bluralpha.fsh"));
    }
}

}  // namespace
