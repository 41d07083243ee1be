/*
 * Holds the account-scoped sync data the screens show: the backend's patient and controller lists,
 * the boards received from controllers grouped by sender, the boards managed for one patient, and
 * the sync status. RemoteAccountList runs the shared load flow: session notifications and refresh
 * start a generation-numbered coroutine that calls the derived class's fetch and hands the rows to
 * take, dropping stale answers. ReceivedBoardsState and ManagedBoardsState instead subscribe to
 * repository watches keyed by the session's user id and update on each emission.
 * BuiltinLanguageFollower reports language switches seen in the user settings.
 */
#include "data/providers/board_sync_providers.h"

#include "core/util/describe_error.h"
#include "core/util/log_categories.h"
#include "data/providers/user_settings_state.h"
#include "data/services/auth_service.h"
#include "data/services/tovaka_api_client.h"
#include "domain/repositories/watch_subscription.h"

namespace tovaka {

namespace {

using Json = nlohmann::ordered_json;

// A value as the backend's text for it: strings as they are, numbers and other scalars in their JSON form.
QString textOf(const Json& value) {
    if (value.is_string()) return QString::fromStdString(value.get<std::string>());
    if (value.is_null()) return QString();
    return QString::fromStdString(value.dump());
}

// A key holding JSON null counts as absent, so a row with "id": null fails the required-field
// checks.
bool present(const Json& row, const char* key) { return row.is_object() && row.contains(key) && !row[key].is_null(); }

QString field(const Json& row, const char* key) { return present(row, key) ? textOf(row[key]) : QString(); }

std::optional<QString> sessionUserId(const std::optional<AuthSession>& session) {
    return session ? session->userId() : std::nullopt;
}

}  // namespace

std::optional<Patient> Patient::fromRow(const Json& row) {
    if (!present(row, "recipient_id")) return std::nullopt;
    Patient patient;
    patient.recipientId = field(row, "recipient_id");
    patient.recipientEmail = field(row, "recipient_email");
    // Only a JSON boolean true marks a built-in patient.
    patient.isBuiltin = row.contains("is_builtin") && row["is_builtin"].is_boolean() && row["is_builtin"].get<bool>();
    if (patient.isBuiltin) {
        const QString language = field(row, "builtin_language");
        // Any other language, empty included, leaves builtinLanguage unset even for a built-in
        // patient.
        if (language == QLatin1String("he") || language == QLatin1String("en") || language == QLatin1String("ar")) {
            patient.builtinLanguage = language;
        }
    }
    return patient;
}

std::optional<Controller> Controller::fromRow(const Json& row) {
    if (!present(row, "id") || !present(row, "controller_user_id")) return std::nullopt;
    // The e-mail is optional and becomes empty text when missing.
    return Controller{field(row, "id"), field(row, "controller_user_id"), field(row, "controller_email")};
}

void SyncStatusState::set(SyncStatus status) {
    // Setting the current status again emits nothing.
    if (status == status_) return;
    status_ = status;
    emit changed(status);
}

RemoteAccountList::RemoteAccountList(AuthService& auth, QObject* parent) : QObject(parent), auth_(auth) {}

void RemoteAccountList::follow() {
    auth_.watchSession(this, [this](const std::optional<AuthSession>& session) {
        const std::optional<QString> account = session ? std::optional<QString>(session->email()) : std::nullopt;
        // Another account's list must not show while this one loads.
        if (account != account_) {
            account_ = account;
            // Taking an empty array clears the derived list before the new account's load begins.
            take(Json::array());
        }
        // Every session notification loads again, even when the e-mail is the same.
        refresh();
    });
}

void RemoteAccountList::refresh() { load(QPointer<RemoteAccountList>(this), ++generation_); }

QCoro::Task<void> RemoteAccountList::load(QPointer<RemoteAccountList> self, quint64 generation) {
    if (!self) co_return;
    // Signed out, the list is empty and counts as loaded, not failed, and no request is made.
    if (!self->auth_.session()) {
        self->take(Json::array());
        self->state_ = State::loaded;
        self->error_.clear();
        emit self->changed();
        co_return;
    }
    // A load already under way does not emit again, so overlapping refreshes stay quietly in the
    // loading state.
    if (self->state_ != State::loading) {
        self->state_ = State::loading;
        self->error_.clear();
        emit self->changed();
    }
    Json rows;
    QString error;
    try {
        auto fetch = self->fetch();
        rows = co_await fetch;
        // A reply that is not an array is a failure rather than an empty list.
        if (!rows.is_array()) error = QStringLiteral("the reply is not a list");
    } catch (...) {
        error = describeError(std::current_exception());
    }
    // An answer from an older generation, or for a destroyed object, is dropped without touching
    // any state.
    if (!self || generation != self->generation_) co_return;
    if (!error.isEmpty()) {
        qCWarning(lcSync).noquote() << "[Sync] Loading an account list failed:" << error;
        // A failure empties the list, whereas a load in progress keeps it.
        self->take(Json::array());
        self->state_ = State::failed;
        self->error_ = error;
    } else {
        self->take(rows);
        self->state_ = State::loaded;
        self->error_.clear();
    }
    emit self->changed();
}

PatientsState::PatientsState(AuthService& auth, TovakaApiClient& api, QObject* parent)
    : RemoteAccountList(auth, parent), api_(api) {
    // Called here and not in the base constructor because fetch and take are virtual and need the
    // derived object to be complete.
    follow();
}

QCoro::Task<Json> PatientsState::fetch() { return api_.listPatients(); }

void PatientsState::take(const Json& rows) {
    patients_.clear();
    for (const Json& row : rows) {
        // Rows without a recipient_id are skipped; the reply order is kept.
        if (auto patient = Patient::fromRow(row)) patients_.append(*patient);
    }
}

ControllersState::ControllersState(AuthService& auth, TovakaApiClient& api, QObject* parent)
    : RemoteAccountList(auth, parent), api_(api) {
    follow();
}

QCoro::Task<Json> ControllersState::fetch() { return api_.listControllers(); }

void ControllersState::take(const Json& rows) {
    controllers_.clear();
    for (const Json& row : rows) {
        if (auto controller = Controller::fromRow(row)) controllers_.append(*controller);
    }
}

ReceivedBoardsState::ReceivedBoardsState(BoardRepository& boards, AuthService& auth, ControllersState& controllers,
                                         QObject* parent)
    : QObject(parent), boards_(boards), controllers_(controllers) {
    // A new controllers list regroups the boards already received without touching the repository.
    connect(&controllers, &ControllersState::changed, this, &ReceivedBoardsState::rebuild);
    auth.watchSession(this, [this](const std::optional<AuthSession>& session) { subscribe(sessionUserId(session)); });
}

ReceivedBoardsState::~ReceivedBoardsState() = default;

void ReceivedBoardsState::subscribe(std::optional<QString> userId) {
    // Repeated notifications for the same user id keep the current subscription; the first call
    // always subscribes, even with no user id.
    if (subscribed_ && userId == userId_) return;
    subscribed_ = true;
    userId_ = userId;
    // Cleared before subscribing so the earlier account's boards never show for the new one;
    // rebuild then emits the controller-only groups.
    received_.clear();
    loaded_ = false;
    rebuild();
    // Assigning the new subscription destroys the previous WatchSubscription object.
    subscription_ = boards_.watchReceivedBoards(userId).subscribe(
        [this](const BoardList& boards) {
            received_ = boards;
            loaded_ = true;
            rebuild();
        },
        [](std::exception_ptr error) {
            qCWarning(lcSync).noquote() << "[Sync] Watching received boards failed:" << describeError(error);
        });
}

void ReceivedBoardsState::rebuild() {
    groups_ = group(received_, controllers_.controllers());
    emails_ = emailsOf(groups_, controllers_.controllers());
    emit changed();
}

std::vector<ReceivedBoardsState::Group> ReceivedBoardsState::group(const BoardList& received,
                                                                   const QList<Controller>& controllers) {
    std::vector<Group> groups;
    // A linear search over the vector keeps the groups in insertion order, which the result's
    // order relies on.
    auto find = [&groups](const QString& id) -> Group* {
        for (Group& g : groups) {
            if (g.controllerUserId == id) return &g;
        }
        return nullptr;
    };
    for (const Controller& controller : controllers) {
        // Controllers sharing a user id end up in one group.
        if (!find(controller.controllerUserId)) groups.push_back(Group{controller.controllerUserId, {}});
    }
    for (const BoardPtr& board : received) {
        // Boards without a sender user id are left out of every group.
        if (!board || !board->remoteCounterpartUserId) continue;
        const QString& sender = *board->remoteCounterpartUserId;
        Group* g = find(sender);
        if (!g) {
            groups.push_back(Group{sender, {}});
            g = &groups.back();
        }
        g->boards.push_back(board);
    }
    return groups;
}

QMap<QString, QString> ReceivedBoardsState::emailsOf(const std::vector<Group>& groups,
                                                     const QList<Controller>& controllers) {
    QMap<QString, QString> emails;
    for (const Group& g : groups) {
        for (const BoardPtr& board : g.boards) {
            if (board->remoteCounterpartEmail && !board->remoteCounterpartEmail->isEmpty()) {
                // Only the first non-empty sender e-mail in each group is kept.
                emails.insert(g.controllerUserId, *board->remoteCounterpartEmail);
                break;
            }
        }
    }
    // Runs second so a controller's own e-mail overwrites the sender e-mail: controller u1 with
    // e-mail A whose board came with e-mail B maps u1 to A.
    for (const Controller& controller : controllers) {
        if (!controller.controllerEmail.isEmpty())
            emails.insert(controller.controllerUserId, controller.controllerEmail);
    }
    return emails;
}

ManagedBoardsState::ManagedBoardsState(QString recipientId, BoardRepository& boards, AuthService& auth, QObject* parent)
    : QObject(parent), recipientId_(std::move(recipientId)), boards_(boards) {
    auth.watchSession(this, [this](const std::optional<AuthSession>& session) { subscribe(sessionUserId(session)); });
}

ManagedBoardsState::~ManagedBoardsState() = default;

void ManagedBoardsState::subscribe(std::optional<QString> userId) {
    if (subscribed_ && userId == userId_) return;
    subscribed_ = true;
    userId_ = userId;
    list_.clear();
    loaded_ = false;
    // The error is cleared along with the list so the new user starts without the old message.
    error_.reset();
    emit changed();
    subscription_ = boards_.watchManagedBoardsForRecipient(recipientId_, userId)
                        .subscribe(
                            [this](const BoardList& boards) {
                                list_ = boards;
                                loaded_ = true;
                                error_.reset();
                                emit changed();
                            },
                            [this](std::exception_ptr error) {
                                // Unlike received boards, the error is kept for the screen while
                                // the list stays as last read.
                                error_ = describeError(error);
                                qCWarning(lcSync).noquote() << "[Sync] Watching managed boards failed:" << *error_;
                                emit changed();
                            });
}

BuiltinLanguageFollower::BuiltinLanguageFollower(UserSettingsState& settings, std::function<void()> onChange,
                                                 QObject* parent)
    : QObject(parent) {
    connect(&settings, &UserSettingsState::changed, this, [this, &settings, onChange = std::move(onChange)] {
        // Notifications before the settings load are ignored so that default values are not taken
        // as the first language.
        if (!settings.isLoaded()) return;
        const AppLanguage language = settings.appLanguage();
        // The first loaded language only sets seen_: loading with language A makes no call, and a
        // later switch to B calls onChange once.
        const bool changed = seen_ && *seen_ != language;
        seen_ = language;
        // Settings changes that keep the same language make no call.
        if (changed && onChange) onChange();
    });
}

}  // namespace tovaka
