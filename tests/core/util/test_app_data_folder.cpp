/*
 * Tests how chooseAppDataFolder picks the data folder from the command line, an environment value
 * and a documents default, and how ensureAppDataFolder prepares that folder. Each choice reports a
 * path, its origin and an error text. The rows fix the order (argument, then environment, then
 * documents) and show that paths come back cleaned and absolute.
 */
#include <QtTest>

#include "core/util/app_data_folder.h"

using namespace tovaka;

class TestAppDataFolder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void chooses_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("env");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("origin");
        QTest::addColumn<bool>("error");
        QTest::newRow("documents by default") << QStringList{} << ""
                                              << "/docs"
                                              << "documents" << false;
        // A non-empty environment value wins over the documents default.
        QTest::newRow("environment over documents") << QStringList{} << "/env"
                                                    << "/env"
                                                    << "environment" << false;
        QTest::newRow("argument over environment") << QStringList{"--data-dir", "/arg"} << "/env"
                                                   << "/arg"
                                                   << "argument" << false;
        QTest::newRow("equals form") << QStringList{"--data-dir=/arg2"} << ""
                                     << "/arg2"
                                     << "argument" << false;
        // Only the value after --data-dir is taken and the other arguments are left alone; /x/../y
        // is cleaned to /y.
        QTest::newRow("other arguments kept apart") << QStringList{"--verbose", "--data-dir", "/x/../y", "file"} << ""
                                                    << "/y"
                                                    << "argument" << false;
        // A bare --data-dir is an error even when an environment value is present, so no fallback
        // is taken.
        QTest::newRow("option without folder") << QStringList{"--data-dir"} << "/env"
                                               << ""
                                               << "" << true;
    }
    void chooses() {
        QFETCH(QStringList, args);
        QFETCH(QString, env);
        QFETCH(QString, path);
        QFETCH(QString, origin);
        QFETCH(bool, error);
        // Every row passes /docs as the documents folder, which wins only when neither an argument
        // nor the environment names one.
        const auto choice = chooseAppDataFolder(args, env, QStringLiteral("/docs"));
        QCOMPARE(!choice.error.isEmpty(), error);
        // On error the path and origin are not checked.
        if (error) return;
        QCOMPARE(choice.path, path);
        QCOMPARE(choice.origin, origin);
    }

    void relativeFolderBecomesAbsolute() {
        // A relative folder given as an argument comes back absolute and keeps its last segment.
        const auto choice = chooseAppDataFolder({"--data-dir", "trial"}, {}, {});
        QVERIFY(QDir::isAbsolutePath(choice.path));
        QVERIFY(choice.path.endsWith("/trial"));
    }

    void refusesAFileAsFolder() {
        QTemporaryDir dir;
        const QString file = dir.filePath("plain");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QString error;
        // A plain file already at the path is refused with an error text rather than used.
        QVERIFY(!ensureAppDataFolder(file, &error));
        QVERIFY(!error.isEmpty());
        // Missing parents are created as well, first a and then a/b.
        QVERIFY(ensureAppDataFolder(dir.filePath("a/b"), &error));
        QVERIFY(QFileInfo(dir.filePath("a/b")).isDir());
    }
};

QTEST_GUILESS_MAIN(TestAppDataFolder)
#include "test_app_data_folder.moc"
