/*
 * Checks the message handler that copies categorised Qt log messages into the debug log while
 * passing every message on to the handler installed before it. ConsoleRecorder plays that earlier
 * handler and records what reaches the console; StderrCapture shows whether Qt printed anything to
 * stderr on its own. Program categories such as lcDb become entries with a mapped level, while
 * other categories and the debug log's own echo category only reach the console. Further tests
 * cover entries written directly, worker threads, logging from an entry's listener, restoring the
 * earlier handler and two handlers on one log.
 */
#include <unistd.h>

#include <QLoggingCategory>
#include <QMutex>
#include <QTemporaryFile>
#include <QTest>
#include <QThread>
#include <cstdio>
#include <memory>

#include "core/util/log_categories.h"
#include "data/services/debug_log_message_handler.h"
#include "data/services/debug_log_service.h"

using namespace tovaka;

namespace {

// Two categories outside the program's naming; one of them shares the "tovaka" start without the
// dot.
Q_LOGGING_CATEGORY(lcOtherArea, "elsewhere.area")
Q_LOGGING_CATEGORY(lcLookalike, "tovakaish.area")

// Stands in for the handler installed before: keeps every message it is given, from any thread.
class ConsoleRecorder {
public:
    // Clearing first drops lines left by an earlier test, since the storage is static. The handler
    // this replaces is kept so the destructor can put it back.
    ConsoleRecorder() {
        clear();
        outer_ = qInstallMessageHandler(&ConsoleRecorder::handle);
    }
    ~ConsoleRecorder() { qInstallMessageHandler(outer_); }

    static QStringList lines() {
        QMutexLocker lock(&mutex());
        return received();
    }
    static int count(const QString& line) { return lines().count(line); }
    static void clear() {
        QMutexLocker lock(&mutex());
        received().clear();
    }
    // Static because a Qt message handler is a plain function pointer; the mutex covers calls
    // coming from worker threads.
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message) {
        QMutexLocker lock(&mutex());
        received().append(message);
    }

private:
    // Function-local statics, so the mutex and the list exist on first use from any thread.
    static QMutex& mutex() {
        static QMutex m;
        return m;
    }
    static QStringList& received() {
        static QStringList lines;
        return lines;
    }

    QtMessageHandler outer_ = nullptr;
};

// What is written straight to the process's stderr while it lives: Qt prints there itself, bypassing every
// handler, whatever a handler logs while it runs.
class StderrCapture {
public:
    // Buffered stderr output is flushed before descriptor 2 is pointed at the temporary file, so
    // earlier text does not land in the capture; the original descriptor is kept in saved_.
    StderrCapture() {
        if (!file_.open()) return;
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        ::dup2(file_.handle(), STDERR_FILENO);
    }
    ~StderrCapture() { restore(); }

    // Restores stderr first, so everything written is flushed into the file, then reads the file
    // from the start.
    QByteArray text() {
        restore();
        file_.seek(0);
        return file_.readAll();
    }

private:
    // Guarded by saved_, so it takes effect once whether text() or the destructor comes first.
    void restore() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        saved_ = -1;
    }

    QTemporaryFile file_;
    int saved_ = -1;
};

// noquote keeps QDebug from adding quotes, so the text arrives exactly as given. A fatal message
// would abort the process, so that case fails the test instead.
void emitMessage(QtMsgType type, const QLoggingCategory& category, const QString& text) {
    switch (type) {
        case QtDebugMsg:
            qCDebug(category).noquote() << text;
            break;
        case QtInfoMsg:
            qCInfo(category).noquote() << text;
            break;
        case QtWarningMsg:
            qCWarning(category).noquote() << text;
            break;
        case QtCriticalMsg:
            qCCritical(category).noquote() << text;
            break;
        case QtFatalMsg:
            QFAIL("a fatal message would end the test");
    }
}

// Finds the category with the given name among the three known ones, falling back to Qt's default
// category, whose name is "default".
const QLoggingCategory& categoryNamed(const QString& name) {
    for (const QLoggingCategory* category : {&lcOtherArea(), &lcLookalike(), &lcDebugLog()}) {
        if (name == QLatin1String(category->categoryName())) return *category;
    }
    return *QLoggingCategory::defaultCategory();
}

}  // namespace

class TestDebugLogMessageHandler : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // A system-wide logging configuration may switch debug messages off; every level is under test here.
        QLoggingCategory::setFilterRules(QStringLiteral("tovaka.*.debug=true"));
    }

    // A Qt warning maps to the level "warn" and a critical message to "error"; debug and info keep
    // their names.
    void aCategorisedMessageBecomesOneEntryAndIsPrintedOnce_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("level");

        QTest::newRow("debug") << int(QtDebugMsg) << "debug";
        QTest::newRow("info") << int(QtInfoMsg) << "info";
        QTest::newRow("warning") << int(QtWarningMsg) << "warn";
        QTest::newRow("critical") << int(QtCriticalMsg) << "error";
    }

    // ConsoleRecorder is installed before the handler, so it is the handler the debug log forwards
    // to. Destruction in reverse order restores it before the recorder puts back its own saved
    // handler.
    void aCategorisedMessageBecomesOneEntryAndIsPrintedOnce() {
        QFETCH(int, type);
        QFETCH(QString, level);

        ConsoleRecorder console;
        DebugLogService log;
        DebugLogMessageHandler handler(log);
        const QString text = QStringLiteral("[DB] onUpgrade failed (from=3 to=4): disk full");

        StderrCapture stderrText;
        emitMessage(QtMsgType(type), lcDb(), text);
        // Nothing is written to stderr directly while the message is handled.
        QCOMPARE(stderrText.text(), QByteArray());

        QCOMPARE(log.entries().size(), 1);
        QCOMPARE(log.entries().first().message, text);
        QCOMPARE(log.entries().first().level, level);
        // The line reaches the console once, as it was written, and the entry is not echoed again.
        QCOMPARE(ConsoleRecorder::lines(), QStringList{text});
    }

    void otherMessagesOnlyReachTheConsole_data() {
        QTest::addColumn<QString>("category");

        QTest::newRow("default category") << "default";
        QTest::newRow("another program area") << "elsewhere.area";
        QTest::newRow("name only starting alike") << "tovakaish.area";
        // Messages in the debug log's own category are its echoes, so they are not recorded again.
        QTest::newRow("the debug log's own echo") << "tovaka.debuglog";
    }

    void otherMessagesOnlyReachTheConsole() {
        QFETCH(QString, category);
        const QLoggingCategory& chosen = categoryNamed(category);
        // Guards against categoryNamed quietly falling back to the default category for a misspelt
        // name.
        QCOMPARE(QLatin1String(chosen.categoryName()), category);

        ConsoleRecorder console;
        DebugLogService log;
        DebugLogMessageHandler handler(log);

        emitMessage(QtWarningMsg, chosen, QStringLiteral("not for the debug log"));

        QVERIFY(log.entries().isEmpty());
        QCOMPARE(ConsoleRecorder::lines(), QStringList{QStringLiteral("not for the debug log")});
    }

    void aDirectEntryIsEchoedOnceAndNotRecordedAgain() {
        ConsoleRecorder console;
        DebugLogService log;
        DebugLogMessageHandler handler(log);

        // An entry written directly rather than through Qt logging: its formatted line, ending in
        // level, message and error, reaches the console once, and no second entry appears.
        log.log(QStringLiteral("[Splash] Version check skipped"),
                {.error = QStringLiteral("offline"), .level = QStringLiteral("warn")});

        QCOMPARE(log.entries().size(), 1);
        const QString echoed = log.entries().first().formatted();
        QVERIFY(echoed.endsWith(QStringLiteral("[warn] [Splash] Version check skipped: offline")));
        QCOMPARE(ConsoleRecorder::lines(), QStringList{echoed});
    }

    // The listener logs while the worker's entry is being written. That message reaches the
    // console once but does not become a second entry, and the worker's own message is recorded
    // once and printed once.
    void aMessageLoggedWhileAnEntryIsWrittenDoesNotComeBackAround() {
        ConsoleRecorder console;
        DebugLogService log;
        DebugLogMessageHandler handler(log);
        // A listener of the log that logs in turn, on the log's thread.
        connect(&log, &DebugLogService::entriesChanged, this,
                [] { qCWarning(lcUi).noquote() << QStringLiteral("[Ui] the log view changed"); });

        std::unique_ptr<QThread> worker(
            QThread::create([] { qCWarning(lcSync).noquote() << QStringLiteral("[Sync] from a worker"); }));
        worker->start();
        QVERIFY(worker->wait());
        // QTRY_COMPARE spins the event loop, so the entry handed to the log's thread is written
        // before the count is checked; processEvents then flushes anything still queued.
        QTRY_COMPARE(log.entries().size(), 1);
        QCoreApplication::processEvents();

        QCOMPARE(log.entries().size(), 1);
        QCOMPARE(log.entries().first().message, QStringLiteral("[Sync] from a worker"));
        QCOMPARE(ConsoleRecorder::count(QStringLiteral("[Sync] from a worker")), 1);
        QCOMPARE(ConsoleRecorder::count(QStringLiteral("[Ui] the log view changed")), 1);
    }

    // The worker's message is written into the log on the main thread, where the log lives, as the
    // entriesChanged listener observes.
    void anEntryFromAnotherThreadIsWrittenOnTheLogsThread() {
        ConsoleRecorder console;
        DebugLogService log;
        DebugLogMessageHandler handler(log);
        QThread* writtenOn = nullptr;
        connect(&log, &DebugLogService::entriesChanged, this, [&writtenOn] { writtenOn = QThread::currentThread(); });

        std::unique_ptr<QThread> worker(
            QThread::create([] { qCInfo(lcDb).noquote() << QStringLiteral("[DB] onCreate complete"); }));
        worker->start();
        QVERIFY(worker->wait());
        QTRY_COMPARE(log.entries().size(), 1);

        QCOMPARE(log.entries().first().level, QStringLiteral("info"));
        QCOMPARE(writtenOn, QThread::currentThread());
        // Written outside any message handler, the entry is still not echoed a second time.
        QCoreApplication::processEvents();
        QCOMPARE(ConsoleRecorder::lines().filter(QStringLiteral("[DB] onCreate complete")),
                 QStringList{QStringLiteral("[DB] onCreate complete")});
    }

    // While installed, the handler records and forwards; once it is destroyed, a message only
    // reaches the recorder.
    void destroyingTheHandlerRestoresThePreviousOne() {
        ConsoleRecorder console;
        DebugLogService log;
        {
            DebugLogMessageHandler handler(log);
            qCWarning(lcBoard).noquote() << "while installed";
        }
        qCWarning(lcBoard).noquote() << "after";

        QCOMPARE(log.entries().size(), 1);
        QCOMPARE(ConsoleRecorder::lines(), QStringList({QStringLiteral("while installed"), QStringLiteral("after")}));
        // What is installed now is exactly the handler from before.
        const QtMessageHandler current = qInstallMessageHandler(&ConsoleRecorder::handle);
        QVERIFY(current == &ConsoleRecorder::handle);
    }

    // With two handlers on one log, the message passes through both yet becomes one entry; after
    // the inner one is gone, the outer one still records.
    void twoHandlersForOneLogWriteOneEntry() {
        ConsoleRecorder console;
        DebugLogService log;
        DebugLogMessageHandler first(log);
        {
            DebugLogMessageHandler second(log);
            qCWarning(lcAuth).noquote() << "both installed";
        }
        qCWarning(lcAuth).noquote() << "one left";

        QCOMPARE(log.entries().size(), 2);
        QCOMPARE(log.entries().at(1).message, QStringLiteral("both installed"));
        // Entries are listed newest first.
        QCOMPARE(log.entries().at(0).message, QStringLiteral("one left"));
        QCOMPARE(ConsoleRecorder::lines(), QStringList({QStringLiteral("both installed"), QStringLiteral("one left")}));
    }
};

QTEST_GUILESS_MAIN(TestDebugLogMessageHandler)
#include "test_debug_log_message_handler.moc"
