// `shot FILE.png`: the running scene's frame as a 1280 x 720 picture.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/image.h"
#include "tests/host/host_launch.h"
#include "tests/host/played_phone.h"

namespace host {
namespace {

using FrameShotTest = host_launch::HostLaunchTest;

// The picture in the file, decoded into `image`; empty when there is none.
void readShot(const std::string& path, engine::Image& image) {
    // A file that cannot be opened yields no bytes. The decoder's result is not checked here; the
    // callers' size checks are what fail on a picture that did not load.
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    image.initWithImageData(bytes);
}

// How many different colours the picture holds (up to `enough`).
size_t colourCount(const engine::Image& image, size_t enough = 16) {
    std::set<uint32_t> colours;
    const uint8_t* p = image.getData();
    // Steps four bytes at a time, one pixel with its alpha, and packs them into one number. It
    // stops once enough colours are found, which spares most of the 921600 pixels of a varied
    // frame; without pixel data the count is 0.
    for (size_t i = 0; p && i < image.getDataLen() && colours.size() < enough; i += 4)
        colours.insert(uint32_t(p[i]) << 24 | uint32_t(p[i + 1]) << 16 | uint32_t(p[i + 2]) << 8 | p[i + 3]);
    return colours.size();
}

TEST_F(FrameShotTest, ShotsOfTheLogoAndTheMenuArePicturesOfTheWholeSurface) {
    ASSERT_EQ(played_phone::prepare(writable.path(), {2, {}}), "");
    const std::string logo = scratch.path() + "logo.png";
    const std::string menu = scratch.path() + "menu.png";
    // One launch takes both pictures, the logo's before the road to the menu begins; the order
    // checks below confirm which screen each shot belongs to.
    ASSERT_EQ(launch("wait 1\nshot " + logo + "\n" + played_phone::roadToMenu() + "shot " + menu + "\n"), 0)
        << errors;
    EXPECT_LT(indexOf("shot " + logo), indexOf("scene Scene(TitleScene")) << all();
    EXPECT_LT(indexOf("scene Scene(MenuScene)"), indexOf("shot " + menu)) << all();
    for (const std::string& path : {logo, menu}) {
        engine::Image shot;
        readShot(path, shot);
        EXPECT_EQ(shot.getWidth(), 1280u) << path;
        EXPECT_EQ(shot.getHeight(), 720u) << path;
        // A blank frame would have the right size but only one colour.
        EXPECT_GT(colourCount(shot), 1u) << path;
    }
}

TEST_F(FrameShotTest, RelativePathsAreTheHostsWorkingDirectorysAndAMissingDirectoryStopsTheScript) {
    // The working directory belongs to the whole process, so it is put back before the first
    // check. The launches' results are kept in variables until then.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(scratch.path());
    const int relative = launch("wait 0.5\nshot logo.png\n");
    const int missing = launch("wait 0.5\nshot nowhere/logo.png\nwait 1\n");
    std::filesystem::current_path(before);
    EXPECT_EQ(relative, 0) << errors;
    EXPECT_TRUE(std::filesystem::is_regular_file(scratch.path() + "logo.png"));

    EXPECT_EQ(missing, 2);
    EXPECT_NE(errors.find("script line 2: cannot read \"shot nowhere/logo.png\" (no directory"), std::string::npos)
        << errors;
    EXPECT_FALSE(std::filesystem::exists(scratch.path() + "nowhere"));
    EXPECT_EQ(indexOf("shot nowhere"), lines.size()) << all();
}

}  // namespace
}  // namespace host
