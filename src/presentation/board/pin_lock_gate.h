#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

class QWidget;

namespace tovaka {

// The lock code of the settings, as the edit gate sees it.
class PinLockGate {
public:
    virtual ~PinLockGate() = default;

    // Whether a code is set, as last known (chooses press-and-hold or the code dialog).
    virtual bool hasCode() const = 0;
    // Waits until the stored code has been loaded; none when no lock is set, an empty text when a lock is set whose
    // code cannot be read (only signing in again opens it).
    virtual QCoro::Task<std::optional<QString>> ensureLoaded() = 0;
    // The lock-code dialog over `parent`: true for the right code, false when dismissed.
    virtual QCoro::Task<bool> showUnlockDialog(QWidget* parent) = 0;
};

// No lock code is ever set.
class NoPinLock : public PinLockGate {
public:
    bool hasCode() const override { return false; }
    QCoro::Task<std::optional<QString>> ensureLoaded() override { co_return std::nullopt; }
    QCoro::Task<bool> showUnlockDialog(QWidget*) override { co_return false; }
};

}  // namespace tovaka
