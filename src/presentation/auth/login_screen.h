#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

#include "presentation/auth/auth_failure.h"
#include "presentation/auth/auth_screen_context.h"

class QFrame;
class QLabel;
class QPushButton;

namespace tovaka {

class AuthScaffold;
class AuthService;
class EmailField;
class InlineErrorText;
class PasswordField;
class PrimaryButton;
class PrivacyPolicyLink;

// Route /login: signs an existing account in. An e-mail the backend does not know turns into an offer to sign
// up with it; a session that expired before this start is mentioned once.
class LoginScreen : public QWidget {
    Q_OBJECT
public:
    LoginScreen(const AuthScreenContext& context, AuthService& auth, QWidget* parent = nullptr);

    AuthScaffold* scaffold() const { return scaffold_; }
    EmailField* emailField() const { return email_; }
    PasswordField* passwordField() const { return password_; }
    PrimaryButton* submitButton() const { return submit_; }
    InlineErrorText* errorLine() const { return error_; }
    // Shown only while the backend's answer was an unknown e-mail.
    QFrame* unknownEmailNotice() const { return notice_; }
    QPushButton* unknownEmailSignUpButton() const { return noticeSignUp_; }
    QPushButton* forgotPasswordButton() const { return forgot_; }
    bool isBusy() const { return busy_; }

public slots:
    void submit();

protected:
    void changeEvent(QEvent* event) override;

private:
    static QCoro::Task<void> runSubmit(QPointer<LoginScreen> self, QString email, QString password);

    void retranslate();
    void refreshMessage();
    void setBusy(bool busy);
    void signUpWithUnknownEmail();

    AuthScreenContext context_;
    AuthService& auth_;
    AuthScaffold* scaffold_;
    EmailField* email_;
    PasswordField* password_;
    QFrame* notice_;
    QLabel* noticeText_;
    QPushButton* noticeSignUp_;
    InlineErrorText* error_;
    PrimaryButton* submit_;
    QPushButton* forgot_;
    PrivacyPolicyLink* privacy_;

    bool busy_ = false;
    std::optional<AuthFailure> failure_;
    bool sessionExpiredNote_ = false;
    std::optional<QString> unknownEmail_;
};

}  // namespace tovaka
