#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace tovaka {

class AuthService;
class TovakaApiClient;

enum class AdminUsersSort { boardsCount, lastLogin };

// The all-users list's query. The view sets `page` back to 1 whenever it changes another field.
struct AdminUsersQuery {
    QString q;  // trimmed
    AdminUsersSort sort = AdminUsersSort::boardsCount;
    bool ascending = false;
    int page = 1;
    bool includeInternal = false;

    bool operator==(const AdminUsersQuery&) const = default;
};

// One account row, read leniently.
struct AdminUserOverview {
    QString id;
    QString email;
    int boardsCount = 0;
    std::optional<QDateTime> lastLogin;
    bool isTherapist = false;

    static AdminUserOverview fromRow(const nlohmann::ordered_json& row);
};

// One page of the list.
struct AdminUsersPage {
    QList<AdminUserOverview> items;
    int total = 0;
    int page = 1;
    int pageSize = 20;

    int from() const { return items.isEmpty() ? 0 : (page - 1) * pageSize + 1; }
    int to() const { return items.isEmpty() ? 0 : (page - 1) * pageSize + static_cast<int>(items.size()); }
    bool hasNext() const { return to() < total; }

    static AdminUsersPage fromEnvelope(const nlohmann::ordered_json& reply);
};

// Integer reading with a fallback: integers, other numbers truncated, texts spelling an integer.
int adminAsInt(const nlohmann::ordered_json* value, int fallback = 0);
// A non-empty ISO-8601 text, else nothing.
std::optional<QDateTime> adminAsDate(const nlohmann::ordered_json* value);
// The value's text form; "" when missing or null.
QString adminAsText(const nlohmann::ordered_json* value);
// "boards_count" or "last_login".
QString adminSortName(AdminUsersSort sort);

// The query (kept for the program's life) and the page for it. Requests only for administrators; everyone else
// gets the empty page without a request. A change of the query or of the account asks again; an answer for an
// older query or account is dropped, so only the current query's page is shown.
class AdminUsersState : public QObject {
    Q_OBJECT
public:
    enum class Status { loading, loaded, failed };

    AdminUsersState(AuthService& auth, TovakaApiClient& api, QObject* parent = nullptr);

    const AdminUsersQuery& query() const { return query_; }
    // Does nothing when the query is the same.
    void setQuery(const AdminUsersQuery& query);
    // Asks again for the same query; the shown page stays until the answer replaces it.
    void refresh();
    // Starts the first request when none was made yet (the list is fetched only once a view shows it).
    void ensureLoaded();

    Status status() const { return status_; }
    const AdminUsersPage& page() const { return page_; }
    bool hasPage() const { return hasPage_; }

signals:
    void changed();

private:
    static QCoro::Task<void> load(QPointer<AdminUsersState> self, quint64 generation, AdminUsersQuery query);
    void start(bool keepPage);
    QString accountKey() const;

    AuthService& auth_;
    TovakaApiClient& api_;
    AdminUsersQuery query_;
    AdminUsersPage page_;
    bool hasPage_ = false;
    bool started_ = false;
    Status status_ = Status::loading;
    quint64 generation_ = 0;
    // Who the page was asked for: e-mail and role; a session change of the same account asks nothing.
    QString account_;
};

}  // namespace tovaka
