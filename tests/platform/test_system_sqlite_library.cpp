/*
 * Checks that SystemSqliteLibrary opens a real database file that can be written, and that a
 * failed open returns null with a reason, whether or not an error out-parameter is passed. It also
 * checks that FakeSqliteLibrary opens an in-memory database whatever path it is given and only
 * records that path.
 */
#include <sqlite3.h>

#include <QtTest>

#include "platform/system_sqlite_library.h"
#include "support/fake_sqlite_library.h"

using namespace tovaka;

class TestSystemSqliteLibrary : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opensAndCreatesTheFile() {
        SystemSqliteLibrary library;
        // The version reported must be the linked SQLite library's own version string.
        QCOMPARE(library.version(), QString::fromLatin1(sqlite3_libversion()));
        QTemporaryDir dir;
        const QString path = dir.filePath("tovaka.sqlite");
        QString error;
        sqlite3* db = library.open(path, &error);
        QVERIFY2(db != nullptr, qPrintable(error));
        QCOMPARE(sqlite3_exec(db, "CREATE TABLE t (x INTEGER); INSERT INTO t VALUES (1);", nullptr, nullptr, nullptr),
                 SQLITE_OK);
        QVERIFY(!sqlite3_db_readonly(db, "main"));
        sqlite3_close_v2(db);
        // Checked only after the handle is closed; a size above zero shows the table went to the
        // given path and not to memory.
        QVERIFY(QFileInfo(path).size() > 0);
    }

    void failureGivesNullAndTheReason() {
        SystemSqliteLibrary library;
        QTemporaryDir dir;
        QString error;
        QVERIFY(library.open(dir.filePath("no/such/folder/x.sqlite"), &error) == nullptr);
        QVERIFY(!error.isEmpty());
        // With no error out-parameter the failed open still simply returns null.
        QVERIFY(library.open(dir.filePath("no/such/folder/x.sqlite"), nullptr) == nullptr);
    }

    void fakeOpensMemoryWhateverThePath() {
        FakeSqliteLibrary library;
        QString error;
        sqlite3* db = library.open("/nowhere/tovaka.sqlite", &error);
        QVERIFY(db != nullptr);
        // SQLite reports an empty filename for an in-memory database, which is how this tells that
        // no file was opened.
        QCOMPARE(QString::fromUtf8(sqlite3_db_filename(db, "main")), QString());
        sqlite3_close_v2(db);
        QCOMPARE(library.openedPaths, QStringList{"/nowhere/tovaka.sqlite"});
        QVERIFY(!QFile::exists("/nowhere/tovaka.sqlite"));
    }
};

QTEST_GUILESS_MAIN(TestSystemSqliteLibrary)
#include "test_system_sqlite_library.moc"
