/*
 * Tests for the home screen, each built through HomeScreenFixture, which holds the account, lock,
 * UI state, board store, settings and fakes that record propagation runs, toasts, launched
 * addresses and routes, and builds a new screen on each show(). A test sets state on those shared
 * objects, shows the screen, finds child widgets by object name and checks their visibility and
 * text or what the fakes recorded. Several tests change shared state after the screen is shown, or
 * call show() again, to check that the screen follows later changes and that a new screen restores
 * scroll, dismissals and drawers from that state. The cases cover layout thresholds, the selection
 * bar, localized deletion and its failure, sending, the broadcast and update banners, back
 * handling of open folders, scrolling, developer mode, the title, the settings drawer and search.
 */
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

#include "core/localization/app_localizations.h"
#include "core/theme/app_theme.h"
#include "home_screen_fixture.h"
#include "presentation/board_settings/board_settings_panel.h"
#include "presentation/home/home_lock_button.h"
#include "presentation/home/home_screen_widgets.h"
#include "presentation/home/preview_fixture.h"
#include "presentation/widgets/back_intercept.h"
#include "support/release_witness.h"
#include "support/window_input.h"

using namespace tovaka;
using namespace tovaka::test;

namespace {

// Comparing as sets ignores order and repeats, for example {"b","a","a"} equals {"a","b"}.
QSet<QString> idSet(const QStringList& ids) { return QSet<QString>(ids.begin(), ids.end()); }

// Types as a keyboard would, any script.
void typeText(QWidget* field, const QString& text) {
    // Iterates UTF-16 units, so each QChar becomes one key press carrying it as text with key code
    // 0; the field takes the text even though no real key is named.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        // Only presses are sent; no key release follows.
        QApplication::sendEvent(field, &press);
    }
}

// The throw happens when the coroutine body runs, so the failure reaches whoever awaits the task;
// the co_return only makes this a coroutine and is never reached.
QCoro::Task<BroadcastMessage> failingFetch() {
    throw std::runtime_error("offline");
    co_return BroadcastMessage{};
}

// Answers at once with an enabled message that has text.
QCoro::Task<BroadcastMessage> greetingFetch() { co_return BroadcastMessage{true, QStringLiteral("Hello all")}; }

}  // namespace

class TestHomeScreen : public QObject {
    Q_OBJECT

private slots:
    // 699 and 700 sit on either side of the width where the patients and settings buttons gain
    // text labels.
    void patientsAndSettingsCarryLabelsFrom700Pixels_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("labelled");
        QTest::newRow("699") << 699 << false;
        QTest::newRow("700") << 700 << true;
    }
    void patientsAndSettingsCarryLabelsFrom700Pixels() {
        QFETCH(int, width);
        QFETCH(bool, labelled);
        HomeScreenFixture f;
        f.account.setSignedIn(true);
        f.account.setPatients({patient(QStringLiteral("p1"), false)});
        f.lock.setLocked(false);
        f.show(QLocale::English, QSize(width, 800));
        for (const char* name : {"home-patients", "home-settings"}) {
            auto* button = f.find<QToolButton>(QString::fromLatin1(name));
            QVERIFY(button->isVisible());
            // Below the threshold the buttons show only icons, and their tooltip then carries the
            // same text as the label.
            QCOMPARE(button->toolButtonStyle(), labelled ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
            // Icon-only buttons still say what they are.
            QCOMPARE(button->toolTip(), labelled ? QString() : button->text());
        }
        QCOMPARE(f.find<QToolButton>(QStringLiteral("home-settings"))->text(), QStringLiteral("Settings"));
    }

    // The patients button needs signed in, unlocked and any patient, even a built-in one; send
    // needs unlocked and at least one patient that is not built in, whether signed in or not.
    void patientsNeedAnyPatientWhileSendingNeedsARealOne_data() {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QList<Patient>>("patients");
        QTest::addColumn<bool>("patientsShown");
        QTest::addColumn<bool>("sendShown");
        const Patient builtin = patient(QStringLiteral("demo"), true);
        const Patient real = patient(QStringLiteral("p1"), false);
        QTest::newRow("no patients") << true << false << QList<Patient>{} << false << false;
        QTest::newRow("built-in only") << true << false << QList<Patient>{builtin} << true << false;
        QTest::newRow("built-in and real") << true << false << QList<Patient>{builtin, real} << true << true;
        QTest::newRow("signed out") << false << false << QList<Patient>{real} << false << true;
        QTest::newRow("locked") << true << true << QList<Patient>{real} << false << false;
    }
    void patientsNeedAnyPatientWhileSendingNeedsARealOne() {
        QFETCH(bool, signedIn);
        QFETCH(bool, locked);
        QFETCH(QList<Patient>, patients);
        QFETCH(bool, patientsShown);
        QFETCH(bool, sendShown);
        HomeScreenFixture f;
        f.addBoard(QStringLiteral("a"));
        f.show();
        // The lock and account change only after the screen is shown, so every row also checks
        // that the screen follows later changes.
        f.unlockWithSelection({});
        f.lock.setLocked(locked);
        f.account.setSignedIn(signedIn);
        f.account.setPatients(patients);
        QCOMPARE(f.find(QStringLiteral("home-patients"))->isVisible(), patientsShown);
        QCOMPARE(f.find(QStringLiteral("home-settings"))->isVisible(), !locked);
        QCOMPARE(f.screen->selectionBar()->isVisible(), !locked);
        // Send is checked only when unlocked, because locking hides the whole selection bar.
        if (!locked) QCOMPARE(f.find(QStringLiteral("selection-send"))->isVisible(), sendShown);
    }

    // Even with a real patient and a selection, send stays hidden when the fixture has no
    // propagation.
    void withoutPropagationNothingIsSent() {
        HomeScreenFixture f;
        f.withPropagation = false;
        f.account.setPatients({patient(QStringLiteral("p1"), false)});
        f.show();
        f.unlockWithSelection({QStringLiteral("a")});
        QVERIFY(!f.find(QStringLiteral("selection-send"))->isVisible());
    }

    void selectionBarCountsAndSelectsOnlyListedBoards() {
        HomeScreenFixture f;
        f.addBoard(QStringLiteral("a"));
        f.addBoard(QStringLiteral("b"));
        f.addBoard(QStringLiteral("F"), true);
        f.account.setPatients({patient(QStringLiteral("p1"), false)});
        f.show();
        // Waits until all three entries are listed, so the selection below works against the full
        // list.
        QVERIFY(f.listed(3));
        f.unlockWithSelection({});
        auto* count = f.find<QLabel>(QStringLiteral("selection-count"));
        auto* selectAll = f.find<QPushButton>(QStringLiteral("selection-select-all"));
        auto* clear = f.find<QPushButton>(QStringLiteral("selection-clear"));
        // An empty selection shows a prompt instead of a count, offers select-all but not clear,
        // and leaves delete and send disabled.
        QCOMPARE(count->text(), QStringLiteral("Select boards"));
        QVERIFY(selectAll->isVisible());
        QVERIFY(!clear->isVisible());
        QVERIFY(!f.find(QStringLiteral("selection-delete"))->isEnabled());
        QVERIFY(!f.find(QStringLiteral("selection-send"))->isEnabled());

        // A stale id and the folder are dropped; only the listed boards that are not folders stay.
        f.home.ui().setSelectedBoardIds(idSet({QStringLiteral("gone"), QStringLiteral("F")}));
        QCOMPARE(count->text(), QStringLiteral("2 selected"));
        // Select-all replaces the selection with exactly the two listed boards that are not
        // folders, so neither the stale id nor the folder survives.
        QTest::mouseClick(selectAll, Qt::LeftButton);
        QCOMPARE(f.home.ui().selectedBoardIds(), idSet({QStringLiteral("a"), QStringLiteral("b")}));
        QVERIFY(!selectAll->isVisible());
        QVERIFY(f.find(QStringLiteral("selection-delete"))->isEnabled());

        // Clearing empties the selection but keeps selection mode on; only cancel leaves it and
        // hides the bar.
        QTest::mouseClick(clear, Qt::LeftButton);
        QVERIFY(f.home.ui().selectedBoardIds().isEmpty());
        QVERIFY(f.home.ui().selectionMode());

        QTest::mouseClick(f.find<QPushButton>(QStringLiteral("selection-cancel")), Qt::LeftButton);
        QVERIFY(!f.home.ui().selectionMode());
        QVERIFY(!f.screen->selectionBar()->isVisible());
    }

    // With only a folder listed there is nothing select-all could pick, so it stays hidden.
    void selectAllNeverShowsWithOnlyFolders() {
        HomeScreenFixture f;
        f.addBoard(QStringLiteral("F"), true);
        f.show();
        QVERIFY(f.listed(1));
        f.unlockWithSelection({});
        QVERIFY(!f.find(QStringLiteral("selection-select-all"))->isVisible());
    }

    // Only the tall narrow size gets two rows; the same phone turned sideways and the wider size
    // keep one row.
    void selectionBarTakesTwoRowsOnAPhoneInPortrait_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("twoRows");
        QTest::newRow("phone portrait") << QSize(400, 800) << true;
        QTest::newRow("phone landscape") << QSize(800, 400) << false;
        QTest::newRow("tablet") << QSize(1000, 800) << false;
    }
    void selectionBarTakesTwoRowsOnAPhoneInPortrait() {
        QFETCH(QSize, size);
        QFETCH(bool, twoRows);
        HomeScreenFixture f;
        f.show(QLocale::English, size);
        f.unlockWithSelection({});
        // Retried because the bar settles its layout after it is shown.
        QTRY_COMPARE(f.screen->selectionBar()->isTwoRows(), twoRows);
        auto* cancel = f.find(QStringLiteral("selection-cancel"));
        auto* count = f.find(QStringLiteral("selection-count"));
        // Two rows: the count heads the first row and Cancel the second; one row: Cancel comes first.
        QTRY_VERIFY(twoRows ? count->y() < cancel->y() : cancel->x() < count->x());
    }

    // For each language, counts 1, 2 and 5 check that the question and the result each use the
    // right plural form.
    void deletingAsksAndReportsInEveryLanguage_data() {
        QTest::addColumn<QLocale::Language>("language");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("result");
        QTest::newRow("en 1") << QLocale::English << 1 << "Delete one board?"
                              << "Board deleted";
        QTest::newRow("en 2") << QLocale::English << 2 << "Delete 2 boards?"
                              << "2 boards deleted";
        QTest::newRow("en 5") << QLocale::English << 5 << "Delete 5 boards?"
                              << "5 boards deleted";
        QTest::newRow("he 1") << QLocale::Hebrew << 1 << "למחוק לוח אחד?"
                              << "הלוח נמחק";
        QTest::newRow("he 2") << QLocale::Hebrew << 2 << "למחוק 2 לוחות?"
                              << "נמחקו 2 לוחות";
        QTest::newRow("he 5") << QLocale::Hebrew << 5 << "למחוק 5 לוחות?"
                              << "נמחקו 5 לוחות";
        QTest::newRow("ar 1") << QLocale::Arabic << 1 << "حذف لوحة واحدة؟"
                              << "تم حذف اللوحة";
        QTest::newRow("ar 2") << QLocale::Arabic << 2 << "حذف لوحتين؟"
                              << "تم حذف لوحتين";
        QTest::newRow("ar 5") << QLocale::Arabic << 5 << "حذف 5 لوحات؟"
                              << "تم حذف 5 لوحات";
    }
    void deletingAsksAndReportsInEveryLanguage() {
        QFETCH(QLocale::Language, language);
        QFETCH(int, count);
        QFETCH(QString, question);
        QFETCH(QString, result);
        HomeScreenFixture f;
        QStringList ids;
        // Boards b0 to b(count-1) are selected while "kept" is left out, so the test also checks
        // that the deletion touches nothing else.
        for (int i = 0; i < count; ++i) {
            ids.append(QStringLiteral("b%1").arg(i));
            f.addBoard(ids.last());
        }
        f.addBoard(QStringLiteral("kept"));
        f.show(language);
        f.unlockWithSelection(ids);
        QTest::mouseClick(f.find<QToolButton>(QStringLiteral("selection-delete")), Qt::LeftButton);
        auto* box = f.dialog<QMessageBox>(QStringLiteral("delete-boards-dialog"));
        QVERIFY(box);
        QCOMPARE(box->text(), question);
        QCOMPARE(box->windowTitle(), AppLocalizations::of(f.screen.get()).homeDeleteBoardsTitle());
        QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("delete-boards-confirm")), Qt::LeftButton);
        // Retried because the deletion finishes after the confirm click; exactly one result toast
        // is expected.
        QTRY_COMPARE(f.toasts(), QStringList{result});
        for (const QString& id : ids) QVERIFY(!f.isLive(id));
        QVERIFY(f.isLive(QStringLiteral("kept")));
        // Every deleted id, and no other, must have been pushed, in any order.
        QCOMPARE(idSet(f.pushed), idSet(ids));
        QVERIFY(!f.home.ui().selectionMode());
        QVERIFY(f.home.ui().selectedBoardIds().isEmpty());
    }

    void cancellingTheQuestionDeletesNothing() {
        HomeScreenFixture f;
        f.addBoard(QStringLiteral("a"));
        f.show();
        f.unlockWithSelection({QStringLiteral("a")});
        // Called directly, deleteSelected returns a task that waits on the question, so the dialog
        // can be found and answered before the task is awaited.
        auto deleting = f.screen->deleteSelected();
        auto* box = f.dialog<QMessageBox>(QStringLiteral("delete-boards-dialog"));
        QVERIFY(box);
        QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("delete-boards-cancel")), Qt::LeftButton);
        awaitTask(std::move(deleting));
        QVERIFY(f.isLive(QStringLiteral("a")));
        QVERIFY(f.pushed.isEmpty());
        QVERIFY(f.home.ui().selectionMode());
    }

    // The default board setting is cleared only when that board is among the deleted ones.
    void deletingClearsTheOpeningBoardOnlyWhenItGoes_data() {
        QTest::addColumn<QString>("opening");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("deleted opening board") << "a" << true;
        QTest::newRow("other opening board") << "kept" << false;
    }
    void deletingClearsTheOpeningBoardOnlyWhenItGoes() {
        QFETCH(QString, opening);
        QFETCH(bool, cleared);
        HomeScreenFixture f;
        f.addBoard(QStringLiteral("a"));
        f.addBoard(QStringLiteral("kept"));
        // The default is written and awaited before the screen is shown.
        awaitTask(f.defaultBoard.setDefault(opening, QStringLiteral("home_menu")));
        f.show();
        f.unlockWithSelection({QStringLiteral("a")});
        QTest::mouseClick(f.find<QToolButton>(QStringLiteral("selection-delete")), Qt::LeftButton);
        auto* box = f.dialog<QMessageBox>(QStringLiteral("delete-boards-dialog"));
        QVERIFY(box);
        QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("delete-boards-confirm")), Qt::LeftButton);
        QTRY_VERIFY(!f.isLive(QStringLiteral("a")));
        // An empty optional stands for a cleared default; otherwise the opening id must survive
        // unchanged.
        const std::optional<QString> expected = cleared ? std::nullopt : std::optional<QString>(opening);
        QTRY_COMPARE(f.settings.defaultBoardId(), expected);
    }

    void aFailingDeleteSaysSoAndKeepsTheSelection() {
        HomeScreenFixture f;
        f.addBoard(QStringLiteral("a"));
        // The trigger aborts every UPDATE on the boards table with the message "disk is full",
        // which is how the test makes the deletion fail.
        awaitTask(f.store.db().run<void>([](SqlConnection& c) {
            c.executeScript(R"(CREATE TRIGGER refuse BEFORE UPDATE ON "boards"
                               BEGIN SELECT RAISE(ABORT, 'disk is full'); END)");
        }));
        awaitTask(f.defaultBoard.setDefault(QStringLiteral("a"), QStringLiteral("home_menu")));
        f.show();
        f.unlockWithSelection({QStringLiteral("a")});
        auto deleting = f.screen->deleteSelected();
        auto* box = f.dialog<QMessageBox>(QStringLiteral("delete-boards-dialog"));
        QVERIFY(box);
        QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("delete-boards-confirm")), Qt::LeftButton);
        awaitTask(std::move(deleting));
        // A failure gives one toast starting with "Error: " and carrying the database message, and
        // it leaves the board, the pushes, the selection and the default board as they were.
        QCOMPARE(f.toasts().size(), 1);
        QVERIFY2(f.toasts().first().startsWith(QStringLiteral("Error: ")), qPrintable(f.toasts().first()));
        QVERIFY(f.toasts().first().contains(QStringLiteral("disk is full")));
        QVERIFY(f.isLive(QStringLiteral("a")));
        QVERIFY(f.pushed.isEmpty());
        QVERIFY(f.home.ui().selectionMode());
        QCOMPARE(f.home.ui().selectedBoardIds(), idSet({QStringLiteral("a")}));
        QCOMPARE(f.settings.defaultBoardId(), std::optional<QString>(QStringLiteral("a")));
    }

    // A run happens only when patients were picked, and selection ends only when that run reports
    // it was sent; a dismissed sheet makes no run even though the fake would have reported
    // success.
    void sendingEndsSelectionOnlyWhenSent_data() {
        QTest::addColumn<bool>("picked");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<int>("runs");
        QTest::addColumn<bool>("selectionStays");
        QTest::newRow("sent") << true << true << 1 << false;
        QTest::newRow("not sent") << true << false << 1 << true;
        QTest::newRow("sheet dismissed") << false << true << 0 << true;
    }
    void sendingEndsSelectionOnlyWhenSent() {
        QFETCH(bool, picked);
        QFETCH(bool, sent);
        QFETCH(int, runs);
        QFETCH(bool, selectionStays);
        HomeScreenFixture f;
        const Patient p = patient(QStringLiteral("p1"), false);
        f.account.setPatients({p});
        // Leaving picked unset is how the fake stands in for a dismissed sheet.
        if (picked) f.propagation.picked = QList<Patient>{p};
        f.propagation.result = sent;
        f.show();
        f.unlockWithSelection({QStringLiteral("a")});
        // The selected ids and the picked patients go to the propagation run as they are.
        awaitTask(f.screen->sendSelected());
        QCOMPARE(f.propagation.runs.size(), runs);
        if (runs) {
            QCOMPARE(f.propagation.runs.first().boardIds, QStringList{QStringLiteral("a")});
            QCOMPARE(f.propagation.runs.first().patients, QList<Patient>{p});
        }
        QCOMPARE(f.home.ui().selectionMode(), selectionStays);
        QCOMPARE(f.home.ui().selectedBoardIds().isEmpty(), !selectionStays);
    }

    // No message, a message of only spaces, or a disabled one all keep the broadcast button
    // hidden; an enabled message with text around its spaces shows it.
    void broadcastShowsOnlyAnEnabledMessageWithText_data() {
        QTest::addColumn<bool>("present");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("shown");
        QTest::newRow("none") << false << true << "" << false;
        QTest::newRow("spaces only") << true << true << "   " << false;
        QTest::newRow("disabled") << true << false << "Hello" << false;
        QTest::newRow("enabled") << true << true << " Hello " << true;
    }
    void broadcastShowsOnlyAnEnabledMessageWithText() {
        QFETCH(bool, present);
        QFETCH(bool, enabled);
        QFETCH(QString, text);
        QFETCH(bool, shown);
        HomeScreenFixture f;
        if (present) f.appStatus.setBroadcast(BroadcastMessage{enabled, text});
        f.show();
        QCOMPARE(f.find(QStringLiteral("home-broadcast"))->isVisible(), shown);
    }

    void broadcastTextIsShownAsWrittenNeverAsMarkup() {
        HomeScreenFixture f;
        // The text has markup, an ampersand, and spaces and a newline around it.
        f.appStatus.setBroadcast(BroadcastMessage{true, QStringLiteral("  <b>hi</b> & <a href='x'>there</a>\n")});
        f.show();
        auto* button = f.find<QToolButton>(QStringLiteral("home-broadcast"));
        QTest::mouseClick(button, Qt::LeftButton);
        QDialog* dialog = f.dialog(QStringLiteral("broadcast-dialog"));
        QVERIFY(dialog);
        auto* text = dialog->findChild<QTextEdit*>(QStringLiteral("broadcast-text"));
        // Leading and trailing whitespace is trimmed, while tags and the ampersand stay as plain
        // characters.
        QCOMPARE(text->toPlainText(), QStringLiteral("<b>hi</b> & <a href='x'>there</a>"));
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("broadcast-title"))->text(), QStringLiteral("Message"));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("broadcast-close")), Qt::LeftButton);
        // Retried because the dialog may be removed only after more events have run.
        QTRY_VERIFY(!f.screen->findChild<QDialog*>(QStringLiteral("broadcast-dialog")));
    }

    // Each show() fetches again; the second uses a fetch that throws, and the stored message and
    // visible button must both survive.
    void broadcastIsFetchedAtStartAndAFailureKeepsTheLastMessage() {
        HomeScreenFixture f;
        f.fetchBroadcast = greetingFetch;
        f.show();
        QTRY_COMPARE(f.appStatus.broadcast(), std::optional<BroadcastMessage>(BroadcastMessage{true, "Hello all"}));
        QTRY_VERIFY(f.find(QStringLiteral("home-broadcast"))->isVisible());

        f.fetchBroadcast = failingFetch;
        f.show();
        // Gives the failing fetch time to run and fail before the checks.
        QTest::qWait(50);
        QCOMPARE(f.appStatus.broadcast(), std::optional<BroadcastMessage>(BroadcastMessage{true, "Hello all"}));
        QVERIFY(f.find(QStringLiteral("home-broadcast"))->isVisible());
    }

    // The dismissal has to live in the fixture's shared state, since a new screen from show()
    // still hides the banner, while a fresh fixture stands for a new start and shows it again.
    void updateBannerStaysDismissedUntilTheProgramStartsAgain() {
        HomeScreenFixture f;
        AppVersionStatus status;
        status.status = QStringLiteral("update_available");
        status.updateUrl = QStringLiteral("https://example.org/get");
        f.appStatus.setVersionStatus(status);
        f.show();
        QVERIFY(f.find(QStringLiteral("update-banner"))->isVisible());
        QTest::mouseClick(f.find<QToolButton>(QStringLiteral("update-banner-close")), Qt::LeftButton);
        QVERIFY(!f.find(QStringLiteral("update-banner"))->isVisible());
        f.show();  // the home again, in the same run
        QVERIFY(!f.find(QStringLiteral("update-banner"))->isVisible());

        HomeScreenFixture restarted;
        restarted.appStatus.setVersionStatus(status);
        restarted.show();
        QVERIFY(restarted.find(QStringLiteral("update-banner"))->isVisible());
    }

    // Only an https address that has a host is launched; other schemes, a missing host and an
    // empty address are never passed to the launcher.
    void updateOpensOnlyAnHttpsAddress_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << "https://example.org/download?v=2" << true;
        QTest::newRow("http") << "http://example.org/download" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("mail") << "mailto:someone@example.org" << false;
        QTest::newRow("no host") << "https:///download" << false;
        QTest::newRow("empty") << "" << false;
    }
    void updateOpensOnlyAnHttpsAddress() {
        QFETCH(QString, address);
        QFETCH(bool, opened);
        HomeScreenFixture f;
        AppVersionStatus status;
        status.status = QStringLiteral("update_available");
        status.updateUrl = address;
        f.appStatus.setVersionStatus(status);
        f.show();
        QTest::mouseClick(f.find<QPushButton>(QStringLiteral("update-banner-update")), Qt::LeftButton);
        // Gives the launch time to happen before the recorded addresses are read.
        QTest::qWait(20);
        QCOMPARE(f.urls.launchedUrls, opened ? QList<QUrl>{QUrl(address)} : QList<QUrl>{});
        // Refused addresses must stay empty, so rejected ones are filtered before they would reach
        // the launcher at all.
        QVERIFY(f.urls.refusedUrls.isEmpty());
    }

    // Keys name a scope, then the account ("null" when none is signed in) and a section; back
    // closes only the home folders of the current account, most recently opened first, and asks to
    // leave once none remain.
    void backClosesTheLastOpenHomeFolderBeforeAskingToLeave() {
        HomeScreenFixture f;
        f.openFolders.setOpenFolder(QStringLiteral("home:null:mine"), QStringLiteral("F1"));
        f.openFolders.setOpenFolder(QStringLiteral("home:null:templates"), QStringLiteral("F2"));
        f.openFolders.setOpenFolder(QStringLiteral("home:someone:mine"), QStringLiteral("F3"));
        f.openFolders.setOpenFolder(QStringLiteral("workspace:p1"), QStringLiteral("F4"));
        f.show();
        BackIntercept* back = f.screen->backIntercept();

        back->handleBack();
        // The templates folder, opened last, closes first; the other account's folder and the
        // workspace folder are never touched.
        QCOMPARE(f.openFolders.keys(), QStringList({"home:null:mine", "home:someone:mine", "workspace:p1"}));
        back->handleBack();
        QCOMPARE(f.openFolders.keys(), QStringList({"home:someone:mine", "workspace:p1"}));
        QVERIFY(!back->exitDialog());

        back->handleBack();
        QTRY_VERIFY(back->exitDialog());
        QCOMPARE(f.openFolders.keys(), QStringList({"home:someone:mine", "workspace:p1"}));
    }

    // After switching to account u1, back closes that account's folder rather than asking to
    // leave.
    void backFollowsTheSignedInAccountsFolders() {
        HomeScreenFixture f;
        f.openFolders.setOpenFolder(QStringLiteral("home:u1:mine"), QStringLiteral("F1"));
        f.show();
        f.home.lists().setActiveAccount(QStringLiteral("u1"));
        f.screen->backIntercept()->handleBack();
        QVERIFY(f.openFolders.keys().isEmpty());
        QVERIFY(!f.screen->backIntercept()->exitDialog());
    }

    // A 3000-pixel body makes the area scrollable, and an offset of 300 stored before show must be
    // restored on the first screen.
    void scrollOffsetIsKeptAndRestored() {
        HomeScreenFixture f;
        f.sectionsHeight = 3000;
        f.home.ui().setScrollOffset(300);
        f.show();
        QCOMPARE(f.sectionsArea, static_cast<QAbstractScrollArea*>(f.screen->body()));
        QScrollBar* scroll = f.screen->body()->verticalScrollBar();
        QTRY_COMPARE(scroll->value(), 300);
        // The wheel turned over the boards, two notches towards the user.
        QWidget* viewport = f.screen->body()->viewport();
        // -240 is two wheel notches of 120 each, and the test expects it to move the body further
        // down.
        wheel(*viewport, viewport->rect().center(), -240);
        const int reached = scroll->value();
        QVERIFY(reached > 300);
        // The reached value is written back to the shared offset, which is what the next screen
        // restores from.
        QCOMPARE(f.home.ui().scrollOffset(), double(reached));

        f.screen.reset();  // leaving the home
        f.show();
        QTRY_COMPARE(f.screen->body()->verticalScrollBar()->value(), reached);
    }

    // A press and release on the unlocked lock button locks it, hides the selection bar, empties
    // the selection and hides settings.
    void lockingWhileSelectingRemovesTheBar() {
        HomeScreenFixture f;
        f.show();
        f.unlockWithSelection({QStringLiteral("a")});
        QVERIFY(f.screen->selectionBar()->isVisible());
        auto* lockButton = f.find<HomeLockButton>(QStringLiteral("home-lock"));
        lockButton->handlePress();
        lockButton->handleRelease();
        QVERIFY(f.lock.isLocked());
        QVERIFY(!f.screen->selectionBar()->isVisible());
        QVERIFY(f.home.ui().selectedBoardIds().isEmpty());
        QVERIFY(!f.find(QStringLiteral("home-settings"))->isVisible());
    }

    // Five quick taps on the title are needed: four taps followed by a two-second pause start the
    // count again, then five taps ask once.
    void titleTapsSwitchDeveloperMode() {
        HomeScreenFixture f;
        f.show();
        auto* title = f.find(QStringLiteral("home-title"));
        for (int i = 0; i < 4; ++i) QTest::mouseClick(title, Qt::LeftButton);
        QCOMPARE(f.prompts, 0);
        f.clock.advanceSeconds(2);  // a pause starts the count again
        for (int i = 0; i < 5; ++i) QTest::mouseClick(title, Qt::LeftButton);
        QCOMPARE(f.prompts, 1);

        // The dialog switches it on through the screen's switch.
        f.screen->developerModeSwitch().switchOn();
        QVERIFY(f.find(QStringLiteral("dev-export-all")));
        QVERIFY(f.find(QStringLiteral("dev-reset-db"))->isVisible());
        QCOMPARE(f.find<QLabel>(QStringLiteral("home-version"))->text(), QStringLiteral("v1.2.3+45"));
        QVERIFY(f.find(QStringLiteral("home-version"))->isVisible());

        // Five more taps while on turn developer mode off at once, with no second prompt and a
        // toast instead.
        for (int i = 0; i < 5; ++i) QTest::mouseClick(title, Qt::LeftButton);
        QCOMPARE(f.prompts, 1);
        QVERIFY(!f.home.ui().devMode());
        QCOMPARE(f.toasts(), QStringList{QStringLiteral("Developer mode turned off")});
        // find returns null for the export widget once the mode is off, so it is removed rather
        // than just hidden.
        QVERIFY(!f.find(QStringLiteral("dev-export-all")));
        QVERIFY(!f.find(QStringLiteral("home-version"))->isVisible());
    }

    // Each language has its own brand text and font family; Hebrew shares the English family.
    void titleShowsTheBrandInTheUiLanguage_data() {
        QTest::addColumn<QLocale::Language>("language");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("family");
        QTest::newRow("en") << QLocale::English << "Tovaka"
                            << "SuezOne";
        QTest::newRow("he") << QLocale::Hebrew << "טוֹבָקָה"
                            << "SuezOne";
        QTest::newRow("ar") << QLocale::Arabic << "طوفاكا"
                            << "Lalezar";
    }
    void titleShowsTheBrandInTheUiLanguage() {
        QFETCH(QLocale::Language, language);
        QFETCH(QString, name);
        QFETCH(QString, family);
        HomeScreenFixture f;
        f.show(language, QSize(360, 700));
        auto* label = f.find<QLabel>(QStringLiteral("home-title-name"));
        QCOMPARE(label->text(), name);
        QCOMPARE(label->font().families().value(0), family);
        // Scaled down, never beyond its room.
        QVERIFY(label->font().pixelSize() <= HomeTitle::kNameSize);
        QVERIFY(QFontMetrics(label->font()).horizontalAdvance(name) <= f.find(QStringLiteral("home-title"))->width());
    }

    // The panel is 500 pixels on a 1000-pixel screen and 360 on a 400-pixel one, and it always
    // spans the screen's full height.
    void settingsDrawerFollowsTheSharedBoardId_data() {
        QTest::addColumn<QLocale::Language>("language");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("panelWidth");
        QTest::newRow("wide, en") << QLocale::English << 1000 << 500;
        QTest::newRow("narrow, en") << QLocale::English << 400 << 360;
        QTest::newRow("wide, he") << QLocale::Hebrew << 1000 << 500;
    }
    void settingsDrawerFollowsTheSharedBoardId() {
        QFETCH(QLocale::Language, language);
        QFETCH(int, width);
        QFETCH(int, panelWidth);
        HomeScreenFixture f;
        f.addBoard(QStringLiteral("a"));
        f.show(language, QSize(width, 700));
        QVERIFY(!f.screen->drawer());
        // Setting the board id on the shared UI state is what opens the drawer; there is none
        // before.
        f.home.ui().setSettingsBoardId(QStringLiteral("a"));
        EndDrawer* drawer = f.screen->drawer();
        QVERIFY(drawer);
        QTRY_VERIFY(drawer->isVisible());
        const QRect panel = drawer->panelGeometry();
        QCOMPARE(panel.width(), panelWidth);
        QCOMPARE(panel.height(), f.screen->height());
        // At the end side: the right in English, the left in Hebrew.
        QCOMPARE(language == QLocale::English ? panel.right() : panel.left(),
                 language == QLocale::English ? width - 1 : 0);
        auto* content = qobject_cast<BoardSettingsPanel*>(drawer->content());
        QVERIFY(content);
        QCOMPARE(content->boardId(), QStringLiteral("a"));

        QTest::mouseClick(content->findChild<QToolButton*>(QStringLiteral("board-settings-close")), Qt::LeftButton);
        // Closing the panel clears the shared id, removes the drawer and pushes no board.
        QCOMPARE(f.home.ui().settingsBoardId(), std::nullopt);
        QVERIFY(!f.screen->drawer());
        QVERIFY(f.pushed.isEmpty());  // the home form changes no board

        f.home.ui().setSettingsBoardId(QStringLiteral("a"));
        QVERIFY(f.screen->drawer());
        // A tap beside the panel closes it too, and the whole tap is the drawer's: nothing beneath it takes the
        // release.
        const QPoint beside = language == QLocale::English ? QPoint(5, 300) : QPoint(width - 5, 300);
        ReleaseWitness witness;
        Finger finger(*f.screen);
        finger.press(beside);
        fingerRests();
        finger.release(beside);
        QCOMPARE(f.home.ui().settingsBoardId(), std::nullopt);
        QVERIFY(!f.screen->drawer());
        // The release is delivered only to the drawer, so nothing underneath acts on the tap.
        QCOMPARE(witness.receivers, QStringList{QStringLiteral("home-end-drawer")});
    }

    // An id set before the screen exists must still open the drawer as the screen is shown.
    void aDrawerAskedForBeforeTheScreenOpensWithIt() {
        HomeScreenFixture f;
        f.addBoard(QStringLiteral("a"));
        f.home.ui().setSettingsBoardId(QStringLiteral("a"));
        f.show();
        QVERIFY(f.screen->drawer());
    }

    // Typing copies the whole text into the shared query, including a trailing space, and the
    // clear button appears only while there is text.
    void searchWritesTheWholeTextAndClearsIt() {
        HomeScreenFixture f;
        f.show();
        auto* field = f.find<QLineEdit>(QStringLiteral("home-search"));
        auto* clear = f.find<QToolButton>(QStringLiteral("home-search-clear"));
        QCOMPARE(field->placeholderText(), QStringLiteral("Search boards..."));
        QVERIFY(!clear->isVisible());
        field->setFocus();
        typeText(field, QStringLiteral("שלום "));
        QCOMPARE(f.home.ui().searchQuery(), QStringLiteral("שלום "));
        // Right-to-left text typed into an English interface switches the field's direction.
        QCOMPARE(field->layoutDirection(), Qt::RightToLeft);  // Hebrew typed in an English UI
        QVERIFY(clear->isVisible());
        // Clearing empties both the field and the query, drops the focus and hides the clear
        // button.
        QTest::mouseClick(clear, Qt::LeftButton);
        QCOMPARE(field->text(), QString());
        QCOMPARE(f.home.ui().searchQuery(), QString());
        QVERIFY(!field->hasFocus());
        QVERIFY(!clear->isVisible());

        // The query is shared: emptied elsewhere, the field empties; set elsewhere, the field stays as it is.
        typeText(field, QStringLiteral("ab"));
        f.home.ui().setSearchQuery(QString());
        QCOMPARE(field->text(), QString());
        f.home.ui().setSearchQuery(QStringLiteral("xyz"));
        QCOMPARE(field->text(), QString());
        // Although the query still holds "xyz", a new screen starts with an empty field.
        f.show();  // a new screen starts with an empty field
        QCOMPARE(f.find<QLineEdit>(QStringLiteral("home-search"))->text(), QString());
    }

    // Each button replaces the location with its own route, recorded in click order; a built-in
    // patient alone is enough for the patients button.
    void patientsAndSettingsReplaceTheLocation() {
        HomeScreenFixture f;
        f.account.setSignedIn(true);
        f.account.setPatients({patient(QStringLiteral("demo"), true)});
        f.lock.setLocked(false);
        f.show();
        QTest::mouseClick(f.find<QToolButton>(QStringLiteral("home-patients")), Qt::LeftButton);
        QTest::mouseClick(f.find<QToolButton>(QStringLiteral("home-settings")), Qt::LeftButton);
        QCOMPARE(f.routes, QStringList({"/manage-patients", "/settings"}));
    }

    // Pictures for a person to look at; only when TOVAKA_SCREENSHOT_DIR names a folder.
    void screenshots_data() {
        // Hebrew and English both get a picture, so right-to-left and left-to-right layouts can be
        // compared.
        QTest::addColumn<QLocale::Language>("language");
        QTest::newRow("he") << QLocale::Hebrew;
        QTest::newRow("en") << QLocale::English;
    }
    void screenshots() {
        QFETCH(QLocale::Language, language);
        const QString folder = qEnvironmentVariable("TOVAKA_SCREENSHOT_DIR");
        // Skipped unless the variable names a folder, so a normal run writes no files.
        if (folder.isEmpty()) QSKIP("TOVAKA_SCREENSHOT_DIR is not set");
        // Fonts and the theme are loaded first so the pictures match the real look of the program.
        PreviewFixture::loadFonts();
        AppTheme::apply(*qApp, false);
        HomeScreenFixture f;
        f.addBoard(QStringLiteral("a"));
        f.addBoard(QStringLiteral("b"));
        f.account.setSignedIn(true);
        f.account.setPatients({patient(QStringLiteral("p1"), false)});
        f.appStatus.setBroadcast(BroadcastMessage{true, QStringLiteral("Hello")});
        AppVersionStatus status;
        status.status = QStringLiteral("update_available");
        f.appStatus.setVersionStatus(status);
        f.show(language, QSize(1000, 760));
        QVERIFY(f.listed(2));
        f.unlockWithSelection({QStringLiteral("a")});
        f.home.ui().setDevMode(true);
        // A short wait lets painting and layout settle before the grab.
        QTest::qWait(200);
        const QString tag = QTest::currentDataTag();
        // File names carry the data tag, one per language, for both the screen and the drawer.
        QVERIFY(f.screen->grab().save(folder + QStringLiteral("/i20-home-screen-") + tag + QStringLiteral(".png")));
        f.home.ui().setSettingsBoardId(QStringLiteral("a"));
        QTest::qWait(200);
        QVERIFY(f.screen->grab().save(folder + QStringLiteral("/i20-home-drawer-") + tag + QStringLiteral(".png")));
    }
};

QTEST_MAIN(TestHomeScreen)
#include "test_home_screen.moc"
