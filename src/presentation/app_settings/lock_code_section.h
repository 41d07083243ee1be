#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "presentation/app_settings/settings_controls.h"
#include "presentation/widgets/pin_unlock_dialog.h"

class QLabel;
class QPushButton;

namespace tovaka {

class PinLockNotifier;

struct LockCodeServices {
    PinLockNotifier& lock;
    // Asks for the code set now (the unlock dialog over the widget): unlocked once it was given, or the account that
    // set it signed in again; newCode when a new code was chosen in a recovery there. `offerNewCode` false leaves
    // the choice of a new code out of the recovery.
    std::function<QCoro::Task<PinUnlockOutcome>(QWidget* over, bool offerNewCode)> askCurrentCode;
    SettingsControlServices controls;
};

// Sets, changes and removes the lock code that guards editing. While a code is set, changing or removing it
// first asks for that code: the settings can be reached without it (a long press on the home screen's lock
// corner), and the code must not be replaced by whoever holds the device.
class LockCodeSection : public QWidget {
    Q_OBJECT
public:
    explicit LockCodeSection(LockCodeServices services, QWidget* parent = nullptr);

    QPushButton* setButton() const { return set_; }
    QPushButton* changeButton() const { return change_; }
    QPushButton* removeButton() const { return remove_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void retranslate();
    static QCoro::Task<void> setOrChange(QPointer<LockCodeSection> self);
    static QCoro::Task<void> removeCode(QPointer<LockCodeSection> self);
    // Unlocked when no code is set, or the current one was given.
    static QCoro::Task<PinUnlockOutcome> currentCodeGiven(QPointer<LockCodeSection> self, bool offerNewCode);

    LockCodeServices services_;
    SettingsHeading* heading_;
    QPushButton* set_;
    QWidget* codeBox_;
    QLabel* dots_;
    QPushButton* change_;
    QPushButton* remove_;
    bool working_ = false;
};

}  // namespace tovaka
