#include "app/bridge/payment_poll.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "app/app_delegate.h"
#include "app/app_manager.h"
#include "app/save_data.h"
#include "platform/android/app_glue.h"
#include "platform/android/java_glue.h"
#include "platform/android/java_handlers.h"
#include "platform/engine/director.h"
#include "tests/app/app_manager_fixture.h"

namespace {

using android::JavaArg;
using android::JavaHandlers;
using android::JavaValue;

constexpr const char* kJni = "com/velotan/util/JniMethods";
constexpr int kRubiesPerGrant = 100;

// The Java side's store: reports its pending payments in order until each is confirmed.
struct Store {
    std::deque<std::string> pending;  // "id|text|product|noGrant|extra"
    std::vector<int32_t> confirmed;
    std::function<void()> onConfirm;  // runs before the store takes the confirmation in

    void install() {
        JavaHandlers::instance().set(kJni, "getPayment", "()Ljava/lang/String;", [this](const std::vector<JavaArg>&) {
            return JavaValue(pending.empty() ? std::string() : pending.front());
        });
        JavaHandlers::instance().set(kJni, "confirmPayment", "(I)V", [this](const std::vector<JavaArg>& args) {
            if (onConfirm) onConfirm();
            const int32_t id = std::get<int32_t>(args.at(0).value);
            confirmed.push_back(id);
            if (!pending.empty() && std::stoi(pending.front()) == id) pending.pop_front();
            return JavaValue();
        });
    }
};

int rubiesOf(const SaveData& save) { return static_cast<int>(save.getAppData(SaveData::kWallet, 1)); }

// What a screen's grant does with a ruby pack: rubies into the save, then the save written.
bool grantRubies(const Payment&) {
    AppManager* manager = AppManager::sharedAppManager();
    SaveData& save = *manager->saveData;
    save.setAppData(SaveData::kWallet, 1, static_cast<float>(rubiesOf(save) + kRubiesPerGrant));
    return manager->saveSaveData();
}

// The save file of slot 0 as the next launch reads it.
std::unique_ptr<SaveData> savedOnDisk(const std::string& writablePath) {
    std::string bytes = engine::FileUtils::getInstance()->getStringFromFile(writablePath + "vlsave0.sav");
    AppManager::decBytes(bytes.data(), bytes.size());
    auto save = std::make_unique<SaveData>();
    save->setData(bytes);
    return save;
}

struct PaymentPollTest : app_test::AppManagerTest {
    void SetUp() override {
        AppManagerTest::SetUp();
        manager->saveIndex = 0;
        manager->saveData = std::make_unique<SaveData>();
        manager->saveData->setAppData(SaveData::kWallet, 1, 30);
        android::setBackend(android::JavaBackend::Handlers);
        JavaHandlers::instance().clear();
        store.install();
    }
    void TearDown() override {
        JavaHandlers::instance().clear();
        android::setBackend(android::JavaBackend::Automatic);
        AppManagerTest::TearDown();
    }
    bool poll() {
        return pollStorePayment([this](const Payment& p) {
            granted.push_back(p.productId);
            return grantRubies(p);
        });
    }
    int rubies() const { return rubiesOf(*manager->saveData); }
    Store store;
    std::vector<std::string> granted;
};

TEST_F(PaymentPollTest, NothingPendingKeepsPollingAndTouchesNothing) {
    EXPECT_TRUE(poll());
    EXPECT_TRUE(granted.empty());
    EXPECT_TRUE(store.confirmed.empty());
}

TEST_F(PaymentPollTest, AKnownProductIsGrantedSavedWithItsIdThenConfirmed) {
    store.pending = {"7|t|TD_SHOP_RUBY_2|0|0"};
    EXPECT_FALSE(poll());
    EXPECT_EQ(granted, (std::vector<std::string>{"TD_SHOP_RUBY_2"}));
    EXPECT_EQ(store.confirmed, (std::vector<int32_t>{7}));
    const std::unique_ptr<SaveData> saved = savedOnDisk(writable.path());
    EXPECT_EQ(rubiesOf(*saved), 130);
    EXPECT_EQ(saved->getGrantedPayments(), (std::vector<int32_t>{7}));
}

TEST_F(PaymentPollTest, ANoGrantPaymentIsConfirmedWithoutAGrant) {
    store.pending = {"5|a|td_shop_ruby_2|1|7"};
    EXPECT_FALSE(poll());
    EXPECT_TRUE(granted.empty());
    EXPECT_EQ(store.confirmed, (std::vector<int32_t>{5}));
}

TEST_F(PaymentPollTest, AnUnknownProductIsConfirmedSoItCannotHideLaterPurchases) {
    store.pending = {"3|x|td_old_offer|0|0", "4|x|td_big_chance|0|0"};
    EXPECT_TRUE(poll());  // the next one waits for the next poll
    EXPECT_TRUE(granted.empty());
    EXPECT_FALSE(poll());
    EXPECT_EQ(granted, (std::vector<std::string>{"td_big_chance"}));
    EXPECT_EQ(store.confirmed, (std::vector<int32_t>{3, 4}));
}

TEST_F(PaymentPollTest, APaymentReportedAgainAfterItsConfirmationIsConfirmedWithoutASecondGrant) {
    // The store takes the confirmation in one report late: payment 7 comes once more, then 8.
    store.pending = {"7|t|td_shop_ruby_2|0|0", "7|t|td_shop_ruby_2|0|0", "8|t|td_shop_ruby_1|0|0"};
    EXPECT_TRUE(poll());
    EXPECT_TRUE(poll());
    EXPECT_FALSE(poll());
    EXPECT_EQ(granted, (std::vector<std::string>{"td_shop_ruby_2", "td_shop_ruby_1"}));
    EXPECT_EQ(store.confirmed, (std::vector<int32_t>{7, 7, 8}));
    EXPECT_EQ(rubies(), 230);
    EXPECT_EQ(rubiesOf(*savedOnDisk(writable.path())), 230);
}

TEST_F(PaymentPollTest, APaymentWhoseSaveFailsStaysPendingUntilASaveHoldsIt) {
    // A directory where the save file goes: every write of it fails.
    const std::filesystem::path saveFile = writable.path() + "vlsave0.sav";
    std::filesystem::create_directory(saveFile);
    store.pending = {"7|t|td_shop_ruby_2|0|0"};
    EXPECT_TRUE(poll());
    EXPECT_TRUE(poll());
    EXPECT_TRUE(store.confirmed.empty());
    EXPECT_EQ(granted.size(), 1u);
    EXPECT_EQ(rubies(), 130);

    std::filesystem::remove(saveFile);
    EXPECT_FALSE(poll());
    EXPECT_EQ(store.confirmed, (std::vector<int32_t>{7}));
    EXPECT_EQ(granted.size(), 1u);
    const std::unique_ptr<SaveData> saved = savedOnDisk(writable.path());
    EXPECT_EQ(rubiesOf(*saved), 130);
    EXPECT_TRUE(saved->isPaymentGranted(7));
}

TEST_F(PaymentPollTest, TheStoreKnowsItsThirteenProducts) {
    for (const char* id : {"td_shop_ruby_1", "TD_SHOP_RUBY_6", "td_shop_package_1", "td_shop_package_6",
                           "td_big_chance"})
        EXPECT_TRUE(isStoreProduct(id)) << id;
    for (const char* id : {"", "td_shop_ruby_7", "td_shop_ruby", "td_big_chance "})
        EXPECT_FALSE(isStoreProduct(id)) << id;
}

// --- across launches, each in a process of its own ---------------------------------------------

// What the phone does at each start; true when the start-up finished.
bool launch() {
    android::loadLibrary();
    android::surfaceCreated(1280, 720);
    engine::Director::getInstance()->mainLoop(1.0f / 60.0f);
    return g_bAppInitEnd && AppManager::sharedAppManager();
}

// Each launch runs in a process of its own, which death tests make by running the test again
// from its start, with a fixture and a temp directory of its own: the launches share the first
// process's writable directory through the environment.
struct PaymentPollLaunchTest : app_test::AppDirsTest {
    static constexpr const char* kSharedDirVariable = "GRENDMOOR_PAYMENT_POLL_WRITABLE";
    void SetUp() override {
        AppDirsTest::SetUp();
        if (const char* inherited = std::getenv(kSharedDirVariable)) {
            writablePath = inherited;
        } else {
            writablePath = writable.path();
            ::setenv(kSharedDirVariable, writablePath.c_str(), 1);
            ownsVariable = true;
        }
        engine::FileUtils::getInstance()->setWritablePath(writablePath);
    }
    void TearDown() override {
        if (ownsVariable) ::unsetenv(kSharedDirVariable);
        AppDirsTest::TearDown();
    }
    std::string writablePath;
    bool ownsVariable = false;
};

TEST_F(PaymentPollLaunchTest, AnAppKilledBetweenTheGrantAndTheConfirmationGrantsOnceAtTheNextLaunch) {
    const std::string dir = writablePath;
    // First run: the grant is saved, then the app dies as it confirms.
    APP_EXPECT_IN_FRESH_PROCESS(([dir](app_test::Checks& checks) {
        Store store;
        store.install();
        if (!launch()) return checks.expect(false, "launched");
        store.pending = {"7|t|td_shop_ruby_2|0|0"};
        store.onConfirm = [&] {
            const std::unique_ptr<SaveData> saved = savedOnDisk(dir);
            checks.expect(rubiesOf(*saved) == 130 && saved->isPaymentGranted(7), "the grant is saved first " + std::to_string(rubiesOf(*saved)) + " " + dir);
            checks.finish();
        };
        pollStorePayment(grantRubies);
        checks.expect(false, "the payment is confirmed");
    }));
    // Second run: the store still reports the payment.
    APP_EXPECT_IN_FRESH_PROCESS(([dir](app_test::Checks& checks) {
        Store store;
        store.install();
        if (!launch()) return checks.expect(false, "launched");
        checks.expect(rubiesOf(*AppManager::sharedAppManager()->saveData) == 130, "the first run's save is read");
        store.pending = {"7|t|td_shop_ruby_2|0|0"};
        int grants = 0;
        checks.expect(!pollStorePayment([&](const Payment& p) { return ++grants, grantRubies(p); }),
                      "nothing pending after the poll");
        checks.expect(grants == 0, "no second grant");
        checks.expect(store.confirmed == std::vector<int32_t>{7}, "confirmed");
        checks.expect(rubiesOf(*AppManager::sharedAppManager()->saveData) == 130, "130 rubies in play");
        checks.expect(rubiesOf(*savedOnDisk(dir)) == 130, "130 rubies saved");
    }));
}

}  // namespace
