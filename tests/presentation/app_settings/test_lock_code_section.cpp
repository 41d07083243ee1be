/*
 * Qt Test cases for LockCodeSection, which sets, changes and removes the lock code through a
 * PinLockNotifier backed by an in-memory secure store, preferences and a fake clock. The fixture
 * can seed a stored code, waits for the notifier to load, and then builds the section. Its
 * askCurrentCode callback counts the calls and answers unlocked or dismissed according to
 * currentCodeGiven. Tests drive the set-code dialog by clicking pin pad keys and drive the confirm
 * dialog by button object names, then check the stored value, the toasts and which buttons are
 * visible.
 */
#include <QApplication>
#include <QPushButton>
#include <QTest>

#include "core/localization/app_localizations.h"
#include "data/providers/pin_lock_provider.h"
#include "presentation/app_settings/lock_code_section.h"
#include "presentation/app_settings/set_pin_dialog.h"
#include "presentation/widgets/pin_pad.h"
#include "presentation/widgets/toast_view.h"
#include "support/await_task.h"
#include "support/fake_clock.h"
#include "support/fake_help_bubble.h"
#include "support/memory_preferences.h"
#include "support/memory_secure_store.h"

namespace tovaka {

namespace {

QStringList toasts() {
    QStringList out;
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* toast = qobject_cast<ToastView*>(widget)) out << toast->message();
    return out;
}

void closeToasts() {
    // Deleting the toasts lets a test start with none on screen, so toasts() sees only those its
    // own steps raise.
    for (QWidget* widget : QApplication::allWidgets())
        if (qobject_cast<ToastView*>(widget)) delete widget;
}

// Expected messages are always the English texts, which matches the host locale the fixture sets.
QString text(MessageId id) { return AppLocalizations::forLanguage(AppLanguage::en).text(id); }

struct Fixture {
    explicit Fixture(std::optional<QString> storedCode = std::nullopt) {
        // The code is seeded before the notifier is created, so ensureLoaded finds it.
        if (storedCode) store.values.insert(QString::fromLatin1(PinLockNotifier::kStorageKey), *storedCode);
        lock = std::make_unique<PinLockNotifier>(
            PinLockServices{store, preferences, clock, [] { return std::optional<AuthSession>(); }});
        // Blocks until loading ends, so the section starts from the loaded state and shows the
        // right button.
        test::awaitTask(lock->ensureLoaded());
        host.setLocale(QLocale(QLocale::English));
        host.resize(700, 900);
        section = new LockCodeSection(
            LockCodeServices{
                .lock = *lock,
                .askCurrentCode = [this](QWidget*, bool offerNewCode) { return answer(this, offerNewCode); },
                .controls = {bubble}},
            &host);
        host.show();
        // Clears any toast raised while the section was being set up.
        closeToasts();
    }

    static QCoro::Task<PinUnlockOutcome> answer(Fixture* f, bool offerNewCode) {
        ++f->asked;
        f->newCodeOffered.append(offerNewCode);
        // Each call is counted and its offer flag recorded; the outcome follows currentCodeGiven
        // at the moment of the call.
        co_return f->currentCodeGiven ? PinUnlockOutcome::unlocked : PinUnlockOutcome::dismissed;
    }

    // Searches all of host's descendants and returns null while no set-code dialog exists.
    SetPinDialog* setDialog() const { return host.findChild<SetPinDialog*>(); }

    void enter(const QString& code) {
        // Waits for the dialog, since it may open after the click returns.
        QTRY_VERIFY(setDialog());
        PinPad* pad = setDialog()->pad();
        QSignalSpy completed(pad, &PinPad::completed);
        for (const QChar digit : code)
            QTest::mouseClick(pad->findChild<QAbstractButton*>(QStringLiteral("pinKey") + digit), Qt::LeftButton);
        QVERIFY(completed.wait(1000));
    }

    void answerConfirm(bool yes) {
        QPushButton* button = nullptr;
        // The assignment inside QTRY_VERIFY is retried until the confirm dialog's button exists.
        QTRY_VERIFY((button = host.findChild<QPushButton*>(yes ? QStringLiteral("confirm-yes")
                                                               : QStringLiteral("confirm-cancel"))));
        button->click();
    }

    std::optional<QString> storedCode() const {
        // Returns nullopt when the key is absent, so an unset code differs from a stored empty
        // one.
        return store.values.contains(QString::fromLatin1(PinLockNotifier::kStorageKey))
                   ? std::optional<QString>(store.values.value(QString::fromLatin1(PinLockNotifier::kStorageKey)))
                   : std::nullopt;
    }

    MemorySecureStore store;
    MemoryPreferences preferences;
    FakeClock clock;
    FakeHelpBubble bubble;
    std::unique_ptr<PinLockNotifier> lock;
    QWidget host;
    LockCodeSection* section = nullptr;
    bool currentCodeGiven = true;
    int asked = 0;
    QList<bool> newCodeOffered;
};

}  // namespace

class TestLockCodeSection : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void settingAFirstCodeNeedsNoCurrentCode() {
        Fixture f;
        // With no stored code only the set button is shown, and setting a code never asks for a
        // current one.
        QVERIFY(f.section->setButton()->isVisible());
        QVERIFY(!f.section->changeButton()->isVisible());
        f.section->setButton()->click();
        f.enter(QStringLiteral("1357"));
        // Each code is entered twice before the test expects it to be stored.
        f.enter(QStringLiteral("1357"));
        QTRY_COMPARE(f.storedCode(), std::optional<QString>(QStringLiteral("1357")));
        QCOMPARE(f.asked, 0);
        QTRY_COMPARE(toasts(), QStringList{text(MessageId::stCodeSaved)});
        QTRY_VERIFY(f.section->changeButton()->isVisible());
        QVERIFY(!f.section->setButton()->isVisible());
    }

    // Whoever holds the device must not replace or remove the code without knowing it.
    void changingAsksForTheCurrentCode_data() {
        QTest::addColumn<bool>("given");
        QTest::newRow("right code") << true;
        QTest::newRow("dismissed") << false;
    }

    void changingAsksForTheCurrentCode() {
        QFETCH(bool, given);
        Fixture f(QStringLiteral("2468"));
        f.currentCodeGiven = given;
        f.section->changeButton()->click();
        QTRY_COMPARE(f.asked, 1);
        if (!given) {
            // Gives the section time to open a dialog if it wrongly would, then checks that
            // nothing changed and the button works again.
            QTest::qWait(50);
            QVERIFY(!f.setDialog());
            QCOMPARE(f.storedCode(), std::optional<QString>(QStringLiteral("2468")));
            QVERIFY(toasts().isEmpty());
            QVERIFY(f.section->changeButton()->isEnabled());
            return;
        }
        f.enter(QStringLiteral("1111"));
        f.enter(QStringLiteral("1111"));
        QTRY_COMPARE(f.storedCode(), std::optional<QString>(QStringLiteral("1111")));
    }

    void removingConfirmsThenAsksForTheCurrentCode_data() {
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<bool>("given");
        QTest::addColumn<bool>("removed");
        // Cancelling means the code is never asked for; confirming without the code asks once and
        // keeps it; only confirming with the code removes it.
        QTest::newRow("cancelled") << false << true << false;
        QTest::newRow("wrong or no code") << true << false << false;
        QTest::newRow("confirmed with the code") << true << true << true;
    }

    void removingConfirmsThenAsksForTheCurrentCode() {
        QFETCH(bool, confirmed);
        QFETCH(bool, given);
        QFETCH(bool, removed);
        Fixture f(QStringLiteral("2468"));
        f.currentCodeGiven = given;
        f.section->removeButton()->click();
        f.answerConfirm(confirmed);
        if (confirmed) QTRY_COMPARE(f.asked, 1);
        // The wait gives a cancelled removal time to ask for the code late, which the count below
        // would catch.
        QTest::qWait(50);
        QCOMPARE(f.asked, confirmed ? 1 : 0);
        QCOMPARE(!f.storedCode().has_value(), removed);
        QTRY_COMPARE(f.section->setButton()->isVisible(), removed);
        QCOMPARE(toasts(), removed ? QStringList{text(MessageId::stCodeRemoved)} : QStringList{});
    }

    // A code the secure store refused is not reported as saved.
    void aCodeThatWasNotStoredSaysSo() {
        Fixture f;
        // With failWrites set the store refuses the write, so the code stays unset and the set
        // button stays shown.
        f.store.failWrites = true;
        f.section->setButton()->click();
        f.enter(QStringLiteral("1357"));
        f.enter(QStringLiteral("1357"));
        QTRY_COMPARE(toasts(), QStringList{text(MessageId::stCodeNotSaved)});
        QVERIFY(!f.storedCode());
        QVERIFY(f.section->setButton()->isVisible());
    }

    void aCodeThatWasNotRemovedSaysSo() {
        Fixture f(QStringLiteral("2468"));
        f.store.failWrites = true;
        f.section->removeButton()->click();
        // currentCodeGiven keeps its default of true here, so only the store's refusal keeps the
        // code in place.
        f.answerConfirm(true);
        QTRY_COMPARE(toasts(), QStringList{text(MessageId::stCodeNotRemoved)});
        QVERIFY(f.section->changeButton()->isVisible());
    }
};

}  // namespace tovaka

QTEST_MAIN(tovaka::TestLockCodeSection)
#include "test_lock_code_section.moc"
