#include "platform/engine/label.h"

#include <algorithm>

#include "platform/engine/bm_font.h"

namespace engine {

namespace {

constexpr char32_t kReplacement = 0xfffd;
// Float sums of advances are not exact; a line that fits to within this still fits.
constexpr float kFitTolerance = 1e-3f;

// Invalid or truncated sequences give one U+FFFD per bad byte.
std::u32string decodeUtf8(const std::string& text) {
    std::u32string out;
    out.reserve(text.size());
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        }
        size_t length = 0;
        char32_t c = 0;
        char32_t minimum = 0;
        if ((b & 0xe0) == 0xc0) {
            length = 2;
            c = b & 0x1f;
            minimum = 0x80;
        } else if ((b & 0xf0) == 0xe0) {
            length = 3;
            c = b & 0x0f;
            minimum = 0x800;
        } else if ((b & 0xf8) == 0xf0) {
            length = 4;
            c = b & 0x07;
            minimum = 0x10000;
        }
        bool ok = length > 0 && n - i >= length;
        for (size_t k = 1; ok && k < length; ++k) {
            if ((p[i + k] & 0xc0) != 0x80)
                ok = false;
            else
                c = (c << 6) | (p[i + k] & 0x3f);
        }
        if (ok && (c < minimum || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff))) ok = false;
        if (!ok) {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        out.push_back(c);
        i += length;
    }
    return out;
}

}  // namespace

// --- creation ----------------------------------------------------------------------------------

Label* Label::create() { return createAutoreleased<Label>(); }

Label* Label::createWithBMFont(const std::string& fntFile, const std::string& text, TextHAlignment hAlignment,
                               int maxLineWidth, const Vec2& imageOffset) {
    return createAutoreleasedWith<Label>(
        [&](Label* l) { return l->initWithBMFont(fntFile, text, hAlignment, maxLineWidth, imageOffset); });
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    return createAutoreleasedWith<Label>([&](Label* l) {
        return l->initWithSystemFont(text, fontName, fontSize, dimensions, hAlignment, vAlignment);
    });
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    return createAutoreleasedWith<Label>(
        [&](Label* l) { return l->initWithTTF(text, fontFile, fontSize, dimensions, hAlignment, vAlignment); });
}

bool Label::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    updateContent();
    return true;
}

bool Label::initWithBMFont(const std::string& fntFile, const std::string& text, TextHAlignment hAlignment,
                           int maxLineWidth, const Vec2& imageOffset) {
    auto font = BMFontConfiguration::create(fntFile);
    if (!font || !Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    kind_ = FontKind::BMFont;
    bmFont_ = std::move(font);
    bmFontPath_ = fntFile;
    imageOffset_ = imageOffset;
    text_ = text;
    hAlignment_ = hAlignment;
    maxLineWidth_ = static_cast<float>(std::max(maxLineWidth, 0));
    updateContent();
    return true;
}

bool Label::initWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                               const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    kind_ = FontKind::System;
    text_ = text;
    fontName_ = fontName;
    fontSize_ = std::max(fontSize, 0.0f);
    dimensions_ = dimensions;
    hAlignment_ = hAlignment;
    vAlignment_ = vAlignment;
    updateContent();
    return true;
}

bool Label::initWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                        const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    if (!initWithSystemFont(text, fontFile, fontSize, dimensions, hAlignment, vAlignment)) return false;
    kind_ = FontKind::TTF;
    return true;
}

std::string Label::describe() const {
    std::string out = "text=\"";
    for (char c : text_) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            default: out += c;
        }
    }
    out += '"';
    return out;
}

// --- text and box ------------------------------------------------------------------------------

void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    updateContent();
}

void Label::setDimensions(float width, float height) {
    dimensions_ = Size(std::max(width, 0.0f), std::max(height, 0.0f));
    updateContent();
}

void Label::setMaxLineWidth(float width) {
    maxLineWidth_ = std::max(width, 0.0f);
    updateContent();
}

float Label::getLineHeight() const {
    if (kind_ == FontKind::BMFont && bmFont_) return static_cast<float>(bmFont_->getLineHeight());
    return fontSize_ * kSystemLineHeight;
}

// --- glyphs ------------------------------------------------------------------------------------

std::vector<Label::Glyph> Label::getGlyphs() const {
    std::vector<Glyph> glyphs;
    if (kind_ != FontKind::BMFont || !bmFont_) return glyphs;
    const Size& size = getContentSize();
    const float lineHeight = getLineHeight();
    const float spare = size.height - static_cast<float>(lines_.size()) * lineHeight;
    float top = size.height;
    if (vAlignment_ == TextVAlignment::CENTER) top -= spare / 2.0f;
    if (vAlignment_ == TextVAlignment::BOTTOM) top -= spare;
    for (size_t n = 0; n < lines_.size(); ++n) {
        const std::u32string& line = lines_[n];
        const float lineTop = top - static_cast<float>(n) * lineHeight;
        float pen = 0.0f;
        if (hAlignment_ == TextHAlignment::CENTER) pen = (size.width - lineWidths_[n]) / 2.0f;
        if (hAlignment_ == TextHAlignment::RIGHT) pen = size.width - lineWidths_[n];
        for (size_t i = 0; i < line.size(); ++i) {
            if (i > 0) pen += kerningOf(line[i - 1], line[i]);
            const BMFontChar* c = bmFont_->findChar(line[i]);
            if (!c) continue;
            if (c->width > 0 && c->height > 0) {
                const float w = static_cast<float>(c->width);
                const float h = static_cast<float>(c->height);
                glyphs.push_back({c->page,
                                  Rect(static_cast<float>(c->x) + imageOffset_.x,
                                       static_cast<float>(c->y) + imageOffset_.y, w, h),
                                  Rect(pen + static_cast<float>(c->xoffset),
                                       lineTop - static_cast<float>(c->yoffset) - h, w, h)});
            }
            pen += static_cast<float>(c->xadvance);
        }
    }
    return glyphs;
}

const std::vector<std::string>& Label::getBMFontPages() const {
    static const std::vector<std::string> none;
    return kind_ == FontKind::BMFont && bmFont_ ? bmFont_->getPages() : none;
}

// --- fonts -------------------------------------------------------------------------------------

void Label::setSystemFontSize(float size) {
    fontSize_ = std::max(size, 0.0f);
    if (kind_ == FontKind::BMFont) {
        kind_ = FontKind::System;
        bmFont_.reset();
        bmFontPath_.clear();
    }
    updateContent();
}

void Label::setSystemFontName(const std::string& name) {
    fontName_ = name;
    if (kind_ == FontKind::BMFont) {
        kind_ = FontKind::System;
        bmFont_.reset();
        bmFontPath_.clear();
    }
    updateContent();
}

bool Label::setBMFontFilePath(const std::string& fntFile, const Vec2& imageOffset) {
    auto font = BMFontConfiguration::create(fntFile);
    if (!font) return false;
    kind_ = FontKind::BMFont;
    bmFont_ = std::move(font);
    bmFontPath_ = fntFile;
    imageOffset_ = imageOffset;
    updateContent();
    return true;
}

// --- look --------------------------------------------------------------------------------------

void Label::enableOutline(const Color4B& color, int outlineSize) {
    outlineEnabled_ = true;
    outlineColor_ = color;
    outlineSize_ = outlineSize;
}

void Label::enableShadow(const Color4B& color, const Size& offset, int blurRadius) {
    shadowEnabled_ = true;
    shadowColor_ = color;
    shadowOffset_ = offset;
    shadowBlurRadius_ = blurRadius;
}

void Label::disableEffect() {
    outlineEnabled_ = false;
    shadowEnabled_ = false;
}

// --- layout ------------------------------------------------------------------------------------

float Label::advanceOf(char32_t c) const {
    if (kind_ == FontKind::BMFont) {
        const BMFontChar* glyph = bmFont_ ? bmFont_->findChar(c) : nullptr;
        return glyph ? static_cast<float>(glyph->xadvance) : 0.0f;
    }
    return fontSize_ * (c < kFirstWideCodePoint ? kSystemAdvanceNarrow : kSystemAdvanceWide);
}

float Label::kerningOf(char32_t previous, char32_t c) const {
    if (kind_ != FontKind::BMFont || !bmFont_) return 0.0f;
    return static_cast<float>(bmFont_->getKerning(previous, c));
}

void Label::updateContent() {
    lineWidths_.clear();
    lines_.clear();
    const float wrap = dimensions_.width > 0.0f ? dimensions_.width : maxLineWidth_;

    auto measure = [this](const std::u32string& chars) {
        float width = 0.0f;
        for (size_t i = 0; i < chars.size(); ++i)
            width += advanceOf(chars[i]) + (i > 0 ? kerningOf(chars[i - 1], chars[i]) : 0.0f);
        return width;
    };

    if (!text_.empty()) {
        const std::u32string text = decodeUtf8(text_);
        size_t paragraphStart = 0;
        for (;;) {
            size_t paragraphEnd = text.find(U'\n', paragraphStart);
            if (paragraphEnd == std::u32string::npos) paragraphEnd = text.size();

            std::u32string line;
            float width = 0.0f;
            bool hasWord = false;  // the line holds more than spaces
            bool wrapped = false;  // the line started at a wrap break
            auto append = [&](char32_t c) {
                width += advanceOf(c) + (line.empty() ? 0.0f : kerningOf(line.back(), c));
                line.push_back(c);
                if (c != U' ') hasWord = true;
            };
            auto breakLine = [&] {
                while (!line.empty() && line.back() == U' ') line.pop_back();
                lineWidths_.push_back(measure(line));
                lines_.push_back(line);
                line.clear();
                width = 0.0f;
                hasWord = false;
                wrapped = true;
            };
            auto overflows = [&](float extra) { return wrap > 0.0f && width + extra > wrap + kFitTolerance; };

            size_t i = paragraphStart;
            while (i < paragraphEnd) {
                if (text[i] == U' ') {
                    if (!(wrapped && line.empty())) append(U' ');  // no leading space after a break
                    ++i;
                    continue;
                }
                size_t wordEnd = i;
                while (wordEnd < paragraphEnd && text[wordEnd] != U' ') ++wordEnd;
                const std::u32string word = text.substr(i, wordEnd - i);
                const float joined = measure(word) + (line.empty() ? 0.0f : kerningOf(line.back(), word.front()));
                if (hasWord && overflows(joined)) breakLine();
                // Only a word wider than the whole line overflows from here; it is broken where
                // it no longer fits.
                for (char32_t c : word) {
                    const float extra = advanceOf(c) + (line.empty() ? 0.0f : kerningOf(line.back(), c));
                    if (hasWord && overflows(extra)) breakLine();
                    append(c);
                }
                i = wordEnd;
            }
            lineWidths_.push_back(width);
            lines_.push_back(line);

            if (paragraphEnd == text.size()) break;
            paragraphStart = paragraphEnd + 1;
        }
    }

    float widest = 0.0f;
    for (float w : lineWidths_) widest = std::max(widest, w);
    const float height = static_cast<float>(lineWidths_.size()) * getLineHeight();
    setContentSize(Size(dimensions_.width > 0.0f ? dimensions_.width : widest,
                        dimensions_.height > 0.0f ? dimensions_.height : height));
}

}  // namespace engine
