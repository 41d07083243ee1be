/*
 * Drives the asynchronous developer-mode prompt end to end with real key and button events. The
 * fixture starts the promptDeveloperMode task over a shown screen, polls until the dialog with the
 * expected object name is visible, and types into its password field. The checks cover layout
 * direction, masked echo, focus, the error label for wrong and throttled entries, cancelling by
 * button or Escape, the parent screen being destroyed, and that typed text reaches no label, toast
 * or Qt log line. cleanup deletes every top-level widget after each test, so leftover toasts
 * cannot leak into the next test's toasts().
 */
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleOptionFrame>
#include <QtTest>
#include <memory>

#include "core/localization/app_localizations.h"
#include "data/providers/home_ui_state.h"
#include "presentation/home/developer_mode.h"
#include "presentation/home/developer_mode_dialog.h"
#include "presentation/widgets/toast_view.h"
#include "support/fake_clock.h"

using namespace tovaka;

namespace {

const QString kPassword = QStringLiteral("Open Sesame");

// Every message that reaches Qt's logging while it lives.
class LogCapture {
public:
    LogCapture() {
        // Each capture starts with an empty list, so lines from earlier tests are not checked
        // again.
        lines().clear();
        previous_ = qInstallMessageHandler(&LogCapture::handle);
    }
    // Restores whichever handler was installed before, so logging returns to normal once the
    // capture goes out of scope.
    ~LogCapture() { qInstallMessageHandler(previous_); }
    static QStringList& lines() {
        static QStringList captured;
        return captured;
    }

private:
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message) { lines().append(message); }
    QtMessageHandler previous_;
};

struct PromptFixture {
    explicit PromptFixture(QLocale::Language language = QLocale::English)
        : modeSwitch({ui, clock, kPassword, throttle}) {
        screen = std::make_unique<QWidget>();
        screen->setLocale(QLocale(language));
        // Every language other than English is laid out right to left; the Hebrew test relies on
        // this.
        screen->setLayoutDirection(language == QLocale::English ? Qt::LeftToRight : Qt::RightToLeft);
        screen->resize(800, 600);
        screen->show();
        if (!QTest::qWaitForWindowExposed(screen.get())) qWarning("screen not exposed");
    }

    // Opens the prompt and gives its dialog once it shows.
    QDialog* open() {
        // The task is stored in the fixture so the coroutine outlives this call; finished() then
        // reads its readiness.
        prompt = std::make_unique<QCoro::Task<void>>(promptDeveloperMode(screen.get(), modeSwitch));
        QDialog* found = nullptr;
        // qWaitFor processes events while polling, so the coroutine gets to create and show its
        // dialog. It gives up after its timeout.
        const bool shown = QTest::qWaitFor([&] {
            found = screen->findChild<QDialog*>(QStringLiteral("developerModeDialog"));
            return found && found->isVisible();
        });
        dialog = found;
        // Gives null when the dialog never became visible, so QVERIFY(f.open()) fails the test
        // there.
        return shown ? found : nullptr;
    }

    QLineEdit* field() const { return dialog->findChild<QLineEdit*>(QStringLiteral("developerModePassword")); }
    QLabel* error() const { return dialog->findChild<QLabel*>(QStringLiteral("developerModeError")); }
    QPushButton* button(const char* name) const { return dialog->findChild<QPushButton*>(QLatin1String(name)); }

    void enter(const QString& text, bool viaEnter = true) {
        // Clearing first keeps repeated calls from adding to text left over from an earlier entry.
        field()->clear();
        QTest::keyClicks(field(), text);
        if (viaEnter)
            QTest::keyClick(field(), Qt::Key_Return);
        else
            button("developerModeOk")->click();
    }

    // Before open() there is no task, and this reports false.
    bool finished() const { return prompt && prompt->isReady(); }

    QStringList toasts() const {
        QStringList texts;
        for (QWidget* widget : QApplication::allWidgets())
            if (auto* toast = qobject_cast<ToastView*>(widget)) texts.append(toast->message());
        return texts;
    }

    HomeUiState ui;
    FakeClock clock;
    DeveloperPasswordThrottle throttle{clock};
    DeveloperModeSwitch modeSwitch;
    std::unique_ptr<QWidget> screen;
    std::unique_ptr<QCoro::Task<void>> prompt;
    QPointer<QDialog> dialog;
};

}  // namespace

class TestDeveloperModeDialog : public QObject {
    Q_OBJECT

private slots:
    void cleanup() {
        // Top-level widgets, toasts among them, are scheduled for deletion. Posting the deferred
        // deletes at once removes them before the next test starts.
        for (QWidget* widget : QApplication::topLevelWidgets()) widget->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void theFieldHidesTheEntryReadsLeftToRightAndHasTheFocus() {
        PromptFixture f(QLocale::Hebrew);
        QVERIFY(f.open());
        const AppLocalizations& l10n = AppLocalizations::of(f.screen.get());
        QCOMPARE(f.dialog->windowTitle(), l10n.devModeTitle());
        // The dialog follows the screen's right-to-left direction, but the field below stays left
        // to right.
        QCOMPARE(f.dialog->layoutDirection(), Qt::RightToLeft);
        QLineEdit* field = f.field();
        QCOMPARE(field->echoMode(), QLineEdit::Password);
        QCOMPARE(field->layoutDirection(), Qt::LeftToRight);
        QStyleOptionFrame option;
        option.initFrom(field);
        QCOMPARE(field->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, &option, field), 0x2022);
        QCOMPARE(f.dialog->focusWidget(), field);
        QCOMPARE(f.button("developerModeOk")->text(), l10n.devModeOk());
        QCOMPARE(f.button("developerModeCancel")->text(), l10n.commonCancel());
        // The error label starts hidden and appears only after a rejected entry.
        QVERIFY(!f.error()->isVisible());
    }

    void entries_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("viaEnter");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("right, Enter") << kPassword << true << true;
        QTest::newRow("right, OK") << kPassword << false << true;
        QTest::newRow("trailing space") << kPassword + QLatin1Char(' ') << true << false;
        QTest::newRow("other letter case, OK") << kPassword.toLower() << false << false;
        QTest::newRow("empty") << QString() << true << false;
    }
    void entries() {
        QFETCH(QString, entry);
        QFETCH(bool, viaEnter);
        QFETCH(bool, accepted);
        PromptFixture f;
        QVERIFY(f.open());
        const AppLocalizations& l10n = AppLocalizations::of(f.screen.get());
        f.enter(entry, viaEnter);
        if (accepted) {
            QTRY_VERIFY(f.finished());
            // After acceptance the dialog is deleted, developer mode is on, and exactly one toast
            // confirms it.
            QVERIFY(!f.dialog);
            QVERIFY(f.ui.devMode());
            QCOMPARE(f.toasts(), QStringList{l10n.devModeEnabled()});
        } else {
            // A rejected entry keeps the dialog open and shows the wrong-password text, with no
            // toast.
            QVERIFY(f.dialog && f.dialog->isVisible());
            QCOMPARE(f.error()->text(), l10n.devModeWrongPassword());
            QVERIFY(f.error()->isVisible());
            QVERIFY(!f.ui.devMode());
            QVERIFY(f.toasts().isEmpty());
        }
    }

    void theWrongPasswordMessageStaysWhileTyping() {
        PromptFixture f;
        QVERIFY(f.open());
        f.enter(QStringLiteral("guess"));
        QTest::keyClicks(f.field(), QStringLiteral("more"));
        QTest::keyClick(f.field(), Qt::Key_Backspace);
        // Typing more and deleting a character must not hide the message from the last rejected
        // entry.
        QVERIFY(f.error()->isVisible());
        QCOMPARE(f.error()->text(), AppLocalizations::of(f.screen.get()).devModeWrongPassword());
    }

    void enterChecksTheEntryOnce() {
        // Counted twice, four wrong entries would already make the next one wait.
        PromptFixture f;
        QVERIFY(f.open());
        // One short of the free attempts, so a second check per Enter press would already start a
        // wait and show up here.
        for (int i = 0; i < DeveloperModeSwitch::kFreeAttempts - 1; ++i) f.enter(QStringLiteral("guess"));
        QCOMPARE(f.modeSwitch.waitBeforeNextEntry().count(), 0);
        f.enter(kPassword);
        QTRY_VERIFY(f.finished());
        QVERIFY(f.ui.devMode());
    }

    void whileThrottledEvenTheRightPasswordWaits() {
        PromptFixture f;
        QVERIFY(f.open());
        for (int i = 0; i < DeveloperModeSwitch::kFreeAttempts; ++i) f.enter(QStringLiteral("guess"));
        // The wait is read from the switch in seconds, and the error text must show that same
        // number.
        const qint64 wait = f.modeSwitch.waitBeforeNextEntry().count();
        QVERIFY(wait > 0);

        f.enter(kPassword);
        QVERIFY(f.dialog && f.dialog->isVisible());
        QVERIFY(!f.ui.devMode());
        QCOMPARE(f.error()->text(), AppLocalizations::of(f.screen.get()).devModeTooManyAttempts(QString::number(wait)));

        // Advancing by exactly the wait is enough for the next entry to be compared and accepted.
        f.clock.advanceSeconds(wait);
        f.enter(kPassword);
        QTRY_VERIFY(f.finished());
        QVERIFY(f.ui.devMode());
    }

    void cancelling_data() {
        QTest::addColumn<bool>("viaEscape");
        QTest::newRow("Cancel") << false;
        QTest::newRow("Escape") << true;
    }
    void cancelling() {
        QFETCH(bool, viaEscape);
        PromptFixture f;
        QVERIFY(f.open());
        // The right password is typed but never submitted, so cancelling must finish the task
        // without switching.
        QTest::keyClicks(f.field(), kPassword);
        if (viaEscape)
            QTest::keyClick(f.field(), Qt::Key_Escape);
        else
            f.button("developerModeCancel")->click();
        QTRY_VERIFY(f.finished());
        QVERIFY(!f.ui.devMode());
        QVERIFY(f.toasts().isEmpty());
    }

    void aScreenThatGoesTakesTheDialogAndSwitchesNothing() {
        PromptFixture f;
        QVERIFY(f.open());
        QTest::keyClicks(f.field(), kPassword);
        // Destroying the screen while the prompt is open must end the task and delete the dialog,
        // with developer mode still off.
        f.screen.reset();
        QTRY_VERIFY(f.finished());
        QVERIFY(!f.dialog);
        QVERIFY(!f.ui.devMode());
    }

    void theEntryIsNeitherLoggedNorShown() {
        const QString secret = QStringLiteral("s3cret-guess");
        PromptFixture f;
        // Created after the fixture, so it is destroyed first and the previous handler is back
        // before the fixture's widgets are torn down.
        LogCapture capture;
        QVERIFY(f.open());
        f.enter(secret);
        // After the wrong entry, no label in the dialog may echo it, including the error label.
        for (QLabel* label : f.dialog->findChildren<QLabel*>()) QVERIFY(!label->text().contains(secret));
        f.enter(kPassword);
        QTRY_VERIFY(f.finished());
        for (const QString& text : f.toasts()) QVERIFY(!text.contains(kPassword));
        // Every line logged while the capture was active is searched for both the wrong entry and
        // the right password.
        for (const QString& line : LogCapture::lines()) {
            QVERIFY2(!line.contains(secret), qPrintable(line));
            QVERIFY2(!line.contains(kPassword), qPrintable(line));
        }
    }
};

QTEST_MAIN(TestDeveloperModeDialog)
#include "test_developer_mode_dialog.moc"
