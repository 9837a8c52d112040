/*
 * Checks a purchase store kept in a small text file: a header, the next payment id, then one line
 * for each pending payment. Most tests change a store by paying, confirming or cancelling, then
 * open the same file with a fresh store to see what a later run would find. Ids only rise, and an
 * id once used is not given out again, even after a cancel or when the file is damaged. The last
 * test goes through the app's bridge calls instead, with the store opened by the Java side.
 */
#include "host/simulated_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/bridge/platform_bridge.h"
#include "host/phone.h"
#include "host/simulated_java.h"
#include "tests/platform/engine/file_fixtures.h"

namespace host {
namespace {

// The ids in the store's own order, so the comparisons check the order as well as the content.
std::vector<int32_t> idsOf(const SimulatedStore& store) {
    std::vector<int32_t> ids;
    for (const StorePayment& payment : store.pending()) ids.push_back(payment.id);
    return ids;
}

TEST(SimulatedStoreTest, AStoreKeptInAFileGoesOnWhereTheLastRunLeftIt) {
    engine_test::TempDir dir;
    const std::string path = dir.path() + "store.txt";
    {
        SimulatedStore store;
        ASSERT_TRUE(store.open(path));
        EXPECT_TRUE(store.pending().empty());
        EXPECT_EQ(store.pay("td_shop_ruby_2"), 1);
        EXPECT_EQ(store.pay("td_big_chance"), 2);
        EXPECT_EQ(store.pay("td_shop_ruby_3"), 3);
        std::string product;
        EXPECT_TRUE(store.confirm(2, &product));
        EXPECT_EQ(product, "td_big_chance");
        EXPECT_FALSE(store.confirm(2)) << "confirmed already";
        EXPECT_TRUE(store.lastWriteOk());
    }
    // The side file used for writing must not be left behind. Of the payments 1 to 3 only the
    // confirmed 2 is gone, and next stays at 4.
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    EXPECT_EQ(dir.read("store.txt"), "grendmoor store 1\nnext 4\n1 td_shop_ruby_2\n3 td_shop_ruby_3\n");

    SimulatedStore again;
    ASSERT_TRUE(again.open(path));
    EXPECT_EQ(idsOf(again), (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(again.pending().front().productId, "td_shop_ruby_2");
    // The cancel drops the pending 1 and 3 but leaves the next id alone, so the payment after it
    // gets 4, not 1.
    again.cancel();
    EXPECT_EQ(again.pay("td_shop_ruby_1"), 4) << "a cancel keeps the ids used";

    // The store above is still alive here, so its cancel and its payment must have reached the
    // file when they were made, not when it is destroyed.
    SimulatedStore third;
    ASSERT_TRUE(third.open(path));
    EXPECT_EQ(idsOf(third), (std::vector<int32_t>{4}));
    EXPECT_EQ(third.nextId(), 5);
}

// The next id is the larger of the file's "next" and one past the highest id that can still be
// read, or 1 when neither is there. In the cut-off case next says 9 but the broken last line still
// shows 13, so the store goes on at 14; an id too big for int32 is ignored and next 5 stands.
TEST(SimulatedStoreTest, ADamagedFileReadsAsAnEmptyStoreWhoseIdsGoOnAfterEveryIdStillReadable) {
    const struct {
        const char* what;
        std::string text;
        long long next;
    } cases[] = {
        {"empty", "", 1},
        {"another file", "hello\n", 1},
        {"no header", "next 4\n1 a\n", 4},
        {"no next", "grendmoor store 1\n2 a\n7 b\n", 8},
        {"a payment not below next", "grendmoor store 1\nnext 3\n5 a\n", 6},
        {"an id repeated", "grendmoor store 1\nnext 9\n4 a\n4 b\n", 9},
        {"a cut-off line", "grendmoor store 1\nnext 9\n12 td_shop\n13", 14},
        {"a product that is not a word", "grendmoor store 1\nnext 3\n2 a/../b\n", 3},
        {"binary", std::string("grendmoor store 1\nnext \xff\x00 7\n", 28), 1},
        {"an id past int32", "grendmoor store 1\nnext 5\n99999999999 a\n", 5},
        {"two nexts", "grendmoor store 1\nnext 5\nnext 2\n", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine_test::TempDir dir;
        const std::string path = dir.write("store.txt", c.text);
        SimulatedStore store;
        // False reports the damage only; the store is usable all the same, as the payment below
        // shows.
        EXPECT_FALSE(store.open(path));
        EXPECT_TRUE(store.pending().empty());
        EXPECT_EQ(store.nextId(), c.next);
        EXPECT_EQ(store.pay("td_shop_ruby_1"), c.next);
        SimulatedStore reread;
        EXPECT_TRUE(reread.open(path)) << "the next write leaves a sound file";
        EXPECT_EQ(reread.pending().size(), 1u);
    }
}

// 2147483647 is the largest int32 and can be given out once. After it pay returns 0, which is no
// payment's id. Confirming the payment frees nothing, and the reopened file still refuses, so the
// used-up state is kept on disk.
TEST(SimulatedStoreTest, UsedUpIdsRefuseAPaymentRatherThanRepeatOne) {
    engine_test::TempDir dir;
    const std::string path = dir.write("store.txt", "grendmoor store 1\nnext 2147483647\n");
    SimulatedStore store;
    ASSERT_TRUE(store.open(path));
    EXPECT_EQ(store.pay("a"), 2147483647);
    EXPECT_EQ(store.pay("b"), 0);
    EXPECT_TRUE(store.confirm(2147483647));
    SimulatedStore reread;
    ASSERT_TRUE(reread.open(path));
    EXPECT_EQ(reread.pay("c"), 0);
}

TEST(SimulatedStoreTest, ThePurchaseAndConfirmationCallsAreReported) {
    std::vector<std::string> lines;
    setReportSink([&](const std::string& line) { lines.push_back(line.substr(line.find(']') + 2)); });
    engine_test::TempDir dir;
    {
        SimulatedJava java;
        java.install({});
        ASSERT_TRUE(java.openStore(dir.path() + "store.txt"));
        // This only reports the app's wish to buy; the pending payment comes from the Java side's
        // pay, as if the user had accepted the dialog.
        purchase("", "td_shop_ruby_2", 1100);
        ASSERT_EQ(java.pay("td_shop_ruby_2"), 1);
        const Payment payment = getPayment();
        EXPECT_EQ(payment.paymentId, 1);
        EXPECT_EQ(payment.productId, "td_shop_ruby_2");
        confirmPayment(1);
        // The second confirmation finds nothing pending: it is reported as such, and getPayment
        // then answers with id 0.
        confirmPayment(1);
        EXPECT_EQ(getPayment().paymentId, 0);
        SimulatedJava::uninstall();
    }
    setReportSink(nullptr);
    EXPECT_EQ(lines, (std::vector<std::string>{"store: purchase td_shop_ruby_2 price 1100",
                                               "store: confirmPayment 1 td_shop_ruby_2",
                                               "store: confirmPayment 1 (not pending)"}));
    SimulatedStore reread;
    ASSERT_TRUE(reread.open(dir.path() + "store.txt"));
    EXPECT_TRUE(reread.pending().empty()) << "the confirmation reached the file";
}

}  // namespace
}  // namespace host
