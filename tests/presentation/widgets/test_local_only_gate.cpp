/*
 * Tests the gate that either lets a cloud action go ahead or explains why it cannot, along with
 * the two local-only dialogs, by running their coroutines from inside the test. Each test wraps
 * the returned QCoro task in a small helper coroutine that writes the answer or a done flag into a
 * local variable. It then finds the dialog by object name through the fixture, acts on it, and
 * waits with QTRY until the recorded result appears. The fixture supplies the boards, the device
 * flag, the language and the icons, and its window hosts the screen widget that each dialog is
 * parented to.
 */
#include <QLabel>
#include <QPointer>
#include <QtTest>
#include <optional>

#include "presentation/widgets/local_only/local_only_confirm.h"
#include "presentation/widgets/local_only/local_only_gate.h"
#include "presentation/widgets/local_only_controls_fixture.h"

using namespace tovaka;
using test::LocalOnlyControlsFixture;

namespace {

// Awaits the task and stores its result through the pointer once it resolves. The caller must keep
// the returned task alive, and the optional must outlive it. An empty optional means the wait has
// not ended yet.
QCoro::Task<> keepAnswer(QCoro::Task<bool> task, std::optional<bool>* answer) { *answer = co_await task; }

// Works like keepAnswer for a task with no result: done becomes true only after the awaited task
// has finished.
QCoro::Task<> markDone(QCoro::Task<> task, bool* done) {
    co_await task;
    *done = true;
}

// Searches every level below the parent for a label with this object name. If none exists it
// returns an empty string, so a missing label fails the comparison instead of dereferencing null.
QString textOf(const QWidget* parent, const char* name) {
    const auto* label = parent->findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QString();
}

}  // namespace

// Lets QTest data columns and QFETCH carry AppLanguage values.
Q_DECLARE_METATYPE(tovaka::AppLanguage)

class TestLocalOnlyGate : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void gateExplainsARefusal_data() {
        QTest::addColumn<bool>("deviceFlag");
        QTest::addColumn<QString>("boardId");
        QTest::addColumn<QString>("body");  // empty: allowed
        // Row where a synced board is selected and the device flag is off; the empty body means
        // the gate must pass without showing a dialog.
        QTest::newRow("allowed") << false << "synced"
                                 << "";
        // Row with the device flag on and no boards selected.
        QTest::newRow("device") << true << ""
                                << "This device is in local-only mode, so remote control and board sharing are "
                                   "unavailable. You can turn the mode off in Settings, under \"Privacy & sync\".";
        // Row with the device flag off and the local-only board selected.
        QTest::newRow("boards") << false << "local"
                                << "Some of the selected boards are kept on this device only, so they cannot be "
                                   "shared. To share a board, turn on \"Sync this board\" in its board settings.";
    }
    void gateExplainsARefusal() {
        QFETCH(bool, deviceFlag);
        QFETCH(QString, boardId);
        QFETCH(QString, body);
        LocalOnlyControlsFixture f;
        f.addBoard("synced");
        // Both boards exist in every row; only boardId decides which one, if any, the gate is
        // asked about.
        f.addBoard("local", {.syncMode = BoardSyncMode::localOnly});
        if (deviceFlag) f.setDeviceFlag(true);
        QWidget* screen = f.show(new QWidget);
        // An empty boardId asks the gate about no boards at all.
        const QStringList boards = boardId.isEmpty() ? QStringList{} : QStringList{boardId};

        std::optional<bool> allowed;
        // The wrapper task is held in gate so the coroutine keeps running while the test inspects
        // the dialog.
        auto gate = keepAnswer(ensureCloudAllowedOrExplain(screen, f.localOnly, f.icons, boards), &allowed);
        if (body.isEmpty()) {
            // No dialog is involved here, but QTRY still spins the event loop until the coroutine
            // has delivered its answer.
            QTRY_VERIFY(allowed.has_value());
            QVERIFY(*allowed);
            QVERIFY(!f.window.findChild<QDialog*>("localOnlyBlockedDialog"));
            return;
        }
        QDialog* dialog = f.dialog("localOnlyBlockedDialog");
        QVERIFY(dialog);
        QVERIFY(!allowed.has_value());  // waits for the explanation to close
        QCOMPARE(dialog->parentWidget(), screen);
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        QCOMPARE(textOf(dialog, "localOnlyBlockedTitle"), QStringLiteral("This action needs sync"));
        QCOMPARE(textOf(dialog, "localOnlyBlockedBody"), body);
        QVERIFY(!dialog->findChild<QLabel*>("localOnlyBlockedIcon")->pixmap().isNull());
        auto* close = dialog->findChild<QPushButton*>("localOnlyBlockedClose");
        QCOMPARE(close->text(), QStringLiteral("Close"));
        QCOMPARE(close->property("variant").toString(), QStringLiteral("filled"));
        // Clicking Close is what ends the gate's wait, and the answer it then gives is false.
        QTest::mouseClick(close, Qt::LeftButton);
        QTRY_VERIFY(allowed.has_value());
        QVERIFY(!*allowed);
    }

    // A dialog belongs to its screen: when the screen goes (navigation), the dialog goes too and its caller's
    // wait ends, with no answer taken as a confirmation.
    void dialogsGoWithTheirScreen_data() {
        QTest::addColumn<bool>("question");
        QTest::newRow("explanation") << false;
        QTest::newRow("question") << true;
    }
    void dialogsGoWithTheirScreen() {
        QFETCH(bool, question);
        LocalOnlyControlsFixture f;
        QWidget* screen = f.show(new QWidget);
        std::optional<bool> answer;
        bool done = false;
        auto waiting = question
                           ? keepAnswer(confirmLocalOnlyChange(screen, "Title", {"Text"}, true, "Confirm"), &answer)
                           : markDone(showLocalOnlyBlocked(screen, f.icons, true), &done);
        // QPointer becomes null once the dialog is destroyed, which is what the check after
        // deleting the screen relies on.
        QPointer<QDialog> dialog = f.dialog(question ? "localOnlyConfirmDialog" : "localOnlyBlockedDialog");
        QVERIFY(dialog);
        // Deleting the parent screen destroys the dialog along with it, as one of its children.
        delete screen;
        QVERIFY(dialog.isNull());
        if (question) {
            // When the question dialog is destroyed without an answer, the confirmation resolves
            // to false rather than hanging.
            QTRY_VERIFY(answer.has_value());
            QVERIFY(!*answer);
        } else {
            QTRY_VERIFY(done);
        }
    }

    void explanationFollowsTheLanguage_data() {
        QTest::addColumn<AppLanguage>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("close");
        // Both rows use right-to-left languages; the expected title and close texts are the
        // translated strings for that language.
        QTest::newRow("he") << AppLanguage::he << "הפעולה הזו דורשת סנכרון"
                            << "סגירה";
        QTest::newRow("ar") << AppLanguage::ar << "يتطلب هذا الإجراء المزامنة"
                            << "إغلاق";
    }
    void explanationFollowsTheLanguage() {
        QFETCH(AppLanguage, language);
        QFETCH(QString, title);
        QFETCH(QString, close);
        LocalOnlyControlsFixture f;
        f.setLanguage(language);
        QWidget* screen = f.show(new QWidget);
        bool done = false;
        auto waiting = markDone(showLocalOnlyBlocked(screen, f.icons, false), &done);
        QDialog* dialog = f.dialog("localOnlyBlockedDialog");
        QVERIFY(dialog);
        // The dialog's direction follows the fixture's language, not the test's default
        // left-to-right.
        QCOMPARE(dialog->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(textOf(dialog, "localOnlyBlockedTitle"), title);
        QCOMPARE(dialog->findChild<QPushButton*>("localOnlyBlockedClose")->text(), close);
        // Rejecting the dialog, just like clicking Close, ends the wait of showLocalOnlyBlocked.
        dialog->reject();
        QTRY_VERIFY(done);
    }
};

QTEST_MAIN(TestLocalOnlyGate)
#include "test_local_only_gate.moc"
