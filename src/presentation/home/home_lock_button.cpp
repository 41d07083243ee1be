/*
 * Implements the home app bar's edit lock as a press-and-hold button. On the locked button a press
 * either opens the lock-code dialog, when a code is set, or starts a QVariantAnimation whose value
 * fills the button from the bottom. The animation's finished signal, reached only when a hold runs
 * to its end, loads the code and unlocks. A release before that clears the fill and shows a help
 * bubble, unless the same press closed one; on the unlocked button a release locks again. The
 * coroutines take a QPointer to the button and check it after every await, since the button may be
 * gone by then.
 */
#include "presentation/home/home_lock_button.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

#include "core/localization/app_localizations.h"
#include "core/theme/app_palette_context.h"
#include "data/providers/home_lock_state.h"
#include "data/providers/home_ui_state.h"
#include "data/services/analytics_service.h"
#include "presentation/board/help_bubble.h"
#include "presentation/board/pin_lock_gate.h"
#include "presentation/widgets/app_icons.h"

namespace tovaka {

namespace {
constexpr int kIconSize = 20;
// Padding on every side and also the gap between icon and label; sizeHint and paintEvent both use
// it, so the painted layout fits the size hint.
constexpr int kPadding = 8;
// Of 255: the fill of a running hold.
constexpr int kFillAlpha = 40;
}  // namespace

HomeLockButton::HomeLockButton(HomeLockButtonServices services, QWidget* parent)
    : QAbstractButton(parent), services_(services) {
    setObjectName(QStringLiteral("home-lock-button"));
    setCursor(Qt::PointingHandCursor);
    hold_.setStartValue(0.0);
    hold_.setEndValue(1.0);
    // The full duration; handlePress sets it again for each hold from the fraction still to go.
    hold_.setDuration(static_cast<int>(services_.holdDuration.count()));
    // progress_ is what paintEvent draws; each animation step stores it and repaints.
    connect(&hold_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        progress_ = value.toDouble();
        update();
    });
    // finished comes only from a hold that ran to its end, never from stop().
    connect(&hold_, &QVariantAnimation::finished, this, [this] { onHoldCompleted(QPointer<HomeLockButton>(this)); });
    // The label and icon follow the lock wherever it is changed; the call below sets them once for
    // the starting state.
    connect(&services_.lock, &HomeLockState::changed, this, [this] { refresh(); });
    refresh();
}

HomeLockButton::~HomeLockButton() { dismissHelp(); }

bool HomeLockButton::isHoldRunning() const { return hold_.state() == QAbstractAnimation::Running; }

void HomeLockButton::handlePress() {
    // A press while the bubble is up closes it and remembers that, so the release of the same
    // press does not open it again at once.
    if (helpDismiss_) {
        pressClosedHelp_ = true;
        dismissHelp();
    } else {
        pressClosedHelp_ = false;
    }
    // Unlocked, the press does nothing; the tap acts on release.
    if (!services_.lock.isLocked()) return;
    if (services_.pinLock.hasCode()) {
        // With a code the dialog decides instead of a hold: no hold starts, so the release of this
        // press finds none running and is ignored.
        gateUnlock(QPointer<HomeLockButton>(this), false);
        return;
    }
    // Clears a flag left by an earlier hold that ended without its release being consumed.
    ignoreNextRelease_ = false;
    // From where a hold left off: the fill does not jump back under the finger.
    hold_.setStartValue(progress_);
    // The remaining share of the duration: with 2200 ms and progress 0.25 the hold runs 1650 ms;
    // from 0 it runs the full 2200 ms.
    hold_.setDuration(static_cast<int>(services_.holdDuration.count() * (1.0 - progress_)));
    hold_.start();
}

void HomeLockButton::handleRelease() {
    // Set when a completed hold or the dialog unlocked while the finger was still down; that
    // release must not toggle again.
    if (ignoreNextRelease_) {
        ignoreNextRelease_ = false;
        return;
    }
    // Unlocked, a tap over the button locks.
    if (!services_.lock.isLocked()) {
        toggle();
        return;
    }
    // While a lock-code dialog is open no hold runs, and the release means nothing.
    if (!isHoldRunning()) return;
    // Released before the hold ran out: the fill drops back to empty.
    resetHold();
    if (pressClosedHelp_) {
        pressClosedHelp_ = false;
        return;
    }
    // A short tap on the locked button explains how to unlock.
    showHelp();
}

// A press that ended outside the button neither toggles nor explains.
void HomeLockButton::handleCancel() { resetHold(); }

void HomeLockButton::toggle() {
    // The new state is the opposite of the current one. Locking also leaves selection mode and
    // empties the selection.
    const bool locked = !services_.lock.isLocked();
    services_.lock.setLocked(locked);
    if (locked) {
        services_.ui.setSelectionMode(false);
        services_.ui.setSelectedBoardIds({});
    }
    if (services_.analytics) services_.analytics->lockToggled(locked);
}

void HomeLockButton::resetHold() {
    // stop() does not emit finished, so a reset never completes a hold.
    hold_.stop();
    progress_ = 0;
    update();
}

void HomeLockButton::showHelp() {
    // At most one bubble: the previous one is closed first.
    dismissHelp();
    // show returns a function that closes this bubble; isHelpBubbleShowing tests whether it is
    // held.
    auto dismiss = services_.helpBubble.show(this, AppLocalizations::of(this).homeLockHelp());
    helpDismiss_ = std::move(dismiss);
}

void HomeLockButton::dismissHelp() {
    // Moved out first: closing may run code that shows a new bubble.
    auto dismiss = std::move(helpDismiss_);
    helpDismiss_ = nullptr;
    if (dismiss) dismiss();
}

QCoro::Task<> HomeLockButton::onHoldCompleted(QPointer<HomeLockButton> self) {
    if (!self) co_return;
    // Awaiting the load can take time; the button may be destroyed meanwhile, hence the check
    // after it.
    auto loading = self->services_.pinLock.ensureLoaded();
    const std::optional<QString> code = co_await loading;
    if (!self) co_return;
    // No code: the completed hold itself toggles the lock.
    if (!self->services_.lock.isLocked() || !code) {
        // The finger is still down: its release must not lock again.
        self->ignoreNextRelease_ = true;
        self->toggle();
        self->resetHold();
        co_return;
    }
    // A code was set while the finger was down: the code decides.
    self->resetHold();
    // true: the finger is still down, so its release is swallowed after an unlock.
    auto unlocking = gateUnlock(self, true);
    co_await unlocking;
}

QCoro::Task<> HomeLockButton::gateUnlock(QPointer<HomeLockButton> self, bool consumeNextRelease) {
    // One dialog at a time.
    if (!self || self->unlockDialogOpen_) co_return;
    self->unlockDialogOpen_ = true;
    // The dialog is shown over the button's window.
    auto dialog = self->services_.pinLock.showUnlockDialog(self->window());
    const bool unlocked = co_await dialog;
    if (!self) co_return;
    self->unlockDialogOpen_ = false;
    // A cancelled dialog, or a lock already opened elsewhere, leaves the state; otherwise toggle
    // would lock it again.
    if (!unlocked || !self->services_.lock.isLocked()) co_return;
    if (consumeNextRelease) self->ignoreNextRelease_ = true;
    self->toggle();
}

void HomeLockButton::refresh() {
    const bool locked = services_.lock.isLocked();
    const AppPalette& colors = AppPaletteContext::colors(this);
    // Only the locked button shows text; unlocked it shows only the icon but keeps the same
    // accessible name.
    const QString label = locked ? AppLocalizations::of(this).homeLockEditMode() : QString();
    setText(label);
    setAccessibleName(locked ? label : AppLocalizations::of(this).homeLockEditMode());
    if (services_.icons)
        setIcon(services_.icons->icon(locked ? QStringLiteral("lock") : QStringLiteral("lock_open"),
                                      locked ? colors.textPrimary : colors.primary));
    // The text change alters sizeHint, so the layout has to ask again.
    updateGeometry();
    update();
}

QSize HomeLockButton::sizeHint() const {
    // With text 60 px wide and a font 16 px high: width 16 + 20 + 68 = 104, height max(20, 16) +
    // 16 = 36.
    const int textWidth = text().isEmpty() ? 0 : fontMetrics().horizontalAdvance(text()) + kPadding;
    return {kPadding * 2 + kIconSize + textWidth, std::max(kIconSize, fontMetrics().height()) + kPadding * 2};
}

void HomeLockButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QAbstractButton::mousePressEvent(event);
    setDown(true);
    handlePress();
}

void HomeLockButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QAbstractButton::mouseReleaseEvent(event);
    setDown(false);
    // Ends a press here instead of in QAbstractButton: inside the button it is a release, outside
    // it a cancel.
    if (rect().contains(event->position().toPoint()))
        handleRelease();
    else
        handleCancel();
}

void HomeLockButton::changeEvent(QEvent* event) {
    QAbstractButton::changeEvent(event);
    // The label and colours depend on locale and palette.
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::PaletteChange) refresh();
}

void HomeLockButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppPalette& colors = AppPaletteContext::colors(this);
    if (progress_ > 0) {
        QColor fill = colors.primary;
        fill.setAlpha(kFillAlpha);
        // The fill rises from the bottom: at progress 0.5 on a 36 px button the lower 18 px are
        // tinted.
        const int height = static_cast<int>(rect().height() * progress_);
        painter.fillRect(QRect(0, rect().height() - height, rect().width(), height), fill);
    }
    const bool locked = services_.lock.isLocked();
    QRect content = rect().adjusted(kPadding, kPadding, -kPadding, -kPadding);
    const QIcon shown = icon();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    if (!shown.isNull()) {
        // alignedRect mirrors AlignLeft under right-to-left, so the icon sits at the start edge in
        // either direction, and the text area is cut on the side next to it.
        const QRect iconRect = QStyle::alignedRect(layoutDirection(), Qt::AlignLeft | Qt::AlignVCenter,
                                                   QSize(kIconSize, kIconSize), content);
        shown.paint(&painter, iconRect);
        if (rtl)
            content.setRight(iconRect.left() - kPadding);
        else
            content.setLeft(iconRect.right() + kPadding);
    }
    if (!text().isEmpty()) {
        painter.setPen(locked ? colors.textPrimary : colors.primary);
        // The text takes the same colour as the icon.
        painter.drawText(content, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), text());
    }
}

}  // namespace tovaka
