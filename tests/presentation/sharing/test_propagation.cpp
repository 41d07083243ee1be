/*
 * Drives runPropagation, which sends chosen boards to chosen patients, with services built from a
 * workspace fixture whose fake backend records every HTTP request. Each test starts the send and
 * interacts with dialogs found by object name ("danglingNavWarning", "propagationProgressDialog").
 * It then awaits the task and compares toast texts with strings built from AppLocalizations, so
 * the checks hold whatever the wording. The tests expect the task to yield true when copies went
 * out, even partly, and false when the sending threw or had nothing to send. danglingLines checks
 * the line-formatting function on its own.
 */
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

#include "core/localization/app_localizations.h"
#include "core/localization/message_id.h"
#include "data/providers/board_sync_providers.h"
#include "domain/repositories/board_repository.h"
#include "domain/repositories/tile_repository.h"
#include "presentation/sharing/propagation.h"
#include "presentation/widgets/toast_view.h"
#include "support/workspace_fixture.h"
#include "wiring/workspace_wiring.h"

// Lets QTest::addColumn and QFETCH carry std::optional<QString> values.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace tovaka {

using test::awaitTask;
using test::WorkspaceFixture;

namespace {

// Gathers the message of every ToastView under the window, in the order findChildren returns them.
QStringList toastTexts(QWidget* window) {
    QStringList texts;
    for (ToastView* toast : window->findChildren<ToastView*>()) texts << toast->message();
    return texts;
}

// The copy path the fake server should see for one patient; comparing a list of these checks both
// the addressees and their order.
QString copyPath(const QString& recipientId) {
    return QStringLiteral("/api/remote-control/patients/") + recipientId + QStringLiteral("/boards/copy");
}

}  // namespace

// Sending boards to patients: the copies go out patient by patient in list order, the outcome is told in the
// user's language, tiles that now lead nowhere are listed, and the progress dialog never stays behind.
class TestPropagation : public QObject {
    Q_OBJECT

private:
    // Shared setup: two patient accounts and three boards, with one tile on Food that navigates to
    // More. Sending Food without More therefore leaves that tile leading nowhere.
    struct Therapist {
        Therapist() : f(QStringLiteral("ther@example.org"), QStringLiteral("USER")) {
            first = f.addAccount(QStringLiteral("dana@example.org"), f.signedInId);
            second = f.addAccount(QStringLiteral("eli@example.org"), f.signedInId);
            for (const auto& [id, name] : {std::pair{QStringLiteral("b-food"), QStringLiteral("Food")},
                                           std::pair{QStringLiteral("b-play"), QStringLiteral("Play")},
                                           std::pair{QStringLiteral("b-more"), QStringLiteral("More")}}) {
                BoardEntity b = WorkspaceFixture::board(id, name);
                b.accountUserId = f.signedInId;
                awaitTask(f.p().boards().createBoard(b));
            }
            TileEntity link =
                WorkspaceFixture::tile(QStringLiteral("t-link"), QStringLiteral("b-food"), QStringLiteral("drink"));
            link.tileAction = TileAction::navigate;
            link.navigationBoardId = QStringLiteral("b-more");
            awaitTask(f.p().tiles().createTile(link));
            window.resize(800, 600);
            window.show();
        }

        // Built by hand in first, second order; the order of the copy requests is checked against
        // this list.
        QList<Patient> patients() const {
            return {Patient{.recipientId = first,
                            .recipientEmail = QStringLiteral("dana@example.org"),
                            .isBuiltin = false,
                            .builtinLanguage = std::nullopt},
                    Patient{.recipientId = second,
                            .recipientEmail = QStringLiteral("eli@example.org"),
                            .isBuiltin = false,
                            .builtinLanguage = std::nullopt}};
        }

        WorkspaceFixture f;
        QString first;
        QString second;
        // Declared after f, so it is destroyed before the fixture, along with the dialogs and
        // toasts parented to it.
        QWidget window;
    };

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Two boards to two patients: two copy requests in list order, "Sent 2 boards to 2 patients", and the warning
    // names the board and the tile that leads to a board that was not sent.
    void twoBoardsGoToTwoPatientsInOrder() {
        Therapist t;
        // The task is not awaited yet: the warning dialog appears while it is still running, and
        // the test closes that dialog before awaiting.
        auto sending = runPropagation(&t.window, propagationServicesFor(t.f.p()),
                                      {QStringLiteral("b-food"), QStringLiteral("b-play")}, t.patients());
        QDialog* warning = nullptr;
        QTRY_VERIFY((warning = t.window.findChild<QDialog*>(QStringLiteral("danglingNavWarning"))) != nullptr);
        QStringList lines;
        for (QLabel* line : warning->findChildren<QLabel*>(QStringLiteral("danglingNavLine"))) lines << line->text();
        // Only Food's "drink" tile is listed: Play has no navigating tiles in this test, and More
        // was not among the boards sent.
        QCOMPARE(lines, QStringList{QStringLiteral("• Food: ״drink״")});
        // By the time the warning shows, the progress dialog is already gone.
        QVERIFY(!t.window.findChild<QDialog*>(QStringLiteral("propagationProgressDialog")));
        warning->findChild<QPushButton*>(QStringLiteral("danglingNavGotIt"))->click();
        QVERIFY(awaitTask(std::move(sending)));

        QStringList copies;
        for (const FakeHttpRequest& r : t.f.backend().server().requests())
            if (r.method == "POST" && r.path().endsWith(QStringLiteral("/boards/copy"))) copies << r.path();
        QCOMPARE(copies, (QStringList{copyPath(t.first), copyPath(t.second)}));
        const AppLocalizations& l10n = AppLocalizations::of(&t.window);
        // The expected toast is assembled from the same localization, counts included, so plural
        // forms and wording never make the check fail.
        QVERIFY(toastTexts(&t.window).contains(
            l10n.text(MessageId::wsSent, {l10n.sharingBoardCount(2), l10n.sharingPatientCount(2)})));
    }

    // Tiles that now lead nowhere are listed board by board in the order the boards were sent, and each board's
    // tiles in the order the backend gave them: not sorted by id or by label.
    void danglingTilesKeepTheBackendsOrder() {
        Therapist t;
        int column = 0;
        // zebra goes to column 0 and ant to column 1 on Play; a sort by label would put ant first,
        // so the expected "zebra, ant" shows no such sort.
        for (const auto& [id, word] : {std::pair{QStringLiteral("t-1"), QStringLiteral("zebra")},
                                       std::pair{QStringLiteral("t-2"), QStringLiteral("ant")}}) {
            TileEntity link = WorkspaceFixture::tile(id, QStringLiteral("b-play"), word);
            link.tileAction = TileAction::navigate;
            link.navigationBoardId = QStringLiteral("b-more");
            link.gridColumn = column++;
            awaitTask(t.f.p().tiles().createTile(link));
        }
        auto sending = runPropagation(&t.window, propagationServicesFor(t.f.p()),
                                      {QStringLiteral("b-play"), QStringLiteral("b-food")}, {t.patients().front()});
        QDialog* warning = nullptr;
        QTRY_VERIFY((warning = t.window.findChild<QDialog*>(QStringLiteral("danglingNavWarning"))) != nullptr);
        QStringList lines;
        for (QLabel* line : warning->findChildren<QLabel*>(QStringLiteral("danglingNavLine"))) lines << line->text();
        QCOMPARE(lines, (QStringList{QStringLiteral("• Play: ״zebra״, ״ant״"), QStringLiteral("• Food: ״drink״")}));
        warning->findChild<QPushButton*>(QStringLiteral("danglingNavGotIt"))->click();
        QVERIFY(awaitTask(std::move(sending)));
    }

    // A patient whose copy fails is counted, and the message says what failed instead of promising a later sync.
    void aFailedPatientIsReported() {
        Therapist t;
        QList<Patient> patients = t.patients();
        // A third patient whose id has no account behind it; its copy is the one expected to fail.
        patients.append(Patient{.recipientId = QStringLiteral("nobody"),
                                .recipientEmail = QStringLiteral("x@y.z"),
                                .isBuiltin = false,
                                .builtinLanguage = std::nullopt});
        auto sending = runPropagation(&t.window, propagationServicesFor(t.f.p()), {QStringLiteral("b-play")}, patients);
        QVERIFY(awaitTask(std::move(sending)));
        const AppLocalizations& l10n = AppLocalizations::of(&t.window);
        QVERIFY(toastTexts(&t.window).contains(
            l10n.text(MessageId::wsSentPartly, {QStringLiteral("2"), QStringLiteral("3")})));
    }

    // When the sending as a whole fails, the progress dialog closes and the user is told why.
    void aFailingSendClosesTheDialogAndSaysWhy() {
        Therapist t;
        PropagationServices services = propagationServicesFor(t.f.p());
        // The co_return makes the lambda a coroutine, so the throw is carried by the returned task
        // and surfaces when the propagation awaits it, not when the lambda is called.
        services.propagate = [](QStringList, std::function<void(int, int)>,
                                QList<PropagationPatient>) -> QCoro::Task<PropagationOutcome> {
            throw std::runtime_error("the store is gone");
            co_return PropagationOutcome{};
        };
        auto sending = runPropagation(&t.window, services, {QStringLiteral("b-play")}, t.patients());
        // A failed send makes the task yield false instead of throwing into the caller.
        QVERIFY(!awaitTask(std::move(sending)));
        QTRY_VERIFY(!t.window.findChild<QDialog*>(QStringLiteral("propagationProgressDialog")));
        const AppLocalizations& l10n = AppLocalizations::of(&t.window);
        QVERIFY(
            toastTexts(&t.window).contains(l10n.text(MessageId::wsSendFailed, {QStringLiteral("the store is gone")})));
    }

    // Nothing to send, nothing happens.
    void emptyListsSendNothing() {
        Therapist t;
        // An empty board list and then an empty patient list: both return false without sending.
        QVERIFY(!awaitTask(runPropagation(&t.window, propagationServicesFor(t.f.p()), {}, t.patients())));
        QVERIFY(!awaitTask(runPropagation(&t.window, propagationServicesFor(t.f.p()), {QStringLiteral("b-play")}, {})));
        // Neither the backend nor analytics saw anything, so the empty cases do not start the send
        // at all.
        QCOMPARE(t.f.requestsTo("POST", QStringLiteral("/remote-control/patients/")), 0);
        QCOMPARE(t.f.h.analytics.count(QStringLiteral("boards_propagated")), 0);
    }

    // The bullet seen in the dialog is not part of these lines. A whitespace-only label becomes
    // the placeholder, unquoted; " a " keeps its spaces; and a board without a name gets no "name:
    // " prefix.
    void danglingLines_data() {
        QTest::addColumn<std::optional<QString>>("name");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QString>("line");
        QTest::newRow("named") << std::optional<QString>(QStringLiteral("Food"))
                               << QStringList{QStringLiteral("drink"), QStringLiteral(" ")}
                               << QStringLiteral("Food: ״drink״, Unnamed");
        QTest::newRow("unknown board") << std::optional<QString>() << QStringList{QStringLiteral(" a ")}
                                       << QStringLiteral("״ a ״");
    }
    void danglingLines() {
        QFETCH(std::optional<QString>, name);
        QFETCH(QStringList, labels);
        QFETCH(QString, line);
        // The third argument is the placeholder used for blank labels.
        QCOMPARE(danglingNavLine(name, labels, QStringLiteral("Unnamed")), line);
    }
};

}  // namespace tovaka

QTEST_MAIN(tovaka::TestPropagation)
#include "test_propagation.moc"
