#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

class QLabel;

namespace tovaka {

class AuthScaffold;
class EmailField;
class InlineErrorText;
class PrimaryButton;
class TovakaApiClient;
struct AuthScreenContext;

// Route /forgot-password: asks the backend to e-mail a password-reset link. Only a missing connection is
// reported; every other outcome shows the same "sent" view, so the screen never tells whether an address has
// an account.
class ForgotPasswordScreen : public QWidget {
    Q_OBJECT
public:
    ForgotPasswordScreen(const AuthScreenContext& context, TovakaApiClient& client, QWidget* parent = nullptr);

    AuthScaffold* scaffold() const { return scaffold_; }
    EmailField* emailField() const { return email_; }
    InlineErrorText* errorLine() const { return error_; }
    PrimaryButton* submitButton() const { return submit_; }
    QWidget* formView() const { return formView_; }
    QWidget* sentView() const { return sentView_; }
    QLabel* sentText() const { return sentText_; }
    PrimaryButton* signInButton() const { return signIn_; }
    bool isBusy() const { return busy_; }
    bool isSent() const { return sent_; }

public slots:
    void submit();

protected:
    void changeEvent(QEvent* event) override;

private:
    static QCoro::Task<void> runSubmit(QPointer<ForgotPasswordScreen> self, QString email);

    void retranslate();
    void setBusy(bool busy);
    void showSent();

    TovakaApiClient& client_;
    AuthScaffold* scaffold_;
    QWidget* formView_;
    EmailField* email_;
    InlineErrorText* error_;
    PrimaryButton* submit_;
    QWidget* sentView_;
    QLabel* sentText_;
    PrimaryButton* signIn_;

    bool busy_ = false;
    bool sent_ = false;
    bool offlineError_ = false;
};

}  // namespace tovaka
