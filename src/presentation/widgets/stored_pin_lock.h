#pragma once

#include <memory>

#include "data/providers/pin_lock_provider.h"
#include "presentation/board/pin_lock_gate.h"
#include "presentation/widgets/pin_unlock_dialog.h"

namespace tovaka {

class AppIcons;
class AuthService;

// The lock code of the settings behind the edit gates: the stored code, asked for by the unlock dialog. The store
// is read when the lock is first asked about, and kept for the program's life.
class StoredPinLock : public PinLockGate {
public:
    // The services, the session and the icons must outlive the lock. `proveAccount` lets the account that set the
    // code recover it on a device signed in to another account.
    StoredPinLock(PinLockServices services, AuthService& auth, const AppIcons* icons, AccountProver proveAccount = {});
    ~StoredPinLock() override;

    // Also true while the stored code cannot be read: then only signing in again opens the lock.
    bool hasCode() const override;
    // The code; an empty text for a lock whose code cannot be read; none without a lock.
    QCoro::Task<std::optional<QString>> ensureLoaded() override;
    QCoro::Task<bool> showUnlockDialog(QWidget* parent) override;
    // The unlock dialog, telling also whether a new code was chosen in it; `offerNewCode` false leaves out
    // "Change code" after a recovery.
    QCoro::Task<PinUnlockOutcome> askUnlock(QWidget* parent, bool offerNewCode);

    PinLockNotifier& notifier() const;

private:
    PinLockServices services_;
    AuthService& auth_;
    const AppIcons* icons_;
    AccountProver proveAccount_;
    mutable std::unique_ptr<PinLockNotifier> notifier_;
};

}  // namespace tovaka
