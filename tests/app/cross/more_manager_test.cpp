#include "app/more_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "cross_fixture.h"
#include "tests/platform/network/local_http_server.h"

namespace {

using network::test_server::LocalHttpServer;
using network::test_server::Reply;
using network::test_server::SeenRequest;

TEST(MoreManagerCountry, AllowAndDenyLists) {
    struct Case {
        const char* allow;
        const char* deny;
        const char* country;
        bool admitted;
    };
    const Case cases[] = {
        {"KR|JP", "empty", "kr", true},     {"KR|JP", "empty", "us", false},  {"KR|JP", "", "JP_x", true},
        {"all", "US", "us", false},         {"ALL", "US", "kr", true},        {"empty", "empty", "", true},
        {"empty", "US", "", false},         {"KR", "empty", "", false},       {"", "", "de", true},
        {"kr|", "empty", "kr", true},       {"empty", "DE|FR", "fr", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MoreManager::admitCountry(c.allow, c.deny, c.country), c.admitted)
            << c.allow << " / " << c.deny << " / " << c.country;
}

TEST(MoreManagerText, ParseAndIequals) {
    std::vector<std::string> pieces;
    MoreManager::parse(pieces, "", '|');
    EXPECT_TRUE(pieces.empty());
    MoreManager::parse(pieces, "a||b|", '|');
    EXPECT_EQ(pieces, (std::vector<std::string>{"a", "", "b"}));
    EXPECT_TRUE(MoreManager::iequals("Com.Game", "com.gAME"));
    EXPECT_FALSE(MoreManager::iequals("abc", "abcd"));
}

// A catalogue server: the catalogue at /cat, every other path answers a PNG except the
// names listed as broken (garbage body) or missing (404).
struct Catalogue {
    std::string json;
    std::set<std::string> broken;
    std::set<std::string> missing;
};

class MoreManagerTest : public cross_test::WritableDirTest {
protected:
    void SetUp() override {
        WritableDirTest::SetUp();
        MoreManager::closeInstance();
        MoreManager::setRandomSeedForTests(12345);
    }
    void TearDown() override {
        MoreManager::closeInstance();
        MoreManager::setRandomSeedForTests(std::nullopt);
        WritableDirTest::TearDown();
    }

    std::unique_ptr<LocalHttpServer> serve(const Catalogue& catalogue) {
        const std::string png = cross_test::pngBytes();
        return std::make_unique<LocalHttpServer>(
            [catalogue, png](const SeenRequest& request) {
                if (request.target == "/cat") {
                    std::string json = catalogue.json;
                    const std::string base = "http://" + request.header("host");
                    for (size_t at = json.find("BASE"); at != std::string::npos; at = json.find("BASE", at))
                        json.replace(at, 4, base);
                    return Reply{200, json, "application/json"};
                }
                const std::string name = request.target.substr(request.target.rfind('/') + 1);
                if (catalogue.missing.count(name)) return Reply{404, "no", "text/plain"};
                if (catalogue.broken.count(name)) return Reply{200, "not an image", "image/png"};
                return Reply{200, png, "image/png"};
            },
            64);
    }

    // A catalogue with the six decorations and `games` games; "BASE" stands for the server's
    // address and is filled in when served. `extra` is spliced into the top-level object.
    static std::string catalogueJson(int games, const std::string& extra = "", const std::string& gotit = "") {
        const std::string base = "BASE";
        std::string json = "{" + extra + "\"BG_IMG_URL_COL\":\"" + base + "/img/bg\",";
        json += "\"BG_IMG_URL_ROW\":\"" + base + "/img/bgrow\",";
        json += "\"GOTIT_IMG_URL\":\"" + (gotit.empty() ? base + "/img/gotit" : gotit) + "\",";
        json += "\"ICONBACK_IMG_URL\":\"" + base + "/img/iconback\",\"MORE_IMG_URL\":\"" + base + "/img/more\",";
        json += "\"START_IMG_URL\":\"" + base + "/img/start\",\"X_IMG_URL\":\"" + base + "/img/x\",\"PACKAGE\":[";
        for (int i = 0; i < games; ++i) {
            if (i) json += ",";
            json += "{\"AOS_PACKAGE\":\"com.other.game" + std::to_string(i) + "\",\"IMG_URL\":\"" + base +
                    "/img/icon" + std::to_string(i) + "\",\"AOS_ALLOW_CONTRY_CODE\":\"all\"}";
        }
        return json + "]}";
    }

    MoreManager* connect(LocalHttpServer& server, const std::string& country = "kr", bool noShow = false) {
        MoreManager* manager = MoreManager::getInstance();
        manager->connect_cdn(VELO_OS_AOS, VELO_IMGTYPE_PNG, true, "com.own.game", country, server.url("/cat"),
                             noShow);
        return manager;
    }
    static void settle() {
        cross_test::pumpUntil([] { return network::HttpClient::getInstance()->getPendingRequestCount() == 0; });
        cross_test::pumpFrames(2);
    }
};

TEST_F(MoreManagerTest, FullCatalogueDownloadsEveryImageAndBecomesReady) {
    Catalogue catalogue{catalogueJson(15, "\"RATE\":100,"), {}, {}};
    auto server = serve(catalogue);
    ASSERT_TRUE(server->ok());
    MoreManager* manager = connect(*server);
    manager->addInstalledPackage("COM.OTHER.GAME3");
    settle();

    ASSERT_TRUE(manager->isReady());
    EXPECT_EQ(manager->getIcons().size(), 15u);
    EXPECT_TRUE(cross_test::exists(inWritable("icon0.png")));
    EXPECT_TRUE(cross_test::exists(inWritable("gotit.png")));
    EXPECT_FALSE(cross_test::exists(inWritable("bgrow.png"))) << "the column layout takes the column background";
    for (const _IconInfo& icon : manager->getIcons())
        EXPECT_EQ(icon.state, icon.package == "com.other.game3" ? 1 : 0) << icon.package;

    EXPECT_TRUE(manager->isMoreViewOk());
    EXPECT_TRUE(manager->isMoreViewOk());

    _IconInfo first[MoreManager::kIconCount], second[MoreManager::kIconCount];
    _MoreEtcImgInfo etc;
    manager->getIconlist(first, etc);
    manager->getIconlist(second, etc);
    EXPECT_EQ(etc.close, inWritable("x.png"));
    std::set<std::string> distinct;
    for (int i = 0; i < MoreManager::kIconCount; ++i) {
        distinct.insert(first[i].package);
        EXPECT_EQ(first[i].package, second[i].package) << "the same seed draws the same order";
    }
    EXPECT_EQ(distinct.size(), static_cast<size_t>(MoreManager::kIconCount));
}

TEST_F(MoreManagerTest, FirstCheckFollowsRateAndNoShow) {
    struct Case {
        const char* extra;
        bool noShow;
        bool first;
    };
    for (const Case& c : {Case{"\"RATE\":0,", false, false}, Case{"\"RATE\":100,", true, false}}) {
        auto server = serve({catalogueJson(12, c.extra), {}, {}});
        MoreManager* manager = connect(*server, "kr", c.noShow);
        settle();
        ASSERT_TRUE(manager->isReady()) << c.extra;
        EXPECT_EQ(manager->isMoreViewOk(), c.first) << c.extra;
        EXPECT_TRUE(manager->isMoreViewOk()) << "later checks answer ready";
    }
}

TEST_F(MoreManagerTest, CataloguesThatNeverBecomeReady) {
    struct Case {
        const char* what;
        Catalogue catalogue;
        std::string country;
        size_t icons;
    };
    const Case cases[] = {
        {"got-it image empty", {catalogueJson(15, "", "empty"), {}, {}}, "kr", 0},
        {"own package denied", {catalogueJson(15, "\"DENY_APPID\":\"x|COM.OWN.GAME\","), {}, {}}, "kr", 0},
        {"fewer than twelve games", {catalogueJson(11), {}, {}}, "kr", 11},
        {"one icon missing on the server", {catalogueJson(13), {}, {"icon4.png"}}, "kr", 13},
        {"not JSON", {"{\"PACKAGE\":[", {}, {}}, "kr", 0},
        {"nested past the parser's depth", {"{\"PACKAGE\":" + std::string(5000, '['), {}, {}}, "kr", 0},
        {"fields of the wrong kind",
         {R"({"RATE":99999999999,"DENY_APPID":5,"BG_IMG_URL_COL":[1],"PACKAGE":"x"})", {}, {}}, "kr", 0},
        {"decoration name with a query", {catalogueJson(12, "", "BASE/img/gotit?v=2"), {}, {}}, "kr", 0},
    };
    for (const Case& c : cases) {
        // Each case starts with an empty writable directory.
        for (const auto& entry : std::filesystem::directory_iterator(engine::FileUtils::getInstance()->getWritablePath()))
            std::filesystem::remove_all(entry.path());
        auto server = serve(c.catalogue);
        MoreManager* manager = connect(*server, c.country);
        settle();
        EXPECT_FALSE(manager->isReady()) << c.what;
        EXPECT_EQ(manager->getIcons().size(), c.icons) << c.what;
        EXPECT_FALSE(manager->isMoreViewOk()) << c.what;
    }
}

TEST_F(MoreManagerTest, AdmissionSkipsOwnPackageUnsafeNamesAndOtherCountries) {
    std::string json = catalogueJson(12);
    json.resize(json.size() - 2);
    json += R"(,{"AOS_PACKAGE":"com.own.game","IMG_URL":"BASE/img/own"})";
    json += R"(,{"AOS_PACKAGE":"com.evil","IMG_URL":"BASE/img/a b"})";
    json += R"(,{"AOS_PACKAGE":"com.evil2","IMG_URL":"BASE/img/a%2fb"})";
    json += R"(,{"AOS_PACKAGE":"com.us.only","IMG_URL":"BASE/img/us","AOS_ALLOW_CONTRY_CODE":"US"})";
    json += R"(,{"AOS_PACKAGE":"empty","IMG_URL":"BASE/img/nopkg"})";
    json += "]}";
    auto server = serve({json, {}, {}});
    MoreManager* manager = connect(*server, "kr");
    settle();
    EXPECT_TRUE(manager->isReady());
    EXPECT_EQ(manager->getIcons().size(), 12u);
    for (const _IconInfo& icon : manager->getIcons()) EXPECT_EQ(icon.package.rfind("com.other.game", 0), 0u);
}

TEST_F(MoreManagerTest, ImageThatFailsToLoadIsDeletedByItsOwnName) {
    cross_test::writeFile(inWritable("keep.txt"), "keep");
    auto server = serve({catalogueJson(12), {"icon7.png"}, {}});
    MoreManager* manager = connect(*server);
    settle();
    EXPECT_FALSE(manager->isReady());
    EXPECT_FALSE(cross_test::exists(inWritable("icon7.png")));
    EXPECT_TRUE(cross_test::exists(inWritable("icon6.png")));
    EXPECT_TRUE(cross_test::exists(inWritable("keep.txt")));

    // The next catalogue downloads the deleted image again and completes.
    auto healthy = serve({catalogueJson(12), {}, {}});
    manager = connect(*healthy);
    settle();
    EXPECT_TRUE(manager->isReady());
}

TEST_F(MoreManagerTest, ANewCatalogueIgnoresTheCompletionsOfTheOldOne) {
    auto old = serve({catalogueJson(13), {}, {}});
    auto fresh = serve({catalogueJson(12), {}, {}});
    connect(*old);
    MoreManager* manager = connect(*fresh);
    settle();
    EXPECT_EQ(manager->getIcons().size(), 12u);
    EXPECT_TRUE(manager->isReady());
}

TEST_F(MoreManagerTest, PresentFilesAreNotDownloadedAgain) {
    auto server = serve({catalogueJson(12), {}, {}});
    connect(*server);
    settle();
    const size_t first = server->requests().size();
    EXPECT_EQ(first, 1u + 6u + 12u);
    MoreManager* manager = connect(*server);
    settle();
    EXPECT_TRUE(manager->isReady());
    EXPECT_EQ(server->requests().size(), first + 1) << "only the catalogue again";
}

}  // namespace
