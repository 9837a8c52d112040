/*
 * Draws labels, clipping nodes, scroll views, fades, nine-patches, gauges and particles into tiny
 * off-screen targets and compares the result pixel by pixel. The fixture writes its pictures and
 * font into a temporary directory that serves as the resource root, so nodes load them by relative
 * name. A test begins a target, renders nodes into it, ends the pass and reads it back, either as
 * rows from the top or as single pixels counted from the bottom-left corner. Pictures are a few
 * texels wide, so each expected pixel can be worked out by hand.
 */
#include "platform/engine/rasterizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/engine/bm_font.h"
#include "platform/engine/clipping_node.h"
#include "platform/engine/file_utils.h"
#include "platform/engine/gl_program.h"
#include "platform/engine/label.h"
#include "platform/engine/layer.h"
#include "platform/engine/particle_system.h"
#include "platform/engine/progress_timer.h"
#include "platform/engine/render_texture.h"
#include "platform/engine/scene.h"
#include "platform/engine/scale9_sprite.h"
#include "platform/engine/sprite.h"
#include "platform/engine/texture_cache.h"
#include "platform/engine/transition.h"
#include "platform/engine/ui_scroll_view.h"
#include "tests/platform/engine/file_fixtures.h"
#include "tests/platform/engine/image_fixtures.h"

namespace engine {
namespace {

using engine_test::colorsOf;
using engine_test::encodePng;
using engine_test::rgbaBytes;
using engine_test::TempDir;

// Pure, distinct colours let a wrong pixel show which texel it came from. kClear is what an
// untouched pixel of a cleared target reads as.
const Color4B kRed(255, 0, 0, 255);
const Color4B kGreen(0, 255, 0, 255);
const Color4B kBlue(0, 0, 255, 255);
const Color4B kYellow(255, 255, 0, 255);
const Color4B kMagenta(255, 0, 255, 255);
const Color4B kCyan(0, 255, 255, 255);
const Color4B kWhite(255, 255, 255, 255);
const Color4B kGrey(128, 128, 128, 255);
const Color4B kClear(0, 0, 0, 0);

// A page of two 2 x 2 glyphs side by side:  A: red   green    B: magenta cyan
//                                              blue  yellow      white   grey
// 'A' is drawn one point right of the pen and one below the line's top and advances 3; 'B' sits
// two below the top and advances 3; the pair A B kerns by -1. Lines are 4 high.
const char* const kFont = R"(info face="Tiny" size=4
common lineHeight=4 base=3 scaleW=4 scaleH=2 pages=1
page id=0 file="tiny.png"
chars count=3
char id=65 x=0 y=0 width=2 height=2 xoffset=1 yoffset=1 xadvance=3 page=0
char id=66 x=2 y=0 width=2 height=2 xoffset=0 yoffset=2 xadvance=3 page=0
char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=2 page=0
kernings count=1
kerning first=65 second=66 amount=-1
)";

class RasterizerTest : public ::testing::Test {
protected:
    // The resource root must point at the temporary directory before a test loads anything,
    // because the tests name their files relative to it.
    void SetUp() override {
        ASSERT_FALSE(dir_.path().empty());
        FileUtils::getInstance()->setDefaultResourceRootPath(dir_.path());
        FileUtils::getInstance()->setSearchPaths({});
        // Rows are given from the top, four texels each, matching the glyph rectangles in kFont:
        // 'A' takes columns 0 and 1, 'B' columns 2 and 3.
        dir_.write("fonts/tiny.png", encodePng(4, 2, rgbaBytes({kRed, kGreen, kMagenta, kCyan,  //
                                                                 kBlue, kYellow, kWhite, kGrey})));
        dir_.write("fonts/tiny.fnt", kFont);
    }
    void TearDown() override {
        // The pool is drained first so that nodes waiting in it let go of their textures and
        // programs while the caches still exist. The singletons are then torn down so that no
        // picture, font or search path of this test's directory reaches the next one.
        ReleasePool::instance().drain();
        BMFontConfiguration::purgeCache();
        TextureCache::destroyInstance();
        GLProgramCache::destroyInstance();
        FileUtils::destroyInstance();
    }

    // A w x h target, begun and cleared to `background`.
    static RenderTexture* target(int w, int h, const Color4B& background = kClear) {
        // The target is handed back inside an open pass, so the caller renders straight away and
        // calls end() itself. A refused size comes back as null.
        RenderTexture* rt = RenderTexture::create(w, h);
        if (rt)
            rt->beginWithClear(background.r / 255.0f, background.g / 255.0f, background.b / 255.0f,
                               background.a / 255.0f);
        return rt;
    }

    // The whole target as rows from the top.
    static std::vector<Color4B> picture(const RenderTexture* rt) {
        const int w = rt->getPixelsWide();
        const int h = rt->getPixelsHigh();
        const std::vector<Color4B> bottomUp = colorsOf(rt->readPixels(0, 0, w, h));
        std::vector<Color4B> rows;
        // readPixels gives the bottom row first, so the rows are copied from last to first. In a 5
        // x 4 target the first five colours returned are elements 15 to 19 of the buffer.
        for (int row = h - 1; row >= 0; --row)
            rows.insert(rows.end(), bottomUp.begin() + row * w, bottomUp.begin() + (row + 1) * w);
        return rows;
    }

    // A sprite of a w x 1 picture of the colours, its bottom-left corner at (x, y).
    Sprite* strip(const std::string& name, const std::vector<Color4B>& colors, float x, float y) {
        // The file is written first because the sprite is created from it by name.
        dir_.write(name, encodePng(uint32_t(colors.size()), 1, rgbaBytes(colors)));
        Sprite* sprite = Sprite::create(name);
        if (sprite) {
            // A zero anchor makes the position name the bottom-left corner instead of the centre,
            // so whole-number positions fall on pixel edges.
            sprite->setAnchorPoint(Vec2());
            sprite->setPosition(x, y);
        }
        return sprite;
    }

    TempDir dir_;
};

// --- bitmap-font labels -------------------------------------------------------------------------

TEST_F(RasterizerTest, ALabelDrawsEachGlyphFromItsPageAtItsOffsetAndAdvance) {
    // The label is 8 wide, 3 + 2 + 3, but B's picture ends at x 6, so 7 columns hold everything
    // that is drawn.
    RenderTexture* rt = target(7, 4);
    Label* label = Label::createWithBMFont("fonts/tiny.fnt", "A B");
    ASSERT_NE(label, nullptr);
    label->setAnchorPoint(Vec2());
    // A one right of the pen, the space (no picture) advancing 2, B at the pen; no kerning across
    // the space.
    ASSERT_EQ(label->getContentSize(), Size(8, 4));
    rt->render(label);
    rt->end();
    const Color4B o = kClear;
    // A fills x 1..2 in the second and third rows from the top. B starts at pen 3 + 2 = 5 and sits
    // one row lower than A.
    EXPECT_EQ(picture(rt), (std::vector<Color4B>{o, o, o, o, o, o, o,  //
                                                 o, kRed, kGreen, o, o, o, o,
                                                 o, kBlue, kYellow, o, o, kMagenta, kCyan,
                                                 o, o, o, o, o, kWhite, kGrey}));
}

TEST_F(RasterizerTest, LabelLinesStackFromTheTopAlignedAndKerned) {
    RenderTexture* rt = target(5, 8);
    // Lines of 3 and 5 points (A B kerned by -1): the first is pushed right by 2.
    Label* label = Label::createWithBMFont("fonts/tiny.fnt", "A\nAB", TextHAlignment::RIGHT);
    ASSERT_NE(label, nullptr);
    label->setAnchorPoint(Vec2());
    ASSERT_EQ(label->getContentSize(), Size(5, 8));
    rt->render(label);
    rt->end();
    EXPECT_EQ(rt->getPixel(3, 6), kRed);  // line 1: A's top left
    EXPECT_EQ(rt->getPixel(4, 5), kYellow);
    EXPECT_EQ(rt->getPixel(1, 2), kRed);  // line 2: A at the left edge
    EXPECT_EQ(rt->getPixel(1, 1), kBlue);
    EXPECT_EQ(rt->getPixel(2, 1), kMagenta);  // B drawn over A's corner, one point back
    EXPECT_EQ(rt->getPixel(3, 0), kGrey);
    EXPECT_EQ(rt->getPixel(4, 1), kClear);
}

TEST_F(RasterizerTest, LabelGlyphsTakeTheLabelsColourAndOpacity) {
    RenderTexture* rt = target(6, 4);
    Label* label = Label::createWithBMFont("fonts/tiny.fnt", "A");
    ASSERT_NE(label, nullptr);
    label->setAnchorPoint(Vec2());
    label->setColor(Color3B(0, 255, 0));
    // 51 is a fifth of 255. The colour multiplies each texel, so A's red texel turns black and its
    // green and yellow ones turn pure green. The read-back colour is not darkened by the opacity,
    // which shows in the alpha alone.
    label->setOpacity(51);
    rt->render(label);
    rt->end();
    EXPECT_EQ(rt->getPixel(1, 2), Color4B(0, 0, 0, 51));
    EXPECT_EQ(rt->getPixel(2, 2), Color4B(0, 255, 0, 51));
    EXPECT_EQ(rt->getPixel(2, 1), Color4B(0, 255, 0, 51));
}

TEST_F(RasterizerTest, LabelsWithoutPagePixelsDrawOnlyTheirChildren) {
    // The page name is swapped for one of the same eight letters that is never written to disk.
    // The label must still be created, only without a picture to draw from.
    dir_.write("fonts/lost.fnt", std::string(kFont).replace(std::string(kFont).find("tiny.png"), 8, "lost.png"));
    Label* lost = Label::createWithBMFont("fonts/lost.fnt", "AB");
    Label* system = Label::createWithSystemFont("AB", "Arial", 4);
    ASSERT_NE(lost, nullptr);
    ASSERT_NE(system, nullptr);
    // The one-pixel child proves that a label that draws no glyphs still visits its children.
    system->addChild(LayerColor::create(kBlue, 1, 1));
    RenderTexture* rt = target(6, 4);
    for (Label* label : {lost, system}) {
        label->setAnchorPoint(Vec2());
        rt->render(label);
    }
    rt->end();
    const std::vector<Color4B> pixels = picture(rt);
    EXPECT_EQ(rt->getPixel(0, 0), kBlue);
    // Of the 24 pixels only the child's own may be covered, so 23 stay clear.
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), kClear), 6 * 4 - 1);
}

// --- clipping nodes ----------------------------------------------------------------------------

struct ClipCase {
    const char* label;
    float threshold;
    bool inverted;
    uint8_t stencilOpacity;
    const char* shown;  // per pixel of the 6 x 1 target: 'x' where the child shows
};

class ClippingDrawTest : public RasterizerTest, public ::testing::WithParamInterface<ClipCase> {};

// With a threshold of 0.5 the stencil's alphas 255 and 200 pass, being 1.0 and 0.78, while 100, or
// 0.39, and 0 fail. The child then shows at x 1 and 2 only, and inverting the clip shows exactly
// the other four pixels.
TEST_P(ClippingDrawTest, ChildrenShowWhereTheStencilsAlphaPassesOrWhereItDoesNotWhenInverted) {
    const ClipCase& c = GetParam();
    RenderTexture* rt = target(6, 1);
    // The stencil's picture covers x 1..4 with falling alpha; its own colours never show.
    Sprite* stencil = strip("stencil.png",
                            {Color4B(255, 0, 0, 255), Color4B(255, 0, 0, 200), Color4B(255, 0, 0, 100),
                             Color4B(255, 0, 0, 0)},
                            1, 0);
    ASSERT_NE(stencil, nullptr);
    stencil->setOpacity(c.stencilOpacity);
    ClippingNode* clipper = ClippingNode::create(stencil);
    clipper->setAlphaThreshold(c.threshold);
    clipper->setInverted(c.inverted);
    // A negative z puts the child behind its parent in drawing order, which checks that such
    // children are clipped too.
    clipper->addChild(LayerColor::create(kBlue, 6, 1), -1);
    rt->render(clipper);
    rt->end();
    std::string shown;
    // A pixel that is neither the child's blue nor clear becomes '?', which no expected string
    // contains, so stencil colour leaking into the target fails the case.
    for (const Color4B& pixel : picture(rt)) shown += pixel == kBlue ? 'x' : pixel == kClear ? '.' : '?';
    EXPECT_EQ(shown, c.shown);
}

// AnyAlpha shows that a texel must lie above the threshold and not merely reach it: at 0 the fully
// clear texel is still left out. In FadedStencil the first texel ends at 128 / 255, just over one
// half, and the second at about 100 / 255.
INSTANTIATE_TEST_SUITE_P(
    Table, ClippingDrawTest,
    ::testing::Values(ClipCase{"HalfAlpha", 0.5f, false, 255, ".xx..."},
                      ClipCase{"HalfAlphaInverted", 0.5f, true, 255, "x..xxx"},
                      ClipCase{"AnyAlpha", 0.0f, false, 255, ".xxx.."},
                      // At 1 there is no alpha test: the whole picture counts, its clear texel too.
                      ClipCase{"NoTest", 1.0f, false, 255, ".xxxx."},
                      ClipCase{"NoTestInverted", 1.0f, true, 255, "x....x"},
                      // The stencil's opacity scales its alpha: 255 * 0.5 passes, 200 * 0.5 does not.
                      ClipCase{"FadedStencil", 0.5f, false, 128, ".x...."}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(RasterizerTest, ClippingWithoutAStencilShowsItsChildrenOnlyWhenInvertedAndNestedClipsIntersect) {
    RenderTexture* rt = target(6, 1);
    ClippingNode* bare = ClippingNode::create();
    bare->addChild(LayerColor::create(kBlue, 6, 1));
    // All rendering here happens in one open pass, and getPixel reads the target in the middle of
    // it.
    rt->render(bare);
    EXPECT_EQ(rt->getPixel(0, 0), kClear);
    bare->setInverted(true);
    rt->render(bare);
    EXPECT_EQ(rt->getPixel(0, 0), kBlue);

    // x 0..3 and, inside it, x 2..5: only 2..3 show the child; after them nothing is clipped.
    rt->clear(0, 0, 0, 0);
    ClippingNode* outer = ClippingNode::create(strip("outer.png", {kRed, kRed, kRed, kRed}, 0, 0));
    ClippingNode* inner = ClippingNode::create(strip("inner.png", {kRed, kRed, kRed, kRed}, 2, 0));
    inner->addChild(LayerColor::create(kBlue, 6, 1));
    outer->addChild(inner);
    rt->render(outer);
    // This pixel lies outside both stencils, so it turns green only if the nested clips have been
    // fully undone.
    rt->render(strip("after.png", {kGreen}, 5, 0));
    rt->end();
    EXPECT_EQ(picture(rt), (std::vector<Color4B>{kClear, kClear, kBlue, kBlue, kClear, kGreen}));
}

// --- scroll views and transitions --------------------------------------------------------------

TEST_F(RasterizerTest, ClippingScrollViewsShowTheirContentOnlyInTheirWindow) {
    ui::ScrollView* view = ui::ScrollView::create();
    ASSERT_NE(view, nullptr);
    view->setContentSize(Size(3, 1));
    view->setInnerContainerSize(Size(6, 1));
    view->setPosition(1, 0);
    view->addChild(LayerColor::create(kBlue, 6, 1));
    // The same view is drawn both ways. Its window starts at x 1 and is 3 wide, giving x 1..3.
    // Unclipped, the 6-wide content would run to x 6 and the target's edge cuts it after x 5.
    for (bool clipping : {true, false}) {
        view->setClippingEnabled(clipping);
        RenderTexture* rt = target(6, 1);
        rt->render(view);
        rt->end();
        std::string shown;
        for (const Color4B& pixel : picture(rt)) shown += pixel == kBlue ? 'x' : '.';
        EXPECT_EQ(shown, clipping ? ".xxx.." : ".xxxxx");
    }
}

TEST_F(RasterizerTest, AFadeShowsTheOutSceneThenTheInSceneUnderItsColour) {
    Scene* out = Scene::create();
    out->addChild(LayerColor::create(kRed, 2, 1));
    Scene* in = Scene::create();
    in->addChild(LayerColor::create(kGreen, 2, 1));
    TransitionFade* fade = TransitionFade::create(1.0f, in, Color3B(0, 0, 255));
    ASSERT_NE(fade, nullptr);
    fade->setOutScene(out);
    struct Step {
        // A time step and not a point in the fade: 0.25 and then 0.5 bring the one-second fade to
        // 0.75.
        float advance;
        Color4B expected;
    };
    // At a quarter and at three quarters, the colour is half way in.
    for (const Step& step : {Step{0.25f, Color4B(127, 0, 128, 255)}, Step{0.5f, Color4B(0, 127, 128, 255)}}) {
        // The same transition is carried from step to step, so the order of the steps matters.
        // Half blue over red leaves 127 of the red and adds 128 of blue; past the middle the green
        // scene takes the red one's place.
        fade->update(step.advance);
        RenderTexture* rt = target(2, 1);
        rt->render(fade);
        rt->end();
        EXPECT_EQ(rt->getPixel(1, 0), step.expected) << fade->getProgress();
    }
}

// --- panels, gauges and particles --------------------------------------------------------------

TEST_F(RasterizerTest, NinePatchesKeepTheirCornersAndStretchEdgesAndCentre) {
    dir_.write("panel.png", encodePng(3, 3, rgbaBytes({kRed, kGreen, kBlue,  //
                                                       kYellow, kMagenta, kCyan,  //
                                                       kWhite, kGrey, kRed})));
    Scale9Sprite* panel = Scale9Sprite::create("panel.png");
    ASSERT_NE(panel, nullptr);
    // Each of the nine patches is a single texel here. Corners keep their size, so the middle
    // column stretches to 5 - 2 = 3 pixels and the middle row to 4 - 2 = 2.
    panel->setPreferredSize(Size(5, 4));
    panel->setAnchorPoint(Vec2());
    RenderTexture* rt = target(5, 4);
    rt->render(panel);
    rt->end();
    EXPECT_EQ(picture(rt), (std::vector<Color4B>{kRed, kGreen, kGreen, kGreen, kBlue,  //
                                                 kYellow, kMagenta, kMagenta, kMagenta, kCyan,
                                                 kYellow, kMagenta, kMagenta, kMagenta, kCyan,
                                                 kWhite, kGrey, kGrey, kGrey, kRed}));
}

TEST_F(RasterizerTest, GaugesDrawTheirSpriteOnlyWhereTheyShowIt) {
    dir_.write("bar.png", encodePng(4, 4, rgbaBytes(std::vector<Color4B>(16, kGreen))));
    Sprite* picture4 = Sprite::create("bar.png");
    ASSERT_NE(picture4, nullptr);
    ProgressTimer* gauge = ProgressTimer::create(picture4);
    gauge->setAnchorPoint(Vec2());
    gauge->setType(ProgressTimer::Type::BAR);
    // The bar grows from its left edge, and the change rate lets only the width follow the
    // percentage, so 50 percent fills two of four columns in every row.
    gauge->setMidpoint(Vec2(0, 0.5f));
    gauge->setBarChangeRate(Vec2(1, 0));
    gauge->setPercentage(50);
    RenderTexture* rt = target(4, 4);
    rt->render(gauge);
    // The string is built on the spot while the pass is still open, because the same target is
    // cleared and drawn into again below.
    const std::string bar = [&] {
        std::string s;
        for (const Color4B& c : picture(rt)) s += c == kGreen ? 'x' : '.';
        return s;
    }();
    EXPECT_EQ(bar, "xx..xx..xx..xx..");

    // A quarter of a sweep from straight up, clockwise: the top-right quarter.
    rt->clear(0, 0, 0, 0);
    gauge->setType(ProgressTimer::Type::RADIAL);
    gauge->setMidpoint(Vec2(0.5f, 0.5f));
    gauge->setPercentage(25);
    rt->render(gauge);
    rt->end();
    std::string sweep;
    for (const Color4B& c : picture(rt)) sweep += c == kGreen ? 'x' : '.';
    // 25 percent is a 90 degree turn about the centre: columns 2 and 3 of the upper two rows.
    EXPECT_EQ(sweep, "..xx..xx........");
}

// One row of the blending table; the label also names the generated test.
struct ParticleBlendCase {
    const char* label;
    BlendFunc blend;
    Color4B expected;  // a half-transparent green particle over red
};

class ParticleDrawTest : public RasterizerTest, public ::testing::WithParamInterface<ParticleBlendCase> {};

TEST_P(ParticleDrawTest, ParticlesDrawTheirTextureSquareInTheirColourAndBlend) {
    const ParticleBlendCase& c = GetParam();
    dir_.write("dot.png", encodePng(1, 1, rgbaBytes({kWhite})));
    // Room for one particle only. An update of 0.2 at 10 particles a second would be due two, and
    // the limit holds the count at one.
    ParticleSystem* system = ParticleSystem::createWithTotalParticles(1);
    ASSERT_NE(system, nullptr);
    system->setTexture(TextureCache::getInstance()->addImage("dot.png"));
    system->setPositionType(ParticleSystem::PositionType::GROUPED);
    system->setLife(10);
    system->setEmissionRate(10);
    system->setStartSize(2);
    // The size stays at 2 for the particle's whole life, and the equal start and end colours below
    // do the same for the colour, so its age cannot change the result.
    system->setEndSize(ParticleSystem::START_SIZE_EQUAL_TO_END_SIZE);
    system->setStartColor(Color4F(0, 1, 0, 0.5f));
    system->setEndColor(Color4F(0, 1, 0, 0.5f));
    system->setBlendFunc(c.blend);
    system->setPosition(3, 3);
    // The system is stepped by hand before rendering, since no particle exists until time has
    // passed.
    system->update(0.2f);
    ASSERT_EQ(system->getParticleCount(), 1);
    RenderTexture* rt = target(6, 6, kRed);
    rt->render(system);
    rt->end();
    // A square of side 2 centred on (3, 3) covers x and y 2..3. The pixels checked after the loop
    // lie just outside it and must keep the red background.
    for (int x : {2, 3})
        for (int y : {2, 3}) EXPECT_EQ(rt->getPixel(x, y), c.expected) << x << "," << y;
    EXPECT_EQ(rt->getPixel(1, 2), kRed);
    EXPECT_EQ(rt->getPixel(4, 3), kRed);
}

// Over gives way by the particle's alpha, so 127 of the red stays beside 128 of green. AddByAlpha
// keeps the red whole and adds half the green. Add ignores the alpha and adds the green in full.
INSTANTIATE_TEST_SUITE_P(
    Table, ParticleDrawTest,
    ::testing::Values(ParticleBlendCase{"Over", BlendFunc{0x0302, 0x0303}, Color4B(127, 128, 0, 255)},
                      ParticleBlendCase{"AddByAlpha", BlendFunc{0x0302, 1}, Color4B(255, 128, 0, 255)},
                      ParticleBlendCase{"Add", BlendFunc{1, 1}, Color4B(255, 255, 0, 255)}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace engine
