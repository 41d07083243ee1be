/*
 * Loads the label fonts of a printed board from the asset bundle and registers them with
 * QFontDatabase. The ids are kept so that the destructor unregisters them. `load` needs the
 * regular text font and the Arabic font, while bold is optional and preferred for the text when
 * present. Raw copies of the same font bytes answer which characters each file covers. `textFont`
 * and `arabicFont` build fonts sized in device units. `fallbackRanges` scans a label by code point
 * and marks the runs the Arabic font must draw.
 */
#include "data/services/board_pdf_fonts.h"

#include <QFontDatabase>
#include <QPaintDevice>
#include <QTextCharFormat>

#include "data/services/board_pdf_exception.h"
#include "platform/asset_bundle.h"

namespace tovaka {

namespace {

struct LoadedFont {
    int id = -1;
    QString family;
    QByteArray bytes;
};

// Returns none when the bytes are missing or empty, when Qt rejects them, or when they name no
// family. In the last case the font is unregistered again, so no id leaks.
std::optional<LoadedFont> registerAsset(const AssetBundle& assets, const QString& key) {
    const std::optional<QByteArray> bytes = assets.readBytes(key);
    if (!bytes || bytes->isEmpty()) return std::nullopt;
    const int id = QFontDatabase::addApplicationFontFromData(*bytes);
    if (id < 0) return std::nullopt;
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
        QFontDatabase::removeApplicationFont(id);
        return std::nullopt;
    }
    return LoadedFont{id, families.first(), *bytes};
}

// Point size that gives `size` device units: painters count in device units, fonts in points.
qreal pointSizeFor(qreal size, const QPaintDevice* device) {
    // Example: size 12 on a 300-dpi device gives 12 × 72 / 300 = 2.88 pt; on a 72-dpi PDF it stays
    // 12 pt. A null device or a non-positive dpi counts as 72.
    const int dpi = device ? device->logicalDpiY() : 72;
    return size * 72.0 / (dpi > 0 ? dpi : 72);
}

// Characters that stay in the run of the Arabic character before them: ZWNJ, ZWJ, tatweel and
// combining marks of any kind.
bool joinsPrevious(char32_t ucs4) {
    if (ucs4 == 0x200C || ucs4 == 0x200D || ucs4 == 0x0640) return true;  // ZWNJ, ZWJ, tatweel
    const QChar::Category category = QChar::category(ucs4);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
           category == QChar::Mark_Enclosing;
}

}  // namespace

std::unique_ptr<BoardPdfFonts> BoardPdfFonts::load(const AssetBundle& assets) {
    // Built with new because the constructor is private. If a later throw escapes, the
    // unique_ptr's destructor unregisters the fonts registered so far.
    std::unique_ptr<BoardPdfFonts> fonts(new BoardPdfFonts());
    const std::optional<LoadedFont> regular = registerAsset(assets, regularTextKey());
    if (!regular) {
        throw BoardPdfException(
            BoardPdfException::Reason::missingTextFont,
            QStringLiteral("PDF export: the text font %1 could not be loaded").arg(regularTextKey()));
    }
    fonts->registered_.append(regular->id);
    const std::optional<LoadedFont> bold = registerAsset(assets, boldTextKey());
    if (bold) fonts->registered_.append(bold->id);
    const std::optional<LoadedFont> arabic = registerAsset(assets, arabicKey());
    if (!arabic) {
        throw BoardPdfException(BoardPdfException::Reason::missingArabicFont,
                                QStringLiteral("PDF export: the Arabic font %1 could not be loaded").arg(arabicKey()));
    }
    fonts->registered_.append(arabic->id);

    // Coverage and family come from the bold file when it loaded, so the font that draws the text
    // is the one whose coverage is checked.
    const LoadedFont& text = bold ? *bold : *regular;
    fonts->boldText_ = bold.has_value();
    fonts->textFamily_ = text.family;
    fonts->arabicFamily_ = arabic->family;
    // Coverage is asked of the very files, not of whatever the font database would merge in.
    fonts->textRaw_.loadFromData(text.bytes, 12, QFont::PreferDefaultHinting);
    fonts->arabicRaw_.loadFromData(arabic->bytes, 12, QFont::PreferDefaultHinting);
    return fonts;
}

BoardPdfFonts::~BoardPdfFonts() {
    for (const int id : registered_) QFontDatabase::removeApplicationFont(id);
}

QFont BoardPdfFonts::textFont(qreal size, const QPaintDevice* device) const {
    QFont font(textFamily_);
    font.setPointSizeF(pointSizeFor(size, device));
    font.setWeight(boldText_ ? QFont::Bold : QFont::Normal);
    font.setStyle(QFont::StyleNormal);
    return font;
}

QFont BoardPdfFonts::arabicFont(qreal size, const QPaintDevice* device) const {
    QFont font(arabicFamily_);
    font.setPointSizeF(pointSizeFor(size, device));
    font.setWeight(QFont::Normal);
    font.setStyle(QFont::StyleNormal);
    return font;
}

QList<QTextLayout::FormatRange> BoardPdfFonts::fallbackRanges(const QString& text, qreal size,
                                                              const QPaintDevice* device) const {
    QList<QTextLayout::FormatRange> ranges;
    QTextCharFormat format;
    format.setFont(arabicFont(size, device), QTextCharFormat::FontPropertiesAll);
    bool previousArabic = false;
    for (qsizetype index = 0; index < text.size();) {
        const qsizetype start = index;
        // A valid surrogate pair is read as one code point and covers two UTF-16 units; a lone
        // surrogate is checked as itself.
        char32_t ucs4 = text[index].unicode();
        if (QChar::isHighSurrogate(ucs4) && index + 1 < text.size() && text[index + 1].isLowSurrogate()) {
            ucs4 = QChar::surrogateToUcs4(text[index], text[index + 1]);
            ++index;
        }
        ++index;
        const bool arabicHas = arabicRaw_.supportsCharacter(ucs4);
        // A character goes to the Arabic font when that font has it and the text font lacks it. It
        // also goes there when it is a mark or joiner right after an Arabic-drawn character, even
        // if the text font has it, so a letter and its marks stay in one font. A Hebrew letter the
        // text font has stays out.
        const bool arabic = arabicHas && ((previousArabic && joinsPrevious(ucs4)) || !textRaw_.supportsCharacter(ucs4));
        if (arabic) {
            const int length = int(index - start);
            // Adjacent characters extend the last range, so a run of three Arabic letters becomes
            // one range of length 3 in UTF-16 units.
            if (!ranges.isEmpty() && ranges.last().start + ranges.last().length == start) {
                ranges.last().length += length;
            } else {
                ranges.append(QTextLayout::FormatRange{int(start), length, format});
            }
        }
        previousArabic = arabic;
    }
    return ranges;
}

}  // namespace tovaka
