#include <QtTest>
#include <memory>

#include "platform/file_secure_store.h"
#include "platform/ini_preferences.h"
#include "platform/keychain_secure_store.h"
#include "support/await_task.h"
#include "support/keyring_double.h"

Q_DECLARE_METATYPE(tovaka::SecureRead::Status)

using namespace tovaka;
using tovaka::test::awaitTask;

namespace {

const QString kKey = QStringLiteral("unlock_pin");

// One machine: its keyring and its app data folder. Each run() is a new start of the program over them.
struct Machine {
    std::unique_ptr<KeychainSecureStore> run(bool keyringReachable) {
        return std::make_unique<KeychainSecureStore>(
            std::make_unique<KeyringDouble>(keyring, keyringReachable),
            std::make_unique<FileSecureStore>(FileSecureStore::folderIn(folder.path())),
            std::make_unique<IniPreferences>(KeychainSecureStore::placesFileIn(folder.path())));
    }
    std::optional<QString> inFile(const QString& key) const {
        return FileSecureStore(FileSecureStore::folderIn(folder.path())).readNow(key);
    }

    QTemporaryDir folder;
    KeyringContents keyring;
};

}  // namespace

class TestKeychainSecureStore : public QObject {
    Q_OBJECT

private slots:
    // A secret stays where it was written, whichever way the keyring is found on the next start: it is read from
    // there, and when that place cannot be read it is reported unreadable, never as nothing.
    void aSecretIsReadWhereItWasWritten_data() {
        QTest::addColumn<bool>("keyringFirst");
        QTest::addColumn<bool>("keyringNext");
        QTest::addColumn<SecureRead::Status>("status");
        QTest::addColumn<QString>("value");
        using S = SecureRead::Status;
        QTest::newRow("keyring both times") << true << true << S::found << QStringLiteral("2468");
        QTest::newRow("keyring gone on the next start") << true << false << S::failed << QString();
        QTest::newRow("keyring came on the next start") << false << true << S::found << QStringLiteral("2468");
        QTest::newRow("no keyring either time") << false << false << S::found << QStringLiteral("2468");
    }

    void aSecretIsReadWhereItWasWritten() {
        QFETCH(bool, keyringFirst);
        QFETCH(bool, keyringNext);
        QFETCH(SecureRead::Status, status);
        QFETCH(QString, value);
        Machine machine;
        {
            auto first = machine.run(keyringFirst);
            QVERIFY(awaitTask(first->write(kKey, QStringLiteral("2468"))));
        }
        // Only one place holds it.
        QCOMPARE(machine.keyring.values.contains(kKey), keyringFirst);
        QCOMPARE(machine.inFile(kKey).has_value(), !keyringFirst);

        auto next = machine.run(keyringNext);
        const SecureRead read = awaitTask(next->readEntry(kKey));
        QCOMPARE(read.status, status);
        QCOMPARE(read.value, value);
        QCOMPARE(awaitTask(next->read(kKey)), value.isEmpty() ? std::nullopt : std::optional<QString>(value));
    }

    // A value written while the keyring was away replaces the one left in it.
    void aNewerValueInTheFileWinsOverAnOlderOneInTheKeyring() {
        Machine machine;
        QVERIFY(awaitTask(machine.run(true)->write(kKey, QStringLiteral("1111"))));
        QVERIFY(awaitTask(machine.run(false)->write(kKey, QStringLiteral("2222"))));
        auto third = machine.run(true);
        QCOMPARE(awaitTask(third->read(kKey)), std::optional<QString>(QStringLiteral("2222")));
        // Written again with the keyring back, it moves there and leaves the file.
        QVERIFY(awaitTask(third->write(kKey, QStringLiteral("3333"))));
        QCOMPARE(machine.keyring.values.value(kKey), QStringLiteral("3333"));
        QCOMPARE(machine.inFile(kKey), std::nullopt);
        QCOMPARE(awaitTask(machine.run(true)->read(kKey)), std::optional<QString>(QStringLiteral("3333")));
    }

    // Removed, a key reads as nothing on every later start, also when the keyring that holds it could not be
    // reached to delete it (a signed-out session must not come back); the keyring's copy goes once it answers.
    void removal_data() {
        QTest::addColumn<bool>("keyringFirst");
        QTest::addColumn<bool>("keyringAtRemoval");
        QTest::newRow("keyring, removed with it") << true << true;
        QTest::newRow("keyring, removed without it") << true << false;
        QTest::newRow("file, removed with a keyring") << false << true;
        QTest::newRow("file, removed without one") << false << false;
    }

    void removal() {
        QFETCH(bool, keyringFirst);
        QFETCH(bool, keyringAtRemoval);
        Machine machine;
        QVERIFY(awaitTask(machine.run(keyringFirst)->write(kKey, QStringLiteral("2468"))));
        QVERIFY(awaitTask(machine.run(keyringAtRemoval)->remove(kKey)));
        QCOMPARE(machine.inFile(kKey), std::nullopt);
        for (const bool keyring : {false, true, true}) {
            const SecureRead read = awaitTask(machine.run(keyring)->readEntry(kKey));
            QCOMPARE(read.status, SecureRead::Status::absent);
        }
        QVERIFY(!machine.keyring.values.contains(kKey));
        // Written again, it is read again.
        QVERIFY(awaitTask(machine.run(keyringAtRemoval)->write(kKey, QStringLiteral("1357"))));
        QCOMPARE(awaitTask(machine.run(keyringAtRemoval)->read(kKey)), std::optional<QString>(QStringLiteral("1357")));
    }

    // A key whose place says it holds a value, but which holds none there, was lost: that is not "nothing".
    void aValueMissingFromItsPlaceIsUnreadable_data() {
        QTest::addColumn<bool>("keyring");
        QTest::newRow("from the keyring") << true;
        QTest::newRow("from the file") << false;
    }

    void aValueMissingFromItsPlaceIsUnreadable() {
        QFETCH(bool, keyring);
        Machine machine;
        QVERIFY(awaitTask(machine.run(keyring)->write(kKey, QStringLiteral("2468"))));
        if (keyring)
            machine.keyring.values.remove(kKey);
        else
            QVERIFY(QFile::remove(FileSecureStore(FileSecureStore::folderIn(machine.folder.path())).filePath()));
        for (const bool keyringNow : {true, false}) {
            if (keyring && !keyringNow) continue;
            QCOMPARE(awaitTask(machine.run(keyringNow)->readEntry(kKey)).status, SecureRead::Status::failed);
        }
    }

    // Values that earlier versions left without a note of their place are still found: in the keyring when it
    // runs, else in the file; from then on they are read from where they were found.
    void valuesOfEarlierVersionsAreFound_data() {
        QTest::addColumn<bool>("inKeyring");
        QTest::addColumn<bool>("keyringNow");
        QTest::addColumn<SecureRead::Status>("status");
        using S = SecureRead::Status;
        QTest::newRow("keyring") << true << true << S::found;
        QTest::newRow("file, keyring running") << false << true << S::found;
        QTest::newRow("file, no keyring") << false << false << S::found;
        // Nothing says the keyring holds it: a fresh program without a keyring has nothing either.
        QTest::newRow("keyring not running") << true << false << S::absent;
    }

    void valuesOfEarlierVersionsAreFound() {
        QFETCH(bool, inKeyring);
        QFETCH(bool, keyringNow);
        QFETCH(SecureRead::Status, status);
        Machine machine;
        if (inKeyring) {
            machine.keyring.values.insert(kKey, QStringLiteral("2468"));
        } else {
            FileSecureStore file(FileSecureStore::folderIn(machine.folder.path()));
            QVERIFY(file.writeNow(kKey, QStringLiteral("2468")));
        }
        QCOMPARE(awaitTask(machine.run(keyringNow)->readEntry(kKey)).status, status);
        if (status != SecureRead::Status::found) return;
        // Found once, its place is known: lost from there later, it is unreadable.
        if (inKeyring)
            machine.keyring.values.clear();
        else
            QVERIFY(QFile::remove(FileSecureStore(FileSecureStore::folderIn(machine.folder.path())).filePath()));
        QCOMPARE(awaitTask(machine.run(keyringNow)->readEntry(kKey)).status, SecureRead::Status::failed);
    }

    // Without a keyring, a run asks it once and then goes straight to the file.
    void aMissingKeyringIsAskedOncePerRun() {
        Machine machine;
        auto store = machine.run(false);
        QCOMPARE(awaitTask(store->readEntry(QStringLiteral("a"))).status, SecureRead::Status::absent);
        QVERIFY(awaitTask(store->write(QStringLiteral("b"), QStringLiteral("x"))));
        QCOMPARE(awaitTask(store->read(QStringLiteral("b"))), std::optional<QString>(QStringLiteral("x")));
        QVERIFY(awaitTask(store->remove(QStringLiteral("b"))));
        QCOMPARE(machine.keyring.calls, 1);
    }
};

QTEST_GUILESS_MAIN(TestKeychainSecureStore)
#include "test_keychain_secure_store.moc"
