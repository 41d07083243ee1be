#include <QCoro/QCoroSignal>
#include <QtTest>

#include "data/providers/pin_lock_provider.h"
#include "support/await_task.h"
#include "support/fake_clock.h"
#include "support/memory_preferences.h"
#include "support/memory_secure_store.h"

Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<tovaka::AuthSession>)

using namespace tovaka;
using tovaka::test::awaitTask;

namespace {

const QString kKey = QString::fromLatin1(PinLockNotifier::kStorageKey);

// A secure store whose reads take what is stored when they start, and answer once the test lets them through.
class HeldSecureStore : public QObject, public MemorySecureStore {
    Q_OBJECT
public:
    QCoro::Task<SecureRead> readEntry(QString key) override {
        auto reading = MemorySecureStore::readEntry(key);
        const SecureRead read = co_await reading;
        if (holding) co_await qCoro(this, &HeldSecureStore::released);
        co_return read;
    }
    void release() {
        holding = false;
        emit released();
    }
    bool holding = true;

signals:
    void released();
};

// A store that cannot write the code itself, while other keys go through.
class CodeRefusingStore : public MemorySecureStore {
public:
    QCoro::Task<bool> write(QString key, QString value) override {
        if (refuseCode && key == kKey) co_return false;
        auto writing = MemorySecureStore::write(key, value);
        const bool written = co_await writing;
        co_return written;
    }
    bool refuseCode = false;
};

// The stores of one device; each notifier() is the lock of one run of the program.
struct Device {
    MemorySecureStore secure;
    MemoryPreferences preferences;
    FakeClock clock;
    std::optional<AuthSession> account;

    PinLockServices services(SecureStore* store = nullptr) {
        return PinLockServices{store ? *store : secure, preferences, clock, [this] { return account; }};
    }
    std::unique_ptr<PinLockNotifier> notifier() { return std::make_unique<PinLockNotifier>(services()); }
};

AuthSession session(const QString& email, const QString& id) { return AuthSession(QStringLiteral("jwt"), email, id); }

}  // namespace

class TestPinLockProvider : public QObject {
    Q_OBJECT

private slots:
    void aCodeSetSurvivesARestartWithItsOwner() {
        Device device;
        device.account = session(QStringLiteral("ann@example.org"), QStringLiteral("id-ann"));
        {
            auto lock = device.notifier();
            QVERIFY(awaitTask(lock->setPin(QStringLiteral("0427"))));
        }
        device.account.reset();
        auto restarted = device.notifier();
        QCOMPARE(awaitTask(restarted->ensureLoaded()), std::optional<QString>(QStringLiteral("0427")));
        QVERIFY(restarted->isLocked());
        // The owner came back with the code: another account does not open it, the setter does.
        QVERIFY(!restarted->acceptsRecoveryBy(session(QStringLiteral("bob@example.org"), QStringLiteral("id-bob")),
                                              std::nullopt));
        QVERIFY(restarted->acceptsRecoveryBy(session(QStringLiteral("ann@example.org"), QStringLiteral("id-ann")),
                                             std::nullopt));
    }

    void theStoredValueDecidesTheLock_data() {
        QTest::addColumn<std::optional<QString>>("secure");
        QTest::addColumn<std::optional<QString>>("preference");
        QTest::addColumn<int>("lock");
        QTest::addColumn<std::optional<QString>>("code");
        QTest::addColumn<std::optional<QString>>("secureAfter");
        QTest::addColumn<bool>("preferenceKept");
        using L = PinLockNotifier::Lock;
        const auto none = std::optional<QString>();
        const auto text = [](const char* value) { return std::optional<QString>(QString::fromLatin1(value)); };
        QTest::newRow("nothing stored") << none << none << int(L::none) << none << none << false;
        QTest::newRow("a code") << text("1234") << none << int(L::code) << text("1234") << text("1234") << false;
        // A value that is not four digits locks until someone signs in again; it never opens silently.
        QTest::newRow("three digits") << text("123") << none << int(L::malformed) << text("") << text("123") << false;
        QTest::newRow("a letter") << text("12a4") << none << int(L::malformed) << text("") << text("12a4") << false;
        QTest::newRow("a sign") << text("-123") << none << int(L::malformed) << text("") << text("-123") << false;
        QTest::newRow("older version's code moves")
            << none << text("4321") << int(L::code) << text("4321") << text("4321") << false;
        QTest::newRow("older version's bad value stays and locks")
            << none << text("43") << int(L::malformed) << text("") << none << true;
        QTest::newRow("the secure store wins")
            << text("1111") << text("2222") << int(L::code) << text("1111") << text("1111") << true;
    }

    void theStoredValueDecidesTheLock() {
        QFETCH(std::optional<QString>, secure);
        QFETCH(std::optional<QString>, preference);
        QFETCH(int, lock);
        QFETCH(std::optional<QString>, code);
        QFETCH(std::optional<QString>, secureAfter);
        QFETCH(bool, preferenceKept);
        Device device;
        if (secure) device.secure.values.insert(kKey, *secure);
        if (preference) device.preferences.setString(kKey, *preference);
        auto notifier = device.notifier();
        QCOMPARE(awaitTask(notifier->ensureLoaded()), code);
        QCOMPARE(int(notifier->lock()), lock);
        QCOMPARE(notifier->isLocked(), code.has_value());
        QCOMPARE(device.secure.values.contains(kKey) ? std::optional<QString>(device.secure.values.value(kKey))
                                                     : std::nullopt,
                 secureAfter);
        QCOMPARE(device.preferences.contains(kKey), preferenceKept);
    }

    void aFailedMoveKeepsTheOlderCodeForTheNextStartAndStillLocks() {
        Device device;
        device.preferences.setString(kKey, QStringLiteral("4321"));
        device.secure.failWrites = true;
        auto notifier = device.notifier();
        QCOMPARE(awaitTask(notifier->ensureLoaded()), std::optional<QString>(QStringLiteral("4321")));
        QCOMPARE(device.preferences.getString(kKey), std::optional<QString>(QStringLiteral("4321")));
    }

    void anUnreadableStoreLocksAndIsReadAgain() {
        Device device;
        device.secure.values.insert(kKey, QStringLiteral("1234"));
        device.secure.failReads = true;
        auto notifier = device.notifier();
        // Locked, with no code that an entry could match.
        QCOMPARE(awaitTask(notifier->ensureLoaded()), std::optional<QString>(QString()));
        QVERIFY(notifier->isLocked());
        QCOMPARE(notifier->lock(), PinLockNotifier::Lock::unreadable);
        QCOMPARE(awaitTask(notifier->submit(QStringLiteral("1234"))), PinLockNotifier::Entry::wrong);

        device.secure.failReads = false;
        QCOMPARE(awaitTask(notifier->ensureLoaded()), std::optional<QString>(QStringLiteral("1234")));
        QCOMPARE(awaitTask(notifier->submit(QStringLiteral("1234"))), PinLockNotifier::Entry::accepted);
    }

    void ensureLoadedWaitsForTheLoad() {
        Device device;
        HeldSecureStore held;
        held.values.insert(kKey, QStringLiteral("9876"));
        PinLockNotifier notifier(device.services(&held));
        QVERIFY(!notifier.isLoaded());
        QVERIFY(!notifier.isLocked());
        QSignalSpy changed(&notifier, &PinLockNotifier::changed);
        QTimer::singleShot(10, &held, &HeldSecureStore::release);
        QCOMPARE(awaitTask(notifier.ensureLoaded()), std::optional<QString>(QStringLiteral("9876")));
        QCOMPARE(changed.count(), 1);
    }

    void aChangeWaitsForTheLoadThatStartedBeforeIt() {
        Device device;
        HeldSecureStore held;
        held.values.insert(kKey, QStringLiteral("9876"));
        PinLockNotifier notifier(device.services(&held));
        auto clearing = notifier.clearPin();
        QTimer::singleShot(10, &held, &HeldSecureStore::release);
        QVERIFY(awaitTask(std::move(clearing)));
        QCOMPARE(awaitTask(notifier.ensureLoaded()), std::nullopt);
        QVERIFY(!held.values.contains(kKey));
    }

    void onlyFourDigitsAreStored_data() {
        QTest::addColumn<QString>("code");
        QTest::newRow("three") << QStringLiteral("123");
        QTest::newRow("five") << QStringLiteral("12345");
        QTest::newRow("letter") << QStringLiteral("12a4");
        QTest::newRow("minus") << QStringLiteral("-123");
        QTest::newRow("plus") << QStringLiteral("+123");
        QTest::newRow("space") << QStringLiteral(" 123");
        QTest::newRow("arabic-indic digits") << QString::fromUtf8("١٢٣٤");
    }

    void onlyFourDigitsAreStored() {
        QFETCH(QString, code);
        Device device;
        device.secure.values.insert(kKey, QStringLiteral("5555"));
        auto notifier = device.notifier();
        QVERIFY(!awaitTask(notifier->setPin(code)));
        QCOMPARE(notifier->code(), std::optional<QString>(QStringLiteral("5555")));
        QCOMPARE(device.secure.values.value(kKey), QStringLiteral("5555"));
    }

    void aFailedWriteIsReportedAndChangesNothing() {
        Device device;
        device.secure.values.insert(kKey, QStringLiteral("5555"));
        auto notifier = device.notifier();
        device.secure.failWrites = true;
        QSignalSpy changed(notifier.get(), &PinLockNotifier::changed);
        QVERIFY(!awaitTask(notifier->setPin(QStringLiteral("1234"))));
        QCOMPARE(notifier->code(), std::optional<QString>(QStringLiteral("5555")));
        QVERIFY(!awaitTask(notifier->clearPin()));
        QVERIFY(notifier->isLocked());
        QCOMPARE(changed.count(), 0);

        device.secure.failWrites = false;
        QVERIFY(awaitTask(notifier->clearPin()));
        QVERIFY(!notifier->isLocked());
        QCOMPARE(changed.count(), 1);
        QVERIFY(device.secure.values.isEmpty());
    }

    void aCodeThatCannotBeWrittenLeavesTheOldOneWithItsOwner() {
        Device device;
        CodeRefusingStore store;
        device.account = session(QStringLiteral("ann@example.org"), QStringLiteral("id-ann"));
        PinLockNotifier first(device.services(&store));
        QVERIFY(awaitTask(first.setPin(QStringLiteral("1111"))));

        device.account = session(QStringLiteral("bob@example.org"), QStringLiteral("id-bob"));
        store.refuseCode = true;
        QVERIFY(!awaitTask(first.setPin(QStringLiteral("2222"))));
        QCOMPARE(first.code(), std::optional<QString>(QStringLiteral("1111")));

        PinLockNotifier restarted(device.services(&store));
        QCOMPARE(awaitTask(restarted.ensureLoaded()), std::optional<QString>(QStringLiteral("1111")));
        QVERIFY(restarted.acceptsRecoveryBy(session(QStringLiteral("ann@example.org"), QStringLiteral("id-ann")),
                                            std::nullopt));
        QVERIFY(!restarted.acceptsRecoveryBy(session(QStringLiteral("bob@example.org"), QStringLiteral("id-bob")),
                                             std::nullopt));
    }

    void wrongEntriesSlowDownAndTheWaitSurvivesARestart() {
        Device device;
        device.secure.values.insert(kKey, QStringLiteral("2468"));
        auto lock = device.notifier();
        for (int i = 1; i < PinLockNotifier::kFreeAttempts; ++i) {
            QCOMPARE(awaitTask(lock->submit(QStringLiteral("0000"))), PinLockNotifier::Entry::wrong);
            QCOMPARE(lock->waitBeforeNextEntry(), std::chrono::seconds(0));
        }
        QCOMPARE(awaitTask(lock->submit(QStringLiteral("0000"))), PinLockNotifier::Entry::wrong);
        QCOMPARE(lock->waitBeforeNextEntry(), std::chrono::seconds(30));
        // Not even the right code is compared while the wait runs.
        QCOMPARE(awaitTask(lock->submit(QStringLiteral("2468"))), PinLockNotifier::Entry::tooSoon);

        lock = device.notifier();
        QCOMPARE(lock->waitBeforeNextEntry(), std::chrono::seconds(30));
        device.clock.advanceSeconds(30);
        QCOMPARE(awaitTask(lock->submit(QStringLiteral("0000"))), PinLockNotifier::Entry::wrong);
        QCOMPARE(lock->waitBeforeNextEntry(), std::chrono::seconds(60));
        device.clock.advanceSeconds(60);
        QCOMPARE(awaitTask(lock->submit(QStringLiteral("0000"))), PinLockNotifier::Entry::wrong);
        QCOMPARE(lock->waitBeforeNextEntry(), std::chrono::seconds(120));

        // The right code ends it: the next wrong one is free again.
        device.clock.advanceSeconds(120);
        QCOMPARE(awaitTask(lock->submit(QStringLiteral("2468"))), PinLockNotifier::Entry::accepted);
        QCOMPARE(awaitTask(lock->submit(QStringLiteral("0000"))), PinLockNotifier::Entry::wrong);
        QCOMPARE(lock->waitBeforeNextEntry(), std::chrono::seconds(0));
    }

    void theWaitNeverExceedsAnHourWhateverTheClockSays() {
        Device device;
        device.secure.values.insert(kKey, QStringLiteral("2468"));
        device.preferences.setInt(QString::fromLatin1(PinLockNotifier::kWrongEntriesKey), 40);
        device.preferences.setInt(QString::fromLatin1(PinLockNotifier::kNextEntryAtKey),
                                  device.clock.now().addSeconds(10 * 24 * 3600).millisecondsSinceEpoch());
        auto lock = device.notifier();
        QCOMPARE(lock->waitBeforeNextEntry(), std::chrono::seconds(std::chrono::hours(1)));
    }

    void recoveryAcceptsOnlyTheAccountThatSetTheCode_data() {
        QTest::addColumn<std::optional<AuthSession>>("setter");
        QTest::addColumn<std::optional<AuthSession>>("device");
        QTest::addColumn<std::optional<AuthSession>>("signedIn");
        QTest::addColumn<bool>("accepted");
        const AuthSession ann = session(QStringLiteral("ann@example.org"), QStringLiteral("id-ann"));
        const AuthSession bob = session(QStringLiteral("bob@example.org"), QStringLiteral("id-bob"));
        const AuthSession annByMail(QStringLiteral("jwt"), QStringLiteral(" Ann@Example.org"));
        const std::optional<AuthSession> nobody;
        QTest::newRow("setter") << std::optional(ann) << nobody << std::optional(ann) << true;
        QTest::newRow("another account") << std::optional(ann) << nobody << std::optional(bob) << false;
        QTest::newRow("another account on the setter's device")
            << std::optional(ann) << std::optional(ann) << std::optional(bob) << false;
        QTest::newRow("setter's address, id unknown")
            << std::optional(ann) << nobody << std::optional(annByMail) << true;
        QTest::newRow("no setter: the device's account") << nobody << std::optional(ann) << std::optional(ann) << true;
        QTest::newRow("no setter: another than the device's")
            << nobody << std::optional(ann) << std::optional(bob) << false;
        QTest::newRow("no setter, nobody signed in") << nobody << nobody << std::optional(bob) << true;
    }

    void recoveryAcceptsOnlyTheAccountThatSetTheCode() {
        QFETCH(std::optional<AuthSession>, setter);
        QFETCH(std::optional<AuthSession>, device);
        QFETCH(std::optional<AuthSession>, signedIn);
        QFETCH(bool, accepted);
        Device stores;
        stores.account = setter;
        auto lock = stores.notifier();
        QVERIFY(awaitTask(lock->setPin(QStringLiteral("1357"))));
        QCOMPARE(lock->acceptsRecoveryBy(*signedIn, device), accepted);
    }
};

QTEST_GUILESS_MAIN(TestPinLockProvider)
#include "test_pin_lock_provider.moc"
