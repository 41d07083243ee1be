/*
 * Works out the text a tile speaks and the form handed to the speech engine. stripNikud and
 * nikudBelongsTo decide whether a tile's pointed text matches its plain word. vocalizedOrPlain and
 * spokenTextOf use the pointed text only on a match. speechFormOf swaps a lone Hebrew letter for
 * its pointed name from kLetterNames.
 */
#include "core/utils/spoken_text.h"

#include <array>

#include "domain/entities/tile_entity.h"

namespace tovaka {

namespace {

// One table row: a letter as a single UTF-16 unit and its pointed name as a null-terminated UTF-16
// string.
struct LetterName {
    char16_t letter;
    const char16_t* name;
};

// Each letter with segol as a pronounceable name; final forms name the regular letter without dagesh.
constexpr std::array<LetterName, 27> kLetterNames{{
    {u'\u05D0', u"\u05D0\u05B6"},       {u'\u05D1', u"\u05D1\u05B6\u05BC"}, {u'\u05D2', u"\u05D2\u05B6\u05BC"},
    {u'\u05D3', u"\u05D3\u05B6\u05BC"}, {u'\u05D4', u"\u05D4\u05B6"},       {u'\u05D5', u"\u05D5\u05B6"},
    {u'\u05D6', u"\u05D6\u05B6"},       {u'\u05D7', u"\u05D7\u05B6"},       {u'\u05D8', u"\u05D8\u05B6"},
    {u'\u05D9', u"\u05D9\u05B6"},       {u'\u05DB', u"\u05DB\u05B6\u05BC"}, {u'\u05DA', u"\u05DB\u05B6"},
    {u'\u05DC', u"\u05DC\u05B6"},       {u'\u05DE', u"\u05DE\u05B6"},       {u'\u05DD', u"\u05DE\u05B6"},
    {u'\u05E0', u"\u05E0\u05B6"},       {u'\u05DF', u"\u05E0\u05B6"},       {u'\u05E1', u"\u05E1\u05B6"},
    {u'\u05E2', u"\u05E2\u05B6"},       {u'\u05E4', u"\u05E4\u05B6\u05BC"}, {u'\u05E3', u"\u05E4\u05B6"},
    {u'\u05E6', u"\u05E6\u05B6"},       {u'\u05E5', u"\u05E6\u05B6"},       {u'\u05E7', u"\u05E7\u05B6"},
    {u'\u05E8', u"\u05E8\u05B6"},       {u'\u05E9', u"\u05E9\u05B6\u05C1"}, {u'\u05EA', u"\u05EA\u05B6\u05BC"},
}};

QString normalized(QStringView text) {
    // Trims both ends and turns each inner run of white space into one blank.
    return text.toString().simplified();
}

}  // namespace

bool isNikudMark(char32_t codePoint) { return codePoint >= 0x0591 && codePoint <= 0x05C7; }

// Works per UTF-16 unit; surrogate units lie outside the mark range and are kept.
QString stripNikud(QStringView text) {
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (!isNikudMark(c.unicode())) result.append(c);
    }
    return result;
}

// Both sides are normalized, but only the pointed side is stripped, so a pointed text with an
// extra blank still matches the plain word.
bool nikudBelongsTo(const std::optional<QString>& nikud, QStringView word) {
    if (!nikud || nikud->isEmpty()) return false;
    return normalized(stripNikud(*nikud)) == normalized(word);
}

QString vocalizedOrPlain(const std::optional<QString>& nikud, const QString& plain) {
    return nikudBelongsTo(nikud, plain) ? *nikud : plain;
}

QString spokenTextOf(const TileEntity& tile) {
    // For a custom sound, the soundPath field supplies the spoken text; when it is missing or
    // empty, the word is used.
    const bool hasCustomText = tile.soundSource == SoundSource::custom && tile.soundPath && !tile.soundPath->isEmpty();
    const QString& base = hasCustomText ? *tile.soundPath : tile.wordHebrew;
    return vocalizedOrPlain(tile.nikudText, base);
}

QString speechFormOf(const QString& text) {
    const QString trimmed = text.trimmed();
    // A lone letter is one UTF-16 unit; anything longer, a surrogate pair included, is no table key.
    if (trimmed.size() != 1) return text;
    const char16_t unit = trimmed.at(0).unicode();
    // Final letters have their own rows. A single non-Hebrew unit finds no row, and the text comes
    // back untrimmed.
    for (const LetterName& entry : kLetterNames) {
        if (entry.letter == unit) return QString::fromUtf16(entry.name);
    }
    return text;
}

}  // namespace tovaka
