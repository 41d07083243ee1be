/*
 * Registers every .ttf and .otf file in the folder with Qt's font database and collects the family
 * names the files declare. It then maps the two screen spellings to the files' own names through
 * substitutions. A screen family counts as loaded when its file spelling is among the collected
 * names, so the result holds screen names. An absent or empty folder loads nothing, and all four
 * come back.
 */
#include "core/fonts/bundled_fonts.h"

#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QSet>

namespace tovaka {

QStringList loadBundledFonts(const QString& fontsFolder) {
    QSet<QString> loaded;
    const QDir dir(fontsFolder);
    const QStringList files = dir.entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files);
    for (const QString& file : files) {
        const int id = QFontDatabase::addApplicationFont(dir.filePath(file));
        // A file Qt cannot read is skipped, and its family then shows up as missing.
        if (id < 0) continue;
        for (const QString& family : QFontDatabase::applicationFontFamilies(id)) loaded.insert(family);
    }
    QFont::insertSubstitution(BundledFontFamilies::arabicFallback(), QStringLiteral("Noto Sans Arabic"));
    QFont::insertSubstitution(BundledFontFamilies::brandLatinHebrew(), QStringLiteral("Suez One"));

    const QHash<QString, QString> fileFamily = {
        {BundledFontFamilies::text(), QStringLiteral("Heebo")},
        {BundledFontFamilies::arabicFallback(), QStringLiteral("Noto Sans Arabic")},
        {BundledFontFamilies::brandLatinHebrew(), QStringLiteral("Suez One")},
        {BundledFontFamilies::brandArabic(), QStringLiteral("Lalezar")},
    };
    QStringList missing;
    for (const QString& family : BundledFontFamilies::all()) {
        if (!loaded.contains(fileFamily.value(family))) missing.append(family);
    }
    return missing;
}

}  // namespace tovaka
