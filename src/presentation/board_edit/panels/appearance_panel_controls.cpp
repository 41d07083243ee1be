/*
 * Paints the appearance panel's small controls by hand: a pill-shaped choice chip with a check or
 * folder glyph, a square colour swatch filled with a plain colour, a diagonal gradient or the
 * theme surface, and a row of minus, value, plus and reset buttons. Chips and swatches keep only a
 * marked flag that the panel sets; setMarked repaints them, and for chips it also changes the font
 * weight. Every colour is looked up from the widget's palette at paint time, so a theme change
 * shows on the next repaint. The step row forwards each click to the action it was built with and
 * shows whatever label and enabled states it is given.
 */
#include "presentation/board_edit/panels/appearance_panel_controls.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QToolButton>

#include "core/theme/app_palette.h"
#include "core/theme/app_palette_context.h"
#include "core/theme/app_theme.h"
#include "core/theme/color_math.h"
#include "core/theme/tile_palette_colors.h"

namespace tovaka {

namespace {

// Chip metrics in pixels: with a text 50 px wide, sizeHint gives 14*2 + 16 + 6 + 50 = 100 by 36.
constexpr int kChipHeight = 36;
constexpr int kChipPadding = 14;
constexpr int kGlyph = 16;
constexpr int kGlyphGap = 6;

// A check mark inside `box`, drawn as two strokes.
void drawCheck(QPainter& p, const QRectF& box, const QColor& color, qreal width) {
    // The points are fractions of the box, so the mark scales with any box. For a 16 px box the
    // stroke starts 2.88 px in and 8.32 px down.
    QPainterPath path;
    path.moveTo(box.left() + box.width() * 0.18, box.top() + box.height() * 0.52);
    path.lineTo(box.left() + box.width() * 0.42, box.top() + box.height() * 0.76);
    path.lineTo(box.left() + box.width() * 0.84, box.top() + box.height() * 0.28);
    p.save();
    p.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.restore();
}

// A folder outline inside `box`: the tab on the start side, as the folder tiles draw it.
void drawFolder(QPainter& p, const QRectF& box, const QColor& color, bool rtl) {
    // The body spans 28% to 90% of the height and the tab spans 12% to 42%, so the two overlap.
    // simplified() merges them into one outline, so the seam between them is not stroked.
    const QRectF body(box.left(), box.top() + box.height() * 0.28, box.width(), box.height() * 0.62);
    const qreal tabWidth = box.width() * 0.42;
    // The tab is 42% of the width. In right-to-left layouts its left edge is right minus that
    // width, so it sits at the start side.
    const QRectF tab(rtl ? box.right() - tabWidth : box.left(), box.top() + box.height() * 0.12, tabWidth,
                     box.height() * 0.3);
    QPainterPath path;
    path.addRoundedRect(tab, 1.5, 1.5);
    path.addRoundedRect(body, 2, 2);
    p.save();
    p.setPen(QPen(color, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path.simplified());
    p.restore();
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// ChoiceChip

ChoiceChip::ChoiceChip(Glyph glyph, QWidget* parent) : QAbstractButton(parent), glyph_(glyph) {
    setCursor(Qt::PointingHandCursor);
    // StrongFocus lets both Tab and a click reach the chip. paintEvent draws the dotted ring that
    // shows this focus.
    setFocusPolicy(Qt::StrongFocus);
    setFont(AppTheme::font(TextRole::bodyMedium));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ChoiceChip::setMarked(bool marked) {
    // An unchanged flag returns early, which skips the font reset, the relayout and the repaint.
    if (marked_ == marked) return;
    marked_ = marked;
    QFont f = font();
    // Unmarking goes back to the theme's weight for bodyMedium rather than to a fixed normal
    // weight.
    f.setWeight(marked ? QFont::DemiBold : AppTheme::weight(TextRole::bodyMedium));
    setFont(f);
    updateGeometry();
    update();
}

// Folder chips always show their glyph; check chips show it only while marked.
bool ChoiceChip::showsGlyph() const { return glyph_ == Glyph::folder || marked_; }

QSize ChoiceChip::sizeHint() const {
    QFont bold = font();
    bold.setWeight(QFont::DemiBold);
    // Sized for the marked look, so marking a chip never moves its neighbours.
    const int textWidth = QFontMetrics(bold).horizontalAdvance(text());
    return {kChipPadding * 2 + kGlyph + kGlyphGap + textWidth, kChipHeight};
}

// Fonts can also change from outside, for example through the parent's font, so any FontChange
// makes the layout ask for sizeHint again.
void ChoiceChip::changeEvent(QEvent* event) {
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::FontChange) updateGeometry();
}

void ChoiceChip::paintEvent(QPaintEvent*) {
    const AppPalette& colors = AppPaletteContext::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal border = marked_ ? 2.0 : 1.0;
    // The box is inset by half the pen width so the whole stroke stays inside the widget. A marked
    // chip uses a 2 px border.
    const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    QColor fill = marked_ ? colors.primary : colors.surface;
    // An alpha of 40 out of 255 leaves only a light tint of the primary colour behind the text.
    if (marked_) fill.setAlpha(40);
    // The pressed fill replaces both the marked and the unmarked fill.
    if (isDown()) fill = colors.disabledFill;
    p.setPen(QPen(marked_ ? colors.primary : colors.border, border));
    p.setBrush(fill);
    // A radius of half the height gives fully rounded ends.
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    if (hasFocus()) {
        p.setPen(QPen(colors.primaryDark, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(2, 2, -2, -2), box.height() / 2 - 2, box.height() / 2 - 2);
    }

    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int textWidth = fontMetrics().horizontalAdvance(text());
    // The glyph and text are measured with the current font, which is narrower than sizeHint's
    // bold, and then centred. Example: width 100, glyph shown, text 40 wide: content = 16 + 6 + 40
    // = 62 and start = 19.
    const int content = (showsGlyph() ? kGlyph + kGlyphGap : 0) + textWidth;
    int start = (width() - content) / 2;
    const QColor ink = marked_ ? colors.textPrimary : colors.textSecondary;
    if (showsGlyph()) {
        // Right to left mirrors the position: x = width - start - glyph size, so the glyph still
        // comes before the text in reading order.
        const int x = rtl ? width() - start - kGlyph : start;
        const QRectF glyphBox(x, (height() - kGlyph) / 2.0, kGlyph, kGlyph);
        if (glyph_ == Glyph::folder)
            drawFolder(p, glyphBox, marked_ ? colors.primary : ink, rtl);
        else
            drawCheck(p, glyphBox, colors.primary, 2.2);
        start += kGlyph + kGlyphGap;
    }
    // start has already moved past the glyph, so the text rect is mirrored the same way.
    const QRect textRect(rtl ? width() - start - textWidth : start, 0, textWidth, height());
    p.setPen(isEnabled() ? (marked_ ? colors.textPrimary : colors.textSecondary) : colors.disabledText);
    p.setFont(font());
    p.drawText(textRect, Qt::AlignCenter, text());
}

// ---------------------------------------------------------------------------------------------------------------
// ColorSwatch

ColorSwatch::ColorSwatch(Kind kind, QList<QColor> colors, Ink ink, bool sample, QWidget* parent)
    : QAbstractButton(parent), kind_(kind), colors_(std::move(colors)), ink_(ink), sample_(sample) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // A fixed 40 px square; sizeHint reports the same size.
    setFixedSize(kSize, kSize);
}

void ColorSwatch::setMarked(bool marked) {
    if (marked_ == marked) return;
    marked_ = marked;
    update();
}

QColor ColorSwatch::inkColor() const {
    switch (ink_) {
        case Ink::dark:
            return QColor::fromRgba(tile_palette_colors::darkInk);
        case Ink::white:
            return QColor::fromRgba(color_math::white);
        case Ink::byLuminance:
            break;
    }
    // With no colours, byLuminance falls back to the theme's primary text colour.
    if (colors_.isEmpty()) return AppPaletteContext::colors(this).textPrimary;
    // Light swatches get black ink and dark ones white, judged by the first colour's relative
    // luminance against the palette's threshold.
    return QColor::fromRgba(color_math::relativeLuminance(colors_.front()) > tile_palette_colors::lightSwatchLuminance
                                ? color_math::black
                                : color_math::white);
}

void ColorSwatch::paintEvent(QPaintEvent*) {
    const AppPalette& palette = AppPaletteContext::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A marked swatch gets a 3 px border, which is inset by half like the chip's border.
    const qreal border = marked_ ? 3.0 : 1.0;
    const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    QBrush fill;
    // A gradient needs at least two colours. The stops are spread evenly along the top-left to
    // bottom-right diagonal, so three colours sit at 0, 0.5 and 1. A one-colour gradient falls
    // through to the plain fill.
    if (kind_ == Kind::gradient && colors_.size() > 1) {
        QLinearGradient gradient(box.topLeft(), box.bottomRight());
        for (int i = 0; i < colors_.size(); ++i) gradient.setColorAt(qreal(i) / (colors_.size() - 1), colors_[i]);
        fill = QBrush(gradient);
    } else if (kind_ == Kind::defaultOption || colors_.isEmpty()) {
        fill = QBrush(palette.surface);
    } else {
        fill = QBrush(colors_.front());
    }
    p.setPen(QPen(marked_ ? palette.primary : palette.border, border));
    p.setBrush(fill);
    p.drawRoundedRect(box, 8, 8);

    // The marks are drawn inside a box inset 22% on each side. In a marked 40 px swatch, the 37 px
    // box gives an inner box of about 20.7 px.
    const QRectF inner =
        box.adjusted(box.width() * 0.22, box.height() * 0.22, -box.width() * 0.22, -box.height() * 0.22);
    if (kind_ == Kind::defaultOption) {
        if (marked_) {
            drawCheck(p, inner, palette.textPrimary, 2.4);
        } else {
            // "Nothing of its own": a diagonal stroke.
            p.setPen(QPen(palette.textHint, 1.6, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(inner.bottomLeft(), inner.topRight());
        }
    } else if (marked_) {
        drawCheck(p, inner, inkColor(), 2.4);
    } else if (showsSample()) {
        QFont f = AppTheme::font(TextRole::titleMedium);
        f.setWeight(QFont::Bold);
        p.setFont(f);
        p.setPen(inkColor());
        // Alef: a sample of lettering in this colour, the same in every interface language.
        p.drawText(box, Qt::AlignCenter, QString(QChar(0x05D0)));
    }
    // The focus ring is drawn last, so it stays visible over the check mark or the letter.
    if (hasFocus()) {
        p.setPen(QPen(palette.primaryDark, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(3, 3, -3, -3), 6, 6);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// StepRow

namespace {

// Builds one 36 px square button. The moved action is checked before each call, so an empty
// std::function makes the button inert.
QToolButton* stepButton(const QString& name, const QString& glyph, std::function<void()> action, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(glyph);
    button->setFixedSize(36, 36);
    button->setCursor(Qt::PointingHandCursor);
    QFont f = AppTheme::font(TextRole::titleLarge);
    button->setFont(f);
    // The connection uses the parent as its context, so it ends when the parent is destroyed.
    QObject::connect(button, &QToolButton::clicked, parent, [run = std::move(action)] {
        if (run) run();
    });
    return button;
}

}  // namespace

StepRow::StepRow(const QString& name, std::function<void()> onMinus, std::function<void()> onPlus,
                 std::function<void()> onReset, QWidget* parent)
    : QWidget(parent) {
    setObjectName(name);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // Minus and plus signs and a turning arrow: symbols, the same in every language.
    minus_ = stepButton(name + QStringLiteral("-minus"), QString(QChar(0x2212)), std::move(onMinus), this);
    value_ = new QLabel(this);
    value_->setObjectName(name + QStringLiteral("-value"));
    value_->setAlignment(Qt::AlignCenter);
    // Narrow panels (the batch edit's 320) still fit "Default (1.0×)" in each language; wrap rather than cut.
    value_->setWordWrap(true);
    value_->setMinimumWidth(80);
    value_->setProperty("textRole", QStringLiteral("bodyMedium"));
    plus_ = stepButton(name + QStringLiteral("-plus"), QStringLiteral("+"), std::move(onPlus), this);
    reset_ = stepButton(name + QStringLiteral("-reset"), QString(QChar(0x21BA)), std::move(onReset), this);
    row->addWidget(minus_);
    // A stretch of 1 gives the label all spare width, so the three buttons keep their fixed size.
    row->addWidget(value_, 1);
    row->addWidget(plus_);
    row->addWidget(reset_);
}

void StepRow::setState(const QString& label, bool muted, bool minusEnabled, bool plusEnabled, bool resetEnabled) {
    value_->setText(label);
    const QString tone = muted ? QStringLiteral("hint") : QString();
    // Qt style sheets do not re-match property selectors when a property changes. Unpolishing and
    // polishing the label forces them to, and that is done only when the tone really changes; an
    // empty tone means not muted.
    if (value_->property("tone").toString() != tone) {
        value_->setProperty("tone", tone);
        value_->style()->unpolish(value_);
        value_->style()->polish(value_);
    }
    // The row computes none of these states; the caller decides each one, for example at a scale
    // limit.
    minus_->setEnabled(minusEnabled);
    plus_->setEnabled(plusEnabled);
    reset_->setEnabled(resetEnabled);
}

void StepRow::setResetToolTip(const QString& text) { reset_->setToolTip(text); }

}  // namespace tovaka
