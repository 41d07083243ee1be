/*
 * Tests the home screen's developer tools. These tools export the active account's boards as a
 * JSON file handed to the share service, seed the built-in boards in two steps, and fully reset
 * the database behind a confirm dialog; the app-bar buttons that start each tool are tested too.
 * ToolsFixture builds the real export and reset services over a board store and two temporary
 * folders. The two seeding steps are local coroutines driven by SeedSteps, so a test can make
 * either step fail or hold the sync open. Every test builds its own fixture, shows a screen widget
 * that parents the dialogs and toasts, awaits the tool's task, and then reads toasts back from
 * every live widget.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "core/localization/app_localizations.h"
#include "data/services/all_boards_export_service.h"
#include "data/services/database_reset_service.h"
#include "data/services/debug_log_service.h"
#include "platform/file_asset_bundle.h"
#include "presentation/home/developer_tools.h"
#include "presentation/widgets/app_icons.h"
#include "presentation/widgets/toast_view.h"
#include "support/await_task.h"
#include "support/board_store_fixture.h"
#include "support/fake_share_service.h"

using namespace tovaka;
using tovaka::test::awaitTask;
using tovaka::test::BoardStoreFixture;

namespace {

// The fixture's active account is kMe by default, so boards owned by kOther belong to someone else
// as far as the export is concerned.
const QString kMe = QStringLiteral("account-me");
const QString kOther = QStringLiteral("account-other");
// The three file names the reset is checked against inside the data folder; the order database,
// log, shared memory is also the order in which the reset tests list them.
const QString kDatabase = QStringLiteral("tovaka.sqlite");
const QString kWal = QStringLiteral("tovaka.sqlite-wal");
const QString kShm = QStringLiteral("tovaka.sqlite-shm");

// Lets a held step go on.
class Gate : public QObject {
    Q_OBJECT
signals:
    // Emitting this resumes a syncStep that is suspended on the gate.
    void opened();
};

// The two steps of seeding, recorded; each can fail, and the sync can be held until the test lets it go.
struct SeedSteps {
    // Step names in the order they ran; "sync done" is added only after a held sync has been
    // released.
    QStringList ran;
    // When set, seedStep throws this message after recording itself, so the sync step never starts
    // and ran stays {"seed"}.
    std::optional<QString> seedFailure;
    // Thrown by syncStep after any hold, so a held sync can still end in failure.
    std::optional<QString> syncThrows;
    // Returned by syncStep when nothing throws; a report with failed entries is expected to end in
    // a failure toast, not in the updated message.
    SyncReport report;
    // When true, syncStep suspends on release until the test emits opened.
    bool holdSync = false;
    Gate release;
};

// Records "seed" before checking for a failure, so a failing seed still shows in ran. The throw
// happens inside the coroutine and reaches the tool only when it awaits the task.
QCoro::Task<void> seedStep(SeedSteps* steps) {
    steps->ran.append(QStringLiteral("seed"));
    if (steps->seedFailure) throw std::runtime_error(steps->seedFailure->toStdString());
    co_return;
}

// Records "sync" as soon as it starts, which lets a test see that the sync is running while it is
// still held.
QCoro::Task<SyncReport> syncStep(SeedSteps* steps) {
    steps->ran.append(QStringLiteral("sync"));
    if (steps->holdSync) {
        // The awaitable waits for one emission of the gate's opened signal; until then the
        // coroutine stays suspended and the tool awaiting it cannot finish.
        auto released = qCoro(&steps->release, &Gate::opened);
        co_await std::move(released);
        steps->ran.append(QStringLiteral("sync done"));
    }
    if (steps->syncThrows) throw std::runtime_error(steps->syncThrows->toStdString());
    co_return steps->report;
}

// Creates or truncates the file and writes one byte. A file that cannot be opened only produces a
// warning, and the test's own checks fail later.
void touch(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) qWarning("cannot create %s", qPrintable(path));
    file.write("x");
}

// Members are built in declaration order, so store, temp and dataFolder exist before the exporter,
// the reset service and tools that take them. The lambdas capture this and read account, steps and
// dataFolder only when called, so a test may change steps after construction and the tools see the
// change.
struct ToolsFixture {
    ToolsFixture()
        : exporter({store.boards(), store.tiles(), store.clock(), temp.path()}),
          reset({store.db(), [this] { return dataFolder.path(); }}),
          tools(HomeDeveloperToolsServices{
              .exporter = exporter,
              .activeAccountId = [this] { return account; },
              .share = share,
              .seedKeyboard = [this] { return seedStep(&steps); },
              .syncBuiltinBoards = [this] { return syncStep(&steps); },
              .debugLog = log,
              .databaseReset = reset,
          }) {
        // The screen is created after tools and parents every dialog and toast the tools show;
        // l10n() reads the localizations from it.
        screen = std::make_unique<QWidget>();
        // The English locale fixes the language of the texts that the tests compare.
        screen->setLocale(QLocale(QLocale::English));
        screen->resize(1000, 800);
        screen->show();
        // Dialogs and toasts need an exposed window. Failing to expose it only warns, and the
        // later waits then time out.
        if (!QTest::qWaitForWindowExposed(screen.get())) qWarning("screen not exposed");
    }

    // A null accountId gives an unowned board, which the export test expects to be included
    // alongside the active account's boards.
    void addBoard(const QString& id, std::optional<QString> accountId, const QString& name = QStringLiteral("Board")) {
        BoardEntity board = BoardStoreFixture::board(id, name);
        board.accountUserId = std::move(accountId);
        awaitTask(store.boards().createBoard(board));
    }

    QString dataFile(const QString& name) const { return QDir(dataFolder.path()).filePath(name); }

    // Polls until a child with this name exists under the screen and is visible. The screen is
    // read again on every poll because a test may destroy it, and the result is nullptr once
    // qWaitFor gives up.
    template <typename T = QWidget>
    T* shown(const QString& name) {
        T* found = nullptr;
        const bool shown = QTest::qWaitFor([&] {
            found = screen ? screen->findChild<T*>(name) : nullptr;
            return found && found->isVisible();
        });
        return shown ? found : nullptr;
    }

    // Starts the reset and answers its question with the named button.
    std::unique_ptr<QCoro::Task<void>> resetAnswering(const char* button) {
        // Calling resetDatabase starts the coroutine, which shows the question and suspends. The
        // task comes back unfinished so that the caller can await what the answer leads to.
        auto task = std::make_unique<QCoro::Task<void>>(tools.resetDatabase(screen.get()));
        // When no dialog appears, the task is still returned, and the caller's checks on files and
        // toasts decide the test.
        if (QDialog* dialog = shown<QDialog>(QStringLiteral("fullResetDialog")))
            dialog->findChild<QPushButton*>(QLatin1String(button))->click();
        else
            qWarning("no full-reset dialog");
        return task;
    }

    // Collects the message of every ToastView alive in the whole application, whatever its parent.
    // cleanup deletes leftover windows so that one test's toasts are not counted in the next.
    QStringList toasts() const {
        QStringList texts;
        for (QWidget* widget : QApplication::allWidgets())
            if (auto* toast = qobject_cast<ToastView*>(widget)) texts.append(toast->message());
        return texts;
    }

    const AppLocalizations& l10n() const { return AppLocalizations::of(screen.get()); }

    BoardStoreFixture store;
    QTemporaryDir temp;
    QTemporaryDir dataFolder;
    // The value the activeAccountId callback reports to the exporter.
    std::optional<QString> account = kMe;
    AllBoardsExportService exporter;
    FakeShareService share;
    SeedSteps steps;
    DebugLogService log;
    DatabaseResetService reset;
    // Receives references to the services declared above it, so it must be declared after them to
    // be built after them.
    HomeDeveloperTools tools;
    std::unique_ptr<QWidget> screen;
};

}  // namespace

class TestDeveloperTools : public QObject {
    Q_OBJECT

private slots:
    // Runs after each test. deleteLater followed by sending the DeferredDelete events destroys
    // every top-level widget at once instead of at some later event loop pass.
    void cleanup() {
        for (QWidget* widget : QApplication::topLevelWidgets()) widget->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // --- export ---

    void exportSharesTheActiveAccountsBoardsOnly() {
        // Three boards: one owned by the active account with a non-Latin name, one without an
        // owner, and one of another account. Only the first two must be exported.
        ToolsFixture f;
        f.addBoard(QStringLiteral("mine"), kMe, QStringLiteral("שלום"));
        f.addBoard(QStringLiteral("unowned"), std::nullopt);
        f.addBoard(QStringLiteral("others"), kOther);
        awaitTask(f.tools.exportAll(f.screen.get()));

        // Exactly one share carrying exactly one file.
        QCOMPARE(f.share.shares.size(), 1);
        QCOMPARE(f.share.shares[0].filePaths.size(), 1);
        const QString path = f.share.shares[0].filePaths[0];
        // The file is written into the folder given to the exporter, which is the fixture's temp
        // folder.
        QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(f.temp.path()).absoluteFilePath());
        QCOMPARE(QFileInfo(path).fileName(),
                 QStringLiteral("tovaka_export_%1.json").arg(f.store.clock().now().millisecondsSinceEpoch()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // at() throws on a missing key, so a file without boards, board, id or name fails the
        // test.
        const auto json = nlohmann::json::parse(file.readAll().toStdString());
        QStringList ids;
        QStringList names;
        for (const auto& item : json.at("boards")) {
            ids.append(QString::fromStdString(item.at("board").at("id")));
            names.append(QString::fromStdString(item.at("board").at("name")));
        }
        // Sorted first because the order in the file is not part of what is checked.
        std::sort(ids.begin(), ids.end());
        QCOMPARE(ids, (QStringList{"mine", "unowned"}));
        // The non-Latin name survives the trip through the JSON file.
        QVERIFY(names.contains(QStringLiteral("שלום")));
        // A successful export shows no toast; the share itself is the result.
        QVERIFY(f.toasts().isEmpty());
    }

    // Two ways for the export to end without sharing and without a toast: the screen goes away
    // mid-export, or the target folder cannot be written.
    void exportEndsQuietlyWhenItCannotWriteOrTheScreenWent() {
        ToolsFixture f;
        f.addBoard(QStringLiteral("mine"), kMe);
        // The export starts and runs until its first suspension; the screen is destroyed before
        // the task is awaited.
        auto running = f.tools.exportAll(f.screen.get());
        f.screen.reset();
        awaitTask(std::move(running));
        QVERIFY(f.share.shares.isEmpty());

        // A second fixture whose exporter writes into a folder that does not exist, two levels
        // deep, so writing the file fails.
        ToolsFixture g;
        AllBoardsExportService nowhere(
            {g.store.boards(), g.store.tiles(), g.store.clock(), g.temp.filePath(QStringLiteral("missing/deeper"))});
        // Reusing g's own callbacks means the exporter is the only thing that differs from a
        // working setup.
        HomeDeveloperToolsServices services = g.tools.services();
        HomeDeveloperTools broken(HomeDeveloperToolsServices{.exporter = nowhere,
                                                             .activeAccountId = services.activeAccountId,
                                                             .share = g.share,
                                                             .seedKeyboard = services.seedKeyboard,
                                                             .syncBuiltinBoards = services.syncBuiltinBoards,
                                                             .debugLog = g.log,
                                                             .databaseReset = g.reset});
        awaitTask(broken.exportAll(g.screen.get()));
        QVERIFY(g.share.shares.isEmpty());
        QVERIFY(g.toasts().isEmpty());
    }

    // --- seeding ---

    void seedingSaysUpdatedOnlyAfterBothSteps() {
        // The sync is held so the test can look at the moment when the seed is done and the sync
        // is not.
        ToolsFixture f;
        f.steps.holdSync = true;
        auto running = f.tools.seedBuiltinBoards(f.screen.get());
        // Waits until seed has run and sync has started; sync is now suspended on the gate.
        QTRY_COMPARE(f.steps.ran, (QStringList{"seed", "sync"}));
        // Lets events run for 20 ms so that an early toast would have a chance to appear before
        // the check.
        QTest::qWait(20);
        QVERIFY(f.toasts().isEmpty());
        // Releases the held sync; it records "sync done" and returns the default report.
        emit f.steps.release.opened();
        awaitTask(std::move(running));
        QCOMPARE(f.steps.ran, (QStringList{"seed", "sync", "sync done"}));
        // Exactly one toast, the updated message, and only after both steps.
        QCOMPARE(f.toasts(), QStringList{f.l10n().builtinBoardsUpdated()});
    }

    // Each row sets at most one failure. An empty string means no failure for that step, and
    // shownFailure is the text expected inside the error toast.
    void aFailedSeedingStepIsReported_data() {
        QTest::addColumn<QString>("seedFailure");
        QTest::addColumn<QString>("syncThrows");
        QTest::addColumn<int>("failedEntries");
        QTest::addColumn<QStringList>("ran");
        QTest::addColumn<QString>("shownFailure");
        // A failing seed stops before the sync, so only "seed" ran.
        QTest::newRow("the keyboard cannot be written")
            << "disk is full" << QString() << 0 << QStringList{"seed"} << "disk is full";
        QTest::newRow("the sync throws") << QString() << "no route" << 0 << QStringList{"seed", "sync"} << "no route";
        // Nothing throws, but the report counts 2 failed entries out of 3 pulled; the toast is
        // expected to carry that report's toString.
        QTest::newRow("the sync failed an entry") << QString() << QString() << 2 << QStringList{"seed", "sync"}
                                                  << SyncReport{.pulled = 3, .failed = 2}.toString();
    }
    void aFailedSeedingStepIsReported() {
        QFETCH(QString, seedFailure);
        QFETCH(QString, syncThrows);
        QFETCH(int, failedEntries);
        QFETCH(QStringList, ran);
        QFETCH(QString, shownFailure);
        ToolsFixture f;
        if (!seedFailure.isEmpty()) f.steps.seedFailure = seedFailure;
        if (!syncThrows.isEmpty()) f.steps.syncThrows = syncThrows;
        // The report is set in every row; in the first two rows failed is 0, so the thrown
        // exception is the only failure.
        f.steps.report = SyncReport{.pulled = 3, .failed = failedEntries};
        awaitTask(f.tools.seedBuiltinBoards(f.screen.get()));
        QCOMPARE(f.steps.ran, ran);
        const QStringList toasts = f.toasts();
        QCOMPARE(toasts.size(), 1);
        // The failure is expected to be shown with the databaseResetFailed text wrapped around the
        // failure message.
        QCOMPARE(toasts[0], f.l10n().databaseResetFailed(shownFailure));
        QVERIFY(toasts[0].startsWith(QStringLiteral("Error: ")));
    }

    // --- database reset ---

    void resetDeletesTheFilesAndSaysHowItWent_data() {
        // Names of the files created in the data folder before the reset.
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("undeletable");  // a folder in that file's place
        // Names of the files expected to remain afterwards, in the order database, log, shared
        // memory.
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<bool>("succeeds");
        // All three files go and the reset reports success.
        QTest::newRow("all three files") << QStringList{kDatabase, kWal, kShm} << QString() << QStringList() << true;
        // An empty folder still counts as a successful reset.
        QTest::newRow("no database file") << QStringList() << QString() << QStringList() << true;
        // The log name is taken by a non-empty folder, so it cannot be deleted as a file. The
        // database goes, while the log and the shared-memory file remain, which means the deletion
        // is expected to stop at the first file it cannot delete.
        QTest::newRow("the log file cannot be deleted")
            << QStringList{kDatabase, kShm} << kWal << QStringList{kWal, kShm} << false;
    }
    void resetDeletesTheFilesAndSaysHowItWent() {
        QFETCH(QStringList, files);
        QFETCH(QString, undeletable);
        QFETCH(QStringList, left);
        QFETCH(bool, succeeds);
        ToolsFixture f;
        for (const QString& name : files) touch(f.dataFile(name));
        // The folder gets a child so that it is not empty.
        if (!undeletable.isEmpty()) QVERIFY(QDir(f.dataFolder.path()).mkpath(undeletable + QStringLiteral("/inside")));

        // Confirms the question and awaits the whole reset.
        awaitTask(std::move(*f.resetAnswering("fullResetConfirm")));

        QStringList present;
        // The names are checked in the fixed order so that present can be compared with left as a
        // list.
        for (const QString& name : {kDatabase, kWal, kShm})
            if (QFileInfo::exists(f.dataFile(name))) present.append(name);
        QCOMPARE(present, left);
        const QStringList toasts = f.toasts();
        QCOMPARE(toasts.size(), 1);
        if (succeeds) {
            QCOMPARE(toasts[0], f.l10n().databaseResetDone());
        } else {
            // A partial delete is a failure, never "The database was reset".
            QVERIFY2(toasts[0].startsWith(QStringLiteral("Error: ")), qPrintable(toasts[0]));
            // The failure message must name the entry that could not be deleted.
            QVERIFY2(toasts[0].contains(undeletable), qPrintable(toasts[0]));
        }
    }

    // The dialog's texts and buttons follow the localizations, and Cancel ends the task with the
    // database file untouched and no toast.
    void theResetQuestionWarnsAndCancelKeepsEverything() {
        ToolsFixture f;
        touch(f.dataFile(kDatabase));
        // Started by hand, without resetAnswering, so that the dialog can be examined before it is
        // answered.
        auto task = std::make_unique<QCoro::Task<void>>(f.tools.resetDatabase(f.screen.get()));
        QDialog* dialog = f.shown<QDialog>(QStringLiteral("fullResetDialog"));
        QVERIFY(dialog);
        // Reads the text of the label with this object name inside the dialog.
        const auto text = [dialog](const char* name) {
            return dialog->findChild<QLabel*>(QLatin1String(name))->text();
        };
        QCOMPARE(text("fullResetTitle"), f.l10n().fullResetTitle());
        QCOMPARE(text("fullResetWarning"), f.l10n().fullResetWarning());
        QCOMPARE(text("fullResetDetail"), f.l10n().fullResetDetail());
        QCOMPARE(dialog->findChild<QPushButton*>(QStringLiteral("fullResetConfirm"))->text(),
                 f.l10n().fullResetAction());
        // Enter must not be the destructive answer.
        QVERIFY(!dialog->findChild<QPushButton*>(QStringLiteral("fullResetConfirm"))->isDefault());

        // Cancel must delete nothing and report nothing.
        dialog->findChild<QPushButton*>(QStringLiteral("fullResetCancel"))->click();
        awaitTask(std::move(*task));
        QVERIFY(QFileInfo::exists(f.dataFile(kDatabase)));
        QVERIFY(f.toasts().isEmpty());
    }

    // The dialog is a descendant of the screen, since shown() finds it there, so destroying the
    // screen destroys the open question. The reset must then end without deleting anything.
    void aScreenThatGoesWhileAskingDeletesNothing() {
        ToolsFixture f;
        touch(f.dataFile(kDatabase));
        auto task = f.tools.resetDatabase(f.screen.get());
        QVERIFY(f.shown<QDialog>(QStringLiteral("fullResetDialog")));
        f.screen.reset();
        awaitTask(std::move(task));
        QVERIFY(QFileInfo::exists(f.dataFile(kDatabase)));
    }

    // --- the app-bar buttons ---

    void theButtonsComeInOrderAndEachStartsItsTool() {
        ToolsFixture f;
        // The icons are loaded from the source folder named by an environment variable.
        FileAssetBundle assets(qEnvironmentVariable("TOVAKA_SOURCE_DIR"));
        AppIcons icons(assets);
        // The buttons are created as children of the screen and returned in display order.
        const QList<QAbstractButton*> buttons = makeDeveloperToolButtons(f.tools, f.screen.get(), icons);
        QStringList names;
        QStringList labels;
        for (QAbstractButton* button : buttons) {
            names.append(button->objectName());
            labels.append(button->text());
            QCOMPARE(button->parent(), f.screen.get());
            // Every button has an icon; the failure message names the button that has none.
            QVERIFY2(!button->icon().isNull(), qPrintable(button->objectName()));
        }
        // Order: export, seed, log, reset.
        QCOMPARE(names, (QStringList{"dev-export-all", "dev-seed-boards", "dev-log", "dev-reset-db"}));
        QCOMPARE(labels, (QStringList{f.l10n().devToolExportAll(), f.l10n().devToolBoards(), f.l10n().devToolLog(),
                                      f.l10n().devToolResetDb()}));

        // A click starts the tool without awaiting it, so each effect is polled for with QTRY.
        buttons[0]->click();
        QTRY_COMPARE(f.share.shares.size(), 1);
        buttons[1]->click();
        // With the default steps nothing fails and the report has no failed entries, so seeding
        // ends with the updated toast.
        QTRY_COMPARE(f.toasts(), QStringList{f.l10n().builtinBoardsUpdated()});
        buttons[2]->click();
        QDialog* logDialog = f.shown<QDialog>(QStringLiteral("debugLogDialog"));
        QVERIFY(logDialog);
        // The log dialog is closed before the next button is clicked.
        logDialog->close();
        buttons[3]->click();
        QVERIFY(f.shown<QDialog>(QStringLiteral("fullResetDialog")));
    }
};

QTEST_MAIN(TestDeveloperTools)
#include "test_developer_tools.moc"
