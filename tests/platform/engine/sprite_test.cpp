/*
 * Tests sprite frame lists and sprites against real files: a test writes property lists and PNG
 * headers to a temporary directory, loads them through the shared SpriteFrameCache, then checks
 * the frames, textures and sprites it gets back. The string builders nest, with frame() making one
 * entry, format() the start of the metadata and plist() the document around both. SpriteFixture
 * points FileUtils at the directory and destroys the shared instances after the test, so nothing
 * cached reaches the next one. SpriteTest builds on it with a sheet loaded beforehand, for the
 * tests that look at sprites rather than at the cache.
 */
#include "platform/engine/sprite.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/engine/file_utils.h"
#include "platform/engine/sprite_frame.h"
#include "platform/engine/sprite_frame_cache.h"
#include "platform/engine/texture.h"
#include "platform/engine/texture_cache.h"
#include "platform/engine/tree_dump.h"
#include "tests/platform/engine/file_fixtures.h"

namespace engine {
namespace {

using engine_test::pngHeader;
using engine_test::TempDir;

// Both arguments go unescaped into a dict element, so each must be a run of key and value pairs.
// Several frame() results can be joined for the first, and further keys can follow format() in the
// second.
std::string plist(const std::string& frames, const std::string& metadata) {
    return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>frames</key><dict>" + frames +
           "</dict><key>metadata</key><dict>" + metadata + "</dict></dict></plist>";
}

// The name becomes the key under which the cache registers the frame. It is not escaped, so it
// must not contain XML markup characters.
std::string frame(const std::string& name, const std::string& body) {
    return "<key>" + name + "</key><dict>" + body + "</dict>";
}

// The number tells the loader which set of keys to expect in the frame entries, so it has to match
// the bodies given to frame().
std::string format(int n) { return "<key>format</key><integer>" + std::to_string(n) + "</integer>"; }

// GoogleTest builds a new fixture object for each test, so each one also starts with its own
// directory.
class SpriteFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, which matters because the
        // paths below are all built on this directory.
        ASSERT_FALSE(dir_.path().empty());
        FileUtils::getInstance()->setDefaultResourceRootPath(dir_.path());
        // With no search paths, names resolve against the resource root alone. A test that needs a
        // search path sets it itself.
        FileUtils::getInstance()->setSearchPaths({});
        // Fetched for each test, because TearDown destroyed the previous instance.
        frames_ = SpriteFrameCache::getInstance();
    }
    void TearDown() override {
        // Users go before what they use: the pool lets go of autoreleased sprites and frames, then
        // the frame cache goes, then the textures, and FileUtils last.
        ReleasePool::instance().drain();
        SpriteFrameCache::destroyInstance();
        TextureCache::destroyInstance();
        FileUtils::destroyInstance();
    }

    // Destroyed with the fixture object, which happens after TearDown has returned, so the
    // directory object outlasts the caches.
    TempDir dir_;
    // Borrowed from the singleton. A test that destroys the cache has to fetch this pointer again
    // before using it.
    SpriteFrameCache* frames_ = nullptr;
};

// --- frame lists ---------------------------------------------------------------------------------

struct FormatCase {
    // Becomes the suffix of the test name, so it has to be unique among the cases and made of
    // characters GoogleTest accepts there.
    const char* label;
    int format;
    // Inner XML of the frame entry, written with the keys that belong to this format.
    std::string body;
};

// Joins the file and cache setup of the fixture with one FormatCase per run.
class FrameListFormatTest : public SpriteFixture, public ::testing::WithParamInterface<FormatCase> {};

// Every format describes the same trimmed, rotated frame: 30 x 40 at (10, 20) in the sheet,
// offset (1, -2) inside a 34 x 46 original.
TEST_P(FrameListFormatTest, ReadsTheFrameGeometry) {
    const FormatCase& c = GetParam();
    dir_.write("sheet.png", pngHeader(256, 128));
    // The metadata names no texture, so the loader has to derive it from the list's own name:
    // sheet.plist leads to sheet.png. The 256 x 128 size checked below shows that this file was
    // read.
    dir_.write("sheet.plist", plist(frame("btn_ok.png", c.body), format(c.format)));
    frames_->addSpriteFramesWithFile("sheet.plist");

    SpriteFrame* f = frames_->getSpriteFrameByName("btn_ok.png");
    // Fatal, because the lines after it dereference the frame.
    ASSERT_NE(f, nullptr);
    // The size stays 30 x 40 for the rotated formats too; rotation is reported apart and does not
    // swap width and height.
    EXPECT_EQ(f->getRect(), Rect(10, 20, 30, 40));
    EXPECT_EQ(f->getOffset(), Vec2(1, -2));
    // Format 0 stores the original width as -34, so this also checks that the sign is dropped.
    EXPECT_EQ(f->getOriginalSize(), Size(34, 46));
    // The entries for formats 0 and 1 carry no rotation key, so the frame counts as rotated from
    // format 2 on.
    EXPECT_EQ(f->isRotated(), c.format >= 2);
    EXPECT_EQ(f->getName(), "btn_ok.png");
    ASSERT_NE(f->getTexture(), nullptr);
    EXPECT_EQ(f->getTexture()->getContentSize(), Size(256, 128));
    EXPECT_TRUE(frames_->isSpriteFramesWithFileLoaded("sheet.plist"));
}

// The spellings differ on purpose while the geometry stays equal. Format 0 gives separate numbers,
// some real and some integer, formats 1 to 3 give brace strings, format 2 puts spaces inside them
// and format 3 writes the offset with decimals. A new format needs one more case here and, if it
// cannot store rotation, a change to the rotation check in the test.
INSTANTIATE_TEST_SUITE_P(
    Formats, FrameListFormatTest,
    ::testing::Values(
        FormatCase{"format0", 0,
                   "<key>x</key><real>10</real><key>y</key><real>20</real><key>width</key><real>30</real>"
                   "<key>height</key><real>40</real><key>offsetX</key><real>1</real><key>offsetY</key><real>-2</real>"
                   "<key>originalWidth</key><integer>-34</integer><key>originalHeight</key><integer>46</integer>"},
        FormatCase{"format1", 1,
                   "<key>frame</key><string>{{10,20},{30,40}}</string><key>offset</key><string>{1,-2}</string>"
                   "<key>sourceSize</key><string>{34,46}</string>"},
        FormatCase{"format2", 2,
                   "<key>frame</key><string>{{10, 20}, {30, 40}}</string><key>offset</key><string>{1,-2}</string>"
                   "<key>rotated</key><true/><key>sourceSize</key><string>{34,46}</string>"},
        FormatCase{"format3", 3,
                   "<key>textureRect</key><string>{{10,20},{30,40}}</string><key>spriteOffset</key>"
                   "<string>{1.0,-2.0}</string><key>spriteSourceSize</key><string>{34,46}</string>"
                   "<key>spriteSize</key><string>{30,40}</string><key>textureRotated</key><true/>"
                   "<key>aliases</key><array/>"}),
    [](const auto& info) { return std::string(info.param.label); });

// An alias is a second name for the same frame object, not a copy, so the pointers must be equal.
// Removing the frame by its real name has to end the alias as well; otherwise a lookup would lead
// to a frame that is no longer registered.
TEST_F(SpriteFixture, FormatThreeAliasesLeadToTheirFrame) {
    dir_.write("sheet.plist",
               plist(frame("hero.png", "<key>textureRect</key><string>{{0,0},{8,8}}</string>"
                                       "<key>aliases</key><array><string>hero_alt.png</string></array>"),
                     format(3)));
    frames_->addSpriteFramesWithFile("sheet.plist");
    SpriteFrame* hero = frames_->getSpriteFrameByName("hero.png");
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(frames_->getSpriteFrameByName("hero_alt.png"), hero);
    EXPECT_EQ(hero->getOriginalSize(), Size(8, 8));  // untrimmed: the rectangle's size
    frames_->removeSpriteFrameByName("hero.png");
    EXPECT_EQ(frames_->getSpriteFrameByName("hero_alt.png"), nullptr);
}

// Covers three ways to the texture: textureFileName, realTextureFileName, and neither, where
// plain.plist leads to plain.png. In each case the texture lies in the list's own directory, so
// "menu.png" named in sheets/menu.plist becomes sheets/menu.png below the root.
TEST_F(SpriteFixture, TextureFileIsFoundBesideTheFrameList) {
    const std::string oneFrame = frame("a.png", "<key>frame</key><string>{{0,0},{4,4}}</string>");
    dir_.write("sheets/menu.plist", plist(oneFrame, format(2) + "<key>textureFileName</key><string>menu.png</string>"));
    dir_.write("sheets/menu.png", pngHeader(64, 32));
    dir_.write("sheets/real.plist", plist(frame("b.png", "<key>frame</key><string>{{0,0},{4,4}}</string>"),
                                          format(2) + "<key>realTextureFileName</key><string>real.webp</string>"));
    dir_.write("sheets/real.webp", pngHeader(16, 16));
    dir_.write("sheets/plain.plist", plist(frame("c.png", "<key>frame</key><string>{{0,0},{4,4}}</string>"), format(2)));
    dir_.write("sheets/plain.png", pngHeader(8, 8));

    frames_->addSpriteFramesWithFile("sheets/menu.plist");
    frames_->addSpriteFramesWithFile("sheets/real.plist");
    frames_->addSpriteFramesWithFile("sheets/plain.plist");
    // The key is the full path, so it shows which file was chosen and not just that some texture
    // was found.
    EXPECT_EQ(frames_->getSpriteFrameByName("a.png")->getTexture()->getKey(), dir_.path() + "sheets/menu.png");
    EXPECT_EQ(frames_->getSpriteFrameByName("b.png")->getTexture()->getKey(), dir_.path() + "sheets/real.webp");
    EXPECT_EQ(frames_->getSpriteFrameByName("c.png")->getTexture()->getKey(), dir_.path() + "sheets/plain.png");

    // Found through a search path, the texture is looked for beside the file found.
    FileUtils::getInstance()->setSearchPaths({"sheets"});
    // Written after the search path is set and loaded by its bare name, so the loader must take
    // the directory from the path that was resolved, not from the name it was given.
    dir_.write("sheets/more.plist", plist(frame("d.png", "<key>frame</key><string>{{0,0},{4,4}}</string>"),
                                          format(2) + "<key>textureFileName</key><string>menu.png</string>"));
    frames_->addSpriteFramesWithFile("more.plist");
    // Equal pointers show that both lists arrive at the same cache key and share one texture
    // instead of loading the file twice.
    EXPECT_EQ(frames_->getSpriteFrameByName("d.png")->getTexture(),
              frames_->getSpriteFrameByName("a.png")->getTexture());
}

// A sheet whose image is absent still yields usable frames. Its texture has no size and is cached
// under the name as written in the metadata, since there is no file whose full path could serve as
// key.
TEST_F(SpriteFixture, MissingTextureRegistersFramesOnAPlaceholder) {
    dir_.write("game.plist", plist(frame("tower.webp", "<key>frame</key><string>{{2,2},{50,60}}</string>"),
                                   format(2) + "<key>textureFileName</key><string>game.pvr.ccz</string>"));
    frames_->addSpriteFramesWithFile("game.plist");
    SpriteFrame* tower = frames_->getSpriteFrameByName("tower.webp");
    ASSERT_NE(tower, nullptr);
    ASSERT_NE(tower->getTexture(), nullptr);
    EXPECT_EQ(tower->getTexture()->getKey(), "game.pvr.ccz");
    EXPECT_EQ(tower->getTexture()->getContentSize(), Size());
    EXPECT_EQ(TextureCache::getInstance()->getTextureForKey("game.pvr.ccz"), tower->getTexture());

    Sprite* sprite = Sprite::createWithSpriteFrameName("tower.webp");
    ASSERT_NE(sprite, nullptr);
    // The size comes from the frame, not from the empty texture: the entry has no sourceSize, so
    // the 50 x 60 rectangle stands in for it.
    EXPECT_EQ(sprite->getContentSize(), Size(50, 60));
}

// The contents fail at successive stages: an empty file, XML that breaks off, a root that is no
// dictionary, a missing frames key, and a frames key holding a string. None of them may count as
// loaded, add a frame or leave a texture behind.
TEST_F(SpriteFixture, BadFrameListsAddNothing) {
    const char* const contents[] = {
        "",
        "<plist><dict><key>frames</key><dict><key>a.png</key>",
        "<plist><array/></plist>",
        "<plist><dict><key>metadata</key><dict/></dict></plist>",
        "<plist><dict><key>frames</key><string>x</string></dict></plist>",
    };
    int n = 0;
    for (const char* content : contents) {
        // A new name for each content, so that the state kept for one list cannot answer for the
        // next.
        const std::string name = "bad" + std::to_string(n++) + ".plist";
        dir_.write(name, content);
        frames_->addSpriteFramesWithFile(name);
        EXPECT_FALSE(frames_->isSpriteFramesWithFileLoaded(name)) << content;
    }
    // Well formed apart from its format number, 9, which the loader does not accept.
    dir_.write("future.plist", plist(frame("x.png", "<key>frame</key><string>{{0,0},{1,1}}</string>"), format(9)));
    frames_->addSpriteFramesWithFile("future.plist");
    frames_->addSpriteFramesWithFile("missing.plist");
    EXPECT_FALSE(frames_->isSpriteFramesWithFileLoaded("missing.plist"));
    EXPECT_EQ(frames_->getSpriteFrameCount(), 0u);
    // None of these lists has an image beside it, and a missing image would normally leave a
    // placeholder. A count of zero therefore shows that a list is rejected before its texture is
    // asked for.
    EXPECT_EQ(TextureCache::getInstance()->getTextureCount(), 0u);
    EXPECT_EQ(frames_->getSpriteFrameByName("x.png"), nullptr);

    // A frame entry that is not a dictionary is skipped, its neighbours are not.
    dir_.write("mixed.plist", plist("<key>odd</key><string>?</string>" +
                                        frame("ok.png", "<key>frame</key><string>{{0,0},{1,1}}</string>"),
                                    format(2)));
    frames_->addSpriteFramesWithFile("mixed.plist");
    EXPECT_EQ(frames_->getSpriteFrameCount(), 1u);
}

TEST_F(SpriteFixture, FirstSheetKeepsASharedNameAndReloadsAreSkipped) {
    dir_.write("one.plist", plist(frame("same.png", "<key>frame</key><string>{{1,1},{1,1}}</string>"), format(2)));
    dir_.write("two.plist", plist(frame("same.png", "<key>frame</key><string>{{2,2},{2,2}}</string>") +
                                      frame("other.png", "<key>frame</key><string>{{3,3},{3,3}}</string>"),
                                  format(2)));
    frames_->addSpriteFramesWithFile("one.plist");
    SpriteFrame* first = frames_->getSpriteFrameByName("same.png");
    frames_->addSpriteFramesWithFile("two.plist");
    // Already loaded, so this call changes nothing.
    frames_->addSpriteFramesWithFile("one.plist");
    EXPECT_EQ(frames_->getSpriteFrameByName("same.png"), first);
    EXPECT_EQ(frames_->getSpriteFrameCount(), 2u);

    // Removing a sheet removes only what it added.
    frames_->removeSpriteFramesFromFile("two.plist");
    EXPECT_EQ(frames_->getSpriteFrameByName("same.png"), first);
    EXPECT_EQ(frames_->getSpriteFrameByName("other.png"), nullptr);
    EXPECT_FALSE(frames_->isSpriteFramesWithFileLoaded("two.plist"));
    // Removal also cleared the loaded mark, without which this call would be skipped and other.png
    // would stay missing.
    frames_->addSpriteFramesWithFile("two.plist");
    EXPECT_NE(frames_->getSpriteFrameByName("other.png"), nullptr);
}

// A frame counts as used while something besides the cache holds it. Here the sprite holds
// held.png, and nothing holds free.png.
TEST_F(SpriteFixture, RemovingUnusedFramesKeepsHeldOnesAndAllowsAReload) {
    dir_.write("set.plist", plist(frame("held.png", "<key>frame</key><string>{{0,0},{5,5}}</string>") +
                                      frame("free.png", "<key>frame</key><string>{{5,0},{5,5}}</string>"),
                                  format(2)));
    frames_->addSpriteFramesWithFile("set.plist");
    Sprite* sprite = Sprite::createWithSpriteFrameName("held.png");
    // Gives the test a reference of its own, matched by the release at the end; the autoreleased
    // one goes when TearDown drains the pool.
    sprite->retain();

    frames_->removeUnusedSpriteFrames();
    EXPECT_NE(frames_->getSpriteFrameByName("held.png"), nullptr);
    EXPECT_EQ(frames_->getSpriteFrameByName("free.png"), nullptr);
    // The sheet is no longer complete, so it must stop counting as loaded. If the mark stayed, the
    // reload below would be skipped and free.png could not come back.
    EXPECT_FALSE(frames_->isSpriteFramesWithFileLoaded("set.plist"));
    frames_->addSpriteFramesWithFile("set.plist");
    EXPECT_NE(frames_->getSpriteFrameByName("free.png"), nullptr);

    // A sprite keeps its frame after the cache lets go of every frame.
    frames_->removeSpriteFrames();
    EXPECT_EQ(frames_->getSpriteFrameCount(), 0u);
    EXPECT_EQ(sprite->getSpriteFrame()->getRect(), Rect(0, 0, 5, 5));
    sprite->release();
}

// The overload taking a texture looks for no image file. Given a null texture it adds nothing and
// does not mark the list as loaded, which is why the second call with the same list still works.
TEST_F(SpriteFixture, FramesFromALoadedTextureOrByHand) {
    dir_.write("battle.plist", plist(frame("enemy.webp", "<key>frame</key><string>{{0,0},{9,9}}</string>"), format(2)));
    Texture2D* texture = Texture2D::createWithSize("battle.pvr.ccz", 0, 0);
    // The cast selects the overload that takes a texture.
    frames_->addSpriteFramesWithFile("battle.plist", static_cast<Texture2D*>(nullptr));
    EXPECT_EQ(frames_->getSpriteFrameCount(), 0u);
    frames_->addSpriteFramesWithFile("battle.plist", texture);
    EXPECT_EQ(frames_->getSpriteFrameByName("enemy.webp")->getTexture(), texture);
    EXPECT_TRUE(frames_->isSpriteFramesWithFileLoaded("battle.plist"));

    // Made without an original size, so the frame takes that of its rectangle, 3 x 4. Its name
    // comes from addSpriteFrame.
    SpriteFrame* byHand = SpriteFrame::createWithTexture(texture, Rect(1, 2, 3, 4));
    frames_->addSpriteFrame(byHand, "hand.png");
    EXPECT_EQ(frames_->getSpriteFrameByName("hand.png"), byHand);
    EXPECT_EQ(byHand->getName(), "hand.png");
    EXPECT_EQ(byHand->getOriginalSize(), Size(3, 4));
    frames_->removeSpriteFrameByName("hand.png");
    EXPECT_EQ(frames_->getSpriteFrameByName("hand.png"), nullptr);
}

// Every change of what a name leads to moves the generation on; lookups and reloads that change
// nothing leave it.
TEST_F(SpriteFixture, TheGenerationMovesWithEveryChangeOfTheNames) {
    dir_.write("set.plist", plist(frame("a.png", "<key>textureRect</key><string>{{0,0},{5,5}}</string>"
                                                 "<key>aliases</key><array><string>alias.png</string></array>") +
                                      frame("b.png", "<key>textureRect</key><string>{{5,0},{5,5}}</string>"),
                                  format(3)));
    Texture2D* texture = Texture2D::createWithSize("hand.png", 0, 0);
    // Read after the files and the texture are ready, so that the first check covers just the
    // loading of the sheet.
    uint64_t seen = SpriteFrameCache::getGeneration();
    // Tells whether the generation changed since the last call and remembers the new value, so
    // each check below covers just the steps after the one before it. It compares for inequality
    // and does not depend on how far the number moves.
    const auto moved = [&seen] {
        const uint64_t now = SpriteFrameCache::getGeneration();
        const bool changed = now != seen;
        seen = now;
        return changed;
    };
    frames_->addSpriteFramesWithFile("set.plist");
    EXPECT_TRUE(moved());
    frames_->addSpriteFramesWithFile("set.plist");  // already loaded
    frames_->getSpriteFrameByName("a.png");
    // The name is unknown, so nothing is removed. The three calls share one check because none of
    // them may move the generation.
    frames_->removeSpriteFrameByName("none.png");
    EXPECT_FALSE(moved());

    // Dropping an alias counts as a change although the frame it led to stays registered.
    frames_->removeSpriteFrameByName("alias.png");
    EXPECT_TRUE(moved());
    // Adding by hand replaces the frame already under that name, unlike loading a sheet, where the
    // earlier frame keeps it.
    frames_->addSpriteFrame(SpriteFrame::createWithTexture(texture, Rect(0, 0, 1, 1)), "b.png");  // replaced
    EXPECT_TRUE(moved());
    frames_->removeSpriteFrameByName("a.png");
    EXPECT_TRUE(moved());
    // The pool still holds a reference from createWithTexture, and that would make the frame look
    // used. Once it is gone, removal takes b.png, the last name left, so the second call finds
    // nothing to do.
    ReleasePool::instance().drain();  // only the cache holds the hand-made frame now
    frames_->removeUnusedSpriteFrames();
    EXPECT_TRUE(moved());
    frames_->removeUnusedSpriteFrames();  // nothing left to remove
    EXPECT_FALSE(moved());
    frames_->addSpriteFramesWithFile("set.plist");
    EXPECT_TRUE(moved());
    frames_->removeSpriteFramesFromFile("set.plist");
    EXPECT_TRUE(moved());
    frames_->addSpriteFramesWithFile("set.plist");
    EXPECT_TRUE(moved());
    frames_->removeSpriteFrames();
    EXPECT_TRUE(moved());

    // A cache made anew never repeats a generation.
    SpriteFrameCache::destroyInstance();
    // The generation is read through the class and outlives the instance, so code that remembers a
    // number from the old cache can tell that its frames are stale.
    frames_ = SpriteFrameCache::getInstance();
    EXPECT_TRUE(moved());
}

// Making a frame directly gives null when the image is missing. The placeholder texture is a
// service of the frame lists, not of SpriteFrame::create.
TEST_F(SpriteFixture, FrameNeedsATexture) {
    EXPECT_EQ(SpriteFrame::create("missing.png", Rect(0, 0, 1, 1)), nullptr);
    EXPECT_EQ(SpriteFrame::createWithTexture(nullptr, Rect(0, 0, 1, 1)), nullptr);
    dir_.write("pic.png", pngHeader(10, 10));
    SpriteFrame* f = SpriteFrame::create("pic.png", Rect(0, 0, 5, 5));
    ASSERT_NE(f, nullptr);
    SpriteFrame* copy = f->clone();
    EXPECT_EQ(copy->getTexture(), f->getTexture());
    EXPECT_EQ(copy->getRect(), f->getRect());
    // A name comes from registration in the cache, and neither the frame nor its clone was
    // registered.
    EXPECT_EQ(copy->getName(), "");
}

// --- sprites -------------------------------------------------------------------------------------

class SpriteTest : public SpriteFixture {
protected:
    void SetUp() override {
        // Has to come first: it sets the directory as resource root and fetches frames_, both
        // needed below.
        SpriteFixture::SetUp();
        dir_.write("bg.png", pngHeader(1280, 720));
        dir_.write("ui.png", pngHeader(512, 512));
        // The two frames differ in what matters later. btn_ok.png is trimmed, 80 x 40 cut from 84
        // x 40 with an offset of 2, and btn_no.png is untrimmed but rotated. The texture is found
        // as ui.png from the list's name.
        dir_.write("ui.plist", plist(frame("btn_ok.png", "<key>frame</key><string>{{0,0},{80,40}}</string>"
                                                         "<key>offset</key><string>{2,0}</string>"
                                                         "<key>sourceSize</key><string>{84,40}</string>") +
                                         frame("btn_no.png", "<key>frame</key><string>{{80,0},{60,30}}</string>"
                                                             "<key>rotated</key><true/>"),
                                     format(2)));
        frames_->addSpriteFramesWithFile("ui.plist");
    }
};

// A trimmed frame gives the sprite two sizes. Layout uses the original 84 x 40, while the texture
// rectangle covers the 80 x 40 that is stored in the sheet.
TEST_F(SpriteTest, FromAFrameName) {
    Sprite* sprite = Sprite::createWithSpriteFrameName("btn_ok.png");
    ASSERT_NE(sprite, nullptr);
    SpriteFrame* ok = frames_->getSpriteFrameByName("btn_ok.png");
    EXPECT_EQ(sprite->getSpriteFrame(), ok);
    EXPECT_TRUE(sprite->isFrameDisplayed(ok));
    EXPECT_EQ(sprite->getTexture(), ok->getTexture());
    EXPECT_EQ(sprite->getContentSize(), Size(84, 40));  // the untrimmed size
    EXPECT_EQ(sprite->getTextureRect(), Rect(0, 0, 80, 40));
    EXPECT_EQ(sprite->getOffsetPosition(), Vec2(2, 0));
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(sprite->typeName(), std::string("Sprite"));
    EXPECT_EQ(sprite->describe(), "frame=btn_ok.png");

    // An unknown name or a null frame gives no sprite at all, not a blank one, so callers have to
    // check the result.
    EXPECT_EQ(Sprite::createWithSpriteFrameName("nope.png"), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrame(nullptr), nullptr);
}

TEST_F(SpriteTest, SwitchingFrames) {
    Sprite* sprite = Sprite::createWithSpriteFrameName("btn_ok.png");
    sprite->retain();  // across the pool drains below
    sprite->setSpriteFrame("btn_no.png");
    SpriteFrame* no = frames_->getSpriteFrameByName("btn_no.png");
    EXPECT_EQ(sprite->getSpriteFrame(), no);
    EXPECT_TRUE(sprite->isTextureRectRotated());
    // The frame is rotated in the sheet, yet the sprite measures 60 x 30 as listed, not 30 x 60.
    EXPECT_EQ(sprite->getContentSize(), Size(60, 30));
    EXPECT_FALSE(sprite->isFrameDisplayed(frames_->getSpriteFrameByName("btn_ok.png")));

    // A switch to an unknown name or to null is ignored, and the sprite goes on showing
    // btn_no.png.
    sprite->setSpriteFrame("unknown.png");
    sprite->setSpriteFrame(static_cast<SpriteFrame*>(nullptr));
    EXPECT_EQ(sprite->getSpriteFrame(), no);
    EXPECT_EQ(sprite->describe(), "frame=btn_no.png");

    // A frame the sprite alone holds survives the switch away from it.
    SpriteFrame* own = SpriteFrame::createWithTexture(no->getTexture(), Rect(1, 1, 2, 2));
    sprite->setSpriteFrame(own);
    // Takes away the pool's reference. The frame was not added to the cache, so the sprite's own
    // reference is what keeps it alive.
    ReleasePool::instance().drain();
    EXPECT_EQ(sprite->getSpriteFrame()->getRect(), Rect(1, 1, 2, 2));
    // The sprite now has the sole reference, so a setter that released the old frame before
    // retaining the new one would destroy the very frame it is about to show.
    sprite->setSpriteFrame(own);  // the same frame again
    EXPECT_EQ(sprite->getSpriteFrame(), own);
    sprite->setSpriteFrame(no);
    ReleasePool::instance().drain();
    EXPECT_EQ(sprite->getSpriteFrame(), no);
    sprite->release();
}

TEST_F(SpriteTest, FromAFile) {
    Sprite* bg = Sprite::create("bg.png");
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->getContentSize(), Size(1280, 720));
    EXPECT_EQ(bg->getTextureRect(), Rect(0, 0, 1280, 720));
    EXPECT_EQ(bg->describe(), "file=bg.png");
    EXPECT_EQ(bg->getTexture(), TextureCache::getInstance()->getTextureForKey("bg.png"));

    // A file sprite still has a frame, so pressed images can be made from it.
    SpriteFrame* f = bg->getSpriteFrame();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->getRect(), Rect(0, 0, 1280, 720));
    // Asking twice gives the same object, so a caller may compare the pointers.
    EXPECT_EQ(bg->getSpriteFrame(), f);
    Sprite* copy = Sprite::createWithSpriteFrame(f);
    EXPECT_EQ(copy->getContentSize(), Size(1280, 720));

    // The content size follows the given rectangle, not the 1280 x 720 image.
    Sprite* part = Sprite::create("bg.png", Rect(10, 10, 100, 50));
    EXPECT_EQ(part->getContentSize(), Size(100, 50));
    Sprite* tex = Sprite::createWithTexture(bg->getTexture(), Rect(0, 0, 4, 4), true);
    EXPECT_TRUE(tex->isTextureRectRotated());
    // This sprite was given a texture and no file name, so the description has to come from the
    // texture.
    EXPECT_EQ(tex->describe(), "file=bg.png");

    // Missing files give null here; no placeholder is made for a sprite created straight from a
    // file.
    EXPECT_EQ(Sprite::create("missing.png"), nullptr);
    EXPECT_EQ(Sprite::create("missing.png", Rect(0, 0, 1, 1)), nullptr);
    EXPECT_EQ(Sprite::createWithTexture(nullptr), nullptr);
}

TEST_F(SpriteTest, WithoutATexture) {
    // Dimming backs: a coloured rectangle the size of the screen.
    Sprite* back = Sprite::create();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getContentSize(), Size());
    EXPECT_EQ(back->getSpriteFrame(), nullptr);
    back->setTextureRect(Rect(0, 0, 1280, 720));
    EXPECT_EQ(back->getContentSize(), Size(1280, 720));
    // A size alone does not make a frame, because a frame needs a texture.
    EXPECT_EQ(back->getSpriteFrame(), nullptr);
    EXPECT_EQ(back->describe(), "");
    // Null does not count as displayed even though this sprite's own frame is null.
    EXPECT_FALSE(back->isFrameDisplayed(nullptr));

    back->setTexture("ui.png");
    // A new texture resets the rectangle to the whole image, so the 1280 x 720 set before gives
    // way to 512 x 512.
    EXPECT_EQ(back->getContentSize(), Size(512, 512));
    EXPECT_EQ(back->describe(), "file=ui.png");
    // A file that cannot be found leaves the present texture in place.
    back->setTexture("missing.png");
    EXPECT_EQ(back->describe(), "file=ui.png");
}

// A gauge is drawn by narrowing the texture rectangle: a quarter of 80 gives 20 x 40. The content
// size follows the cut and the untrimmed width of 84 no longer applies.
TEST_F(SpriteTest, CuttingTheTextureRectLikeAGauge) {
    Sprite* fill = Sprite::createWithSpriteFrameName("btn_ok.png");
    SpriteFrame* full = fill->getSpriteFrame();
    const Rect r = fill->getTextureRect();
    fill->setTextureRect(Rect(r.origin, Size(r.size.width * 0.25f, r.size.height)));
    EXPECT_EQ(fill->getContentSize(), Size(20, 40));
    EXPECT_FALSE(fill->isFrameDisplayed(full));
    // The frame shown now is the cut one.
    ASSERT_NE(fill->getSpriteFrame(), nullptr);
    // The sprite hands out a frame matching its present rectangle, so the cached full frame is no
    // longer the displayed one.
    EXPECT_EQ(fill->getSpriteFrame()->getRect(), Rect(0, 0, 20, 40));
    EXPECT_TRUE(fill->isFrameDisplayed(fill->getSpriteFrame()));
    // The description keeps the name of the frame the cut was made from, so a gauge can still be
    // recognised in a dump.
    EXPECT_EQ(fill->describe(), "frame=btn_ok.png");
}

TEST_F(SpriteTest, FlipsAndTheTreeDump) {
    Sprite* sprite = Sprite::createWithSpriteFrameName("btn_ok.png");
    sprite->setFlippedX(true);
    EXPECT_TRUE(sprite->isFlippedX());
    EXPECT_FALSE(sprite->isFlippedY());
    EXPECT_EQ(sprite->describe(), "frame=btn_ok.png flipX");
    sprite->setFlippedY(true);
    EXPECT_EQ(sprite->describe(), "frame=btn_ok.png flipX flipY");
    Sprite* plain = Sprite::create();
    plain->setFlippedY(true);
    // With neither texture nor frame the flag stands alone, without a leading space.
    EXPECT_EQ(plain->describe(), "flipY");

    Node* root = Node::create();
    sprite->setTag(3);
    sprite->setPosition(640, 360);
    root->addChild(sprite, 1);
    // The two leading spaces are the indent of a direct child, and the text after z=1 is what
    // describe() returns. A substring search leaves the root's own line out of the check.
    EXPECT_NE(dumpTree(root).find("  Sprite tag=3 pos=(640,360) size=(84,40) z=1 frame=btn_ok.png flipX flipY"),
              std::string::npos)
        << dumpTree(root);
}

}  // namespace
}  // namespace engine
