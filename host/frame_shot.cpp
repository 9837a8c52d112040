#include "host/frame_shot.h"

#include <filesystem>
#include <system_error>

#include "platform/engine/director.h"
#include "platform/engine/image.h"
#include "platform/engine/render_texture.h"
#include "platform/engine/scene.h"

namespace host {

namespace {

// The phone's surface.
constexpr int kShotWidth = 1280;
constexpr int kShotHeight = 720;

}  // namespace

bool writeFrameShot(const std::string& path, std::string& why) {
    engine::Director* director = engine::Director::getInstance();
    engine::Scene* scene = director->getRunningScene();
    if (!scene) {
        why = "no scene is running";
        return false;
    }
    std::error_code ec;
    const std::filesystem::path file = std::filesystem::absolute(path, ec);
    if (ec || !file.has_filename() || !std::filesystem::is_directory(file.parent_path(), ec)) {
        why = "no directory to write " + path + " in";
        return false;
    }

    // The design area fills the surface, as the app's resolution policy stretches it.
    const engine::Size design = director->getWinSize();
    engine::AffineTransform toShot;
    if (design.width > 0.0f && design.height > 0.0f) {
        toShot.a = kShotWidth / design.width;
        toShot.d = kShotHeight / design.height;
    }
    engine::RenderTexture* target = engine::RenderTexture::create(kShotWidth, kShotHeight);
    if (!target) {
        why = "no offscreen target";
        return false;
    }
    target->retain();
    target->beginWithClear(0.0f, 0.0f, 0.0f, 1.0f);
    target->render(scene, toShot);
    target->end();
    engine::Image* image = target->newImage();
    const bool written = image->saveToFile(file.string(), engine::Image::PngEncoding::Fast);
    image->release();
    target->release();
    if (!written) why = "cannot write " + path;
    return written;
}

}  // namespace host
