/*
 * Tests the reading of image headers and the texture cache with its background loader. Small
 * builders make PNG, WebP, JPEG and PVR headers in memory; the first tests feed them, whole and
 * cut short, to readImageSize and detectImageFormat. TextureCacheTest then writes such headers to
 * files and loads them directly or through addImageAsync. Completions of asynchronous loads run
 * inside Director::mainLoop on the main thread, so a test must run frames before it can look at a
 * result. The fixture also clears what would outlast a test: queued completions, the default pixel
 * format and the shared instances.
 */
#include "platform/engine/texture_cache.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/director.h"
#include "platform/engine/file_utils.h"
#include "platform/engine/image_info.h"
#include "platform/engine/scheduler.h"
#include "platform/engine/texture.h"
#include "tests/platform/engine/file_fixtures.h"

namespace engine {
namespace {

using engine_test::pngHeader;
using engine_test::TempDir;

// Goes by the string's length, not by a terminator, so zero bytes inside a header are kept.
std::vector<uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Low byte first: 0x1234 gives 34 12. Bits above the sixteenth are dropped, which lets le32 pass
// its whole value for the lower half.
std::string le16(uint32_t v) { return {char(v & 0xff), char((v >> 8) & 0xff)}; }
std::string le24(uint32_t v) { return le16(v) + char((v >> 16) & 0xff); }
std::string le32(uint32_t v) { return le16(v) + le16(v >> 16); }
// High byte first, the order JPEG uses for its lengths and dimensions.
std::string be16(uint32_t v) { return {char((v >> 8) & 0xff), char(v & 0xff)}; }

// The RIFF length counts what follows it: 4 bytes of "WEBP", 4 of chunk name, 4 of chunk length
// and then the payload. Hence the 12, so a payload of 10 bytes is announced as 22.
std::string riff(const std::string& chunk, const std::string& payload) {
    return "RIFF" + le32(static_cast<uint32_t>(payload.size() + 12)) + "WEBP" + chunk +
           le32(static_cast<uint32_t>(payload.size())) + payload;
}

std::string webpLossy(uint32_t w, uint32_t h) {
    // Three bytes of frame tag, the start code 9d 01 2a, then both dimensions. The explicit length
    // of 6 is needed because the literal contains a zero byte. Width and height go in unmasked, so
    // a case can also set the two scale bits above the 14 bits of size.
    return riff("VP8 ", std::string("\x10\x02\x00\x9d\x01\x2a", 6) + le16(w) + le16(h) + std::string(8, '\0'));
}

std::string webpLossless(uint32_t w, uint32_t h) {
    // After the signature byte, each dimension is stored less one in 14 bits, with the height
    // above the width. For 1024 x 16 that is 1023 | (15 << 14) = 246783, and 16384 is the largest
    // side that fits.
    return riff("VP8L", "\x2f" + le32((w - 1) | ((h - 1) << 14)) + std::string(4, '\0'));
}

std::string webpExtended(uint32_t w, uint32_t h) {
    // Four bytes of flags and reserved space, then each dimension less one in 24 bits, enough for
    // widths such as 70000 that the other two kinds cannot hold.
    return riff("VP8X", std::string(4, '\0') + le24(w - 1) + le24(h - 1));
}

// SOI, an APP0 segment, a DQT-like filler segment, fill bytes, then a baseline or progressive
// frame header.
std::string jpeg(uint32_t w, uint32_t h, uint8_t sof = 0xc0) {
    std::string out("\xff\xd8", 2);
    // A segment length includes its own two bytes: 2 + 4 for "JFIF" + 10 gives 16.
    out += std::string("\xff\xe0", 2) + be16(16) + "JFIF" + std::string(10, '\0');
    out += std::string("\xff\xdb", 2) + be16(5) + std::string(3, '\x01');
    out += std::string("\xff\xff", 2);  // fill bytes before the marker
    // The frame header holds the sample precision, then the height before the width. Its length is
    // 2 + 1 + 2 + 2 + 10 = 17.
    out += std::string("\xff", 1) + char(sof) + be16(17) + '\x08' + be16(h) + be16(w) + std::string(10, '\x01');
    return out;
}

// --- image headers -------------------------------------------------------------------------------

struct HeaderCase {
    const char* label;
    std::string data;
    // Empty when no size may be reported for the data.
    std::optional<ImageSize> expected;
};

class ImageSizeTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(ImageSizeTest, ReadsTheSizeAndNeverReadsPastTheBuffer) {
    const HeaderCase& c = GetParam();
    EXPECT_EQ(readImageSize(bytes(c.data)), c.expected);
    // Every cut of the header, each in a buffer of exactly that size so the sanitizer sees any
    // read past it; a cut never yields a size other than the real one.
    for (size_t cut = 0; cut < c.data.size(); ++cut) {
        const std::vector<uint8_t> prefix(c.data.begin(), c.data.begin() + static_cast<std::ptrdiff_t>(cut));
        const auto size = readImageSize(prefix);
        // A cut that still contains the dimensions may give the size, and a shorter one gives
        // none; both are accepted. Where the expected value is empty, any size from a cut fails
        // the check.
        if (size) {
            EXPECT_EQ(size, c.expected) << "cut at " << cut;
        }
    }
}

// Each case pins one rule of the reader. 0xc000 | 300 must read as 300, as the scale bits are
// masked off. 0x10000 needs more than 16 bits. PVR stores the height first, so 64 then 128 means
// 128 wide. The Huffman marker c4 lies among the frame markers without being one, and a scan
// before any frame ends the search. A segment length may neither run past the buffer nor be below
// 2, since it counts itself.
INSTANTIATE_TEST_SUITE_P(
    Formats, ImageSizeTest,
    ::testing::Values(
        HeaderCase{"png", pngHeader(640, 480), ImageSize{640, 480}},
        HeaderCase{"pngHuge", pngHeader(0x10000, 3), ImageSize{0x10000, 3}},
        HeaderCase{"pngZeroWidth", pngHeader(0, 5), std::nullopt},
        HeaderCase{"pngWithoutIhdr", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIDAT", 16) + std::string(16, '\x01'),
                   std::nullopt},
        HeaderCase{"webpLossy", webpLossy(300, 200), ImageSize{300, 200}},
        HeaderCase{"webpLossyScaleBits", webpLossy(0xc000 | 300, 0x4000 | 200), ImageSize{300, 200}},
        HeaderCase{"webpLossyBadStartCode", riff("VP8 ", std::string(20, '\x07')), std::nullopt},
        HeaderCase{"webpLossless", webpLossless(1024, 16), ImageSize{1024, 16}},
        HeaderCase{"webpLosslessMax", webpLossless(16384, 16384), ImageSize{16384, 16384}},
        HeaderCase{"webpLosslessBadSignature", riff("VP8L", std::string(10, '\x01')), std::nullopt},
        HeaderCase{"webpExtended", webpExtended(70000, 2), ImageSize{70000, 2}},
        HeaderCase{"webpUnknownChunk", riff("ABCD", std::string(20, '\0')), std::nullopt},
        HeaderCase{"jpegBaseline", jpeg(1280, 720), ImageSize{1280, 720}},
        HeaderCase{"jpegProgressive", jpeg(33, 44, 0xc2), ImageSize{33, 44}},
        HeaderCase{"jpegHuffmanTableIsNotAFrame",
                   std::string("\xff\xd8\xff\xc4", 4) + be16(7) + std::string(5, '\x05') + jpeg(9, 8).substr(2),
                   ImageSize{9, 8}},
        HeaderCase{"jpegScanBeforeFrame", std::string("\xff\xd8\xff\xda", 4) + be16(8) + std::string(20, '\0'),
                   std::nullopt},
        HeaderCase{"jpegSegmentPastTheEnd", std::string("\xff\xd8\xff\xe1\xff\xf0", 6) + std::string(30, '\0'),
                   std::nullopt},
        HeaderCase{"jpegLengthBelowTwo", std::string("\xff\xd8\xff\xe0\x00\x01", 6) + std::string(30, '\0'),
                   std::nullopt},
        HeaderCase{"jpegGarbageAfterSoi", std::string("\xff\xd8\x12\x34", 4) + std::string(30, '\0'),
                   std::nullopt},
        HeaderCase{"pvr3", "PVR\x03" + std::string(20, '\0') + le32(64) + le32(128), ImageSize{128, 64}},
        HeaderCase{"pvrCcz", "CCZ!" + std::string(40, '\x05'), std::nullopt},
        HeaderCase{"pvrCczEnciphered", "CCZp" + std::string(40, '\x05'), std::nullopt},
        HeaderCase{"text", "hello, this is no image at all", std::nullopt},
        HeaderCase{"empty", "", std::nullopt}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ImageFormatTest, DetectsByMagic) {
    // A null pointer gives Unknown even with a length of 10, so it has to be tested before any
    // byte is read.
    EXPECT_EQ(detectImageFormat(nullptr, 10), ImageFormat::Unknown);
    // The temporary vector lives until the end of the full expression, so its data stays valid
    // during the call.
    const auto detect = [](const std::string& s) { return detectImageFormat(bytes(s).data(), s.size()); };
    EXPECT_EQ(detect(pngHeader(1, 1)), ImageFormat::Png);
    EXPECT_EQ(detect(jpeg(1, 1)), ImageFormat::Jpeg);
    EXPECT_EQ(detect(webpLossy(1, 1)), ImageFormat::WebP);
    EXPECT_EQ(detect("CCZ!...."), ImageFormat::PvrCcz);
    EXPECT_EQ(detect("RIFF\0\0\0\0WAVE"), ImageFormat::Unknown);
}

// --- texture cache -------------------------------------------------------------------------------

class TextureCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir_.path().empty());
        FileUtils::getInstance()->setDefaultResourceRootPath(dir_.path());
        FileUtils::getInstance()->setSearchPaths({});
        // Two files have a readable size. The other two exist but give none, which is a different
        // case from a missing file.
        dir_.write("bg/map1.webp", webpLossy(2048, 1024));
        dir_.write("common.png", pngHeader(512, 256));
        dir_.write("menu.pvr.ccz", "CCZ!" + std::string(64, '\x01'));
        dir_.write("notes.txt", "not an image");
        cache_ = TextureCache::getInstance();
    }
    void TearDown() override {
        // Goes first, so that no loader adds completions while the queue is being emptied below.
        TextureCache::destroyInstance();
        // Completions of a destroyed cache may still be queued; they must do nothing.
        Director::getInstance()->getScheduler()->discardMainThreadFunctions();
        // The default format is static and survives the cache, so it has to be put back by hand or
        // it would leak into later tests.
        Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA8888);
        ReleasePool::instance().drain();
        FileUtils::destroyInstance();
    }

    // Runs frames until `done` holds, giving the loader thread time between them.
    static bool runFramesUntil(const std::function<bool()>& done, int maxFrames = 3000) {
        // The condition is tested after a frame, so at least one always runs. The limit of 3000
        // rounds turns a lost completion into a failed test rather than a hang, and the pause of a
        // millisecond or more gives it about three seconds at the least.
        for (int i = 0; i < maxFrames; ++i) {
            Director::getInstance()->mainLoop(1.0f / 60.0f);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    TempDir dir_;
    // Borrowed. It dangles after destroyInstance, so tests that call that fetch it again before
    // further use.
    TextureCache* cache_ = nullptr;
};

TEST_F(TextureCacheTest, AddImageReadsTheSizeAndCachesByFullPath) {
    Texture2D* map = cache_->addImage("bg/map1.webp");
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getKey(), dir_.path() + "bg/map1.webp");
    EXPECT_EQ(map->getPixelsWide(), 2048u);
    EXPECT_EQ(map->getPixelsHigh(), 1024u);
    EXPECT_EQ(map->getContentSize(), Size(2048, 1024));
    EXPECT_EQ(map->getReferenceCount(), 1u);  // the cache's own, not autoreleased

    // Another name for the same file, and the full path itself, give the same texture.
    FileUtils::getInstance()->setSearchPaths({"bg"});
    // The search path makes the short name resolve to the same full path, and that path is the
    // cache key.
    EXPECT_EQ(cache_->addImage("map1.webp"), map);
    EXPECT_EQ(cache_->addImage(dir_.path() + "bg/map1.webp"), map);
    EXPECT_EQ(cache_->getTextureForKey("map1.webp"), map);
    EXPECT_EQ(cache_->getTextureForKey(map->getKey()), map);
    EXPECT_EQ(cache_->getTextureCount(), 1u);

    EXPECT_EQ(cache_->addImage("missing.png"), nullptr);
    EXPECT_EQ(cache_->getTextureForKey("missing.png"), nullptr);
    EXPECT_EQ(cache_->getTextureForKey("common.png"), nullptr);  // exists, not loaded
}

// A file that exists gives a texture even if its size cannot be read. Callers therefore get null
// for a missing file and a zero size for an unreadable one.
TEST_F(TextureCacheTest, UnreadableSizesGiveAZeroSizeTexture) {
    for (const char* name : {"menu.pvr.ccz", "notes.txt"}) {
        Texture2D* texture = cache_->addImage(name);
        ASSERT_NE(texture, nullptr) << name;
        EXPECT_EQ(texture->getContentSize(), Size()) << name;
    }
}

TEST_F(TextureCacheTest, TextureRecordsTheFormatAndAlphaInForceWhenMade) {
    // The default is copied into a texture when it is made, so later changes must leave the
    // earlier textures as they were.
    Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA4444);
    Texture2D::PVRImagesHavePremultipliedAlpha(true);
    Texture2D* first = cache_->addImage("common.png");
    Texture2D* pvr = cache_->addImage("menu.pvr.ccz");
    Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::AUTO);
    // Also leaves the flag off for the tests that follow, because TearDown restores the pixel
    // format and not this.
    Texture2D::PVRImagesHavePremultipliedAlpha(false);
    Texture2D* second = cache_->addImage("bg/map1.webp");

    EXPECT_EQ(first->getPixelFormat(), Texture2D::PixelFormat::RGBA4444);
    EXPECT_EQ(pvr->getPixelFormat(), Texture2D::PixelFormat::RGBA4444);
    EXPECT_TRUE(pvr->hasPremultipliedAlpha());
    // AUTO is resolved when the texture is made, here to RGBA8888, while the default itself still
    // reads AUTO.
    EXPECT_EQ(second->getPixelFormat(), Texture2D::PixelFormat::RGBA8888);
    EXPECT_EQ(Texture2D::getDefaultAlphaPixelFormat(), Texture2D::PixelFormat::AUTO);
    // The flag concerns PVR files: with it off this one reports false, while the WebP texture
    // reports true regardless. write() returns a path that addImage accepts.
    EXPECT_FALSE(cache_->addImage(dir_.write("late.pvr.ccz", "CCZ!"))->hasPremultipliedAlpha());
    EXPECT_TRUE(second->hasPremultipliedAlpha());
}

TEST_F(TextureCacheTest, RemovingTextures) {
    Texture2D* kept = cache_->addImage("common.png");
    cache_->addImage("bg/map1.webp");
    Texture2D* placeholder = cache_->addPlaceholderTexture("sheets/none.png");
    EXPECT_EQ(cache_->addPlaceholderTexture("sheets/none.png"), placeholder);
    EXPECT_EQ(cache_->getTextureForKey("sheets/none.png"), placeholder);
    // Brings the count to 2. The cleanup below removes textures that the cache alone holds, so
    // this one stays.
    kept->retain();

    cache_->removeUnusedTextures();
    EXPECT_EQ(cache_->getTextureForKey("common.png"), kept);
    EXPECT_EQ(cache_->getTextureForKey("bg/map1.webp"), nullptr);
    EXPECT_EQ(cache_->getTextureForKey("sheets/none.png"), nullptr);

    // Removed from the cache, the texture lives on with its holder; a new load makes a new one.
    cache_->removeTextureForKey("common.png");
    EXPECT_EQ(cache_->getTextureCount(), 0u);
    // Removal gave up the cache's reference, which leaves the one taken by retain().
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    Texture2D* again = cache_->addImage("common.png");
    // The comparison means something because the old texture is still alive, so the new one cannot
    // have been given its address.
    EXPECT_NE(again, kept);
    kept->release();

    // The cache held the sole reference, so the pointer must not be used after this.
    cache_->removeTexture(again);
    cache_->removeTexture(nullptr);
    EXPECT_EQ(cache_->getTextureCount(), 0u);
    cache_->addImage("common.png");
    cache_->removeAllTextures();
    EXPECT_EQ(cache_->getTextureCount(), 0u);
}

// Mixes a plain load, a failing one, one already cached and a repeat. A failure or a quick hit
// must not overtake earlier requests, and each request gets its own callback, with null for the
// missing file.
TEST_F(TextureCacheTest, AsyncLoadsCompleteOnTheMainThreadInLaterFramesInOrder) {
    const auto mainThread = std::this_thread::get_id();
    Texture2D* preloaded = cache_->addImage("common.png");
    struct Completion {
        std::string name;
        Texture2D* texture;
        // Noted inside the callback, since the thread cannot be told afterwards.
        bool onMainThread;
    };
    std::vector<Completion> done;
    auto record = [&](const std::string& name) {
        // The name is copied because the callback runs long after record() has returned. The
        // vector is taken by reference and has no lock, which relies on callbacks coming on the
        // main thread.
        return [&done, name, mainThread](Texture2D* texture) {
            done.push_back({name, texture, std::this_thread::get_id() == mainThread});
        };
    };
    cache_->addImageAsync("bg/map1.webp", record("map"));
    cache_->addImageAsync("missing.webp", record("missing"));
    cache_->addImageAsync("common.png", record("cached"));
    cache_->addImageAsync("bg/map1.webp", record("map again"));
    EXPECT_TRUE(done.empty());  // never inside the call

    ASSERT_TRUE(runFramesUntil([&] { return done.size() == 4; }));
    EXPECT_EQ(done[0].name, "map");
    ASSERT_NE(done[0].texture, nullptr);
    EXPECT_EQ(done[0].texture->getContentSize(), Size(2048, 1024));
    EXPECT_EQ(done[0].texture, cache_->getTextureForKey("bg/map1.webp"));
    EXPECT_EQ(done[1].name, "missing");
    EXPECT_EQ(done[1].texture, nullptr);
    EXPECT_EQ(done[2].name, "cached");
    EXPECT_EQ(done[2].texture, preloaded);
    // The repeat gets the texture of the first load, not a second one.
    EXPECT_EQ(done[3].texture, done[0].texture);
    for (const Completion& c : done) EXPECT_TRUE(c.onMainThread) << c.name;
}

// A cached texture could be delivered at once, but the callback still waits for a frame. Callers
// can thus finish their own setup after the request without checking whether it has already run.
TEST_F(TextureCacheTest, CachedTextureStillCompletesThroughTheMainThreadQueue) {
    Texture2D* texture = cache_->addImage("common.png");
    Texture2D* got = nullptr;
    cache_->addImageAsync("common.png", [&](Texture2D* t) { got = t; });
    EXPECT_EQ(got, nullptr);
    ASSERT_TRUE(runFramesUntil([&] { return got != nullptr; }));
    EXPECT_EQ(got, texture);
}

TEST_F(TextureCacheTest, AsyncLoadRecordsTheFormatInForceAtTheRequest) {
    Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGB565);
    Texture2D* got = nullptr;
    cache_->addImageAsync("common.png", [&](Texture2D* t) { got = t; });
    // Changed right after the request, before any frame has run. The texture must still be RGB565,
    // so the format travels with the request and is not read when the load completes.
    Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA8888);
    ASSERT_TRUE(runFramesUntil([&] { return got != nullptr; }));
    EXPECT_EQ(got->getPixelFormat(), Texture2D::PixelFormat::RGB565);
}

TEST_F(TextureCacheTest, ChainedRequestFromACallbackCompletes) {
    // How sprite-sheet sets load: each completion asks for the next sheet.
    std::vector<Texture2D*> loaded;
    // The function passes itself on by reference to its own variable, so that variable has to live
    // until the last completion; the wait below sees to that.
    std::function<void(Texture2D*)> next = [&](Texture2D* t) {
        loaded.push_back(t);
        // One texture loaded asks for common.png, two ask for menu.pvr.ccz, and at three the chain
        // stops.
        if (loaded.size() < 3) cache_->addImageAsync(loaded.size() == 1 ? "common.png" : "menu.pvr.ccz", next);
    };
    cache_->addImageAsync("bg/map1.webp", next);
    ASSERT_TRUE(runFramesUntil([&] { return loaded.size() == 3; }));
    EXPECT_EQ(loaded[1]->getContentSize(), Size(512, 256));
    EXPECT_EQ(loaded[2]->getContentSize(), Size());
}

TEST_F(TextureCacheTest, WaitingForTheLoaderBeforeEachFrameMakesEveryLoadTakeOneFrame) {
    cache_->waitForAsyncLoads();  // nothing asked: at once
    int many = 0;
    for (int i = 0; i < 20; ++i) cache_->addImageAsync(i % 2 ? "common.png" : "bg/map1.webp", [&](Texture2D*) { ++many; });
    std::vector<Texture2D*> chained;
    std::function<void(Texture2D*)> next = [&](Texture2D* t) {
        chained.push_back(t);
        if (chained.size() < 3) cache_->addImageAsync("bg/map1.webp", next);
    };
    // Asked after the 20 others, so its completion is also due in the first frame.
    cache_->addImageAsync("common.png", next);
    for (size_t frame = 1; frame <= 3; ++frame) {
        // Once this returns, the completions of all requests so far are queued, and the next frame
        // runs them. A request made by a callback during that frame waits for the following round,
        // so the chain grows by exactly one per frame: 1, 2, 3.
        cache_->waitForAsyncLoads();
        Director::getInstance()->mainLoop(1.0f / 60.0f);
        EXPECT_EQ(many, 20) << "frame " << frame;
        EXPECT_EQ(chained.size(), frame);
    }
}

TEST_F(TextureCacheTest, UnbindDropsEveryPendingCallback) {
    int called = 0;
    for (int i = 0; i < 20; ++i) cache_->addImageAsync(i % 2 ? "common.png" : "bg/map1.webp", [&](Texture2D*) { ++called; });
    cache_->unbindAllImageAsync();
    // Let the loader finish whatever it had taken and its completion reach the queue.
    cache_->waitForQuit();
    for (int i = 0; i < 5; ++i) Director::getInstance()->mainLoop(1.0f / 60.0f);
    EXPECT_EQ(called, 0);

    // The cache keeps working afterwards, with a new loader.
    Texture2D* got = nullptr;
    cache_->addImageAsync("common.png", [&](Texture2D* t) { got = t; });
    ASSERT_TRUE(runFramesUntil([&] { return got != nullptr; }));
}

TEST_F(TextureCacheTest, DestroyingTheCacheWithLoadsPendingRunsNoCallback) {
    int called = 0;
    for (int i = 0; i < 20; ++i) cache_->addImageAsync("bg/map1.webp", [&](Texture2D*) { ++called; });
    // Gives the loader time to take up some requests, so the cache may be destroyed with loads in
    // different stages. The expected result is the same wherever it has got to.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    TextureCache::destroyInstance();
    // A completion still in the queue would run here. The callbacks refer to a local counter, and
    // none of them may reach it once the cache is gone.
    for (int i = 0; i < 5; ++i) Director::getInstance()->mainLoop(1.0f / 60.0f);
    EXPECT_EQ(called, 0);
    cache_ = TextureCache::getInstance();
    EXPECT_EQ(cache_->getTextureCount(), 0u);
}

TEST_F(TextureCacheTest, DirectorEndStopsTheLoaderAndDropsCallbacks) {
    int called = 0;
    cache_->addImage("common.png");
    for (int i = 0; i < 20; ++i) cache_->addImageAsync("bg/map1.webp", [&](Texture2D*) { ++called; });
    // The results are checked after five frames, so the test does not depend on whether end() acts
    // at once or during the next frame. The cache instance itself stays usable and is just
    // emptied.
    Director::getInstance()->end();
    for (int i = 0; i < 5; ++i) Director::getInstance()->mainLoop(1.0f / 60.0f);
    EXPECT_EQ(called, 0);
    EXPECT_EQ(cache_->getTextureCount(), 0u);  // purged

    // The engine can start again after its end.
    Texture2D* got = nullptr;
    cache_->addImageAsync("common.png", [&](Texture2D* t) { got = t; });
    ASSERT_TRUE(runFramesUntil([&] { return got != nullptr; }));
}

// The key has to be stored outside the instance, so that setting it once is enough even if the
// cache is destroyed and made again. Four different words would reveal a mixed-up order.
TEST_F(TextureCacheTest, PackedTextureKeyIsKeptAcrossInstances) {
    cache_->setPackedTextureKey(0x11111111u, 0x22222222u, 0x33333333u, 0xfedcba98u);
    TextureCache::destroyInstance();
    cache_ = TextureCache::getInstance();
    EXPECT_EQ(cache_->packedTextureKey(), (std::array<uint32_t, 4>{0x11111111u, 0x22222222u, 0x33333333u, 0xfedcba98u}));
}

}  // namespace
}  // namespace engine
