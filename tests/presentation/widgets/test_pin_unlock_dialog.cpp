/*
 * Drives the PIN unlock dialog end to end through Qt Test. Each test builds a Device that ties a
 * fake clock, a fake backend reached over real HTTP (or a closed local port), in-memory secure
 * store and preferences, an AuthService and a PinLockNotifier to a shown top-level widget. Tests
 * type codes by clicking the keypad's named buttons, fill in the recovery form, and read the
 * dialog's view, labels and the result of its coroutine task. The usual order is: sign in, store a
 * code, optionally restart the notifier as a new program run, then open the dialog and interact.
 * Recovery tests also count the login requests the backend saw, to tell refusals decided locally
 * from ones that needed the network.
 */
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QTcpServer>
#include <QtTest>
#include <memory>

#include "core/localization/app_localizations.h"
#include "data/providers/pin_lock_provider.h"
#include "data/services/account_proof.h"
#include "data/services/auth_service.h"
#include "data/services/tovaka_api_client.h"
#include "presentation/app_settings/set_pin_dialog.h"
#include "presentation/widgets/pin_pad.h"
#include "presentation/widgets/pin_unlock_dialog.h"
#include "presentation/widgets/toast_view.h"
#include "support/await_task.h"
#include "support/fake_backend.h"
#include "support/fake_clock.h"
#include "support/memory_preferences.h"
#include "support/memory_secure_store.h"

using namespace tovaka;
using tovaka::test::awaitTask;

namespace {

const QString kAnn = QStringLiteral("ann@example.org");
const QString kBob = QStringLiteral("bob@example.org");
const QString kPassword = QStringLiteral("secret-1");
// Key under which the notifier keeps the code in the secure store; tests read it, and sometimes
// write it, directly to check or seed what is persisted.
const QString kKey = QString::fromLatin1(PinLockNotifier::kStorageKey);

// Asks the OS for a free local port by listening on port 0, reads the port, then closes the
// server, so the returned origin has no listener and requests to it fail to connect.
QString closedOrigin() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

// One device: its stores, its session over the stand-in backend (or over a closed port), and a shown screen.
struct Device {
    // Members are built in declaration order, not initializer order: clock and network exist
    // before backend, client and auth use them. The backend's time source reads the fake clock, so
    // backend-issued times follow pass().
    explicit Device(bool offline = false)
        : backend([this] { return clock.now().secondsSinceEpoch(); }),
          client(&network, offline ? closedOrigin() : backend.origin()),
          auth(client, secure, clock) {
        // Both accounts share one password, so tests tell them apart by address alone.
        backend.addAccount(kAnn, kPassword);
        backend.addAccount(kBob, kPassword);
        screen.setLocale(QLocale(QLocale::English));
        screen.resize(800, 900);
        screen.show();
        // Mouse clicks need a mapped window; a failed exposure only warns and the test goes on.
        if (!QTest::qWaitForWindowExposed(&screen)) qWarning("screen not exposed");
        // Creates the first notifier; every later restart() replaces it.
        restart();
    }

    // A new run of the program over the same stores.
    void restart() {
        // A fresh notifier over the same secure store, preferences and clocks, so it sees only
        // what the previous one persisted. The session and the steady time are read through
        // lambdas on each call, so later sign-ins and pass() reach the new notifier.
        lock = std::make_unique<PinLockNotifier>(
            PinLockServices{secure, preferences, clock, [this] { return auth.session(); }, [this] { return steady; }});
    }
    // Time passes: the wall clock and the one that only moves forward.
    void pass(qint64 seconds) {
        clock.advanceSeconds(seconds);
        // The steady value is in milliseconds: pass(30) adds 30000 to it and 30 s to the wall
        // clock.
        steady += seconds * 1000;
    }
    // Blocks until the login finishes; its result is ignored, so a failed sign-in surfaces only in
    // later checks.
    void signIn(const QString& email) { awaitTask(auth.login(email, kPassword)); }
    void setCode(const QString& code) {
        // A false result from setPin only logs a warning; the test still runs and fails later on
        // what it checks.
        if (!awaitTask(lock->setPin(code))) qWarning("the code was not stored");
    }

    void open() {
        QNetworkAccessManager* manager = &network;
        const QString origin = client.origin();
        // Captures the manager pointer and origin by value rather than the Device, and passes an
        // empty third argument to proveAccount.
        const AccountProver prove = [manager, origin](QString email, QString password) {
            return proveAccount(manager, origin, {}, std::move(email), std::move(password));
        };
        // The task lives on the heap so the coroutine keeps running while the test clicks; the
        // dialog is looked up right after the call, and the QPointer clears itself once the dialog
        // is destroyed.
        task = std::make_unique<QCoro::Task<bool>>(
            showPinUnlockDialog(&screen, PinUnlockServices{*lock, auth, nullptr, prove}));
        dialog = screen.findChild<PinUnlockDialog*>();
    }
    // False before open() has been called, as well as while the dialog is still up.
    bool finished() const { return task && task->isReady(); }
    // The dialog's answer once it ended; false also when it did not end within a second.
    bool answer() {
        // Waits up to 1000 ms for the task to end, then moves it into awaitTask, so answer() reads
        // each opened dialog's result once.
        if (!QTest::qWaitFor([this] { return finished(); }, 1000)) return false;
        return awaitTask(std::move(*task));
    }

    // Each digit clicks the button named "pinKey" plus that character, so codes must be digit
    // strings. A QVERIFY failure here returns from enter() only, and is recorded against the
    // running test.
    void enter(const QString& code) {
        PinPad* pad = dialog->pad();
        QSignalSpy completed(pad, &PinPad::completed);
        for (const QChar digit : code)
            QTest::mouseClick(pad->findChild<QAbstractButton*>(QStringLiteral("pinKey") + digit), Qt::LeftButton);
        QVERIFY(completed.wait(1000));
        // A 20 ms pause lets the dialog handle the completed code, such as checking it and
        // starting a shake, before the caller asserts.
        QTest::qWait(20);
    }
    template <typename T>
    T* find(const char* name) const {
        return dialog->findChild<T*>(QLatin1String(name));
    }
    void openRecovery() { QTest::mouseClick(find<QPushButton>("pinForgotButton"), Qt::LeftButton); }
    // When the email field is read-only, the field is left alone and the given address is ignored;
    // Return in the password field submits the form.
    void submitRecovery(const QString& email, const QString& password) {
        auto* field = find<QLineEdit>("pinRecoveryEmail");
        if (!field->isReadOnly()) {
            field->clear();
            QTest::keyClicks(field, email);
        }
        QTest::keyClicks(find<QLineEdit>("pinRecoveryPassword"), password);
        QTest::keyClick(find<QLineEdit>("pinRecoveryPassword"), Qt::Key_Return);
    }
    // Empty while the error label is missing or hidden, so QTRY_COMPARE keeps polling until an
    // error is actually shown.
    QString formError() const {
        auto* error = find<QLabel>("pinRecoveryError");
        return error && error->isVisible() ? error->text() : QString();
    }
    // Counts every request whose target starts with the login path, including ones made by signIn,
    // so tests compare against a count taken just before submitting.
    int loginCalls() {
        int count = 0;
        for (const FakeHttpRequest& request : backend.server().requests())
            if (request.target.startsWith(QLatin1String("/api/auth/login"))) ++count;
        return count;
    }

    // English strings, matching the locale set on the screen.
    const AppLocalizations& l10n = AppLocalizations::forLanguage(AppLanguage::en);
    FakeClock clock;
    // Steady time in milliseconds, handed to each notifier through a lambda.
    qint64 steady = 0;
    FakeBackend backend;
    QNetworkAccessManager network;
    TovakaApiClient client;
    MemorySecureStore secure;
    MemoryPreferences preferences;
    AuthService auth;
    std::unique_ptr<PinLockNotifier> lock;
    QWidget screen;
    std::unique_ptr<QCoro::Task<bool>> task;
    QPointer<PinUnlockDialog> dialog;
};

}  // namespace

class TestPinUnlockDialog : public QObject {
    Q_OBJECT

private slots:
    // Toasts are top-level widgets outside the Device's screen and can outlive it; deleting them
    // between tests keeps one test's toasts out of the next test's checks.
    void cleanup() {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<ToastView*>(widget)) widget->deleteLater();
    }

    void aCodeSetBeforeARestartIsAskedForAndWrongOnesShakeOnce() {
        Device device;
        device.setCode(QStringLiteral("3141"));
        // The restart makes the new notifier read the code back from the store rather than from
        // memory.
        device.restart();
        device.open();
        QVERIFY(device.dialog);
        QCOMPARE(device.find<QLabel>("pinUnlockTitle")->text(), device.l10n.pinEnterCode());

        device.enter(QStringLiteral("0000"));
        QVERIFY(!device.finished());
        QCOMPARE(device.dialog->pad()->errorText(), std::optional<QString>(device.l10n.pinWrongCode()));
        QVERIFY(device.dialog->pad()->isShaking());
        // Waits for the first shake to end, so the check after the second wrong code shows that it
        // did not start a new shake.
        QTRY_VERIFY(!device.dialog->pad()->isShaking());

        device.enter(QStringLiteral("1111"));
        QVERIFY(!device.finished());
        QVERIFY(!device.dialog->pad()->isShaking());
        QCOMPARE(device.dialog->pad()->errorText(), std::optional<QString>(device.l10n.pinWrongCode()));

        device.enter(QStringLiteral("3141"));
        QVERIFY(device.answer());
    }

    // Rows combine opening the recovery form first with Escape versus a click at (3, 3) of the
    // dialog, which the rows treat as outside the keypad or form.
    void dismissingGivesFalse_data() {
        QTest::addColumn<bool>("inRecovery");
        QTest::addColumn<bool>("byBack");
        QTest::newRow("tap outside the keypad") << false << false;
        QTest::newRow("back from the keypad") << false << true;
        QTest::newRow("tap outside the recovery form") << true << false;
    }

    void dismissingGivesFalse() {
        QFETCH(bool, inRecovery);
        QFETCH(bool, byBack);
        Device device;
        device.setCode(QStringLiteral("3141"));
        device.open();
        if (inRecovery) device.openRecovery();
        if (byBack)
            QTest::keyClick(device.dialog, Qt::Key_Escape);
        else
            QTest::mouseClick(device.dialog, Qt::LeftButton, {}, QPoint(3, 3));
        QTRY_VERIFY(device.finished());
        QVERIFY(!device.answer());
    }

    // Columns are the expected form error, how many login requests the submission causes, and
    // whether Ann was signed in when the code was set. Blank address, missing password and another
    // account's address are refused with no request; a wrong password or an unknown address for a
    // code set with nobody signed in reaches the backend once.
    void recoveryRefusals_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("loginCalls");
        QTest::addColumn<bool>("setByAnn");
        const AppLocalizations& l10n = AppLocalizations::forLanguage(AppLanguage::en);
        QTest::newRow("blank address") << QStringLiteral("   ") << kPassword << l10n.pinRecoverFillIn() << 0 << true;
        QTest::newRow("no password") << kAnn << QString() << l10n.pinRecoverFillIn() << 0 << true;
        QTest::newRow("wrong password") << kAnn << QStringLiteral("nope") << l10n.pinRecoverWrongCredentials() << 1
                                        << true;
        // Bob's own, right sign-in does not open a code that Ann set.
        QTest::newRow("another account") << kBob << kPassword << l10n.pinRecoverWrongCredentials() << 0 << true;
        QTest::newRow("unknown address") << QStringLiteral("zed@example.org") << kPassword << l10n.pinRecoverError()
                                         << 1 << false;
    }

    // The code was set by Ann (or while nobody was signed in); nobody is signed in on the device now.
    void recoveryRefusals() {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, error);
        QFETCH(int, loginCalls);
        QFETCH(bool, setByAnn);
        Device device;
        // Signing out after setting the code leaves the owner record behind while nobody is signed
        // in.
        if (setByAnn) device.signIn(kAnn);
        device.setCode(QStringLiteral("3141"));
        if (setByAnn) awaitTask(device.auth.logout());
        device.restart();
        device.open();
        device.openRecovery();
        auto* emailField = device.find<QLineEdit>("pinRecoveryEmail");
        // With nobody signed in, the form starts editable and empty.
        QVERIFY(!emailField->isReadOnly());
        QCOMPARE(emailField->text(), QString());
        // Baseline that excludes the sign-in made while preparing the test.
        const int callsBefore = device.loginCalls();
        device.submitRecovery(email, password);
        QTRY_COMPARE(device.formError(), error);
        // After a refusal the user can still go back, the view stays on recovery, no session is
        // created, and the lock stays closed.
        QVERIFY(device.find<QPushButton>("pinRecoveryBack")->isEnabled());
        QCOMPARE(device.loginCalls() - callsBefore, loginCalls);
        QVERIFY(!device.finished());
        QCOMPARE(device.dialog->view(), PinUnlockDialog::View::recovery);
        QVERIFY(!device.auth.session());
        QVERIFY(device.lock->isLocked());
    }

    void anAccountWithTheSetterAddressButAnotherIdIsRefusedAndSignedOut() {
        Device device;
        // The code's account had Bob's address once, under another id.
        device.secure.values.insert(kKey, QStringLiteral("3141"));
        device.secure.values.insert(QString::fromLatin1(PinLockNotifier::kOwnerKey),
                                    QStringLiteral(R"({"user_id":"an-earlier-id","email":"bob@example.org"})"));
        device.restart();
        device.open();
        device.openRecovery();
        device.submitRecovery(kBob, kPassword);
        QTRY_COMPARE(device.formError(), device.l10n.pinRecoverWrongCredentials());
        // The matching address lets the check reach the backend once; the id mismatch then refuses
        // it and the session is dropped, which QTRY waits for.
        QCOMPARE(device.loginCalls(), 1);
        QTRY_VERIFY(!device.auth.session());
        QVERIFY(!device.finished());
    }

    // The code's owner recovers it on a device signed in to another account with its own address and password;
    // the device stays signed in as it was, with its own token.
    void theSetterRecoversOnADeviceSignedInToAnotherAccount() {
        Device device;
        device.signIn(kAnn);
        device.setCode(QStringLiteral("3141"));
        device.signIn(kBob);
        // Bob's session and its stored form are kept so the test can show that Ann's proof does
        // not replace the device's sign-in.
        const std::optional<AuthSession> bob = device.auth.session();
        const QString storedSession = device.secure.values.value(QString::fromLatin1(AuthService::kSessionKey));
        device.restart();
        device.open();
        device.openRecovery();
        auto* email = device.find<QLineEdit>("pinRecoveryEmail");
        // The device is signed in as someone other than the code's owner, so the form asks for an
        // address instead of filling one in.
        QVERIFY(!email->isReadOnly());
        QCOMPARE(email->text(), QString());
        device.submitRecovery(kAnn, kPassword);
        QTRY_COMPARE(device.dialog->view(), PinUnlockDialog::View::confirmed);
        QCOMPARE(device.auth.session(), bob);
        // The client's access token and the stored session must still be Bob's, not the token from
        // Ann's proof.
        QCOMPARE(device.client.tokenStore().accessToken, std::optional<QString>(bob->jwt()));
        QCOMPARE(device.secure.values.value(QString::fromLatin1(AuthService::kSessionKey)), storedSession);
        device.find<QPushButton>("pinUnlockButton")->click();
        QVERIFY(device.answer());
        // Unlocking does not change the device account either.
        QCOMPARE(device.auth.session(), bob);
    }

    // On such a device nobody but the owner gets through, and the device keeps its account whatever is typed.
    void onAnotherAccountsDeviceOnlyTheSetterRecovers_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("loginCalls");
        const AppLocalizations& l10n = AppLocalizations::forLanguage(AppLanguage::en);
        // Only the owner's address with a wrong password reaches the backend; Bob's own account
        // and a third account are refused locally.
        QTest::newRow("the device's own account") << kBob << kPassword << l10n.pinRecoverWrongCredentials() << 0;
        QTest::newRow("the setter, wrong password")
            << kAnn << QStringLiteral("nope") << l10n.pinRecoverWrongCredentials() << 1;
        QTest::newRow("a third account") << QStringLiteral("zed@example.org") << kPassword
                                         << l10n.pinRecoverWrongCredentials() << 0;
    }

    void onAnotherAccountsDeviceOnlyTheSetterRecovers() {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, error);
        QFETCH(int, loginCalls);
        Device device;
        // Zed exists on the backend, so the third row is refused for not being the owner, not for
        // an unknown address.
        device.backend.addAccount(QStringLiteral("zed@example.org"), kPassword);
        device.signIn(kAnn);
        device.setCode(QStringLiteral("3141"));
        device.signIn(kBob);
        const std::optional<AuthSession> bob = device.auth.session();
        device.restart();
        device.open();
        device.openRecovery();
        const int callsBefore = device.loginCalls();
        device.submitRecovery(email, password);
        QTRY_COMPARE(device.formError(), error);
        QCOMPARE(device.loginCalls() - callsBefore, loginCalls);
        QCOMPARE(device.dialog->view(), PinUnlockDialog::View::recovery);
        QVERIFY(!device.finished());
        QCOMPARE(device.auth.session(), bob);
        QCOMPARE(device.client.tokenStore().accessToken, std::optional<QString>(bob->jwt()));
    }

    // Asked for in order to remove the code, a recovery offers no new code: it would be set only to go.
    void aRecoveryBeforeARemovalOffersNoNewCode() {
        Device device;
        device.signIn(kAnn);
        device.setCode(QStringLiteral("3141"));
        // Uses askPinUnlock with an empty prover and a false last field, finds the dialog by hand,
        // and expects a PinUnlockOutcome instead of a bool.
        auto asking = askPinUnlock(&device.screen, PinUnlockServices{*device.lock, device.auth, nullptr, {}, false});
        device.dialog = device.screen.findChild<PinUnlockDialog*>();
        device.openRecovery();
        device.submitRecovery(kAnn, kPassword);
        QTRY_COMPARE(device.dialog->view(), PinUnlockDialog::View::confirmed);
        // The confirmed view shows no change-code button in this mode.
        QVERIFY(!device.find<QPushButton>("pinChangeCodeButton"));
        device.find<QPushButton>("pinUnlockButton")->click();
        QCOMPARE(awaitTask(std::move(asking)), PinUnlockOutcome::unlocked);
    }

    void withoutAConnectionTheFormSaysSo() {
        // The client points at a closed port, so the recovery sign-in cannot connect.
        Device device(true);
        device.setCode(QStringLiteral("3141"));
        device.open();
        device.openRecovery();
        device.submitRecovery(kAnn, kPassword);
        QTRY_COMPARE(device.formError(), device.l10n.pinRecoverOffline());
        QVERIFY(!device.finished());
        // The sign-in button stays enabled so the user can try again.
        QVERIFY(device.find<QAbstractButton>("pinRecoverySignIn")->isEnabled());
    }

    void theDeviceAccountSignsInAgainAndUnlocks() {
        Device device;
        device.signIn(kAnn);
        device.setCode(QStringLiteral("3141"));
        // Some wrong codes first: a recovery ends their count.
        for (int i = 0; i < PinLockNotifier::kFreeAttempts; ++i) awaitTask(device.lock->submit(QStringLiteral("0000")));
        QVERIFY(device.lock->waitBeforeNextEntry() > std::chrono::seconds(0));
        device.open();
        device.openRecovery();
        auto* email = device.find<QLineEdit>("pinRecoveryEmail");
        // Signed in as Ann, the form shows her address read-only and left-to-right; the password
        // is masked.
        QVERIFY(email->isReadOnly());
        QCOMPARE(email->text(), kAnn);
        QCOMPARE(email->layoutDirection(), Qt::LeftToRight);
        QCOMPARE(device.find<QLineEdit>("pinRecoveryPassword")->echoMode(), QLineEdit::Password);
        device.submitRecovery(kAnn, kPassword);
        QTRY_COMPARE(device.dialog->view(), PinUnlockDialog::View::confirmed);
        // A successful recovery clears the wait that the wrong codes started.
        QCOMPARE(device.lock->waitBeforeNextEntry(), std::chrono::seconds(0));
        QTest::mouseClick(device.find<QPushButton>("pinUnlockButton"), Qt::LeftButton);
        QVERIFY(device.answer());
        // Unlocking through recovery keeps the stored code as it was.
        QCOMPARE(device.lock->code(), std::optional<QString>(QStringLiteral("3141")));
    }

    void aNewCodeChosenAfterRecoveryIsTheOneAskedForNext() {
        Device device;
        device.signIn(kAnn);
        device.setCode(QStringLiteral("3141"));
        device.open();
        device.openRecovery();
        device.submitRecovery(kAnn, kPassword);
        QTRY_COMPARE(device.dialog->view(), PinUnlockDialog::View::confirmed);

        // Cancelled: the old code stays and so does the confirmed view.
        QTest::mouseClick(device.find<QPushButton>("pinChangeCodeButton"), Qt::LeftButton);
        QPointer<SetPinDialog> setter;
        QTRY_VERIFY((setter = device.dialog->findChild<SetPinDialog*>()));
        // Cancelling the code setter must keep both the old stored code and the confirmed view.
        QTest::mouseClick(setter->findChild<QPushButton*>(QStringLiteral("setPinCancel")), Qt::LeftButton);
        QTRY_VERIFY(!setter);
        QCOMPARE(device.dialog->view(), PinUnlockDialog::View::confirmed);
        QVERIFY(!device.finished());
        QCOMPARE(device.secure.values.value(kKey), QStringLiteral("3141"));

        QTest::mouseClick(device.find<QPushButton>("pinChangeCodeButton"), Qt::LeftButton);
        QTRY_VERIFY((setter = device.dialog->findChild<SetPinDialog*>()));
        // The setter asks for the new code twice, to enter and then confirm it; each round waits
        // for the pad's completed signal.
        for (int round = 0; round < 2; ++round) {
            QSignalSpy completed(setter->pad(), &PinPad::completed);
            for (const QChar digit : QStringLiteral("2718"))
                QTest::mouseClick(setter->pad()->findChild<QAbstractButton*>(QStringLiteral("pinKey") + digit),
                                  Qt::LeftButton);
            QVERIFY(completed.wait(1000));
        }
        QVERIFY(device.answer());
        QCOMPARE(device.secure.values.value(kKey), QStringLiteral("2718"));

        // After a restart the old code is refused and only the new one opens.
        device.restart();
        device.open();
        device.enter(QStringLiteral("3141"));
        QVERIFY(!device.finished());
        device.enter(QStringLiteral("2718"));
        QVERIFY(device.answer());
    }

    void aFailedSaveAfterRecoveryIsShownAndKeepsTheOldCode() {
        Device device;
        device.signIn(kAnn);
        device.setCode(QStringLiteral("3141"));
        device.open();
        device.openRecovery();
        device.submitRecovery(kAnn, kPassword);
        QTRY_COMPARE(device.dialog->view(), PinUnlockDialog::View::confirmed);
        // From here every write to the secure store fails, so saving the new code cannot succeed.
        device.secure.failWrites = true;
        QTest::mouseClick(device.find<QPushButton>("pinChangeCodeButton"), Qt::LeftButton);
        QPointer<SetPinDialog> setter;
        QTRY_VERIFY((setter = device.dialog->findChild<SetPinDialog*>()));
        for (int round = 0; round < 2; ++round) {
            QSignalSpy completed(setter->pad(), &PinPad::completed);
            for (const QChar digit : QStringLiteral("2718"))
                QTest::mouseClick(setter->pad()->findChild<QAbstractButton*>(QStringLiteral("pinKey") + digit),
                                  Qt::LeftButton);
            QVERIFY(completed.wait(1000));
        }
        QStringList toasts;
        // The lambda rebuilds the toast list on each poll until at least one toast exists.
        QTRY_VERIFY([&] {
            toasts.clear();
            for (QWidget* widget : QApplication::allWidgets())
                if (auto* toast = qobject_cast<ToastView*>(widget)) toasts.append(toast->message());
            return !toasts.isEmpty();
        }());
        // Exactly one toast, the recovery error; no saved message, the dialog stays open and the
        // old code is kept.
        QCOMPARE(toasts, QStringList{device.l10n.pinRecoverError()});
        QVERIFY(!toasts.contains(device.l10n.pinCodeSaved()));
        QVERIFY(!device.finished());
        QCOMPARE(device.lock->code(), std::optional<QString>(QStringLiteral("3141")));
    }

    void afterTooManyWrongCodesTheKeysWaitButRecoveryIsOffered() {
        Device device;
        device.setCode(QStringLiteral("3141"));
        device.open();
        for (int i = 0; i < PinLockNotifier::kFreeAttempts; ++i) device.enter(QStringLiteral("0000"));
        auto* wait = device.find<QLabel>("pinUnlockWait");
        QVERIFY(wait->isVisible());
        // After kFreeAttempts wrong entries the keys lock with a 30 second wait, while recovery
        // stays available.
        QCOMPARE(wait->text(), device.l10n.devModeTooManyAttempts(QStringLiteral("30")));
        QVERIFY(!device.find<QWidget>("pinPadKeys")->isEnabled());
        QVERIFY(device.find<QPushButton>("pinForgotButton")->isEnabled());

        // Still waiting after a restart.
        QTest::mouseClick(device.dialog, Qt::LeftButton, {}, QPoint(3, 3));
        QTRY_VERIFY(device.finished());
        // A new notifier still locks the keys, so the wait is read back from the stores.
        device.restart();
        device.open();
        QVERIFY(!device.find<QWidget>("pinPadKeys")->isEnabled());
        // Moves both clocks by 30 s, which ends the wait.
        device.pass(30);
        QTRY_VERIFY(device.find<QWidget>("pinPadKeys")->isEnabled());
        QVERIFY(!device.find<QLabel>("pinUnlockWait")->isVisible());
        device.enter(QStringLiteral("3141"));
        QVERIFY(device.answer());
    }

    void anUnreadableCodeOpensOnlyBySigningInAgain() {
        Device device;
        device.signIn(kAnn);
        device.secure.values.insert(kKey, QStringLiteral("3141"));
        // The code is present but every read of the store fails.
        device.secure.failReads = true;
        device.restart();
        // An unreadable code loads as an empty string, not as no code, so the lock stays on.
        QCOMPARE(awaitTask(device.lock->ensureLoaded()), std::optional<QString>(QString()));
        device.open();
        // Even the right code cannot open it; only a recovery sign-in does.
        device.enter(QStringLiteral("3141"));
        QVERIFY(!device.finished());
        device.openRecovery();
        device.submitRecovery(kAnn, kPassword);
        QTRY_COMPARE(device.dialog->view(), PinUnlockDialog::View::confirmed);
        QTest::mouseClick(device.find<QPushButton>("pinUnlockButton"), Qt::LeftButton);
        QVERIFY(device.answer());
    }
};

QTEST_MAIN(TestPinUnlockDialog)
#include "test_pin_unlock_dialog.moc"
