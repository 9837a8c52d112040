#include "platform/engine/rasterizer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "platform/engine/clipping_node.h"
#include "platform/engine/image.h"
#include "platform/engine/label.h"
#include "platform/engine/layer.h"
#include "platform/engine/node.h"
#include "platform/engine/particle_system.h"
#include "platform/engine/progress_timer.h"
#include "platform/engine/render_texture.h"
#include "platform/engine/scale9_sprite.h"
#include "platform/engine/sprite.h"
#include "platform/engine/texture.h"
#include "platform/engine/texture_cache.h"
#include "platform/engine/transition.h"
#include "platform/engine/ui_scroll_view.h"

namespace engine {

namespace {

uint8_t scale255(uint8_t value, uint8_t factor) { return uint8_t((unsigned(value) * factor + 127) / 255); }

uint8_t toByte(double unit) { return uint8_t(std::lround(std::clamp(unit, 0.0, 1.0) * 255.0)); }

// A pixel index along one axis, kept inside the canvas; `limit` is the canvas size.
int clampToCanvas(double coordinate, uint32_t limit) {
    if (!(coordinate > 0.0)) return 0;  // NaN too
    if (coordinate >= double(limit)) return int(limit);
    return int(coordinate);
}

// Texels of a source rectangle of an image, multiplied by a tint, by their place in the picture.
// What stays the same for every pixel of a draw is worked out once.
class FrameSampler {
public:
    // `rotated`: the source stores the picture turned 90 degrees clockwise.
    FrameSampler(const Image& image, const Rect& source, bool rotated, const Color4B& tint)
        : data_(image.getData()), stride_(image.getWidth()), rotated_(rotated), tint_(tint) {
        // The source's extent in the image: a rotated frame lies on its side.
        const float sw = rotated ? source.size.height : source.size.width;
        const float sh = rotated ? source.size.width : source.size.height;
        u0_ = source.origin.x;
        v0_ = source.origin.y;
        sw_ = sw;
        sh_ = sh;
        span(source.origin.x, sw, image.getWidth(), uLo_, uHi_);
        span(source.origin.y, sh, image.getHeight(), vLo_, vHi_);
        plainTint_ = tint.r == 255 && tint.g == 255 && tint.b == 255 && tint.a == 255;
    }

    // The texel at (s, t): 0 to 1, left to right and bottom to top of the picture. Inlined: it
    // runs for every pixel drawn.
    [[gnu::always_inline]] Color4B at(double s, double t) const {
        // Image rows run from the top; the picture's left edge is the source's top when rotated.
        const double u = rotated_ ? u0_ + t * sw_ : u0_ + s * sw_;
        const double v = rotated_ ? v0_ + s * sh_ : v0_ + (1.0 - t) * sh_;
        const size_t x = size_t(std::clamp(std::floor(u), uLo_, uHi_));
        const size_t y = size_t(std::clamp(std::floor(v), vLo_, vHi_));
        const uint8_t* p = data_ + (y * stride_ + x) * 4;
        if (plainTint_) return {p[0], p[1], p[2], p[3]};
        return {scale255(p[0], tint_.r), scale255(p[1], tint_.g), scale255(p[2], tint_.b), scale255(p[3], tint_.a)};
    }

private:
    // The texel indices [lo, hi] that [first, first + extent) covers on an image side of `side`.
    static void span(float first, float extent, uint32_t side, double& lo, double& hi) {
        lo = std::floor(double(first));
        hi = std::ceil(double(first) + double(extent)) - 1.0;
        lo = std::clamp(lo, 0.0, double(side) - 1.0);
        hi = std::clamp(hi, lo, double(side) - 1.0);
    }

    const uint8_t* data_;
    size_t stride_;
    bool rotated_;
    Color4B tint_;
    bool plainTint_;
    double u0_, v0_, sw_, sh_;
    double uLo_, uHi_, vLo_, vHi_;
};

// The pixels of a texture, or null when it has none that decode.
const Image* picture(Texture2D* texture) {
    Image* image = texture ? texture->getImage() : nullptr;
    return image && !image->isEmpty() ? image : nullptr;
}

// Where a sprite's texture rectangle lies in its untrimmed content: at its offset from the
// centre, mirrored with the sprite.
Rect trimmedQuad(const Sprite& sprite) {
    const Rect& rect = sprite.getTextureRect();
    const Size& content = sprite.getContentSize();
    const Vec2& offset = sprite.getOffsetPosition();
    const float ox = (sprite.isFlippedX() ? -offset.x : offset.x) + (content.width - rect.size.width) / 2;
    const float oy = (sprite.isFlippedY() ? -offset.y : offset.y) + (content.height - rect.size.height) / 2;
    return Rect(ox, oy, rect.size.width, rect.size.height);
}

// One axis of a nine-patch: maps a place along the drawn length to the place along the
// picture, the two caps kept and the middle stretched.
struct NineAxis {
    double drawnStart, drawnMiddle;      // the drawn middle's start and length
    double pictureStart, pictureMiddle;  // the same in the picture
    double drawnLength, pictureLength;

    double toPicture(double d) const {
        if (d < drawnStart) return drawnStart > 0.0 ? d * pictureStart / drawnStart : 0.0;
        if (d < drawnStart + drawnMiddle) return pictureStart + (d - drawnStart) / drawnMiddle * pictureMiddle;
        const double drawnEnd = drawnLength - drawnStart - drawnMiddle;
        const double pictureEnd = pictureLength - pictureStart - pictureMiddle;
        const double into = d - drawnStart - drawnMiddle;
        return pictureStart + pictureMiddle + (drawnEnd > 0.0 ? into / drawnEnd * pictureEnd : 0.0);
    }
};

NineAxis nineAxis(double drawnStart, double drawnMiddle, double drawnLength, double pictureBefore,
                  double pictureMiddle, double pictureLength) {
    pictureBefore = std::clamp(pictureBefore, 0.0, pictureLength);
    pictureMiddle = std::clamp(pictureMiddle, 0.0, pictureLength - pictureBefore);
    return {drawnStart, drawnMiddle, pictureBefore, pictureMiddle, drawnLength, pictureLength};
}

constexpr uint32_t kGlOne = 1;
constexpr uint32_t kGlSrcAlpha = 0x0302;

// The map of a particle's square: at `centre`, turned clockwise by `degrees`.
AffineTransform placed(const Vec2& centre, float degrees) {
    const float radians = -degrees * std::numbers::pi_v<float> / 180.0f;
    const float cs = std::cos(radians);
    const float sn = std::sin(radians);
    return {cs, sn, -sn, cs, centre.x, centre.y};
}

}  // namespace

PixelCanvas::PixelCanvas(uint32_t width, uint32_t height)
    : width_(width), height_(height), pixels_(size_t(width) * height * 4, 0) {}

void PixelCanvas::clear(const Color4B& color) {
    for (size_t i = 0; i < pixels_.size(); i += 4) {
        if (mask_.r) pixels_[i] = color.r;
        if (mask_.g) pixels_[i + 1] = color.g;
        if (mask_.b) pixels_[i + 2] = color.b;
        if (mask_.a) pixels_[i + 3] = color.a;
    }
}

Color4B PixelCanvas::pixelAt(int x, int y) const {
    if (x < 0 || y < 0 || uint32_t(x) >= width_ || uint32_t(y) >= height_) return {};
    const uint8_t* p = pixels_.data() + (size_t(y) * width_ + size_t(x)) * 4;
    return {p[0], p[1], p[2], p[3]};
}

void PixelCanvas::blendPixel(int x, int y, const Color4B& color) {
    if (x < 0 || y < 0 || uint32_t(x) >= width_ || uint32_t(y) >= height_ || color.a == 0) return;
    uint8_t* p = pixels_.data() + (size_t(y) * width_ + size_t(x)) * 4;
    Color4B out = color;
    if (color.a != 255 && p[3] == 255) {
        // Onto an opaque pixel the formula below reduces to this, to the same byte in every case.
        const unsigned a = color.a;
        auto channel = [a](uint8_t s, uint8_t d) { return uint8_t((s * a + d * (255 - a) + 127) / 255); };
        out = {channel(color.r, p[0]), channel(color.g, p[1]), channel(color.b, p[2]), 255};
    } else if (color.a != 255) {
        // Straight alpha: blend the premultiplied values, then divide by the new coverage.
        const double sa = color.a / 255.0;
        const double da = p[3] / 255.0;
        const double oa = sa + da * (1.0 - sa);
        const double keep = da * (1.0 - sa);
        auto channel = [&](uint8_t s, uint8_t d) { return toByte((s / 255.0 * sa + d / 255.0 * keep) / oa); };
        out = {channel(color.r, p[0]), channel(color.g, p[1]), channel(color.b, p[2]), toByte(oa)};
    }
    if (mask_.r) p[0] = out.r;
    if (mask_.g) p[1] = out.g;
    if (mask_.b) p[2] = out.b;
    if (mask_.a) p[3] = out.a;
}

// Inlined: it runs for every pixel drawn.
inline void PixelCanvas::plot(int x, int y, const Color4B& color) {
    const size_t at = size_t(y) * width_ + size_t(x);
    if (stencil_) {
        if (int(color.a) > stencilAlphaAbove_) (*stencil_)[at] = 1;
        return;
    }
    if (!clip_.empty() && !clip_[at]) return;
    if (additive_) {
        addPixel(pixels_.data() + at * 4, color);
    } else if (color.a == 255 && mask_.r && mask_.g && mask_.b && mask_.a) {
        // Most pixels: an opaque texel replaces what was there.
        uint8_t* p = pixels_.data() + at * 4;
        p[0] = color.r;
        p[1] = color.g;
        p[2] = color.b;
        p[3] = 255;
    } else {
        blendPixel(x, y, color);
    }
}

template <class Shade>
void PixelCanvas::coverRect(const AffineTransform& toCanvas, const Rect& rect, Shade shade) {
    const double w = rect.size.width;
    const double h = rect.size.height;
    if (width_ == 0 || height_ == 0 || !(w > 0.0) || !(h > 0.0)) return;
    const AffineTransform& m = toCanvas;
    const double det = double(m.a) * m.d - double(m.b) * m.c;
    if (!std::isfinite(det) || std::fabs(det) < 1e-12) return;  // squashed to a line: covers nothing

    // The pixels the rectangle's corners span, clipped to the canvas.
    double minX = HUGE_VAL, maxX = -HUGE_VAL, minY = HUGE_VAL, maxY = -HUGE_VAL;
    const double xs[2] = {rect.origin.x, rect.origin.x + w};
    const double ys[2] = {rect.origin.y, rect.origin.y + h};
    for (double x : xs) {
        for (double y : ys) {
            const double cx = m.a * x + m.c * y + m.tx;
            const double cy = m.b * x + m.d * y + m.ty;
            if (!std::isfinite(cx) || !std::isfinite(cy)) return;
            minX = std::min(minX, cx);
            maxX = std::max(maxX, cx);
            minY = std::min(minY, cy);
            maxY = std::max(maxY, cy);
        }
    }
    const int x0 = clampToCanvas(std::floor(minX), width_);
    const int x1 = clampToCanvas(std::ceil(maxX), width_);
    const int y0 = clampToCanvas(std::floor(minY), height_);
    const int y1 = clampToCanvas(std::ceil(maxY), height_);

    if (m.b == 0.0f && m.c == 0.0f) {
        // Not turned: whether a pixel is inside, and its place, depend on its column and its row
        // alone, so they are worked out once for each (by the same arithmetic as below).
        columns_.clear();
        for (int px = x0; px < x1; ++px) {
            const double lx = (m.d * (px + 0.5 - m.tx)) / det - rect.origin.x;
            if (lx >= 0.0 && lx < w) columns_.push_back({px, lx / w});
        }
        for (int py = y0; py < y1; ++py) {
            const double ly = (m.a * (py + 0.5 - m.ty)) / det - rect.origin.y;
            if (ly < 0.0 || ly >= h) continue;
            const double t = ly / h;
            for (const Column& column : columns_) {
                Color4B color;
                if (shade(column.s, t, color)) plot(column.x, py, color);
            }
        }
        return;
    }
    for (int py = y0; py < y1; ++py) {
        for (int px = x0; px < x1; ++px) {
            // The pixel centre back in the rectangle's space.
            const double dx = px + 0.5 - m.tx;
            const double dy = py + 0.5 - m.ty;
            const double lx = (m.d * dx - m.c * dy) / det - rect.origin.x;
            const double ly = (m.a * dy - m.b * dx) / det - rect.origin.y;
            if (lx < 0.0 || lx >= w || ly < 0.0 || ly >= h) continue;
            Color4B color;
            if (shade(lx / w, ly / h, color)) plot(px, py, color);
        }
    }
}

void PixelCanvas::addPixel(uint8_t* p, const Color4B& color) {
    auto add = [](uint8_t d, uint8_t s) { return uint8_t(std::min(255u, unsigned(d) + s)); };
    if (mask_.r) p[0] = add(p[0], color.r);
    if (mask_.g) p[1] = add(p[1], color.g);
    if (mask_.b) p[2] = add(p[2], color.b);
    if (mask_.a) p[3] = add(p[3], color.a);
}

void PixelCanvas::fillRect(const AffineTransform& toCanvas, const Rect& rect, const Color4B& color) {
    if (drawsNothing(color)) return;
    coverRect(toCanvas, rect, [&color](double, double, Color4B& out) {
        out = color;
        return true;
    });
}

void PixelCanvas::drawImage(const AffineTransform& toCanvas, const Rect& rect, const Image& image,
                            const Rect& source, bool rotated, bool flipX, bool flipY, const Color4B& tint) {
    if (image.isEmpty() || drawsNothing(tint)) return;
    const FrameSampler texels(image, source, rotated, tint);
    coverRect(toCanvas, rect, [&](double s, double t, Color4B& out) {
        out = texels.at(flipX ? 1.0 - s : s, flipY ? 1.0 - t : t);
        return true;
    });
}

void PixelCanvas::drawSprite(Sprite& sprite, const AffineTransform& toCanvas, const Color4B& tint) {
    const Rect quad = trimmedQuad(sprite);
    if (Texture2D* texture = sprite.getTexture()) {
        if (Image* image = texture->getImage())
            drawImage(toCanvas, quad, *image, sprite.getTextureRect(), sprite.isTextureRectRotated(),
                      sprite.isFlippedX(), sprite.isFlippedY(), tint);
    } else {
        // A sprite without a picture is a plain rectangle over its content, as a dim back sized
        // with setContentSize is.
        const Size& size = sprite.getContentSize();
        fillRect(toCanvas, Rect(0, 0, size.width, size.height), tint);
    }
}

void PixelCanvas::drawLabel(Label& label, const AffineTransform& toCanvas, const Color4B& tint) {
    const std::vector<std::string>& pages = label.getBMFontPages();
    if (pages.empty() || drawsNothing(tint)) return;
    std::vector<const Image*> images;
    for (const std::string& page : pages) images.push_back(picture(TextureCache::getInstance()->addImage(page)));
    for (const Label::Glyph& glyph : label.getGlyphs()) {
        if (glyph.page < 0 || size_t(glyph.page) >= images.size() || !images[size_t(glyph.page)]) continue;
        drawImage(toCanvas, glyph.quad, *images[size_t(glyph.page)], glyph.source, false, false, false, tint);
    }
}

void PixelCanvas::drawScale9(Scale9Sprite& panel, const AffineTransform& toCanvas) {
    Sprite* look = panel.getSprite();
    if (!look) return;
    const Color4B tint(look->getDisplayedColor(), look->getDisplayedOpacity());
    const Size& size = panel.getContentSize();
    if (drawsNothing(tint)) return;
    if (!look->getTexture()) {
        fillRect(toCanvas, Rect(0, 0, size.width, size.height), tint);
        return;
    }
    const Image* image = picture(look->getTexture());
    if (!image) return;

    // The insets are measured from the picture's top left; the drawing goes from the bottom.
    const Size& original = panel.getOriginalSize();
    const Rect insets = panel.getCapInsets();
    const Rect centre = panel.getCenterRect();
    const NineAxis across = nineAxis(centre.origin.x, centre.size.width, size.width, insets.origin.x,
                                     insets.size.width, original.width);
    const NineAxis up = nineAxis(centre.origin.y, centre.size.height, size.height,
                                 double(original.height) - insets.getMaxY(), insets.size.height, original.height);
    const Rect quad = trimmedQuad(*look);
    const Rect& source = look->getTextureRect();
    const FrameSampler texels(*image, source, look->isTextureRectRotated(), tint);
    coverRect(toCanvas, Rect(0, 0, size.width, size.height), [&](double s, double t, Color4B& out) {
        // Trimmed away: transparent.
        const double x = (across.toPicture(s * size.width) - quad.origin.x) / quad.size.width;
        const double y = (up.toPicture(t * size.height) - quad.origin.y) / quad.size.height;
        if (!(x >= 0.0 && x < 1.0 && y >= 0.0 && y < 1.0)) return false;
        out = texels.at(x, y);
        return true;
    });
}

void PixelCanvas::drawProgress(ProgressTimer& gauge, const AffineTransform& toCanvas) {
    Sprite* sprite = gauge.getSprite();
    if (!sprite || gauge.getPercentage() <= 0.0f) return;
    const Color4B tint(sprite->getDisplayedColor(), sprite->getDisplayedOpacity());
    if (drawsNothing(tint)) return;
    // The sprite's picture lies in the gauge's content as in its own.
    const Rect quad = trimmedQuad(*sprite);
    Texture2D* texture = sprite->getTexture();
    const Image* image = picture(texture);
    if (texture && !image) return;
    const std::optional<FrameSampler> texels =
        image ? std::optional<FrameSampler>(std::in_place, *image, sprite->getTextureRect(),
                                            sprite->isTextureRectRotated(), tint)
              : std::nullopt;
    coverRect(toCanvas, quad, [&](double s, double t, Color4B& out) {
        const Vec2 at(float(quad.origin.x + s * quad.size.width), float(quad.origin.y + t * quad.size.height));
        if (!gauge.isPointShown(at)) return false;
        if (sprite->isFlippedX()) s = 1.0 - s;
        if (sprite->isFlippedY()) t = 1.0 - t;
        out = texels ? texels->at(s, t) : tint;
        return true;
    });
}

void PixelCanvas::drawParticles(ParticleSystem& system, const AffineTransform& toCanvas) {
    const Image* image = picture(system.getTexture());
    if (!image || system.getParticleCount() == 0) return;
    // Free particles stay where they were born in the world, relative ones where they were born
    // in the parent: each is drawn from its birthplace, brought into the system's space.
    Vec2 shift;
    const AffineTransform toSystem = system.getNodeToWorldTransform().inverted();
    const BlendFunc blend = system.getBlendFunc();
    const bool scaleByAlpha = blend.src == kGlSrcAlpha;
    const bool savedAdditive = additive_;
    additive_ = blend.dst == kGlOne;
    const Rect whole(0, 0, float(image->getWidth()), float(image->getHeight()));
    for (const ParticleSystem::Particle& p : system.getParticles()) {
        switch (system.getPositionType()) {
            case ParticleSystem::PositionType::FREE: shift = toSystem.apply(p.startPosition); break;
            case ParticleSystem::PositionType::RELATIVE: shift = p.startPosition - system.getPosition(); break;
            case ParticleSystem::PositionType::GROUPED: shift = Vec2(); break;
        }
        if (!(p.size > 0.0f)) continue;
        Color4B tint(toByte(p.color.r), toByte(p.color.g), toByte(p.color.b), toByte(p.color.a));
        if (additive_ && scaleByAlpha) {
            // Light added in proportion to its alpha.
            tint = {scale255(tint.r, tint.a), scale255(tint.g, tint.a), scale255(tint.b, tint.a), tint.a};
        }
        const float half = p.size / 2.0f;
        drawImage(toCanvas.after(placed(p.position + shift, p.rotation)), Rect(-half, -half, p.size, p.size), *image,
                  whole, false, false, false, tint);
    }
    additive_ = savedAdditive;
}

void PixelCanvas::drawTransition(TransitionScene& transition, const AffineTransform& toCanvas) {
    auto* fade = dynamic_cast<TransitionFade*>(&transition);
    if (!fade) {
        drawNode(transition.getOutScene(), toCanvas);
        drawNode(transition.getInScene(), toCanvas);
        return;
    }
    drawNode(fade->getProgress() < 0.5f ? transition.getOutScene() : transition.getInScene(), toCanvas);
    fillRect(AffineTransform::identity(), Rect(0, 0, float(width_), float(height_)),
             Color4B(fade->getFadeColor(), fade->getFadeOpacity()));
}

template <class Draw>
void PixelCanvas::markStencil(std::vector<uint8_t>& stencil, int alphaAbove, Draw draw) {
    std::vector<uint8_t>* outer = stencil_;
    const int outerAlpha = stencilAlphaAbove_;
    stencil_ = &stencil;
    stencilAlphaAbove_ = alphaAbove;
    draw();
    stencil_ = outer;
    stencilAlphaAbove_ = outerAlpha;
}

void PixelCanvas::drawClipped(ClippingNode& clipper, const AffineTransform& toCanvas) {
    std::vector<uint8_t> stencil(size_t(width_) * height_, 0);
    if (Node* shape = clipper.getStencil()) {
        const float threshold = clipper.getAlphaThreshold();
        markStencil(stencil, threshold >= 1.0f ? -1 : int(std::floor(threshold * 255.0f)),
                    [&] { drawNode(shape, toCanvas); });
    }
    drawChildrenWithin(clipper, toCanvas, std::move(stencil), clipper.isInverted() ? 0 : 1);
}

void PixelCanvas::drawScrolled(ui::ScrollView& view, const AffineTransform& toCanvas) {
    std::vector<uint8_t> window(size_t(width_) * height_, 0);
    const Size& size = view.getContentSize();
    markStencil(window, -1, [&] { fillRect(toCanvas, Rect(0, 0, size.width, size.height), Color4B::WHITE); });
    drawChildrenWithin(view, toCanvas, std::move(window), 1);
}

void PixelCanvas::drawChildrenWithin(Node& parent, const AffineTransform& toCanvas, std::vector<uint8_t> stencil,
                                     uint8_t shown) {
    // The children draw where both this stencil and any clipping around it let them.
    std::vector<uint8_t> outerClip = std::move(clip_);
    clip_ = std::move(stencil);
    for (size_t i = 0; i < clip_.size(); ++i)
        clip_[i] = (clip_[i] == shown && (outerClip.empty() || outerClip[i])) ? 1 : 0;
    for (Node* child : parent.getChildren()) drawNode(child, toCanvas);
    clip_ = std::move(outerClip);
}

void PixelCanvas::drawNode(Node* node, const AffineTransform& parentToCanvas) {
    if (!node || !node->isVisible()) return;
    const AffineTransform toCanvas = parentToCanvas.after(node->getNodeToParentTransform());
    if (auto* clipper = dynamic_cast<ClippingNode*>(node)) {
        drawClipped(*clipper, toCanvas);
        return;
    }
    if (auto* transition = dynamic_cast<TransitionScene*>(node)) {
        drawTransition(*transition, toCanvas);
        return;
    }
    if (auto* view = dynamic_cast<ui::ScrollView*>(node); view && view->isClippingEnabled()) {
        drawScrolled(*view, toCanvas);
        return;
    }
    const auto& children = node->getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) drawNode(children[i], toCanvas);

    const Color4B tint(node->getDisplayedColor(), node->getDisplayedOpacity());
    if (auto* sprite = dynamic_cast<Sprite*>(node)) {
        drawSprite(*sprite, toCanvas, tint);
    } else if (dynamic_cast<LayerColor*>(node)) {
        const Size& size = node->getContentSize();
        fillRect(toCanvas, Rect(0, 0, size.width, size.height), tint);
    } else if (auto* label = dynamic_cast<Label*>(node)) {
        drawLabel(*label, toCanvas, tint);
    } else if (auto* panel = dynamic_cast<Scale9Sprite*>(node)) {
        drawScale9(*panel, toCanvas);
    } else if (auto* gauge = dynamic_cast<ProgressTimer*>(node)) {
        drawProgress(*gauge, toCanvas);
    } else if (auto* system = dynamic_cast<ParticleSystem*>(node)) {
        drawParticles(*system, toCanvas);
    } else if (auto* target = dynamic_cast<RenderTexture*>(node)) {
        drawNode(target->getSprite(), toCanvas);
    }

    for (; i < children.size(); ++i) drawNode(children[i], toCanvas);
}

}  // namespace engine
