#include <QAbstractButton>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>

#include "data/providers/home_lock_state.h"
#include "data/providers/home_state.h"
#include "data/providers/user_settings_state.h"
#include "data/services/auth_service.h"
#include "domain/repositories/board_repository.h"
#include "presentation/home/home_screen.h"
#include "presentation/home/reorderable_board_grid.h"
#include "presentation/navigation/app_router.h"
#include "presentation/navigation/router_view.h"
#include "support/app_harness.h"
#include "support/await_task.h"
#include "support/window_input.h"
#include "wiring/app_providers.h"
#include "wiring/app_screens.h"

namespace tovaka {

using test::AppHarness;
using test::awaitTask;

namespace {

BoardEntity ownBoard(const QString& id, const QString& name, const QString& account, int order) {
    const Timestamp now = Timestamp::systemNow();
    BoardEntity b{.id = id, .name = name, .createdAt = now, .updatedAt = now};
    b.gridColumns = 4;
    b.gridRows = 2;
    b.sortOrder = order;
    b.accountUserId = account;
    return b;
}

}  // namespace

// The home as the program builds it: every seam between the screen, its sections, its cards and the services
// below is filled, so what a user does on the real screen reaches the database and the router.
class TestHomeWiring : public QObject {
    Q_OBJECT

private:
    struct Home {
        Home() {
            account = h.storeSession(QStringLiteral("ann@example.org"), 3600);
            AppProviders& p = h.build();
            p.startup().markCompleted();
            awaitTask(p.auth().bootstrap());
            awaitTask(p.boards().createBoard(ownBoard(QStringLiteral("b-lunch"), QStringLiteral("Lunch"), account, 2)));
            awaitTask(p.boards().createBoard(ownBoard(QStringLiteral("b-park"), QStringLiteral("Park"), account, 1)));
            QTRY_VERIFY(p.home().lists().userBoards().isReady());
            p.router().go(QStringLiteral("/home"));
            view = std::make_unique<RouterView>(p.router(), makeAppScreenFactory(p));
            view->resize(1100, 800);
            view->show();
        }

        AppProviders& p() { return h.providers(); }
        HomeScreen* screen() const { return qobject_cast<HomeScreen*>(view->currentScreen()); }
        QWidget* card(const QString& id) const {
            return screen() ? screen()->findChild<QWidget*>(QStringLiteral("board-card-") + id) : nullptr;
        }
        void click(QWidget* w) {
            QTest::mousePress(w, Qt::LeftButton, {}, w->rect().center());
            QTest::mouseRelease(w, Qt::LeftButton, {}, w->rect().center());
            QCoreApplication::processEvents();
        }

        AppHarness h;
        QString account;
        std::unique_ptr<RouterView> view;
    };

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Locked, the own boards show as cards and a tap opens the board in the player.
    void aLockedTapOpensThePlayer() {
        Home home;
        QTRY_VERIFY(home.screen());
        QTRY_VERIFY(home.card(QStringLiteral("b-lunch")) && home.card(QStringLiteral("b-lunch"))->isVisible());
        QTRY_VERIFY(home.card(QStringLiteral("b-park")));
        home.click(home.card(QStringLiteral("b-lunch")));
        QTRY_COMPARE(home.p().router().locationText(), QStringLiteral("/board/b-lunch"));
    }

    // Unlocked, a tap opens the card's menu; "Duplicate" stores a copy named in the UI language.
    void anUnlockedMenuDuplicatesTheBoard() {
        Home home;
        QTRY_VERIFY(home.card(QStringLiteral("b-park")) && home.card(QStringLiteral("b-park"))->isVisible());
        home.p().homeLock().setLocked(false);
        home.click(home.card(QStringLiteral("b-park")));
        QToolButton* duplicate = nullptr;
        QTRY_VERIFY((duplicate = home.view->window()->findChild<QToolButton*>(
                         QStringLiteral("board-card-menu-duplicate"))) != nullptr);
        duplicate->click();
        const auto copyNamed = [&home](const QString& name) {
            for (const BoardPtr& b : home.p().home().lists().userBoards().boards())
                if (b->name == name) return true;
            return false;
        };
        QTRY_VERIFY(copyNamed(QStringLiteral("Park (עותק)")));
        QCOMPARE(home.p().router().locationText(), QStringLiteral("/home"));
    }

    // Unlocked, the section's grid owns the hold: a card held still lifts, and let go where it was taken it opens
    // the board's editor. The finger stays on the card from the press to the release, as on the screen.
    void anUnlockedCardHeldAndLetGoInPlaceOpensTheEditor() {
        Home home;
        QTRY_VERIFY(home.screen());
        home.p().homeLock().setLocked(false);
        QTRY_VERIFY(home.card(QStringLiteral("b-park")) && home.card(QStringLiteral("b-park"))->isVisible());
        ReorderableBoardGrid* grid = nullptr;
        for (QWidget* w = home.card(QStringLiteral("b-park")); w && !grid; w = w->parentWidget())
            grid = qobject_cast<ReorderableBoardGrid*>(w);
        QVERIFY(grid);
        test::Finger finger(*home.view);
        const QPoint at = test::centreInWindow(*home.card(QStringLiteral("b-park")));
        finger.press(at);
        QVERIFY(QTest::qWaitFor([grid] { return grid->isDragging(); }));
        finger.release(at);
        QTRY_COMPARE(home.p().router().locationText(), QStringLiteral("/board/b-park/edit"));
    }

    // Developer mode puts the four tools in the app bar; they are the program's own, wired to its services.
    void developerModeShowsTheTools() {
        Home home;
        QTRY_VERIFY(home.screen());
        QVERIFY(!home.screen()->findChild<QAbstractButton*>(QStringLiteral("dev-log")) ||
                !home.screen()->findChild<QAbstractButton*>(QStringLiteral("dev-log"))->isVisible());
        home.p().home().ui().setDevMode(true);
        for (const char* name : {"dev-export-all", "dev-seed-boards", "dev-log", "dev-reset-db"}) {
            QAbstractButton* tool = nullptr;
            QTRY_VERIFY((tool = home.screen()->findChild<QAbstractButton*>(QString::fromLatin1(name))) != nullptr);
            QTRY_VERIFY(tool->isVisible());
        }
    }

    // Wrong developer-mode passwords are counted for the program, not for one home screen: leaving the home for
    // the settings builds a new home screen on the way back, and the wait the wrong entries earned still holds.
    void theWaitAfterWrongPasswordsOutlivesTheHomeScreen() {
        Home home;
        QTRY_VERIFY(home.screen());
        QPointer<HomeScreen> first = home.screen();
        for (int i = 0; i < DeveloperModeSwitch::kFreeAttempts; ++i)
            QCOMPARE(first->developerModeSwitch().submitPassword(QStringLiteral("guess")),
                     DeveloperModeSwitch::Entry::Wrong);
        QCOMPARE(first->developerModeSwitch().waitBeforeNextEntry(), DeveloperModeSwitch::kFirstWait);

        home.p().router().go(QStringLiteral("/settings"));
        QTRY_VERIFY(!home.screen());
        home.p().router().go(QStringLiteral("/home"));
        QTRY_VERIFY(home.screen());
        QTRY_VERIFY(!first);

        DeveloperModeSwitch& again = home.screen()->developerModeSwitch();
        QCOMPARE(again.waitBeforeNextEntry(), DeveloperModeSwitch::kFirstWait);
        QCOMPARE(again.submitPassword(QStringLiteral("guess")), DeveloperModeSwitch::Entry::TooSoon);
        home.h.clock.advanceSeconds(DeveloperModeSwitch::kFirstWait.count());
        QCOMPARE(again.submitPassword(QStringLiteral("guess")), DeveloperModeSwitch::Entry::Wrong);
        QCOMPARE(again.waitBeforeNextEntry(), 2 * DeveloperModeSwitch::kFirstWait);
    }
};

}  // namespace tovaka

QTEST_MAIN(tovaka::TestHomeWiring)
#include "test_home_wiring.moc"
