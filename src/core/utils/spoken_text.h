#pragma once

#include <QString>
#include <QStringView>
#include <optional>

namespace tovaka {

struct TileEntity;

// Whether a code point is a Hebrew vowel mark in the wide sense: U+0591 to U+05C7, which also takes in the
// cantillation marks, dagesh, the shin and sin dots and the punctuation inside that block (maqaf, paseq...).
bool isNikudMark(char32_t codePoint);

// The text without its vowel marks.
QString stripNikud(QStringView text);

// Whether a pointed text is a pointed form of the word: without its marks it equals the word, both sides trimmed
// and with inner white space collapsed. The word side keeps its marks, so a pointed word never matches. False
// for a missing or empty pointed text.
bool nikudBelongsTo(const std::optional<QString>& nikud, QStringView word);

// The pointed text when it belongs to the plain one, else the plain text.
QString vocalizedOrPlain(const std::optional<QString>& nikud, const QString& plain);

// What a tile speaks through speech synthesis: its custom text (for a custom sound with a non-empty text) or its
// word, replaced by the tile's vowel-pointed text when that belongs to it. A recorded tile yields its word too:
// playing the recording is up to the player.
QString spokenTextOf(const TileEntity& tile);

// The text to hand to the speech engine. Engines read an unpointed lone Hebrew letter badly, so a text that is one
// Hebrew letter once trimmed becomes the letter's pointed name; any other text passes unchanged, untrimmed.
QString speechFormOf(const QString& text);

}  // namespace tovaka
