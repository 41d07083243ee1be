#pragma once

#include <QString>
#include <QStringList>

namespace tovaka {

// The families the screens name. The font files call two of them differently ("Noto Sans Arabic",
// "Suez One"), so both spellings are made to resolve.
struct BundledFontFamilies {
    static QString text() { return QStringLiteral("Heebo"); }
    static QString arabicFallback() { return QStringLiteral("NotoSansArabic"); }
    static QString brandLatinHebrew() { return QStringLiteral("SuezOne"); }
    static QString brandArabic() { return QStringLiteral("Lalezar"); }
    static QStringList all() { return {text(), arabicFallback(), brandLatinHebrew(), brandArabic()}; }
};

// Registers every font file of `fontsFolder` with the application and the substitutions for the names above.
// Returns the families that could not be loaded (empty when all are there).
QStringList loadBundledFonts(const QString& fontsFolder);

}  // namespace tovaka
