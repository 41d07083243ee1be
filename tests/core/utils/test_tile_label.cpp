/*
 * Checks how formatTileLabel fits a word onto a tile. The text is cut to thirty UTF-16 characters.
 * A space reached after ten or more characters on the current line is replaced by a line break,
 * which restarts the count. A word with no such space stays on one line, however long, up to the
 * cut.
 */
#include <QtTest>

#include "core/utils/tile_label.h"

using namespace tovaka;

class TestTileLabel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Worked: in 'I want to go to the park please' the 31st character is dropped. The spaces after
    // 'I', 'want' and 'to' stay because fewer than ten characters precede them. The one after 'go'
    // (12) breaks, then 'to the park' (11) breaks, leaving 'pleas'. Because a break replaces a
    // space, the label is as long as the cut text.
    void formats_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("label");
        const auto nl = QStringLiteral("\n");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("short with a space") << QStringLiteral("ice cream") << QStringLiteral("ice cream");
        QTest::newRow("ten characters") << QStringLiteral("abcde fghi") << QStringLiteral("abcde fghi");
        QTest::newRow("eleven, space early") << QStringLiteral("hello world") << QStringLiteral("hello world");
        QTest::newRow("space after four") << QStringLiteral("good morning") << QStringLiteral("good morning");
        QTest::newRow("space after ten breaks") << QStringLiteral("abcdefghij klm") << "abcdefghij" + nl + "klm";
        QTest::newRow("space after nine stays") << QStringLiteral("abcdefghi jkl") << QStringLiteral("abcdefghi jkl");
        QTest::newRow("counter restarts")
            << QStringLiteral("strawberry jam sandwich") << "strawberry" + nl + "jam sandwich";
        QTest::newRow("cut to thirty, three lines")
            << QStringLiteral("I want to go to the park please") << "I want to go" + nl + "to the park" + nl + "pleas";
        QTest::newRow("no space: one long line")
            << QStringLiteral("abcdefghijklmnopqrstuvwxyz") << QStringLiteral("abcdefghijklmnopqrstuvwxyz");
        QTest::newRow("exactly thirty") << QString(30, QLatin1Char('x')) << QString(30, QLatin1Char('x'));
        QTest::newRow("thirty-one cut") << QString(31, QLatin1Char('x')) << QString(30, QLatin1Char('x'));
        // After the break the count is zero, so the second space stays as the first character of
        // the new line.
        QTest::newRow("two spaces after ten: first breaks, second counts")
            << QStringLiteral("abcdefghij  kl") << "abcdefghij" + nl + " kl";
        // Hebrew with vowel points: every point is one character of the count.
        QTest::newRow("vowel points count")
            << QStringLiteral("\u05E9\u05B8\u05C1\u05DC\u05D5\u05B9\u05DD\u05E9\u05B8\u05C1 \u05D0")
            << QStringLiteral("\u05E9\u05B8\u05C1\u05DC\u05D5\u05B9\u05DD\u05E9\u05B8\u05C1\n\u05D0");
        // Four letters with one point each plus a fifth letter make nine characters, one short of
        // a break.
        QTest::newRow("nine letters with points do not break before")
            << QStringLiteral("\u05D0\u05B8\u05D1\u05B8\u05D2\u05B8\u05D3\u05B8\u05D4 \u05D5")
            << QStringLiteral("\u05D0\u05B8\u05D1\u05B8\u05D2\u05B8\u05D3\u05B8\u05D4 \u05D5");
    }
    void formats() {
        QFETCH(QString, word);
        QFETCH(QString, label);
        QCOMPARE(formatTileLabel(word), label);
    }
};

QTEST_APPLESS_MAIN(TestTileLabel)
#include "test_tile_label.moc"
