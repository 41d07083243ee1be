/*
 * Shows the account part of the settings: the signed-in email, buttons to open the account
 * dashboard, sign out and, for accounts with patients, open the remote web app; and a section that
 * opens a dialog to delete the account for good. The dialog enables its delete button only once
 * the email, password and confirmation are given, sends the request, clears the local side of the
 * account, signs out and reports back through a signal and its accept result. Asynchronous work
 * runs in coroutines that hold the widget through a QPointer, so each one checks that the widget
 * still exists after every wait before touching it. Busy flags refuse a second start while one is
 * still running, and a locale or palette change redraws the texts and colours.
 */
#include "presentation/app_settings/account_sections.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>
#include <memory>

#include "core/localization/app_localizations.h"
#include "core/localization/auth_l10n.h"
#include "core/theme/app_palette_context.h"
#include "core/theme/settings_section_colors.h"
#include "core/util/describe_error.h"
#include "core/util/log_categories.h"
#include "data/providers/board_sync_providers.h"
#include "data/services/analytics_service.h"
#include "data/services/api_exception.h"
#include "data/services/auth_service.h"
#include "data/services/tovaka_api_client.h"
#include "presentation/app_settings/settings_section_kit.h"
#include "presentation/home/folder_dialogs.h"
#include "presentation/widgets/app_icons.h"
#include "presentation/widgets/dialog_wait.h"

namespace tovaka {

namespace {

// Either change alters what the sections draw: texts come from the localizations and colours from
// the palette, so both sections reapply them on these two events.
bool isRestyle(const QEvent* event) {
    return event->type() == QEvent::LocaleChange || event->type() == QEvent::PaletteChange;
}

// The text for a refused or failed deletion.
QString deletionFailureText(const AppLocalizations& l10n, std::exception_ptr error) {
    // The stored error is rethrown only so that its type can choose the message: a server refusal,
    // no connection, or anything else.
    try {
        std::rethrow_exception(error);
    } catch (const ApiException& e) {
        const std::optional<nlohmann::ordered_json>& detail = e.detail();
        // A string detail carries a machine code from the server; only these two codes get their
        // own texts, every other code falls through to the general backend text.
        if (detail && detail->is_string()) {
            const QString code = QString::fromStdString(detail->get<std::string>());
            if (code == QLatin1String("email_mismatch")) return l10n.text(MessageId::stEmailMismatch);
            if (code == QLatin1String("invalid_password")) return l10n.text(MessageId::stWrongPassword);
        }
        // Used for a detail that is missing, not a string or an unknown code; a missing message is
        // passed on as an empty string together with the status code.
        return authBackendError(l10n, e.message().value_or(QString()), e.statusCode());
    } catch (const OfflineException&) {
        return l10n.commonNoInternet();
    } catch (...) {
        return l10n.commonErrorTryAgain();
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// AccountSection

AccountSection::AccountSection(AccountServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
    setObjectName(QStringLiteral("account-section"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    title_ = sectionLabel(this, QStringLiteral("account-title"), TextRole::headlineMedium);
    column->addWidget(title_);
    email_ = sectionLabel(this, QStringLiteral("account-email"), TextRole::bodyLarge, QStringLiteral("secondary"));
    column->addWidget(email_);
    auto* buttons = new QWidget(this);
    // The two buttons sit 12 apart and move onto a new line when the section gets too narrow for
    // both.
    auto* wrap = new WrapLayout(buttons, 12);
    keepWrappedHeight(buttons);
    manage_ = sectionButton(buttons, QStringLiteral("account-manage"), ButtonKind::filled);
    signOut_ = sectionButton(buttons, QStringLiteral("account-sign-out"), ButtonKind::outlined);
    wrap->addWidget(manage_);
    wrap->addWidget(signOut_);
    column->addWidget(buttons);
    // The task is kept only in a local that is then dropped; the coroutine runs on by itself, and
    // the QPointer lets it find out later whether the section was destroyed while it waited.
    connect(manage_, &QPushButton::clicked, this, [this] {
        auto opening = openPage(QPointer<AccountSection>(this), false);
        Q_UNUSED(opening);
    });
    connect(signOut_, &QPushButton::clicked, this, [this] {
        auto leaving = signOut(QPointer<AccountSection>(this), services_);
        Q_UNUSED(leaving);
    });

    // Built once but shown only when refresh finds a patient-managing account.
    portalBlock_ = new QWidget(this);
    portalBlock_->setObjectName(QStringLiteral("account-portal"));
    auto* portalColumn = new QVBoxLayout(portalBlock_);
    portalColumn->setContentsMargins(0, 12, 0, 0);
    portalColumn->setSpacing(8);
    portalTitle_ = sectionLabel(portalBlock_, QStringLiteral("account-portal-title"), TextRole::titleMedium);
    portalText_ = sectionLabel(portalBlock_, QStringLiteral("account-portal-text"), TextRole::bodyMedium,
                               QStringLiteral("secondary"));
    portal_ = sectionButton(portalBlock_, QStringLiteral("account-portal-open"), ButtonKind::outlined);
    portalColumn->addWidget(portalTitle_);
    portalColumn->addWidget(portalText_);
    portalColumn->addWidget(portal_, 0, Qt::AlignLeading);
    column->addWidget(portalBlock_);
    connect(portal_, &QPushButton::clicked, this, [this] {
        auto opening = openPage(QPointer<AccountSection>(this), true);
        Q_UNUSED(opening);
    });

    // Both the session and the patient list can change at any time, so either change redraws the
    // section; the first refresh fills the texts before anything is shown.
    services_.auth.watchSession(this, [this](const std::optional<AuthSession>&) { refresh(); });
    connect(&services_.patients, &RemoteAccountList::changed, this, &AccountSection::refresh);
    refresh();
}

// Derives every text, icon, visibility and enabled state from the current session, patient list
// and busy flags, so it can be called again after any change without building up stale state.
void AccountSection::refresh() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    const AppPalette& palette = AppPaletteContext::colors(this);
    const AppIcons* icons = services_.controls.icons;
    title_->setText(l10n.text(MessageId::stAccountGroup));
    const std::optional<AuthSession>& session = services_.auth.session();
    email_->setVisible(session.has_value());
    email_->setText(session ? session->email() : QString());
    manage_->setText(l10n.text(MessageId::stManageAccount));
    manage_->setEnabled(!openingDashboard_);
    // While the dashboard is opening, the button is disabled and shows a busy ring instead of its
    // icon, which also blocks a second click.
    if (openingDashboard_)
        manage_->setIcon(busyRingIcon(16, palette.onPrimary));
    else
        setButtonIcon(manage_, icons, QStringLiteral("open_in_new"), palette.onPrimary);
    signOut_->setText(l10n.text(MessageId::stSignOut));
    setButtonIcon(signOut_, icons, QStringLiteral("logout"), palette.outlinedButton);
    // Only for an account that manages patients, once the list has them.
    const bool therapist = session && services_.patients.isLoaded() && !services_.patients.patients().isEmpty();
    portalBlock_->setVisible(therapist);
    portalTitle_->setText(l10n.text(MessageId::stRemoteApp));
    // Only the host part of the portal origin goes into the sentence, without scheme or path.
    portalText_->setText(l10n.text(MessageId::stRemoteAppBody, {QUrl(services_.portalOrigin).host()}));
    portal_->setText(l10n.text(MessageId::stOpenInBrowser));
    portal_->setEnabled(!openingPortal_);
    if (openingPortal_)
        portal_->setIcon(busyRingIcon(16, palette.primary));
    else
        setButtonIcon(portal_, icons, QStringLiteral("open_in_new"), palette.outlinedButton);
}

// The flag picks which of the two pages is opening; a second click while it is set returns at
// once. self is still alive up to the first co_await because the call comes straight from the
// click handler.
QCoro::Task<void> AccountSection::openPage(QPointer<AccountSection> self, bool portal) {
    bool& flag = portal ? self->openingPortal_ : self->openingDashboard_;
    if (flag) co_return;
    flag = true;
    self->refresh();
    if (portal) {
        auto opening = openAuthedWeb(self, self->services_.web, self->services_.portalOrigin);
        co_await opening;
    } else {
        auto opening = openDashboard(self, self->services_.web);
        co_await opening;
    }
    // The section may have been destroyed while the page opened; then there is no flag left to
    // clear and nothing to redraw.
    if (!self) co_return;
    (portal ? self->openingPortal_ : self->openingDashboard_) = false;
    self->refresh();
}

// The services are taken by value so they stay usable even if the section goes away during logout.
// Analytics are reset before logging out, and the app moves to the login page only if the section
// still exists.
QCoro::Task<void> AccountSection::signOut(QPointer<AccountSection> self, AccountServices services) {
    if (services.analytics) services.analytics->reset();
    auto leaving = services.auth.logout();
    co_await leaving;
    if (self && services.go) services.go(QString::fromLatin1("/login"));
}

// The base handler runs first so the new locale or palette is in place before the texts and
// colours are redrawn.
void AccountSection::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (isRestyle(event)) refresh();
}

// ---------------------------------------------------------------------------------------------------------------
// DeleteAccountDialog

DeleteAccountDialog::DeleteAccountDialog(DeleteAccountServices services, const QString& accountEmail, QWidget* parent)
    : QDialog(parent), services_(std::move(services)) {
    setObjectName(QStringLiteral("delete-account-dialog"));
    // Closing the dialog also deletes it, so nothing may use the dialog after it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    // parent must not be null: its locale, layout direction, localizations and palette are all
    // read from it.
    setLocale(parent->locale());
    setLayoutDirection(parent->layoutDirection());
    const AppLocalizations& l10n = AppLocalizations::of(parent);
    const AppPalette& palette = AppPaletteContext::colors(parent);
    const QString red = palette.error.name();
    setWindowTitle(l10n.text(MessageId::stDeletePermanently));
    setStyleSheet(
        QStringLiteral("QDialog#delete-account-dialog { border: 2px solid %1; border-radius: 12px; }").arg(red));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 16);
    outer->setSpacing(16);
    QLabel* title = sectionLabel(this, QStringLiteral("delete-account-title"), TextRole::titleLarge);
    title->setProperty("role", QStringLiteral("dialogTitle"));
    title->setText(l10n.text(MessageId::stDeletePermanently));
    title->setStyleSheet(QStringLiteral("color: %1;").arg(red));
    outer->addWidget(title);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* warning = new QFrame(content);
    warning->setObjectName(QStringLiteral("delete-account-warning"));
    QColor fill = palette.error;
    fill.setAlpha(settings_section_colors::warningFillAlpha);
    // The red stripe goes on the side where the text starts, so the right side in a right-to-left
    // layout.
    const QString startSide = layoutDirection() == Qt::RightToLeft ? QStringLiteral("right") : QStringLiteral("left");
    warning->setStyleSheet(QStringLiteral("QFrame#delete-account-warning { background: %1; border-radius: 6px; "
                                          "border-%2: 3px solid %3; }")
                               .arg(fill.name(QColor::HexArgb), startSide, red));
    auto* warningColumn = new QVBoxLayout(warning);
    warningColumn->setContentsMargins(12, 12, 12, 12);
    warningColumn->setSpacing(4);
    QLabel* headline = sectionLabel(warning, QStringLiteral("delete-account-headline"), TextRole::titleMedium);
    headline->setText(QStringLiteral("⚠ ") + l10n.text(MessageId::stWarningIrreversible));
    headline->setStyleSheet(QStringLiteral("color: %1; font-weight: 700;").arg(red));
    warningColumn->addWidget(headline);
    warningColumn->addSpacing(4);
    for (MessageId bullet :
         {MessageId::stDeleteBulletServers, MessageId::stDeleteBulletRestore, MessageId::stDeleteBulletLocal}) {
        QLabel* line = sectionLabel(warning, QStringLiteral("delete-account-bullet"), TextRole::bodyMedium);
        line->setText(QStringLiteral("• ") + l10n.text(bullet));
        warningColumn->addWidget(line);
    }
    column->addWidget(warning);
    column->addSpacing(16);
    QLabel* reenter = sectionLabel(content, QStringLiteral("delete-account-reenter"), TextRole::bodyMedium,
                                   QStringLiteral("secondary"));
    reenter->setText(l10n.text(MessageId::stDeleteReenter));
    column->addWidget(reenter);
    column->addSpacing(12);
    // Each field is a caption followed by its line edit; the edit is kept left to right whatever
    // the layout direction, because email addresses and passwords are typed that way.
    const auto field = [&](const QString& name, MessageId label) {
        QLabel* caption = sectionLabel(content, name + QStringLiteral("-label"), TextRole::bodySmall);
        caption->setText(l10n.text(label));
        column->addWidget(caption);
        auto* edit = new QLineEdit(content);
        edit->setObjectName(name);
        edit->setLayoutDirection(Qt::LeftToRight);
        column->addWidget(edit);
        return edit;
    };
    email_ = field(QStringLiteral("delete-account-email"), MessageId::stYourEmail);
    // The address only appears as a hint; the field stays empty, so the user must still type it to
    // enable deleting.
    email_->setPlaceholderText(accountEmail);
    email_->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    column->addSpacing(8);
    password_ = field(QStringLiteral("delete-account-password"), MessageId::stYourPassword);
    password_->setEchoMode(QLineEdit::Password);
    password_->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    column->addSpacing(12);
    confirm_ = new QCheckBox(content);
    confirm_->setObjectName(QStringLiteral("delete-account-confirm"));
    confirm_->setText(l10n.text(MessageId::stDeleteConfirm));
    column->addWidget(confirm_);
    column->addSpacing(8);
    error_ = sectionLabel(content, QStringLiteral("delete-account-error"), TextRole::bodyMedium);
    error_->setStyleSheet(QStringLiteral("color: %1;").arg(red));
    error_->hide();
    column->addWidget(error_);
    scroll->setWidget(content);
    scroll->setMinimumWidth(420);
    outer->addWidget(scroll, 1);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    cancel_ = sectionButton(this, QStringLiteral("delete-account-cancel"), ButtonKind::text);
    cancel_->setText(l10n.commonCancel());
    delete_ = sectionButton(this, QStringLiteral("delete-account-submit"), ButtonKind::filled);
    delete_->setStyleSheet(
        QStringLiteral("QPushButton { background-color: %1; color: %2; }"
                       "QPushButton:disabled { background-color: %3; color: %4; }")
            .arg(red, palette.onPrimary.name(), palette.disabledFill.name(), palette.disabledText.name()));
    actions->addWidget(cancel_);
    actions->addWidget(delete_);
    outer->addLayout(actions);

    // Every edit and toggle recomputes whether the delete button may be pressed.
    connect(email_, &QLineEdit::textChanged, this, &DeleteAccountDialog::refresh);
    connect(password_, &QLineEdit::textChanged, this, &DeleteAccountDialog::refresh);
    connect(confirm_, &QCheckBox::toggled, this, &DeleteAccountDialog::refresh);
    connect(cancel_, &QPushButton::clicked, this, &DeleteAccountDialog::reject);
    connect(delete_, &QPushButton::clicked, this, &DeleteAccountDialog::submit);
    refresh();
}

bool DeleteAccountDialog::canSubmit() const {
    // The email is trimmed, so spaces alone count as empty; the password is checked as typed.
    // While a request runs, busy_ makes the answer false whatever the inputs are.
    return confirm_->isChecked() && !email_->text().trimmed().isEmpty() && !password_->text().isEmpty() && !busy_;
}

void DeleteAccountDialog::refresh() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    delete_->setEnabled(canSubmit());
    delete_->setText(l10n.text(busy_ ? MessageId::stDeleting : MessageId::stDeleteSure));
    // While busy, every input and the cancel button are disabled so the request cannot be changed
    // or abandoned halfway.
    for (QWidget* input : std::initializer_list<QWidget*>{email_, password_, confirm_, cancel_})
        input->setEnabled(!busy_);
}

void DeleteAccountDialog::setError(const QString& text) {
    error_->setText(text);
    error_->setVisible(!text.isEmpty());
}

// busy_ is set before the request starts, so a second click or Enter arrives while it runs and is
// refused by canSubmit; an earlier error text is cleared first.
void DeleteAccountDialog::submit() {
    if (!canSubmit()) return;
    busy_ = true;
    setError(QString());
    refresh();
    auto sending = send(QPointer<DeleteAccountDialog>(this), services_, email_->text().trimmed(), password_->text());
    Q_UNUSED(sending);
}

QCoro::Task<void> DeleteAccountDialog::send(QPointer<DeleteAccountDialog> self, DeleteAccountServices services,
                                            QString email, QString password) {
    // The account being deleted, as signed in now.
    const std::optional<AuthSession> account = services.auth.session();
    std::exception_ptr failure;
    try {
        auto deleting = services.api.deleteMyAccount(email, password);
        co_await deleting;
    } catch (...) {
        failure = std::current_exception();
    }
    // The password text in this coroutine is overwritten with spaces once the request is over,
    // whether it succeeded or failed.
    password.fill(QChar(u' '));
    if (!failure) {
        // Its lock code could never be recovered again; the deletion proved the same as a recovery would.
        bool lockCodeGone = false;
        // The callback reports whether the lock code was removed; without a session or a callback
        // it counts as not removed.
        if (account && services.accountDeleted) {
            auto forgetting = services.accountDeleted(*account);
            lockCodeGone = co_await forgetting;
        }
        // The account is gone: this device must not stay signed in to it, whatever became of the screen.
        auto leaving = signOutAfterDeletion(services);
        co_await leaving;
        if (!self) co_return;
        // The signal must come before accept: closing deletes the dialog, and with it the
        // connection that listens for the signal.
        if (lockCodeGone) emit self->lockCodeRemoved();
        self->accept();
        co_return;
    }
    // Only the kind of failure: the request carried the password.
    qCWarning(lcAuth) << "Deleting the account failed:" << describeError(failure);
    if (!self) co_return;
    // Clearing busy_ makes the inputs usable again so the user can correct them and retry; the
    // error text comes from the kind of failure.
    self->busy_ = false;
    self->setError(deletionFailureText(AppLocalizations::of(self), failure));
    self->refresh();
}

// A failed logout is only logged and does not throw, so send still goes on to accept the dialog
// after a deletion that succeeded.
QCoro::Task<void> signOutAfterDeletion(DeleteAccountServices services) {
    if (services.analytics) services.analytics->reset();
    try {
        auto leaving = services.auth.logout();
        co_await leaving;
    } catch (...) {
        qCWarning(lcAuth) << "Signing out after the deletion failed:" << describeError(std::current_exception());
    }
}

void DeleteAccountDialog::keyPressEvent(QKeyEvent* event) {
    // Escape is swallowed while a request runs, so the dialog cannot be closed from the keyboard
    // halfway through.
    if (event->key() == Qt::Key_Escape && busy_) return;
    // Return and Enter always go to submit, which does nothing unless every condition holds; they
    // never reach the dialog's default-button handling.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        submit();
        return;
    }
    QDialog::keyPressEvent(event);
}

void DeleteAccountDialog::reject() {
    // Refusing here covers the cancel button and Escape alike while a request is running.
    if (busy_) return;
    QDialog::reject();
}

// ---------------------------------------------------------------------------------------------------------------
// DeleteAccountSection

DeleteAccountSection::DeleteAccountSection(DeleteAccountServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
    setObjectName(QStringLiteral("delete-account-section"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    title_ = sectionLabel(this, QStringLiteral("delete-account-section-title"), TextRole::headlineMedium);
    column->addWidget(title_);
    column->addSpacing(8);
    warning_ = sectionLabel(this, QStringLiteral("delete-account-section-warning"), TextRole::bodyLarge,
                            QStringLiteral("secondary"));
    column->addWidget(warning_);
    column->addSpacing(12);
    open_ = sectionButton(this, QStringLiteral("delete-account-open"), ButtonKind::outlined);
    connect(open_, &QPushButton::clicked, this, &DeleteAccountSection::open);
    column->addWidget(open_, 0, Qt::AlignLeading);
    retranslate();
}

void DeleteAccountSection::open() {
    const std::optional<AuthSession>& session = services_.auth.session();
    // Without a session there is no account to delete, so the click does nothing.
    if (!session) return;
    auto running = run(QPointer<DeleteAccountSection>(this), services_, session->email());
    Q_UNUSED(running);
}

QCoro::Task<void> DeleteAccountSection::run(QPointer<DeleteAccountSection> self, DeleteAccountServices services,
                                            QString email) {
    // The dialog is parented to the section and deletes itself on close.
    auto* dialog = new DeleteAccountDialog(services, email, self);
    // The flag is shared because the lambda dies with the dialog, while the flag is still read
    // after the dialog has closed.
    auto lockCodeGone = std::make_shared<bool>(false);
    QObject::connect(dialog, &DeleteAccountDialog::lockCodeRemoved, dialog, [lockCodeGone] { *lockCodeGone = true; });
    auto closing = openUntilGone(dialog);
    const bool deleted = co_await closing;
    // The dialog has signed out already; what is left only concerns a section still shown.
    if (!deleted || !self) co_return;
    const AppLocalizations& l10n = AppLocalizations::of(self);
    showMessageBar(self, l10n.text(MessageId::stAccountDeleted), ToastType::success);
    // The second message only appears when the lock code was removed too; the app then moves to
    // the login page.
    if (*lockCodeGone) showMessageBar(self, l10n.text(MessageId::stCodeRemoved), ToastType::success);
    if (services.go) services.go(QString::fromLatin1("/login"));
}

// Reapplies the texts and the error colour to the title, the warning and the button, including its
// icon; used at construction and on each restyle event.
void DeleteAccountSection::retranslate() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    const AppPalette& palette = AppPaletteContext::colors(this);
    const QString red = palette.error.name();
    title_->setText(l10n.text(MessageId::stDeleteAccount));
    title_->setStyleSheet(QStringLiteral("color: %1;").arg(red));
    warning_->setText(l10n.text(MessageId::stDeleteAccountIntro) + QLatin1Char(' ') +
                      l10n.text(MessageId::stIrreversible));
    open_->setText(l10n.text(MessageId::stDeletePermanently));
    open_->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: 1px solid %1; }").arg(red));
    setButtonIcon(open_, services_.controls.icons, QStringLiteral("delete_forever"), palette.error);
}

void DeleteAccountSection::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (isRestyle(event)) retranslate();
}

}  // namespace tovaka
