/*
 * Feeds names to sanitizeFilename and checks each exact result, covering refused characters,
 * blanks, trimmed ends, the fallback name and the length cap. Read together, the rows show the
 * order of work: characters are replaced and runs collapsed, the ends are trimmed, and only then
 * is the result cut to sixty UTF-16 code units without splitting a surrogate pair.
 */
#include <QtTest>

#include "core/utils/file_name.h"

using namespace tovaka;

class TestFileName : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sanitizes_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        const QString letters59(59, u'a');
        const QString letters70(70, u'b');
        const QString hebrew = QStringLiteral("\u05DC\u05D5\u05D7");         // board
        const QString hebrew2 = QStringLiteral("\u05D0\u05D5\u05DB\u05DC");  // food
        const QString emoji = QStringLiteral("\U0001F600");

        // Each refused character becomes one underscore.
        QTest::newRow("refused characters") << "My/Board:1"
                                            << "My_Board_1";
        QTest::newRow("every refused character") << "a\\b*c?d\"e<f>g|h"
                                                 << "a_b_c_d_e_f_g_h";
        QTest::newRow("ends trimmed") << "  ..hello.. "
                                      << "hello";
        // A name left with nothing but refused characters, dots or blanks falls back to board.
        QTest::newRow("question marks only") << "???"
                                             << "board";
        QTest::newRow("dots only") << "..."
                                   << "board";
        QTest::newRow("empty") << ""
                               << "board";
        QTest::newRow("inner dots and underscores stay") << "a.b_c"
                                                         << "a.b_c";
        QTest::newRow("trailing dot") << "end."
                                      << "end";
        // Control characters, tabs, line breaks and the Unicode spaces tested here are treated
        // like refused characters.
        QTest::newRow("control characters and tabs") << QStringLiteral("a\u0001\tb\nc") << "a_b_c";
        QTest::newRow("no-break and other spaces")
            << QStringLiteral("a\u00A0b\u2003c\u3000d\u2028e\uFEFFf") << "a_b_c_d_e_f";
        // A run that mixes blanks and refused characters collapses to a single underscore.
        QTest::newRow("run of mixed refused and spaces") << "a / : b"
                                                         << "a_b";
        // 59 letters, a blank and x make 61 units. The blank becomes an underscore, and the cut at
        // 60 keeps it, so the result can end in one.
        QTest::newRow("cut after trimming may end in underscore") << letters59 + " x" << letters59 + "_";
        // Seventy units are cut to the first sixty.
        QTest::newRow("seventy letters") << letters70 << QString(60, u'b');
        // The double blank between the words becomes one underscore, and the Hebrew letters pass
        // unchanged.
        QTest::newRow("hebrew words") << hebrew + "  " + hebrew2 << hebrew + "_" + hebrew2;
        QTest::newRow("arabic passes") << QStringLiteral("\u0644\u0648\u062D\u0629")
                                       << QStringLiteral("\u0644\u0648\u062D\u0629");
        // The sixtieth code unit would be the first half of a pair: the pair goes whole.
        QTest::newRow("surrogate pair not split") << letters59 + emoji + "zz" << letters59;
        // 58 letters plus the two units of the pair make exactly 60, so the pair is kept and only
        // zz is cut.
        QTest::newRow("pair that fits stays") << QString(58, u'a') + emoji + "zz" << QString(58, u'a') + emoji;
    }
    void sanitizes() {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(sanitizeFilename(name), expected);
    }
};

QTEST_APPLESS_MAIN(TestFileName)
#include "test_file_name.moc"
