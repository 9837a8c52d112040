#include "platform/engine/image.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/engine/file_utils.h"
#include "platform/engine/texture.h"
#include "platform/engine/texture_cache.h"
#include "tests/platform/engine/file_fixtures.h"
#include "tests/platform/engine/image_fixtures.h"

namespace engine {
namespace {

using engine_test::colorsOf;
using engine_test::encodePng;
using engine_test::encodeWebP;
using engine_test::rgbaBytes;
using engine_test::TempDir;

const std::vector<Color4B> kQuad = {{255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255, 0}, {10, 20, 30, 255}};

std::vector<Color4B> pixelsOf(const Image& image) {
    return colorsOf(std::vector<uint8_t>(image.getData(), image.getData() + image.getDataLen()));
}

bool decode(Image& image, const std::string& bytes) {
    return image.initWithImageData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// A decode either fails and leaves nothing, or gives a whole image.
void expectCleanResult(const Image& image, bool ok) {
    if (!ok) {
        EXPECT_TRUE(image.isEmpty());
        EXPECT_EQ(image.getData(), nullptr);
        EXPECT_EQ(image.getWidth(), 0u);
        EXPECT_EQ(image.getHeight(), 0u);
    } else {
        EXPECT_EQ(image.getDataLen(), size_t(image.getWidth()) * image.getHeight() * 4);
    }
}

uint32_t crc32(const std::string& bytes, size_t from, size_t length) {
    uint32_t crc = 0xffffffffu;
    for (size_t i = from; i < from + length; ++i) {
        crc ^= uint8_t(bytes[i]);
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void putBigEndian(std::string& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = char((value >> (24 - 8 * i)) & 0xff);
}

// --- decoding ------------------------------------------------------------------------------------

struct PngCase {
    const char* label;
    uint32_t format;
    std::vector<uint8_t> pixels;  // two pixels in `format`
    std::vector<uint8_t> colormap;
    std::vector<Color4B> expected;
    bool alpha;
};

class PngFormatTest : public ::testing::TestWithParam<PngCase> {};

TEST_P(PngFormatTest, DecodesToStraightRgba) {
    const PngCase& c = GetParam();
    const std::string file = encodePng(2, 1, c.pixels, c.format, c.colormap);
    ASSERT_FALSE(file.empty());
    auto* image = Image::create();
    ASSERT_TRUE(decode(*image, file));
    EXPECT_EQ(image->getWidth(), 2u);
    EXPECT_EQ(image->getHeight(), 1u);
    EXPECT_EQ(pixelsOf(*image), c.expected);
    EXPECT_EQ(image->hasAlpha(), c.alpha);
    EXPECT_EQ(image->getFileType(), ImageFormat::Png);
    ReleasePool::instance().drain();
}

INSTANTIATE_TEST_SUITE_P(
    ColourTypes, PngFormatTest,
    ::testing::Values(
        PngCase{"Rgba", PNG_FORMAT_RGBA, {10, 20, 30, 40, 250, 0, 5, 255}, {},
                {{10, 20, 30, 40}, {250, 0, 5, 255}}, true},
        PngCase{"Rgb", PNG_FORMAT_RGB, {1, 2, 3, 4, 5, 6}, {}, {{1, 2, 3, 255}, {4, 5, 6, 255}}, false},
        PngCase{"Gray", PNG_FORMAT_GRAY, {0, 200}, {}, {{0, 0, 0, 255}, {200, 200, 200, 255}}, false},
        PngCase{"GrayAlpha", PNG_FORMAT_GA, {90, 255, 7, 0}, {}, {{90, 90, 90, 255}, {7, 7, 7, 0}}, true},
        // A palette with transparency (tRNS).
        PngCase{"Palette", PNG_FORMAT_RGBA_COLORMAP, {1, 0}, {255, 0, 0, 255, 0, 0, 255, 0},
                {{0, 0, 255, 0}, {255, 0, 0, 255}}, true}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ImageTest, LosslessWebPDecodesExactly) {
    const std::string file = encodeWebP(2, 2, rgbaBytes(kQuad), true);
    ASSERT_FALSE(file.empty());
    auto* image = Image::create();
    ASSERT_TRUE(decode(*image, file));
    EXPECT_EQ(image->getWidth(), 2u);
    EXPECT_EQ(image->getHeight(), 2u);
    EXPECT_TRUE(image->hasAlpha());
    EXPECT_EQ(image->getFileType(), ImageFormat::WebP);
    // WebP may drop the colour of fully transparent pixels; the rest is kept exactly.
    const std::vector<Color4B> pixels = pixelsOf(*image);
    ASSERT_EQ(pixels.size(), 4u);
    EXPECT_EQ(pixels[0], kQuad[0]);
    EXPECT_EQ(pixels[1], kQuad[1]);
    EXPECT_EQ(pixels[2].a, 0);
    EXPECT_EQ(pixels[3], kQuad[3]);
    ReleasePool::instance().drain();
}

TEST(ImageTest, LossyWebPDecodesApproximately) {
    const std::vector<Color4B> solid(64, Color4B(200, 100, 50, 255));
    const std::string file = encodeWebP(8, 8, rgbaBytes(solid), false);
    ASSERT_FALSE(file.empty());
    auto* image = Image::create();
    ASSERT_TRUE(decode(*image, file));
    EXPECT_EQ(image->getWidth(), 8u);
    EXPECT_EQ(image->getHeight(), 8u);
    EXPECT_FALSE(image->hasAlpha());
    const Color4B centre = image->pixelAt(4, 4);
    EXPECT_NEAR(centre.r, 200, 8);
    EXPECT_NEAR(centre.g, 100, 8);
    EXPECT_NEAR(centre.b, 50, 8);
    EXPECT_EQ(centre.a, 255);
    ReleasePool::instance().drain();
}

TEST(ImageTest, PixelAtUsesTopLeftOriginAndIsTransparentOutside) {
    Image image;
    const std::vector<uint8_t> bytes = rgbaBytes(kQuad);
    ASSERT_TRUE(image.initWithRawData(bytes.data(), bytes.size(), 2, 2));
    EXPECT_EQ(image.pixelAt(1, 0), kQuad[1]);
    EXPECT_EQ(image.pixelAt(0, 1), kQuad[2]);
    EXPECT_EQ(image.pixelAt(2, 0), Color4B());
    EXPECT_EQ(image.pixelAt(0, 2), Color4B());
}

// --- bad input -----------------------------------------------------------------------------------

TEST(ImageTest, UnsupportedAndEmptyDataFail) {
    const std::vector<std::string> inputs = {
        "",
        std::string("\xff\xd8\xff\xe0\0\x10JFIF\0", 11),      // JPEG
        std::string("CCZ!\0\0\0\0\0\0\0\0\0\0\0\0", 16),      // compressed PVR sheet
        std::string("PVR\x03\0\0\0\0\0\0\0\0\0\0\0\0", 16),  // PVR v3
        "just some text",
    };
    for (const std::string& input : inputs) {
        Image image;
        const bool ok = decode(image, input);
        EXPECT_FALSE(ok) << input.size();
        expectCleanResult(image, ok);
    }
    Image image;
    EXPECT_FALSE(image.initWithImageData(nullptr, 10));
}

struct DamageCase {
    const char* label;
    std::string file;
};

class DamagedImageTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedImageTest, EveryTruncationFails) {
    const std::string& file = GetParam().file;
    ASSERT_FALSE(file.empty());
    for (size_t length = 0; length < file.size(); ++length) {
        Image image;
        const bool ok = decode(image, file.substr(0, length));
        // The end chunk carries no pixels: a file cut inside it may still be read whole.
        if (ok) {
            EXPECT_GE(length, file.size() - 12) << length;
        }
        expectCleanResult(image, ok);
    }
}

TEST_P(DamagedImageTest, FlippedBytesNeverGiveAHalfImage) {
    const std::string& file = GetParam().file;
    for (size_t at = 0; at < file.size(); ++at) {
        for (uint8_t flip : {uint8_t(0x01), uint8_t(0x80), uint8_t(0xff)}) {
            std::string damaged = file;
            damaged[at] = char(uint8_t(damaged[at]) ^ flip);
            Image image;
            expectCleanResult(image, decode(image, damaged));
        }
    }
}

TEST_P(DamagedImageTest, RandomTailsAfterTheHeaderFailCleanly) {
    const std::string& file = GetParam().file;
    std::mt19937 random(12345);
    for (int round = 0; round < 200; ++round) {
        // The real signature and header, then noise.
        std::string damaged = file.substr(0, 16 + random() % 24);
        const size_t tail = random() % 300;
        for (size_t i = 0; i < tail; ++i) damaged += char(random() & 0xff);
        Image image;
        expectCleanResult(image, decode(image, damaged));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedImageTest,
    ::testing::Values(DamageCase{"Png", encodePng(2, 2, rgbaBytes(kQuad))},
                      DamageCase{"WebPLossless", encodeWebP(2, 2, rgbaBytes(kQuad), true)},
                      DamageCase{"WebPLossy", encodeWebP(4, 4, rgbaBytes(std::vector<Color4B>(16, kQuad[3])), false)}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ImageTest, HeadersClaimingHugeImagesAreRefused) {
    // A valid 1 x 1 file whose header is rewritten, checksum included, so only the limits stop it.
    const std::string original = encodePng(1, 1, {1, 2, 3, 4});
    struct Claim {
        uint32_t width, height;
    };
    for (Claim claim : {Claim{Image::MAX_SIDE + 1, 1}, Claim{1, 100000}, Claim{5000, 5000}}) {
        std::string forged = original;
        putBigEndian(forged, 16, claim.width);
        putBigEndian(forged, 20, claim.height);
        putBigEndian(forged, 29, crc32(forged, 12, 17));  // type and data of IHDR
        Image image;
        EXPECT_FALSE(decode(image, forged)) << claim.width << " x " << claim.height;
        expectCleanResult(image, false);
    }
}

TEST(ImageTest, AFailedDecodeEmptiesAnImageThatHadPixels) {
    Image image;
    ASSERT_TRUE(decode(image, encodePng(2, 2, rgbaBytes(kQuad))));
    EXPECT_FALSE(decode(image, "garbage"));
    expectCleanResult(image, false);
    EXPECT_FALSE(image.hasAlpha());
}

TEST(ImageTest, RawDataMustMatchItsSize) {
    const std::vector<uint8_t> bytes = rgbaBytes(kQuad);
    Image image;
    EXPECT_FALSE(image.initWithRawData(bytes.data(), bytes.size() - 1, 2, 2));
    EXPECT_FALSE(image.initWithRawData(bytes.data(), bytes.size(), 3, 2));
    EXPECT_FALSE(image.initWithRawData(bytes.data(), 0, 0, 0));
    EXPECT_FALSE(image.initWithRawData(nullptr, bytes.size(), 2, 2));
    EXPECT_TRUE(image.initWithRawData(bytes.data(), bytes.size(), 2, 2));
}

// --- encoding ------------------------------------------------------------------------------------

TEST(ImageTest, SavedPngReadsBackTheSamePixels) {
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    Image image;
    const std::vector<uint8_t> bytes = rgbaBytes(kQuad);
    ASSERT_TRUE(image.initWithRawData(bytes.data(), bytes.size(), 2, 2));
    for (Image::PngEncoding encoding : {Image::PngEncoding::Small, Image::PngEncoding::Fast}) {
        ASSERT_TRUE(image.saveToFile(dir.path() + "out.png", encoding));
        Image back;
        ASSERT_TRUE(back.initWithImageFile(dir.path() + "out.png"));
        EXPECT_EQ(back.getWidth(), 2u);
        EXPECT_EQ(pixelsOf(back), kQuad);
    }

    Image back;
    EXPECT_FALSE(back.initWithImageFile(dir.path() + "missing.png"));
    EXPECT_FALSE(Image().saveToFile(dir.path() + "empty.png"));
    FileUtils::destroyInstance();
}

// --- textures ------------------------------------------------------------------------------------

class TexturePixelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir_.path().empty());
        FileUtils::getInstance()->setDefaultResourceRootPath(dir_.path());
        FileUtils::getInstance()->setSearchPaths({});
    }
    void TearDown() override {
        ReleasePool::instance().drain();
        TextureCache::destroyInstance();
        FileUtils::destroyInstance();
    }
    TempDir dir_;
};

TEST_F(TexturePixelsTest, FileTexturesDecodeOnFirstUseOnly) {
    dir_.write("hero.png", encodePng(2, 2, rgbaBytes(kQuad)));
    dir_.write("hero.webp", encodeWebP(2, 2, rgbaBytes(kQuad), true));
    dir_.write("fake.png", engine_test::pngHeader(16, 16));

    Texture2D* png = TextureCache::getInstance()->addImage("hero.png");
    ASSERT_NE(png, nullptr);
    Image* image = png->getImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(pixelsOf(*image), kQuad);
    EXPECT_EQ(png->getImage(), image);

    Texture2D* webp = TextureCache::getInstance()->addImage("hero.webp");
    ASSERT_NE(webp, nullptr);
    ASSERT_NE(webp->getImage(), nullptr);
    EXPECT_EQ(webp->getImage()->pixelAt(0, 0), kQuad[0]);

    // Only the header is real: the size is known, the pixels are not.
    Texture2D* fake = TextureCache::getInstance()->addImage("fake.png");
    ASSERT_NE(fake, nullptr);
    EXPECT_EQ(fake->getPixelsWide(), 16u);
    EXPECT_EQ(fake->getImage(), nullptr);

    // A placeholder's name is not read from the working directory.
    EXPECT_EQ(TextureCache::getInstance()->addPlaceholderTexture("hero.png")->getImage(), nullptr);
}

TEST_F(TexturePixelsTest, GivenPixelsReplaceTheFileAndSetTheSize) {
    dir_.write("hero.png", encodePng(2, 2, rgbaBytes(kQuad)));
    Texture2D* texture = TextureCache::getInstance()->addImage("hero.png");
    ASSERT_NE(texture, nullptr);
    Image* wide = Image::create();
    const std::vector<uint8_t> row = rgbaBytes({kQuad[0], kQuad[1], kQuad[2]});
    ASSERT_TRUE(wide->initWithRawData(row.data(), row.size(), 3, 1));

    texture->setImage(wide);
    EXPECT_EQ(texture->getImage(), wide);
    EXPECT_EQ(texture->getPixelsWide(), 3u);
    EXPECT_EQ(texture->getPixelsHigh(), 1u);
    texture->setImage(nullptr);
    EXPECT_EQ(texture->getImage(), nullptr);
}

}  // namespace
}  // namespace engine
