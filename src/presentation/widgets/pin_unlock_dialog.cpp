/*
 * Shows a lock-code dialog with three views that startView swaps in one body widget under a shared
 * title. Each swap raises viewGeneration_; the coroutines onPinEntered, submit and changeCode note
 * it before awaiting and drop their results if the view changed or the dialog ended. The keypad
 * view sends a completed entry to PinLockNotifier::submit and polls its wait once a second through
 * waitTimer_. The recovery view signs in or proves an account, checks it against the lock, and
 * opens the confirmed view, which unlocks or stores a new code. askPinUnlock runs the dialog
 * through PinDialogFrame::run and maps its end to a PinUnlockOutcome.
 */
#include "presentation/widgets/pin_unlock_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>
#include <memory>

#include "core/localization/app_localizations.h"
#include "core/theme/app_palette_context.h"
#include "core/theme/app_theme.h"
#include "core/util/describe_error.h"
#include "core/util/log_categories.h"
#include "data/providers/pin_lock_provider.h"
#include "data/services/api_exception.h"
#include "data/services/auth_service.h"
#include "presentation/app_settings/set_pin_dialog.h"
#include "presentation/auth/primary_button.h"
#include "presentation/widgets/app_icons.h"
#include "presentation/widgets/app_toast.h"
#include "presentation/widgets/pin_pad.h"

namespace tovaka {

namespace {

constexpr int kOpenLockIconSide = 48;
constexpr int kFormErrorPixelSize = 16;

// A field under its label; the label follows the interface's direction, the field does not.
QLineEdit* addField(QVBoxLayout* column, QWidget* parent, const QString& objectName, const QString& label) {
    // The caption is made buddy of the field and lends it its accessible name, so both share the
    // label text.
    auto* caption = new QLabel(label, parent);
    caption->setProperty("tone", QStringLiteral("secondary"));
    auto* field = new QLineEdit(parent);
    field->setObjectName(objectName);
    field->setAccessibleName(label);
    // Addresses and passwords read left to right in every interface language.
    field->setLayoutDirection(Qt::LeftToRight);
    caption->setBuddy(field);
    column->addWidget(caption);
    column->addWidget(field);
    return field;
}

bool sameRecoveryAddress(const QString& a, const QString& b) {
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

}  // namespace

PinUnlockDialog::PinUnlockDialog(QWidget* context, PinUnlockServices services)
    : PinDialogFrame(context), services_(services), context_(context) {
    setObjectName(QStringLiteral("pinUnlockDialog"));
    title_ = new QLabel(card());
    title_->setObjectName(QStringLiteral("pinUnlockTitle"));
    title_->setProperty("textRole", QStringLiteral("headlineMedium"));
    title_->setAlignment(Qt::AlignCenter);
    title_->setWordWrap(true);
    content()->addWidget(title_);
    waitTimer_ = new QTimer(this);
    // Ticks once a second while a wait is running, refreshing the countdown text and the keys.
    waitTimer_->setInterval(1000);
    connect(waitTimer_, &QTimer::timeout, this, &PinUnlockDialog::refreshWait);
    // Called last because startView uses title_ and waitTimer_.
    showPinEntry();
}

QWidget* PinUnlockDialog::startView(View view, const QString& title) {
    // Any coroutine that saved the old value now sees a mismatch and drops its answer.
    ++viewGeneration_;
    view_ = view;
    title_->setText(title);
    title_->setVisible(!title.isEmpty());
    if (body_) {
        content()->removeWidget(body_);
        body_->hide();
        // Deferred deletion, because this can run from a click signal of a button inside the old
        // body.
        body_->deleteLater();
    }
    // Nulled so refreshWait, setFormBusy and setFormError skip widgets of views that are gone.
    pad_ = nullptr;
    wait_ = nullptr;
    email_ = nullptr;
    password_ = nullptr;
    formError_ = nullptr;
    back_ = nullptr;
    signIn_ = nullptr;
    busy_ = false;
    waitTimer_->stop();
    body_ = new QWidget(card());
    content()->addWidget(body_);
    // The old view's focus went with it; the back key must still reach the dialog.
    setFocus();
    return body_;
}

void PinUnlockDialog::showPinEntry() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    QWidget* body = startView(View::pinEntry, l10n.pinEnterCode());
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    // A fresh pad starts without error text, so a return from recovery shows no old "wrong code".
    pad_ = new PinPad(services_.icons, std::nullopt, body);
    // The dialog is passed as a QPointer so the coroutine can notice if it is destroyed while
    // awaiting.
    connect(pad_, &PinPad::completed, this, [this](const QString& code) { onPinEntered(this, code); });
    column->addWidget(pad_, 0, Qt::AlignHCenter);

    wait_ = new QLabel(body);
    wait_->setObjectName(QStringLiteral("pinUnlockWait"));
    wait_->setTextFormat(Qt::PlainText);
    wait_->setWordWrap(true);
    wait_->setAlignment(Qt::AlignCenter);
    wait_->setProperty("tone", QStringLiteral("secondary"));
    column->addWidget(wait_);

    auto* forgot = new QPushButton(l10n.pinForgotCode(), body);
    forgot->setObjectName(QStringLiteral("pinForgotButton"));
    forgot->setProperty("variant", QStringLiteral("text"));
    forgot->setAutoDefault(false);
    connect(forgot, &QPushButton::clicked, this, &PinUnlockDialog::showRecovery);
    column->addWidget(forgot, 0, Qt::AlignHCenter);
    // Applies a lockout that is already running as soon as the keypad appears.
    refreshWait();
}

void PinUnlockDialog::refreshWait() {
    // Nothing to refresh outside the keypad view.
    if (!pad_ || !wait_) return;
    const auto wait = services_.lock.waitBeforeNextEntry();
    const bool waiting = wait > std::chrono::seconds::zero();
    pad_->setKeysEnabled(!waiting);
    wait_->setVisible(waiting);
    if (waiting) {
        wait_->setText(AppLocalizations::of(this).devModeTooManyAttempts(QString::number(wait.count())));
        // Started only when idle, so each tick does not reset the one-second interval.
        if (!waitTimer_->isActive()) waitTimer_->start();
    } else {
        // Once the wait reaches zero the keys come back and polling stops.
        waitTimer_->stop();
    }
}

QCoro::Task<void> PinUnlockDialog::onPinEntered(QPointer<PinUnlockDialog> self, QString code) {
    if (!self) co_return;
    // Saved before awaiting; a view change during submit makes the answer stale.
    const quint64 generation = self->viewGeneration_;
    auto submitting = self->services_.lock.submit(code);
    const PinLockNotifier::Entry entry = co_await submitting;
    // Stale answers are dropped: the dialog is gone, it shows another view, or it has already
    // ended.
    if (!self || self->viewGeneration_ != generation || self->isFinished()) co_return;
    switch (entry) {
        case PinLockNotifier::Entry::accepted:
            self->finish(true);
            co_return;
        case PinLockNotifier::Entry::wrong:
            // The same text again leaves the dots still: only the first wrong code shakes them.
            self->pad_->setErrorText(AppLocalizations::of(self).pinWrongCode());
            break;
        case PinLockNotifier::Entry::tooSoon:
            // No error text: refreshWait below shows the countdown and disables the keys instead.
            break;
    }
    // A wrong code can start a lockout, so the wait is checked after every answer.
    self->refreshWait();
}

void PinUnlockDialog::showRecovery() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    QWidget* body = startView(View::recovery, l10n.pinRecoverTitle());
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    email_ = addField(column, body, QStringLiteral("pinRecoveryEmail"), l10n.pinRecoverEmail());
    const std::optional<AuthSession>& account = services_.auth.session();
    // The device's account is signed in to again, unless the code is known to be another account's: its owner
    // then gives its own address.
    const bool ownAddress = !account || (services_.proveAccount && services_.lock.isOwnedByAnotherThan(*account));
    if (ownAddress) {
        email_->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    } else {
        // Pre-filled with the device's account and read-only, so only that account can recover
        // here.
        email_->setText(account->email());
        email_->setReadOnly(true);
    }

    password_ = addField(column, body, QStringLiteral("pinRecoveryPassword"), l10n.pinRecoverPassword());
    password_->setEchoMode(QLineEdit::Password);
    password_->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 8226; }"));
    password_->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                                   Qt::ImhNoAutoUppercase);
    // Both Return and the sign-in button share the busy_ guard against a second submission in
    // flight.
    connect(password_, &QLineEdit::returnPressed, this, [this] {
        if (!busy_) submit(this);
    });

    formError_ = new QLabel(body);
    formError_->setObjectName(QStringLiteral("pinRecoveryError"));
    formError_->setTextFormat(Qt::PlainText);
    formError_->setWordWrap(true);
    formError_->setAlignment(Qt::AlignCenter);
    QFont errorFont = AppTheme::font(TextRole::bodyLarge);
    errorFont.setPixelSize(kFormErrorPixelSize);
    errorFont.setWeight(QFont::DemiBold);
    formError_->setFont(errorFont);
    formError_->setProperty("tone", QStringLiteral("error"));
    formError_->hide();
    column->addWidget(formError_);

    auto* row = new QHBoxLayout;
    back_ = new QPushButton(l10n.commonBack(), body);
    back_->setObjectName(QStringLiteral("pinRecoveryBack"));
    back_->setProperty("variant", QStringLiteral("text"));
    back_->setAutoDefault(false);
    connect(back_, &QPushButton::clicked, this, &PinUnlockDialog::showPinEntry);
    signIn_ = new PrimaryButton(body);
    signIn_->setObjectName(QStringLiteral("pinRecoverySignIn"));
    signIn_->setText(l10n.pinRecoverSignIn());
    connect(signIn_, &PrimaryButton::clicked, this, [this] {
        if (!busy_) submit(this);
    });
    row->addWidget(back_);
    row->addStretch(1);
    row->addWidget(signIn_);
    column->addLayout(row);
    (ownAddress ? email_ : password_)->setFocus();
}

void PinUnlockDialog::setFormBusy(bool busy) {
    // back_ is disabled while busy, so the form cannot be left mid sign-in; signIn_ shows its own
    // busy state.
    busy_ = busy;
    if (back_) back_->setEnabled(!busy);
    if (signIn_) signIn_->setBusy(busy);
}

void PinUnlockDialog::setFormError(const std::optional<QString>& text) {
    // Ignored outside the recovery view, where formError_ is null.
    if (!formError_) return;
    formError_->setText(text.value_or(QString()));
    formError_->setVisible(text.has_value());
}

QCoro::Task<void> PinUnlockDialog::submit(QPointer<PinUnlockDialog> self) {
    // Drops calls from another view or while a submission is already running.
    if (!self || self->view_ != View::recovery || self->busy_) co_return;
    const AppLocalizations& l10n = AppLocalizations::of(self);
    // Only the address is trimmed; the password is sent exactly as typed.
    const QString email = self->email_->text().trimmed();
    const QString password = self->password_->text();
    if (email.isEmpty() || password.isEmpty()) {
        self->setFormError(l10n.pinRecoverFillIn());
        co_return;
    }
    // Known before signing in: the code may belong to the account of this device.
    const std::optional<AuthSession> deviceAccount = self->services_.auth.session();
    // Nobody signed in, or the device's own account: the recovery signs in, as any sign-in does. Another address on a
    // signed-in device: its owner only proves who it is, and the device keeps its account.
    const bool signInHere = !deviceAccount || sameRecoveryAddress(deviceAccount->email(), email);
    // Copied out so it can still be called if the dialog goes while proving.
    const AccountProver prove = self->services_.proveAccount;
    // An address that cannot be the code's account is refused without signing anyone in.
    if (!self->services_.lock.mayRecoverAs(email, deviceAccount) || (!signInHere && !prove)) {
        self->setFormError(l10n.pinRecoverWrongCredentials());
        co_return;
    }
    const quint64 generation = self->viewGeneration_;
    // From here on the form is busy until the stale check below or the dialog's end.
    self->setFormBusy(true);
    self->setFormError(std::nullopt);
    AuthService& auth = self->services_.auth;
    // Both live as long as the program; the dialog may go while the sign-in runs.
    PinLockNotifier& lock = self->services_.lock;
    std::optional<AuthSession> signedIn;
    std::optional<QString> failure;
    try {
        if (signInHere) {
            auto signingIn = auth.login(email, password);
            signedIn = co_await signingIn;
        } else {
            auto proving = prove(email, password);
            signedIn = co_await proving;
        }
    } catch (const ApiException& e) {
        // 401 from the backend means wrong address or password; any other status shows the generic
        // recovery error.
        failure = e.statusCode() == 401 ? l10n.pinRecoverWrongCredentials() : l10n.pinRecoverError();
    } catch (const OfflineException&) {
        failure = l10n.pinRecoverOffline();
    } catch (const std::exception& e) {
        qCWarning(lcAuth).noquote() << "[PinLock] recovery sign-in failed:" << describeError(e);
        // Unknown failures are logged and shown with the generic recovery error.
        failure = l10n.pinRecoverError();
    }
    // Runs even if the dialog has gone, so a refused account is still handled before the stale
    // check.
    if (signedIn && !lock.acceptsRecoveryBy(*signedIn, deviceAccount)) {
        qCInfo(lcAuth) << "[PinLock] a recovery sign-in to another account than the code's was refused";
        // When the device already had an account, signInHere means it was that same account, which
        // stays signed in.
        if (signInHere && !deviceAccount) {
            // Nobody was signed in before: the refused account does not stay signed in either.
            auto signingOut = auth.logout();
            co_await signingOut;
        }
        failure = l10n.pinRecoverWrongCredentials();
        signedIn.reset();
    }
    // A dialog that is gone or has moved on gets no form update, and noteRecovered is not called.
    if (!self || self->viewGeneration_ != generation || self->isFinished()) co_return;
    self->setFormBusy(false);
    if (!signedIn) {
        self->setFormError(failure);
        co_return;
    }
    // The lock records the recovery before the confirmed view offers to unlock.
    lock.noteRecovered();
    self->showConfirmed();
}

void PinUnlockDialog::showConfirmed() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    // An empty title hides the title label in this view.
    QWidget* body = startView(View::confirmed, QString());
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    const AppPalette& colors = AppPaletteContext::colors(this);

    auto* icon = new QLabel(body);
    icon->setObjectName(QStringLiteral("pinConfirmedIcon"));
    // Without icons the label stays empty but keeps its place in the column.
    if (services_.icons)
        icon->setPixmap(services_.icons->pixmap(QStringLiteral("lock_open"), colors.primary, kOpenLockIconSide,
                                                devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);

    // Shown only when offerNewCode is set.
    if (services_.offerNewCode) {
        auto* change = new QPushButton(l10n.pinChangeCode(), body);
        change->setObjectName(QStringLiteral("pinChangeCodeButton"));
        change->setProperty("variant", QStringLiteral("outlined"));
        if (services_.icons) change->setIcon(services_.icons->icon(QStringLiteral("edit"), colors.outlinedButton));
        change->setAutoDefault(false);
        connect(change, &QPushButton::clicked, this, [this] { changeCode(this); });
        column->addWidget(change);
    }

    auto* unlock = new QPushButton(l10n.pinUnlock(), body);
    unlock->setObjectName(QStringLiteral("pinUnlockButton"));
    unlock->setProperty("variant", QStringLiteral("filled"));
    unlock->setAutoDefault(false);
    // Ends the dialog as unlocked, keeping the old code.
    connect(unlock, &QPushButton::clicked, this, [this] { finish(true); });
    column->addWidget(unlock);
    // The code itself is never shown.
}

QCoro::Task<void> PinUnlockDialog::changeCode(QPointer<PinUnlockDialog> self) {
    // Runs only from the confirmed view; there is no generation check, since the view is not
    // replaced while choosing.
    if (!self || self->view_ != View::confirmed) co_return;
    auto choosing = showSetPinDialog(self, self->services_.icons);
    const std::optional<QString> code = co_await choosing;
    // A cancelled choice leaves the confirmed view as it is.
    if (!self || !code || self->isFinished()) co_return;
    auto storing = self->services_.lock.setPin(*code);
    const bool stored = co_await storing;
    if (!self || self->isFinished()) co_return;
    // Toasts go to the context widget while it lives, otherwise to the dialog's parent.
    QWidget* screen = self->context_ ? self->context_.data() : self->parentWidget();
    const AppLocalizations& l10n = AppLocalizations::of(self);
    if (!stored) {
        // The old code still holds; the confirmed view stays, so the user may try again or just unlock.
        AppToast::show(screen, l10n.pinRecoverError(), ToastType::error);
        co_return;
    }
    AppToast::show(screen, l10n.pinCodeSaved(), ToastType::success);
    // Emitted before finish, so askPinUnlock's flag is set before the run ends.
    emit self->codeReplaced();
    self->finish(true);
}

QCoro::Task<PinUnlockOutcome> askPinUnlock(QWidget* context, PinUnlockServices services) {
    // Without a window to show over, no dialog is made and the answer is dismissed.
    if (!context) co_return PinUnlockOutcome::dismissed;
    auto* dialog = new PinUnlockDialog(context, services);
    // Shared so the flag outlives the dialog, which may be deleted when the run ends.
    auto replaced = std::make_shared<bool>(false);
    QObject::connect(dialog, &PinUnlockDialog::codeReplaced, dialog, [replaced] { *replaced = true; });
    QPointer<PinDialogFrame> frame = dialog;
    auto running = PinDialogFrame::run(frame);
    const bool unlocked = co_await running;
    if (!unlocked) co_return PinUnlockOutcome::dismissed;
    // unlocked is true both for an unlock and for a stored new code; the flag tells them apart.
    co_return *replaced ? PinUnlockOutcome::newCode : PinUnlockOutcome::unlocked;
}

QCoro::Task<bool> showPinUnlockDialog(QWidget* context, PinUnlockServices services) {
    auto asking = askPinUnlock(context, std::move(services));
    const PinUnlockOutcome outcome = co_await asking;
    // newCode and unlocked both count as true.
    co_return outcome != PinUnlockOutcome::dismissed;
}

}  // namespace tovaka
