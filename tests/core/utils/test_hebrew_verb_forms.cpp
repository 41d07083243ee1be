/*
 * Checks resolveHebrewVerbCandidates, which turns a typed word into an ordered list of forms that
 * each start with lamed, and the fixed table returned by hebrewPresentForms. The lists are
 * compared whole, so both the order of the candidates and the absence of extras matter. In every
 * row the last candidate is lamed plus the word or stem as typed. Words that fit no rule, such as
 * Latin text, digits, text with points among its letters or the empty string, get only that one
 * form.
 */
#include <QtTest>

#include "core/utils/hebrew_verb_forms.h"

using namespace tovaka;

class TestHebrewVerbForms : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void candidates_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QStringList>("expected");
        // A vav in second place is tried moved after the third letter, then dropped, and finally
        // kept as typed.
        QTest::newRow("X1 vav X3 X4") << QStringLiteral("כותב") << QStringList{"לכתוב", "לכתב", "לכותב"};
        QTest::newRow("two letters") << QStringLiteral("שר") << QStringList{"לשר"};
        // Three letters with a vav second give four candidates, ending with the word as typed.
        QTest::newRow("X1 vav X3") << QStringLiteral("טוס") << QStringList{"לטס", "לטסור", "לטסוס", "לטוס"};
        QTest::newRow("three letters: mem and final tav rules need more")
            << QStringLiteral("מות") << QStringList{"למת", "למתור", "למתות", "למות"};
        // A word ending in tav yields the candidates of the whole word and then those of the word
        // without its final tav.
        QTest::newRow("feminine: whole word first, then the stem")
            << QStringLiteral("כותבת") << QStringList{"לכתובת", "לכתבת", "לכותבת", "לכתוב", "לכתב", "לכותב"};
        // A leading mem is tried replaced by he, then dropped, then kept.
        QTest::newRow("mem participle") << QStringLiteral("מצייר") << QStringList{"להצייר", "לצייר", "למצייר"};
        QTest::newRow("mem participle of four letters")
            << QStringLiteral("מבין") << QStringList{"להבין", "לבין", "למבין"};
        QTest::newRow("mem-tav of five letters ending in tav")
            << QStringLiteral("מתכות") << QStringList{"להתכות", "לתכות", "למתכות", "להתכו", "לתכו", "למתכו"};
        QTest::newRow("mem-tav, feminine")
            << QStringLiteral("מתלבשת") << QStringList{"להתלבשת", "לתלבשת", "למתלבשת", "להתלבש", "לתלבש", "למתלבש"};
        // A leading nun is tried replaced by he, then by he and yod, then dropped.
        QTest::newRow("nun") << QStringLiteral("נכנס") << QStringList{"להכנס", "להיכנס", "לכנס", "לנכנס"};
        // When the nun is followed by a vav, the vav rule's forms come after the nun rule's forms
        // and before the word as typed.
        QTest::newRow("nun with vav second")
            << QStringLiteral("נוסע") << QStringList{"להוסע", "להיוסע", "לוסע", "לנסוע", "לנסע", "לנוסע"};
        QTest::newRow("vav first is not the vav rule") << QStringLiteral("וילון") << QStringList{"לוילון"};
        QTest::newRow("Latin word") << QStringLiteral("walk") << QStringList{"לwalk"};
        // A vav in second place counts only when the first letter is Hebrew.
        QTest::newRow("Latin first letter with vav second")
            << QString::fromUtf16(u"a\u05D5\u05D1\u05D2")
            << QStringList{QString::fromUtf16(u"\u05DCa\u05D5\u05D1\u05D2")};
        QTest::newRow("digits") << QStringLiteral("1234") << QStringList{"ל1234"};
        // A point between the letters keeps the word from matching any pattern.
        QTest::newRow("point before the vav")
            << QString::fromUtf16(u"\u05DB\u05BC\u05D5\u05B9\u05EA\u05B5\u05D1")
            << QStringList{QString::fromUtf16(u"\u05DC\u05DB\u05BC\u05D5\u05B9\u05EA\u05B5\u05D1")};
        QTest::newRow("point after the final tav")
            << QString::fromUtf16(u"\u05E9\u05E8\u05EA\u05B8")
            << QStringList{QString::fromUtf16(u"\u05DC\u05E9\u05E8\u05EA\u05B8")};
        // An empty word still yields the bare lamed.
        QTest::newRow("empty") << QString() << QStringList{"ל"};
    }
    void candidates() {
        QFETCH(QString, word);
        QFETCH(QStringList, expected);
        QCOMPARE(resolveHebrewVerbCandidates(word), expected);
    }

    // The table holds exactly 88 entries, and a value can be a phrase or a word other than a verb.
    void presentFormTable() {
        const QHash<QString, QString>& table = hebrewPresentForms();
        QCOMPARE(table.size(), 88);
        QCOMPARE(table.value(QStringLiteral("הולכת")), QStringLiteral("ללכת"));
        QCOMPARE(table.value(QStringLiteral("צוחק")), QStringLiteral("צחוק"));
        QCOMPARE(table.value(QStringLiteral("ילד")), QStringLiteral("ילד קטן"));
        QCOMPARE(table.value(QStringLiteral("בסדר")), QStringLiteral("טוב"));
        QCOMPARE(table.value(QStringLiteral("צעצוע")), QStringLiteral("חנות צעצועים"));
        QCOMPARE(table.value(QStringLiteral("אומרת")), QStringLiteral("לדבר"));
        // Keys match only as typed.
        QVERIFY(!table.contains(QStringLiteral(" הולך")));
        QVERIFY(!table.contains(QString::fromUtf16(u"\u05D4\u05D5\u05B9\u05DC\u05B5\u05DA")));
    }
};

QTEST_APPLESS_MAIN(TestHebrewVerbForms)
#include "test_hebrew_verb_forms.moc"
