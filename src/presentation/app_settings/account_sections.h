#pragma once

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "data/services/auth_session.h"
#include "presentation/app_settings/settings_controls.h"
#include "presentation/auth/dashboard_launcher.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tovaka {

class AnalyticsService;
class AuthService;
class PatientsState;
class TovakaApiClient;

struct AccountServices {
    AuthService& auth;
    AnalyticsService* analytics = nullptr;
    PatientsState& patients;
    AuthedWebServices web;
    // The remote-management web portal, e.g. "https://portal.example".
    QString portalOrigin;
    std::function<void(QString location)> go;
    SettingsControlServices controls;
};

// The signed-in account: its address, the web dashboard, signing out and, for a therapist, the portal.
class AccountSection : public QWidget {
    Q_OBJECT
public:
    explicit AccountSection(AccountServices services, QWidget* parent = nullptr);

    QPushButton* manageButton() const { return manage_; }
    QPushButton* signOutButton() const { return signOut_; }
    QPushButton* portalButton() const { return portal_; }
    QWidget* portalBlock() const { return portalBlock_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    static QCoro::Task<void> openPage(QPointer<AccountSection> self, bool portal);
    static QCoro::Task<void> signOut(QPointer<AccountSection> self, AccountServices services);

    AccountServices services_;
    QLabel* title_;
    QLabel* email_;
    QPushButton* manage_;
    QPushButton* signOut_;
    QWidget* portalBlock_;
    QLabel* portalTitle_;
    QLabel* portalText_;
    QPushButton* portal_;
    bool openingDashboard_ = false;
    bool openingPortal_ = false;
};

struct DeleteAccountServices {
    AuthService& auth;
    TovakaApiClient& api;
    AnalyticsService* analytics = nullptr;
    std::function<void(QString location)> go;
    SettingsControlServices controls;
    // Told of an account the backend deleted (its address and password checked): true when a lock code that the
    // account set went with it.
    std::function<QCoro::Task<bool>(AuthSession deleted)> accountDeleted = {};
};

// Asks for the e-mail, the password and a confirmation, then deletes the account on the backend. A deletion that
// went through always signs out, also when the settings screen has gone meanwhile.
class DeleteAccountDialog : public QDialog {
    Q_OBJECT
public:
    DeleteAccountDialog(DeleteAccountServices services, const QString& accountEmail, QWidget* parent);

    QLineEdit* emailField() const { return email_; }
    QLineEdit* passwordField() const { return password_; }
    QCheckBox* confirmBox() const { return confirm_; }
    QPushButton* deleteButton() const { return delete_; }
    QPushButton* cancelButton() const { return cancel_; }
    QLabel* errorLabel() const { return error_; }
    bool isBusy() const { return busy_; }
    bool canSubmit() const;
    void submit();

signals:
    // The deletion went through and took the lock code the account had set; sent before the dialog closes.
    void lockCodeRemoved();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    void refresh();
    void setError(const QString& text);
    static QCoro::Task<void> send(QPointer<DeleteAccountDialog> self, DeleteAccountServices services, QString email,
                                  QString password);

    DeleteAccountServices services_;
    QLineEdit* email_;
    QLineEdit* password_;
    QCheckBox* confirm_;
    QLabel* error_;
    QPushButton* cancel_;
    QPushButton* delete_;
    bool busy_ = false;
};

// After a deletion: forgets the analytics identity and signs out. Never throws.
QCoro::Task<void> signOutAfterDeletion(DeleteAccountServices services);

// The warning and the button that opens DeleteAccountDialog (nothing without a session).
class DeleteAccountSection : public QWidget {
    Q_OBJECT
public:
    explicit DeleteAccountSection(DeleteAccountServices services, QWidget* parent = nullptr);

    QPushButton* openButton() const { return open_; }
    void open();

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    static QCoro::Task<void> run(QPointer<DeleteAccountSection> self, DeleteAccountServices services, QString email);

    DeleteAccountServices services_;
    QLabel* title_;
    QLabel* warning_;
    QPushButton* open_;
};

}  // namespace tovaka
