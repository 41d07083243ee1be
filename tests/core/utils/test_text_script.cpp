/*
 * Checks the letter counting and script rules that pick a text's direction and speech locale.
 * scriptTallyOf sorts the characters of a list of texts into Hebrew, Arabic and Latin counts by
 * code point range, and detectScript turns one text's counts into a script by strict majority. The
 * display, input, board and sentence helpers combine that result with the neutral script that a
 * NeutralTextLanguage takes from an interface language code. Each test builds its own
 * NeutralTextLanguage and sets it before calling a helper, so no state carries between rows.
 */
#include <QtTest>

#include "core/utils/neutral_text_language.h"
#include "core/utils/text_script.h"

using namespace tovaka;

using OptionalDirection = std::optional<Qt::LayoutDirection>;

namespace {

// A pointed four-letter word with three marks (shin dot, qamats, holam).
const QString kPointedShalom = QString::fromUtf16(u"\u05E9\u05C1\u05B8\u05DC\u05D5\u05B9\u05DD");
const QString kHebrew = QStringLiteral("שלום");
const QString kArabic = QStringLiteral("مرحبا");
// Digits in the Arabic-Indic range count as Arabic letters, so this number on its own makes a text
// Arabic.
const QString kArabicIndicNumber = QString::fromUtf16(u"\u0661\u0662\u0663");

// Builds a string of one code point: a BMP value becomes one QChar and a higher value a surrogate
// pair, so a supplementary value is tested as the pair a real string would hold.
QString codePoint(char32_t value) {
    // Not fromUcs4: it would drop U+FEFF as a byte order mark.
    if (!QChar::requiresSurrogates(value)) return QString(QChar(char16_t(value)));
    const QChar pair[] = {QChar(QChar::highSurrogate(value)), QChar(QChar::lowSurrogate(value))};
    return QString(pair, 2);
}

}  // namespace

class TestTextScript : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // enumDebugText writes the enum's type name, a dot, then the value's name.
    void textFormNamesTheType() {
        QCOMPARE(enumDebugText(TextScript::hebrew), QStringLiteral("TextScript.hebrew"));
        QCOMPARE(enumDebugText(TextScript::latinOrOther), QStringLiteral("TextScript.latinOrOther"));
    }

    // Each row gives one code point and the count, 0 or 1, it must add to each bucket, with rows
    // on both sides of every range edge. The edges put Latin at A–Z, a–z and U+00C0–U+024F less ×
    // and ÷, Hebrew at U+0590–U+05FF, and Arabic at U+0600–U+06FF, U+0750–U+077F, U+FB50–U+FDFF
    // and U+FE70–U+FEFF. Fullwidth Latin, Cyrillic and the Hebrew presentation forms count as
    // nothing.
    void letterClassOfOneCodePoint_data() {
        QTest::addColumn<uint>("value");
        QTest::addColumn<int>("hebrew");
        QTest::addColumn<int>("arabic");
        QTest::addColumn<int>("latin");
        const auto row = [](const char* name, char32_t value, int hebrew, int arabic, int latin) {
            QTest::newRow(name) << uint(value) << hebrew << arabic << latin;
        };
        row("@ before A", 0x40, 0, 0, 0);
        row("A", 0x41, 0, 0, 1);
        row("Z", 0x5A, 0, 0, 1);
        row("[ after Z", 0x5B, 0, 0, 0);
        row("backtick before a", 0x60, 0, 0, 0);
        row("z", 0x7A, 0, 0, 1);
        row("{ after z", 0x7B, 0, 0, 0);
        row("digit", 0x37, 0, 0, 0);
        row("inverted question mark", 0xBF, 0, 0, 0);
        row("A grave", 0xC0, 0, 0, 1);
        row("multiplication sign", 0xD7, 0, 0, 0);
        row("sharp s", 0xDF, 0, 0, 1);
        row("e acute", 0xE9, 0, 0, 1);
        row("division sign", 0xF7, 0, 0, 0);
        row("O double acute", 0x150, 0, 0, 1);
        row("last Latin Extended-B", 0x24F, 0, 0, 1);
        row("IPA after Latin", 0x250, 0, 0, 0);
        row("Cyrillic", 0x416, 0, 0, 0);
        row("Armenian before Hebrew", 0x58F, 0, 0, 0);
        row("start of Hebrew block", 0x590, 1, 0, 0);
        row("Hebrew vowel point", 0x5B8, 1, 0, 0);
        row("maqaf", 0x5BE, 1, 0, 0);
        row("alef", 0x5D0, 1, 0, 0);
        row("end of Hebrew block", 0x5FF, 1, 0, 0);
        row("Arabic number sign", 0x600, 0, 1, 0);
        row("Arabic comma", 0x60C, 0, 1, 0);
        row("Arabic-Indic digit", 0x663, 0, 1, 0);
        row("end of Arabic block", 0x6FF, 0, 1, 0);
        row("Syriac", 0x700, 0, 0, 0);
        row("Arabic supplement start", 0x750, 0, 1, 0);
        row("Arabic supplement end", 0x77F, 0, 1, 0);
        row("Thaana", 0x780, 0, 0, 0);
        row("Hebrew presentation form", 0xFB4F, 0, 0, 0);
        row("Arabic presentation forms A start", 0xFB50, 0, 1, 0);
        row("Arabic presentation forms A end", 0xFDFF, 0, 1, 0);
        row("variation selector", 0xFE00, 0, 0, 0);
        row("small form before forms B", 0xFE6F, 0, 0, 0);
        row("Arabic presentation forms B start", 0xFE70, 0, 1, 0);
        row("Arabic presentation forms B end", 0xFEFF, 0, 1, 0);
        row("fullwidth A", 0xFF21, 0, 0, 0);
        row("emoji", 0x1F600, 0, 0, 0);
        // These two values share their low 16 bits with alef and A, so they catch any code that
        // judges a supplementary code point by its low half instead of decoding the whole pair.
        row("supplementary with a Hebrew low half", 0x105D0, 0, 0, 0);
        row("supplementary with a Latin low half", 0x10041, 0, 0, 0);
    }
    void letterClassOfOneCodePoint() {
        QFETCH(uint, value);
        QFETCH(int, hebrew);
        QFETCH(int, arabic);
        QFETCH(int, latin);
        // Each value goes through the list form of scriptTallyOf as a single text.
        const LetterTally tally = scriptTallyOf({codePoint(value)});
        QCOMPARE(tally.hebrew, hebrew);
        QCOMPARE(tally.arabic, arabic);
        QCOMPARE(tally.latin, latin);
    }

    // Combining marks in the Hebrew block count like letters: the pointed word holds seven
    // characters, all between U+0590 and U+05FF, so it tallies 7. In the mixed list, 'ab 1' adds
    // two Latin, the Arabic word five, the null string nothing and 'אב!' two Hebrew, giving 5, 2
    // and 2. An empty list gives the all-zero tally.
    void tallySumsAllTexts() {
        QCOMPARE(scriptTallyOf({kPointedShalom}), (LetterTally{.arabic = 0, .hebrew = 7, .latin = 0}));
        QCOMPARE(scriptTallyOf({QStringLiteral("ab 1"), kArabic, QString(), QStringLiteral("אב!")}),
                 (LetterTally{.arabic = 5, .hebrew = 2, .latin = 2}));
        QCOMPARE(scriptTallyOf({}), LetterTally{});
    }

    // A surrogate with no partner counts as nothing and does not take the next character as its
    // partner. A high surrogate before alef still lets alef count, a low surrogate before 'a' does
    // the same, and a valid pair between two letters leaves both letters counted.
    void loneSurrogatesCountNothingAndSwallowNoLetter_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<LetterTally>("expected");
        QTest::newRow("lone high surrogate") << QString(QChar(0xD800)) << LetterTally{};
        QTest::newRow("lone low surrogate") << QString(QChar(0xDC00)) << LetterTally{};
        QTest::newRow("high surrogate before a letter")
            << QString::fromUtf16(u"\xD83D\u05D0") << LetterTally{.hebrew = 1};
        QTest::newRow("low surrogate before a letter") << QString::fromUtf16(
                                                              u"\xDE00"
                                                              u"a")
                                                       << LetterTally{.latin = 1};
        QTest::newRow("pair between letters") << QString::fromUtf16(u"a\U0001F600b") << LetterTally{.latin = 2};
    }
    void loneSurrogatesCountNothingAndSwallowNoLetter() {
        QFETCH(QString, text);
        QFETCH(LetterTally, expected);
        QCOMPARE(scriptTallyOf({text}), expected);
    }

    // detectScript returns the script with strictly the most letters; a tie between the two
    // leading counts, or no letters at all, gives latinOrOther. For example 'אב c' has Hebrew 2
    // against Latin 1 and is Hebrew, while 'ab אב' ties 2 against 2 and falls back to
    // latinOrOther.
    void detectScript_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<TextScript>("expected");
        QTest::newRow("empty") << QString() << TextScript::latinOrOther;
        QTest::newRow("digits") << QStringLiteral("2024") << TextScript::latinOrOther;
        QTest::newRow("punctuation and blanks") << QStringLiteral(" ?!., ") << TextScript::latinOrOther;
        QTest::newRow("emoji") << QString::fromUtf16(u"\U0001F600") << TextScript::latinOrOther;
        QTest::newRow("Hebrew") << kHebrew << TextScript::hebrew;
        QTest::newRow("pointed Hebrew") << kPointedShalom << TextScript::hebrew;
        QTest::newRow("Arabic") << kArabic << TextScript::arabic;
        QTest::newRow("Arabic-Indic digits") << kArabicIndicNumber << TextScript::arabic;
        QTest::newRow("English") << QStringLiteral("Hello") << TextScript::latinOrOther;
        QTest::newRow("Cyrillic") << QStringLiteral("Привет") << TextScript::latinOrOther;
        QTest::newRow("two Hebrew beat one Latin") << QStringLiteral("אב c") << TextScript::hebrew;
        QTest::newRow("three Latin beat two Hebrew") << QStringLiteral("abc אב") << TextScript::latinOrOther;
        QTest::newRow("Hebrew and Latin tie") << QStringLiteral("ab אב") << TextScript::latinOrOther;
        QTest::newRow("Hebrew and Arabic tie") << QStringLiteral("אב بت") << TextScript::latinOrOther;
        QTest::newRow("Arabic beats Hebrew") << QStringLiteral("بتث אב") << TextScript::arabic;
        // × (U+00D7) lies between the Latin range edges but is left out, so this text has one
        // Hebrew letter and nothing else.
        QTest::newRow("times sign is no Latin letter") << QStringLiteral("א×") << TextScript::hebrew;
        QTest::newRow("division sign is no Latin letter") << QStringLiteral("ب÷") << TextScript::arabic;
    }
    void detectScript() {
        QFETCH(QString, text);
        QFETCH(TextScript, expected);
        QCOMPARE(tovaka::detectScript(text), expected);
    }

    // Only the exact lowercase codes 'ar' and 'en' select Arabic and Latin. Every other code,
    // including the empty one and 'EN', selects Hebrew, which is also the script before any code
    // is set.
    void neutralLanguageFollowsTheCode_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<TextScript>("expected");
        QTest::newRow("ar") << "ar" << TextScript::arabic;
        QTest::newRow("en") << "en" << TextScript::latinOrOther;
        QTest::newRow("he") << "he" << TextScript::hebrew;
        QTest::newRow("other code") << "fr" << TextScript::hebrew;
        QTest::newRow("empty code") << "" << TextScript::hebrew;
        QTest::newRow("other case") << "EN" << TextScript::hebrew;
    }
    void neutralLanguageFollowsTheCode() {
        QFETCH(QString, code);
        QFETCH(TextScript, expected);
        NeutralTextLanguage neutral;
        QCOMPARE(neutral.neutralScript(), TextScript::hebrew);
        // Start from the other non-default scripts so that an unknown code must actively reset to Hebrew.
        for (const char* previous : {"ar", "en"}) {
            neutral.setNeutralTextLanguage(QString::fromLatin1(previous));
            neutral.setNeutralTextLanguage(code);
            QCOMPARE(neutral.neutralScript(), expected);
        }
    }

    // displayScriptOf uses detectScript when the text has counted letters and the neutral script
    // when it has none, so digits, punctuation, Cyrillic and the empty string follow the interface
    // language. Direction is right-to-left for Hebrew and Arabic and left-to-right otherwise. The
    // speech locale is he-IL, ar-SA or en-US, chosen by the same script.
    void displayDirectionAndLocale_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("uiLanguage");
        QTest::addColumn<TextScript>("script");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<QString>("locale");
        const auto ltr = Qt::LeftToRight;
        const auto rtl = Qt::RightToLeft;
        QTest::newRow("empty under Hebrew") << ""
                                            << "he" << TextScript::hebrew << rtl << "he-IL";
        QTest::newRow("empty under Arabic") << ""
                                            << "ar" << TextScript::arabic << rtl << "ar-SA";
        QTest::newRow("empty under English") << ""
                                             << "en" << TextScript::latinOrOther << ltr << "en-US";
        QTest::newRow("number under Hebrew") << "42"
                                             << "he" << TextScript::hebrew << rtl << "he-IL";
        QTest::newRow("number under English") << "42"
                                              << "en" << TextScript::latinOrOther << ltr << "en-US";
        QTest::newRow("punctuation under Arabic") << "?!"
                                                  << "ar" << TextScript::arabic << rtl << "ar-SA";
        QTest::newRow("Cyrillic takes the neutral script") << "Привет"
                                                           << "he" << TextScript::hebrew << rtl << "he-IL";
        QTest::newRow("Arabic word under English") << kArabic << "en" << TextScript::arabic << rtl << "ar-SA";
        QTest::newRow("Arabic-Indic number under English")
            << kArabicIndicNumber << "en" << TextScript::arabic << rtl << "ar-SA";
        QTest::newRow("English word under Hebrew") << "Hello"
                                                   << "he" << TextScript::latinOrOther << ltr << "en-US";
        QTest::newRow("Hebrew word under English") << kHebrew << "en" << TextScript::hebrew << rtl << "he-IL";
        QTest::newRow("three Latin two Hebrew") << "abc אב"
                                                << "he" << TextScript::latinOrOther << ltr << "en-US";
        // A tie still counts as having letters: 'ab אב' resolves to latinOrOther under Hebrew, not
        // to the neutral Hebrew script.
        QTest::newRow("tie with letters ignores the neutral script")
            << "ab אב"
            << "he" << TextScript::latinOrOther << ltr << "en-US";
    }
    void displayDirectionAndLocale() {
        QFETCH(QString, text);
        QFETCH(QString, uiLanguage);
        QFETCH(TextScript, script);
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(QString, locale);
        NeutralTextLanguage neutral;
        neutral.setNeutralTextLanguage(uiLanguage);
        QCOMPARE(displayScriptOf(text, neutral), script);
        QCOMPARE(scriptDirectionOf(text, neutral), direction);
        QCOMPARE(ttsLocaleFor(text, neutral), locale);
    }

    // inputDirectionOf gives no direction while the text holds only spaces, tabs or line breaks.
    // Once anything else is typed, a text without letters such as '1' takes the neutral direction,
    // and one with letters takes its detected direction.
    void inputDirection_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("uiLanguage");
        QTest::addColumn<OptionalDirection>("expected");
        QTest::newRow("empty") << ""
                               << "en" << OptionalDirection();
        QTest::newRow("blanks only") << "   "
                                     << "he" << OptionalDirection();
        QTest::newRow("tab and line break") << "\t\n"
                                            << "ar" << OptionalDirection();
        QTest::newRow("blank then Latin") << " a"
                                          << "he" << OptionalDirection(Qt::LeftToRight);
        QTest::newRow("Hebrew under English") << kHebrew << "en" << OptionalDirection(Qt::RightToLeft);
        QTest::newRow("digit under Hebrew") << "1"
                                            << "he" << OptionalDirection(Qt::RightToLeft);
        QTest::newRow("digit under English") << "1"
                                             << "en" << OptionalDirection(Qt::LeftToRight);
    }
    void inputDirection() {
        QFETCH(QString, text);
        QFETCH(QString, uiLanguage);
        QFETCH(OptionalDirection, expected);
        NeutralTextLanguage neutral;
        neutral.setNeutralTextLanguage(uiLanguage);
        QCOMPARE(inputDirectionOf(text, neutral), expected);
    }

    // Letters are summed over every word on the board before comparing, and a tie between the
    // leading counts gives Hebrew even under English or Arabic, unlike detectScript. A board with
    // no letters, whether it has no tiles or only digits, takes the neutral script's language.
    // Worked: 'abc', 'א', 'ב' gives Latin 3 against Hebrew 2, so English, even though two of the
    // three words are Hebrew.
    void boardLanguageAndDirection_data() {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QString>("uiLanguage");
        QTest::addColumn<AppLanguage>("language");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        const auto ltr = Qt::LeftToRight;
        const auto rtl = Qt::RightToLeft;
        QTest::newRow("no tiles under Hebrew") << QStringList() << "he" << AppLanguage::he << rtl;
        QTest::newRow("no tiles under Arabic") << QStringList() << "ar" << AppLanguage::ar << rtl;
        QTest::newRow("no tiles under English") << QStringList() << "en" << AppLanguage::en << ltr;
        QTest::newRow("digit tiles under English") << QStringList{"1", "2", "3"} << "en" << AppLanguage::en << ltr;
        QTest::newRow("digit tiles under Arabic") << QStringList{"1", "2"} << "ar" << AppLanguage::ar << rtl;
        QTest::newRow("Hebrew under English") << QStringList{kHebrew, "1"} << "en" << AppLanguage::he << rtl;
        QTest::newRow("Arabic under Hebrew") << QStringList{kArabic} << "he" << AppLanguage::ar << rtl;
        QTest::newRow("English under Arabic") << QStringList{"cat", "dog"} << "ar" << AppLanguage::en << ltr;
        QTest::newRow("two Latin two Hebrew tie gives Hebrew")
            << QStringList{"ab", "אב"} << "en" << AppLanguage::he << rtl;
        QTest::newRow("Arabic and Latin tie gives Hebrew") << QStringList{"ab", "بت"} << "ar" << AppLanguage::he << rtl;
        QTest::newRow("letters are counted over all words, not words per language")
            << QStringList{"abc", "א", "ב"} << "he" << AppLanguage::en << ltr;
        // The Arabic word has five letters and the Hebrew word four, so Arabic wins.
        QTest::newRow("Arabic majority over Hebrew") << QStringList{kArabic, kHebrew} << "en" << AppLanguage::ar << rtl;
    }
    void boardLanguageAndDirection() {
        QFETCH(QStringList, words);
        QFETCH(QString, uiLanguage);
        QFETCH(AppLanguage, language);
        QFETCH(Qt::LayoutDirection, direction);
        NeutralTextLanguage neutral;
        neutral.setNeutralTextLanguage(uiLanguage);
        QCOMPARE(boardLanguageOf(words, neutral), language);
        QCOMPARE(boardDirectionOf(words, neutral), direction);
    }

    // The first word with counted letters decides the line's direction. Words without them, such
    // as a number, an emoji or a Cyrillic word, are skipped, and a line with no such word takes
    // the neutral direction. A tie inside that first word gives right-to-left even under English,
    // and later words are not consulted.
    void sentenceDirection_data() {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QString>("uiLanguage");
        QTest::addColumn<Qt::LayoutDirection>("expected");
        const auto ltr = Qt::LeftToRight;
        const auto rtl = Qt::RightToLeft;
        QTest::newRow("number, English, Hebrew") << QStringList{"3", "cats", kHebrew} << "he" << ltr;
        QTest::newRow("Hebrew first, then English") << QStringList{kHebrew, "cats", "dogs"} << "en" << rtl;
        QTest::newRow("emoji, then English") << QStringList{QString::fromUtf16(u"\U0001F600"), "hi"} << "he" << ltr;
        QTest::newRow("Arabic-Indic number first") << QStringList{kArabicIndicNumber, "hi"} << "en" << rtl;
        QTest::newRow("tie in the first word") << QStringList{"ab אב", "hello"} << "en" << rtl;
        QTest::newRow("Latin majority in the first word") << QStringList{"abc אב", kHebrew} << "he" << ltr;
        QTest::newRow("Cyrillic word is skipped") << QStringList{"Привет", "hi"} << "he" << ltr;
        QTest::newRow("no letters under English") << QStringList{"1", "!"} << "en" << ltr;
        QTest::newRow("no letters under Hebrew") << QStringList{"1", "!"} << "he" << rtl;
        QTest::newRow("empty line under Arabic") << QStringList() << "ar" << rtl;
        QTest::newRow("empty line under English") << QStringList() << "en" << ltr;
    }
    void sentenceDirection() {
        QFETCH(QStringList, words);
        QFETCH(QString, uiLanguage);
        QFETCH(Qt::LayoutDirection, expected);
        NeutralTextLanguage neutral;
        neutral.setNeutralTextLanguage(uiLanguage);
        QCOMPARE(sentenceDirectionOf(words, neutral), expected);
    }
};

// The appless main runs these tests without creating any application object.
QTEST_APPLESS_MAIN(TestTextScript)
#include "test_text_script.moc"
