/*
 * Drives PatientWorkspaceScreen end to end through a WorkspaceFixture. Each test builds a
 * Workspace with a signed-in therapist and a linked patient account, opens the screen by its route
 * and waits until it is the view's current screen. Boards come from the backend or are stored
 * locally as managed boards. The tests then read back what the screen did: GET requests for the
 * patient's board list, visible toasts, analytics events, the sync status and the stored rows. Two
 * tests break storage on purpose, one with a trigger that aborts board updates and one with an
 * unreadable column, to check how failures are shown.
 */
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

#include "core/localization/app_localizations.h"
#include "core/localization/message_id.h"
#include "data/database/app_database.h"
#include "data/database/sql_connection.h"
#include "data/providers/board_sync_providers.h"
#include "domain/repositories/board_repository.h"
#include "presentation/manage_patients/patient_workspace_screen.h"
#include "presentation/widgets/toast_view.h"
#include "support/workspace_fixture.h"

namespace tovaka {

using test::awaitTask;
using test::WorkspaceFixture;

// One patient's workspace: it syncs once when it opens, goes by the patient's e-mail without inventing one, and
// keeps the order the therapist gives.
class TestPatientWorkspaceScreen : public QObject {
    Q_OBJECT

private:
    // Per-test setup. The fixture f is built first with the signed-in therapist, so the
    // constructor body can add the patient's account linked to f.signedInId and keep its id in
    // dana.
    struct Workspace {
        Workspace() : f(QStringLiteral("ther@example.org"), QStringLiteral("USER")) {
            dana = f.addAccount(QStringLiteral("dana@example.org"), f.signedInId);
        }
        // Shows the location and polls for up to 5000 ms until the view's current screen casts to
        // PatientWorkspaceScreen. If it never does, the result of qWaitFor is dropped and nullptr
        // comes back, which each caller catches with QVERIFY(screen).
        PatientWorkspaceScreen* open(const QString& location) {
            f.show(location);
            PatientWorkspaceScreen* screen = nullptr;
            (void)QTest::qWaitFor(
                [&] { return (screen = qobject_cast<PatientWorkspaceScreen*>(f.view->currentScreen())) != nullptr; },
                5000);
            return screen;
        }
        int manifestRequests() const {
            // Counts only GET requests to this patient's boards path, so each count of 1 stands
            // for exactly one sync of the workspace.
            return f.requestsExactly("GET",
                                     QStringLiteral("/remote-control/patients/") + dana + QStringLiteral("/boards"));
        }
        // The toasts on screen now.
        QStringList toasts() const {
            QStringList texts;
            // Toasts that are already leaving are skipped, so a message on its way out does not
            // count toward the one-toast checks.
            for (ToastView* toast : f.view->findChildren<ToastView*>())
                if (!toast->isDismissing()) texts << toast->message();
            return texts;
        }
        // One of the patient's boards, stored as the workspace's sync would store it.
        BoardEntity addManaged(const QString& id) {
            // The id doubles as the title; the role and counterpart mark the board as one the
            // signed-in user manages for dana.
            BoardEntity b = WorkspaceFixture::board(id, id);
            b.accountUserId = f.signedInId;
            b.remoteRole = QStringLiteral("managed");
            b.remoteCounterpartUserId = dana;
            awaitTask(f.p().boards().createBoard(b));
            return b;
        }
        // From now on every write to a board fails.
        void failBoardWrites() {
            // The trigger fires before each UPDATE on the boards table and aborts it with the
            // message 'disk is full', which is the text the failure test looks for in the toast.
            awaitTask(f.p().database().run<void>([](SqlConnection& c) {
                c.execute(
                    "CREATE TRIGGER no_write BEFORE UPDATE ON boards BEGIN SELECT RAISE(ABORT, 'disk is full'); "
                    "END");
            }));
        }
        WorkspaceFixture f;
        QString dana;
    };

private slots:
    // Qt's test mode points the standard locations at test-specific folders, so the files the
    // fixture writes do not land in the user's own locations.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Opening the workspace syncs it once, and the patient's boards from the backend appear.
    void openingSyncsOnce() {
        Workspace w;
        // One board on the backend for dana, shared by the signed-in therapist; it reaches the
        // screen only through the opening sync.
        w.f.putRemoteBoard(w.dana, WorkspaceFixture::board(QStringLiteral("b-1"), QStringLiteral("Food")), {},
                           w.f.signedInId);
        PatientWorkspaceScreen* screen =
            w.open(QStringLiteral("/manage-patients/") + w.dana + QStringLiteral("?email=dana%40example.org"));
        QVERIFY(screen);
        QTRY_COMPARE(w.manifestRequests(), 1);
        QTRY_VERIFY(screen->findChild<QWidget*>(QStringLiteral("workspaceBoardCard")));
        QTRY_COMPARE(w.f.p().syncStatus().status(), SyncStatus::idle);
        // The extra wait gives a second, unwanted sync time to start; the count must still be 1
        // afterwards.
        QTest::qWait(100);
        QCOMPARE(w.manifestRequests(), 1);
        QCOMPARE(screen->title(),
                 AppLocalizations::of(screen).text(MessageId::wsBoardsOf, {QStringLiteral("dana@example.org")}));
    }

    // Without any known e-mail the title says "Patient", but no e-mail goes into the editor's or the creation's
    // address: the word "Patient" is not an address.
    void noEMailIsInventedForTheLinks() {
        Workspace w;
        PatientWorkspaceScreen* screen =
            w.open(QStringLiteral("/manage-patients/") + w.dana + QStringLiteral("?email="));
        QVERIFY(screen);
        const AppLocalizations& l10n = AppLocalizations::of(screen);
        // The title falls back to the localized word for a patient, yet resolvedEmail stays empty
        // and both links below carry only the workspace id.
        QCOMPARE(screen->title(), l10n.text(MessageId::wsBoardsOf, {l10n.text(MessageId::wsPatient)}));
        QVERIFY(!screen->resolvedEmail());
        QCOMPARE(screen->editLocation(QStringLiteral("b-1")), QStringLiteral("/board/b-1/edit?workspace=") + w.dana);
        QCOMPARE(screen->createLocation(), QStringLiteral("/create?workspace=") + w.dana);
    }

    void emails_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("boardEmail");
        QTest::addColumn<QString>("resolved");
        // In the rows below, the route's e-mail beats the board's. With an empty route, the first
        // board's counterpart e-mail is used. With neither, no e-mail is resolved.
        QTest::newRow("route wins") << "a@x.org"
                                    << "b@x.org"
                                    << "a@x.org";
        QTest::newRow("first board") << ""
                                     << "b@x.org"
                                     << "b@x.org";
        QTest::newRow("none") << ""
                              << ""
                              << "";
    }
    void emails() {
        QFETCH(QString, route);
        QFETCH(QString, boardEmail);
        BoardEntity board = WorkspaceFixture::board(QStringLiteral("b"), QStringLiteral("B"));
        // An empty column value leaves the board with no counterpart e-mail set at all.
        if (!boardEmail.isEmpty()) board.remoteCounterpartEmail = boardEmail;
        const std::optional<QString> resolved =
            resolveWorkspaceEmail(route, BoardList{std::make_shared<const BoardEntity>(board)});
        // value_or turns an unresolved result into an empty string, so the 'none' row expects "".
        QTEST(resolved.value_or(QString()), "resolved");
    }

    // A reorder or a delete whose write fails says so ("Error: <text>"), and neither reports nor syncs anything:
    // the boards stay as they were.
    void aFailedWriteIsShownAndNotSynced_data() {
        QTest::addColumn<bool>("deleting");
        QTest::newRow("reorder") << false;
        QTest::newRow("delete") << true;
    }
    void aFailedWriteIsShownAndNotSynced() {
        QFETCH(bool, deleting);
        Workspace w;
        PatientWorkspaceScreen* screen =
            w.open(QStringLiteral("/manage-patients/") + w.dana + QStringLiteral("?email=dana%40example.org"));
        QVERIFY(screen);
        for (const char* id : {"b-a", "b-b"}) w.addManaged(QString::fromLatin1(id));
        QTRY_COMPARE(w.manifestRequests(), 1);
        // Waiting for idle here means that any later manifest request could only come from the
        // reorder or the delete.
        QTRY_COMPARE(w.f.p().syncStatus().status(), SyncStatus::idle);
        // As stored, in a new order: b-a first.
        BoardList boards;
        for (const char* id : {"b-a", "b-b"})
            boards.push_back(awaitTask(w.f.p().boards().getBoardById(QString::fromLatin1(id))));
        // The stored order has b-a before b-b. Persisting the list [b-a, b-b] as n … 1 would give
        // b-a 2 and b-b 1, a real change that the trigger then rejects.
        QVERIFY(boards.front()->sortOrder < boards.back()->sortOrder);
        w.failBoardWrites();
        if (deleting) {
            // confirmDelete returns a task that finishes only after the dialog is answered, so the
            // dialog is found and confirmed before the task is awaited.
            auto asking = screen->confirmDelete(boards.front());
            QDialog* dialog = nullptr;
            QTRY_VERIFY((dialog = screen->findChild<QDialog*>(QStringLiteral("workspaceDeleteDialog"))) != nullptr);
            dialog->findChild<QPushButton*>(QStringLiteral("workspaceDeleteConfirm"))->click();
            awaitTask(std::move(asking));
        } else {
            awaitTask(screen->persistOrder(boards));
        }
        const AppLocalizations& l10n = AppLocalizations::of(screen);
        const QStringList toasts = w.toasts();
        QCOMPARE(toasts.size(), 1);
        // wsError formatted with an empty argument gives the bare prefix; the trigger's message
        // must follow it somewhere in the toast.
        QVERIFY2(toasts.front().startsWith(l10n.text(MessageId::wsError, {QString()})) &&
                     toasts.front().contains(QStringLiteral("disk is full")),
                 qPrintable(toasts.front()));
        QCOMPARE(w.f.h.analytics.count(QStringLiteral("boards_reordered")), 0);
        // Gives a wrongly scheduled sync time to start.
        QTest::qWait(100);
        QCOMPARE(w.manifestRequests(), 1);
        // getBoardByIdAnyState also finds boards marked deleted, so a delete that went through
        // would show here as a set deletedAt.
        const BoardPtr first = awaitTask(w.f.p().boards().getBoardByIdAnyState(boards.front()->id));
        QVERIFY(first && !first->deletedAt);
        QCOMPARE(first->sortOrder, boards.front()->sortOrder);
    }

    // A list of boards that cannot be read says so ("Error: <text>") instead of waiting for ever.
    void anUnreadableListSaysWhy() {
        Workspace w;
        w.addManaged(QStringLiteral("b-bad"));
        // A row the mapper cannot read: the list that holds it fails.
        awaitTask(w.f.p().database().run<void>(
            [](SqlConnection& c) { c.execute("UPDATE boards SET grid_columns = X'00' WHERE id = 'b-bad'"); }));
        PatientWorkspaceScreen* screen =
            w.open(QStringLiteral("/manage-patients/") + w.dana + QStringLiteral("?email=dana%40example.org"));
        QVERIFY(screen);
        QLabel* status = screen->findChild<QLabel*>(QStringLiteral("workspaceStatus"));
        const QString error = AppLocalizations::of(screen).text(MessageId::wsError, {QString()});
        QTRY_VERIFY2(status->text().startsWith(error), qPrintable(status->text()));
        // Being longer than the bare prefix shows that some reason text follows it.
        QVERIFY(status->text().size() > error.size());
        QVERIFY(status->isVisible());
        // The failed list leaves the collection hidden rather than shown empty.
        QVERIFY(!screen->collection()->isVisible());
    }

    // A reorder stores n … 1 in the new order, reports it and syncs.
    void reorderingStoresTheShownOrder() {
        Workspace w;
        PatientWorkspaceScreen* screen =
            w.open(QStringLiteral("/manage-patients/") + w.dana + QStringLiteral("?email=dana%40example.org"));
        QVERIFY(screen);
        BoardList boards;
        for (const char* id : {"b-a", "b-b", "b-c", "b-d"}) {
            BoardEntity b = WorkspaceFixture::board(QString::fromLatin1(id), QString::fromLatin1(id));
            b.accountUserId = w.f.signedInId;
            b.remoteRole = QStringLiteral("managed");
            b.remoteCounterpartUserId = w.dana;
            awaitTask(w.f.p().boards().createBoard(b));
            // Inserting at the front builds the list in reverse: b-d, b-c, b-b, b-a.
            boards.insert(boards.begin(), std::make_shared<const BoardEntity>(b));
        }
        // Waits out the opening sync so that the reorder starts from settled, stored boards.
        QTRY_COMPARE(w.f.p().syncStatus().status(), SyncStatus::idle);
        awaitTask(screen->persistOrder(boards));
        QStringList orders;
        for (const BoardPtr& b : boards)
            orders << QString::number(awaitTask(w.f.p().boards().getBoardById(b->id))->sortOrder);
        // With four boards, the first in the list gets 4 and the last gets 1: b-d 4, b-c 3, b-b 2,
        // b-a 1.
        QCOMPARE(orders, (QStringList{"4", "3", "2", "1"}));
        // One analytics event for the whole reorder, not one per board.
        QCOMPARE(w.f.h.analytics.count(QStringLiteral("boards_reordered")), 1);
    }
};

}  // namespace tovaka

QTEST_MAIN(tovaka::TestPatientWorkspaceScreen)
#include "test_patient_workspace_screen.moc"
