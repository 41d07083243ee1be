#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QRegularExpression>
#include <QWidget>
#include <functional>

#include "data/providers/board_sync_providers.h"
#include "presentation/app_settings/settings_controls.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace tovaka {

class TovakaApiClient;

struct RemoteControllersServices {
    ControllersState& controllers;
    TovakaApiClient& api;
    // Starts a full sync without waiting for it: received boards follow the list of controllers.
    std::function<void()> startFullSync;
    SettingsControlServices controls;
    // While a lock code is set, asks for it over the widget: true when no code is set or it was given. A
    // professional added here may change every board of the account, so whoever holds the device must know it.
    std::function<QCoro::Task<bool>(QWidget* over)> confirmWithCode = {};
};

// The professionals who may create and edit boards for this account: the list, adding one by e-mail (after the lock
// code, when one is set) and removing one. A list that could not be loaded says so, with a retry, rather than
// passing for an empty one.
class RemoteControllersSection : public QWidget {
    Q_OBJECT
public:
    // One at sign, something before it, and a dot with something on each side after it; no white space.
    static bool isValidEmail(const QString& trimmed);

    explicit RemoteControllersSection(RemoteControllersServices services, QWidget* parent = nullptr);

    QLineEdit* emailField() const { return email_; }
    QPushButton* addButton() const { return add_; }
    QLabel* errorLabel() const { return error_; }
    bool isBusy() const { return busy_; }
    void add();

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuildList();
    void retranslate();
    void setError(const QString& text);
    void setBusy(bool busy);
    static QCoro::Task<void> addController(QPointer<RemoteControllersSection> self, RemoteControllersServices services,
                                           QString email);
    // Asks for the lock code first; adds once it was given.
    static QCoro::Task<void> addWithCode(QPointer<RemoteControllersSection> self, QString email);
    static QCoro::Task<void> removeController(QPointer<RemoteControllersSection> self, Controller controller);

    RemoteControllersServices services_;
    SettingsHeading* heading_;
    QWidget* list_;
    QVBoxLayout* listColumn_;
    QLineEdit* email_;
    QPushButton* add_;
    QLabel* error_;
    bool busy_ = false;
};

}  // namespace tovaka
