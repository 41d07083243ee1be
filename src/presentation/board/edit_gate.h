#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantAnimation>
#include <chrono>
#include <functional>

namespace tovaka {

class BoardScreenActions;
class HelpBubble;
class PinLockGate;

// The guard of the reading line's edit button, for one visit to one board. While locked, a tap only explains
// how to unlock. Without a lock code a press held for the whole hold duration unlocks (and opens the editor)
// or locks again; with a code the code dialog opens on finger-down. The board screen feeds it the button's
// three events and draws `progress` and `isLocked` on the button.
class EditGate : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kHoldDuration{2200};

    struct Options {
        // The home lock when the visit starts.
        bool initiallyLocked = true;
        // Inspect mode: the gate does nothing.
        bool inspect = false;
        std::chrono::milliseconds holdDuration = kHoldDuration;
    };

    // The collaborators must outlive the gate (the screen owns it).
    EditGate(BoardScreenActions& screen, PinLockGate& pinLock, HelpBubble& helpBubble, Options options,
             QObject* parent = nullptr);
    // Dismisses a help bubble that is showing.
    ~EditGate() override;

    bool isLocked() const { return locked_; }
    // Progress of the press and hold, 0 to 1.
    double progress() const { return progress_; }
    bool isHoldRunning() const;
    bool isHelpBubbleShowing() const { return static_cast<bool>(helpBubbleDismiss_); }
    bool swallowsNextTap() const { return swallowNextTap_; }

    // The edit button's events. Finger-down and cancel follow whether a lock code is set at the moment of
    // the event: press and hold without one, the code dialog with one (and no cancel handling).
    void handlePressStart();
    void handlePressCancel();
    // Finger up (reported before its cancel).
    void handleTap();

    // Dismisses a help bubble that is showing.
    void dismissHelpBubble();

signals:
    void lockedChanged(bool locked);
    void progressChanged(double progress);

private:
    void handleLongPressStart();
    void handleLongPressCancel();
    void handleCodeGateDown();
    void resetHold();
    void setLocked(bool locked);
    void showLockedHelp();

    static QCoro::Task<> onHoldCompleted(QPointer<EditGate> self);
    static QCoro::Task<> tapWhileLocked(QPointer<EditGate> self);
    static QCoro::Task<> gateUnlock(QPointer<EditGate> self);

    BoardScreenActions& screen_;
    PinLockGate& pinLock_;
    HelpBubble& helpBubble_;
    Options options_;
    QVariantAnimation hold_;
    bool locked_;
    double progress_ = 0;
    bool swallowNextTap_ = false;
    bool unlockDialogOpen_ = false;
    std::function<void()> helpBubbleDismiss_;
};

}  // namespace tovaka
