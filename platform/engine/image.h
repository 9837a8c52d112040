#pragma once
// A decoded image: RGBA8 pixels, straight (not premultiplied) alpha, rows from the top.
//
// PNG (every colour type and depth, palettes and tRNS transparency included) and WebP (lossy and
// lossless) decode; JPEG and the PVR containers, the enciphered ".pvr.ccz" sheets among them, do
// not. Damaged or truncated data, and images over MAX_SIDE on a side or over MAX_PIXELS in all,
// fail cleanly and leave the image empty.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/image_info.h"
#include "platform/engine/ref.h"
#include "platform/engine/types.h"

namespace engine {

class Image : public Ref {
public:
    static constexpr uint32_t MAX_SIDE = 16384;
    // 64 MiB of pixels: more than any texture the game ships, little enough that a forged header
    // cannot exhaust memory.
    static constexpr uint64_t MAX_PIXELS = 4096ull * 4096ull;

    Image() = default;

    // Empty images; init* fill them.
    static Image* create() { return createAutoreleased<Image>(); }
    bool init() { return true; }

    // False, leaving the image empty, when the bytes do not decode.
    bool initWithImageData(const uint8_t* data, size_t size);
    bool initWithImageData(const std::vector<uint8_t>& bytes) { return initWithImageData(bytes.data(), bytes.size()); }
    // Read through FileUtils.
    bool initWithImageFile(const std::string& filename);
    // `rgba` holds width * height RGBA8 pixels, rows from the top. False for a size of zero, over
    // the limits, or a buffer of the wrong length.
    bool initWithRawData(const uint8_t* rgba, size_t size, uint32_t width, uint32_t height);

    uint32_t getWidth() const { return width_; }
    uint32_t getHeight() const { return height_; }
    bool isEmpty() const { return pixels_.empty(); }
    // width * height * 4 bytes, or null while empty.
    const uint8_t* getData() const { return pixels_.empty() ? nullptr : pixels_.data(); }
    size_t getDataLen() const { return pixels_.size(); }
    // Whether the source carried an alpha channel or transparency.
    bool hasAlpha() const { return hasAlpha_; }
    // What the data was decoded from; Unknown for raw pixels.
    ImageFormat getFileType() const { return fileType_; }

    // The pixel at (x, y), top-left origin; transparent black outside.
    Color4B pixelAt(uint32_t x, uint32_t y) const;

    // Small: the smallest file libpng's choices give. Fast: a larger file (several times larger
    // for flat pictures) written in a fraction of the time, for pictures such as frame shots.
    enum class PngEncoding { Small, Fast };
    // An RGBA PNG of the image; empty while the image is empty.
    std::vector<uint8_t> encodePng(PngEncoding encoding = PngEncoding::Small) const;
    // Writes encodePng() to the path atomically; false while empty or when the write fails.
    bool saveToFile(const std::string& fullPath, PngEncoding encoding = PngEncoding::Small) const;

private:
    bool decodePng(const uint8_t* data, size_t size);
    bool decodeWebP(const uint8_t* data, size_t size);
    void reset();

    std::vector<uint8_t> pixels_;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    bool hasAlpha_ = false;
    ImageFormat fileType_ = ImageFormat::Unknown;
};

}  // namespace engine
