#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <Qt>
#include <optional>

#include "domain/entities/enums.h"

namespace tovaka {

class NeutralTextLanguage;

// The writing system that dominates a text. Nothing stores a language or a direction with a text: layout,
// board language and speech locale are always derived from the letters through the functions below.
enum class TextScript { hebrew, arabic, latinOrOther };

// Gives the text form "TextScript.hebrew" through enumDebugText. Never stored.
template <>
struct EnumNames<TextScript> {
    static constexpr std::string_view typeName = "TextScript";
    static constexpr std::array<std::string_view, 3> values{"hebrew", "arabic", "latinOrOther"};
};

// Letters of each script counted over one or more texts. Digits, punctuation, blanks, emoji and other scripts
// count nowhere.
struct LetterTally {
    int arabic = 0;
    int hebrew = 0;
    int latin = 0;

    friend bool operator==(const LetterTally&, const LetterTally&) = default;
};

// The letters of all texts together.
LetterTally scriptTallyOf(const QStringList& texts);

// The script with strictly more letters than each other script; latinOrOther on any tie and for a text without
// letters.
TextScript detectScript(QStringView text);

// The script used for layout and speech: detectScript, or the neutral script when the text has no letters.
TextScript displayScriptOf(QStringView text, const NeutralTextLanguage& neutral);

// Left to right for latinOrOther, right to left for Hebrew and Arabic, by the display script.
Qt::LayoutDirection scriptDirectionOf(QStringView text, const NeutralTextLanguage& neutral);

// For what the user is typing: nothing (keep the widget's default) while the text is blank, else
// scriptDirectionOf.
std::optional<Qt::LayoutDirection> inputDirectionOf(QStringView text, const NeutralTextLanguage& neutral);

// "he-IL", "ar-SA" or "en-US" by the display script.
QString ttsLocaleFor(QStringView text, const NeutralTextLanguage& neutral);

// The language of a board from all its words together. Arabic or English only with a strict majority of letters,
// so ties give Hebrew; words without letters leave it to the neutral script.
AppLanguage boardLanguageOf(const QStringList& words, const NeutralTextLanguage& neutral);

// Direction of a board's grid: left to right only for an English board.
Qt::LayoutDirection boardDirectionOf(const QStringList& words, const NeutralTextLanguage& neutral);

// Direction of the reading line: the first word with letters decides (left to right only when its Latin letters
// outnumber both others); without any, the neutral script does.
Qt::LayoutDirection sentenceDirectionOf(const QStringList& words, const NeutralTextLanguage& neutral);

}  // namespace tovaka
