#include "presentation/board/edit_gate.h"

#include "core/localization/app_localizations.h"
#include "presentation/board/board_screen_actions.h"
#include "presentation/board/help_bubble.h"
#include "presentation/board/pin_lock_gate.h"

namespace tovaka {

EditGate::EditGate(BoardScreenActions& screen, PinLockGate& pinLock, HelpBubble& helpBubble, Options options,
                   QObject* parent)
    : QObject(parent),
      screen_(screen),
      pinLock_(pinLock),
      helpBubble_(helpBubble),
      options_(options),
      locked_(options.initiallyLocked) {
    hold_.setStartValue(0.0);
    hold_.setEndValue(1.0);
    hold_.setDuration(static_cast<int>(options_.holdDuration.count()));
    connect(&hold_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const double next = value.toDouble();
        if (next == progress_) return;
        progress_ = next;
        emit progressChanged(progress_);
    });
    // finished comes only from a hold that ran to its end, never from stop().
    connect(&hold_, &QVariantAnimation::finished, this, [this] { onHoldCompleted(QPointer<EditGate>(this)); });
}

EditGate::~EditGate() { dismissHelpBubble(); }

bool EditGate::isHoldRunning() const { return hold_.state() == QAbstractAnimation::Running; }

void EditGate::handlePressStart() {
    if (options_.inspect) return;
    if (pinLock_.hasCode())
        handleCodeGateDown();
    else
        handleLongPressStart();
}

void EditGate::handlePressCancel() {
    if (options_.inspect || pinLock_.hasCode()) return;
    handleLongPressCancel();
}

void EditGate::handleTap() {
    if (options_.inspect) return;
    if (swallowNextTap_) {
        swallowNextTap_ = false;
        return;
    }
    if (locked_)
        tapWhileLocked(QPointer<EditGate>(this));
    else
        screen_.openEditor();
}

void EditGate::dismissHelpBubble() {
    // Moved out first: the action may run code that shows a new bubble.
    auto dismiss = std::move(helpBubbleDismiss_);
    helpBubbleDismiss_ = nullptr;
    if (dismiss) dismiss();
}

void EditGate::handleLongPressStart() {
    // A press that only closes the bubble must not also act on its release.
    swallowNextTap_ = isHelpBubbleShowing();
    dismissHelpBubble();
    resetHold();
    hold_.start();
}

void EditGate::handleLongPressCancel() {
    if (isHoldRunning()) resetHold();
}

void EditGate::handleCodeGateDown() {
    dismissHelpBubble();
    if (!locked_) return;
    swallowNextTap_ = true;
    gateUnlock(QPointer<EditGate>(this));
}

void EditGate::resetHold() {
    hold_.stop();
    if (progress_ == 0) return;
    progress_ = 0;
    emit progressChanged(progress_);
}

void EditGate::setLocked(bool locked) {
    if (locked_ == locked) return;
    locked_ = locked;
    emit lockedChanged(locked_);
}

void EditGate::showLockedHelp() {
    dismissHelpBubble();
    QWidget* anchor = screen_.editButton();
    if (!anchor) return;
    helpBubbleDismiss_ = helpBubble_.show(anchor, AppLocalizations::of(screen_.dialogParent()).editButtonLockedHelp());
}

QCoro::Task<> EditGate::onHoldCompleted(QPointer<EditGate> self) {
    if (!self || self->options_.inspect) co_return;
    // No haptic pulse: the desktop platforms have none.
    self->dismissHelpBubble();
    const bool wasLocked = self->locked_;
    auto loading = self->pinLock_.ensureLoaded();
    const std::optional<QString> code = co_await loading;
    if (!self) co_return;

    // The finger is still down: its release must not act a second time (open the editor again, or show
    // the help on a button just locked).
    self->swallowNextTap_ = true;
    if (!wasLocked || !code) {
        self->setLocked(!self->locked_);
        self->resetHold();
        if (wasLocked) self->screen_.openEditor();
        co_return;
    }
    // A code was set while the finger was down: the code decides.
    self->resetHold();
    auto unlocking = gateUnlock(self);
    co_await unlocking;
}

QCoro::Task<> EditGate::tapWhileLocked(QPointer<EditGate> self) {
    auto loading = self->pinLock_.ensureLoaded();
    const std::optional<QString> code = co_await loading;
    if (!self || !self->locked_) co_return;
    if (!code) {
        self->showLockedHelp();
        co_return;
    }
    auto unlocking = gateUnlock(self);
    co_await unlocking;
}

QCoro::Task<> EditGate::gateUnlock(QPointer<EditGate> self) {
    // One dialog at a time: a second finger-down or tap while it shows asks nothing more.
    if (!self || self->unlockDialogOpen_) co_return;
    self->unlockDialogOpen_ = true;
    auto dialog = self->pinLock_.showUnlockDialog(self->screen_.dialogParent());
    const bool unlocked = co_await dialog;
    if (!self) co_return;
    self->unlockDialogOpen_ = false;
    if (!unlocked) co_return;
    self->setLocked(false);
    self->screen_.openEditor();
}

}  // namespace tovaka
