/*
 * Maps locations to page stacks with a fixed route table. matchPages takes the first table row
 * whose segments match and puts the parent's page beneath a child. redirected applies the
 * image-pack redirect and the start-up guard. go combines both, falls back to one not-found page,
 * and always emits pagesChanged.
 */
#include "presentation/navigation/app_router.h"

#include <QStringList>

namespace tovaka {

namespace {

// parentIndex counts positions in routeTable, so inserting or reordering rows shifts the indexes
// that children hold.
struct RouteSpec {
    RouteId id;
    QStringList segments;   // ":name" is a parameter
    int parentIndex;        // index in the table of the route this one lies over, or -1
    const char* keyPrefix;  // a page key of its own, or nullptr for the default (the matched path)
};

// In the order of registration; children follow their parents.
const QList<RouteSpec>& routeTable() {
    // Indexes 2 and 11 are board and managePatients; each lies before its children, since
    // matchPages reads the parent straight from the table.
    static const QList<RouteSpec> table = {
        {RouteId::splash, {}, -1, nullptr},
        {RouteId::home, {QStringLiteral("home")}, -1, nullptr},
        {RouteId::board, {QStringLiteral("board"), QStringLiteral(":boardId")}, -1, "board-"},
        {RouteId::boardEdit, {QStringLiteral("board"), QStringLiteral(":boardId"), QStringLiteral("edit")}, 2, nullptr},
        {RouteId::boardSettings,
         {QStringLiteral("board"), QStringLiteral(":boardId"), QStringLiteral("settings")},
         2,
         nullptr},
        {RouteId::settings, {QStringLiteral("settings")}, -1, nullptr},
        {RouteId::login, {QStringLiteral("login")}, -1, nullptr},
        {RouteId::registerAccount, {QStringLiteral("register")}, -1, nullptr},
        {RouteId::forgotPassword, {QStringLiteral("forgot-password")}, -1, nullptr},
        {RouteId::updateRequired, {QStringLiteral("update-required")}, -1, nullptr},
        {RouteId::create, {QStringLiteral("create")}, -1, nullptr},
        {RouteId::managePatients, {QStringLiteral("manage-patients")}, -1, nullptr},
        {RouteId::patientWorkspace, {QStringLiteral("manage-patients"), QStringLiteral(":rid")}, 11, nullptr},
        {RouteId::adminUserBoards, {QStringLiteral("admin-users"), QStringLiteral(":uid")}, -1, nullptr},
        {RouteId::inspectBoard, {QStringLiteral("inspect-board"), QStringLiteral(":boardId")}, -1, "inspect-board-"},
    };
    return table;
}

// `actual` holds decoded segments: a parameter takes one whole segment, whatever "/" or "?" it holds.
std::optional<QHash<QString, QString>> matchSegments(const QStringList& pattern, const QStringList& actual) {
    // Lengths must agree, so a pattern never matches a prefix: "/board/7" matches board but not
    // boardEdit.
    if (pattern.size() != actual.size()) return std::nullopt;
    QHash<QString, QString> params;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        // "/board//edit" names no board: an empty segment fills no parameter and no fixed part.
        if (actual[i].isEmpty()) return std::nullopt;
        if (pattern[i].startsWith(QLatin1Char(':'))) {
            params.insert(pattern[i].mid(1), actual[i]);
        } else if (pattern[i] != actual[i]) {
            return std::nullopt;
        }
    }
    return params;
}

RoutePage pageFor(const RouteSpec& spec, const QStringList& actual, const RouteLocation& location,
                  const QHash<QString, QString>& params) {
    // The page's location covers only as many segments as its own pattern, so for "/board/7/edit"
    // the parent board page gets "/board/7" while the child keeps all three.
    const QStringList own = actual.mid(0, spec.segments.size());
    RoutePage page;
    page.route = spec.id;
    page.params = params;
    page.location = RouteLocation{locationPath(own), location.query};
    // Only board and inspectBoard set a prefix, and both patterns carry boardId, so their keys
    // become "board-7" and "inspect-board-7"; the edit and settings children are keyed by their
    // full path.
    page.key = spec.keyPrefix ? QString::fromLatin1(spec.keyPrefix) + params.value(QStringLiteral("boardId"))
                              : page.location.path;
    return page;
}

bool isOpenBeforeStartup(const QString& path) {
    return path == QLatin1String("/") || path == QLatin1String("/login") || path == QLatin1String("/register") ||
           path == QLatin1String("/forgot-password");
}

}  // namespace

AppRouter::AppRouter(const StartupState& startup, QObject* parent) : QObject(parent), startup_(startup) {
    // The splash row has no segments and "/" yields none, so matchPages finds a page here.
    location_ = RouteLocation::parse(QStringLiteral("/"));
    pages_ = *matchPages(location_);
}

std::optional<QList<RoutePage>> AppRouter::matchPages(const RouteLocation& location) {
    const QStringList actual = location.segments();
    const auto& table = routeTable();
    for (const RouteSpec& spec : table) {
        auto params = matchSegments(spec.segments, actual);
        if (!params) continue;
        QList<RoutePage> pages;
        if (spec.parentIndex >= 0) {
            const RouteSpec& parent = table[spec.parentIndex];
            QHash<QString, QString> parentParams;
            // The parent receives only the parameters its own pattern names: boardId for
            // boardEdit, none for patientWorkspace.
            for (auto it = params->cbegin(); it != params->cend(); ++it) {
                if (parent.segments.contains(QLatin1Char(':') + it.key())) parentParams.insert(it.key(), it.value());
            }
            pages.append(pageFor(parent, actual, location, parentParams));
        }
        pages.append(pageFor(spec, actual, location, *params));
        return pages;
    }
    return std::nullopt;
}

RouteLocation AppRouter::redirected(const RouteLocation& location) const {
    RouteLocation current = location;
    // The image-pack settings page has no screen of its own, before and after start-up.
    if (current.path == QLatin1String("/settings/image-packs"))
        current = RouteLocation{QStringLiteral("/settings"), {}};
    // Before start-up completes, any path but "/", login, register and forgot-password goes to the
    // splash at "/", and its query is dropped.
    if (!startup_.completed() && !isOpenBeforeStartup(current.path)) current = RouteLocation{QStringLiteral("/"), {}};
    return current;
}

void AppRouter::go(const QString& location) {
    location_ = redirected(RouteLocation::parse(location));
    if (auto pages = matchPages(location_)) {
        pages_ = *pages;
    } else {
        RoutePage page;
        page.route = RouteId::notFound;
        // The key carries the path, so two different unknown locations never share a screen.
        page.key = QStringLiteral("not-found:") + location_.path;
        page.location = location_;
        pages_ = {page};
    }
    emit pagesChanged();
}

bool AppRouter::pop() {
    if (pages_.size() < 2) return false;
    // Goes through go, so the parent's location passes the redirects again and pagesChanged fires
    // as for any navigation.
    go(pages_[pages_.size() - 2].location.toString());
    return true;
}

}  // namespace tovaka
