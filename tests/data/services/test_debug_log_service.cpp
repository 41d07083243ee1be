/*
 * Tests DebugLogService, a capped log that keeps the newest entries first. Each entry is formatted
 * with a local timestamp, a level, an optional error and an optional stack trace. The log can be
 * dumped as one string and emits the whole list after each change. The clock is injected as a
 * callable: SteppingClock gives strictly rising times so order can be checked, and a lambda pins
 * one exact instant. initTestCase sets the process zone to UTC, so local fields read back as
 * written and the expected strings hold on any machine.
 */
#include <QSignalSpy>
#include <QTest>
#include <ctime>

#include "data/services/debug_log_service.h"

using namespace tovaka;

namespace {

// Each call is one second after the previous one, starting at a fixed local time.
class SteppingClock {
public:
    // Each call adds step_ seconds to the base time and then increments step_. The first call
    // gives 14:07:09.123456 and the second 14:07:10.123456, the two stamps in the dump test. The
    // result of fromLocalFields is dereferenced directly, so these fields must form a valid time.
    Timestamp operator()() { return Timestamp::fromLocalFields(2024, 3, 5, 14, 7, 9, 123456)->addSeconds(step_++); }

private:
    // Calls made so far; every test builds a fresh clock, so each one starts at the base time.
    int step_ = 0;
};

}  // namespace

class TestDebugLogService : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // With TZ set to UTC and tzset applied, local time equals UTC for the whole run, so local
        // and UTC inputs print the same fields.
        qputenv("TZ", "UTC");
        tzset();
    }

    void keepsTheNewest200EntriesNewestFirst() {
        DebugLogService log(SteppingClock{});
        // The loop runs from 0 to kMaxEntries inclusive, one message more than the cap, so the
        // oldest message, m0, must be dropped.
        for (int i = 0; i <= DebugLogService::kMaxEntries; ++i) {
            log.log(QStringLiteral("m%1").arg(i));
        }
        const QList<DebugLogEntry> entries = log.entries();
        QCOMPARE(entries.size(), DebugLogService::kMaxEntries);
        // Newest first: m200 heads the list and m1 ends it; m0 was evicted.
        QCOMPARE(entries.first().message, QStringLiteral("m200"));
        QCOMPARE(entries.last().message, QStringLiteral("m1"));
        // SteppingClock stamps later calls later, so the head's time is strictly greater than the
        // tail's.
        QVERIFY(entries.first().timestamp > entries.last().timestamp);
    }

    void storesMessageLevelAndError_data() {
        QTest::addColumn<std::optional<QString>>("error");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("expectedMessage");
        QTest::addColumn<QString>("expectedLevel");

        // An empty level column leaves options.level unset, so the default "info" is expected.
        QTest::newRow("plain") << std::optional<QString>() << QString() << "Sync done"
                               << "info";
        QTest::newRow("with error") << std::optional<QString>(QStringLiteral("timeout")) << QStringLiteral("warn")
                                    << "Sync done: timeout"
                                    << "warn";
        // An error that is present but empty still appends ": ". Whether the error is present
        // decides the format, not its content.
        QTest::newRow("empty error is still given") << std::optional<QString>(QString()) << QString() << "Sync done: "
                                                    << "info";
    }

    void storesMessageLevelAndError() {
        QFETCH(std::optional<QString>, error);
        QFETCH(QString, level);
        QFETCH(QString, expectedMessage);
        QFETCH(QString, expectedLevel);

        DebugLogService log(SteppingClock{});
        // Only error is set here; level is assigned only when the row gives one, so the default
        // stays in force otherwise.
        DebugLogOptions options{.error = error};
        if (!level.isEmpty()) {
            options.level = level;
        }
        log.log(QStringLiteral("Sync done"), options);
        QCOMPARE(log.entries().size(), 1);
        QCOMPARE(log.entries().first().message, expectedMessage);
        QCOMPARE(log.entries().first().level, expectedLevel);
        // No stack trace was passed, so none is stored.
        QVERIFY(!log.entries().first().stackTrace);
    }

    void formatted_data() {
        QTest::addColumn<Timestamp>("timestamp");
        QTest::addColumn<std::optional<QString>>("stackTrace");
        QTest::addColumn<QString>("expected");

        // A fraction that is not whole milliseconds prints all six digits.
        QTest::newRow("microseconds") << *Timestamp::fromLocalFields(2024, 3, 5, 14, 7, 9, 123456)
                                      << std::optional<QString>()
                                      << "[2024-03-05T14:07:09.123456] [warn] Upload failed";
        // 5000 microseconds is exactly 5 ms and prints as .005. The stack trace follows the header
        // after a newline.
        QTest::newRow("whole milliseconds, stack trace")
            << *Timestamp::fromLocalFields(2024, 12, 31, 23, 59, 58, 5000)
            << std::optional<QString>(QStringLiteral("#0 main\n#1 start"))
            << "[2024-12-31T23:59:58.005] [warn] Upload failed\n#0 main\n#1 start";
        // A UTC clock value is still shown as local time, without a zone designator.
        QTest::newRow("utc input shown as local")
            << *Timestamp::fromUtcFields(2024, 1, 2, 3, 4, 5, 0) << std::optional<QString>()
            << "[2024-01-02T03:04:05.000] [warn] Upload failed";
    }

    void formatted() {
        QFETCH(Timestamp, timestamp);
        QFETCH(std::optional<QString>, stackTrace);
        QFETCH(QString, expected);

        // Every call returns the same row timestamp, so the entry carries exactly that instant.
        DebugLogService log([timestamp] { return timestamp; });
        log.log(QStringLiteral("Upload failed"), {.stackTrace = stackTrace, .level = QStringLiteral("warn")});
        QCOMPARE(log.entries().first().formatted(), expected);
        // The stored time is local even when the clock handed over a UTC value.
        QVERIFY(!log.entries().first().timestamp.isUtc());
    }

    void dumpAllJoinsNewestFirstWithAnEmptyLine() {
        DebugLogService log(SteppingClock{});
        // An empty log dumps an empty string, with no separator.
        QCOMPARE(log.dumpAll(), QString());

        log.log(QStringLiteral("first"));
        log.log(QStringLiteral("second"), {.stackTrace = QStringLiteral("trace")});
        // Entries are joined newest first with a blank line between them, and the second entry's
        // trace sits right under its header.
        QCOMPARE(log.dumpAll(), QStringLiteral("[2024-03-05T14:07:10.123456] [info] second\ntrace\n\n"
                                               "[2024-03-05T14:07:09.123456] [info] first"));

        // clear empties both the dump and the entry list.
        log.clear();
        QCOMPARE(log.dumpAll(), QString());
        QVERIFY(log.entries().isEmpty());
    }

    void emitsTheWholeListAfterEveryChange() {
        DebugLogService log(SteppingClock{});
        QSignalSpy spy(&log, &DebugLogService::entriesChanged);

        log.log(QStringLiteral("a"));
        log.log(QStringLiteral("b"));
        log.clear();

        // Three emissions: one per log call and one for clear.
        QCOMPARE(spy.size(), 3);
        // The second emission carries both entries, newest first.
        const auto second = spy.at(1).at(0).value<QList<DebugLogEntry>>();
        QCOMPARE(second.size(), 2);
        QCOMPARE(second.at(0).message, QStringLiteral("b"));
        QCOMPARE(second.at(1).message, QStringLiteral("a"));
        // Clearing emits an empty list, not a missed signal.
        QVERIFY(spy.at(2).at(0).value<QList<DebugLogEntry>>().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDebugLogService)
#include "test_debug_log_service.moc"
