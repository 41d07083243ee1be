/*
 * Checks the three language normalizers by comparing exact outputs for typed input.
 * normalizeHebrew trims, removes marks from U+0591 to U+05C7 and lower-cases Latin letters, but
 * keeps inner blanks as typed. normalizeArabic folds alef variants and alef maqsura, drops
 * tashkeel, superscript alef and tatweel, and trims without lower-casing. normalizeEnglish
 * lower-cases and collapses every run of white space to one blank, so it alone changes the spacing
 * inside the text.
 */
#include <QtTest>

#include "core/utils/text_normalization.h"

using namespace tovaka;

class TestTextNormalization : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void normalizeHebrew_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("pointed word with blanks around")
            << QString::fromUtf16(u"  \u05E9\u05C1\u05B8\u05DC\u05D5\u05B9\u05DD \t") << QStringLiteral("שלום");
        // Marks at both ends of the range are removed.
        QTest::newRow("first and last mark of the range")
            << QString::fromUtf16(u"\u05D0\u0591\u05D1\u05C7") << QStringLiteral("אב");
        // U+0590 and U+05C8 lie just outside the range and are kept.
        QTest::newRow("code points just outside the range stay")
            << QString::fromUtf16(u"\u0590\u05D0\u05C8") << QString::fromUtf16(u"\u0590\u05D0\u05C8");
        // Removing the maqaf joins the two words with no blank between them.
        QTest::newRow("maqaf") << QString::fromUtf16(u"\u05D1\u05D9\u05EA\u05BE\u05E1\u05E4\u05E8")
                               << QStringLiteral("ביתספר");
        QTest::newRow("paseq and sof pasuq") << QString::fromUtf16(u"\u05D0\u05C0\u05D1\u05C3") << QStringLiteral("אב");
        // Only the ends are trimmed; the double blank inside stays.
        QTest::newRow("inner blanks are kept") << QStringLiteral(" ילד  קטן ") << QStringLiteral("ילד  קטן");
        QTest::newRow("final letters are kept") << QStringLiteral("שלום") << QStringLiteral("שלום");
        QTest::newRow("lower-cased") << QStringLiteral(" Hello World ") << QStringLiteral("hello world");
        // Blanks alone trim to an empty string.
        QTest::newRow("blanks only") << QStringLiteral("   ") << QString();
    }
    void normalizeHebrew() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(tovaka::normalizeHebrew(text), expected);
    }

    void normalizeArabic_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Bare alef U+0627 in every expected form.
        QTest::newRow("hamza above alef")
            << QString::fromUtf16(u"\u0623\u062D\u0645\u062F") << QString::fromUtf16(u"\u0627\u062D\u0645\u062F");
        QTest::newRow("bare alef is unchanged")
            << QString::fromUtf16(u"\u0627\u062D\u0645\u062F") << QString::fromUtf16(u"\u0627\u062D\u0645\u062F");
        // Alef with hamza below is folded, and the closing alef maqsura becomes yeh, in the same
        // call.
        QTest::newRow("hamza below alef")
            << QString::fromUtf16(u"\u0625\u0644\u0649") << QString::fromUtf16(u"\u0627\u0644\u064A");
        QTest::newRow("madda alef") << QString::fromUtf16(u"\u0622\u0645") << QString::fromUtf16(u"\u0627\u0645");
        QTest::newRow("alef wasla") << QString::fromUtf16(u"\u0671\u0644") << QString::fromUtf16(u"\u0627\u0644");
        QTest::newRow("alef maqsura as yeh")
            << QString::fromUtf16(u"\u0639\u0644\u0649") << QString::fromUtf16(u"\u0639\u0644\u064A");
        // Hamza on carriers other than alef is kept as typed.
        QTest::newRow("other hamza carriers stay")
            << QString::fromUtf16(u"\u0624\u0626\u0621") << QString::fromUtf16(u"\u0624\u0626\u0621");
        // Marks are dropped without disturbing the letters around them.
        QTest::newRow("tashkeel, first and last of the range and superscript alef")
            << QString::fromUtf16(u"\u0645\u064B\u062D\u0652\u0645\u0670\u062F")
            << QString::fromUtf16(u"\u0645\u062D\u0645\u062F");
        // U+0653 lies just past the removed range and stays.
        QTest::newRow("marks just outside the range stay")
            << QString::fromUtf16(u"\u0645\u064A\u0653") << QString::fromUtf16(u"\u0645\u064A\u0653");
        QTest::newRow("tatweel") << QString::fromUtf16(u"\u0645\u0640\u0631\u0640\u062D\u0628\u0627")
                                 << QString::fromUtf16(u"\u0645\u0631\u062D\u0628\u0627");
        // Only the ends are trimmed; the double blank between the words is kept, unlike in
        // normalizeEnglish.
        QTest::newRow("trimmed, inner blanks kept") << QString::fromUtf16(u"  \u0633\u0644\u0627\u0645  \u0639 ")
                                                    << QString::fromUtf16(u"\u0633\u0644\u0627\u0645  \u0639");
        // Unlike normalizeHebrew, this keeps Latin letters in their case.
        QTest::newRow("not lower-cased") << QStringLiteral("ABC") << QStringLiteral("ABC");
    }
    void normalizeArabic() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(tovaka::normalizeArabic(text), expected);
    }

    void normalizeEnglish_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Any run of blanks and tabs between words becomes one blank, and the result is
        // lower-cased and trimmed.
        QTest::newRow("several blanks and a tab between two words")
            << QStringLiteral("  Ice   \t Cream ") << QStringLiteral("ice cream");
        // A line break counts as white space and becomes a blank.
        QTest::newRow("line break inside") << QStringLiteral("Good\nMorning") << QStringLiteral("good morning");
        // White space alone gives an empty string.
        QTest::newRow("white space only") << QStringLiteral(" \t\n") << QString();
        QTest::newRow("already normal") << QStringLiteral("dog") << QStringLiteral("dog");
    }
    void normalizeEnglish() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(tovaka::normalizeEnglish(text), expected);
    }
};

QTEST_APPLESS_MAIN(TestTextNormalization)
#include "test_text_normalization.moc"
