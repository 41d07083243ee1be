/*
 * Builds a sign-up form and a verification notice in one column, only one of them visible at a
 * time. submit validates both fields, marks the screen busy and starts runSubmit, a coroutine that
 * calls AuthService::registerAccount and comes back through a QPointer, so a screen destroyed
 * meanwhile is left alone. On failure the failure is kept and shown through retranslate; on
 * success showVerification swaps the form for the notice, removes the tab and language picker and
 * leads back to sign-in. The screen's own texts are all set in retranslate, which runs again on
 * each locale change.
 */
#include "presentation/auth/register_screen.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "core/localization/app_localizations.h"
#include "data/services/auth_service.h"
#include "data/services/tovaka_api_client.h"
#include "presentation/auth/auth_message_view.h"
#include "presentation/auth/auth_scaffold.h"
#include "presentation/auth/auth_tab.h"
#include "presentation/auth/email_field.h"
#include "presentation/auth/inline_error_text.h"
#include "presentation/auth/password_field.h"
#include "presentation/auth/primary_button.h"
#include "presentation/navigation/app_router.h"
#include "presentation/widgets/back_intercept.h"
#include "presentation/widgets/privacy_link.h"

namespace tovaka {

RegisterScreen::RegisterScreen(const AuthScreenContext& context, AuthService& auth, const QString& initialEmail,
                               QWidget* parent)
    : QWidget(parent), context_(context), auth_(auth), scaffold_(new AuthScaffold(context, this)) {
    setObjectName(QStringLiteral("registerScreen"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(scaffold_);

    auto* views = new QWidget(this);
    auto* viewsLayout = new QVBoxLayout(views);
    viewsLayout->setContentsMargins(0, 0, 0, 0);
    viewsLayout->setSpacing(0);

    formView_ = new QWidget(views);
    formView_->setObjectName(QStringLiteral("registerForm"));
    auto* layout = new QVBoxLayout(formView_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    email_ = new EmailField(formView_);
    email_->setObjectName(QStringLiteral("registerEmail"));
    // A non-empty route e-mail wins; otherwise the field starts with the e-mail kept in the
    // context, and every edit is written back through typedEmail, so another screen built from the
    // same context sees what was typed.
    email_->setText(initialEmail.isEmpty() ? *context.typedEmail : initialEmail);
    connect(email_->input(), &QLineEdit::textChanged, this,
            [typed = context.typedEmail](const QString& text) { *typed = text; });
    password_ = new PasswordField(context.icons, formView_);
    password_->setObjectName(QStringLiteral("registerPassword"));
    hint_ = new QLabel(formView_);
    hint_->setObjectName(QStringLiteral("registerPasswordHint"));
    hint_->setTextFormat(Qt::PlainText);
    hint_->setWordWrap(true);
    hint_->setProperty("tone", QStringLiteral("secondary"));
    hint_->setProperty("textRole", QStringLiteral("bodySmall"));
    error_ = new InlineErrorText(formView_);
    error_->setObjectName(QStringLiteral("registerError"));
    submit_ = new PrimaryButton(formView_);
    submit_->setObjectName(QStringLiteral("registerSubmit"));
    // The lead text given here is set again in retranslate, which is where a language change
    // reaches it.
    privacy_ = new PrivacyPolicyLink(context.urlLauncher, context.deployment, context.log,
                                     AppLocalizations::of(this).authAcceptTermsLead(), formView_);
    layout->addWidget(email_);
    layout->addSpacing(16);
    layout->addWidget(password_);
    layout->addSpacing(4);
    layout->addWidget(hint_);
    layout->addWidget(error_);
    layout->addSpacing(24);
    layout->addWidget(submit_);
    layout->addWidget(privacy_);

    auto* verification = new AuthMessageView(QStringLiteral("registerVerification"),
                                             QStringLiteral("registerVerificationSignIn"), views);
    verificationView_ = verification;
    verificationText_ = verification->text();
    verificationSignIn_ = verification->button();
    // Starts hidden; showVerification shows it and hides the form.
    verificationView_->hide();

    viewsLayout->addWidget(formView_);
    viewsLayout->addWidget(verificationView_);

    scaffold_->setTab(AuthTab::registerAccount);
    scaffold_->setShowLanguagePicker(true);
    // The form has no back arrow, but the system back action leads to the sign-in screen.
    scaffold_->backIntercept()->setOnBack([this] { goToLogin(); });
    scaffold_->setChild(views);

    // The hint and the error under the password say the same: the error stands in the hint's place.
    connect(password_, &AuthTextField::errorShownChanged, hint_, [this](bool shown) { hint_->setVisible(!shown); });
    connect(submit_, &QAbstractButton::clicked, this, &RegisterScreen::submit);
    // Return in the password field submits; return in the e-mail field only moves focus to the
    // password.
    connect(password_->input(), &QLineEdit::returnPressed, this, &RegisterScreen::submit);
    connect(email_->input(), &QLineEdit::returnPressed, password_->input(), qOverload<>(&QWidget::setFocus));
    connect(verificationSignIn_, &QAbstractButton::clicked, this, &RegisterScreen::goToLogin);
    // The router view focuses the screen; typing starts in the e-mail field.
    setFocusProxy(email_->input());
    retranslate();
}

void RegisterScreen::retranslate() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    hint_->setText(l10n.authPasswordMinLength());
    submit_->setText(l10n.authSignUp());
    submit_->setAccessibleName(l10n.authSignUp());
    if (QLabel* lead = privacy_->leadingLabel()) lead->setText(l10n.authAcceptTermsLead());
    // The kept failure is rendered in the current language each time, so a language change also
    // translates an error already on screen; no failure empties the line.
    error_->setMessage(failure_ ? std::optional<QString>(failure_->text(l10n)) : std::nullopt);
    verificationText_->setText(l10n.authVerificationSentBody());
    verificationSignIn_->setText(l10n.authSignIn());
    verificationSignIn_->setAccessibleName(l10n.authSignIn());
    // Only the verification view sets a title and subtitle here; the form view leaves the
    // scaffold's own.
    if (verificationSent_) {
        scaffold_->setTitle(l10n.authCheckInboxTitle());
        scaffold_->setSubtitle(l10n.authVerificationSentSubtitle());
    }
}

void RegisterScreen::showVerification() {
    // Set before the retranslate at the end, which reads it to pick the inbox title; it is never
    // cleared, so submit ignores every later call.
    verificationSent_ = true;
    formView_->hide();
    verificationView_->show();
    // The notice has no tab and no language picker; its back action leads to sign-in.
    scaffold_->setTab(std::nullopt);
    scaffold_->setShowLanguagePicker(false);
    scaffold_->setOnBack([this] { goToLogin(); });
    retranslate();
}

void RegisterScreen::setBusy(bool busy) {
    busy_ = busy;
    submit_->setBusy(busy);
}

void RegisterScreen::goToLogin() { context_.router.go(QStringLiteral("/login")); }

void RegisterScreen::submit() {
    // Ignored while a request is in flight and after the account was created, so repeated clicks
    // and return presses send one request.
    if (busy_ || verificationSent_) return;
    // Both fields are validated before either result is checked, so each field runs its own check
    // even when the other fails; a && chain would skip the password.
    const bool emailValid = email_->validate();
    const bool passwordValid = password_->validate();
    if (!emailValid || !passwordValid) return;
    setBusy(true);
    // An earlier failure is dropped before the new request, so the line stays empty while busy.
    failure_.reset();
    error_->setMessage(std::nullopt);
    auto task =
        runSubmit(QPointer<RegisterScreen>(this), TovakaApiClient::normalizeEmail(email_->text()), password_->text());
    Q_UNUSED(task);
}

QCoro::Task<void> RegisterScreen::runSubmit(QPointer<RegisterScreen> self, QString email, QString password) {
    // The service is taken before the first suspension; self is only used again after the null
    // check below.
    AuthService& auth = self->auth_;
    std::optional<AuthFailure> failure;
    try {
        auto request = auth.registerAccount(email, password);
        co_await request;
    } catch (...) {
        // Any exception thrown by the request is turned into an AuthFailure here.
        failure = AuthFailure::from(std::current_exception());
    }
    // A screen destroyed while waiting gets nothing: the result is dropped.
    if (!self) co_return;
    self->failure_ = failure;
    // Busy ends on both outcomes, before the error text or the notice is shown.
    self->setBusy(false);
    if (failure) {
        self->retranslate();
    } else {
        self->showVerification();
    }
}

void RegisterScreen::changeEvent(QEvent* event) {
    // Texts are redone before the base class handles the event.
    if (event->type() == QEvent::LocaleChange) retranslate();
    QWidget::changeEvent(event);
}

}  // namespace tovaka
