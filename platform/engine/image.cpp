#include "platform/engine/image.h"

#include <png.h>
#include <webp/decode.h>

#include <cstring>

#include "platform/engine/file_utils.h"

namespace engine {

namespace {

bool withinLimits(uint64_t width, uint64_t height) {
    return width > 0 && height > 0 && width <= Image::MAX_SIDE && height <= Image::MAX_SIDE &&
           width * height <= Image::MAX_PIXELS;
}

}  // namespace

void Image::reset() {
    pixels_.clear();
    pixels_.shrink_to_fit();
    width_ = height_ = 0;
    hasAlpha_ = false;
    fileType_ = ImageFormat::Unknown;
}

bool Image::initWithImageData(const uint8_t* data, size_t size) {
    reset();
    if (!data || size == 0) return false;
    bool decoded = false;
    switch (detectImageFormat(data, size)) {
        case ImageFormat::Png: decoded = decodePng(data, size); break;
        case ImageFormat::WebP: decoded = decodeWebP(data, size); break;
        // Not decoded headless: JPEG is not used for textures, and the PVR containers need a GPU
        // format (the ".pvr.ccz" ones a key and an inflater too).
        case ImageFormat::Jpeg:
        case ImageFormat::Pvr:
        case ImageFormat::PvrCcz:
        case ImageFormat::Unknown: break;
    }
    if (!decoded) reset();
    return decoded;
}

bool Image::initWithImageFile(const std::string& filename) {
    auto data = FileUtils::getInstance()->getDataFromFile(filename);
    if (!data) {
        reset();
        return false;
    }
    return initWithImageData(*data);
}

bool Image::initWithRawData(const uint8_t* rgba, size_t size, uint32_t width, uint32_t height) {
    reset();
    if (!rgba || !withinLimits(width, height) || size != uint64_t(width) * height * 4) return false;
    pixels_.assign(rgba, rgba + size);
    width_ = width;
    height_ = height;
    hasAlpha_ = true;
    return true;
}

bool Image::decodePng(const uint8_t* data, size_t size) {
    // The simplified API turns every colour type, depth, palette and tRNS chunk into RGBA8, and
    // reports damage (bad CRC, truncation, bad zlib data) as a failed call rather than a longjmp
    // of ours.
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, data, size)) return false;
    if (!withinLimits(png.width, png.height)) {
        png_image_free(&png);
        return false;
    }
    const bool alpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    png.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&png);
        return false;
    }
    width_ = png.width;
    height_ = png.height;
    pixels_ = std::move(pixels);
    hasAlpha_ = alpha;
    fileType_ = ImageFormat::Png;
    return true;
}

bool Image::decodeWebP(const uint8_t* data, size_t size) {
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(data, size, &features) != VP8_STATUS_OK) return false;
    if (features.has_animation || !withinLimits(uint32_t(features.width), uint32_t(features.height))) return false;
    const uint32_t width = uint32_t(features.width);
    const uint32_t height = uint32_t(features.height);
    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    if (!WebPDecodeRGBAInto(data, size, pixels.data(), pixels.size(), int(width * 4))) return false;
    width_ = width;
    height_ = height;
    pixels_ = std::move(pixels);
    hasAlpha_ = features.has_alpha != 0;
    fileType_ = ImageFormat::WebP;
    return true;
}

Color4B Image::pixelAt(uint32_t x, uint32_t y) const {
    if (x >= width_ || y >= height_) return {};
    const uint8_t* p = pixels_.data() + (size_t(y) * width_ + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

std::vector<uint8_t> Image::encodePng(PngEncoding encoding) const {
    std::vector<uint8_t> out;
    if (pixels_.empty()) return out;
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = width_;
    png.height = height_;
    png.format = PNG_FORMAT_RGBA;
    if (encoding == PngEncoding::Fast) png.flags = PNG_IMAGE_FLAG_FAST;
    // Written once into room for the largest result: compressing is what takes the time.
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(png);
    out.resize(size);
    if (!png_image_write_to_memory(&png, out.data(), &size, 0, pixels_.data(), 0, nullptr) || size == 0) return {};
    out.resize(size);
    return out;
}

bool Image::saveToFile(const std::string& fullPath, PngEncoding encoding) const {
    const std::vector<uint8_t> bytes = encodePng(encoding);
    return !bytes.empty() && FileUtils::writeDataAtomically(fullPath, bytes.data(), bytes.size());
}

}  // namespace engine
