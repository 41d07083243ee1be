/*
 * Builds the keys of the locked keyboard board. Each letter's column is its position in its
 * blank-separated string and its row is the string's index. That gives 8, 10 and 9 letters, then
 * the space key.
 */
#include "domain/data/hebrew_keyboard_layout.h"

#include <QStringList>

#include "domain/entities/stored_colors.h"

namespace tovaka {

QString HebrewKeyboardLayout::boardName() { return QStringLiteral("מקלדת עברית"); }

QString HebrewKeyboardLayout::spaceLabel() { return QStringLiteral("רווח"); }

std::vector<KeyboardKey> HebrewKeyboardLayout::keys() {
    // Letters from column 0, blank-separated.
    const QStringList letterRows{
        QStringLiteral("פ ם ן ו ט א ר ק"),
        QStringLiteral("ף ך ל ח י ע כ ג ד ש"),
        QStringLiteral("ץ ת צ מ נ ה ב ס ז"),
    };
    std::vector<KeyboardKey> keys;
    for (int row = 0; row < letterRows.size(); ++row) {
        // The split is on a single blank, so two blanks in a row would produce a key with an empty
        // label.
        const QStringList letters = letterRows[row].split(QLatin1Char(' '));
        for (int column = 0; column < letters.size(); ++column)
            keys.push_back(KeyboardKey{.label = letters[column], .column = column, .row = row});
    }
    // The space key spans columns 1 to 8 of row 3 and leaves columns 0 and 9 empty. Its own colour
    // and its 0.7 text scale replace the category colour and letterTextScale.
    keys.push_back(KeyboardKey{.label = spaceLabel(),
                               .column = 1,
                               .row = 3,
                               .columnSpan = 8,
                               .backgroundColor = QString(stored_colors::keyboardSpaceBar),
                               .textScale = 0.7});
    return keys;
}

}  // namespace tovaka
