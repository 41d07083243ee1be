/*
 * Walks through choosing a lock code in two steps. onEntered keeps the first entry in first_ and
 * starts the confirmation step. A matching second entry stores code_ and finishes accepted. A
 * mismatch clears first_, sets error_ and starts over. showStage is where the title and keypad are
 * built each time, and error_ reaches the new keypad through its constructor. showSetPinDialog
 * runs the frame and reads code() once it has finished.
 */
#include "presentation/app_settings/set_pin_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/localization/app_localizations.h"
#include "presentation/widgets/pin_pad.h"

namespace tovaka {

SetPinDialog::SetPinDialog(QWidget* context, const AppIcons* icons) : PinDialogFrame(context), icons_(icons) {
    setObjectName(QStringLiteral("setPinDialog"));
    title_ = new QLabel(card());
    title_->setObjectName(QStringLiteral("setPinTitle"));
    title_->setProperty("textRole", QStringLiteral("headlineMedium"));
    title_->setAlignment(Qt::AlignCenter);
    title_->setWordWrap(true);
    content()->addWidget(title_);

    cancel_ = new QPushButton(AppLocalizations::of(context).commonCancel(), card());
    cancel_->setObjectName(QStringLiteral("setPinCancel"));
    cancel_->setProperty("variant", QStringLiteral("text"));
    cancel_->setAutoDefault(false);
    connect(cancel_, &QPushButton::clicked, this, &PinDialogFrame::dismiss);
    content()->addWidget(cancel_, 0, Qt::AlignHCenter);
    showStage();
}

void SetPinDialog::showStage() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    // A stored first entry means this is the confirming step.
    title_->setText(first_ ? l10n.pinConfirmCode() : l10n.pinChooseCode());
    // A fresh keypad for each step: no digits, no shake; a message it starts with shows without shaking.
    if (pad_) {
        content()->removeWidget(pad_);
        pad_->hide();
        pad_->deleteLater();
    }
    // A pending mismatch message is handed to the new keypad. Index 1 inserts it between the title
    // and the cancel button.
    pad_ = new PinPad(icons_, error_, card());
    connect(pad_, &PinPad::completed, this, &SetPinDialog::onEntered);
    content()->insertWidget(1, pad_, 0, Qt::AlignHCenter);
}

void SetPinDialog::onEntered(const QString& code) {
    if (!first_) {
        first_ = code;
        // The mismatch message goes once a first code has been entered again.
        error_.reset();
        showStage();
        return;
    }
    if (code == *first_) {
        code_ = code;
        finish(true);
        return;
    }
    first_.reset();
    error_ = AppLocalizations::of(this).pinCodesDontMatch();
    showStage();
}

QCoro::Task<std::optional<QString>> showSetPinDialog(QWidget* context, const AppIcons* icons) {
    // With no context there is nothing to show the dialog over, so no code is given.
    if (!context) co_return std::nullopt;
    QPointer<SetPinDialog> dialog = new SetPinDialog(context, icons);
    auto running = PinDialogFrame::run(QPointer<PinDialogFrame>(dialog.data()));
    // The dialog deletes itself later than it finishes, so its code can still be read here.
    const bool accepted = co_await running;
    // Cancelling, or a dialog already destroyed, gives no code.
    if (!accepted || !dialog) co_return std::nullopt;
    co_return dialog->code();
}

}  // namespace tovaka
