/*
 * Shows the lock-code controls: a single set button while no code is stored, or hidden-code dots
 * with change and remove buttons while one is. Button clicks start the static coroutines
 * setOrChange and removeCode. These take a QPointer to the section and check it after each await,
 * because the widget can be deleted while a dialog or a store call is pending. Both set working_
 * and call refresh first, so the buttons are disabled until they finish and a second click in the
 * meantime returns at once. Before they replace or remove a code, both go through
 * currentCodeGiven, which loads the stored code and asks for it through the injected
 * askCurrentCode.
 */
#include "presentation/app_settings/lock_code_section.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/localization/app_localizations.h"
#include "core/theme/app_palette_context.h"
#include "data/providers/pin_lock_provider.h"
#include "presentation/app_settings/set_pin_dialog.h"
#include "presentation/app_settings/settings_section_kit.h"
#include "presentation/home/folder_dialogs.h"

namespace tovaka {

LockCodeSection::LockCodeSection(LockCodeServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
    setObjectName(QStringLiteral("lock-code-section"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // The heading gets a function rather than fixed strings, so it can build its title, help and
    // subtitle again for another locale.
    heading_ = new SettingsHeading(
        services_.controls,
        [](const AppLocalizations& l10n) {
            return HeadingTexts{.title = l10n.text(MessageId::stLockGroup),
                                .help = l10n.text(MessageId::stLockCodeHelp),
                                .subtitle = l10n.text(MessageId::stLockCodeHint)};
        },
        TextRole::headlineMedium, this);
    column->addWidget(heading_);

    set_ = sectionButton(this, QStringLiteral("lock-code-set"), ButtonKind::filled);
    connect(set_, &QPushButton::clicked, this, [this] {
        // The click handler does not wait for the task: it runs on while dialogs and storing
        // resolve, and it guards itself with the QPointer.
        auto running = setOrChange(QPointer<LockCodeSection>(this));
        Q_UNUSED(running);
    });
    column->addWidget(set_, 0, Qt::AlignLeading);

    codeBox_ = new QWidget(this);
    auto* codeColumn = new QVBoxLayout(codeBox_);
    codeColumn->setContentsMargins(0, 0, 0, 0);
    codeColumn->setSpacing(12);
    dots_ = new QLabel(codeBox_);
    dots_->setObjectName(QStringLiteral("lock-code-dots"));
    // The same four circles whatever the code is: the code itself is never shown.
    dots_->setText(QStringLiteral("●●●●"));
    // The dots stay left to right whatever the interface direction.
    dots_->setLayoutDirection(Qt::LeftToRight);
    codeColumn->addWidget(dots_, 0, Qt::AlignLeading);
    auto* buttons = new QWidget(codeBox_);
    // The change and remove buttons wrap onto a second line when the section is too narrow for
    // both.
    auto* wrap = new WrapLayout(buttons, 12);
    keepWrappedHeight(buttons);
    change_ = sectionButton(buttons, QStringLiteral("lock-code-change"), ButtonKind::outlined);
    remove_ = sectionButton(buttons, QStringLiteral("lock-code-remove"), ButtonKind::outlined);
    wrap->addWidget(change_);
    wrap->addWidget(remove_);
    codeColumn->addWidget(buttons);
    column->addWidget(codeBox_);
    // Change runs the same coroutine as set. With no code stored, currentCodeGiven answers
    // unlocked without asking, so set skips the question.
    connect(change_, &QPushButton::clicked, this, [this] {
        auto running = setOrChange(QPointer<LockCodeSection>(this));
        Q_UNUSED(running);
    });
    connect(remove_, &QPushButton::clicked, this, [this] {
        auto running = removeCode(QPointer<LockCodeSection>(this));
        Q_UNUSED(running);
    });

    // Follows the provider both on each change and when its load finishes, so the visible buttons
    // match the code that is really stored.
    connect(&services_.lock, &PinLockNotifier::changed, this, &LockCodeSection::refresh);
    connect(&services_.lock, &PinLockNotifier::loadFinished, this, &LockCodeSection::refresh);
    retranslate();
    // retranslate comes first, so the buttons have their texts and icons before the first refresh.
    refresh();
}

void LockCodeSection::refresh() {
    // Only one group shows at a time: the set button while unlocked, the dots with change and
    // remove while locked. working_ disables all three buttons.
    const bool locked = services_.lock.isLocked();
    set_->setVisible(!locked);
    codeBox_->setVisible(locked);
    set_->setEnabled(!working_);
    change_->setEnabled(!working_);
    remove_->setEnabled(!working_);
}

QCoro::Task<PinUnlockOutcome> LockCodeSection::currentCodeGiven(QPointer<LockCodeSection> self, bool offerNewCode) {
    // Callers pass a live self: it is used here before any check.
    auto loading = self->services_.lock.ensureLoaded();
    const std::optional<QString> code = co_await loading;
    if (!self) co_return PinUnlockOutcome::dismissed;
    // With no code stored there is nothing to ask, so the answer is unlocked at once.
    if (!code) co_return PinUnlockOutcome::unlocked;
    // Without an askCurrentCode function a stored code is never treated as given, so it cannot be
    // changed or removed.
    if (!self->services_.askCurrentCode) co_return PinUnlockOutcome::dismissed;
    auto asking = self->services_.askCurrentCode(self, offerNewCode);
    const PinUnlockOutcome given = co_await asking;
    // If the section went away while the dialog was open, the answer becomes dismissed, so callers
    // go no further.
    co_return self ? given : PinUnlockOutcome::dismissed;
}

QCoro::Task<void> LockCodeSection::setOrChange(QPointer<LockCodeSection> self) {
    // Returns at once for a gone section or while a flow is already running; otherwise it claims
    // working_ and disables the buttons.
    if (!self || self->working_) co_return;
    self->working_ = true;
    self->refresh();
    auto checking = currentCodeGiven(self, true);
    const PinUnlockOutcome check = co_await checking;
    if (check == PinUnlockOutcome::newCode) {
        // Recovered in the check and a new code chosen there, which that dialog stored and announced: asking for
        // the new code again would only repeat it.
        if (!self) co_return;
        self->working_ = false;
        self->refresh();
        co_return;
    }
    // Any answer other than unlocked (dismissed, for example) leaves code empty, so nothing is
    // stored and no message shows.
    const bool allowed = check == PinUnlockOutcome::unlocked;
    std::optional<QString> code;
    if (allowed && self) {
        auto choosing = showSetPinDialog(self, self->services_.controls.icons);
        code = co_await choosing;
    }
    bool stored = false;
    if (code && self) {
        auto storing = self->services_.lock.setPin(*code);
        stored = co_await storing;
    }
    if (!self) co_return;
    self->working_ = false;
    self->refresh();
    // A message shows only when a code was chosen: cancelling the set-code dialog is silent, and a
    // failed setPin shows the error.
    if (!code) co_return;
    const AppLocalizations& l10n = AppLocalizations::of(self);
    if (stored)
        showMessageBar(self, l10n.text(MessageId::stCodeSaved), ToastType::success);
    else
        showMessageBar(self, l10n.text(MessageId::stCodeNotSaved), ToastType::error);
}

QCoro::Task<void> LockCodeSection::removeCode(QPointer<LockCodeSection> self) {
    // The confirmation comes before the code check, so the user is asked whether to remove before
    // being asked for the code.
    if (!self || self->working_) co_return;
    self->working_ = true;
    self->refresh();
    const AppLocalizations& l10n = AppLocalizations::of(self);
    auto asking =
        askToConfirm(self, QString::fromLatin1("lock-code-remove-confirm"), l10n.text(MessageId::stRemoveCodeTitle),
                     l10n.text(MessageId::stRemoveCodeBody), l10n.text(MessageId::stRemove));
    bool go = co_await asking;
    if (go && self) {
        // A recovery on the way offers no new code: it would be set only to be removed.
        auto checking = currentCodeGiven(self, false);
        const PinUnlockOutcome check = co_await checking;
        // Both dismissed and newCode stop the removal.
        go = check == PinUnlockOutcome::unlocked;
    }
    bool removed = false;
    if (go && self) {
        auto clearing = self->services_.lock.clearPin();
        removed = co_await clearing;
    }
    if (!self) co_return;
    self->working_ = false;
    self->refresh();
    // Declining, or failing the code check, ends silently; only an attempted clearPin reports
    // success or failure.
    if (!go) co_return;
    const AppLocalizations& texts = AppLocalizations::of(self);
    if (removed)
        showMessageBar(self, texts.text(MessageId::stCodeRemoved), ToastType::success);
    else
        showMessageBar(self, texts.text(MessageId::stCodeNotRemoved), ToastType::error);
}

void LockCodeSection::retranslate() {
    // Icon colours come from the palette, so this runs again on palette changes as well as locale
    // changes.
    const AppLocalizations& l10n = AppLocalizations::of(this);
    const AppPalette& palette = AppPaletteContext::colors(this);
    const AppIcons* icons = services_.controls.icons;
    set_->setText(l10n.text(MessageId::stSetCode));
    setButtonIcon(set_, icons, QStringLiteral("lock"), palette.onPrimary);
    change_->setText(l10n.text(MessageId::stChangeCode));
    setButtonIcon(change_, icons, QStringLiteral("edit"), palette.outlinedButton);
    remove_->setText(l10n.text(MessageId::stRemoveCode));
    setButtonIcon(remove_, icons, QStringLiteral("delete"), palette.error);
    // The remove button's text and border take the palette's error colour, which sets it apart
    // from the change button of the same kind.
    remove_->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; border: 1.5px solid %1; }").arg(palette.error.name()));
    dots_->setStyleSheet(QStringLiteral("QLabel { background: %1; border: 1px solid %2; border-radius: 12px; "
                                        "padding: 12px 16px; font-size: 28px; font-weight: bold; "
                                        "letter-spacing: 6px; }")
                             .arg(palette.card.name(), palette.border.name()));
}

void LockCodeSection::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Only texts and colours depend on these events; the visible state stays as refresh left it.
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::PaletteChange) retranslate();
}

}  // namespace tovaka
