/*
 * Checks the screen shown when the board lists fail to load: it logs the failure once, shows the
 * raw details only in developer mode, and guards its refresh and data-reset actions. ErrorFixture
 * builds the view with UI state, lock state, a FakePinLockGate, a debug log and callbacks that
 * bump counters, so each test reads from those counters what the view asked for. A reset passes
 * through the lock code when locked, then a confirmation dialog, then the asynchronous reset, and
 * the restart follows only a reset that completes.
 */
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QtTest>
#include <memory>
#include <stdexcept>

#include "core/localization/app_localizations.h"
#include "data/providers/home_lock_state.h"
#include "data/providers/home_ui_state.h"
#include "data/services/debug_log_service.h"
#include "presentation/home/board_load_error.h"
#include "support/fake_pin_lock_gate.h"

using namespace tovaka;

namespace {

// Counts the call and finishes at once, as a reset that succeeds.
QCoro::Task<void> emptyTablesOk(int* calls) {
    ++*calls;
    co_return;
}

// The co_return makes this a coroutine, so the exception is kept in the task and reaches whoever
// awaits it instead of leaving the call itself.
QCoro::Task<void> emptyTablesFailing(int* calls) {
    ++*calls;
    throw std::runtime_error("database is locked");
    co_return;
}

struct ErrorFixture {
    explicit ErrorFixture(bool failingReset = false) {
        window = std::make_unique<QWidget>();
        window->setLocale(QLocale(QLocale::English));
        window->resize(800, 600);
        // The reset lambdas get a pointer to resets, bumped each time a reset coroutine runs.
        int* counter = &resets;
        // refreshLists and restartStartup capture this; window is declared after the state
        // objects, so it and the view it owns are destroyed before the objects those callbacks and
        // services refer to.
        BoardLoadErrorServices services{
            .ui = ui,
            .lock = lock,
            .pinLock = pin,
            .debugLog = log,
            .refreshLists = [this] { ++refreshes; },
            .resetData = failingReset
                             ? std::function<QCoro::Task<void>()>([counter] { return emptyTablesFailing(counter); })
                             : std::function<QCoro::Task<void>()>([counter] { return emptyTablesOk(counter); }),
            .restartStartup = [this] { ++restarts; },
        };
        // The message carries markup so the details label can be shown to render it as plain text;
        // the second string is the stack trace, and no image is given.
        view = new BoardLoadError(services, QStringLiteral("no such table: boards <b>x</b>"),
                                  QStringLiteral("#0 watch()"), QImage(), window.get());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    // The dialog may open after the click returns, so this polls for up to 1000 ms for a visible
    // resetDataDialog and gives null if none appears, which tells the table rows that confirmation
    // was never asked.
    QDialog* resetDialog() {
        QDialog* found = nullptr;
        const bool shown = QTest::qWaitFor(
            [&] {
                found = window->findChild<QDialog*>(QStringLiteral("resetDataDialog"));
                return found && found->isVisible();
            },
            1000);
        return shown ? found : nullptr;
    }

    void pressReset() { view->findChild<QPushButton*>(QStringLiteral("board-load-error-reset"))->click(); }

    HomeUiState ui;
    HomeLockState lock;
    FakePinLockGate pin;
    DebugLogService log;
    int refreshes = 0;
    int resets = 0;
    int restarts = 0;
    std::unique_ptr<QWidget> window;
    BoardLoadError* view = nullptr;
};

}  // namespace

class TestBoardLoadError : public QObject {
    Q_OBJECT

private slots:
    void logsTheFailureOnceAndShowsDetailsOnlyInDeveloperMode() {
        ErrorFixture f;
        // Building the view alone logs exactly one error, with a fixed prefix before the message
        // and the trace kept apart.
        QCOMPARE(f.log.entries().size(), 1);
        const DebugLogEntry entry = f.log.entries().first();
        QCOMPARE(entry.level, QStringLiteral("error"));
        QCOMPARE(entry.message, QStringLiteral("Board load stream error: no such table: boards <b>x</b>"));
        QCOMPARE(entry.stackTrace, std::optional<QString>(QStringLiteral("#0 watch()")));

        auto* details = f.view->findChild<QLabel*>(QStringLiteral("board-load-error-details"));
        QVERIFY(details->isHidden());
        // The details label follows developer mode as it changes, with no rebuild of the view.
        f.ui.setDevMode(true);
        QVERIFY(details->isVisible());
        // Plain text, so the <b> tags in the message show as characters.
        QCOMPARE(details->textFormat(), Qt::PlainText);
        QCOMPARE(details->text(), QStringLiteral("no such table: boards <b>x</b>\n\n#0 watch()"));
        f.ui.setDevMode(false);
        QVERIFY(details->isHidden());
        // Switching modes does not log again.
        QCOMPARE(f.log.entries().size(), 1);
    }

    void refreshRunsTheListsAgain() {
        ErrorFixture f;
        f.view->findChild<QPushButton*>(QStringLiteral("board-load-error-refresh"))->click();
        QCOMPARE(f.refreshes, 1);
        QCOMPARE(f.resets, 0);
    }

    // Whether the lock code is asked, and what follows: a reset only after the right code (or without a lock).
    void resetAsksTheLockCodeWhileLocked_data() {
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("hasCode");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("dismiss");
        QTest::addColumn<int>("codeDialogs");
        QTest::addColumn<bool>("confirmAsked");

        // codeDialogs counts the lock-code prompts: a wrong or dismissed code stops before
        // confirmation, while a lock with no code, or no lock at all, goes straight to it.
        QTest::newRow("locked, right code") << true << true << "1234" << false << 1 << true;
        QTest::newRow("locked, wrong code") << true << true << "9999" << false << 1 << false;
        QTest::newRow("locked, code dismissed") << true << true << "1234" << true << 1 << false;
        QTest::newRow("locked, no code set") << true << false << "" << false << 0 << true;
        QTest::newRow("unlocked, code set") << false << true << "" << false << 0 << true;
    }

    void resetAsksTheLockCodeWhileLocked() {
        QFETCH(bool, locked);
        QFETCH(bool, hasCode);
        QFETCH(QString, entry);
        QFETCH(bool, dismiss);
        QFETCH(int, codeDialogs);
        QFETCH(bool, confirmAsked);

        ErrorFixture f;
        f.lock.setLocked(locked);
        // The gate holds code 1234 only where the row sets a code; nextEntry is what it returns
        // for the prompt.
        if (hasCode) f.pin.code = QStringLiteral("1234");
        f.pin.nextEntry = entry;
        f.pin.dismissDialog = dismiss;
        f.pressReset();

        QDialog* confirm = f.resetDialog();
        QCOMPARE(f.pin.dialogCount, codeDialogs);
        QCOMPARE(confirm != nullptr, confirmAsked);
        if (!confirm) {
            QCOMPARE(f.resets, 0);
            QCOMPARE(f.restarts, 0);
            return;
        }
        confirm->findChild<QPushButton*>(QStringLiteral("resetDataConfirm"))->click();
        // The reset runs asynchronously, so this waits for the restart; by then the reset and one
        // refresh of the lists have run too.
        QTRY_COMPARE(f.restarts, 1);
        QCOMPARE(f.resets, 1);
        QCOMPARE(f.refreshes, 1);
    }

    void cancellingTheConfirmationResetsNothing() {
        ErrorFixture f;
        f.lock.setLocked(false);
        f.pressReset();
        QDialog* confirm = f.resetDialog();
        QVERIFY(confirm);
        confirm->findChild<QPushButton*>(QStringLiteral("resetDataCancel"))->click();
        // Cancelling closes the dialog and runs neither the reset nor the restart.
        QTRY_VERIFY(!f.window->findChild<QDialog*>(QStringLiteral("resetDataDialog")));
        QCOMPARE(f.resets, 0);
        QCOMPARE(f.restarts, 0);
    }

    void aFailedResetSaysSoAndDoesNotRestart() {
        ErrorFixture f(true);
        f.lock.setLocked(false);
        f.pressReset();
        QDialog* confirm = f.resetDialog();
        QVERIFY(confirm);
        confirm->findChild<QPushButton*>(QStringLiteral("resetDataConfirm"))->click();
        auto* failure = f.view->findChild<QLabel*>(QStringLiteral("board-load-error-failure"));
        // The failure label appears once the failing reset task is awaited; its text is the
        // localized message built from the exception's text.
        QTRY_VERIFY(failure->isVisible());
        QCOMPARE(failure->text(),
                 AppLocalizations::of(f.view).databaseResetFailed(QStringLiteral("database is locked")));
        QVERIFY(failure->text().startsWith(QStringLiteral("Error: ")));
        QCOMPARE(f.resets, 1);
        // The reset ran once and failed, so no restart follows.
        QCOMPARE(f.restarts, 0);
    }
};

QTEST_MAIN(TestBoardLoadError)
#include "test_board_load_error.moc"
