/*
 * Draws one reading-line word as a chip cached in a pixmap. setContent decides from the tile and
 * the line's mode whether a picture and a word show, picks the font and the picture side, keeps or
 * replaces the picture view through updatePicture, and then lays out the picture and word
 * rectangles at scale 1 in computeNaturalSize. The row then calls place with a scale. paintEvent
 * renders paintChip into drawing_ once for each content, selection, scale and device pixel ratio,
 * and otherwise only blits it, so each change to what is drawn clears drawing_. holdReady turns a
 * chip into a blank, shown placeholder whose picture view the next setContent can reuse.
 */
#include "presentation/widgets/reading_line_chip.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextOption>
#include <algorithm>
#include <cmath>

#include "core/theme/app_palette.h"
#include "core/theme/app_theme.h"
#include "core/utils/text_script.h"
#include "presentation/widgets/reading_line_style.h"
#include "presentation/widgets/tile_image.h"
#include "presentation/widgets/tile_play_trigger.h"

namespace tovaka {

using reading_line_style::chipGreen;
using reading_line_style::darkInk;

namespace {

constexpr double chipRadius = 12;
constexpr double chipPadPicture = 12;
constexpr double chipPadWord = 16;
constexpr double chipPadVertical = 4;
constexpr double chipWordGap = 2;

// A tile with an empty image path shows a picture only when its source is arasaac. Otherwise the
// tile's own display mode, when set, wins over the line's mode, so a wordOnly tile on a picture
// line draws no picture.
bool showsPicture(const TileEntity& tile, ReadingLineDisplayMode lineMode) {
    if (tile.imagePath.isEmpty() && tile.imageSource != ImageSource::arasaac) return false;
    if (tile.displayMode) return *tile.displayMode != TileDisplayMode::wordOnly;
    return lineMode != ReadingLineDisplayMode::wordOnly;
}

// A chip without a picture always shows its word, so it is never empty. With a picture,
// pictureOnly hides the word, taken from the tile's mode first and otherwise from the line's mode.
bool showsWord(const TileEntity& tile, ReadingLineDisplayMode lineMode, bool picture) {
    if (!picture) return true;
    if (tile.displayMode) return *tile.displayMode != TileDisplayMode::pictureOnly;
    return lineMode != ReadingLineDisplayMode::pictureOnly;
}

}  // namespace

ReadingLineChip::ReadingLineChip(const NeutralTextLanguage& neutral, const ReadingLine::PictureFactory& pictures,
                                 QWidget* parent)
    : QWidget(parent), neutral_(neutral), pictures_(pictures), replay_(new TilePlayTrigger(this)) {
    setObjectName(QStringLiteral("readingLineChip"));
    // The row handles pointers, so a drag across chips scrolls instead of tapping.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ReadingLineChip::setSelected(bool selected) {
    if (selected == selected_) return;
    selected_ = selected;
    setProperty("selected", selected);
    drawing_ = QPixmap();
    update();
}

bool ReadingLineChip::setContent(const std::shared_ptr<const TileEntity>& tile, const ChipOptions& options) {
    // Tiles are compared by pointer, not by contents. Returning false tells the caller that the
    // natural size is unchanged.
    if (tile == tile_ && options == options_) return false;
    // Kept for updatePicture: a null previous marks a held-ready chip taking its first word, and a
    // non-null one lets it compare the old and new pictures.
    const std::shared_ptr<const TileEntity> previous = tile_;
    tile_ = tile;
    options_ = options;
    drawing_ = QPixmap();
    update();
    const TileEntity& t = *tile_;
    wantsPicture_ = showsPicture(t, options.lineMode);
    showsWord_ = showsWord(t, options.lineMode, wantsPicture_);
    const bool pictureOnly = wantsPicture_ && !showsWord_;
    const ReadingLine::Metrics metrics = ReadingLine::Metrics::of(options.phone);
    pictureSide_ = pictureOnly ? metrics.chipPictureOnly : metrics.chipPicture;
    word_ = t.wordHebrew;
    wordDirection_ = scriptDirectionOf(word_, neutral_);
    font_ = AppTheme::font(wantsPicture_ ? TextRole::bodySmall : TextRole::bodyLarge);
    font_.setWeight(QFont::Medium);
    if (!wantsPicture_) {
        // Word-only chips get enlarged text: the bodyLarge size times 2 for words of at most two
        // characters, else times 1.5. With a 16 px bodyLarge, a one-letter word gets 32 px and a
        // longer word gets 24 px.
        const double factor = word_.size() <= 2 ? 2.0 : 1.5;
        font_.setPixelSize(static_cast<int>(std::lround(AppTheme::pixelSize(TextRole::bodyLarge) * factor)));
    }
    setAccessibleName(word_);
    setProperty("wordPixelSize", font_.pixelSize());
    updatePicture(previous);
    computeNaturalSize();
    // A chip held ready was shown before it had a word.
    if (isVisible()) playOnceShown();
    return true;
}

void ReadingLineChip::holdReady(const std::shared_ptr<const TileEntity>& like, const ChipOptions& options) {
    setObjectName(QStringLiteral("readingLineChipHeldReady"));
    setIndex(-1);
    if (like) setContent(like, options);
    // After setContent with `like`, a picture view that is not a TileImage, or that is an animated
    // or web-image TileImage, is deleted. Only a static TileImage stays for reuse.
    const auto* image = qobject_cast<const TileImage*>(picture_);
    if (picture_ &&
        (!image || image->kind() == TileImage::Kind::animated || image->kind() == TileImage::Kind::webImage)) {
        delete picture_;
        picture_ = nullptr;
    }
    // With no tile, the show() below reaches playOnceShown without playing and leaves shownOnce_
    // false, so the picture plays once a real word arrives.
    tile_.reset();
    word_.clear();
    setAccessibleName(QString());
    // A zero box keeps the shown chip invisible in the row until place gives it a size.
    setGeometry(0, 0, 0, 0);
    show();
}

void ReadingLineChip::place(const QPointF& topLeft, double scale) {
    // The size is scaled and then rounded to whole pixels by toRect. The picture child is scaled
    // from its unscaled rectangle in the same way.
    const QRect box = QRectF(topLeft, natural_ * scale).toRect();
    if (picture_) {
        const QRectF p(pictureRect_.topLeft() * scale, pictureRect_.size() * scale);
        picture_->setGeometry(p.toRect());
    }
    // Moving repaints by itself; only a new scale changes what the chip draws.
    if (scale != scale_ || box.size() != size()) {
        drawing_ = QPixmap();
        update();
    }
    scale_ = scale;
    setGeometry(box);
}

void ReadingLineChip::paintEvent(QPaintEvent*) {
    const qreal dpr = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * dpr).toSize();
    // The cache is rebuilt when it was cleared, when the widget's pixel size changed, or when the
    // device pixel ratio changed, for example when the window moves to another screen.
    if (drawing_.isNull() || drawing_.size() != pixels || drawing_.devicePixelRatio() != dpr) {
        drawing_ = QPixmap(pixels);
        drawing_.setDevicePixelRatio(dpr);
        drawing_.fill(Qt::transparent);
        QPainter cache(&drawing_);
        paintChip(cache);
    }
    QPainter(this).drawPixmap(QPointF(0, 0), drawing_);
}

void ReadingLineChip::paintChip(QPainter& painter) const {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Everything below is drawn in natural coordinates, and this scale maps it onto the placed
    // size.
    painter.scale(scale_, scale_);
    const QRectF box(QPointF(0, 0), natural_);
    // A selected chip has a thicker, opaque border. An unselected border is translucent (alpha 150
    // in the dark theme, 128 otherwise). The rectangle is inset by half the pen so the stroke
    // stays inside the widget.
    const double borderWidth = selected_ ? 2.0 : 1.5;
    QColor border = QColor::fromRgba(options_.darkTheme ? darkInk : chipGreen);
    if (!selected_) border.setAlpha(options_.darkTheme ? 150 : 128);
    const double half = borderWidth / 2;
    painter.setPen(QPen(border, borderWidth));
    // The card fill comes from the light palette in both themes.
    painter.setBrush(AppPalette::light().card);
    painter.drawRoundedRect(box.adjusted(half, half, -half, -half), chipRadius - half, chipRadius - half);

    // The picture is a child widget, so it is not painted here.
    if (!showsWord_) return;
    painter.setFont(font_);
    painter.setPen(options_.darkTheme ? QColor::fromRgba(darkInk) : AppPalette::light().textPrimary);
    QTextOption option(Qt::AlignCenter);
    option.setTextDirection(wordDirection_);
    option.setWrapMode(QTextOption::NoWrap);
    painter.drawText(wordRect_, word_, option);
}

void ReadingLineChip::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    playOnceShown();
}

void ReadingLineChip::playOnceShown() {
    // Plays at most once in a chip's life, and only once it has a tile.
    if (shownOnce_ || !tile_) return;
    shownOnce_ = true;
    // After the picture is on screen, so it sees the change.
    QMetaObject::invokeMethod(replay_, &TilePlayTrigger::fire, Qt::QueuedConnection);
}

void ReadingLineChip::updatePicture(const std::shared_ptr<const TileEntity>& previous) {
    // Without a picture to show or a factory, any old view is dropped.
    if (!wantsPicture_ || !pictures_) {
        delete picture_;
        picture_ = nullptr;
        return;
    }
    if (picture_) {
        if (auto* image = qobject_cast<TileImage*>(picture_)) {
            // On a real content change a TileImage follows the new tile through setTile. A null
            // previous means a held-ready chip, and then reuseFor decides.
            if (previous) {
                image->setTile(*tile_);
                return;
            }
            // A chip held ready shows its first word as a new view would, not the word it was made with.
            if (image->reuseFor(*tile_)) return;
        } else if (previous && samePicture(*previous, *tile_)) {
            return;
        }
        delete picture_;
        picture_ = nullptr;
    }
    // The factory may return null, and then hasPicture reports false.
    picture_ = pictures_(*tile_, *replay_, this);
    if (picture_) {
        picture_->setAttribute(Qt::WA_TransparentForMouseEvents);
        picture_->show();
    }
}

// The word is not compared, so editing only a tile's word keeps its picture view.
bool ReadingLineChip::samePicture(const TileEntity& a, const TileEntity& b) {
    return a.imageSource == b.imageSource && a.imagePath == b.imagePath && a.arasaacId == b.arasaacId &&
           a.tovakaId == b.tovakaId && a.conceptId == b.conceptId && a.wordCategory == b.wordCategory &&
           a.animationLineMode == b.animationLineMode && a.animationShowBackground == b.animationShowBackground;
}

// With a 60 px picture side, an 80×20 word and the 12 px picture padding, the content is 80 wide
// and 60+2+20=82 tall. That gives a natural size of 104×90, with the picture at x 12+(80−60)/2=22.
// Word-only chips use 16 px side padding.
void ReadingLineChip::computeNaturalSize() {
    const QFontMetricsF metrics(font_);
    const double textWidth = showsWord_ ? std::ceil(metrics.horizontalAdvance(word_)) : 0;
    const double textHeight = showsWord_ ? std::ceil(metrics.height()) : 0;
    const double pad = wantsPicture_ ? chipPadPicture : chipPadWord;
    double contentWidth = textWidth;
    double contentHeight = textHeight;
    if (wantsPicture_) {
        contentWidth = std::max(pictureSide_, textWidth);
        contentHeight = pictureSide_ + (showsWord_ ? chipWordGap + textHeight : 0);
    }
    natural_ = QSizeF(contentWidth + 2 * pad, contentHeight + 2 * chipPadVertical);
    const double left = pad;
    double y = chipPadVertical;
    if (wantsPicture_) {
        pictureRect_ = QRectF(left + (contentWidth - pictureSide_) / 2, y, pictureSide_, pictureSide_);
        y += pictureSide_ + chipWordGap;
    } else {
        pictureRect_ = {};
    }
    wordRect_ = QRectF(left, y, contentWidth, textHeight);
}

}  // namespace tovaka
