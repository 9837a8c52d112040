#include "app/bridge/payment_poll.h"

#include "app/app_manager.h"
#include "kit/text_utils.h"

namespace {

// The payment's grant in the written save, exactly once. A payment already in the save was
// granted earlier; its save is written again, since the write that carried the grant may be
// the one that failed.
bool grantOnce(const Payment& payment, const PaymentGrant& grant) {
    AppManager* manager = AppManager::sharedAppManager();
    if (!manager || !grant) return false;
    SaveData& save = *manager->saveData;
    if (save.isPaymentGranted(payment.paymentId)) return manager->saveSaveData();
    save.addGrantedPayment(payment.paymentId);
    return grant(payment);
}

}  // namespace

bool isStoreProduct(const std::string& productId) {
    for (const std::string& id : AppManager::shopProductIds())
        if (vlutils::iequals(id, productId)) return true;
    return false;
}

bool pollStorePayment(const PaymentGrant& grant) {
    const Payment payment = getPayment();
    if (payment.paymentId == 0) return true;
    const bool toGrant = isStoreProduct(payment.productId) && payment.noGrant == 0;
    if (toGrant && !grantOnce(payment, grant)) return true;
    confirmPayment(payment.paymentId);
    return getPayment().paymentId != 0;
}
