#pragma once
// CPU drawing of a node tree into an RGBA8 pixel canvas, for offscreen targets.
//
// One canvas pixel is one point; pixel (x, y) covers [x, x + 1) x [y, y + 1) with the origin at
// the bottom left, and a shape covers the pixels whose centres fall inside it (left and bottom
// edges included, right and top excluded), so shapes that share an edge never overlap.
//
// What draws: a visible Sprite shows its texture rectangle (nearest sampling, flips, frames
// stored rotated in their sheet, trimming offsets) modulated by its displayed colour and
// opacity; a sprite without a texture is a rectangle of its colour over its content size; a
// sprite whose texture has no decodable pixels draws nothing. A LayerColor fills its content rectangle. A bitmap-font
// Label draws each character's rectangle of its page image where the layout puts it, in the
// label's displayed colour and opacity (system and TTF fonts have no pictures: only their
// children draw). A Scale9Sprite draws its picture cut in nine (corners kept, edges and centre
// stretched to the content size); a ProgressTimer draws its sprite where the gauge shows it; a
// ParticleSystem draws each living particle as its texture, a square of the particle's size
// turned by its rotation in the particle's colour, added to what is beneath when its blend
// function's destination is GL_ONE.
//
// A ClippingNode draws its children only where its stencil draws (inverted: only where it does
// not); a stencil pixel counts where the stencil's drawn alpha is above the alpha threshold, or
// wherever it draws at all with the threshold at 1. A scroll view with clipping on draws its
// children only inside its window. Clipping inside clipping clips by both. A transition draws
// its out scene, then its in scene (a fade: the out scene in its first half, the in scene in its
// second, under its fade colour). Every other node draws only its children. Children of
// negative z go behind their parent, the others in front. Shader programs do not change what is
// drawn.
//
// Blending is "source over" on straight (not premultiplied) alpha, so a pixel drawn onto a
// transparent canvas reads back as it was drawn. A colour mask keeps the channels it turns off
// as they were, as glColorMask does.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/engine/types.h"

namespace engine {

class ClippingNode;
class Image;
class Label;
class Node;
class ParticleSystem;
class ProgressTimer;
class Scale9Sprite;
class Sprite;
class TransitionScene;
namespace ui {
class ScrollView;
}

class PixelCanvas {
public:
    PixelCanvas() = default;
    PixelCanvas(uint32_t width, uint32_t height);

    uint32_t getWidth() const { return width_; }
    uint32_t getHeight() const { return height_; }
    // Rows from the bottom, 4 bytes a pixel.
    const std::vector<uint8_t>& getPixels() const { return pixels_; }

    // Sets every pixel's unmasked channels.
    void clear(const Color4B& color);
    void setColorMask(bool red, bool green, bool blue, bool alpha) { mask_ = {red, green, blue, alpha}; }

    // Transparent black outside the canvas.
    Color4B pixelAt(int x, int y) const;
    // Blends `color` over the pixel; outside the canvas nothing happens.
    void blendPixel(int x, int y, const Color4B& color);

    // Fills `rect` (in the space `toCanvas` maps into the canvas).
    void fillRect(const AffineTransform& toCanvas, const Rect& rect, const Color4B& color);
    // Draws `source` of the image (pixels, top-left origin) onto `rect`, nearest sampling.
    // `rotated`: the source stores the picture turned 90 degrees clockwise, so it is
    // source.size.height wide and source.size.width high in the image. Texels are multiplied by
    // `tint` (alpha included).
    void drawImage(const AffineTransform& toCanvas, const Rect& rect, const Image& image, const Rect& source,
                   bool rotated, bool flipX, bool flipY, const Color4B& tint);

    // Draws `node` and its visible subtree; `parentToCanvas` maps the node's parent's space.
    void drawNode(Node* node, const AffineTransform& parentToCanvas);

private:
    struct Mask {
        bool r = true, g = true, b = true, a = true;
    };

    // Calls shade(s, t, color) for each pixel whose centre lies in `rect`, with s and t its place
    // in the rectangle from 0 to 1 (left to right, bottom to top); where it answers true, the
    // colour it set is drawn.
    template <class Shade>
    void coverRect(const AffineTransform& toCanvas, const Rect& rect, Shade shade);
    // Draws one covered pixel: into the stencil being drawn, or blended where the clip allows.
    void plot(int x, int y, const Color4B& color);
    void addPixel(uint8_t* pixel, const Color4B& color);
    bool drawsNothing(const Color4B& tint) const { return tint.a == 0 && !stencil_; }

    void drawSprite(Sprite& sprite, const AffineTransform& toCanvas, const Color4B& tint);
    void drawLabel(Label& label, const AffineTransform& toCanvas, const Color4B& tint);
    void drawScale9(Scale9Sprite& panel, const AffineTransform& toCanvas);
    void drawProgress(ProgressTimer& gauge, const AffineTransform& toCanvas);
    void drawParticles(ParticleSystem& system, const AffineTransform& toCanvas);
    void drawTransition(TransitionScene& transition, const AffineTransform& toCanvas);
    // The children of `clipper` (in the space `toCanvas` maps), where its stencil lets them.
    void drawClipped(ClippingNode& clipper, const AffineTransform& toCanvas);
    // The children of a clipping scroll view, inside its window.
    void drawScrolled(ui::ScrollView& view, const AffineTransform& toCanvas);
    // Marks in `stencil` what `draw` covers (alpha above `alphaAbove`; -1: every covered pixel).
    template <class Draw>
    void markStencil(std::vector<uint8_t>& stencil, int alphaAbove, Draw draw);
    // Draws the children of `parent` where the stencil holds `shown` and any clip around allows.
    void drawChildrenWithin(Node& parent, const AffineTransform& toCanvas, std::vector<uint8_t> stencil,
                            uint8_t shown);

    struct Column {
        int x;
        double s;
    };

    uint32_t width_ = 0;
    uint32_t height_ = 0;
    std::vector<uint8_t> pixels_;
    Mask mask_;
    std::vector<Column> columns_;  // scratch for coverRect
    // While a clipping node draws its children: 1 for each pixel they may draw. Empty: all.
    std::vector<uint8_t> clip_;
    // While a stencil draws: the pixels it covers are marked here instead of blended.
    std::vector<uint8_t>* stencil_ = nullptr;
    int stencilAlphaAbove_ = -1;  // a covered pixel marks when its alpha exceeds this
    bool additive_ = false;       // particles that add their light
};

}  // namespace engine
