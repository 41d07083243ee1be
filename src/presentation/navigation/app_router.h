#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "presentation/navigation/route_location.h"

namespace tovaka {

// Every screen a location can show.
enum class RouteId {
    splash,
    home,
    board,
    boardEdit,
    boardSettings,
    settings,
    login,
    registerAccount,
    forgotPassword,
    updateRequired,
    create,
    managePatients,
    patientWorkspace,
    adminUserBoards,
    inspectBoard,
    notFound,
};

// One page of the shown stack. A child route lies over its parent's page, so a location can give two pages.
struct RoutePage {
    RouteId route = RouteId::notFound;
    // Pages with equal keys at the same depth keep their screen when the location changes.
    QString key;
    // The location this page alone would have, with the query of the whole location.
    RouteLocation location;
    QHash<QString, QString> params;

    QString param(const QString& name) const { return params.value(name); }
    std::optional<QString> query(const QString& name) const { return location.queryValue(name); }
};

// False until the start-up sequence has finished; then true for the rest of the run.
class StartupState : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    bool completed() const { return completed_; }
    void markCompleted() {
        if (completed_) return;
        completed_ = true;
        emit completedChanged();
    }

    // Checks that start-up left running in the background; the program may end only when none is left.
    void beginBackgroundWork() { ++backgroundWork_; }
    void endBackgroundWork() { --backgroundWork_; }
    int pendingBackgroundWork() const { return backgroundWork_; }

signals:
    void completedChanged();

private:
    bool completed_ = false;
    int backgroundWork_ = 0;
};

// The program's one router: maps locations to page stacks, keeps the user on the splash screen until start-up
// has completed, and tells the view which pages to show.
class AppRouter : public QObject {
    Q_OBJECT
public:
    explicit AppRouter(const StartupState& startup, QObject* parent = nullptr);

    // The pages of a location by the route table alone; nothing when no route matches.
    static std::optional<QList<RoutePage>> matchPages(const RouteLocation& location);
    // The location after the start-up guard and the route-level redirects.
    RouteLocation redirected(const RouteLocation& location) const;

    // Replaces the shown pages by those of the location (after redirects). Starts at "/".
    void go(const QString& location);
    // Leaves a child page for its parent; false when there is no page beneath.
    bool pop();

    const RouteLocation& location() const { return location_; }
    QString locationText() const { return location_.toString(); }
    const QList<RoutePage>& pages() const { return pages_; }

signals:
    // After every navigation, also when the pages stayed the same.
    void pagesChanged();

private:
    const StartupState& startup_;
    RouteLocation location_;
    QList<RoutePage> pages_;
};

}  // namespace tovaka
