/*
 * Launches the host with short scripts and checks how payments carry over from one launch to the
 * next. The launches in a test share one store file, so what one of them pays shows up in the
 * pending count and next id that the following one reports at its start. The exit code tells how a
 * run ended: 0 for a finished script, the killed code after a kill, 2 for a refused option or
 * script. The last test checks the path rule behind one refusal directly, without a launch.
 */
#include <string>

#include "host/host_run.h"
#include "host/phone.h"
#include "tests/host/host_launch.h"

namespace host {
namespace {

using StoreLaunchTest = host_launch::HostLaunchTest;

TEST_F(StoreLaunchTest, APaymentOutlivesAKilledAppAndIdsNeverRepeatAcrossLaunches) {
    // The kill comes straight after the payment, so payment 1 survives only if it was written as
    // it was made.
    ASSERT_EQ(launch("wait 0.2\npay td_shop_ruby_2\nkill\n"), kKilledExitCode) << errors;
    EXPECT_TRUE(saw("store: 0 pending, next payment 1")) << all();
    EXPECT_TRUE(saw("store: paid td_shop_ruby_2 (payment 1)")) << all();

    ASSERT_EQ(launch("wait 0.2\npay td_shop_ruby_3\n"), 0) << errors;
    EXPECT_TRUE(saw("store: 1 pending, next payment 2")) << all();
    EXPECT_TRUE(saw("store: pending 1 td_shop_ruby_2")) << all();
    EXPECT_TRUE(saw("store: paid td_shop_ruby_3 (payment 2)")) << all();

    // The cancel empties the store before the kill; the last launch finds 0 pending but still goes
    // on at 3.
    ASSERT_EQ(launch("wait 0.2\npay cancel\nkill\n"), kKilledExitCode) << errors;
    EXPECT_TRUE(saw("store: 2 pending, next payment 3")) << all();

    ASSERT_EQ(launch("wait 0.2\npay td_big_chance\n"), 0) << errors;
    EXPECT_TRUE(saw("store: 0 pending, next payment 3")) << all();
    EXPECT_TRUE(saw("store: paid td_big_chance (payment 3)")) << all();
}

TEST_F(StoreLaunchTest, ADamagedStoreFileIsReadAsEmptyAndTheRunGoesOn) {
    // The last line is cut off, yet its 7 is readable and above next 6, so ids go on at 8. Payment
    // 5 is lost with the damage.
    phoneStore.write("store.txt", "grendmoor store 1\nnext 6\n5 td_shop_ruby_2\n7 td_sh");
    ASSERT_EQ(launch("wait 0.2\npay td_shop_ruby_1\n"), 0) << errors;
    EXPECT_TRUE(saw("store: " + store() + " is damaged; read as an empty store")) << all();
    EXPECT_TRUE(saw("store: 0 pending, next payment 8")) << all();
    EXPECT_TRUE(saw("store: paid td_shop_ruby_1 (payment 8)")) << all();
}

TEST_F(StoreLaunchTest, AStoreInsideTheWritableDirectoryOrAProductThatIsNotAWordIsRefused) {
    // The directory "sub" in the path shows that any depth below the writable directory is
    // refused, not just its top level.
    EXPECT_EQ(launch("wait 0.1\n", [&](HostOptions& o) { o.storePath = writable.path() + "sub/store.txt"; }), 2);
    EXPECT_NE(errors.find("inside the app's writable directory"), std::string::npos) << errors;
    EXPECT_EQ(launch("pay ../../etc/passwd\n"), 2);
    EXPECT_NE(errors.find("script line 1"), std::string::npos) << errors;
}

// Paths are compared by whole parts after ".." is resolved, and a closing slash on the directory
// makes no difference. "/tmp/phonex" merely begins with the same letters as "/tmp/phone", so it is
// outside.
TEST(StoreOptionTest, TheStoreIsInsideTheWritableDirectoryOnlyUnderIt) {
    const struct {
        const char* path;
        const char* dir;
        bool inside;
    } cases[] = {
        {"/tmp/phone/store.txt", "/tmp/phone/", true},
        {"/tmp/phone/a/../store.txt", "/tmp/phone", true},
        {"/tmp/phone-store.txt", "/tmp/phone/", false},
        {"/tmp/phonex/store.txt", "/tmp/phone", false},
        {"/tmp/phone/../store.txt", "/tmp/phone/", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isInsideDirectory(c.path, c.dir), c.inside) << c.path << " in " << c.dir;
}

}  // namespace
}  // namespace host
