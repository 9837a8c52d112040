#pragma once
// A text node. The label lays its text out into lines to know its size; a bitmap-font label also
// places each character's picture from its font's pages (getGlyphs), which offscreen targets draw.
//
// Layout: the text (UTF-8) is split at '\n'; when a wrap width is set (the dimensions' width,
// else the maximum line width) each line is wrapped greedily at spaces, the space at a break
// dropped, and a word wider than the wrap width is broken between characters. The content size
// is the widest line by the number of lines times the line height; a dimension above 0 fixes
// that side instead. The empty text has no lines.
//
// Metrics. Bitmap fonts: each character advances by its xadvance plus the kerning with the one
// before it; characters the font lacks advance 0; the line height is the font's. System fonts
// (and TTF fonts, which are measured the same way) use a fixed headless metric: an advance of
// 0.5 x size below U+1100 and 1.0 x size from there on (Hangul, CJK and other wide scripts),
// and a line height of 1.25 x size.

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/node.h"

namespace engine {

class BMFontConfiguration;

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

class Label : public Node {
public:
    enum class FontKind { System, BMFont, TTF };

    static constexpr float kSystemAdvanceNarrow = 0.5f;
    static constexpr float kSystemAdvanceWide = 1.0f;
    static constexpr char32_t kFirstWideCodePoint = 0x1100;
    static constexpr float kSystemLineHeight = 1.25f;

    Label() = default;
    ~Label() override = default;

    // An empty system-font label.
    static Label* create();
    // Null when the font file is missing or damaged.
    static Label* createWithBMFont(const std::string& fntFile, const std::string& text,
                                   TextHAlignment hAlignment = TextHAlignment::LEFT, int maxLineWidth = 0,
                                   const Vec2& imageOffset = Vec2());
    static Label* createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                       const Size& dimensions = Size(),
                                       TextHAlignment hAlignment = TextHAlignment::LEFT,
                                       TextVAlignment vAlignment = TextVAlignment::TOP);
    // The font file is only recorded.
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                const Size& dimensions = Size(), TextHAlignment hAlignment = TextHAlignment::LEFT,
                                TextVAlignment vAlignment = TextVAlignment::TOP);

    bool init() override;
    virtual bool initWithBMFont(const std::string& fntFile, const std::string& text, TextHAlignment hAlignment,
                                int maxLineWidth, const Vec2& imageOffset);
    virtual bool initWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                    const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment);
    virtual bool initWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                             const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment);

    const char* typeName() const override { return "Label"; }
    // text="..." with quotes, backslashes and line breaks escaped.
    std::string describe() const override;

    // --- text and box --------------------------------------------------------------------------
    virtual void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setDimensions(float width, float height);
    const Size& getDimensions() const { return dimensions_; }
    void setWidth(float width) { setDimensions(width, dimensions_.height); }
    float getWidth() const { return dimensions_.width; }
    void setHeight(float height) { setDimensions(dimensions_.width, height); }
    float getHeight() const { return dimensions_.height; }
    // Wraps without fixing the width; the dimensions' width wins when both are set.
    void setMaxLineWidth(float width);
    float getMaxLineWidth() const { return maxLineWidth_; }
    void setAlignment(TextHAlignment h) { hAlignment_ = h; }
    void setAlignment(TextHAlignment h, TextVAlignment v) {
        hAlignment_ = h;
        vAlignment_ = v;
    }
    void setHorizontalAlignment(TextHAlignment h) { hAlignment_ = h; }
    TextHAlignment getHorizontalAlignment() const { return hAlignment_; }
    void setVerticalAlignment(TextVAlignment v) { vAlignment_ = v; }
    TextVAlignment getVerticalAlignment() const { return vAlignment_; }
    // Lines after wrapping; 0 for the empty text.
    int getStringNumLines() const { return static_cast<int>(lineWidths_.size()); }
    // The width of each line after wrapping.
    const std::vector<float>& getLineWidths() const { return lineWidths_; }
    float getLineHeight() const;

    // --- glyphs (bitmap fonts) -------------------------------------------------------------------
    // One character's picture: its page, its rectangle in the page image (pixels, top-left
    // origin, the image offset added) and where it goes in the label's space (bottom-left origin).
    struct Glyph {
        int page = 0;
        Rect source;
        Rect quad;
    };
    // The pictures of the laid-out text: each line aligned horizontally in the content width, the
    // block of lines from the top, centre or bottom of the content height, each character at the
    // pen (advance and kerning as measured) moved by its offsets. Characters the font lacks and
    // empty ones have none. Empty for system and TTF fonts.
    std::vector<Glyph> getGlyphs() const;
    // The bitmap font's page images (see BMFontConfiguration::getPages); empty for other fonts.
    const std::vector<std::string>& getBMFontPages() const;

    // --- fonts ---------------------------------------------------------------------------------
    FontKind getFontKind() const { return kind_; }
    // Switches to the system font.
    void setSystemFontSize(float size);
    float getSystemFontSize() const { return fontSize_; }
    void setSystemFontName(const std::string& name);
    const std::string& getSystemFontName() const { return fontName_; }
    // Switches to the bitmap font; false (and nothing changes) when it is missing or damaged.
    bool setBMFontFilePath(const std::string& fntFile, const Vec2& imageOffset = Vec2());
    const std::string& getBMFontFilePath() const { return bmFontPath_; }
    const Vec2& getBMFontImageOffset() const { return imageOffset_; }

    // --- look (recorded only) ------------------------------------------------------------------
    void setTextColor(const Color4B& color) { textColor_ = color; }
    const Color4B& getTextColor() const { return textColor_; }
    void enableOutline(const Color4B& color, int outlineSize = -1);
    bool isOutlineEnabled() const { return outlineEnabled_; }
    const Color4B& getOutlineColor() const { return outlineColor_; }
    int getOutlineSize() const { return outlineSize_; }
    void enableShadow(const Color4B& color = Color4B::BLACK, const Size& offset = Size(2, -2), int blurRadius = 0);
    bool isShadowEnabled() const { return shadowEnabled_; }
    const Color4B& getShadowColor() const { return shadowColor_; }
    const Size& getShadowOffset() const { return shadowOffset_; }
    int getShadowBlurRadius() const { return shadowBlurRadius_; }
    // Turns outline and shadow off.
    void disableEffect();

private:
    void updateContent();
    float advanceOf(char32_t c) const;
    float kerningOf(char32_t previous, char32_t c) const;

    FontKind kind_ = FontKind::System;
    std::string text_;
    std::string fontName_;
    float fontSize_ = 12.0f;
    std::string bmFontPath_;
    std::shared_ptr<const BMFontConfiguration> bmFont_;
    Vec2 imageOffset_;
    Size dimensions_;
    float maxLineWidth_ = 0.0f;
    TextHAlignment hAlignment_ = TextHAlignment::LEFT;
    TextVAlignment vAlignment_ = TextVAlignment::TOP;
    std::vector<float> lineWidths_;
    std::vector<std::u32string> lines_;  // the text of each line after wrapping

    Color4B textColor_ = Color4B::WHITE;
    bool outlineEnabled_ = false;
    Color4B outlineColor_;
    int outlineSize_ = -1;
    bool shadowEnabled_ = false;
    Color4B shadowColor_;
    Size shadowOffset_;
    int shadowBlurRadius_ = 0;
};

}  // namespace engine
