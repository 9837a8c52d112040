#pragma once
// The store's Java side, in process, for the screens' payment polls: it reports its pending
// payments in order until each is confirmed, and checks at every confirmation that the save on
// disk already holds what was granted. Plus a relaunch on the same save.

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "app/app_manager.h"
#include "app/save_data.h"
#include "platform/android/java_glue.h"
#include "platform/android/java_handlers.h"
#include "platform/engine/file_utils.h"
#include "tests/scenes/front_end_fixture.h"

namespace store_test {

using android::JavaArg;
using android::JavaCall;
using android::JavaHandlers;
using android::JavaValue;

inline constexpr const char* kJni = "com/velotan/util/JniMethods";

inline int rubiesOf(const SaveData& save) { return static_cast<int>(save.getAppData(SaveData::kWallet, 1)); }

// The save file of the current slot as the next launch reads it.
inline std::unique_ptr<SaveData> savedOnDisk() {
    AppManager* manager = AppManager::sharedAppManager();
    auto save = std::make_unique<SaveData>();
    const std::string text = manager->loadSaveDataIndex(manager->saveIndex);
    if (!text.empty()) save->replaceWith(text);
    return save;
}

struct Store {
    std::deque<std::string> pending;  // "id|text|product|noGrant|extra"
    std::vector<int32_t> confirmed;
    // What the save on disk held at each confirmation: its rubies, and whether it held the id.
    std::vector<int> rubiesSavedAtConfirm;
    std::vector<bool> idSavedAtConfirm;

    void install() {
        JavaHandlers::instance().set(kJni, "getPayment", "()Ljava/lang/String;", [this](const std::vector<JavaArg>&) {
            return JavaValue(pending.empty() ? std::string() : pending.front());
        });
        JavaHandlers::instance().set(kJni, "confirmPayment", "(I)V", [this](const std::vector<JavaArg>& args) {
            const int32_t id = std::get<int32_t>(args.at(0).value);
            const std::unique_ptr<SaveData> saved = savedOnDisk();
            rubiesSavedAtConfirm.push_back(rubiesOf(*saved));
            idSavedAtConfirm.push_back(saved->isPaymentGranted(id));
            confirmed.push_back(id);
            if (!pending.empty() && std::stoi(pending.front()) == id) pending.pop_front();
            return JavaValue();
        });
    }
};

inline std::string text(const JavaArg& arg) {
    const std::string* value = std::get_if<std::string>(&arg.value);
    return value ? *value : std::string();
}

// The calls of one Java method since the log was last cleared.
inline std::vector<JavaCall> callsOf(const char* method) {
    std::vector<JavaCall> found;
    for (const JavaCall& call : JavaHandlers::instance().calls())
        if (call.methodName == method) found.push_back(call);
    return found;
}

// The screen and label of each tracking event.
inline std::vector<std::string> trackerEvents() {
    std::vector<std::string> events;
    for (const JavaCall& call : callsOf("sendTrackerInfo"))
        events.push_back(text(call.args.at(0)) + " " + text(call.args.at(3)));
    return events;
}

class StoreTest : public front_end_test::FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        android::setBackend(android::JavaBackend::Handlers);
        JavaHandlers::instance().clear();
        store.install();
        manager->saveIndex = 0;
        manager->saveData->setAppData(SaveData::kWallet, 1, 30);
        ASSERT_TRUE(manager->saveSaveData());
    }
    void TearDown() override {
        JavaHandlers::instance().clear();
        android::setBackend(android::JavaBackend::Automatic);
        FrontEndTest::TearDown();
    }

    // The next launch on the same save: the save read back from disk, the run's memory gone.
    void relaunch() {
        manager->saveData = std::make_unique<SaveData>();
        ASSERT_TRUE(manager->loadSaveData());
        manager->offerHero = 0;
    }

    int rubies() const { return rubiesOf(*manager->saveData); }

    Store store;
};

}  // namespace store_test
