#include "presentation/widgets/stored_pin_lock.h"

#include "presentation/widgets/pin_unlock_dialog.h"

namespace tovaka {

StoredPinLock::StoredPinLock(PinLockServices services, AuthService& auth, const AppIcons* icons)
    : services_(std::move(services)), auth_(auth), icons_(icons) {}

StoredPinLock::~StoredPinLock() = default;

PinLockNotifier& StoredPinLock::notifier() const {
    if (!notifier_) notifier_ = std::make_unique<PinLockNotifier>(services_);
    return *notifier_;
}

bool StoredPinLock::hasCode() const { return notifier().isLocked(); }

QCoro::Task<std::optional<QString>> StoredPinLock::ensureLoaded() { return notifier().ensureLoaded(); }

QCoro::Task<bool> StoredPinLock::showUnlockDialog(QWidget* parent) {
    return showPinUnlockDialog(parent, PinUnlockServices{notifier(), auth_, icons_});
}

}  // namespace tovaka
