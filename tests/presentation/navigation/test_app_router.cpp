/*
 * Checks AppRouter and RouterView together. AppRouter turns a location text into a stack of
 * RoutePage entries, each with a route id, a key, path parameters and query values. RouterView
 * builds one screen per key through a builder callback. A StartupState gates the router: until
 * markCompleted is called, only a few public locations get through and everything else lands on
 * the splash page. Data-driven rows cover each route, percent-encoding in ids and queries, and
 * empty or trailing segments. The view tests follow screens by QPointer to see when they are kept,
 * hidden or deleted, including during a held press and across a painted frame.
 */
#include <QSignalSpy>
#include <QtTest>

#include "presentation/navigation/app_router.h"
#include "presentation/navigation/route_location.h"
#include "presentation/navigation/router_view.h"
#include "support/window_input.h"

namespace tovaka {

namespace {

// Notes its size when it is first shown.
class FirstShowRecorder : public QWidget {
public:
    using QWidget::QWidget;
    // Stays invalid until the first show; since a default QSize is invalid, only that first show
    // is recorded.
    QSize sizeAtFirstShow;

protected:
    void showEvent(QShowEvent* event) override {
        if (!sizeAtFirstShow.isValid()) sizeAtFirstShow = size();
        QWidget::showEvent(event);
    }
};

// Counts the presses and releases it receives.
class PressRecorder : public QWidget {
public:
    using QWidget::QWidget;
    int presses = 0;
    int releases = 0;

protected:
    // Neither handler calls the base class; the counts show which widget Qt delivered each press
    // and release to.
    void mousePressEvent(QMouseEvent*) override { ++presses; }
    void mouseReleaseEvent(QMouseEvent*) override { ++releases; }
};

}  // namespace

// Each test builds its own StartupState and AppRouter; only the view tests add a RouterView with a
// builder callback.
class TestAppRouter : public QObject {
    Q_OBJECT

private slots:
    // Before startup completes, login, register (with its query), forgot-password and the splash
    // page get through. Every other location, known or unknown, shows the splash page '/'.
    void guardBeforeStartup_data() {
        QTest::addColumn<QString>("requested");
        QTest::addColumn<QString>("shown");
        QTest::newRow("home") << "/home"
                              << "/";
        QTest::newRow("board") << "/board/b1"
                               << "/";
        QTest::newRow("settings") << "/settings"
                                  << "/";
        QTest::newRow("update screen") << "/update-required"
                                       << "/";
        QTest::newRow("unknown") << "/nowhere"
                                 << "/";
        QTest::newRow("image packs") << "/settings/image-packs"
                                     << "/";
        QTest::newRow("login") << "/login"
                               << "/login";
        QTest::newRow("register keeps its query") << "/register?email=a%40b.c"
                                                  << "/register?email=a%40b.c";
        QTest::newRow("forgot password") << "/forgot-password"
                                         << "/forgot-password";
        QTest::newRow("splash") << "/"
                                << "/";
    }

    void guardBeforeStartup() {
        QFETCH(QString, requested);
        QFETCH(QString, shown);
        // A fresh StartupState has not completed, which is the state these rows need.
        StartupState startup;
        AppRouter router(startup);
        router.go(requested);
        QCOMPARE(router.locationText(), shown);
    }

    // Each row gives the route of the top page, the keys of the whole stack from bottom to top,
    // and one path parameter of the top page to check.
    void everyRouteAfterStartup_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<int>("route");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("param");
        QTest::addColumn<QString>("paramValue");
        auto r = [](RouteId id) { return static_cast<int>(id); };
        QTest::newRow("splash") << "/" << r(RouteId::splash) << QStringList{"/"} << ""
                                << "";
        QTest::newRow("home") << "/home" << r(RouteId::home) << QStringList{"/home"} << ""
                              << "";
        // Board pages key on 'board-' plus the decoded id; child routes such as edit and settings
        // stack their own page above it.
        QTest::newRow("board") << "/board/b1?workspace=r9" << r(RouteId::board) << QStringList{"board-b1"} << "boardId"
                               << "b1";
        QTest::newRow("board editor over its board") << "/board/b1/edit?workspace=r9" << r(RouteId::boardEdit)
                                                     << QStringList{"board-b1", "/board/b1/edit"} << "boardId"
                                                     << "b1";
        QTest::newRow("board settings over its board") << "/board/b2/settings" << r(RouteId::boardSettings)
                                                       << QStringList{"board-b2", "/board/b2/settings"} << "boardId"
                                                       << "b2";
        QTest::newRow("settings") << "/settings" << r(RouteId::settings) << QStringList{"/settings"} << ""
                                  << "";
        QTest::newRow("image packs go to settings")
            << "/settings/image-packs" << r(RouteId::settings) << QStringList{"/settings"} << ""
            << "";
        QTest::newRow("login") << "/login" << r(RouteId::login) << QStringList{"/login"} << ""
                               << "";
        QTest::newRow("register") << "/register" << r(RouteId::registerAccount) << QStringList{"/register"} << ""
                                  << "";
        QTest::newRow("update") << "/update-required" << r(RouteId::updateRequired) << QStringList{"/update-required"}
                                << ""
                                << "";
        QTest::newRow("create") << "/create?isTemplate=true" << r(RouteId::create) << QStringList{"/create"} << ""
                                << "";
        QTest::newRow("patients") << "/manage-patients" << r(RouteId::managePatients) << QStringList{"/manage-patients"}
                                  << ""
                                  << "";
        // The workspace opens over the patient list, so the list stays beneath it on the stack.
        QTest::newRow("workspace over patients")
            << "/manage-patients/r1?email=x%40y.z&builtin=1" << r(RouteId::patientWorkspace)
            << QStringList{"/manage-patients", "/manage-patients/r1"} << "rid"
            << "r1";
        QTest::newRow("admin user") << "/admin-users/u1?email=a%40b.c" << r(RouteId::adminUserBoards)
                                    << QStringList{"/admin-users/u1"} << "uid"
                                    << "u1";
        QTest::newRow("inspect") << "/inspect-board/b3?uid=u2" << r(RouteId::inspectBoard)
                                 << QStringList{"inspect-board-b3"} << "boardId"
                                 << "b3";
        // An unmatched path still yields one page, keyed 'not-found:' plus the path as written.
        QTest::newRow("no route") << "/boards" << r(RouteId::notFound) << QStringList{"not-found:/boards"} << ""
                                  << "";
        // An encoded "/" belongs to the id: it never reaches another route.
        QTest::newRow("encoded slash stays in the id")
            << "/board/x%2Fedit" << r(RouteId::board) << QStringList{"board-x/edit"} << "boardId"
            << "x/edit";
        // The parameter is decoded, but the child page's key keeps the path as written, %2F
        // included.
        QTest::newRow("encoded slash under a child route")
            << "/board/a%2Fb/settings" << r(RouteId::boardSettings) << QStringList{"board-a/b", "/board/a%2Fb/settings"}
            << "boardId"
            << "a/b";
        QTest::newRow("encoded question mark and percent")
            << "/inspect-board/a%3Fb%25c?uid=u2" << r(RouteId::inspectBoard) << QStringList{"inspect-board-a?b%c"}
            << "boardId"
            << "a?b%c";
        QTest::newRow("encoded slash in a patient id")
            << "/manage-patients/r%2F1" << r(RouteId::patientWorkspace)
            << QStringList{"/manage-patients", "/manage-patients/r%2F1"} << "rid"
            << "r/1";
        // An empty segment names nothing; it is not skipped.
        QTest::newRow("empty id before a child")
            << "/board//edit" << r(RouteId::notFound) << QStringList{"not-found:/board//edit"} << ""
            << "";
        QTest::newRow("empty segment before the id")
            << "/board//b1" << r(RouteId::notFound) << QStringList{"not-found:/board//b1"} << ""
            << "";
        QTest::newRow("leading empty segment")
            << "//home" << r(RouteId::notFound) << QStringList{"not-found://home"} << ""
            << "";
        // A single trailing slash is accepted, unlike an empty segment anywhere else.
        QTest::newRow("trailing slash") << "/board/b1/" << r(RouteId::board) << QStringList{"board-b1"} << "boardId"
                                        << "b1";
    }

    void everyRouteAfterStartup() {
        QFETCH(QString, location);
        QFETCH(int, route);
        QFETCH(QStringList, keys);
        QFETCH(QString, param);
        QFETCH(QString, paramValue);
        StartupState startup;
        startup.markCompleted();
        AppRouter router(startup);
        router.go(location);
        // Routes are compared as int because the data columns hold RouteId as int.
        QCOMPARE(static_cast<int>(router.pages().last().route), route);
        QStringList actual;
        for (const RoutePage& page : router.pages()) actual << page.key;
        QCOMPARE(actual, keys);
        // Rows with an empty param name skip the parameter check.
        if (!param.isEmpty()) QCOMPARE(router.pages().last().param(param), paramValue);
    }

    void queryValuesArePassedOnDecodedAndMissingOnesAbsent() {
        StartupState startup;
        startup.markCompleted();
        AppRouter router(startup);
        // %2B decodes to '+' and %40 to '@'; the query has no 'workspace' key at all.
        router.go(QStringLiteral("/manage-patients/r1?email=a%2Bb%40c.d&builtin=true"));
        const RoutePage& page = router.pages().last();
        QCOMPARE(page.query(QStringLiteral("email")), std::optional<QString>(QStringLiteral("a+b@c.d")));
        // Only "1" turns the built-in flag on; the screen compares, the router passes the text unchanged.
        QCOMPARE(page.query(QStringLiteral("builtin")), std::optional<QString>(QStringLiteral("true")));
        QCOMPARE(page.query(QStringLiteral("workspace")), std::nullopt);
    }

    void idsSurviveTheTripThroughALocation_data() {
        QTest::addColumn<QString>("id");
        QTest::newRow("slash") << "x/edit";
        QTest::newRow("question mark") << "a?workspace=r9";
        QTest::newRow("percent") << "50%";
        QTest::newRow("already encoded text") << "a%2Fb";
        QTest::newRow("hash") << "a#b";
        QTest::newRow("space and plus") << "a b+c";
        // The rows mix characters with a meaning in a URL (/, ?, %, #, space, +) with text that is
        // already encoded and with non-Latin text.
        QTest::newRow("hebrew") << "לוח";
    }

    // Every location the program builds from an id names that id again, and only it.
    void idsSurviveTheTripThroughALocation() {
        QFETCH(QString, id);
        StartupState startup;
        startup.markCompleted();
        AppRouter router(startup);
        // locationPath encodes each segment and locationWithQuery encodes each value. The id
        // therefore cannot split into more segments or spill into the query, and 'r 9' keeps its
        // space.
        const QString editor = locationWithQuery(locationPath({QStringLiteral("board"), id, QStringLiteral("edit")}),
                                                 {{QStringLiteral("workspace"), QStringLiteral("r 9")}});
        router.go(editor);
        QCOMPARE(static_cast<int>(router.pages().last().route), static_cast<int>(RouteId::boardEdit));
        QCOMPARE(router.pages().last().param(QStringLiteral("boardId")), id);
        QCOMPARE(router.pages().last().query(QStringLiteral("workspace")),
                 std::optional<QString>(QStringLiteral("r 9")));
        // Re-rendering the parsed location gives back the exact text that was built.
        QCOMPARE(router.locationText(), editor);

        // Popping the editor leaves its board page, with the same decoded id and the same query.
        QVERIFY(router.pop());
        QCOMPARE(static_cast<int>(router.pages().last().route), static_cast<int>(RouteId::board));
        QCOMPARE(router.pages().last().param(QStringLiteral("boardId")), id);
        QCOMPARE(router.pages().last().query(QStringLiteral("workspace")),
                 std::optional<QString>(QStringLiteral("r 9")));
    }

    void aQueryValueCannotAddKeys() {
        const QString text =
            locationWithQuery(QStringLiteral("/register"), {{QStringLiteral("email"), QStringLiteral("a@b.c&x=1")}});
        // The '&' inside the value is encoded when the text is built, so parsing yields one key,
        // not two.
        const RouteLocation parsed = RouteLocation::parse(text);
        QCOMPARE(parsed.query.size(), 1);
        QCOMPARE(parsed.queryValue(QStringLiteral("email")), std::optional<QString>(QStringLiteral("a@b.c&x=1")));
    }

    void popLeavesAChildForItsParentWithTheQuery() {
        StartupState startup;
        startup.markCompleted();
        AppRouter router(startup);
        router.go(QStringLiteral("/board/b1/edit?workspace=r9"));
        QVERIFY(router.pop());
        QCOMPARE(router.locationText(), QStringLiteral("/board/b1?workspace=r9"));
        // The board page is the only page left, so a second pop has nothing to return to and
        // fails.
        QVERIFY(!router.pop());
    }

    void routerViewKeepsScreensWithTheSameKey() {
        StartupState startup;
        startup.markCompleted();
        AppRouter router(startup);
        int built = 0;
        // The builder counts its calls and names each screen after its page key, so the test can
        // tell rebuilt screens from kept ones.
        RouterView view(router, [&built](const RoutePage& page, QWidget*) {
            ++built;
            auto* w = new QWidget;
            w->setObjectName(page.key);
            return w;
        });
        router.go(QStringLiteral("/board/a"));
        QPointer<QWidget> boardA = view.currentScreen();
        QCOMPARE(boardA->objectName(), QStringLiteral("board-a"));

        router.go(QStringLiteral("/board/a/edit"));
        // The board's screen stays, as the same object, at the bottom of the view's stack under
        // the editor.
        QCOMPARE(view.screens().first(), boardA.data());
        QCOMPARE(view.currentScreen()->objectName(), QStringLiteral("/board/a/edit"));

        // Back from the editor shows the same player screen, state and all.
        QVERIFY(router.pop());
        QCOMPARE(view.currentScreen(), boardA.data());

        const int before = built;
        router.go(QStringLiteral("/board/a"));
        // Going to the same key again reuses the screen; the builder is not called.
        QCOMPARE(built, before);
        QCOMPARE(view.currentScreen(), boardA.data());

        // Another board gets a fresh screen; the old one goes.
        router.go(QStringLiteral("/board/b"));
        QVERIFY(view.currentScreen() != boardA.data());
        // The old screen's deletion is deferred, so posted DeferredDelete events are flushed
        // before checking that it is gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(boardA.isNull());
    }

    // A screen is built inside the view and first shown at the view's size, so nothing in it is laid out at a
    // passing size (nor in a passing size class) before its first frame.
    void routerViewBuildsScreensInsideItselfAtItsSize() {
        StartupState startup;
        startup.markCompleted();
        AppRouter router(startup);
        QList<QWidget*> hosts;
        // The builder records which host it was given and parents the screen to that host.
        RouterView view(router, [&hosts](const RoutePage&, QWidget* host) {
            hosts << host;
            return new FirstShowRecorder(host);
        });
        view.resize(900, 700);
        view.show();
        router.go(QStringLiteral("/board/a"));
        auto* screen = static_cast<FirstShowRecorder*>(view.currentScreen());
        QCOMPARE(hosts.size(), 2);  // the first page's screen, then this one
        QCOMPARE(hosts.last(), &view);
        QCOMPARE(screen->parentWidget(), &view);
        QVERIFY(screen->isVisible());
        // The first-show size equals the view's, so the screen was never shown at another size
        // first.
        QCOMPARE(screen->sizeAtFirstShow, QSize(900, 700));
    }

    // A screen left is deleted at once, unless it hands widgets on to the next one: then it waits, hidden, until
    // the window's next frame and what that frame queued are done.
    void aScreenHandingOnWidgetsGoesAfterTheNextFrame_data() {
        QTest::addColumn<bool>("handsOn");
        QTest::newRow("plain screen") << false;
        QTest::newRow("hands on widgets") << true;
    }

    void aScreenHandingOnWidgetsGoesAfterTheNextFrame() {
        QFETCH(bool, handsOn);
        StartupState startup;
        startup.markCompleted();
        AppRouter router(startup);
        RouterView view(router, [](const RoutePage&, QWidget* host) { return new QWidget(host); });
        view.resize(400, 300);
        view.show();
        router.go(QStringLiteral("/board/a"));
        QPointer<QWidget> left = view.currentScreen();
        // Setting RouterView::handsOnWidgetsProperty on the screen about to be left makes the view
        // keep it until after the next frame.
        left->setProperty(RouterView::handsOnWidgetsProperty, handsOn);
        router.go(QStringLiteral("/board/b"));
        // Right after leaving, the screen is either already deleted or at least hidden.
        QVERIFY(left.isNull() || left->isHidden());
        // A deferred deletion runs on the next turn of the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A plain screen is gone after the flush; a screen handing on widgets survives it.
        QCOMPARE(left.isNull(), !handsOn);
        if (!handsOn) return;
        // What the frame's painting queued runs while the screen is still there.
        bool aliveAfterFrame = false;
        QObject queuedByPaint;
        struct PaintQueues : QObject {
            std::function<void()> onPaint;
            bool eventFilter(QObject*, QEvent* event) override {
                // std::exchange clears onPaint before calling it, so only the first paint queues
                // the check.
                if (event->type() == QEvent::Paint && onPaint) std::exchange(onPaint, nullptr)();
                return false;
            }
        } paints;
        paints.onPaint = [&] {
            // The lambda is queued from inside paint handling, so it runs on a later turn of the
            // event loop and records whether the left screen still exists at that point.
            QMetaObject::invokeMethod(
                &queuedByPaint, [&] { aliveAfterFrame = !left.isNull(); }, Qt::QueuedConnection);
        };
        view.currentScreen()->installEventFilter(&paints);
        view.currentScreen()->update();
        // Waits until the left screen is finally deleted, then checks that the work queued by the
        // paint ran while it still existed.
        QTRY_VERIFY(left.isNull());
        QVERIFY(aliveAfterFrame);
    }

    // A page left while a press on it is held (a hold that opens the editor): the next page shows on top at once,
    // and the left one stays, shown beneath it, until the press ends on the widget that took it; then it is hidden,
    // or gone when it is no longer a page.
    void aPageLeftDuringAPressKeepsItUntilTheRelease_data() {
        QTest::addColumn<QString>("next");
        QTest::addColumn<bool>("stays");  // still a page beneath the next one
        QTest::newRow("opened on top") << QStringLiteral("/board/a/edit") << true;
        QTest::newRow("replaced") << QStringLiteral("/board/b") << false;
    }
    void aPageLeftDuringAPressKeepsItUntilTheRelease() {
        QFETCH(QString, next);
        QFETCH(bool, stays);
        StartupState startup;
        startup.markCompleted();
        AppRouter router(startup);
        // Each screen is a PressRecorder, so presses and releases can be counted per screen.
        RouterView view(router, [](const RoutePage&, QWidget* host) { return new PressRecorder(host); });
        view.resize(400, 300);
        router.go(QStringLiteral("/board/a"));
        QPointer<PressRecorder> left = static_cast<PressRecorder*>(view.currentScreen());
        test::Finger finger(view);
        const QPoint at(200, 150);
        finger.press(at);
        // The press lands on the board page's screen.
        QCOMPARE(left->presses, 1);
        router.go(next);
        auto* opened = static_cast<PressRecorder*>(view.currentScreen());
        QVERIFY(opened != left);
        QVERIFY(opened->isVisible());
        // The new page is on top at the pressed point, yet the page it replaced is still visible
        // beneath it.
        QCOMPARE(view.childAt(at), opened);
        QVERIFY(left && left->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Even after the deferred deletions are flushed, the left screen remains while the press
        // is held.
        QVERIFY(left);
        finger.release(at);
        // The release goes to the widget that took the press, not to the one now under the point.
        QCOMPARE(left->releases, 1);
        QCOMPARE(opened->releases, 0);
        QTRY_VERIFY(!left || !left->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // In 'opened on top' the board page is still beneath the editor, so its screen stays. In
        // 'replaced' it is no longer a page and goes.
        QCOMPARE(!left.isNull(), stays);
        QVERIFY(opened->isVisible());
        // Back to the page beneath: it shows again, and takes the next press.
        if (stays) {
            QVERIFY(router.pop());
            QCOMPARE(view.currentScreen(), left.data());
            QVERIFY(left->isVisible());
            finger.click(at);
            // The click's press is the second one this screen has received.
            QCOMPARE(left->presses, 2);
        }
    }

    void theVersionCheckCanLeaveForTheUpdateScreenOnlyAfterStartup() {
        StartupState startup;
        AppRouter router(startup);
        // Before startup completes, the update screen is refused like the other non-public
        // locations, and the splash page shows.
        router.go(QStringLiteral("/update-required"));
        QCOMPARE(router.locationText(), QStringLiteral("/"));
        startup.markCompleted();
        // Once startup is marked complete, the same request gets through.
        router.go(QStringLiteral("/update-required"));
        QCOMPARE(router.locationText(), QStringLiteral("/update-required"));
    }
};

}  // namespace tovaka

QTEST_MAIN(tovaka::TestAppRouter)
#include "test_app_router.moc"
