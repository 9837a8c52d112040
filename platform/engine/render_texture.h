#pragma once
// An offscreen render target: an RGBA8 pixel buffer that node trees are drawn into on the CPU
// (see rasterizer.h for what draws and how).
//
//   auto* target = RenderTexture::create(int(win.width), int(win.height));
//   target->beginWithClear(0, 0, 0, 0);
//   target->render(spriteA);
//   target->render(spriteB);
//   target->end();
//   auto pixels = target->readPixels(x, y, 1, 1);
//
// One target pixel is one point. render(node) draws the node in its parent's space, as a
// visit() between begin() and end() does: the node's own transform applies, its ancestors' do
// not; the other overload takes the parent-to-target transform. Drawing happens only between
// begin() and end(); render() outside them draws nothing.

#include <cstdint>
#include <vector>

#include "platform/engine/node.h"
#include "platform/engine/rasterizer.h"
#include "platform/engine/texture.h"

namespace engine {

class Image;
class Sprite;

class RenderTexture : public Node {
public:
    // Larger sides are refused.
    static constexpr int MAX_SIDE = 8192;

    RenderTexture() = default;
    ~RenderTexture() override;

    // Null unless both sides are in 1..MAX_SIDE. Starts transparent. The format is recorded
    // only: the buffer is always RGBA8.
    static RenderTexture* create(int width, int height);
    static RenderTexture* create(int width, int height, Texture2D::PixelFormat format);
    using Node::init;
    virtual bool init(int width, int height, Texture2D::PixelFormat format);

    const char* typeName() const override { return "RenderTexture"; }

    int getPixelsWide() const { return int(canvas_.getWidth()); }
    int getPixelsHigh() const { return int(canvas_.getHeight()); }
    Texture2D::PixelFormat getPixelFormat() const { return format_; }

    // --- drawing ------------------------------------------------------------------------------
    // A begin() while begun is ignored.
    void begin();
    // Colour components 0..1.
    void beginWithClear(float r, float g, float b, float a);
    // Outside begin()/end(): a begin, the clear and an end.
    void clear(float r, float g, float b, float a);
    // Draws the node and its visible subtree. False (and nothing drawn) outside begin()/end().
    bool render(Node* node);
    bool render(Node* node, const AffineTransform& parentToTarget);
    // Which channels later draws and clears write (all by default).
    void setColorMask(bool red, bool green, bool blue, bool alpha);
    void end();
    bool isBegun() const { return begun_; }

    // --- reading ------------------------------------------------------------------------------
    // w * h RGBA8 pixels, rows from the bottom (y) up, as glReadPixels gives them; pixels
    // outside the target read as transparent black. Empty for a size that is not positive.
    std::vector<uint8_t> readPixels(int x, int y, int w, int h) const;
    Color4B getPixel(int x, int y) const { return canvas_.pixelAt(x, y); }
    // An image of the target, rows from the top. As the name says, the caller owns it: it is not
    // autoreleased, so release it when done.
    Image* newImage() const;

    // A sprite showing the target as of the last end(), centred on the node's content; the
    // target holds it, and drawing the target into another draws it.
    Sprite* getSprite();

private:
    void refreshSprite();

    PixelCanvas canvas_;
    Texture2D::PixelFormat format_ = Texture2D::PixelFormat::RGBA8888;
    bool begun_ = false;
    Texture2D* texture_ = nullptr;
    Sprite* sprite_ = nullptr;
};

}  // namespace engine
