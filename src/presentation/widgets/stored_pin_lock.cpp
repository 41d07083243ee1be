/*
 * Implements the lock gate over one `PinLockNotifier`, built from the services on the first call
 * that needs it and reused afterwards. Both dialog entries hand that notifier, with the session,
 * icons and account prover, to the unlock dialog functions.
 */
#include "presentation/widgets/stored_pin_lock.h"

namespace tovaka {

StoredPinLock::StoredPinLock(PinLockServices services, AuthService& auth, const AppIcons* icons,
                             AccountProver proveAccount)
    : services_(std::move(services)), auth_(auth), icons_(icons), proveAccount_(std::move(proveAccount)) {}

StoredPinLock::~StoredPinLock() = default;

PinLockNotifier& StoredPinLock::notifier() const {
    // `notifier()` is const but builds the notifier on demand through the mutable pointer, so even
    // `hasCode` triggers the first read.
    if (!notifier_) notifier_ = std::make_unique<PinLockNotifier>(services_);
    return *notifier_;
}

bool StoredPinLock::hasCode() const { return notifier().isLocked(); }

QCoro::Task<std::optional<QString>> StoredPinLock::ensureLoaded() { return notifier().ensureLoaded(); }

QCoro::Task<bool> StoredPinLock::showUnlockDialog(QWidget* parent) {
    return showPinUnlockDialog(parent, PinUnlockServices{notifier(), auth_, icons_, proveAccount_});
}

QCoro::Task<PinUnlockOutcome> StoredPinLock::askUnlock(QWidget* parent, bool offerNewCode) {
    // Only `askUnlock` passes `offerNewCode`; `showUnlockDialog` leaves that field at its default.
    return askPinUnlock(parent, PinUnlockServices{notifier(), auth_, icons_, proveAccount_, offerNewCode});
}

}  // namespace tovaka
