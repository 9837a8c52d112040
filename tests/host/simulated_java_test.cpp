// The host's Java side hands the more-games catalogue through the library's own entries: the
// catalogue's address with the export's arguments, then the installed games.

#include "host/simulated_java.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/more_manager.h"
#include "host/phone.h"
#include "platform/engine/director.h"
#include "platform/network/http_client.h"
#include "platform/network/http_request.h"
#include "tests/platform/engine/file_fixtures.h"

namespace host {
namespace {

TEST(SimulatedJavaPromotions, TheCatalogueReachesTheMoreGamesManagerThroughTheLibrarysEntries) {
    std::vector<std::string> lines;
    // The kept text starts two characters past the first ']', so the report's prefix and the space
    // after it stay out of the comparison below.
    setReportSink([&](const std::string& line) { lines.push_back(line.substr(line.find(']') + 2)); });
    std::vector<std::string> asked;
    network::HttpClient::getInstance()->setStandIn(
        [&](const network::HttpRequest& request, network::HttpClient::StandInReply) { asked.push_back(request.getUrl()); });

    // noList stays empty on purpose: the missing cross.json in it gives the last expected report
    // line.
    engine_test::TempDir more, noList;
    SimulatedJava java;
    java.install({});
    PromotionLists lists;
    lists.moreDir = more.path();
    lists.crossDir = noList.path();
    lists.imageType = "png";
    lists.moreRowLayout = true;
    lists.installed = {"com.other.game3", "com.other.game7"};
    java.setPromotions(lists);
    java.handPromotions();
    // The entries queue their work for the main thread, as on a phone.
    EXPECT_TRUE(asked.empty());
    // One frame runs the queued entries; both the request and the manager's values are there after
    // it.
    engine::Director::getInstance()->mainLoop(Phone::kFrameTime);

    MoreManager* manager = MoreManager::getInstance();
    EXPECT_EQ(asked, std::vector<std::string>{PromotionLists::kMoreAddress});
    EXPECT_EQ(manager->getOs(), VELO_OS_AOS);
    EXPECT_EQ(manager->getScreen(), VELO_SCREEN_ROW);
    // The manager puts the dot in front: "png" from the lists is held as ".png".
    EXPECT_EQ(manager->getImageExt(), ".png");
    EXPECT_EQ(manager->getInstalled(), lists.installed);
    const std::vector<std::string> expected = {
        "java: more-games catalogue handed, https://promotion.host.invalid/more.json served from " + more.path(),
        "java: installed package com.other.game3",
        "java: installed package com.other.game7",
        "java: no cross-promotion list cross.json in " + noList.path(),
    };
    EXPECT_EQ(lines, expected);

    network::HttpClient::getInstance()->setStandIn(nullptr);
    network::HttpClient::getInstance()->cancelAll();
    MoreManager::closeInstance();
    SimulatedJava::uninstall();
    engine::Director::getInstance()->end();
    setReportSink(nullptr);
}

}  // namespace
}  // namespace host
