// The promotion lists the host's Java side hands the app, served from local directories: the
// more-games catalogue read and made ready by the more-games manager (the title then leads to
// the more-games screen), and the cross-promotion list stored with its pictures downloaded.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "tests/host/host_launch.h"
#include "tests/host/played_phone.h"
#include "tests/host/served_promotions.h"

namespace host {
namespace {

struct PromotionLaunchTest : host_launch::HostLaunchTest {
    // The next launch is the phone's second (the title may lead to the more-games screen), with
    // no picture downloaded yet.
    void SetUp() override { playedPhone(); }
    void playedPhone() {
        for (const auto& entry : std::filesystem::directory_iterator(writable.path()))
            std::filesystem::remove_all(entry.path());
        ASSERT_EQ(played_phone::prepare(writable.path(), {2, {}}), "");
    }
    engine_test::TempDir served;
};

TEST_F(PromotionLaunchTest, TheTitleLeadsToTheMoreGamesScreenOnlyOnceTheWholeCatalogueHasArrived) {
    const struct {
        const char* name;
        int games;
        int rate;
        std::vector<std::string> missing;
        const char* next;  // the scene the title leads to
    } cases[] = {
        {"twelve games, every picture", 12, 100, {}, "scene Scene(MoreScene)"},
        {"a picture the directory lacks", 12, 100, {"icon5.png"}, "scene Scene(MenuScene)"},
        {"eleven games", 11, 100, {}, "scene Scene(MenuScene)"},
        {"no chance to show", 12, 0, {}, "scene Scene(MenuScene)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        playedPhone();
        for (const std::string& name : served.list()) std::filesystem::remove(served.path() + name);
        served_promotions::writeMoreCatalogue(served, c.games, c.rate, c.missing);
        ASSERT_EQ(launch(played_phone::roadToMenu(),
                         [&](HostOptions& options) {
                             options.moreDir = served.path();
                             options.promotionImages = "png";
                         }),
                  0)
            << errors;
        EXPECT_EQ(indexOf("java: more-games catalogue handed"), indexOf("library loaded") + 1) << all();
        EXPECT_LT(indexOf("net: served more.json"), indexOf("scene Scene(Logo)")) << all();
        const size_t pictures = countStarting("net: served icon") + countStarting("net: served BG_IMG_URL_COL") +
                                countStarting("net: served GOTIT") + countStarting("net: served X_IMG");
        EXPECT_EQ(pictures, size_t(c.games + 3 - c.missing.size())) << all();
        EXPECT_EQ(countStarting("net: GET"), c.missing.size()) << "only the missing picture is refused: " << all();
        // The pictures the manager downloaded are in the writable directory.
        EXPECT_TRUE(saw("file written icon0.png (" + std::to_string(served_promotions::picture().size()) + " bytes)"))
            << all();
        const size_t title = indexOf("tap @title_start");
        EXPECT_LT(title, indexOf(c.next, title)) << all();
    }
}

TEST_F(PromotionLaunchTest, TheCrossListIsStoredWithItsPicturesDownloadedFromTheDirectory) {
    served_promotions::writeCrossList(served, {{"cross_a", "com.other.a"},
                                               {"cross_b", "com.other.b", false},
                                               {"cross_c", "com.other.c"}});
    ASSERT_EQ(launch("wait 1\n",
                     [&](HostOptions& options) {
                         options.crossDir = served.path();
                         options.promotionImages = "png";
                     }),
              0)
        << errors;
    EXPECT_LT(indexOf("java: cross-promotion list handed from "), indexOf("scene Scene(Logo)")) << all();
    EXPECT_TRUE(saw("net: served cross_a.png (" + std::to_string(served_promotions::picture(580, 580).size()) +
                    " bytes)"))
        << all();
    EXPECT_TRUE(saw("net: GET http://cdn.cross.test/cross_b.png refused, no network")) << all();
    EXPECT_LT(indexOf("file written cross_c.png"), lines.size()) << all();
    EXPECT_EQ(indexOf("file written cross_b.png"), lines.size()) << all();
    // The list, as the menu reads it from the settings: every entry, the missing picture's too.
    const std::string settings = writable.read("settings.plist");
    const auto value = [&](const std::string& key) {
        const size_t at = settings.find("<key>" + key + "</key>");
        if (at == std::string::npos) return std::string("none");
        const size_t begin = settings.find('>', settings.find('<', at + key.size() + 11)) + 1;
        return settings.substr(begin, settings.find('<', begin) - begin);
    };
    EXPECT_EQ(value("CDN_CROSS_CNT"), "3") << settings;
    EXPECT_EQ(value("CDN_CROSS_IDX"), "0") << settings;
    EXPECT_EQ(value("CDN_CROSS_URL2"), "http://cdn.cross.test/cross_c.png") << settings;
    EXPECT_EQ(value("CDN_CROSS_PACKAGE1"), "com.other.b") << settings;
}

TEST_F(PromotionLaunchTest, AServedDirectoryThatIsNotThereStopsTheHostBeforeTheApp) {
    EXPECT_EQ(launch("wait 1\n", [&](HostOptions& options) { options.crossDir = served.path() + "none"; }), 2);
    EXPECT_NE(errors.find("no directory"), std::string::npos) << errors;
    EXPECT_EQ(indexOf("library loaded"), lines.size()) << all();
}

}  // namespace
}  // namespace host
