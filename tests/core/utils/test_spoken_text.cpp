/*
 * Checks the helpers that decide what text a tile speaks: the range of Hebrew point marks,
 * stripping them, whether a pointed form belongs to a plain word, which text spokenTextOf picks
 * for each sound source, and the spoken names of single letters. spokenTextOf is driven through
 * real TileEntity values built by tileWith, where only the sound source, the sound path and the
 * points change between rows. The spokenTextOf rows follow the same belonging rule that the
 * nikudBelongsTo rows check. Letter names are checked one letter at a time and then counted over
 * the whole Hebrew block.
 */
#include <QtTest>

#include "core/utils/spoken_text.h"
#include "domain/entities/tile_entity.h"

using namespace tovaka;

using OptionalText = std::optional<QString>;

namespace {

// kWord is the fixed word of every tile, and kPointedWord is its pointed form, so the two belong
// together.
const QString kWord = QStringLiteral("שלום");
const QString kPointedWord = QString::fromUtf16(u"\u05E9\u05C1\u05B8\u05DC\u05D5\u05B9\u05DD");
// kCustom is used as the custom spoken text, and kPointedCustom is its pointed form.
const QString kCustom = QStringLiteral("תודה");
const QString kPointedCustom = QString::fromUtf16(u"\u05EA\u05BC\u05D5\u05B9\u05D3\u05B8\u05D4");
// Points of a different word, so they never belong to kWord.
const QString kOtherPointed = QString::fromUtf16(u"\u05D9\u05B6\u05DC\u05B6\u05D3");

// For the custom source the sound path carries the text to speak, as the custom rows show. Ids and
// times are fixed because the rows vary only the source, path and points.
TileEntity tileWith(SoundSource source, OptionalText soundPath, OptionalText nikud) {
    return TileEntity{.id = QStringLiteral("t1"),
                      .boardId = QStringLiteral("b1"),
                      .wordHebrew = kWord,
                      .wordCategory = WordCategory::noun,
                      .soundSource = source,
                      .soundPath = std::move(soundPath),
                      .nikudText = std::move(nikud),
                      .createdAt = Timestamp(),
                      .updatedAt = Timestamp()};
}

}  // namespace

class TestSpokenText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void nikudMarkRange() {
        // The range runs from U+0591 to U+05C7 inclusive; the values on either side of it fall
        // outside.
        QVERIFY(!isNikudMark(0x0590));
        QVERIFY(isNikudMark(0x0591));
        QVERIFY(isNikudMark(0x05BE));
        QVERIFY(isNikudMark(0x05C7));
        QVERIFY(!isNikudMark(0x05C8));
        QVERIFY(!isNikudMark(0x05D0));
        // 0x105B0 has the same low sixteen bits as U+05B0, which is inside the range, so this row
        // shows the whole code point is compared.
        QVERIFY(!isNikudMark(0x105B0));
    }

    void stripNikud_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("pointed word") << kPointedWord << kWord;
        // Marks at both ends of the range are removed, and U+05C8, just past the range, stays.
        QTest::newRow("cantillation and the ends of the range")
            << QString::fromUtf16(u"\u05D0\u0591\u05D1\u05C7\u05D2\u05C8")
            << QString::fromUtf16(u"\u05D0\u05D1\u05D2\u05C8");
        QTest::newRow("maqaf and paseq") << QString::fromUtf16(u"\u05D0\u05BE\u05D1\u05C0") << QStringLiteral("אב");
        // Only marks are removed; blanks are neither trimmed nor collapsed.
        QTest::newRow("blanks and other scripts stay") << QStringLiteral(" a b ") << QStringLiteral(" a b ");
    }
    void stripNikud() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(tovaka::stripNikud(text), expected);
    }

    void nikudBelongsTo_data() {
        QTest::addColumn<OptionalText>("nikud");
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("expected");
        QTest::newRow("pointed form of the word") << OptionalText(kPointedWord) << kWord << true;
        QTest::newRow("missing") << OptionalText() << kWord << false;
        // An empty pointed text never belongs, even to an empty word.
        QTest::newRow("empty") << OptionalText(QString()) << QString() << false;
        QTest::newRow("pointed form of another word") << OptionalText(kOtherPointed) << kWord << false;
        // Blank runs are collapsed on both sides and the ends trimmed before comparing, so a
        // double blank or a tab still matches a single blank.
        QTest::newRow("double blank in the pointed phrase")
            << OptionalText(QString::fromUtf16(u"\u05D9\u05B6\u05DC\u05B6\u05D3  \u05E7\u05B8\u05D8\u05B8\u05DF"))
            << QStringLiteral("ילד קטן") << true;
        QTest::newRow("double blank and margins in the word")
            << OptionalText(QString::fromUtf16(u"\u05D9\u05B6\u05DC\u05B6\u05D3 \u05E7\u05B8\u05D8\u05B8\u05DF"))
            << QStringLiteral(" ילד \t קטן ") << true;
        // Points are stripped only from the pointed side, so a pointed word does not match itself.
        QTest::newRow("the word side is not stripped") << OptionalText(kPointedWord) << kPointedWord << false;
        QTest::newRow("case-sensitive") << OptionalText(QStringLiteral("Cat")) << QStringLiteral("cat") << false;
        // The maqaf is one of the stripped marks, so the pointed side loses it while the plain
        // word keeps it, and the two differ.
        QTest::newRow("maqaf only stripped on the pointed side")
            << OptionalText(QString::fromUtf16(u"\u05D1\u05B5\u05BC\u05D9\u05EA\u05BE\u05E1\u05B5\u05E4\u05B6\u05E8"))
            << QString::fromUtf16(u"\u05D1\u05D9\u05EA\u05BE\u05E1\u05E4\u05E8") << false;
    }
    void nikudBelongsTo() {
        QFETCH(OptionalText, nikud);
        QFETCH(QString, word);
        QFETCH(bool, expected);
        QCOMPARE(tovaka::nikudBelongsTo(nikud, word), expected);
        // vocalizedOrPlain gives the points exactly when they belong; the ternary dereferences
        // nikud only in that case.
        QCOMPARE(vocalizedOrPlain(nikud, word), expected ? *nikud : word);
    }

    void spokenTextOf_data() {
        QTest::addColumn<SoundSource>("source");
        QTest::addColumn<OptionalText>("soundPath");
        QTest::addColumn<OptionalText>("nikud");
        QTest::addColumn<QString>("expected");
        // For text to speech the points are used only when they belong to the word; otherwise the
        // plain word is spoken.
        QTest::newRow("tts with belonging points")
            << SoundSource::tts << OptionalText() << OptionalText(kPointedWord) << kPointedWord;
        QTest::newRow("tts with another word's points")
            << SoundSource::tts << OptionalText() << OptionalText(kOtherPointed) << kWord;
        QTest::newRow("tts with empty points")
            << SoundSource::tts << OptionalText() << OptionalText(QString()) << kWord;
        // The sound path is read only for the custom source.
        QTest::newRow("tts ignores a sound path")
            << SoundSource::tts << OptionalText(kCustom) << OptionalText() << kWord;
        // A recorded tile follows the same rule as text to speech for its spoken text.
        QTest::newRow("recorded speaks the word")
            << SoundSource::recorded << OptionalText(QStringLiteral("media/audio/a.m4a")) << OptionalText() << kWord;
        QTest::newRow("recorded with belonging points")
            << SoundSource::recorded << OptionalText(QStringLiteral("media/audio/a.m4a")) << OptionalText(kPointedWord)
            << kPointedWord;
        QTest::newRow("custom text") << SoundSource::custom << OptionalText(kCustom) << OptionalText() << kCustom;
        // The word's points do not belong to the custom text, so the custom text is spoken plain;
        // points that belong to it, as in the next row, are used.
        QTest::newRow("custom text with the word's points")
            << SoundSource::custom << OptionalText(kCustom) << OptionalText(kPointedWord) << kCustom;
        QTest::newRow("custom text with its own points")
            << SoundSource::custom << OptionalText(kCustom) << OptionalText(kPointedCustom) << kPointedCustom;
        // Blanks count as custom text; only an empty or missing path falls back to the word and
        // its points.
        QTest::newRow("custom of blanks speaks the blanks")
            << SoundSource::custom << OptionalText(QStringLiteral("   ")) << OptionalText() << QStringLiteral("   ");
        QTest::newRow("custom empty falls back to the pointed word")
            << SoundSource::custom << OptionalText(QString()) << OptionalText(kPointedWord) << kPointedWord;
        QTest::newRow("custom missing falls back to the word")
            << SoundSource::custom << OptionalText() << OptionalText() << kWord;
    }
    void spokenTextOf() {
        QFETCH(SoundSource, source);
        QFETCH(OptionalText, soundPath);
        QFETCH(OptionalText, nikud);
        QFETCH(QString, expected);
        QCOMPARE(tovaka::spokenTextOf(tileWith(source, soundPath, nikud)), expected);
    }

    // Each of the 27 letters maps to a spoken form, and each final letter gets the form built on
    // its non-final letter, e.g. U+05DA gets one starting with U+05DB.
    void letterNames_data() {
        QTest::addColumn<QString>("letter");
        QTest::addColumn<QString>("expected");
        // Adds one row named by the letter's code point in four lowercase hex digits, such as
        // U+05d0.
        const auto row = [](char16_t letter, const char16_t* name) {
            const QString key(QChar{letter});
            QTest::newRow(qPrintable(QStringLiteral("U+%1").arg(uint(letter), 4, 16, QLatin1Char('0'))))
                << key << QString::fromUtf16(name);
        };
        row(u'\u05D0', u"\u05D0\u05B6");
        row(u'\u05D1', u"\u05D1\u05B6\u05BC");
        row(u'\u05D2', u"\u05D2\u05B6\u05BC");
        row(u'\u05D3', u"\u05D3\u05B6\u05BC");
        row(u'\u05D4', u"\u05D4\u05B6");
        row(u'\u05D5', u"\u05D5\u05B6");
        row(u'\u05D6', u"\u05D6\u05B6");
        row(u'\u05D7', u"\u05D7\u05B6");
        row(u'\u05D8', u"\u05D8\u05B6");
        row(u'\u05D9', u"\u05D9\u05B6");
        row(u'\u05DB', u"\u05DB\u05B6\u05BC");
        row(u'\u05DA', u"\u05DB\u05B6");
        row(u'\u05DC', u"\u05DC\u05B6");
        row(u'\u05DE', u"\u05DE\u05B6");
        row(u'\u05DD', u"\u05DE\u05B6");
        row(u'\u05E0', u"\u05E0\u05B6");
        row(u'\u05DF', u"\u05E0\u05B6");
        row(u'\u05E1', u"\u05E1\u05B6");
        row(u'\u05E2', u"\u05E2\u05B6");
        row(u'\u05E4', u"\u05E4\u05B6\u05BC");
        row(u'\u05E3', u"\u05E4\u05B6");
        row(u'\u05E6', u"\u05E6\u05B6");
        row(u'\u05E5', u"\u05E6\u05B6");
        row(u'\u05E7', u"\u05E7\u05B6");
        row(u'\u05E8', u"\u05E8\u05B6");
        row(u'\u05E9', u"\u05E9\u05B6\u05C1");
        row(u'\u05EA', u"\u05EA\u05B6\u05BC");
    }
    void letterNames() {
        QFETCH(QString, letter);
        QFETCH(QString, expected);
        QCOMPARE(speechFormOf(letter), expected);
        // Blanks, tabs and line breaks around a single letter are trimmed before the lookup, and
        // the returned form carries none of them.
        QCOMPARE(speechFormOf(QStringLiteral(" ") + letter + QStringLiteral("\t\n")), expected);
    }

    // Counts the units in U+0590 to U+05FF whose form differs from the input. Exactly 27 must
    // differ, so every other unit in the block passes through unchanged.
    void onlyTheTwentySevenLettersAreNamed() {
        int named = 0;
        for (char16_t unit = 0x0590; unit <= 0x05FF; ++unit) {
            const QString text(QChar{unit});
            if (speechFormOf(text) != text) ++named;
        }
        QCOMPARE(named, 27);
    }

    void otherTextsPassUnchanged_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("blanks") << QStringLiteral("  ");
        // A letter with a point is not a bare letter and gets no name.
        QTest::newRow("pointed letter") << QString::fromUtf16(u"\u05D1\u05BC");
        QTest::newRow("two letters") << QStringLiteral("אב");
        // Text that is not one letter comes back exactly as given, blanks included, so trimming
        // applies only when a letter is found.
        QTest::newRow("two letters with blanks stay untrimmed") << QStringLiteral(" אב ");
        QTest::newRow("Latin letter with blanks stays untrimmed") << QStringLiteral(" a ");
        QTest::newRow("Arabic letter") << QString::fromUtf16(u"\u0628");
        QTest::newRow("geresh") << QString::fromUtf16(u"\u05F3");
        QTest::newRow("emoji") << QString::fromUtf16(u"\U0001F600");
        QTest::newRow("word") << kWord;
    }
    void otherTextsPassUnchanged() {
        QFETCH(QString, text);
        QCOMPARE(speechFormOf(text), text);
    }
};

QTEST_APPLESS_MAIN(TestSpokenText)
#include "test_spoken_text.moc"
