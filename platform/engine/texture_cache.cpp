#include "platform/engine/texture_cache.h"

#include "platform/engine/director.h"
#include "platform/engine/file_utils.h"
#include "platform/engine/image_info.h"
#include "platform/engine/scheduler.h"

namespace engine {

namespace {
TextureCache* g_instance = nullptr;
std::array<uint32_t, 4> g_packedTextureKey{};
}  // namespace

TextureCache* TextureCache::getInstance() {
    if (!g_instance) {
        // One hook for the process: it finds whichever instance exists when the engine ends.
        static const bool hooked = [] {
            Director::getInstance()->addEndHook(&TextureCache::onDirectorEnd);
            return true;
        }();
        (void)hooked;
        g_instance = new TextureCache();
    }
    return g_instance;
}

void TextureCache::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

void TextureCache::onDirectorEnd() {
    if (!g_instance) return;
    g_instance->waitForQuit();
    g_instance->unbindAllImageAsync();
    g_instance->removeAllTextures();
}

TextureCache::TextureCache() = default;

TextureCache::~TextureCache() {
    waitForQuit();
    // Completions still queued on the main thread find the cache gone and do nothing.
    async_->alive = false;
    removeAllTextures();
}

Texture2D* TextureCache::insert(const std::string& fullPath, uint32_t wide, uint32_t high,
                                Texture2D::PixelFormat format) {
    // The cache owns the first reference: nothing waits in the release pool, so a texture that
    // only the cache holds counts as unused at once.
    auto* texture = new Texture2D();
    texture->init(fullPath, wide, high, format);
    textures_[fullPath] = texture;
    return texture;
}

Texture2D* TextureCache::addImage(const std::string& path) {
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
    if (fullPath.empty()) return nullptr;
    if (auto it = textures_.find(fullPath); it != textures_.end()) return it->second;
    auto data = FileUtils::readWholeFile(fullPath);
    if (!data) return nullptr;
    const ImageSize size = readImageSize(*data).value_or(ImageSize{});
    return insert(fullPath, size.width, size.height, Texture2D::getDefaultAlphaPixelFormat());
}

void TextureCache::addImageAsync(const std::string& path, Callback callback) {
    Request request;
    request.fullPath = FileUtils::getInstance()->fullPathForFilename(path);
    // The format in force now, not when the loader gets to it: callers switch it around a load.
    request.format = Texture2D::getDefaultAlphaPixelFormat();
    if (auto it = textures_.find(request.fullPath); it != textures_.end()) {
        request.alreadyCached = true;
        request.cachedWide = it->second->getPixelsWide();
        request.cachedHigh = it->second->getPixelsHigh();
        request.format = it->second->getPixelFormat();
    }
    request.generation = async_->generation;
    request.callback = std::move(callback);
    startLoader();
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        queue_.push_back(std::move(request));
    }
    queueChanged_.notify_one();
}

void TextureCache::startLoader() {
    if (loader_.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        quit_ = false;
    }
    loader_ = std::thread(&TextureCache::loaderMain, this, Director::getInstance()->getScheduler());
}

void TextureCache::loaderMain(Scheduler* scheduler) {
    // Only the request queue is shared with the main thread; everything else the loader
    // touches is its own or thread-safe (file reads, the main-thread queue).
    for (;;) {
        Request request;
        {
            std::unique_lock<std::mutex> lock(queueMutex_);
            queueChanged_.wait(lock, [this] { return quit_ || !queue_.empty(); });
            if (quit_) return;
            request = std::move(queue_.front());
            queue_.pop_front();
            reading_ = true;
        }
        bool found = !request.fullPath.empty();
        ImageSize size{request.cachedWide, request.cachedHigh};
        if (found && !request.alreadyCached) {
            auto data = FileUtils::readWholeFile(request.fullPath);
            found = data.has_value();
            if (data) size = readImageSize(*data).value_or(ImageSize{});
        }
        scheduler->performFunctionInMainThread(
            [state = async_, request = std::move(request), found, size]() mutable {
                if (!state->alive || request.generation != state->generation) return;
                TextureCache* cache = g_instance;
                Texture2D* texture = nullptr;
                if (found) {
                    auto it = cache->textures_.find(request.fullPath);
                    texture = it != cache->textures_.end()
                                  ? it->second
                                  : cache->insert(request.fullPath, size.width, size.height, request.format);
                }
                if (request.callback) request.callback(texture);
            });
        {
            std::lock_guard<std::mutex> lock(queueMutex_);
            reading_ = false;
        }
        loaderIdle_.notify_all();
    }
}

void TextureCache::waitForAsyncLoads() {
    std::unique_lock<std::mutex> lock(queueMutex_);
    loaderIdle_.wait(lock, [this] { return quit_ || (queue_.empty() && !reading_); });
}

void TextureCache::unbindAllImageAsync() {
    std::deque<Request> dropped;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        dropped.swap(queue_);
    }
    ++async_->generation;
}

void TextureCache::waitForQuit() {
    std::deque<Request> dropped;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        quit_ = true;
        dropped.swap(queue_);
    }
    queueChanged_.notify_all();
    if (loader_.joinable()) loader_.join();
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    if (auto it = textures_.find(key); it != textures_.end()) return it->second;
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(key);
    if (fullPath.empty()) return nullptr;
    auto it = textures_.find(fullPath);
    return it == textures_.end() ? nullptr : it->second;
}

Texture2D* TextureCache::addPlaceholderTexture(const std::string& key) {
    if (auto it = textures_.find(key); it != textures_.end()) return it->second;
    return insert(key, 0, 0, Texture2D::getDefaultAlphaPixelFormat());
}

void TextureCache::removeTexture(Texture2D* texture) {
    if (!texture) return;
    for (auto it = textures_.begin(); it != textures_.end(); ++it) {
        if (it->second == texture) {
            textures_.erase(it);
            texture->release();
            return;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& key) {
    Texture2D* texture = getTextureForKey(key);
    if (texture) removeTexture(texture);
}

void TextureCache::removeUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        Texture2D* texture = it->second;
        if (texture->getReferenceCount() == 1) {
            it = textures_.erase(it);
            texture->release();
        } else {
            ++it;
        }
    }
}

void TextureCache::removeAllTextures() {
    auto old = std::move(textures_);
    textures_.clear();
    for (auto& [key, texture] : old) texture->release();
}

void TextureCache::setPackedTextureKey(uint32_t k0, uint32_t k1, uint32_t k2, uint32_t k3) {
    g_packedTextureKey = {k0, k1, k2, k3};
}

std::array<uint32_t, 4> TextureCache::packedTextureKey() const { return g_packedTextureKey; }

}  // namespace engine
