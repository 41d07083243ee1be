/*
 * Drives the set-PIN dialog end to end through its keypad. A fixture shows an English host widget,
 * starts the showSetPinDialog coroutine on it and finds the dialog among the host's children. Each
 * test types codes digit by digit with mouse clicks, then reads the dialog's title, the pad's
 * error state or the task's result. Two equal entries end the task with the code, and a mismatch
 * restarts the first step. Cancel, a tap outside the card or Escape end it with no code.
 */
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QtTest>
#include <memory>

#include "core/localization/app_localizations.h"
#include "presentation/app_settings/set_pin_dialog.h"
#include "presentation/widgets/pin_pad.h"
#include "support/await_task.h"

using namespace tovaka;

namespace {

struct DialogFixture {
    DialogFixture() {
        screen.setLocale(QLocale(QLocale::English));
        screen.resize(800, 900);
        screen.show();
        if (!QTest::qWaitForWindowExposed(&screen)) qWarning("screen not exposed");
        // The task starts only after the host is exposed, and the dialog is looked up right after
        // this call, so the fixture relies on the dialog already being a child of the host by
        // then.
        task = std::make_unique<QCoro::Task<std::optional<QString>>>(showSetPinDialog(&screen, nullptr));
        // QPointer turns null if the dialog is deleted, which the first test checks before using
        // it.
        dialog = screen.findChild<SetPinDialog*>();
    }

    // Types four digits and waits until the pad has reported them.
    void enter(const QString& code) {
        PinPad* pad = dialog->pad();
        QSignalSpy completed(pad, &PinPad::completed);
        for (const QChar digit : code)
            QTest::mouseClick(pad->findChild<QAbstractButton*>(QStringLiteral("pinKey") + digit), Qt::LeftButton);
        // A failed QVERIFY here returns only from enter, but the test still records the failure.
        QVERIFY(completed.wait(1000));
    }

    bool finished() const { return task->isReady(); }
    std::optional<QString> result() {
        // If the task is not done within a second, this returns a sentinel string so the
        // comparison fails with a readable value instead of blocking on an unfinished task.
        if (!QTest::qWaitFor([this] { return finished(); }, 1000)) return QStringLiteral("(still open)");
        // The task is moved out, so result is meant to be called once per fixture.
        return test::awaitTask(std::move(*task));
    }

    // English catalogue, matching the locale set on the host, so titles can be compared to its
    // texts.
    const AppLocalizations& l10n = AppLocalizations::forLanguage(AppLanguage::en);
    QWidget screen;
    std::unique_ptr<QCoro::Task<std::optional<QString>>> task;
    QPointer<SetPinDialog> dialog;
};

}  // namespace

class TestSetPinDialog : public QObject {
    Q_OBJECT

private slots:
    void twoEqualEntriesGiveTheCode() {
        DialogFixture f;
        QVERIFY(f.dialog);
        QCOMPARE(f.dialog->title()->text(), f.l10n.pinChooseCode());
        f.enter(QStringLiteral("2580"));
        QCOMPARE(f.dialog->title()->text(), f.l10n.pinConfirmCode());
        QVERIFY(!f.dialog->pad()->errorText());
        f.enter(QStringLiteral("2580"));
        QCOMPARE(f.result(), std::optional<QString>(QStringLiteral("2580")));
    }

    void aDifferentSecondEntryStartsAgainWithoutShaking() {
        DialogFixture f;
        f.enter(QStringLiteral("1111"));
        f.enter(QStringLiteral("2222"));
        QVERIFY(!f.finished());
        QCOMPARE(f.dialog->title()->text(), f.l10n.pinChooseCode());
        // A fresh keypad that shows the message and red dots at once, without a shake.
        QCOMPARE(f.dialog->pad()->errorText(), std::optional<QString>(f.l10n.pinCodesDontMatch()));
        QVERIFY(!f.dialog->pad()->isShaking());
        QCOMPARE(f.dialog->pad()->findChild<QLabel*>(QStringLiteral("pinPadError"))->text(),
                 f.l10n.pinCodesDontMatch());

        // After the mismatch, this entry starts a new round, and the dialog moves to the confirm
        // step with the error cleared.
        f.enter(QStringLiteral("3333"));
        QCOMPARE(f.dialog->title()->text(), f.l10n.pinConfirmCode());
        QVERIFY(!f.dialog->pad()->errorText());
        // The first entry of the failed round is gone: only the new one confirms.
        f.enter(QStringLiteral("1111"));
        QVERIFY(!f.finished());
        f.enter(QStringLiteral("3333"));
        // The first 3333 starts a new round after the 1111 mismatch, and the second confirms it.
        f.enter(QStringLiteral("3333"));
        QCOMPARE(f.result(), std::optional<QString>(QStringLiteral("3333")));
    }

    void cancelTapOutsideAndBackGiveNoCode_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("cancel") << QStringLiteral("cancel");
        QTest::newRow("tap outside") << QStringLiteral("outside");
        QTest::newRow("back") << QStringLiteral("back");
    }

    void cancelTapOutsideAndBackGiveNoCode() {
        QFETCH(QString, how);
        DialogFixture f;
        f.enter(QStringLiteral("1234"));
        if (how == QLatin1String("cancel"))
            QTest::mouseClick(f.dialog->findChild<QPushButton*>(QStringLiteral("setPinCancel")), Qt::LeftButton);
        else if (how == QLatin1String("outside"))
            QTest::mouseClick(f.dialog, Qt::LeftButton, {}, QPoint(4, 4));
        else
            QTest::keyClick(f.dialog, Qt::Key_Escape);
        // QTRY polls, since the task may finish only after events are processed.
        QTRY_VERIFY(f.finished());
        QCOMPARE(f.result(), std::nullopt);
    }

    void aTapOnTheCardKeepsItOpen() {
        DialogFixture f;
        // A click inside the card, unlike one at the dialog's corner, must leave the task
        // unfinished after 50 ms.
        QTest::mouseClick(f.dialog->card(), Qt::LeftButton, {}, QPoint(10, 10));
        QTest::qWait(50);
        QVERIFY(!f.finished());
    }
};

QTEST_MAIN(TestSetPinDialog)
#include "test_set_pin_dialog.moc"
