// A hero tower bought on the upgrade screen through the host, the app killed right after, and the
// next launch on the same phone: bought once, paid once.

#include <gtest/gtest.h>

#include <string>

#include "app/save_data.h"
#include "host/host_run.h"
#include "tests/host/host_launch.h"
#include "tests/host/played_phone.h"

namespace host {
namespace {

using HeroUnlockTest = host_launch::HostLaunchTest;

// Gives the prepared phone's save `rubies`, through the app's own save record.
std::string giveRubies(const std::string& writableDir, int rubies) {
    return played_phone::changeSave(writableDir,
                                    [rubies](SaveData& save) { save.setAppData(SaveData::kWallet, 1, float(rubies)); });
}

TEST_F(HeroUnlockTest, AHeroBoughtJustBeforeAKillIsOwnedAndPaidOnceAtTheNextLaunch) {
    ASSERT_EQ(played_phone::prepare(writable.path(), {2, {}}), "");
    ASSERT_EQ(giveRubies(writable.path(), 500), "");
    // The hero-tower tab's button shares its name with the skill tab's: the first tap shows the
    // skill tab, whose own button then hides.
    const std::string toHeroTab = "tap @menu_upgrade\nwait 1.5\ntap @k_skillTapOff\ntap @k_skillTapOff\n";
    ASSERT_EQ(launch(played_phone::roadToMenu() + toHeroTab +
                     "tap @upgrade_hero_2\ntap @upgrade_hero_unlock\nsave app 3 2\nsave app 0 1\nsave app 4 0\n"
                     "kill\n"),
              kKilledExitCode)
        << errors;
    EXPECT_TRUE(saw("save app 3 2 = 1")) << all();
    EXPECT_TRUE(saw("save app 0 1 = 290")) << all();
    EXPECT_TRUE(saw("save app 4 0 = 2")) << all();

    ASSERT_EQ(launch(played_phone::roadToMenu() + "save app 3 2\nsave app 0 1\nsave app 4 0\nsave app 4 1\n" +
                     toHeroTab + "tap @upgrade_hero_2\ntap @upgrade_hero_remove\nsave app 4 0\nsave app 0 1\n"),
              0)
        << errors;
    EXPECT_TRUE(saw("save app 3 2 = 1")) << all();
    EXPECT_TRUE(saw("save app 4 0 = 2")) << all();
    EXPECT_TRUE(saw("save app 4 1 = -1")) << "equipped once" << all();
    EXPECT_FALSE(saw("save app 0 1 = 500")) << all();
    EXPECT_EQ(indexOf("save app 0 1 = 290"), indexOf("save app 0 1")) << all();
    EXPECT_LT(indexOf("save app 4 0 = -1"), lines.size()) << "the next launch offers remove, not unlock" << all();
    EXPECT_EQ(indexOf("store: purchase"), lines.size()) << all();
}

}  // namespace
}  // namespace host
