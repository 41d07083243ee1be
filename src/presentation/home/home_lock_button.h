#pragma once

#include <QAbstractButton>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QVariantAnimation>
#include <chrono>
#include <functional>

namespace tovaka {

class AnalyticsService;
class AppIcons;
class HelpBubble;
class HomeLockState;
class HomeUiState;
class PinLockGate;

struct HomeLockButtonServices {
    HomeLockState& lock;
    HomeUiState& ui;
    PinLockGate& pinLock;
    HelpBubble& helpBubble;
    AnalyticsService* analytics = nullptr;  // optional
    const AppIcons* icons = nullptr;        // optional: without it the button shows its label only
    // How long the locked button has to be held without a lock code; tests shorten it.
    std::chrono::milliseconds holdDuration{2200};
};

// The edit lock in the home app bar. Locked, a press and hold for the whole hold duration unlocks (or the lock
// code, when one is set); a short tap only explains how. Unlocked, a tap locks again. The home starts locked at
// every program start (the lock state's initial value).
class HomeLockButton : public QAbstractButton {
    Q_OBJECT
public:
    // The services must outlive the button.
    explicit HomeLockButton(HomeLockButtonServices services, QWidget* parent = nullptr);
    // Closes a help bubble it showed.
    ~HomeLockButton() override;

    // The rising fill of a running hold, 0 to 1.
    double progress() const { return progress_; }
    bool isHoldRunning() const;
    bool isHelpBubbleShowing() const { return static_cast<bool>(helpDismiss_); }

    // The pointer events, also for tests: finger down, finger up over the button, and a press that ended
    // elsewhere.
    void handlePress();
    void handleRelease();
    void handleCancel();

    QSize sizeHint() const override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void toggle();
    void resetHold();
    void showHelp();
    void dismissHelp();
    void refresh();

    static QCoro::Task<> onHoldCompleted(QPointer<HomeLockButton> self);
    static QCoro::Task<> gateUnlock(QPointer<HomeLockButton> self, bool consumeNextRelease);

    HomeLockButtonServices services_;
    QVariantAnimation hold_;
    double progress_ = 0;
    std::function<void()> helpDismiss_;
    bool pressClosedHelp_ = false;
    bool ignoreNextRelease_ = false;
    bool unlockDialogOpen_ = false;
};

}  // namespace tovaka
