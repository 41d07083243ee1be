#pragma once

#include <QFont>
#include <QList>
#include <QRawFont>
#include <QString>
#include <QTextLayout>
#include <memory>

class QPaintDevice;

namespace tovaka {

class AssetBundle;

// The label fonts of a printed board, read from the built-in assets and registered with the application for
// as long as this object lives: the text font (bold when it loads, else regular) and the Arabic font for the
// characters the text font lacks.
class BoardPdfFonts {
public:
    static QString boldTextKey() { return QStringLiteral("assets/fonts/Heebo-Bold.ttf"); }
    static QString regularTextKey() { return QStringLiteral("assets/fonts/Heebo-Regular.ttf"); }
    static QString arabicKey() { return QStringLiteral("assets/fonts/NotoSansArabic-Regular.ttf"); }

    // Throws BoardPdfException when the regular text font or the Arabic font cannot be read or registered; a
    // missing bold font is replaced by the regular one.
    static std::unique_ptr<BoardPdfFonts> load(const AssetBundle& assets);

    ~BoardPdfFonts();
    BoardPdfFonts(const BoardPdfFonts&) = delete;
    BoardPdfFonts& operator=(const BoardPdfFonts&) = delete;

    bool boldText() const { return boldText_; }
    QString textFamily() const { return textFamily_; }
    QString arabicFamily() const { return arabicFamily_; }

    // The fonts at `size` units of a painter on `device` (its own scaling comes on top), so text measures the
    // same on a 72-dpi PDF page and on a printer.
    QFont textFont(qreal size, const QPaintDevice* device) const;
    QFont arabicFont(qreal size, const QPaintDevice* device) const;

    // The parts of `text` that the Arabic font draws: characters the text font lacks and the Arabic font has,
    // with the marks and joiners that follow them.
    QList<QTextLayout::FormatRange> fallbackRanges(const QString& text, qreal size, const QPaintDevice* device) const;

private:
    BoardPdfFonts() = default;

    QList<int> registered_;
    bool boldText_ = false;
    QString textFamily_;
    QString arabicFamily_;
    QRawFont textRaw_;
    QRawFont arabicRaw_;
};

}  // namespace tovaka
