/*
 * Reads the administrator's all-users list from the backend and keeps the page for the current
 * query. Lenient JSON readers turn each reply into an AdminUsersPage, using defaults for missing
 * or mistyped fields. AdminUsersState::start bumps a generation counter and launches the load
 * coroutine, and load drops any answer whose generation is no longer current or whose object is
 * gone. start, the session hook and setQuery share the query, the account key and the started
 * flag, so a request is made only on the first ensureLoaded, a changed query, a changed account or
 * refresh.
 */
#include "data/providers/admin_users_state.h"

#include <cmath>

#include "data/services/auth_service.h"
#include "data/services/tovaka_api_client.h"

namespace tovaka {

using Json = nlohmann::ordered_json;

namespace {

// Null when the value is not an object or lacks the key, so the result can go straight to the
// adminAs readers, which treat null as missing.
const Json* member(const Json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

}  // namespace

int adminAsInt(const Json* value, int fallback) {
    if (!value) return fallback;
    if (value->is_number_integer()) return static_cast<int>(value->get<qint64>());
    if (value->is_number_float()) {
        const double d = value->get<double>();
        // Truncates toward zero: 2.9 gives 2 and -2.9 gives -2; NaN and infinity give the
        // fallback.
        return std::isfinite(d) ? static_cast<int>(std::trunc(d)) : fallback;
    }
    if (value->is_string()) {
        bool ok = false;
        // Surrounding spaces are ignored, so " 42 " gives 42; "4.5" or "abc" fail toInt and give
        // the fallback.
        const int n = QString::fromStdString(value->get<std::string>()).trimmed().toInt(&ok);
        return ok ? n : fallback;
    }
    return fallback;
}

std::optional<QDateTime> adminAsDate(const Json* value) {
    if (!value || !value->is_string()) return std::nullopt;
    const QString text = QString::fromStdString(value->get<std::string>());
    if (text.isEmpty()) return std::nullopt;
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    // The form with milliseconds is tried first; plain ISO text without fractions gets a second
    // chance.
    if (!parsed.isValid()) parsed = QDateTime::fromString(text, Qt::ISODate);
    if (!parsed.isValid()) return std::nullopt;
    return parsed;
}

QString adminAsText(const Json* value) {
    if (!value || value->is_null()) return QString();
    if (value->is_string()) return QString::fromStdString(value->get<std::string>());
    // Numbers, booleans, arrays and objects come back as their JSON text, so a numeric id 7 reads
    // as "7".
    return QString::fromStdString(value->dump());
}

QString adminSortName(AdminUsersSort sort) {
    return sort == AdminUsersSort::lastLogin ? QStringLiteral("last_login") : QStringLiteral("boards_count");
}

AdminUserOverview AdminUserOverview::fromRow(const Json& row) {
    AdminUserOverview overview;
    overview.id = adminAsText(member(row, "id"));
    overview.email = adminAsText(member(row, "email"));
    overview.boardsCount = adminAsInt(member(row, "boards_count"));
    overview.lastLogin = adminAsDate(member(row, "last_login"));
    const Json* therapist = member(row, "is_therapist");
    // Only a JSON true counts; the string "true" or the number 1 leaves the flag false.
    overview.isTherapist = therapist && therapist->is_boolean() && therapist->get<bool>();
    return overview;
}

AdminUsersPage AdminUsersPage::fromEnvelope(const Json& reply) {
    AdminUsersPage page;
    if (const Json* items = member(reply, "items"); items && items->is_array()) {
        for (const Json& row : *items) {
            // Entries that are not objects are skipped instead of failing the whole page.
            if (row.is_object()) page.items.append(AdminUserOverview::fromRow(row));
        }
    }
    const int received = static_cast<int>(page.items.size());
    const Json* filtered = member(reply, "filtered_total");
    // filtered_total wins when present and not null, else total; if neither reads as an integer,
    // the number of received items is used. Example: 20 items and no totals give total 20, so on
    // page 1 to() is 20 and hasNext is false.
    page.total = filtered && !filtered->is_null() ? adminAsInt(filtered, received)
                                                  : adminAsInt(member(reply, "total"), received);
    page.page = adminAsInt(member(reply, "page"), 1);
    page.pageSize = adminAsInt(member(reply, "page_size"), 20);
    return page;
}

AdminUsersState::AdminUsersState(AuthService& auth, TovakaApiClient& api, QObject* parent)
    : QObject(parent), auth_(auth), api_(api) {
    // Restarts only once the list was started, and only when e-mail or role differ; a session
    // change that keeps both asks nothing.
    connect(&auth_, &AuthService::sessionChanged, this, [this] {
        if (started_ && accountKey() != account_) start(false);
    });
}

void AdminUsersState::ensureLoaded() {
    if (!started_) start(false);
}

void AdminUsersState::setQuery(const AdminUsersQuery& query) {
    if (query == query_) return;
    query_ = query;
    start(false);
}

void AdminUsersState::refresh() { start(true); }

QString AdminUsersState::accountKey() const {
    const std::optional<AuthSession>& session = auth_.session();
    return session ? session->email() + QLatin1Char('|') + session->role().value_or(QString()) : QString();
}

void AdminUsersState::start(bool keepPage) {
    started_ = true;
    // Recorded before the admin check, so the session hook compares against the account this start
    // served.
    account_ = accountKey();
    // A load still running from an earlier start holds a smaller number and is dropped when it
    // returns.
    const quint64 generation = ++generation_;
    // Non-administrators get an empty loaded page with no request; the generation bump above still
    // discards any earlier administrator load.
    if (!auth_.isAdmin()) {
        page_ = AdminUsersPage{};
        hasPage_ = true;
        status_ = Status::loaded;
        emit changed();
        return;
    }
    // refresh keeps the shown page and status, so the list does not blank while asking again.
    if (!keepPage) {
        hasPage_ = false;
        status_ = Status::loading;
        emit changed();
    }
    load(this, generation, query_);
}

// The query is taken by value so a later setQuery cannot change the request in flight; the
// QPointer shows whether the object was deleted during the await.
QCoro::Task<void> AdminUsersState::load(QPointer<AdminUsersState> self, quint64 generation, AdminUsersQuery query) {
    std::optional<AdminUsersPage> page;
    try {
        auto request = self->api_.adminListUsers(query.q, adminSortName(query.sort),
                                                 query.ascending ? QStringLiteral("asc") : QStringLiteral("desc"),
                                                 query.page, query.includeInternal);
        const Json reply = co_await request;
        page = AdminUsersPage::fromEnvelope(reply);
    } catch (...) {
        // Any exception, from the request or from reading the reply, ends as a failed status.
        page.reset();
    }
    // An answer for an older query or account is not this list's.
    if (!self || self->generation_ != generation) co_return;
    if (page) {
        self->page_ = *page;
        self->hasPage_ = true;
        self->status_ = Status::loaded;
    } else {
        // page_ and hasPage_ stay as they were, so a failed refresh still shows the earlier page.
        self->status_ = Status::failed;
    }
    emit self->changed();
}

}  // namespace tovaka
