/*
 * Exercises the board and patient multi-select sheets over a workspace fixture whose providers are
 * real. Each test builds a signed-in workspace, fills its board or patient list and opens a sheet
 * parented to a shown window. It then drives the sheet through toggle, toggleAll or synthetic
 * taps, and reads back candidateIds, selectedIds and the confirm button's enabled state and "(n)"
 * suffix. Changes to a source list go through the fixture's repositories or backend store, never
 * through the sheet, and QTRY waits give the sheet time to follow the list's update.
 */
#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

#include "data/providers/home_board_lists.h"
#include "data/providers/home_state.h"
#include "domain/repositories/board_repository.h"
#include "presentation/sharing/multi_select_sheet.h"
#include "support/window_input.h"
#include "support/workspace_fixture.h"
#include "wiring/screen_services.h"

namespace tovaka {

using test::awaitTask;
using test::WorkspaceFixture;

// The two pickers: folders and built-in recipients never offered, the order of the result, and a selection that
// follows its source, so nothing that left the list is counted or sent.
class TestMultiSelectSheet : public QObject {
    Q_OBJECT

private:
    // Shared setup: a signed-in account owning three plain boards and one folder. The constructor
    // blocks until the home list holds all four, so a sheet built afterwards never sees a
    // half-filled list.
    struct Boards {
        Boards() : f(QStringLiteral("ther@example.org"), QStringLiteral("USER")) {
            // The ids double as names, so "b-a", "b-b" and "b-c" are also what the list shows.
            for (const char* id : {"b-a", "b-b", "b-c"}) {
                BoardEntity b = WorkspaceFixture::board(QString::fromLatin1(id), QString::fromLatin1(id));
                // The owner is the signed-in account, the same one whose userBoards list the
                // sheets are given.
                b.accountUserId = f.signedInId;
                awaitTask(f.p().boards().createBoard(b));
            }
            BoardEntity folder = WorkspaceFixture::board(QStringLiteral("f-1"), QStringLiteral("Folder"));
            folder.accountUserId = f.signedInId;
            // The folder is in the user's list, so leaving it out of candidateIds is the sheet's
            // own filtering.
            folder.isFolder = true;
            awaitTask(f.p().boards().createBoard(folder));
            // Four means the three boards plus the folder; creation reaches the list
            // asynchronously, hence the wait of up to 5000 ms.
            QTRY_COMPARE_WITH_TIMEOUT(f.p().home().lists().userBoards().boards().size(), size_t(4), 5000);
            // The window is shown so that sheets parented to it can become visible, which the tap
            // test waits for.
            window.show();
        }
        WorkspaceFixture f;
        // Declared after f, so it is destroyed first, and with it every sheet parented to it; no
        // sheet outlives the providers it watches.
        QWidget window;
    };

private slots:
    // Qt's test mode sends QStandardPaths locations to test directories, away from the user's real
    // ones.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Folders are not offered; the result keeps the order of choosing; "Select all" takes the list order.
    void boardsComeInTheOrderChosen() {
        Boards b;
        // The sheet is owned by the window through Qt parenting, so the test never deletes it.
        auto* sheet = new BoardMultiSelectSheet(b.f.p().home().lists().userBoards(), boardPreviewServicesFor(b.f.p()),
                                                std::nullopt, &b.window);
        QVERIFY(!sheet->candidateIds().contains(QStringLiteral("f-1")));
        // Three, not four: the folder is missing and the three boards remain.
        QCOMPARE(int(sheet->candidateIds().size()), 3);
        // With nothing selected the confirm button starts disabled.
        QVERIFY(!sheet->confirmButton()->isEnabled());
        sheet->toggle(QStringLiteral("b-b"));
        sheet->toggle(QStringLiteral("b-a"));
        sheet->toggle(QStringLiteral("b-c"));
        // Chosen as b-b, b-a, b-c, and kept in that order rather than the list's b-a, b-b, b-c.
        QCOMPARE(sheet->selectedIds(), (QStringList{"b-b", "b-a", "b-c"}));
        // All three are selected, so "Select all" clears the selection instead of adding to it.
        sheet->toggleAll();
        QVERIFY(sheet->selectedIds().isEmpty());
        QVERIFY(!sheet->confirmButton()->isEnabled());
        // From empty, "Select all" takes every candidate in list order, so the result equals
        // candidateIds exactly.
        sheet->toggleAll();
        QCOMPARE(sheet->selectedIds(), sheet->candidateIds());
        QVERIFY(sheet->confirmButton()->text().endsWith(QStringLiteral("(3)")));
    }

    // A sheet over a screen in another language than the program's starts in that language without crashing.
    void aSheetOverAnArabicScreenOpens() {
        Boards b;
        // Locale and direction are set before the sheets are built, so each starts under them from
        // its constructor on.
        b.window.setLocale(QLocale(QLocale::Arabic));
        b.window.setLayoutDirection(Qt::RightToLeft);
        auto* boards = new BoardMultiSelectSheet(b.f.p().home().lists().userBoards(), boardPreviewServicesFor(b.f.p()),
                                                 std::nullopt, &b.window);
        QCOMPARE(int(boards->candidateIds().size()), 3);
        // No patient accounts were added here, so this sheet opens over an empty list.
        auto* patients = new PatientMultiSelectSheet(b.f.p().patients(), &b.window);
        QVERIFY(patients->selectedIds().isEmpty());
    }

    // A tap anywhere on a row toggles it, on its text as on its check box, once per tap; the neighbours keep
    // their widgets. The taps go through the sheet's window, as a user's do.
    void aTapAnywhereOnARowTogglesIt_data() {
        // "patients" picks the sheet type; "part" is the object name of the child inside a row
        // that receives the tap.
        QTest::addColumn<bool>("patients");
        QTest::addColumn<QString>("part");
        QTest::newRow("board, its name") << false << QStringLiteral("sheetRowTitle");
        QTest::newRow("board, its check box") << false << QStringLiteral("sheetCheck");
        QTest::newRow("patient, its e-mail") << true << QStringLiteral("sheetRowTitle");
        QTest::newRow("patient, its check box") << true << QStringLiteral("sheetCheck");
    }
    void aTapAnywhereOnARowTogglesIt() {
        QFETCH(bool, patients);
        QFETCH(QString, part);
        Boards b;
        // Two accounts are added with the signed-in id; once the patient list is refreshed they
        // are its two entries.
        const QString dana = b.f.addAccount(QStringLiteral("dana@example.org"), b.f.signedInId);
        const QString eli = b.f.addAccount(QStringLiteral("eli@example.org"), b.f.signedInId);
        b.f.p().patients().refresh();
        QTRY_COMPARE(int(b.f.p().patients().patients().size()), 2);
        b.window.resize(800, 700);
        MultiSelectSheet* sheet = nullptr;
        if (patients)
            sheet = new PatientMultiSelectSheet(b.f.p().patients(), &b.window);
        else
            sheet = new BoardMultiSelectSheet(b.f.p().home().lists().userBoards(), boardPreviewServicesFor(b.f.p()),
                                              std::nullopt, &b.window);
        test::inputWindow(*sheet);
        const QString first = patients ? dana : QStringLiteral("b-a");
        const QString second = patients ? eli : QStringLiteral("b-b");
        // Rows are found by the object name "sheetRow:" plus the id, and looked up again on every
        // call so a rebuilt row would be noticed.
        const auto row = [sheet](const QString& id) {
            return sheet->findChild<QWidget*>(QStringLiteral("sheetRow:") + id);
        };
        QVERIFY(row(first) && row(second));
        // A QPointer turns null if its widget is deleted, so comparing it with a fresh lookup
        // later proves the neighbour row was neither deleted nor replaced.
        QPointer<QWidget> neighbour = row(second);
        const auto tap = [&](const QString& id) {
            QWidget* target = row(id)->findChild<QWidget*>(part);
            QVERIFY(target);
            // A click is only delivered to a visible widget, so the tap waits for the target to
            // appear.
            QTRY_VERIFY(target->isVisible());
            test::Finger finger(*target);
            finger.click(target->rect().center());
            // Handles the events posted by the click before the next assertion reads the
            // selection.
            QCoreApplication::processEvents();
        };
        tap(first);
        // Exactly one id: a tap that toggled twice would leave the selection empty.
        QCOMPARE(sheet->selectedIds(), QStringList{first});
        QVERIFY(row(first)->findChild<QCheckBox*>()->isChecked());
        QVERIFY(sheet->confirmButton()->text().contains(QStringLiteral("(1)")));
        // Toggling the first row left the second row's widget in place.
        QCOMPARE(row(second), neighbour.data());
        QVERIFY(!neighbour->findChild<QCheckBox*>()->isChecked());
        tap(second);
        QCOMPARE(sheet->selectedIds(), (QStringList{first, second}));
        // A second tap on the same row takes it out again, leaving only the second id.
        tap(first);
        QCOMPARE(sheet->selectedIds(), QStringList{second});
        QVERIFY(!row(first)->findChild<QCheckBox*>()->isChecked());
        QCOMPARE(row(second), neighbour.data());
    }

    // A board deleted while the sheet is open leaves the selection and the count.
    void aBoardThatLeavesIsNoLongerCounted() {
        Boards b;
        auto* sheet = new BoardMultiSelectSheet(b.f.p().home().lists().userBoards(), boardPreviewServicesFor(b.f.p()),
                                                std::nullopt, &b.window);
        sheet->toggle(QStringLiteral("b-a"));
        sheet->toggle(QStringLiteral("b-b"));
        // The board is deleted through the repository, not the sheet, so the sheet has to notice
        // the change in its list.
        awaitTask(b.f.p().boards().deleteBoard(QStringLiteral("b-a")));
        QTRY_COMPARE(sheet->selectedIds(), QStringList{QStringLiteral("b-b")});
        // The count in the confirm button drops along with the selection, from 2 to 1.
        QVERIFY(sheet->confirmButton()->text().endsWith(QStringLiteral("(1)")));
    }

    // Built-in recipients are not offered; the result follows the list order; a patient who leaves the list
    // leaves the selection.
    void patientsFollowTheirList() {
        // No boards are needed here, so the bare fixture is used instead of Boards.
        WorkspaceFixture f(QStringLiteral("ther@example.org"), QStringLiteral("USER"));
        const QString dana = f.addAccount(QStringLiteral("dana@example.org"), f.signedInId);
        const QString eli = f.addAccount(QStringLiteral("eli@example.org"), f.signedInId);
        f.p().patients().refresh();
        QTRY_COMPARE(int(f.p().patients().patients().size()), 2);
        QWidget window;
        window.show();
        auto* sheet = new PatientMultiSelectSheet(f.p().patients(), &window);
        // Chosen as eli, then dana; the patient result follows the list's order instead, dana
        // first.
        sheet->toggle(eli);
        sheet->toggle(dana);
        QList<QString> ids;
        for (const Patient& p : sheet->selectedPatients()) ids << p.recipientId;
        QCOMPARE(ids, (QStringList{dana, eli}));
        // Eli's link is removed on the backend side; only after the refresh below does the list,
        // and then the sheet, drop eli.
        f.backend().store().removeControllerLink(QStringLiteral("link-") + eli);
        f.p().patients().refresh();
        QTRY_COMPARE(sheet->selectedIds(), QStringList{dana});
        QVERIFY(sheet->confirmButton()->text().contains(QStringLiteral("(1)")));
    }
};

}  // namespace tovaka

QTEST_MAIN(tovaka::TestMultiSelectSheet)
#include "test_multi_select_sheet.moc"
