#include "platform/engine/texture.h"

#include <atomic>

#include "platform/engine/file_utils.h"
#include "platform/engine/image.h"

namespace engine {

namespace {
// Read by the loader thread's completions too, so kept atomic.
std::atomic<Texture2D::PixelFormat> g_defaultAlphaPixelFormat{Texture2D::PixelFormat::RGBA8888};
std::atomic<bool> g_pvrPremultiplied{false};

bool isPvrName(const std::string& key) {
    return key.find(".pvr") != std::string::npos;
}
}  // namespace

Texture2D* Texture2D::createWithSize(const std::string& key, uint32_t pixelsWide, uint32_t pixelsHigh) {
    return createWithSize(key, pixelsWide, pixelsHigh, g_defaultAlphaPixelFormat.load());
}

Texture2D* Texture2D::createWithSize(const std::string& key, uint32_t pixelsWide, uint32_t pixelsHigh,
                                     PixelFormat format) {
    return createAutoreleased<Texture2D>(key, pixelsWide, pixelsHigh, format);
}

bool Texture2D::init(const std::string& key, uint32_t pixelsWide, uint32_t pixelsHigh, PixelFormat format) {
    key_ = key;
    pixelsWide_ = pixelsWide;
    pixelsHigh_ = pixelsHigh;
    pixelFormat_ = format == PixelFormat::AUTO ? PixelFormat::RGBA8888 : format;
    premultipliedAlpha_ = isPvrName(key) ? g_pvrPremultiplied.load() : true;
    return true;
}

Texture2D::~Texture2D() { safeRelease(image_); }

Image* Texture2D::getImage() {
    if (!imageLoaded_) {
        imageLoaded_ = true;
        // The key is the file's full path for textures made from files; a placeholder's key is
        // a bare name, not to be read from the working directory.
        auto data = FileUtils::isAbsolutePath(key_) ? FileUtils::readWholeFile(key_) : std::nullopt;
        if (data) {
            auto* image = new Image();
            if (image->initWithImageData(*data)) image_ = image;
            else image->release();
        }
    }
    return image_;
}

void Texture2D::setImage(Image* image) {
    imageLoaded_ = true;
    assignRetained(image_, image);
    if (image_) {
        pixelsWide_ = image_->getWidth();
        pixelsHigh_ = image_->getHeight();
    }
}

void Texture2D::setDefaultAlphaPixelFormat(PixelFormat format) { g_defaultAlphaPixelFormat = format; }

Texture2D::PixelFormat Texture2D::getDefaultAlphaPixelFormat() { return g_defaultAlphaPixelFormat.load(); }

void Texture2D::PVRImagesHavePremultipliedAlpha(bool premultiplied) { g_pvrPremultiplied = premultiplied; }

bool Texture2D::getPVRImagesHavePremultipliedAlpha() { return g_pvrPremultiplied.load(); }

}  // namespace engine
