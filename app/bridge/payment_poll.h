#pragma once
// One step of the purchase road, shared by every screen that polls the store's payments.
//
// The screen calls it every 0.1 s while it polls. A pending payment for one of the store's
// products is granted through `grant` (unless its no-grant flag is set) and confirmed. A payment
// for a product the game does not sell is confirmed without a grant: left unconfirmed, the Java
// side would report it first for ever and every later, paid purchase would hide behind it.
// After a handled payment the store is asked once more; the answer is not handled in this step.
//
// A payment is granted once: its id goes into the manager's save together with the grant, and
// a payment whose id the save holds is confirmed without another grant (the store may report
// a payment again after its confirmation). It is confirmed only once the save holding the grant
// is written; until then it stays pending, so a later poll or the next launch finishes it.

#include <functional>

#include "app/bridge/platform_bridge.h"

// Adds the payment's product to the manager's save and writes the save; true when written.
using PaymentGrant = std::function<bool(const Payment&)>;

// True while the screen should keep polling: nothing was pending (the poll goes on until a
// payment arrives), the payment could not be saved yet, or another payment is waiting after
// the one handled.
bool pollStorePayment(const PaymentGrant& grant);

// One of the 13 store products, without regard to case.
bool isStoreProduct(const std::string& productId);
