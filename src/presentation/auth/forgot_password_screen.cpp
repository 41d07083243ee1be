/*
 * Shows the reset-request form and, after a request, swaps it for a "sent" message. submit
 * validates the address, marks the screen busy and starts runSubmit. runSubmit awaits the client's
 * forgotPassword call and, if the screen still exists, either shows the no-internet line through
 * retranslate or switches to the sent view. busy_ and sent_ block a second request, and
 * offlineError_ lets retranslate redraw the error in a new language.
 */
#include "presentation/auth/forgot_password_screen.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <optional>

#include "core/localization/app_localizations.h"
#include "core/util/describe_error.h"
#include "core/util/log_categories.h"
#include "data/services/api_exception.h"
#include "data/services/tovaka_api_client.h"
#include "presentation/auth/auth_message_view.h"
#include "presentation/auth/auth_scaffold.h"
#include "presentation/auth/auth_screen_context.h"
#include "presentation/auth/email_field.h"
#include "presentation/auth/inline_error_text.h"
#include "presentation/auth/primary_button.h"
#include "presentation/navigation/app_router.h"

namespace tovaka {

ForgotPasswordScreen::ForgotPasswordScreen(const AuthScreenContext& context, TovakaApiClient& client, QWidget* parent)
    : QWidget(parent), client_(client), scaffold_(new AuthScaffold(context, this)) {
    setObjectName(QStringLiteral("forgotPasswordScreen"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(scaffold_);

    auto* views = new QWidget(this);
    auto* viewsLayout = new QVBoxLayout(views);
    viewsLayout->setContentsMargins(0, 0, 0, 0);
    viewsLayout->setSpacing(0);

    formView_ = new QWidget(views);
    formView_->setObjectName(QStringLiteral("forgotForm"));
    auto* layout = new QVBoxLayout(formView_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    email_ = new EmailField(formView_);
    email_->setObjectName(QStringLiteral("forgotEmail"));
    error_ = new InlineErrorText(formView_);
    error_->setObjectName(QStringLiteral("forgotError"));
    submit_ = new PrimaryButton(formView_);
    submit_->setObjectName(QStringLiteral("forgotSubmit"));
    layout->addWidget(email_);
    layout->addWidget(error_);
    layout->addSpacing(24);
    layout->addWidget(submit_);

    // The message view supplies its own label and button; keeping them as sentText_ and signIn_
    // lets retranslate set their texts.
    auto* sent = new AuthMessageView(QStringLiteral("forgotSent"), QStringLiteral("forgotSignIn"), views);
    sentView_ = sent;
    sentText_ = sent->text();
    signIn_ = sent->button();
    // Only showSent reveals this view, and nothing in this screen hides it again or shows the form
    // back.
    sentView_->hide();

    viewsLayout->addWidget(formView_);
    viewsLayout->addWidget(sentView_);

    // The lambdas capture only the router, which outlives the screens, and not the context
    // argument, which is only a reference to the caller's copy.
    AppRouter& router = context.router;
    scaffold_->setOnBack([&router] { router.go(QStringLiteral("/login")); });
    scaffold_->setChild(views);

    connect(submit_, &QAbstractButton::clicked, this, &ForgotPasswordScreen::submit);
    // Enter in the address field goes through the same submit(), with the same busy, sent and
    // validation checks.
    connect(email_->input(), &QLineEdit::returnPressed, this, &ForgotPasswordScreen::submit);
    connect(signIn_, &QAbstractButton::clicked, this, [&router] { router.go(QStringLiteral("/login")); });
    // The router view focuses the screen; typing starts in the e-mail field.
    setFocusProxy(email_->input());
    retranslate();
}

void ForgotPasswordScreen::retranslate() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    scaffold_->setTitle(l10n.authResetTitle());
    scaffold_->setSubtitle(l10n.authResetSubtitle());
    submit_->setText(l10n.authResetSend());
    submit_->setAccessibleName(l10n.authResetSend());
    // offlineError_ lets the no-internet line be rebuilt in the new language on a locale change;
    // in every other state the line is cleared.
    error_->setMessage(offlineError_ ? std::optional<QString>(l10n.commonNoInternet()) : std::nullopt);
    sentText_->setText(l10n.authResetSent());
    signIn_->setText(l10n.authSignIn());
    signIn_->setAccessibleName(l10n.authSignIn());
}

void ForgotPasswordScreen::setBusy(bool busy) {
    busy_ = busy;
    submit_->setBusy(busy);
}

void ForgotPasswordScreen::showSent() {
    sent_ = true;
    formView_->hide();
    sentView_->show();
}

void ForgotPasswordScreen::submit() {
    // busy_ stops a second request while one is in flight; sent_ ignores any submit once the sent
    // view is up.
    if (busy_ || sent_) return;
    // An invalid address only shows the field's own message; no request is made.
    if (!email_->validate()) return;
    setBusy(true);
    // The earlier no-internet line is cleared before the new attempt, so a request that then
    // succeeds leaves no stale error.
    offlineError_ = false;
    error_->setMessage(std::nullopt);
    // The task is not kept; runSubmit gets a QPointer so it can tell after its await whether the
    // screen still exists.
    auto task = runSubmit(QPointer<ForgotPasswordScreen>(this), TovakaApiClient::normalizeEmail(email_->text()));
    Q_UNUSED(task);
}

QCoro::Task<void> ForgotPasswordScreen::runSubmit(QPointer<ForgotPasswordScreen> self, QString email) {
    // Safe to dereference here, before the first await, because submit has just run on this live
    // screen.
    TovakaApiClient& client = self->client_;
    bool offline = false;
    try {
        auto request = client.forgotPassword(email);
        co_await request;
    } catch (const OfflineException&) {
        offline = true;
    } catch (...) {
        // Refusals look exactly like success, so that no answer reveals whether the address has an account.
        qCInfo(lcAuth).noquote() << "[Auth] Password reset request failed:" << describeError(std::current_exception());
    }
    // The screen may have been destroyed while the request ran, for example by navigating away;
    // then nothing is touched.
    if (!self) co_return;
    self->setBusy(false);
    // Only OfflineException leads here; every other outcome, success or logged failure, falls
    // through to the sent view.
    if (offline) {
        self->offlineError_ = true;
        self->retranslate();
    } else {
        self->showSent();
    }
}

void ForgotPasswordScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LocaleChange) retranslate();
    QWidget::changeEvent(event);
}

}  // namespace tovaka
