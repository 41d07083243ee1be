/*
 * Checks two pure helpers that touch no system: scaling the main window's placement by a screen's
 * DPI, and turning the program's raw argv into UTF-8 strings that leave out the program path. Each
 * test is data-driven. Its _data method fills named rows, and QtTest runs the test body once per
 * row, with QFETCH reading that row's columns.
 */
#include <QtTest>

#include "common/utf8_arguments.h"
#include "common/window_placement.h"

// Makes WindowPlacement usable as a QTest column type, which the addColumn and QFETCH calls below
// need.
Q_DECLARE_METATYPE(WindowPlacement)

// The host's parts that both programs share and that touch no system.
class TestHostCommon : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void mainWindowScalesWithTheDpi_data() {
        QTest::addColumn<unsigned>("dpi");
        QTest::addColumn<WindowPlacement>("expected");
        QTest::newRow("96") << 96u << WindowPlacement{10, 10, 1280, 720};
        // Worked case: going from 96 to 120 is a factor of 1.25. So 1280x720 becomes 1600x900, and
        // the origin 10 becomes 12.5, which is kept as 12 because the fraction is cut off, not
        // rounded.
        QTest::newRow("120, origin 12.5 truncated") << 120u << WindowPlacement{12, 12, 1600, 900};
        QTest::newRow("144") << 144u << WindowPlacement{15, 15, 1920, 1080};
        QTest::newRow("168, origin 17.5 truncated") << 168u << WindowPlacement{17, 17, 2240, 1260};
        // A screen that reports 0 must give the same placement as 96, not a scaled-down or empty
        // window.
        QTest::newRow("no DPI counts as 96") << 0u << WindowPlacement{10, 10, 1280, 720};
    }
    void mainWindowScalesWithTheDpi() {
        QFETCH(unsigned, dpi);
        QFETCH(WindowPlacement, expected);
        const WindowPlacement got = scaleWindowPlacement(kMainWindowPlacement, dpi);
        // On failure the message shows the placement that came back, as x,y widthxheight.
        QVERIFY2(got == expected,
                 qPrintable(QString("%1,%2 %3x%4").arg(got.x).arg(got.y).arg(got.width).arg(got.height)));
    }

    void argumentsAfterTheProgramPath_data() {
        QTest::addColumn<QList<QByteArray>>("argv");
        QTest::addColumn<QList<QByteArray>>("expected");
        // The first element is the program path and is always dropped, so a lone path gives an
        // empty list.
        QTest::newRow("program path only") << QList<QByteArray>{"/opt/tovaka/tovaka"} << QList<QByteArray>{};
        QTest::newRow("argument with a space")
            << QList<QByteArray>{"tovaka", "a", "b c"} << QList<QByteArray>{"a", "b c"};
        QTest::newRow("hebrew and arabic")
            << QList<QByteArray>{"tovaka", "שלום", "مرحبا"} << QList<QByteArray>{"שלום", "مرحبا"};
        QTest::newRow("four-byte character")
            << QList<QByteArray>{"tovaka", "\xF0\x9F\x98\x80"} << QList<QByteArray>{"\xF0\x9F\x98\x80"};
        QTest::newRow("empty") << QList<QByteArray>{"tovaka", ""} << QList<QByteArray>{""};
        // Invalid UTF-8 empties only its own argument, and that argument keeps its position, so
        // the arguments after it keep their places.
        QTest::newRow("stray byte becomes empty, the others stay")
            << QList<QByteArray>{"tovaka", "a", "\xFF", "c"} << QList<QByteArray>{"a", "", "c"};
        // These rows must all come out empty: a sequence cut short, an overlong form, a surrogate
        // encoded in UTF-8, and a code point above the Unicode range.
        QTest::newRow("cut sequence") << QList<QByteArray>{"tovaka", "\xD7"} << QList<QByteArray>{""};
        QTest::newRow("overlong slash") << QList<QByteArray>{"tovaka", "\xC0\xAF"} << QList<QByteArray>{""};
        QTest::newRow("encoded surrogate") << QList<QByteArray>{"tovaka", "\xED\xA0\x80"} << QList<QByteArray>{""};
        QTest::newRow("above U+10FFFF") << QList<QByteArray>{"tovaka", "\xF4\x90\x80\x80"} << QList<QByteArray>{""};
    }
    void argumentsAfterTheProgramPath() {
        QFETCH(QList<QByteArray>, argv);
        QFETCH(QList<QByteArray>, expected);
        std::vector<const char*> raw;
        // The pointers borrow the bytes held by argv, which outlives raw for the whole call.
        for (const QByteArray& a : argv) raw.push_back(a.constData());
        const std::vector<std::string> got = collectUtf8Arguments(static_cast<int>(raw.size()), raw.data());
        QList<QByteArray> gotList;
        for (const std::string& a : got) gotList << QByteArray::fromStdString(a);
        QCOMPARE(gotList, expected);
    }
};

QTEST_GUILESS_MAIN(TestHostCommon)
#include "test_host_common.moc"
