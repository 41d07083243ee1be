/*
 * Tests BackIntercept, which turns back gestures on a screen into either the screen's own back
 * action or an exit question. A Fixture builds a window with a screen holding a line edit, a
 * button outside the screen, and a GuidedModeService backed by a FakeNativeChannel whose
 * "isActive" reply the test controls. Tests send Escape, Alt+Left or the mouse back button. They
 * then check whether the custom action ran, whether an "exitAppDialog" appeared and how often the
 * close callback fired. Choosing Exit queries guided mode again before closing, so guided mode
 * turned on while the question is open keeps the app open.
 */
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "data/services/guided_mode_service.h"
#include "presentation/widgets/back_intercept.h"
#include "support/await_task.h"
#include "support/fake_native_channel.h"

using namespace tovaka;

namespace {

// The ways a back gesture can arrive: on the screen, on a field inside it, or on a widget outside
// it.
enum class Back { escape, altLeft, mouseBackButton, escapeFromField, escapeFromOutside };

void sendBack(Back back, QWidget* screen, QWidget* field, QWidget* outside) {
    switch (back) {
        case Back::escape:
            QTest::keyClick(screen, Qt::Key_Escape);
            break;
        case Back::altLeft:
            QTest::keyClick(screen, Qt::Key_Left, Qt::AltModifier);
            break;
        case Back::mouseBackButton:
            // The back button is sent as a separate press and release at (5, 5), inside the
            // screen.
            QTest::mousePress(screen, Qt::BackButton, {}, QPoint(5, 5));
            QTest::mouseRelease(screen, Qt::BackButton, {}, QPoint(5, 5));
            break;
        case Back::escapeFromField:
            QTest::keyClick(field, Qt::Key_Escape);
            break;
        case Back::escapeFromOutside:
            QTest::keyClick(outside, Qt::Key_Escape);
            break;
    }
}

struct Fixture {
    // channel is declared before guided, so it is already built when guided is constructed from
    // it.
    Fixture() : guided(channel, GuidedModeSupport::androidPinning) {
        window.resize(400, 300);
        screen = new QWidget(&window);
        // The screen takes y 40 to 300, leaving the top 40 px to the outside button at (0, 0, 100,
        // 40).
        screen->setGeometry(0, 40, 400, 260);
        field = new QLineEdit(screen);
        outside = new QPushButton("bar", &window);
        outside->setGeometry(0, 0, 100, 40);
        // Guided mode starts inactive unless a test replaces this reply.
        channel.replies.insert("isActive", FakeNativeChannel::Reply::no);
        window.show();
    }

    // Every close request counts in closed. With the default empty onBack, Escape leads to the
    // exit question, as exitQuestion shows.
    BackIntercept* intercept(BackIntercept::Action onBack = {}) {
        return new BackIntercept(
            screen, &guided, [this] { ++closed; }, std::move(onBack));
    }

    // Returns null while no exit question is open.
    QDialog* dialog() const { return window.findChild<QDialog*>("exitAppDialog"); }

    FakeNativeChannel channel;
    GuidedModeService guided;
    QWidget window;
    QWidget* screen;
    QLineEdit* field;
    QPushButton* outside;
    int closed = 0;
};

}  // namespace

Q_DECLARE_METATYPE(Back)

class TestBackIntercept : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void backActionsRunOnBack_data() {
        QTest::addColumn<Back>("back");
        QTest::newRow("escape") << Back::escape;
        QTest::newRow("alt+left") << Back::altLeft;
        QTest::newRow("mouse back button") << Back::mouseBackButton;
        QTest::newRow("escape in a field") << Back::escapeFromField;
        QTest::newRow("escape outside the screen") << Back::escapeFromOutside;
    }

    // Each gesture runs the back action exactly once, including Escape on the outside button. When
    // a back action is set, no exit question opens and nothing closes.
    void backActionsRunOnBack() {
        QFETCH(Back, back);
        Fixture f;
        int backs = 0;
        f.intercept([&backs] { ++backs; });
        sendBack(back, f.screen, f.field, f.outside);
        QCOMPARE(backs, 1);
        QVERIFY(!f.dialog());
        QCOMPARE(f.closed, 0);
    }

    void otherKeysPassThrough() {
        Fixture f;
        int backs = 0;
        f.intercept([&backs] { ++backs; });
        // Plain Left, Shift+Escape and a left click are not back gestures.
        QTest::keyClick(f.screen, Qt::Key_Left);
        QTest::keyClick(f.screen, Qt::Key_Escape, Qt::ShiftModifier);
        QTest::mouseClick(f.screen, Qt::LeftButton);
        QCOMPARE(backs, 0);
    }

    void hiddenScreenIgnoresTheWindowsBackAction() {
        Fixture f;
        int backs = 0;
        f.intercept([&backs] { ++backs; });
        // While the screen is hidden, Escape on the outside button no longer reaches its action.
        f.screen->hide();
        QTest::keyClick(f.outside, Qt::Key_Escape);
        QCOMPARE(backs, 0);
    }

    void exitQuestion_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("guidedNow");
        QTest::addColumn<int>("closed");
        // Rows give the button to press, whether guided mode turns on while the question is open,
        // and how many closes to expect.
        QTest::newRow("exit") << "exitAppExitButton" << false << 1;
        QTest::newRow("cancel") << "exitAppCancelButton" << false << 0;
        QTest::newRow("exit, guided mode turned on meanwhile") << "exitAppExitButton" << true << 0;
    }

    void exitQuestion() {
        QFETCH(QString, button);
        QFETCH(bool, guidedNow);
        QFETCH(int, closed);
        Fixture f;
        // English locale so the title and button texts can be compared literally.
        f.window.setLocale(QLocale(QLocale::English));
        BackIntercept* intercept = f.intercept();
        QTest::keyClick(f.screen, Qt::Key_Escape);

        QDialog* dialog = f.dialog();
        QVERIFY(dialog);
        QCOMPARE(intercept->exitDialog(), dialog);
        QTRY_VERIFY(dialog->isVisible());
        QCOMPARE(dialog->findChild<QLabel*>("exitAppDialogTitle")->text(), QStringLiteral("Exit the app?"));
        auto* cancel = dialog->findChild<QPushButton*>("exitAppCancelButton");
        auto* exit = dialog->findChild<QPushButton*>("exitAppExitButton");
        QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
        QCOMPARE(exit->text(), QStringLiteral("Exit"));
        QCOMPARE(exit->property("variant").toString(), QStringLiteral("filled"));

        // A second back action while the question is open does not ask twice.
        QTest::keyClick(f.screen, Qt::Key_Escape);
        // Counting dialogs by name proves the second Escape did not open another one.
        QCOMPARE(f.window.findChildren<QDialog*>("exitAppDialog").size(), 1);

        // The reply changes after the question opened and before Exit is pressed, so only a check
        // made on Exit sees it and keeps the app open.
        if (guidedNow) f.channel.replies.insert("isActive", FakeNativeChannel::Reply::yes);
        QPointer<QDialog> open = dialog;
        QTest::mouseClick(dialog->findChild<QPushButton*>(button), Qt::LeftButton);
        QTRY_VERIFY(open.isNull());
        // Exit queries the channel for isActive; Cancel makes no channel call at all, as the check
        // at the end shows.
        if (button == "exitAppExitButton") QTRY_VERIFY(f.channel.calls.contains("isActive"));
        // Lets any queued close run before closed is compared.
        QCoreApplication::processEvents();
        QCOMPARE(f.closed, closed);
        if (button == "exitAppCancelButton") QVERIFY(f.channel.calls.isEmpty());
    }

    // The router replaces a screen (a late "update required" answer, a lost session) while it asks to exit:
    // the question goes with it rather than stay open with an Exit button that nothing answers.
    void theExitQuestionGoesWithItsScreen() {
        Fixture f;
        f.intercept();
        QTest::keyClick(f.screen, Qt::Key_Escape);
        QPointer<QDialog> open = f.dialog();
        QVERIFY(open);
        QTRY_VERIFY(open->isVisible());
        // Deleting the screen must hide the question at once and delete it soon after, without
        // closing the app.
        delete f.screen;
        f.screen = nullptr;
        QVERIFY(!open || !open->isVisible());
        QTRY_VERIFY(open.isNull());
        QCOMPARE(f.closed, 0);
    }

    void knownGuidedModeKeepsTheAppOpen() {
        Fixture f;
        f.channel.replies.insert("isActive", FakeNativeChannel::Reply::yes);
        // Waiting for isActive lets the service learn that guided mode is on before the intercept
        // exists; Escape then neither asks nor closes.
        QVERIFY(test::awaitTask(f.guided.isActive()));
        f.intercept();
        QTest::keyClick(f.screen, Qt::Key_Escape);
        QVERIFY(!f.dialog());
        QCOMPARE(f.closed, 0);
    }

    void withoutGuidedModeServiceExitCloses() {
        Fixture f;
        // With no guided-mode service, Exit closes without asking anything.
        new BackIntercept(f.screen, nullptr, [&f] { ++f.closed; });
        QTest::keyClick(f.screen, Qt::Key_Escape);
        QVERIFY(f.dialog());
        QTest::mouseClick(f.dialog()->findChild<QPushButton*>("exitAppExitButton"), Qt::LeftButton);
        QTRY_COMPARE(f.closed, 1);
    }
};

QTEST_MAIN(TestBackIntercept)
#include "test_back_intercept.moc"
