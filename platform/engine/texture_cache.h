#pragma once
// The texture cache: one Texture2D per image file, keyed by the file's full path.
//
// Asynchronous loads: one loader thread takes the requests in order, reads each file and its
// size, and hands the result to the main thread through the scheduler's main-thread queue, so
// every callback runs on the main thread in a later frame, in request order; a file that is
// missing (or already cached) completes the same way. The director's end stops the loader,
// drops what is pending and purges the cache; no callback runs after it.

#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "platform/engine/texture.h"

namespace engine {

class Scheduler;

class TextureCache {
public:
    using Callback = std::function<void(Texture2D*)>;

    static TextureCache* getInstance();
    // Stops the loader first; callbacks still pending never run.
    static void destroyInstance();

    // Null when the file does not exist. The cache holds the texture's first reference.
    Texture2D* addImage(const std::string& path);
    // The callback gets the texture, or null when the file does not exist.
    void addImageAsync(const std::string& path, Callback callback);
    // Pending requests and completions already queued for the main thread are dropped.
    void unbindAllImageAsync();
    // Stops and joins the loader thread; requests not yet loaded are dropped. A later
    // addImageAsync starts a new one.
    void waitForQuit();
    // Blocks until the loader has read every request made so far and queued its completion for
    // the main thread, where it runs in the next frame. A host that calls it before each frame
    // gets loads that take no virtual time, so its frames do not depend on the machine's speed.
    void waitForAsyncLoads();

    // By full path, or by the name a placeholder was made for; a file name is looked up too.
    Texture2D* getTextureForKey(const std::string& key) const;
    // A 0 x 0 texture standing for an image file that does not exist (headless content without
    // images still gets its sprite frames); the texture already cached under `key` when there is
    // one.
    Texture2D* addPlaceholderTexture(const std::string& key);
    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& key);
    // Removes the textures that only the cache holds.
    void removeUnusedTextures();
    void removeAllTextures();
    size_t getTextureCount() const { return textures_.size(); }

    // The 128-bit key of enciphered ".pvr.ccz" sheets. Only stored: nothing deciphers here.
    // It outlives the cache instance, as the game sets it once at start.
    void setPackedTextureKey(uint32_t k0, uint32_t k1, uint32_t k2, uint32_t k3);
    std::array<uint32_t, 4> packedTextureKey() const;

private:
    struct Request {
        std::string fullPath;  // "" when the file was not found
        Texture2D::PixelFormat format = Texture2D::PixelFormat::RGBA8888;
        bool alreadyCached = false;
        uint32_t cachedWide = 0;
        uint32_t cachedHigh = 0;
        uint64_t generation = 0;
        Callback callback;
    };
    // Shared with the completions queued on the main thread, which may outlive the cache.
    struct AsyncState {
        bool alive = true;        // main thread only
        uint64_t generation = 0;  // main thread only
    };

    TextureCache();
    ~TextureCache();

    void startLoader();
    void loaderMain(Scheduler* scheduler);
    Texture2D* insert(const std::string& fullPath, uint32_t wide, uint32_t high, Texture2D::PixelFormat format);
    static void onDirectorEnd();

    std::unordered_map<std::string, Texture2D*> textures_;

    std::shared_ptr<AsyncState> async_ = std::make_shared<AsyncState>();
    std::mutex queueMutex_;
    std::condition_variable queueChanged_;
    std::condition_variable loaderIdle_;  // the queue is empty and no request is being read
    std::deque<Request> queue_;
    bool reading_ = false;  // the loader holds a request taken from the queue
    bool quit_ = false;
    std::thread loader_;
};

}  // namespace engine
