#pragma once
// A texture as the headless engine knows it: the file it came from, its size in pixels and the
// pixel format it would be uploaded with. Pixels are decoded only when the offscreen renderer
// first asks for them (getImage), so loading sprites stays cheap.
//
// The size comes from the image header (see image_info.h); it is 0 x 0 when the header cannot be
// read, as for a compressed ".pvr.ccz" archive or a placeholder made for a missing file.

#include <cstdint>
#include <string>

#include "platform/engine/ref.h"
#include "platform/engine/types.h"

namespace engine {

class Image;

class Texture2D : public Ref {
public:
    enum class PixelFormat { RGBA8888, RGBA4444, RGB565, RGB888, A8, AUTO };

    Texture2D() = default;
    ~Texture2D() override;

    // Autoreleased, as every create(). Without a format, the default in force now is recorded
    // (an asynchronous load passes the one in force when it was asked for).
    static Texture2D* createWithSize(const std::string& key, uint32_t pixelsWide, uint32_t pixelsHigh);
    static Texture2D* createWithSize(const std::string& key, uint32_t pixelsWide, uint32_t pixelsHigh,
                                     PixelFormat format);
    virtual bool init(const std::string& key, uint32_t pixelsWide, uint32_t pixelsHigh, PixelFormat format);

    // The cache key: the file's full path, or the name a placeholder stands for.
    const std::string& getKey() const { return key_; }
    uint32_t getPixelsWide() const { return pixelsWide_; }
    uint32_t getPixelsHigh() const { return pixelsHigh_; }
    // In points; one point per pixel, as the game ships a single resource size.
    Size getContentSize() const { return {static_cast<float>(pixelsWide_), static_cast<float>(pixelsHigh_)}; }
    // AUTO is taken as RGBA8888.
    PixelFormat getPixelFormat() const { return pixelFormat_; }
    bool hasPremultipliedAlpha() const { return premultipliedAlpha_; }

    // The pixels: those given to setImage, or else the file under the key decoded on the first
    // call (tried once). Null when there is nothing that decodes, as for placeholders and
    // ".pvr.ccz" sheets.
    Image* getImage();
    // Retained; the pixel size becomes the image's. Null drops the pixels (and they are not
    // decoded again).
    void setImage(Image* image);

    static void setDefaultAlphaPixelFormat(PixelFormat format);
    static PixelFormat getDefaultAlphaPixelFormat();
    // Whether PVR textures made from now on count as premultiplied; other images always do.
    static void PVRImagesHavePremultipliedAlpha(bool premultiplied);
    static bool getPVRImagesHavePremultipliedAlpha();

private:
    std::string key_;
    uint32_t pixelsWide_ = 0;
    uint32_t pixelsHigh_ = 0;
    PixelFormat pixelFormat_ = PixelFormat::RGBA8888;
    bool premultipliedAlpha_ = true;
    Image* image_ = nullptr;
    bool imageLoaded_ = false;
};

}  // namespace engine
