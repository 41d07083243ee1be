/*
 * Builds the sign-in form and runs sign-in through AuthService. submit validates both fields,
 * clears every earlier message and starts runSubmit. On success runSubmit routes to "/"; on
 * failure it stores either the unknown address or the failure. refreshMessage then picks the
 * single thing to show, checking unknownEmail_, then failure_, then the session-expired note, and
 * retranslate re-runs it on a locale change. The typed address is shared with the sign-up form
 * through the context's typedEmail.
 */
#include "presentation/auth/login_screen.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/localization/app_localizations.h"
#include "core/localization/auth_l10n.h"
#include "data/services/auth_service.h"
#include "data/services/tovaka_api_client.h"
#include "presentation/auth/auth_colors.h"
#include "presentation/auth/auth_scaffold.h"
#include "presentation/auth/auth_tab.h"
#include "presentation/auth/email_field.h"
#include "presentation/auth/inline_error_text.h"
#include "presentation/auth/password_field.h"
#include "presentation/auth/primary_button.h"
#include "presentation/navigation/app_router.h"
#include "presentation/widgets/privacy_link.h"

namespace tovaka {

LoginScreen::LoginScreen(const AuthScreenContext& context, AuthService& auth, QWidget* parent)
    : QWidget(parent), context_(context), auth_(auth), scaffold_(new AuthScaffold(context, this)) {
    setObjectName(QStringLiteral("loginScreen"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(scaffold_);

    auto* form = new QWidget(this);
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    email_ = new EmailField(form);
    email_->setObjectName(QStringLiteral("loginEmail"));
    // What was typed into the sign-up form before coming here.
    email_->setText(*context.typedEmail);
    // The lambda holds its own shared_ptr, so the shared string stays alive for as long as this
    // connection exists, even after the context copy is gone.
    connect(email_->input(), &QLineEdit::textChanged, this,
            [typed = context.typedEmail](const QString& text) { *typed = text; });
    password_ = new PasswordField(context.icons, form);
    password_->setObjectName(QStringLiteral("loginPassword"));
    layout->addWidget(email_);
    layout->addSpacing(16);
    layout->addWidget(password_);

    notice_ = new QFrame(form);
    notice_->setObjectName(QStringLiteral("unknownEmailNotice"));
    auto* noticeOuter = new QVBoxLayout(notice_);
    noticeOuter->setContentsMargins(0, 8, 0, 0);
    auto* noticeBox = new QFrame(notice_);
    noticeBox->setObjectName(QStringLiteral("unknownEmailNoticeBox"));
    noticeBox->setStyleSheet(
        QStringLiteral("QFrame#unknownEmailNoticeBox { border: 1px solid %1; border-radius: 12px; }")
            .arg(QColor::fromRgba(auth_colors::kFrame).name()));
    auto* noticeLayout = new QVBoxLayout(noticeBox);
    noticeLayout->setContentsMargins(12, 12, 12, 8);
    noticeLayout->setSpacing(4);
    noticeText_ = new QLabel(noticeBox);
    noticeText_->setObjectName(QStringLiteral("unknownEmailText"));
    noticeText_->setTextFormat(Qt::PlainText);
    noticeText_->setWordWrap(true);
    noticeText_->setAlignment(Qt::AlignCenter);
    noticeSignUp_ = new QPushButton(noticeBox);
    noticeSignUp_->setObjectName(QStringLiteral("unknownEmailSignUp"));
    noticeSignUp_->setProperty("variant", QStringLiteral("text"));
    noticeLayout->addWidget(noticeText_);
    noticeLayout->addWidget(noticeSignUp_, 0, Qt::AlignHCenter);
    noticeOuter->addWidget(noticeBox);
    // Shown only by refreshMessage, when unknownEmail_ is set.
    notice_->hide();
    layout->addWidget(notice_);

    error_ = new InlineErrorText(form);
    error_->setObjectName(QStringLiteral("loginError"));
    layout->addWidget(error_);

    layout->addSpacing(24);
    submit_ = new PrimaryButton(form);
    submit_->setObjectName(QStringLiteral("loginSubmit"));
    layout->addWidget(submit_);

    layout->addSpacing(8);
    forgot_ = new QPushButton(form);
    forgot_->setObjectName(QStringLiteral("loginForgotPassword"));
    forgot_->setProperty("variant", QStringLiteral("text"));
    layout->addWidget(forgot_, 0, Qt::AlignHCenter);

    privacy_ = new PrivacyPolicyLink(context.urlLauncher, context.deployment, context.log,
                                     AppLocalizations::of(this).authAcceptTermsLead(), form);
    layout->addWidget(privacy_);

    scaffold_->setTab(AuthTab::login);
    scaffold_->setShowLanguagePicker(true);
    scaffold_->setChild(form);

    connect(submit_, &QAbstractButton::clicked, this, &LoginScreen::submit);
    connect(password_->input(), &QLineEdit::returnPressed, this, &LoginScreen::submit);
    // Enter in the address field moves focus to the password field; Enter there submits.
    connect(email_->input(), &QLineEdit::returnPressed, password_->input(), qOverload<>(&QWidget::setFocus));
    connect(noticeSignUp_, &QPushButton::clicked, this, &LoginScreen::signUpWithUnknownEmail);
    connect(forgot_, &QPushButton::clicked, this, [this] { context_.router.go(QStringLiteral("/forgot-password")); });

    // The note shows on this opening only; the next sign-in screen starts without it.
    sessionExpiredNote_ = auth_.takeSessionExpired();
    // The router view focuses the screen; typing starts in the e-mail field.
    setFocusProxy(email_->input());
    retranslate();
}

void LoginScreen::retranslate() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    scaffold_->setSubtitle(l10n.authWelcomeSubtitle());
    noticeText_->setText(l10n.authUnknownEmail());
    noticeSignUp_->setText(l10n.authSignUp());
    submit_->setText(l10n.authSignIn());
    submit_->setAccessibleName(l10n.authSignIn());
    forgot_->setText(l10n.authForgotPassword());
    // leadingLabel can return null, so the new text is set only when there is a label.
    if (QLabel* lead = privacy_->leadingLabel()) lead->setText(l10n.authAcceptTermsLead());
    refreshMessage();
}

void LoginScreen::refreshMessage() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    // The unknown-address notice replaces the error line instead of adding to it; otherwise a
    // sign-in failure outranks the session-expired note.
    notice_->setVisible(unknownEmail_.has_value());
    if (unknownEmail_) {
        error_->setMessage(std::nullopt);
    } else if (failure_) {
        // The failure is kept as a value and turned into text here, so a locale change re-renders
        // it in the new language.
        error_->setMessage(failure_->text(l10n));
    } else if (sessionExpiredNote_) {
        error_->setMessage(l10n.authSessionExpired());
    } else {
        error_->setMessage(std::nullopt);
    }
}

void LoginScreen::setBusy(bool busy) {
    busy_ = busy;
    submit_->setBusy(busy);
}

void LoginScreen::submit() {
    if (busy_) return;
    // Both fields are validated before either result is checked, so both show their messages at
    // once; checking with && would skip the password when the address fails.
    const bool emailValid = email_->validate();
    const bool passwordValid = password_->validate();
    if (!emailValid || !passwordValid) return;
    // unknownEmail_ later holds this normalized form, which signUpWithUnknownEmail passes on to
    // the sign-up route.
    const QString email = TovakaApiClient::normalizeEmail(email_->text());
    setBusy(true);
    failure_.reset();
    unknownEmail_.reset();
    // Clearing the note here means the session-expired line never comes back on this screen after
    // the first attempt.
    sessionExpiredNote_ = false;
    refreshMessage();
    // The task is not kept; the QPointer lets runSubmit detect after its await that the screen was
    // destroyed.
    auto task = runSubmit(QPointer<LoginScreen>(this), email, password_->text());
    Q_UNUSED(task);
}

QCoro::Task<void> LoginScreen::runSubmit(QPointer<LoginScreen> self, QString email, QString password) {
    // Read before the first await, while the screen is known to be alive.
    AuthService& auth = self->auth_;
    std::optional<AuthFailure> failure;
    try {
        auto login = auth.login(email, password);
        co_await login;
    } catch (...) {
        failure = AuthFailure::from(std::current_exception());
    }
    // If the screen went away during sign-in, neither routing nor messages happen.
    if (!self) co_return;
    if (!failure) {
        self->context_.router.go(QString::fromUtf8("/"));
        // The router lets go of the screen later, never during go().
        if (self) self->setBusy(false);
        co_return;
    }
    // Only a backend failure whose message isAuthUserNotFound recognises becomes the sign-up
    // notice; network and other failures go to failure_ for the error line.
    if (failure->kind() == AuthFailure::Kind::backend && isAuthUserNotFound(failure->backendMessage())) {
        self->unknownEmail_ = email;
    } else {
        self->failure_ = failure;
    }
    self->setBusy(false);
    self->refreshMessage();
}

void LoginScreen::signUpWithUnknownEmail() {
    // With no unknown address stored, the empty string makes this the bare "/register".
    context_.router.go(registerTargetUri(AuthTab::registerAccount, unknownEmail_.value_or(QString())));
}

void LoginScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LocaleChange) retranslate();
    QWidget::changeEvent(event);
}

}  // namespace tovaka
