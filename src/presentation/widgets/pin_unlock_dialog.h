#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

#include "data/services/auth_session.h"
#include "presentation/widgets/pin_dialog_frame.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace tovaka {

class AppIcons;
class AuthService;
class PinLockNotifier;
class PinPad;
class PrimaryButton;

// (e-mail, password) → the account they belong to, checked by the backend without signing it in on this device.
using AccountProver = std::function<QCoro::Task<AuthSession>(QString email, QString password)>;

struct PinUnlockServices {
    PinLockNotifier& lock;
    AuthService& auth;
    const AppIcons* icons;
    // Lets the account that set the code recover it on a device signed in to another account. Without it only the
    // device's own account can be given there.
    AccountProver proveAccount = {};
    // Whether the confirmed view offers "Change code" (not when the code is asked for in order to remove it).
    bool offerNewCode = true;
};

enum class PinUnlockOutcome {
    dismissed,
    unlocked,
    // Unlocked after a recovery in which a new code was chosen and stored.
    newCode,
};

// Asks for the lock code. The keypad view takes the code ("Wrong code — try again" otherwise; after too many wrong
// codes the keys wait). "Forgot the code?" opens the recovery form: signing in again to the account that set the
// code shows the confirmed view, where "Unlock" opens the lock and "Change code" sets a new code first.
//
// On a device signed in to another account than the one that set the code, that account's owner types its own
// address: the backend checks it with the password, and the device stays signed in as it was.
class PinUnlockDialog : public PinDialogFrame {
    Q_OBJECT
public:
    enum class View { pinEntry, recovery, confirmed };

    PinUnlockDialog(QWidget* context, PinUnlockServices services);

    View view() const { return view_; }
    // The keypad of the keypad view; null in the other views.
    PinPad* pad() const { return pad_; }

signals:
    // A new code was stored from the confirmed view; the dialog then ends unlocked.
    void codeReplaced();

private:
    void showPinEntry();
    void showRecovery();
    void showConfirmed();
    // Replaces the view under the title; later answers for the old view are dropped.
    QWidget* startView(View view, const QString& title);
    void refreshWait();
    void setFormBusy(bool busy);
    void setFormError(const std::optional<QString>& text);

    static QCoro::Task<void> onPinEntered(QPointer<PinUnlockDialog> self, QString code);
    static QCoro::Task<void> submit(QPointer<PinUnlockDialog> self);
    static QCoro::Task<void> changeCode(QPointer<PinUnlockDialog> self);

    PinUnlockServices services_;
    QPointer<QWidget> context_;
    View view_ = View::pinEntry;
    quint64 viewGeneration_ = 0;
    QLabel* title_;
    QWidget* body_ = nullptr;
    PinPad* pad_ = nullptr;
    QLabel* wait_ = nullptr;
    QTimer* waitTimer_;
    QLineEdit* email_ = nullptr;
    QLineEdit* password_ = nullptr;
    QLabel* formError_ = nullptr;
    QPushButton* back_ = nullptr;
    PrimaryButton* signIn_ = nullptr;
    bool busy_ = false;
};

// Opens the dialog over `context`'s window: true once it ends unlocked (the right code, or a new sign-in), false
// when it is dismissed (a tap outside, back) or the window goes. The caller makes sure first that a lock is set.
QCoro::Task<bool> showPinUnlockDialog(QWidget* context, PinUnlockServices services);
// The same, telling also whether a new code was chosen on the way.
QCoro::Task<PinUnlockOutcome> askPinUnlock(QWidget* context, PinUnlockServices services);

}  // namespace tovaka
