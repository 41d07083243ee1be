/*
 * Checks PinLockNotifier: the four-digit code kept in a secure store, the account noted as its
 * setter and who may recover it, and the growing wait after wrong entries. Device bundles the
 * stores and the two clocks of one device; each notifier() call stands for one run of the program,
 * so dropping a notifier and building another models a restart. Substitute stores hold reads until
 * released, refuse writes of the code, or fail reads of the owner entry. Device::pass moves both
 * clocks together, while tests that move only one of them show which clock the wait follows.
 */
#include <QCoro/QCoroSignal>
#include <QtTest>
#include <limits>

#include "data/providers/pin_lock_provider.h"
#include "platform/file_secure_store.h"
#include "platform/ini_preferences.h"
#include "platform/keychain_secure_store.h"
#include "support/await_task.h"
#include "support/fake_clock.h"
#include "support/keyring_double.h"
#include "support/memory_preferences.h"
#include "support/memory_secure_store.h"

// Lets QTest data columns and QFETCH carry these types.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<tovaka::AuthSession>)
Q_DECLARE_METATYPE(tovaka::AuthSession)

using namespace tovaka;
using tovaka::test::awaitTask;

namespace {

// Key of the code, used both in the secure store and for a code left in plain preferences.
const QString kKey = QString::fromLatin1(PinLockNotifier::kStorageKey);

// A secure store whose reads take what is stored when they start, and answer once the test lets them through.
class HeldSecureStore : public QObject, public MemorySecureStore {
    Q_OBJECT
public:
    // Reads the memory store first and only then waits, so the value answered is what was stored
    // when the read began, even if a write lands while it is held.
    QCoro::Task<SecureRead> readEntry(QString key) override {
        auto reading = MemorySecureStore::readEntry(key);
        const SecureRead read = co_await reading;
        if (holding) co_await qCoro(this, &HeldSecureStore::released);
        co_return read;
    }
    // Clears holding before emitting, so reads that start later do not wait.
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
    // Fails only writes of the code key while refuseCode is set; the owner and other keys are
    // written normally.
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
    // The clock that only moves forward, in milliseconds.
    qint64 steady = 0;
    // Session the services report as signed in on the device; nullopt means nobody.
    std::optional<AuthSession> account;

    // Passes the given store or the device's own, and lambdas that read account and steady when
    // called, so a test can change either after the notifier exists.
    PinLockServices services(SecureStore* store = nullptr) {
        return PinLockServices{store ? *store : secure, preferences, clock, [this] { return account; },
                               [this] { return steady; }};
    }
    std::unique_ptr<PinLockNotifier> notifier() { return std::make_unique<PinLockNotifier>(services()); }
    // Time passes: both clocks move.
    void pass(qint64 seconds) {
        clock.advanceSeconds(seconds);
        // steady counts milliseconds, hence the factor 1000.
        steady += seconds * 1000;
    }
};

// Every session has the same token; accounts differ only by address and id.
AuthSession session(const QString& email, const QString& id) { return AuthSession(QStringLiteral("jwt"), email, id); }

const AuthSession kAnn = session(QStringLiteral("ann@example.org"), QStringLiteral("id-ann"));
const AuthSession kBob = session(QStringLiteral("bob@example.org"), QStringLiteral("id-bob"));

// A store whose owner entry cannot be read, while the code can.
class OwnerUnreadableStore : public MemorySecureStore {
public:
    // While failOwner is set, reading the owner key reports unreadable without touching the stored
    // value; every other key reads normally.
    QCoro::Task<SecureRead> readEntry(QString key) override {
        if (failOwner && key == QString::fromLatin1(PinLockNotifier::kOwnerKey)) co_return SecureRead::unreadable();
        auto reading = MemorySecureStore::readEntry(key);
        const SecureRead read = co_await reading;
        co_return read;
    }
    bool failOwner = false;
};

}  // namespace

class TestPinLockProvider : public QObject {
    Q_OBJECT

private slots:
    void aCodeSetSurvivesARestartWithItsOwner() {
        Device device;
        // The account signed in during setPin is noted as the code's setter.
        device.account = session(QStringLiteral("ann@example.org"), QStringLiteral("id-ann"));
        {
            auto lock = device.notifier();
            QVERIFY(awaitTask(lock->setPin(QStringLiteral("0427"))));
        }
        // Nobody is signed in on restart, so recovery rests on the noted setter alone.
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
        // secure and preference are what each store holds before the start; code is what
        // ensureLoaded returns, where an empty string means locked with nothing an entry can
        // match; secureAfter and preferenceKept describe the stores after loading.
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
        // A valid code found only in the preferences is copied into the secure store and removed
        // from the preferences.
        QTest::newRow("older version's code moves")
            << none << text("4321") << int(L::code) << text("4321") << text("4321") << false;
        // A malformed preference value is not copied: it stays where it is, the secure store gets
        // nothing, and the lock is malformed.
        QTest::newRow("older version's bad value stays and locks")
            << none << text("43") << int(L::malformed) << text("") << none << true;
        // With values in both, the secure one is used and the preference is left alone.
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
        // Locked whenever ensureLoaded returned a value, the empty one included.
        QCOMPARE(notifier->isLocked(), code.has_value());
        QCOMPARE(device.secure.values.contains(kKey) ? std::optional<QString>(device.secure.values.value(kKey))
                                                     : std::nullopt,
                 secureAfter);
        QCOMPARE(device.preferences.contains(kKey), preferenceKept);
    }

    void aFailedMoveKeepsTheOlderCodeForTheNextStartAndStillLocks() {
        Device device;
        device.preferences.setString(kKey, QStringLiteral("4321"));
        // The move into the secure store cannot be written.
        device.secure.failWrites = true;
        auto notifier = device.notifier();
        QCOMPARE(awaitTask(notifier->ensureLoaded()), std::optional<QString>(QStringLiteral("4321")));
        // The code still locks, from the preference copy, which stays for the next start.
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
        // With the lock unreadable, even the stored code counts as wrong.
        QCOMPARE(awaitTask(notifier->submit(QStringLiteral("1234"))), PinLockNotifier::Entry::wrong);

        // A later ensureLoaded reads the store again instead of keeping the unreadable state.
        device.secure.failReads = false;
        QCOMPARE(awaitTask(notifier->ensureLoaded()), std::optional<QString>(QStringLiteral("1234")));
        QCOMPARE(awaitTask(notifier->submit(QStringLiteral("1234"))), PinLockNotifier::Entry::accepted);
    }

    void ensureLoadedWaitsForTheLoad() {
        Device device;
        HeldSecureStore held;
        held.values.insert(kKey, QStringLiteral("9876"));
        PinLockNotifier notifier(device.services(&held));
        // While the read is held, the notifier is neither loaded nor locked.
        QVERIFY(!notifier.isLoaded());
        QVERIFY(!notifier.isLocked());
        QSignalSpy changed(&notifier, &PinLockNotifier::changed);
        // Releases the read after 10 ms, while awaitTask below runs the event loop.
        QTimer::singleShot(10, &held, &HeldSecureStore::release);
        QCOMPARE(awaitTask(notifier.ensureLoaded()), std::optional<QString>(QStringLiteral("9876")));
        QCOMPARE(changed.count(), 1);
    }

    void aChangeWaitsForTheLoadThatStartedBeforeIt() {
        Device device;
        HeldSecureStore held;
        held.values.insert(kKey, QStringLiteral("9876"));
        PinLockNotifier notifier(device.services(&held));
        // Starts while the load is held; if it ran first, the held read, which took 9876 at its
        // start, would bring the cleared code back.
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
        // Digits of another script are refused as well.
        QTest::newRow("arabic-indic digits") << QString::fromUtf8("١٢٣٤");
    }

    void onlyFourDigitsAreStored() {
        QFETCH(QString, code);
        Device device;
        device.secure.values.insert(kKey, QStringLiteral("5555"));
        auto notifier = device.notifier();
        // setPin refuses the value, and the code in memory and in the store stays 5555.
        QVERIFY(!awaitTask(notifier->setPin(code)));
        QCOMPARE(notifier->code(), std::optional<QString>(QStringLiteral("5555")));
        QCOMPARE(device.secure.values.value(kKey), QStringLiteral("5555"));
    }

    void aFailedWriteIsReportedAndChangesNothing() {
        Device device;
        device.secure.values.insert(kKey, QStringLiteral("5555"));
        auto notifier = device.notifier();
        // Writes start failing only after the notifier exists.
        device.secure.failWrites = true;
        QSignalSpy changed(notifier.get(), &PinLockNotifier::changed);
        QVERIFY(!awaitTask(notifier->setPin(QStringLiteral("1234"))));
        QCOMPARE(notifier->code(), std::optional<QString>(QStringLiteral("5555")));
        QVERIFY(!awaitTask(notifier->clearPin()));
        QVERIFY(notifier->isLocked());
        // Neither failed call emits changed.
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
        // Ann is signed in and becomes the noted setter of 1111.
        QVERIFY(awaitTask(first.setPin(QStringLiteral("1111"))));

        device.account = session(QStringLiteral("bob@example.org"), QStringLiteral("id-bob"));
        // Bob's attempt fails on the code write and leaves Ann as the setter.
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
        // The first kFreeAttempts - 1 wrong entries cost no wait.
        for (int i = 1; i < PinLockNotifier::kFreeAttempts; ++i) {
            QCOMPARE(awaitTask(lock->submit(QStringLiteral("0000"))), PinLockNotifier::Entry::wrong);
            QCOMPARE(lock->waitBeforeNextEntry(), std::chrono::seconds(0));
        }
        // The entry that reaches kFreeAttempts starts a 30-second wait.
        QCOMPARE(awaitTask(lock->submit(QStringLiteral("0000"))), PinLockNotifier::Entry::wrong);
        QCOMPARE(lock->waitBeforeNextEntry(), std::chrono::seconds(30));
        // Not even the right code is compared while the wait runs.
        QCOMPARE(awaitTask(lock->submit(QStringLiteral("2468"))), PinLockNotifier::Entry::tooSoon);

        // A restart: the wait left is read back from what the last run stored.
        lock = device.notifier();
        QCOMPARE(lock->waitBeforeNextEntry(), std::chrono::seconds(30));
        // Each wrong entry after a wait doubles it: 30, then 60, then 120 seconds.
        device.pass(30);
        QCOMPARE(awaitTask(lock->submit(QStringLiteral("0000"))), PinLockNotifier::Entry::wrong);
        QCOMPARE(lock->waitBeforeNextEntry(), std::chrono::seconds(60));
        device.pass(60);
        QCOMPARE(awaitTask(lock->submit(QStringLiteral("0000"))), PinLockNotifier::Entry::wrong);
        QCOMPARE(lock->waitBeforeNextEntry(), std::chrono::seconds(120));

        // The right code ends it: the next wrong one is free again.
        device.pass(120);
        QCOMPARE(awaitTask(lock->submit(QStringLiteral("2468"))), PinLockNotifier::Entry::accepted);
        QCOMPARE(awaitTask(lock->submit(QStringLiteral("0000"))), PinLockNotifier::Entry::wrong);
        QCOMPARE(lock->waitBeforeNextEntry(), std::chrono::seconds(0));
    }

    void theWaitNeverExceedsAnHourWhateverTheClockSays() {
        Device device;
        device.secure.values.insert(kKey, QStringLiteral("2468"));
        // Forty wrong entries and a stored next time ten days ahead; the wait reported is capped
        // at one hour.
        device.preferences.setInt(QString::fromLatin1(PinLockNotifier::kWrongEntriesKey), 40);
        device.preferences.setInt(QString::fromLatin1(PinLockNotifier::kNextEntryAtKey),
                                  device.clock.now().addSeconds(10 * 24 * 3600).millisecondsSinceEpoch());
        auto lock = device.notifier();
        QCOMPARE(lock->waitBeforeNextEntry(), std::chrono::seconds(std::chrono::hours(1)));
    }

    // The preferences may hold anything: a count or a time that no run of the program writes reads as the
    // strictest state, the longest wait from now, and the next wrong entry after it waits again.
    void storedCountersOutOfRangeAreTheStrictest_data() {
        QTest::addColumn<qint64>("wrongEntries");
        QTest::addColumn<bool>("hasNextEntryAt");
        QTest::addColumn<qint64>("nextEntryAt");
        const qint64 most = std::numeric_limits<qint64>::max();
        const qint64 least = std::numeric_limits<qint64>::min();
        // Counts at and beyond the int range, the qint64 maximum and a negative count, each with
        // no stored next time.
        QTest::newRow("the largest int of wrong entries") << qint64(2147483647) << false << qint64(0);
        QTest::newRow("wrong entries beyond an int") << qint64(2147483648) << false << qint64(0);
        QTest::newRow("the largest count") << most << false << qint64(0);
        QTest::newRow("a negative count") << qint64(-1) << false << qint64(0);
        // A plausible count of six, with a next time at either end of qint64 or just before the
        // epoch.
        QTest::newRow("the next entry at the end of time") << qint64(6) << true << most;
        QTest::newRow("the next entry before the epoch") << qint64(6) << true << least;
        QTest::newRow("the next entry just before the epoch") << qint64(6) << true << qint64(-1);
    }
    void storedCountersOutOfRangeAreTheStrictest() {
        QFETCH(qint64, wrongEntries);
        QFETCH(bool, hasNextEntryAt);
        QFETCH(qint64, nextEntryAt);
        Device device;
        device.secure.values.insert(kKey, QStringLiteral("2468"));
        device.preferences.setInt(QString::fromLatin1(PinLockNotifier::kWrongEntriesKey), wrongEntries);
        if (hasNextEntryAt)
            device.preferences.setInt(QString::fromLatin1(PinLockNotifier::kNextEntryAtKey), nextEntryAt);
        auto lock = device.notifier();
        // A wait is running from the start, so even the right code is refused.
        QVERIFY(lock->waitBeforeNextEntry() > std::chrono::seconds(0));
        QCOMPARE(awaitTask(lock->submit(QStringLiteral("2468"))), PinLockNotifier::Entry::tooSoon);
        const std::chrono::seconds first = lock->waitBeforeNextEntry();
        // With no stored time, or one before the epoch, the wait is exactly kLongestWait; the
        // other rows only need it positive.
        if (!hasNextEntryAt || nextEntryAt < 0) QCOMPARE(first, PinLockNotifier::kLongestWait);

        // A restart goes on with the same wait.
        lock = device.notifier();
        QCOMPARE(lock->waitBeforeNextEntry(), first);

        // Once that wait has passed, entries are compared again, and a wrong one starts a new
        // wait.
        device.pass(first.count());
        QCOMPARE(lock->waitBeforeNextEntry(), std::chrono::seconds(0));
        QCOMPARE(awaitTask(lock->submit(QStringLiteral("0000"))), PinLockNotifier::Entry::wrong);
        QVERIFY(lock->waitBeforeNextEntry() > std::chrono::seconds(0));
    }

    // The code lives where it was written: a start that finds the keyring gone still locks, with no code that
    // an entry could match, and a start with the keyring back finds the code that was written to the file.
    void aCodeIsLockedWhereverTheKeyringIsFoundNextStart_data() {
        QTest::addColumn<bool>("keyringFirst");
        QTest::addColumn<bool>("keyringNext");
        QTest::addColumn<std::optional<QString>>("loaded");
        const auto code = std::optional<QString>(QStringLiteral("2468"));
        const auto unreadable = std::optional<QString>(QString());
        // Written to the keyring and found there, or written to the file and found there whether
        // or not the keyring is back.
        QTest::newRow("keyring both times") << true << true << code;
        // Written to the keyring, which the next run cannot reach: locked, with nothing to match.
        QTest::newRow("keyring gone on the next start") << true << false << unreadable;
        QTest::newRow("keyring came on the next start") << false << true << code;
        QTest::newRow("no keyring either time") << false << false << code;
    }

    void aCodeIsLockedWhereverTheKeyringIsFoundNextStart() {
        QFETCH(bool, keyringFirst);
        QFETCH(bool, keyringNext);
        QFETCH(std::optional<QString>, loaded);
        // Holds the file store and the places file for both runs.
        QTemporaryDir folder;
        KeyringContents keyring;
        Device device;
        device.account = kAnn;
        // Each run opens the stores afresh over the same keyring, files and preferences.
        const auto storeOf = [&](bool reachable) {
            // Each run gets a keyring double with the chosen reachability over the shared keyring
            // contents, a file store and an ini places file, all in the same folder.
            return std::make_unique<KeychainSecureStore>(
                std::make_unique<KeyringDouble>(keyring, reachable),
                std::make_unique<FileSecureStore>(FileSecureStore::folderIn(folder.path())),
                std::make_unique<IniPreferences>(KeychainSecureStore::placesFileIn(folder.path())));
        };
        {
            auto store = storeOf(keyringFirst);
            PinLockNotifier first(device.services(store.get()));
            QVERIFY(awaitTask(first.setPin(QStringLiteral("2468"))));
        }
        auto store = storeOf(keyringNext);
        PinLockNotifier next(device.services(store.get()));
        QCOMPARE(awaitTask(next.ensureLoaded()), loaded);
        QVERIFY(next.isLocked());
        const PinLockNotifier::Entry entry = awaitTask(next.submit(QStringLiteral("2468")));
        // An empty loaded code cannot match, so the right code then counts as wrong.
        QCOMPARE(entry, loaded->isEmpty() ? PinLockNotifier::Entry::wrong : PinLockNotifier::Entry::accepted);
        // Still the setter's: another account does not recover it.
        QVERIFY(!next.acceptsRecoveryBy(kBob, std::nullopt));
        QVERIFY(next.acceptsRecoveryBy(kAnn, std::nullopt));
    }

    // The preferences note that a code is set: a store that has none then has lost it.
    void aCodeLostByTheStoreStaysLocked() {
        Device device;
        device.account = kAnn;
        QVERIFY(awaitTask(device.notifier()->setPin(QStringLiteral("2468"))));
        // Empties the secure store behind the notifier's back, owner entry included.
        device.secure.values.clear();
        device.account.reset();
        auto restarted = device.notifier();
        // Locked, with nothing an entry can match.
        QCOMPARE(awaitTask(restarted->ensureLoaded()), std::optional<QString>(QString()));
        QCOMPARE(restarted->lock(), PinLockNotifier::Lock::unreadable);
        QVERIFY(!restarted->acceptsRecoveryBy(kBob, std::nullopt));
        // Ann still recovers after the secure store was emptied, so the setter is known from what
        // remains outside it.
        QVERIFY(restarted->acceptsRecoveryBy(kAnn, std::nullopt));

        // Removing it clears the note: then nothing locks.
        QVERIFY(awaitTask(restarted->clearPin()));
        // A fresh run finds no code at all.
        QCOMPARE(awaitTask(device.notifier()->ensureLoaded()), std::nullopt);
    }

    // An owner beside the code that cannot be read is not "no owner": the lock counts as unreadable, and only the
    // account noted as the setter recovers it.
    void anOwnerThatCannotBeReadLocksOutOtherAccounts_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<std::optional<AuthSession>>("device");
        // unreadable: the read of the owner entry fails; garbled: the entry is not valid JSON;
        // missing: the entry is removed. Each is tried with nobody and with Bob signed in on the
        // device.
        for (const char* fault : {"unreadable", "garbled", "missing"}) {
            QTest::addRow("%s, nobody signed in", fault) << QString::fromLatin1(fault) << std::optional<AuthSession>();
            QTest::addRow("%s, another account signed in", fault) << QString::fromLatin1(fault) << std::optional(kBob);
        }
    }

    void anOwnerThatCannotBeReadLocksOutOtherAccounts() {
        QFETCH(QString, fault);
        QFETCH(std::optional<AuthSession>, device);
        Device stores;
        OwnerUnreadableStore store;
        stores.account = kAnn;
        {
            PinLockNotifier first(stores.services(&store));
            QVERIFY(awaitTask(first.setPin(QStringLiteral("1357"))));
        }
        const QString ownerKey = QString::fromLatin1(PinLockNotifier::kOwnerKey);
        if (fault == QLatin1String("unreadable")) store.failOwner = true;
        if (fault == QLatin1String("garbled")) store.values.insert(ownerKey, QStringLiteral("{not json"));
        if (fault == QLatin1String("missing")) store.values.remove(ownerKey);
        // The device account changes only after the code was written with Ann as the setter.
        stores.account = device;
        PinLockNotifier lock(stores.services(&store));
        QCOMPARE(awaitTask(lock.ensureLoaded()), std::optional<QString>(QString()));
        QCOMPARE(lock.lock(), PinLockNotifier::Lock::unreadable);
        // Bob is refused even when he is the device's account.
        QVERIFY(!lock.acceptsRecoveryBy(kBob, device));
        QVERIFY(lock.acceptsRecoveryBy(kAnn, device));

        // Readable again, the code works at once.
        store.failOwner = false;
        // Puts back the owner in the user_id and email JSON form, whatever fault the row set.
        store.values.insert(ownerKey, QStringLiteral(R"({"user_id":"id-ann","email":"ann@example.org"})"));
        QCOMPARE(awaitTask(lock.submit(QStringLiteral("1357"))), PinLockNotifier::Entry::accepted);
    }

    // Nothing names the setter (a code of an earlier version whose owner cannot be read): only the account signed
    // in on the device may recover it, and nobody while none is.
    void anUnknownOwnerLeavesOnlyTheDeviceAccount() {
        Device stores;
        OwnerUnreadableStore store;
        // Code and owner go straight into the store with no setPin, so the preferences hold
        // nothing about the setter.
        store.values.insert(kKey, QStringLiteral("1357"));
        store.values.insert(QString::fromLatin1(PinLockNotifier::kOwnerKey),
                            QStringLiteral(R"({"user_id":"id-ann","email":"ann@example.org"})"));
        store.failOwner = true;
        PinLockNotifier lock(stores.services(&store));
        QCOMPARE(awaitTask(lock.ensureLoaded()), std::optional<QString>(QString()));
        // With nobody signed in on the device, not even Ann recovers.
        QVERIFY(!lock.acceptsRecoveryBy(kAnn, std::nullopt));
        // Recovery by Ann's address alone is refused as well.
        QVERIFY(!lock.mayRecoverAs(kAnn.email(), std::nullopt));
        // With Ann as the device's account, Ann recovers and Bob does not.
        QVERIFY(lock.acceptsRecoveryBy(kAnn, kAnn));
        QVERIFY(!lock.acceptsRecoveryBy(kBob, kAnn));
    }

    // Within a run the wait is measured on a clock that a changed wall clock does not move.
    void aWallClockSetForwardDoesNotEndTheWait_data() {
        QTest::addColumn<qint64>("jump");
        QTest::newRow("an hour ahead") << qint64(3600);
        QTest::newRow("a day ahead") << qint64(24 * 3600);
        QTest::newRow("an hour back") << qint64(-3600);
    }

    void aWallClockSetForwardDoesNotEndTheWait() {
        QFETCH(qint64, jump);
        Device device;
        device.secure.values.insert(kKey, QStringLiteral("2468"));
        auto lock = device.notifier();
        // kFreeAttempts wrong entries start the first 30-second wait.
        for (int i = 0; i < PinLockNotifier::kFreeAttempts; ++i) awaitTask(lock->submit(QStringLiteral("0000")));
        QCOMPARE(lock->waitBeforeNextEntry(), std::chrono::seconds(30));
        // Only the wall clock moves, either way; the wait is unchanged.
        device.clock.advanceSeconds(jump);
        QCOMPARE(lock->waitBeforeNextEntry(), std::chrono::seconds(30));
        QCOMPARE(awaitTask(lock->submit(QStringLiteral("2468"))), PinLockNotifier::Entry::tooSoon);
        // steady is in milliseconds: 29 seconds leave one.
        device.steady += 29'000;
        QCOMPARE(lock->waitBeforeNextEntry(), std::chrono::seconds(1));
        device.steady += 1'000;
        QCOMPARE(awaitTask(lock->submit(QStringLiteral("2468"))), PinLockNotifier::Entry::accepted);
    }

    // Across a restart only the stored wall time tells how much is left: a time further ahead than the wait
    // itself (a clock set back since) means the whole wait, never none.
    void aStoredWaitIsAtMostItsWholeLength_data() {
        QTest::addColumn<int>("wrongEntries");
        QTest::addColumn<qint64>("aheadSeconds");
        QTest::addColumn<qint64>("wait");
        // Five wrong entries with a stored time 10 s ahead leave 10 s; a time 1 s past leaves
        // none.
        QTest::newRow("ten seconds left") << 5 << qint64(10) << qint64(10);
        QTest::newRow("over") << 5 << qint64(-1) << qint64(0);
        // Ten days ahead is longer than any wait, so the whole wait for the count applies: 30 s at
        // five entries, 60 s at six, and the one-hour cap at forty.
        QTest::newRow("ten days ahead, fifth entry") << 5 << qint64(10 * 24 * 3600) << qint64(30);
        QTest::newRow("ten days ahead, sixth entry") << 6 << qint64(10 * 24 * 3600) << qint64(60);
        QTest::newRow("ten days ahead, fortieth entry") << 40 << qint64(10 * 24 * 3600) << qint64(3600);
    }

    void aStoredWaitIsAtMostItsWholeLength() {
        QFETCH(int, wrongEntries);
        QFETCH(qint64, aheadSeconds);
        QFETCH(qint64, wait);
        Device device;
        device.secure.values.insert(kKey, QStringLiteral("2468"));
        device.preferences.setInt(QString::fromLatin1(PinLockNotifier::kWrongEntriesKey), wrongEntries);
        device.preferences.setInt(QString::fromLatin1(PinLockNotifier::kNextEntryAtKey),
                                  device.clock.now().addSeconds(aheadSeconds).millisecondsSinceEpoch());
        auto lock = device.notifier();
        QCOMPARE(lock->waitBeforeNextEntry(), std::chrono::seconds(wait));
        // And the wall clock set forward now does not shorten it.
        device.clock.advanceSeconds(10 * 24 * 3600);
        QCOMPARE(lock->waitBeforeNextEntry(), std::chrono::seconds(wait));
    }

    // An account deleted with its address and password checked takes the code it set along: nobody could recover
    // it any more. Another account's deletion leaves it.
    void aDeletedSetterTakesItsCodeAlong_data() {
        QTest::addColumn<std::optional<AuthSession>>("setter");
        QTest::addColumn<AuthSession>("deleted");
        QTest::addColumn<bool>("removed");
        QTest::newRow("the setter") << std::optional(kAnn) << kAnn << true;
        QTest::newRow("another account") << std::optional(kAnn) << kBob << false;
        // Nobody was signed in when the code was set, so there is no setter to match.
        QTest::newRow("a code without a setter") << std::optional<AuthSession>() << kAnn << false;
    }

    void aDeletedSetterTakesItsCodeAlong() {
        QFETCH(std::optional<AuthSession>, setter);
        QFETCH(AuthSession, deleted);
        QFETCH(bool, removed);
        Device device;
        device.account = setter;
        // Sets the code in one run, with the setter signed in if the row has one.
        QVERIFY(awaitTask(device.notifier()->setPin(QStringLiteral("2468"))));
        device.account.reset();
        auto lock = device.notifier();
        // accountDeleted reports whether the code was removed.
        QCOMPARE(awaitTask(lock->accountDeleted(deleted)), removed);
        QCOMPARE(lock->isLocked(), !removed);
        // A fresh run finds no code only when it was removed.
        QCOMPARE(awaitTask(device.notifier()->ensureLoaded()).has_value(), !removed);
    }

    void recoveryAcceptsOnlyTheAccountThatSetTheCode_data() {
        QTest::addColumn<std::optional<AuthSession>>("setter");
        QTest::addColumn<std::optional<AuthSession>>("device");
        QTest::addColumn<std::optional<AuthSession>>("signedIn");
        QTest::addColumn<bool>("accepted");
        const AuthSession ann = session(QStringLiteral("ann@example.org"), QStringLiteral("id-ann"));
        const AuthSession bob = session(QStringLiteral("bob@example.org"), QStringLiteral("id-bob"));
        // A session from the address alone, in other case and with a leading space; the row
        // accepts it, so addresses are compared after trimming and ignoring case.
        const AuthSession annByMail(QStringLiteral("jwt"), QStringLiteral(" Ann@Example.org"));
        const std::optional<AuthSession> nobody;
        QTest::newRow("setter") << std::optional(ann) << nobody << std::optional(ann) << true;
        QTest::newRow("another account") << std::optional(ann) << nobody << std::optional(bob) << false;
        QTest::newRow("another account on the setter's device")
            << std::optional(ann) << std::optional(ann) << std::optional(bob) << false;
        QTest::newRow("setter's address, id unknown")
            << std::optional(ann) << nobody << std::optional(annByMail) << true;
        // With no setter, the account signed in on the device decides.
        QTest::newRow("no setter: the device's account") << nobody << std::optional(ann) << std::optional(ann) << true;
        QTest::newRow("no setter: another than the device's")
            << nobody << std::optional(ann) << std::optional(bob) << false;
        // With no setter and nobody on the device, any signed-in account recovers.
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
