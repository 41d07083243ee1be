/*
 * Classifies text by counting Hebrew, Arabic and Latin letters, then derives layout direction,
 * speech locale and board language from the counts. addToTally walks the UTF-16 units once;
 * tallyOf and scriptTallyOf wrap it for one text or many, and dominantScript picks a strict
 * winner. Texts without letters fall back to the neutral script, which is read from
 * NeutralTextLanguage at each call, so callers always get its latest setting.
 */
#include "core/utils/text_script.h"

#include "core/utils/neutral_text_language.h"

namespace tovaka {

namespace {

enum class LetterClass { none, hebrew, arabic, latin };

// The Hebrew range is the whole block, so points and cantillation marks count as Hebrew letters.
// Latin covers the ASCII letters and U+00C0 to U+024F, except the multiplication and division
// signs.
LetterClass letterClassOf(char32_t codePoint) {
    if (codePoint >= 0x0590 && codePoint <= 0x05FF) return LetterClass::hebrew;
    if ((codePoint >= 0x0600 && codePoint <= 0x06FF) || (codePoint >= 0x0750 && codePoint <= 0x077F) ||
        (codePoint >= 0xFB50 && codePoint <= 0xFDFF) || (codePoint >= 0xFE70 && codePoint <= 0xFEFF))
        return LetterClass::arabic;
    if ((codePoint >= 0x0041 && codePoint <= 0x005A) || (codePoint >= 0x0061 && codePoint <= 0x007A) ||
        (codePoint >= 0x00C0 && codePoint <= 0x024F && codePoint != 0x00D7 && codePoint != 0x00F7))
        return LetterClass::latin;
    return LetterClass::none;
}

// One pass over the UTF-16 units: called from the layout of every label.
void addToTally(LetterTally& tally, QStringView text) {
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = text[i].unicode();
        char32_t codePoint = unit;
        // A valid surrogate pair is read as one code point and both units are consumed; a lone
        // surrogate is classified on its own and counts nowhere.
        if (QChar::isHighSurrogate(unit) && i + 1 < size && QChar::isLowSurrogate(text[i + 1].unicode())) {
            codePoint = QChar::surrogateToUcs4(unit, text[i + 1].unicode());
            ++i;
        }
        switch (letterClassOf(codePoint)) {
            case LetterClass::hebrew:
                ++tally.hebrew;
                break;
            case LetterClass::arabic:
                ++tally.arabic;
                break;
            case LetterClass::latin:
                ++tally.latin;
                break;
            case LetterClass::none:
                break;
        }
    }
}

LetterTally tallyOf(QStringView text) {
    LetterTally tally;
    addToTally(tally, text);
    return tally;
}

bool hasLetters(const LetterTally& tally) { return tally.hebrew > 0 || tally.arabic > 0 || tally.latin > 0; }

// Needs a strict win over both other scripts: Hebrew 3 and Latin 3 gives latinOrOther.
TextScript dominantScript(const LetterTally& tally) {
    if (tally.hebrew > tally.arabic && tally.hebrew > tally.latin) return TextScript::hebrew;
    if (tally.arabic > tally.hebrew && tally.arabic > tally.latin) return TextScript::arabic;
    return TextScript::latinOrOther;
}

Qt::LayoutDirection directionOfScript(TextScript script) {
    return script == TextScript::latinOrOther ? Qt::LeftToRight : Qt::RightToLeft;
}

}  // namespace

LetterTally scriptTallyOf(const QStringList& texts) {
    LetterTally tally;
    for (const QString& text : texts) addToTally(tally, text);
    return tally;
}

TextScript detectScript(QStringView text) { return dominantScript(tallyOf(text)); }

TextScript displayScriptOf(QStringView text, const NeutralTextLanguage& neutral) {
    const LetterTally tally = tallyOf(text);
    return hasLetters(tally) ? dominantScript(tally) : neutral.neutralScript();
}

Qt::LayoutDirection scriptDirectionOf(QStringView text, const NeutralTextLanguage& neutral) {
    return directionOfScript(displayScriptOf(text, neutral));
}

// The text is trimmed first, so a text of blanks gives nothing rather than the neutral direction.
std::optional<Qt::LayoutDirection> inputDirectionOf(QStringView text, const NeutralTextLanguage& neutral) {
    if (text.trimmed().isEmpty()) return std::nullopt;
    return scriptDirectionOf(text, neutral);
}

QString ttsLocaleFor(QStringView text, const NeutralTextLanguage& neutral) {
    switch (displayScriptOf(text, neutral)) {
        case TextScript::hebrew:
            return QStringLiteral("he-IL");
        case TextScript::arabic:
            return QStringLiteral("ar-SA");
        case TextScript::latinOrOther:
            break;
    }
    return QStringLiteral("en-US");
}

// Letters from all words are pooled before comparing. Unlike dominantScript, a tie goes to Hebrew
// unless Arabic or Latin has a strict majority: Hebrew 2 and Latin 2 gives he.
AppLanguage boardLanguageOf(const QStringList& words, const NeutralTextLanguage& neutral) {
    const LetterTally tally = scriptTallyOf(words);
    if (hasLetters(tally)) {
        if (tally.arabic > tally.hebrew && tally.arabic > tally.latin) return AppLanguage::ar;
        if (tally.latin > tally.hebrew && tally.latin > tally.arabic) return AppLanguage::en;
        return AppLanguage::he;
    }
    switch (neutral.neutralScript()) {
        case TextScript::latinOrOther:
            return AppLanguage::en;
        case TextScript::arabic:
            return AppLanguage::ar;
        case TextScript::hebrew:
            break;
    }
    return AppLanguage::he;
}

// Hebrew and Arabic boards both read right to left.
Qt::LayoutDirection boardDirectionOf(const QStringList& words, const NeutralTextLanguage& neutral) {
    return boardLanguageOf(words, neutral) == AppLanguage::en ? Qt::LeftToRight : Qt::RightToLeft;
}

// Each word is tallied alone, and words after the deciding one are never looked at: for "123",
// "cat", "חתול", the word "cat" makes it left to right. A tie inside the deciding word gives right
// to left.
Qt::LayoutDirection sentenceDirectionOf(const QStringList& words, const NeutralTextLanguage& neutral) {
    for (const QString& word : words) {
        const LetterTally tally = tallyOf(word);
        if (!hasLetters(tally)) continue;
        return tally.latin > tally.hebrew && tally.latin > tally.arabic ? Qt::LeftToRight : Qt::RightToLeft;
    }
    return directionOfScript(neutral.neutralScript());
}

}  // namespace tovaka
