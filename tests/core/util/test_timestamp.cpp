/*
 * Checks the Timestamp value type through its public calls: building from counts since the epoch,
 * writing and reading ISO 8601 text, adding offsets and reading back whole seconds. Each
 * data-driven pair feeds rows from a _data slot into a check slot through QFETCH, so a new case
 * needs only a new row. Local forms are compared as literal text, which works only because
 * initTestCase pins the process zone before any row runs. The parsing rows check both the instant
 * and the UTC flag. The range rows require that each accepted text can be written out and read
 * back to an equal value.
 */
#include <QtTest>
#include <ctime>
#include <limits>

#include "core/util/timestamp.h"

using tovaka::Timestamp;

class TestTimestamp : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        // A fixed zone two hours east of UTC without daylight saving, so local forms are predictable.
        qputenv("TZ", "EET-2");
        // tzset makes the C runtime reread TZ now; without it the zone set by qputenv may not
        // reach local-time conversions, and the local rows would then depend on the machine.
        tzset();
    }

    // The written form has three fraction digits when the microseconds are whole milliseconds and
    // six otherwise, with a trailing Z only for UTC.
    void formatsMillisecondsAndMicroseconds_data() {
        QTest::addColumn<qint64>("us");
        QTest::addColumn<bool>("utc");
        QTest::addColumn<QString>("expected");
        // 1'700'000'000 s after the epoch is 2023-11-14 22:13:20 UTC; the next rows change only
        // the fraction or the zone.
        QTest::newRow("utc whole") << qint64(1'700'000'000'000'000) << true << "2023-11-14T22:13:20.000Z";
        QTest::newRow("utc millis") << qint64(1'700'000'000'123'000) << true << "2023-11-14T22:13:20.123Z";
        QTest::newRow("utc micros") << qint64(1'700'000'000'123'456) << true << "2023-11-14T22:13:20.123456Z";
        // The same instant in the EET-2 zone: 22:13:20 plus two hours rolls over to 00:13:20 the
        // next day, written with no Z.
        QTest::newRow("local is two hours ahead")
            << qint64(1'700'000'000'000'000) << false << "2023-11-15T00:13:20.000";
        // One microsecond before the epoch lands in the previous second, so the fraction counts up
        // from that second instead of showing as negative.
        QTest::newRow("before the epoch") << qint64(-1) << true << "1969-12-31T23:59:59.999999Z";
    }
    void formatsMillisecondsAndMicroseconds() {
        QFETCH(qint64, us);
        QFETCH(bool, utc);
        QFETCH(QString, expected);
        QCOMPARE(Timestamp::fromMicrosecondsSinceEpoch(us, utc).toIso8601(), expected);
    }

    // Rows with valid false leave us and utc at zero; parses returns before fetching them.
    void parses_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qint64>("us");
        QTest::addColumn<bool>("utc");
        QTest::newRow("Z") << "2023-11-14T22:13:20.000Z" << true << qint64(1'700'000'000'000'000) << true;
        // The offset is subtracted to reach UTC: 01:13:20 at +03:00 is 22:13:20Z, and 20:13:20 at
        // -0200 is also 22:13:20Z. Text with an offset reads as UTC.
        QTest::newRow("offset") << "2023-11-15T01:13:20+03:00" << true << qint64(1'700'000'000'000'000) << true;
        QTest::newRow("compact offset") << "2023-11-14T20:13:20-0200" << true << qint64(1'700'000'000'000'000) << true;
        // Without a zone suffix the text is local time, and the result keeps the local flag.
        QTest::newRow("local") << "2023-11-15T00:13:20.000" << true << qint64(1'700'000'000'000'000) << false;
        QTest::newRow("local micros") << "2023-11-15T00:13:20.123456" << true << qint64(1'700'000'000'123'456) << false;
        // Digits after the sixth are cut, not rounded: .1234567 reads as 123456 microseconds.
        QTest::newRow("nanoseconds dropped")
            << "2023-11-14T22:13:20.1234567Z" << true << qint64(1'700'000'000'123'456) << true;
        QTest::newRow("space separator") << "2023-11-14 22:13:20Z" << true << qint64(1'700'000'000'000'000) << true;
        // Midnight in the +2 zone is 22:00:00 UTC on 14 November, 800 s before 22:13:20, hence
        // 1'700'000'000 s minus 800 s.
        QTest::newRow("date only is local midnight")
            << "2023-11-15" << true << qint64(1'700'000'000'000'000 - 800'000'000) << false;
        QTest::newRow("empty") << "" << false << qint64(0) << false;
        QTest::newRow("garbage") << "yesterday" << false << qint64(0) << false;
        // Months above 12 and days past the end of the month are refused, not rolled over into the
        // next month.
        QTest::newRow("month 13") << "2023-13-01T00:00:00Z" << false << qint64(0) << false;
        QTest::newRow("30 February") << "2024-02-30T00:00:00Z" << false << qint64(0) << false;
        // Text after the zone makes the whole string invalid instead of being ignored.
        QTest::newRow("trailing text") << "2023-11-14T22:13:20Zx" << false << qint64(0) << false;
        // Hour 24 is refused instead of being read as midnight of the next day.
        QTest::newRow("hour 24") << "2023-11-14T24:00:00Z" << false << qint64(0) << false;
    }
    void parses() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        const auto t = Timestamp::parseIso8601(text);
        QCOMPARE(t.has_value(), valid);
        // Only accepted texts have an instant and a flag to compare.
        if (!valid) return;
        QFETCH(qint64, us);
        QFETCH(bool, utc);
        QCOMPARE(t->microsecondsSinceEpoch(), us);
        QCOMPARE(t->isUtc(), utc);
    }

    // An offset can carry a time in range out of the four-digit years; what is read must be writable and read
    // back, since the instant is written in UTC.
    void yearLimitsHoldAfterTheZoneOffset_data() {
        // The written form is always UTC, so each accepted row must land inside years 0000 to 9999
        // once its offset is applied.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("written");  // empty: refused
        QTest::newRow("last instant") << "9999-12-31T23:59:59.999999Z"
                                      << "9999-12-31T23:59:59.999999Z";
        // 23:59:59 at +23:59 subtracts 23 h 59 min, giving 00:00:59 on the same last day.
        QTest::newRow("east of the end") << "9999-12-31T23:59:59+23:59"
                                         << "9999-12-31T00:00:59.000Z";
        // Five hours west of the first midnight adds five hours and stays in year 0.
        QTest::newRow("west of the start") << "0000-01-01T00:00:00-05:00"
                                           << "0000-01-01T05:00:00.000Z";
        QTest::newRow("first instant, from the east") << "0000-01-01T23:59:00+23:59"
                                                      << "0000-01-01T00:00:00.000Z";
        // Adding 23:59 to the last second of 9999 reaches year 10000, which the four-digit form
        // cannot write, so the text is refused.
        QTest::newRow("west of the end goes past it") << "9999-12-31T23:59:59-23:59"
                                                      << "";
        QTest::newRow("a minute past the end") << "9999-12-31T23:59:59-00:01"
                                               << "";
        // Subtracting one minute from the first instant of year 0 would fall before it.
        QTest::newRow("east of the start goes before it") << "0000-01-01T00:00:00+00:01"
                                                          << "";
    }
    void yearLimitsHoldAfterTheZoneOffset() {
        QFETCH(QString, text);
        QFETCH(QString, written);
        const auto t = Timestamp::parseIso8601(text);
        if (written.isEmpty()) {
            // On failure, the message shows how an unexpectedly accepted text was written.
            QVERIFY2(!t, qPrintable(t ? t->toIso8601() : QString()));
            return;
        }
        QVERIFY(t);
        QCOMPARE(t->toIso8601(), written);
        // Reading the written form again must give an equal Timestamp, so each accepted instant
        // stays inside what the parser takes.
        const auto again = Timestamp::parseIso8601(t->toIso8601());
        QVERIFY(again);
        QCOMPARE(*again, *t);
    }

    // A local Timestamp written without a zone reads back equal. Its UTC form reads back flagged
    // as UTC, so that one is checked by instant and flag instead of by equality.
    void bothWrittenFormsReadBackToTheSameInstant() {
        const Timestamp local = Timestamp::fromMicrosecondsSinceEpoch(1'650'000'000'654'321, false);
        const auto fromLocal = Timestamp::parseIso8601(local.toIso8601());
        const auto fromUtc = Timestamp::parseIso8601(local.toUtc().toIso8601());
        QVERIFY(fromLocal && fromUtc);
        QCOMPARE(*fromLocal, local);
        QVERIFY(fromUtc->isAtSameMomentAs(local));
        QVERIFY(fromUtc->isUtc());
    }

    // A count of seconds or milliseconds may come from anywhere (a stored preference, a reply): one that no time
    // can hold stops at the end of the range instead of overflowing.
    void hostileCountsStopAtTheEndsOfTheRange_data() {
        // Each row names the builder or adder to call and the count of microseconds that must come
        // out.
        QTest::addColumn<int>("kind");  // 0 milliseconds, 1 seconds, 2 seconds added, 3 microseconds added
        QTest::addColumn<qint64>("count");
        QTest::addColumn<qint64>("expected");
        const qint64 most = std::numeric_limits<qint64>::max();
        const qint64 least = std::numeric_limits<qint64>::min();
        // Counts of milliseconds or seconds of any size stop at the qint64 microsecond limits
        // instead of wrapping when scaled to microseconds.
        QTest::newRow("largest milliseconds") << 0 << most << most;
        QTest::newRow("smallest milliseconds") << 0 << least << least;
        QTest::newRow("largest seconds") << 1 << most << most;
        QTest::newRow("smallest seconds") << 1 << least << least;
        // Added to 1'700'000'000 s: the smallest count itself still fits beside it.
        const qint64 start = 1'700'000'000'000'000;
        QTest::newRow("largest seconds added") << 2 << most << most;
        // The smallest count of seconds first stops at the least microsecond count, and then the
        // start is added, giving least + start instead of a second clamp.
        QTest::newRow("smallest seconds added") << 2 << least << least + start;
        QTest::newRow("largest microseconds added") << 3 << most << most;
        QTest::newRow("smallest microseconds added") << 3 << least << least + start;
        // 1'700'000'000'123 ms times 1000 is 1'700'000'000'123'000 µs, well inside the range.
        QTest::newRow("an ordinary count") << 0 << qint64(1'700'000'000'123) << qint64(1'700'000'000'123'000);
    }
    void hostileCountsStopAtTheEndsOfTheRange() {
        QFETCH(int, kind);
        QFETCH(qint64, count);
        QFETCH(qint64, expected);
        const Timestamp start = Timestamp::fromSecondsSinceEpoch(1'700'000'000, true);
        // Every branch assigns t, and each case must leave it flagged UTC, since the builders get
        // true and start is UTC.
        Timestamp t;
        switch (kind) {
            case 0:
                t = Timestamp::fromMillisecondsSinceEpoch(count, true);
                break;
            case 1:
                t = Timestamp::fromSecondsSinceEpoch(count, true);
                break;
            case 2:
                t = start.addSeconds(count);
                break;
            default:
                t = start.addMicroseconds(count);
                break;
        }
        QCOMPARE(t.microsecondsSinceEpoch(), expected);
        QVERIFY(t.isUtc());
    }

    // Seconds are taken by floor, so -1 µs falls in second -1; truncating toward zero would give
    // 0.
    void secondsFloorBeforeTheEpoch() {
        QCOMPARE(Timestamp::fromMicrosecondsSinceEpoch(-1).secondsSinceEpoch(), qint64(-1));
        QCOMPARE(Timestamp::fromMicrosecondsSinceEpoch(1'999'999).secondsSinceEpoch(), qint64(1));
    }
};

// QTEST_GUILESS_MAIN creates a core application object without a GUI, unlike QTEST_APPLESS_MAIN,
// which creates none.
QTEST_GUILESS_MAIN(TestTimestamp)
#include "test_timestamp.moc"
