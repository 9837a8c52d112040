/*
 * Covers the off-screen target itself and how sprites, colour layers and node trees land in it. A
 * test creates a target, opens a pass, renders nodes, ends the pass and compares pixels, mostly
 * using a 2 x 2 picture whose four colours reveal any turn or mirroring. Coordinates start at the
 * bottom-left corner and raw read-backs give the bottom row first, while pictures are written from
 * the top, so the fixture turns rows over before comparing. Later tests cover blending, drawing
 * order, channel masks and reusing a target as an image or a sprite.
 */
#include "platform/engine/render_texture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/engine/director.h"
#include "platform/engine/file_utils.h"
#include "platform/engine/gl_program.h"
#include "platform/engine/image.h"
#include "platform/engine/layer.h"
#include "platform/engine/sprite.h"
#include "platform/engine/sprite_frame.h"
#include "platform/engine/texture.h"
#include "platform/engine/texture_cache.h"
#include "tests/platform/engine/file_fixtures.h"
#include "tests/platform/engine/image_fixtures.h"

namespace engine {
namespace {

using engine_test::colorsOf;
using engine_test::encodePng;
using engine_test::rgbaBytes;
using engine_test::TempDir;

const Color4B kRed(255, 0, 0, 255);
const Color4B kGreen(0, 255, 0, 255);
const Color4B kBlue(0, 0, 255, 255);
const Color4B kYellow(255, 255, 0, 255);
const Color4B kClear(0, 0, 0, 0);

// The 2 x 2 picture most tests draw, as seen on screen:  red   green
//                                                       blue  yellow
const std::vector<Color4B> kQuadTopDown = {kRed, kGreen, kBlue, kYellow};

// Every test gets its own directory as resource root with quad.png in it. The engine's singletons
// are torn down afterwards, so nothing loaded in one test is found by the next.
class RenderTextureTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir_.path().empty());
        FileUtils::getInstance()->setDefaultResourceRootPath(dir_.path());
        FileUtils::getInstance()->setSearchPaths({});
        dir_.write("quad.png", encodePng(2, 2, rgbaBytes(kQuadTopDown)));
    }
    void TearDown() override {
        // Objects waiting in the pool are released before the caches they may have drawn on are
        // destroyed.
        ReleasePool::instance().drain();
        TextureCache::destroyInstance();
        GLProgramCache::destroyInstance();
        FileUtils::destroyInstance();
    }

    // A w x h target, begun and cleared to transparent.
    static RenderTexture* target(int w, int h) {
        // The pass is left open for the caller, who must call end(). Tests that check the state
        // before a pass use RenderTexture::create directly.
        RenderTexture* rt = RenderTexture::create(w, h);
        if (rt) rt->beginWithClear(0, 0, 0, 0);
        return rt;
    }

    // The quad picture with its centre on (x, y).
    static Sprite* quadAt(float x, float y) {
        // The sprite keeps its default centre anchor, so with a 2 x 2 picture a whole-number
        // centre covers whole pixels: (3, 5) gives x 2..3 and y 4..5.
        Sprite* sprite = Sprite::create("quad.png");
        if (sprite) sprite->setPosition(x, y);
        return sprite;
    }

    // Pixels of the rectangle as rows from the top, for comparing with pictures.
    static std::vector<Color4B> picture(const RenderTexture* rt, int x, int y, int w, int h) {
        const std::vector<Color4B> bottomUp = colorsOf(rt->readPixels(x, y, w, h));
        std::vector<Color4B> rows;
        // Walks the buffer from its last row to its first. For a 2 x 2 rectangle elements 2 and 3
        // come out before 0 and 1.
        for (int row = h - 1; row >= 0; --row)
            rows.insert(rows.end(), bottomUp.begin() + row * w, bottomUp.begin() + (row + 1) * w);
        return rows;
    }

    // Counts over the whole target, which catches stray pixels that a check of one rectangle would
    // miss. The predicate is a plain function pointer, so only lambdas without captures fit.
    static int countPixels(const RenderTexture* rt, bool (*pred)(const Color4B&)) {
        int n = 0;
        for (const Color4B& c : colorsOf(rt->readPixels(0, 0, rt->getPixelsWide(), rt->getPixelsHigh())))
            n += pred(c) ? 1 : 0;
        return n;
    }

    TempDir dir_;
};

// Allows each channel to be off by one, for blended results where the rounding of intermediate
// values may differ.
void expectNear(const Color4B& actual, const Color4B& expected, int tolerance = 1) {
    EXPECT_NEAR(actual.r, expected.r, tolerance);
    EXPECT_NEAR(actual.g, expected.g, tolerance);
    EXPECT_NEAR(actual.b, expected.b, tolerance);
    EXPECT_NEAR(actual.a, expected.a, tolerance);
}

// --- the target ----------------------------------------------------------------------------------

TEST_F(RenderTextureTest, EmptyTargetReadsBackTransparent) {
    // The target is read without any pass or clear, so the zeros come from its creation.
    RenderTexture* rt = RenderTexture::create(4, 3);
    ASSERT_NE(rt, nullptr);
    EXPECT_EQ(rt->getPixelsWide(), 4);
    EXPECT_EQ(rt->getPixelsHigh(), 3);
    EXPECT_EQ(colorsOf(rt->readPixels(0, 0, 4, 3)), std::vector<Color4B>(12, kClear));
}

TEST_F(RenderTextureTest, SizesOutsideTheLimitsAreRefused) {
    EXPECT_EQ(RenderTexture::create(0, 10), nullptr);
    EXPECT_EQ(RenderTexture::create(10, -1), nullptr);
    // One past the limit on a single side is enough for a refusal, even though the area is small.
    EXPECT_EQ(RenderTexture::create(RenderTexture::MAX_SIDE + 1, 1), nullptr);
    EXPECT_NE(RenderTexture::create(1, 1), nullptr);
}

TEST_F(RenderTextureTest, ClearFillsWithTheColourAndReadsOutsideAreTransparent) {
    RenderTexture* rt = RenderTexture::create(3, 2);
    rt->clear(0, 0, 1, 1);  // outside begin/end: a whole pass
    EXPECT_FALSE(rt->isBegun());
    EXPECT_EQ(rt->getPixel(2, 1), kBlue);

    // A window hanging over the bottom-left corner: rows from the bottom, the outside zero.
    EXPECT_EQ(colorsOf(rt->readPixels(-1, -1, 2, 2)), (std::vector<Color4B>{kClear, kClear, kClear, kBlue}));
    // A rectangle wholly outside still gives one transparent pixel for each one asked for. A zero
    // or negative side gives an empty buffer instead.
    EXPECT_EQ(colorsOf(rt->readPixels(5, 5, 1, 1)), std::vector<Color4B>{kClear});
    EXPECT_TRUE(rt->readPixels(0, 0, 0, 1).empty());
    EXPECT_TRUE(rt->readPixels(0, 0, -2, 1).empty());

    rt->beginWithClear(1, 0, 0, 0.5f);
    rt->end();
    // Half of 255 is rounded up to 128, and the red reads back in full, not scaled by the alpha.
    EXPECT_EQ(rt->getPixel(0, 0), Color4B(255, 0, 0, 128));
}

TEST_F(RenderTextureTest, DrawingNeedsBegin) {
    RenderTexture* rt = RenderTexture::create(4, 4);
    Sprite* sprite = quadAt(2, 2);
    // Outside a pass render reports false and leaves the target untouched. The same sprite is
    // accepted after begin(), so the refusal did not depend on the sprite. A null node is refused
    // even in an open pass.
    EXPECT_FALSE(rt->render(sprite));
    EXPECT_EQ(countPixels(rt, [](const Color4B& c) { return c.a != 0; }), 0);
    rt->begin();
    EXPECT_TRUE(rt->render(sprite));
    EXPECT_FALSE(rt->render(nullptr));
    rt->end();
    EXPECT_EQ(countPixels(rt, [](const Color4B& c) { return c.a != 0; }), 4);
}

// --- sprites -------------------------------------------------------------------------------------

TEST_F(RenderTextureTest, SpriteReadsBackItsPixelsWhereItWasPlaced) {
    RenderTexture* rt = target(8, 8);
    Sprite* sprite = quadAt(3, 5);  // covers x 2..3, y 4..5
    ASSERT_NE(sprite, nullptr);
    rt->render(sprite);
    rt->end();
    EXPECT_EQ(picture(rt, 2, 4, 2, 2), kQuadTopDown);
    // GL order: the bottom row first.
    EXPECT_EQ(colorsOf(rt->readPixels(2, 4, 2, 2)), (std::vector<Color4B>{kBlue, kYellow, kRed, kGreen}));
    // Four covered pixels in the entire target mean that nothing was drawn outside the sprite's
    // square.
    EXPECT_EQ(countPixels(rt, [](const Color4B& c) { return c.a != 0; }), 4);
}

// One row of the transform table. The label names the generated test, and the flips and the turn
// are applied together to one sprite.
struct TransformCase {
    const char* label;
    bool flipX;
    bool flipY;
    float rotation;  // degrees clockwise
    std::vector<Color4B> expected;  // top-down
};

class SpriteTransformTest : public RenderTextureTest, public ::testing::WithParamInterface<TransformCase> {};

TEST_P(SpriteTransformTest, DrawsThePictureTurnedAndMirrored) {
    const TransformCase& c = GetParam();
    RenderTexture* rt = target(6, 6);
    // Turning about the centre (3, 3) in quarter steps maps the 2 x 2 square onto itself, so every
    // case is read from the same rectangle.
    Sprite* sprite = quadAt(3, 3);
    sprite->setFlippedX(c.flipX);
    sprite->setFlippedY(c.flipY);
    sprite->setRotation(c.rotation);
    rt->render(sprite);
    rt->end();
    EXPECT_EQ(picture(rt, 2, 2, 2, 2), c.expected);
    EXPECT_EQ(countPixels(rt, [](const Color4B& c) { return c.a != 0; }), 4);
}

// A clockwise quarter turn makes the left column, read upwards, the new top row: red over blue
// becomes blue, red. In the last case the mirroring comes first, giving green red over yellow
// blue, and the turn then gives yellow green over blue red.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpriteTransformTest,
    ::testing::Values(TransformCase{"Plain", false, false, 0, {kRed, kGreen, kBlue, kYellow}},
                      TransformCase{"FlipX", true, false, 0, {kGreen, kRed, kYellow, kBlue}},
                      TransformCase{"FlipY", false, true, 0, {kBlue, kYellow, kRed, kGreen}},
                      TransformCase{"Clockwise90", false, false, 90, {kBlue, kRed, kYellow, kGreen}},
                      TransformCase{"Half", false, false, 180, {kYellow, kBlue, kGreen, kRed}},
                      TransformCase{"Anticlockwise90", false, false, -90, {kGreen, kYellow, kRed, kBlue}},
                      TransformCase{"FlipXThenClockwise90", true, false, 90, {kYellow, kGreen, kBlue, kRed}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(RenderTextureTest, ScaleEnlargesEveryTexel) {
    RenderTexture* rt = target(8, 8);
    Sprite* sprite = quadAt(4, 4);
    // The 4 x 4 result covers 2..5 both ways. Every texel becomes a solid 2 x 2 block, so
    // neighbouring colours must not be mixed.
    sprite->setScale(2.0f);
    rt->render(sprite);
    rt->end();
    EXPECT_EQ(picture(rt, 2, 2, 4, 4),
              (std::vector<Color4B>{kRed, kRed, kGreen, kGreen, kRed, kRed, kGreen, kGreen,  //
                                    kBlue, kBlue, kYellow, kYellow, kBlue, kBlue, kYellow, kYellow}));
}

TEST_F(RenderTextureTest, FramesDrawTheirRectangleTrimmedAndRotatedAsInTheSheet) {
    // A 3 x 2 sheet; a 1-wide, 2-high frame lies on its side in the top row, stored turned
    // clockwise: the picture's bottom is the sheet's (1, 0), its top the sheet's (2, 0).
    const Color4B kGray(128, 128, 128, 255);
    // The grey texels surround the frame in the sheet, so reading the wrong cell shows up as grey.
    dir_.write("sheet.png", encodePng(3, 2, rgbaBytes({kGray, kRed, kGreen, kGray, kGray, kGray})));
    Texture2D* sheet = TextureCache::getInstance()->addImage("sheet.png");
    ASSERT_NE(sheet, nullptr);

    // Trimmed: the 1 x 2 rectangle sits in a 3 x 4 original, one point right of centre.
    SpriteFrame* frame = SpriteFrame::createWithTexture(sheet, Rect(1, 0, 1, 2), true, Vec2(1, 0), Size(3, 4));
    // The frame's rectangle gives the upright size, 1 x 2, although it takes up 2 x 1 texels in
    // the sheet. The sprite's content size is the untrimmed 3 x 4.
    Sprite* sprite = Sprite::createWithSpriteFrame(frame);
    ASSERT_NE(sprite, nullptr);
    sprite->setAnchorPoint(Vec2(0, 0));
    sprite->setPosition(1, 1);  // content covers x 1..3, y 1..4

    RenderTexture* rt = target(6, 6);
    rt->render(sprite);
    rt->end();
    // x: 1 + (3 - 1) / 2 + 1 = 3; y: 1 + (4 - 2) / 2 = 2.
    EXPECT_EQ(picture(rt, 3, 2, 1, 2), (std::vector<Color4B>{kGreen, kRed}));
    // The trimmed border around the rectangle belongs to the content size but draws nothing.
    EXPECT_EQ(countPixels(rt, [](const Color4B& c) { return c.a != 0; }), 2);

    // Flipped, the offset mirrors too: the rectangle moves one point left of centre.
    sprite->setFlippedX(true);
    // Opening a new pass with a clear wipes the first drawing, so the same target can be used
    // again.
    rt->beginWithClear(0, 0, 0, 0);
    rt->render(sprite);
    rt->end();
    // With the offset mirrored, x is 1 + (3 - 1) / 2 - 1 = 1, while y stays 2. A single column
    // looks the same when mirrored, so only its place changes.
    EXPECT_EQ(picture(rt, 1, 2, 1, 2), (std::vector<Color4B>{kGreen, kRed}));
}

TEST_F(RenderTextureTest, TargetEdgesClipWhatHangsOver) {
    RenderTexture* rt = target(3, 3);
    rt->render(quadAt(0, 0));  // only its top-right texel is inside
    rt->render(quadAt(3, 3));  // only its bottom-left texel is inside
    // This one lies entirely outside and must add nothing to the count below.
    rt->render(quadAt(-10, 50));
    rt->end();
    EXPECT_EQ(rt->getPixel(0, 0), kGreen);
    EXPECT_EQ(rt->getPixel(2, 2), kBlue);
    EXPECT_EQ(countPixels(rt, [](const Color4B& c) { return c.a != 0; }), 2);
}

// Zero width, a position that is not a number and one far beyond the target must leave every pixel
// alone. The huge sprite is the opposite case: it is centred in the target and has to fill all 16
// pixels.
TEST_F(RenderTextureTest, DegenerateGeometryDrawsNothing) {
    RenderTexture* rt = target(4, 4);
    Sprite* flat = quadAt(2, 2);
    flat->setScaleX(0.0f);
    Sprite* lost = quadAt(std::numeric_limits<float>::quiet_NaN(), 2);
    Sprite* far = quadAt(1e30f, -1e30f);
    Sprite* huge = quadAt(2, 2);
    huge->setScale(1e20f);  // covers everything, without walking its whole extent
    for (Sprite* s : {flat, lost, far}) rt->render(s);
    // Checked before the huge sprite is drawn, because that one would hide anything the others had
    // left behind.
    EXPECT_EQ(countPixels(rt, [](const Color4B& c) { return c.a != 0; }), 0);
    rt->render(huge);
    rt->end();
    EXPECT_EQ(countPixels(rt, [](const Color4B& c) { return c.a != 0; }), 16);
}

// --- colour --------------------------------------------------------------------------------------

TEST_F(RenderTextureTest, OpacityAndColourModulateAndBlendSourceOver) {
    const Color4B kWhite(255, 255, 255, 255);
    dir_.write("white.png", encodePng(1, 1, rgbaBytes({kWhite})));
    dir_.write("soft.png", encodePng(1, 1, rgbaBytes({Color4B(200, 100, 50, 128)})));

    // One pixel for each case. Centres at half positions place the 1 x 1 pictures exactly on a
    // pixel.
    RenderTexture* rt = target(4, 1);
    // x 0: half opacity on nothing keeps the colour.
    Sprite* half = Sprite::create("white.png");
    half->setPosition(0.5f, 0.5f);
    half->setOpacity(128);
    // x 1: tinted.
    Sprite* tinted = Sprite::create("white.png");
    tinted->setPosition(1.5f, 0.5f);
    tinted->setColor(Color3B(128, 64, 0));
    // x 2: a half-transparent texel on nothing reads back as it is.
    Sprite* soft = Sprite::create("soft.png");
    soft->setPosition(2.5f, 0.5f);
    // x 3: half-opaque red over opaque blue.
    auto* blue = LayerColor::create(kBlue, 1, 1);
    blue->setPosition(3, 0);
    Sprite* red = Sprite::create("white.png");
    red->setPosition(3.5f, 0.5f);
    red->setColor(Color3B(255, 0, 0));
    red->setOpacity(128);
    // Order matters for the last two: the blue layer has to be in place before the half-opaque red
    // is blended over it.
    for (Node* n : std::vector<Node*>{half, tinted, soft, blue, red}) rt->render(n);
    rt->end();

    // Over an empty pixel there is nothing to mix with, so the colour stays white and only the
    // alpha is halved. In the last pixel red gives 128, blue keeps 127 and the coverage stays
    // full.
    EXPECT_EQ(rt->getPixel(0, 0), Color4B(255, 255, 255, 128));
    EXPECT_EQ(rt->getPixel(1, 0), Color4B(128, 64, 0, 255));
    EXPECT_EQ(rt->getPixel(2, 0), Color4B(200, 100, 50, 128));
    expectNear(rt->getPixel(3, 0), Color4B(128, 0, 127, 255));
}

TEST_F(RenderTextureTest, TranslucentLayersAccumulateCoverage) {
    RenderTexture* rt = target(1, 1);
    // Two layers of about one half leave a quarter uncovered: 1 - 0.498 * 0.498 is 0.752, or
    // nearly 192 of 255, which is within the tolerance of 191. The colour stays white throughout.
    auto* layer = LayerColor::create(Color4B(255, 255, 255, 128), 1, 1);
    rt->render(layer);
    rt->render(layer);
    rt->end();
    // 1 - (1 - a)^2 with a = 128 / 255.
    expectNear(rt->getPixel(0, 0), Color4B(255, 255, 255, 191));
}

TEST_F(RenderTextureTest, CascadedOpacityReachesChildren) {
    Node* parent = Node::create();
    // Cascading has to be switched on for the parent's opacity to reach the child. The child
    // itself is fully opaque, so its alpha of 128 can only come from the parent.
    parent->setCascadeOpacityEnabled(true);
    parent->setOpacity(128);
    Sprite* child = quadAt(1, 1);
    parent->addChild(child);
    RenderTexture* rt = target(2, 2);
    rt->render(parent);
    rt->end();
    EXPECT_EQ(rt->getPixel(0, 1), Color4B(255, 0, 0, 128));
}

// --- trees ---------------------------------------------------------------------------------------

TEST_F(RenderTextureTest, LayersFillTheirRectangleAndChildrenFollowZ) {
    RenderTexture* rt = target(5, 4);
    auto* layer = LayerColor::create(kBlue, 3, 2);
    layer->setPosition(1, 1);  // layers are placed by their bottom-left corner
    auto* behind = LayerColor::create(kRed, 5, 4);
    behind->setPosition(-1, -1);  // in the layer's space: covers the whole target
    auto* inFront = LayerColor::create(kGreen, 1, 1);
    // The front child is added before the one behind, so the result depends on z and not on the
    // order of adding.
    layer->addChild(inFront, 1);
    layer->addChild(behind, -1);
    rt->render(layer);
    rt->end();

    // The layer covers x 1..3 and y 1..2. Red shows around it from the child drawn before it, and
    // green covers its bottom-left pixel from the child drawn after it.
    EXPECT_EQ(rt->getPixel(0, 0), kRed);
    EXPECT_EQ(rt->getPixel(4, 3), kRed);
    EXPECT_EQ(rt->getPixel(1, 1), kGreen);
    EXPECT_EQ(rt->getPixel(2, 1), kBlue);
    EXPECT_EQ(rt->getPixel(3, 2), kBlue);
    EXPECT_EQ(rt->getPixel(4, 2), kRed);
}

TEST_F(RenderTextureTest, APictureLessSpriteFillsItsContentSize) {
    // The screens' dim backs are sprites without a picture, sized with setContentSize.
    RenderTexture* rt = target(5, 4);
    Sprite* dim = Sprite::create();
    dim->setContentSize(Size(3, 2));
    dim->setColor(Color3B(0, 0, 255));
    // Unlike the layers above, a sprite is placed by its centre: 3 x 2 around (2.5, 2) covers x
    // 1..3 and y 1..2.
    dim->setPosition(2.5f, 2.0f);
    rt->render(dim);
    rt->end();

    EXPECT_EQ(rt->getPixel(1, 1), kBlue);
    EXPECT_EQ(rt->getPixel(3, 2), kBlue);
    // Each of these three pixels touches the rectangle from outside, on its left, right and top.
    EXPECT_EQ(rt->getPixel(0, 1).a, 0);
    EXPECT_EQ(rt->getPixel(4, 2).a, 0);
    EXPECT_EQ(rt->getPixel(2, 3).a, 0);
}

TEST_F(RenderTextureTest, HiddenSubtreesAndPixellessTexturesDrawNothing) {
    RenderTexture* rt = target(4, 4);
    // The hidden node's child is itself visible, so the whole subtree has to be skipped, not just
    // the node.
    Node* hidden = Node::create();
    hidden->setVisible(false);
    hidden->addChild(quadAt(2, 2));
    // A texture whose file has only a header, and a placeholder: no pixels to show.
    dir_.write("header.png", engine_test::pngHeader(2, 2));
    // Creation succeeds because the header already gives the size. What is absent is only the
    // pixel data.
    Sprite* headerOnly = Sprite::create("header.png");
    ASSERT_NE(headerOnly, nullptr);
    headerOnly->setPosition(2, 2);
    // The explicit 2 x 2 rectangle gives the sprite an area, so nothing being drawn cannot be put
    // down to an empty size.
    Sprite* placeholder =
        Sprite::createWithTexture(TextureCache::getInstance()->addPlaceholderTexture("gone.png"), Rect(0, 0, 2, 2));
    placeholder->setPosition(2, 2);
    for (Node* n : std::vector<Node*>{hidden, headerOnly, placeholder}) rt->render(n);
    EXPECT_EQ(countPixels(rt, [](const Color4B& c) { return c.a != 0; }), 0);

    // Without any texture a sprite is a rectangle of its colour.
    Sprite* dimmer = Sprite::create();
    // Without a texture the rectangle serves only as the sprite's size, here the whole target.
    dimmer->setTextureRect(Rect(0, 0, 4, 4));
    dimmer->setAnchorPoint(Vec2(0, 0));
    dimmer->setColor(Color3B(0, 0, 0));
    dimmer->setOpacity(100);
    rt->render(dimmer);
    rt->end();
    // Black at opacity 100 differs from a clear pixel only in its alpha, so the full colour is
    // compared.
    EXPECT_EQ(countPixels(rt, [](const Color4B& c) { return c == Color4B(0, 0, 0, 100); }), 16);
}

TEST_F(RenderTextureTest, NodesDrawInTheirParentsSpaceUnlessGivenOne) {
    Node* layer = Node::create();
    // Were this offset applied, the sprite would fall far outside the 4 x 4 target and the first
    // check would find nothing.
    layer->setPosition(100, 100);
    Sprite* sprite = quadAt(1, 1);
    layer->addChild(sprite);

    RenderTexture* rt = target(4, 4);
    rt->render(sprite);  // as visit() does: the layer's offset is not applied
    EXPECT_EQ(rt->getPixel(0, 1), kRed);

    rt->clear(0, 0, 0, 0);
    // The first four numbers leave shape and direction alone and the last two shift by (2, 2). The
    // quad moves from 0..1 to 2..3, so its red top-left texel goes from (0, 1) to (2, 3).
    rt->render(sprite, AffineTransform{1, 0, 0, 1, 2, 2});
    rt->end();
    EXPECT_EQ(rt->getPixel(0, 1), kClear);
    EXPECT_EQ(rt->getPixel(2, 3), kRed);
}

// The game's pixel test: two sprites in their own channels, then overlapping opaque pixels.
TEST_F(RenderTextureTest, ColourMasksSeparateTwoSpritesForOverlapTests) {
    const Color4B kWhite(255, 255, 255, 255);
    dir_.write("white.png", encodePng(3, 3, rgbaBytes(std::vector<Color4B>(9, kWhite))));
    // Draws two white 3 x 3 sprites into a fresh target, the first into the red channel only and
    // the second into the green, both with alpha. A pixel holding red and green was covered by
    // both. Without the masks the second opaque sprite would simply replace the first.
    auto overlap = [&](float secondX) {
        Sprite* a = Sprite::create("white.png");
        Sprite* b = Sprite::create("white.png");
        a->setPosition(5.5f, 5.5f);  // pixels 4..6 both ways
        b->setPosition(secondX, 5.5f);
        RenderTexture* rt = target(12, 12);
        rt->setColorMask(true, false, false, true);
        rt->render(a);
        rt->setColorMask(false, true, false, true);
        rt->render(b);
        // All channels are opened again before the pass ends, since a mask stays in force until
        // another is set.
        rt->setColorMask(true, true, true, true);
        rt->end();
        return countPixels(rt, [](const Color4B& c) { return c.r > 0 && c.g > 0; });
    };
    // Centred on 7.5 the second sprite covers columns 6..8, sharing column 6 over three rows. On
    // 8.5 it starts at column 7, right after the first one's last.
    EXPECT_EQ(overlap(7.5f), 3);  // column 6 shared
    EXPECT_EQ(overlap(8.5f), 0);  // edges touch, no pixel shared
}

// --- results -------------------------------------------------------------------------------------

TEST_F(RenderTextureTest, ImagesAndTheTargetSpriteShowTheTargetUpright) {
    RenderTexture* rt = target(2, 2);
    rt->render(quadAt(1, 1));
    rt->end();

    // The caller owns the image returned here and has to release it, unlike the objects from
    // create() that these tests leave to the pool.
    Image* image = rt->newImage();
    ASSERT_NE(image, nullptr);
    // The image holds its rows from the top, so it is compared directly, without the turning over
    // that readPixels needs.
    EXPECT_EQ(colorsOf(std::vector<uint8_t>(image->getData(), image->getData() + image->getDataLen())),
              kQuadTopDown);
    image->release();

    // The target drawn into another target, through its sprite.
    Sprite* shown = rt->getSprite();
    ASSERT_NE(shown, nullptr);
    // Asking again gives the same sprite, not a new one for each call.
    EXPECT_EQ(rt->getSprite(), shown);
    RenderTexture* copy = target(4, 4);
    // Placing the 2 x 2 target at (2, 2) centres its picture there, so it covers 1..2 both ways in
    // the copy.
    rt->setPosition(2, 2);
    copy->render(rt);
    copy->end();
    EXPECT_EQ(picture(copy, 1, 1, 2, 2), kQuadTopDown);

    // The sprite follows later passes.
    rt->clear(0, 0, 1, 1);
    // The sprite is not fetched again: rendering the target once more has to pick up the new blue
    // contents by itself.
    copy->beginWithClear(0, 0, 0, 0);
    copy->render(rt);
    copy->end();
    EXPECT_EQ(copy->getPixel(1, 1), kBlue);
}

}  // namespace
}  // namespace engine
