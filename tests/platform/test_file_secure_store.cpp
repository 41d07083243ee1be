/*
 * Tests FileSecureStore, a key-to-string store kept in one file inside a folder. The async read,
 * write, remove and readEntry tasks are driven to completion with QCoro::waitFor, while readNow
 * and writeNow run synchronously. The tests check round trips, persistence across instances, and
 * owner-only permissions on the folder and file. They also check that a damaged file is reported,
 * read as nothing, and replaced on the next write.
 */
#include <sys/stat.h>

#include <QCoro/QCoroTask>
#include <QtTest>

#include "platform/file_secure_store.h"

using namespace tovaka;

namespace {

// Returns the permission bits, including setuid, setgid and sticky, or -1 when stat fails, so a
// missing path never matches 0700 or 0600.
int modeOf(const QString& path) {
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return -1;
    return static_cast<int>(info.st_mode & 07777);
}

}  // namespace

class TestFileSecureStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void roundTripThroughTheAsyncInterface() {
        QTemporaryDir dir;
        FileSecureStore store(FileSecureStore::folderIn(dir.path()));
        const QString key = QStringLiteral("tovaka_auth_session");
        // The value holds an escaped quote, so stored text must come back byte for byte even when
        // it looks like JSON.
        const QString session = QStringLiteral("{\"accessToken\":\"a.b.c\",\"note\":\"quote \\\" inside\"}");

        QCOMPARE(QCoro::waitFor(store.read(key)), std::nullopt);
        QVERIFY(QCoro::waitFor(store.write(key, session)));
        // A second key shows that writing, rewriting and removing one key leaves the others
        // untouched.
        QVERIFY(QCoro::waitFor(store.write("other", "x")));
        QCOMPARE(QCoro::waitFor(store.read(key)), std::optional<QString>(session));

        QVERIFY(QCoro::waitFor(store.write(key, "second")));
        QCOMPARE(QCoro::waitFor(store.read(key)), std::optional<QString>("second"));

        QVERIFY(QCoro::waitFor(store.remove(key)));
        QCOMPARE(QCoro::waitFor(store.read(key)), std::nullopt);
        QCOMPARE(QCoro::waitFor(store.read("other")), std::optional<QString>("x"));
        // Removing a key that was never written still reports success.
        QVERIFY(QCoro::waitFor(store.remove("never_written")));
    }

    void valuesSurviveANewInstance() {
        QTemporaryDir dir;
        const QString folder = FileSecureStore::folderIn(dir.path());
        // Each temporary store is destroyed at the end of its statement, so the read can only
        // succeed from what reached disk.
        QVERIFY(FileSecureStore(folder).writeNow("k", "שלום"));
        QCOMPARE(FileSecureStore(folder).readNow("k"), std::optional<QString>("שלום"));
    }

    void onlyTheOwnerCanOpenTheStore() {
        QTemporaryDir dir;
        const QString folder = FileSecureStore::folderIn(dir.path());
        // A folder left open by someone else is closed again.
        QVERIFY(QDir().mkpath(folder));
        // The folder already exists with mode 0755 before the store opens it, so the store must
        // tighten an existing folder rather than only a new one.
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);
        FileSecureStore store(folder);
        QVERIFY(store.writeNow("k", "v"));
        QCOMPARE(modeOf(folder), 0700);
        QCOMPARE(modeOf(store.filePath()), 0600);
        QVERIFY(store.filePath().startsWith(folder + "/"));

        // Rewriting keeps the file closed to others.
        QVERIFY(::chmod(QFile::encodeName(store.filePath()).constData(), 0644) == 0);
        QVERIFY(store.writeNow("k", "w"));
        QCOMPARE(modeOf(store.filePath()), 0600);
    }

    void aDamagedFileReadsAsNothingAndIsReplacedOnWrite() {
        QTemporaryDir dir;
        FileSecureStore store(FileSecureStore::folderIn(dir.path()));
        QVERIFY(store.writeNow("k", "v"));
        QFile file(store.filePath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("{not json");
        file.close();

        // Each ignoreMessage absorbs one expected warning and fails the test if that warning never
        // comes, so both readNow and writeNow must warn once.
        QTest::ignoreMessage(QtWarningMsg, "[SecureStore] the store file is damaged");
        QCOMPARE(store.readNow("k"), std::nullopt);
        QTest::ignoreMessage(QtWarningMsg, "[SecureStore] the store file is damaged");
        // writeNow succeeds over the damaged file and starts afresh, after which the new value
        // reads back normally.
        QVERIFY(store.writeNow("k", "fresh"));
        QCOMPARE(store.readNow("k"), std::optional<QString>("fresh"));
    }

    void readEntryTellsADamagedFileFromAMissingKey() {
        QTemporaryDir dir;
        FileSecureStore store(FileSecureStore::folderIn(dir.path()));
        // Unlike read, which gives nullopt in both cases, readEntry tells a missing key (absent)
        // apart from an unreadable file (failed).
        QCOMPARE(QCoro::waitFor(store.readEntry("k")).status, SecureRead::Status::absent);
        QVERIFY(store.writeNow("k", "v"));
        const SecureRead found = QCoro::waitFor(store.readEntry("k"));
        QCOMPARE(found.status, SecureRead::Status::found);
        QCOMPARE(found.value, QStringLiteral("v"));
        QCOMPARE(QCoro::waitFor(store.readEntry("other")).status, SecureRead::Status::absent);

        QFile file(store.filePath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("{not json");
        file.close();
        QTest::ignoreMessage(QtWarningMsg, "[SecureStore] the store file is damaged");
        QCOMPARE(QCoro::waitFor(store.readEntry("k")).status, SecureRead::Status::failed);
    }
};

QTEST_GUILESS_MAIN(TestFileSecureStore)
#include "test_file_secure_store.moc"
