#include "core/utils/text_normalization.h"

namespace tovaka {

namespace {

bool isHebrewMark(char16_t unit) { return unit >= 0x0591 && unit <= 0x05C7; }

bool isArabicRemoved(char16_t unit) { return (unit >= 0x064B && unit <= 0x0652) || unit == 0x0670 || unit == 0x0640; }

char16_t arabicFolded(char16_t unit) {
    switch (unit) {
        case 0x0623:  // alef with hamza above
        case 0x0625:  // alef with hamza below
        case 0x0622:  // alef with madda
        case 0x0671:  // alef wasla
            return 0x0627;
        case 0x0649:  // alef maqsura
            return 0x064A;
        default:
            return unit;
    }
}

}  // namespace

QString normalizeHebrew(const QString& text) {
    const QString trimmed = text.trimmed();
    QString result;
    result.reserve(trimmed.size());
    for (const QChar c : trimmed) {
        if (!isHebrewMark(c.unicode())) result.append(c);
    }
    return result.toLower();
}

QString normalizeArabic(const QString& text) {
    const QString trimmed = text.trimmed();
    QString result;
    result.reserve(trimmed.size());
    for (const QChar c : trimmed) {
        if (!isArabicRemoved(c.unicode())) result.append(QChar(arabicFolded(c.unicode())));
    }
    return result;
}

QString normalizeEnglish(const QString& text) {
    // simplified() trims and collapses every run of white space into one blank.
    return text.simplified().toLower();
}

}  // namespace tovaka
