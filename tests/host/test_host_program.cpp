#include <QtTest>

// Runs the real program as a separate process, as a user would.
class TestHostProgram : public QObject {
    Q_OBJECT
    QString binDir_;

private Q_SLOTS:
    void initTestCase() {
        binDir_ = qEnvironmentVariable("TOVAKA_TEST_BIN_DIR");
        QVERIFY2(QFileInfo::exists(binDir_ + "/tovaka"), "the program is built");
    }

    void missingLibraryExitsWithOne() {
        // The program alone, without its data folder beside it.
        QTemporaryDir dir;
        const QString copy = dir.filePath("tovaka");
        QVERIFY(QFile::copy(binDir_ + "/tovaka", copy));
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::ExeOwner | QFile::WriteOwner);
        QProcess p;
        p.start(copy, {});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 1);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(err.contains("cannot load the application library"), qPrintable(err));
    }

    void unusableDataFolderExitsWithOne() {
        QTemporaryDir dir;
        const QString file = dir.filePath("not-a-folder");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        p.start(binDir_ + "/tovaka", {"--data-dir", file});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 1);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(err.contains("not a folder"), qPrintable(err));
    }
};

QTEST_GUILESS_MAIN(TestHostProgram)
#include "test_host_program.moc"
