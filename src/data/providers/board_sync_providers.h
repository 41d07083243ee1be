#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>
#include <vector>

#include "data/services/board_sync_service.h"
#include "domain/entities/enums.h"
#include "domain/repositories/board_repository.h"

namespace tovaka {

class AuthService;
class TovakaApiClient;
class UserSettingsState;
class WatchSubscription;

// A recipient of the signed-in therapist's boards. A built-in patient holds the built-in boards of one language.
struct Patient {
    QString recipientId;
    QString recipientEmail;
    bool isBuiltin = false;
    std::optional<QString> builtinLanguage;  // "he", "en" or "ar", only for a built-in patient

    // Nothing for a row without "recipient_id".
    static std::optional<Patient> fromRow(const nlohmann::ordered_json& row);
    bool operator==(const Patient&) const = default;
};

// A therapist allowed to manage the signed-in account's boards.
struct Controller {
    QString id;  // the access link, used to remove it
    QString controllerUserId;
    QString controllerEmail;

    // Nothing for a row without "id" or "controller_user_id".
    static std::optional<Controller> fromRow(const nlohmann::ordered_json& row);
    bool operator==(const Controller&) const = default;
};

// The status the full and workspace syncs report; set only by the sync service.
class SyncStatusState : public QObject {
    Q_OBJECT
public:
    explicit SyncStatusState(QObject* parent = nullptr) : QObject(parent) {}
    SyncStatus status() const { return status_; }
    void set(SyncStatus status);

signals:
    void changed(tovaka::SyncStatus status);

private:
    SyncStatus status_ = SyncStatus::idle;
};

// A list the backend keeps about the signed-in account. It is loaded whenever the account changes and on
// refresh(), and is always whole: while loading it keeps the last list of the same account. A failure is a
// state of its own, so that a screen can tell "nobody" from "could not load".
class RemoteAccountList : public QObject {
    Q_OBJECT
public:
    enum class State { loading, loaded, failed };

    State state() const { return state_; }
    bool isLoaded() const { return state_ == State::loaded; }
    bool hasFailed() const { return state_ == State::failed; }
    // Why the last load failed; empty unless failed.
    const QString& error() const { return error_; }

    // Loads again; the newest load wins.
    void refresh();

signals:
    void changed();

protected:
    RemoteAccountList(AuthService& auth, QObject* parent);
    // Starts following the session; called once the derived object is complete.
    void follow();

    virtual QCoro::Task<nlohmann::ordered_json> fetch() = 0;
    // Replaces the list with the rows of a reply (empty for no rows).
    virtual void take(const nlohmann::ordered_json& rows) = 0;

private:
    static QCoro::Task<void> load(QPointer<RemoteAccountList> self, quint64 generation);

    AuthService& auth_;
    State state_ = State::loading;
    QString error_;
    std::optional<QString> account_;  // the signed-in e-mail
    quint64 generation_ = 0;
};

// The signed-in therapist's patients, in reply order.
class PatientsState : public RemoteAccountList {
    Q_OBJECT
public:
    PatientsState(AuthService& auth, TovakaApiClient& api, QObject* parent = nullptr);
    const QList<Patient>& patients() const { return patients_; }

protected:
    QCoro::Task<nlohmann::ordered_json> fetch() override;
    void take(const nlohmann::ordered_json& rows) override;

private:
    TovakaApiClient& api_;
    QList<Patient> patients_;
};

// The therapists who manage the signed-in account's boards, in reply order.
class ControllersState : public RemoteAccountList {
    Q_OBJECT
public:
    ControllersState(AuthService& auth, TovakaApiClient& api, QObject* parent = nullptr);
    const QList<Controller>& controllers() const { return controllers_; }

protected:
    QCoro::Task<nlohmann::ordered_json> fetch() override;
    void take(const nlohmann::ordered_json& rows) override;

private:
    TovakaApiClient& api_;
    QList<Controller> controllers_;
};

// Boards that controllers sent to the signed-in account, one group per controller user id: first every current
// controller in the controllers' order (a controller that sent nothing has an empty group), then former
// controllers whose boards are still here. Each group keeps the boards' stored order. Follows the database and
// the session.
class ReceivedBoardsState : public QObject {
    Q_OBJECT
public:
    struct Group {
        QString controllerUserId;
        BoardList boards;
    };

    // Every collaborator must outlive this object.
    ReceivedBoardsState(BoardRepository& boards, AuthService& auth, ControllersState& controllers,
                        QObject* parent = nullptr);
    ~ReceivedBoardsState() override;

    const std::vector<Group>& groups() const { return groups_; }
    // Controller user id → e-mail: the controller's own e-mail when it has one, else the first sender e-mail
    // of its boards.
    const QMap<QString, QString>& controllerEmails() const { return emails_; }
    bool isLoaded() const { return loaded_; }

    // The groups of a list of received boards, for these controllers.
    static std::vector<Group> group(const BoardList& received, const QList<Controller>& controllers);
    static QMap<QString, QString> emailsOf(const std::vector<Group>& groups, const QList<Controller>& controllers);

signals:
    void changed();

private:
    void subscribe(std::optional<QString> userId);
    void rebuild();

    BoardRepository& boards_;
    ControllersState& controllers_;
    std::unique_ptr<WatchSubscription> subscription_;
    std::optional<QString> userId_;
    bool subscribed_ = false;
    BoardList received_;
    bool loaded_ = false;
    std::vector<Group> groups_;
    QMap<QString, QString> emails_;
};

// The boards the signed-in therapist manages for one patient; made by the screen that shows them.
class ManagedBoardsState : public QObject {
    Q_OBJECT
public:
    // Every collaborator must outlive this object.
    ManagedBoardsState(QString recipientId, BoardRepository& boards, AuthService& auth, QObject* parent = nullptr);
    ~ManagedBoardsState() override;

    const QString& recipientId() const { return recipientId_; }
    const BoardList& boards() const { return list_; }
    bool isLoaded() const { return loaded_; }
    // Why the list could last not be read; cleared by the next list that could.
    const std::optional<QString>& error() const { return error_; }

signals:
    void changed();

private:
    void subscribe(std::optional<QString> userId);

    QString recipientId_;
    BoardRepository& boards_;
    std::unique_ptr<WatchSubscription> subscription_;
    std::optional<QString> userId_;
    bool subscribed_ = false;
    BoardList list_;
    bool loaded_ = false;
    std::optional<QString> error_;
};

// Calls `onChange` when the interface language changes from one known value to another, so that the built-in
// boards follow it; the language the settings first load with is no change.
class BuiltinLanguageFollower : public QObject {
    Q_OBJECT
public:
    BuiltinLanguageFollower(UserSettingsState& settings, std::function<void()> onChange, QObject* parent = nullptr);

private:
    std::optional<AppLanguage> seen_;
};

}  // namespace tovaka
