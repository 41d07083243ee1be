/*
 * Starts the built program as a child process and checks what a user would see: exit codes, error
 * text, and what reaches the application library. Most tests copy the program into a temporary
 * folder and place the library named by TOVAKA_STAND_IN_APP at data/libapp.so beside it. They
 * steer that library through TOVAKA_STAND_IN_* environment variables and then read the lines it
 * writes to the file named by TOVAKA_STAND_IN_RECORD. initTestCase must run first, because it
 * fills binDir_, which every run uses.
 */
#include <QtTest>

// Runs the real program as a separate process, as a user would.
class TestHostProgram : public QObject {
    Q_OBJECT
    QString binDir_;

    // What a copy of the program did with the stand-in application library beside it.
    struct Run {
        // Stays -1 when the run could not be set up, timed out or crashed, so any check that
        // expects 0 or 1 fails.
        int exitCode = -1;
        QStringList lines;
        // Returns the rest of each recorded line that begins with prefix, in recorded order; for
        // example, with "arg " the line "arg 61" gives "61".
        QStringList starting(const QString& prefix) const {
            QStringList out;
            for (const QString& line : lines) {
                if (line.startsWith(prefix)) out << line.mid(prefix.size());
            }
            return out;
        }
    };

    // `shellArguments` go through /bin/sh, so bytes that are no text can be passed.
    Run runWithStandIn(const QString& shellArguments, const QMap<QString, QString>& settings = {}) {
        Run run;
        QTemporaryDir dir;
        // Each early return leaves exitCode at -1 and lines empty, and the caller's checks then
        // report the failure.
        if (!dir.isValid()) return run;
        const QString program = dir.filePath("tovaka");
        // The program looks for its library in a data folder beside itself, so the copy gets one,
        // holding the library at data/libapp.so.
        QDir().mkpath(dir.filePath("data"));
        if (!QFile::copy(binDir_ + "/tovaka", program) ||
            !QFile::copy(QStringLiteral(TOVAKA_STAND_IN_APP), dir.filePath("data/libapp.so"))) {
            return run;
        }
        // Owner execute permission is set so the shell can exec the copied program.
        QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner | QFile::WriteOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TOVAKA_STAND_IN_RECORD", dir.filePath("record.txt"));
        for (auto it = settings.begin(); it != settings.end(); ++it) env.insert(it.key(), it.value());
        QProcess p;
        p.setProcessEnvironment(env);
        // With -c, the word after the script becomes $0, so the script execs the copy with
        // shellArguments split by the shell: quotes group words, and $(printf ...) can put in raw
        // bytes. Because exec replaces the shell, the exit code is the program's own.
        p.start("/bin/sh", {"-c", "exec \"$0\" " + shellArguments, program});
        // A timeout or a crash leaves exitCode at -1 and no recorded lines.
        if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit) return run;
        run.exitCode = p.exitCode();
        QFile record(dir.filePath("record.txt"));
        if (record.open(QIODevice::ReadOnly)) {
            // Empty lines are skipped, so the trailing newline of the record adds no entry.
            run.lines = QString::fromUtf8(record.readAll()).split('\n', Qt::SkipEmptyParts);
        }
        return run;
    }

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
        // Without data/libapp.so beside it, the program must exit with 1 and give the reason on
        // standard error.
        QCOMPARE(p.exitCode(), 1);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(err.contains("cannot load the application library"), qPrintable(err));
    }

    void argumentsReachTheApplicationExactly_data() {
        QTest::addColumn<QString>("shellArguments");
        QTest::addColumn<QStringList>("expected");  // bytes in hex; "-" for an empty text
        QTest::newRow("a and \"b c\"") << "a \"b c\"" << QStringList{"61", "622063"};
        QTest::newRow("hebrew") << QString::fromUtf8("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D")
                                << QStringList{"d7a9d79cd795d79d"};
        // The shell's printf places one byte that is not valid UTF-8 in the middle argument. The
        // library must get it as an empty argument ("-"), and the arguments on either side keep
        // their places.
        QTest::newRow("not UTF-8 becomes empty") << "a \"$(printf '\\377')\" c" << QStringList{"61", "-", "63"};
        QTest::newRow("none") << "" << QStringList{};
    }
    void argumentsReachTheApplicationExactly() {
        QFETCH(QString, shellArguments);
        QFETCH(QStringList, expected);
        const Run run = runWithStandIn(shellArguments);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.starting("arg "), expected);
        const QStringList dataDir = run.starting("data_dir ");
        // The data folder is reported exactly once, as an absolute path ending in /data.
        QCOMPARE(dataDir.size(), 1);
        QVERIFY2(QDir::isAbsolutePath(dataDir[0]) && dataDir[0].endsWith("/data"), qPrintable(dataDir[0]));
        // The library records each service as it is registered, so this list checks the fixed
        // order as well as the names.
        QCOMPARE(
            run.starting("service "),
            QStringList({"audio_playback", "connectivity", "file_selection", "secure_storage", "speech_synthesis",
                         "printing", "audio_recording", "sharing", "speech_recognition", "sqlite", "url_launching"}));
    }

    void mainWindowScalesWithTheScreensDpi_data() {
        QTest::addColumn<QString>("dpi");
        QTest::addColumn<QString>("expected");
        QTest::newRow("96") << "96"
                            << "tovaka 10 10 1280 720";
        QTest::newRow("120") << "120"
                             << "tovaka 12 12 1600 900";
        QTest::newRow("144") << "144"
                             << "tovaka 15 15 1920 1080";
        QTest::newRow("168") << "168"
                             << "tovaka 17 17 2240 1260";
    }
    void mainWindowScalesWithTheScreensDpi() {
        QFETCH(QString, dpi);
        QFETCH(QString, expected);
        // TOVAKA_STAND_IN_DPI sets the DPI the library reports. The program asks for it at 10 10,
        // the unscaled origin, and then shows the window with the placement scaled to that DPI;
        // for example, 120 gives 12 12 1600 900.
        const Run run = runWithStandIn("", {{"TOVAKA_STAND_IN_DPI", dpi}});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.starting("screen_dpi "), QStringList{"10 10"});
        QCOMPARE(run.starting("show_pixels "), QStringList{expected});
    }

    void exitCodes_data() {
        QTest::addColumn<QString>("fail");
        QTest::addColumn<QString>("runExit");
        QTest::addColumn<int>("expected");
        QTest::newRow("window closed") << ""
                                       << "0" << 0;
        // A non-zero result from the run step (3 here) is not passed through; the program ends
        // with 1 instead.
        QTest::newRow("runtime failed while running") << ""
                                                      << "3" << 1;
        QTest::newRow("runtime cannot start") << "create"
                                              << "0" << 1;
        QTest::newRow("window cannot open") << "show"
                                            << "0" << 1;
    }
    void exitCodes() {
        QFETCH(QString, fail);
        QFETCH(QString, runExit);
        QFETCH(int, expected);
        const Run run = runWithStandIn("a", {{"TOVAKA_STAND_IN_FAIL", fail}, {"TOVAKA_STAND_IN_RUN_EXIT", runExit}});
        QCOMPARE(run.exitCode, expected);
        // The "run" line appears only when setup succeeded. With fail set to create or show, the
        // program exits with 1 before it runs.
        QCOMPARE(run.lines.contains("run"), fail.isEmpty());
    }

    void unusableDataFolderExitsWithOne() {
        QTemporaryDir dir;
        const QString file = dir.filePath("not-a-folder");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the program start without a display, so it gets as far as
        // checking the data folder.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        // --data-dir names an ordinary file, which the program must refuse with an error saying it
        // is not a folder.
        p.start(binDir_ + "/tovaka", {"--data-dir", file});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 1);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(err.contains("not a folder"), qPrintable(err));
    }
};

QTEST_GUILESS_MAIN(TestHostProgram)
#include "test_host_program.moc"
