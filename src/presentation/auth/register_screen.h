/*
 * Declares the sign-up screen with its form page, its verification page, accessors to their
 * widgets and state, and the coroutine that sends the request.
 */
#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

#include "presentation/auth/auth_failure.h"
#include "presentation/auth/auth_screen_context.h"

class QLabel;

namespace tovaka {

class AuthScaffold;
class AuthService;
class EmailField;
class InlineErrorText;
class PasswordField;
class PrimaryButton;
class PrivacyPolicyLink;

// Route /register (optional query `email`): creates an account, then tells the user to activate it from the
// verification e-mail before signing in. No session is created here.
class RegisterScreen : public QWidget {
    Q_OBJECT
public:
    RegisterScreen(const AuthScreenContext& context, AuthService& auth, const QString& initialEmail = {},
                   QWidget* parent = nullptr);

    AuthScaffold* scaffold() const { return scaffold_; }
    EmailField* emailField() const { return email_; }
    PasswordField* passwordField() const { return password_; }
    QLabel* passwordHint() const { return hint_; }
    PrimaryButton* submitButton() const { return submit_; }
    InlineErrorText* errorLine() const { return error_; }
    QWidget* formView() const { return formView_; }
    QWidget* verificationView() const { return verificationView_; }
    QLabel* verificationText() const { return verificationText_; }
    PrimaryButton* verificationSignInButton() const { return verificationSignIn_; }
    bool isBusy() const { return busy_; }
    bool isVerificationSent() const { return verificationSent_; }

public slots:
    void submit();

protected:
    void changeEvent(QEvent* event) override;

private:
    // Static, so it keeps no this across the await; it works through self, which turns null once
    // the screen is destroyed.
    static QCoro::Task<void> runSubmit(QPointer<RegisterScreen> self, QString email, QString password);

    void retranslate();
    void showVerification();
    void setBusy(bool busy);
    void goToLogin();

    AuthScreenContext context_;
    AuthService& auth_;
    AuthScaffold* scaffold_;
    // Shares one column with verificationView_; the form is shown until showVerification hides it.
    QWidget* formView_;
    EmailField* email_;
    PasswordField* password_;
    QLabel* hint_;
    InlineErrorText* error_;
    PrimaryButton* submit_;
    PrivacyPolicyLink* privacy_;
    QWidget* verificationView_;
    QLabel* verificationText_;
    PrimaryButton* verificationSignIn_;

    // Mirrors the submit button's busy state, both set together in setBusy.
    bool busy_ = false;
    // Set once on success and never cleared; it blocks submit and selects the inbox title.
    bool verificationSent_ = false;
    // The last failure, kept so its text can be rebuilt in another language; reset when a new
    // request starts.
    std::optional<AuthFailure> failure_;
};

}  // namespace tovaka
