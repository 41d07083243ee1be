/*
 * Implements the press-scale base button and the board editor's labelled toolbar button that is
 * built on it. PressScaleButton animates a scale factor between 1.0 and pressedScale on press and
 * release, applies it around the centre in paintEvent, and then hands the face rectangle to the
 * subclass's paintFace. EditorToolbarButton takes its size hint and its drawing from the same
 * metricsFor(isPhone()) numbers and places the icon and the label in reading order.
 */
#include "presentation/board_edit/editor_toolbar_button.h"

#include <QEasingCurve>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include "core/responsive/responsive.h"
#include "core/theme/app_palette_context.h"
#include "presentation/widgets/app_icons.h"

namespace tovaka {

// --- PressScaleButton ---

PressScaleButton::PressScaleButton(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // The button starts disabled; only setOnPressed with a non-empty action enables it.
    setEnabled(false);
    animation_ = new QVariantAnimation(this);
    animation_->setDuration(pressMs);
    animation_->setEasingCurve(QEasingCurve::InOutQuad);
    // Each animation step stores the value and repaints. paintEvent reads scale_, so the animation
    // drives the drawing without any other shared state.
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        scale_ = value.toDouble();
        update();
    });
    // Qt delivers no mouse events to a disabled widget, so these signals never fire without an
    // action.
    connect(this, &QAbstractButton::pressed, this, [this] { animateTo(pressedScale); });
    connect(this, &QAbstractButton::released, this, [this] { animateTo(1.0); });
    connect(this, &QAbstractButton::clicked, this, [this] {
        // A copy: the action may replace the button's action or delete the button.
        if (auto action = onPressed_) action();
    });
}

// Clearing the action also stops any running animation and snaps the scale back to 1.0, so a
// button disabled in the middle of a press is not left drawn shrunk.
void PressScaleButton::setOnPressed(std::function<void()> onPressed) {
    onPressed_ = std::move(onPressed);
    setEnabled(static_cast<bool>(onPressed_));
    if (!onPressed_) {
        animation_->stop();
        scale_ = 1.0;
        update();
    }
}

// The animation starts from the current scale rather than from the other end. A release halfway
// through the shrink therefore grows back from, say, 0.97 to 1.0 with no jump.
void PressScaleButton::animateTo(double target) {
    animation_->stop();
    animation_->setStartValue(scale_);
    animation_->setEndValue(target);
    animation_->start();
}

// This is asked on every size hint and every paint, so a window that crosses the phone threshold
// switches metrics at its next layout or repaint.
bool PressScaleButton::isPhone() const { return ResponsiveContext(static_cast<const QWidget*>(this)).isPhone(); }

void PressScaleButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel on each side, so a 1-pixel outline drawn along the face's edge stays
    // inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPointF centre = box.center();
    // Scales about the centre by translating to it, scaling, and translating back. At 0.95 a
    // 60-wide face is drawn 57 wide, with 1.5 pixels free on each side.
    painter.translate(centre);
    painter.scale(scale_, scale_);
    painter.translate(-centre);
    paintFace(painter, box);
}

// --- EditorToolbarButton ---

EditorToolbarButton::EditorToolbarButton(const AppIcons* icons, QString iconName, QString label, QWidget* parent)
    : PressScaleButton(parent), icons_(icons), iconName_(std::move(iconName)) {
    setObjectName(QStringLiteral("editor-toolbar-button"));
    // setLabel also sets the text and the accessible name, which is why the label goes through it
    // instead of straight into label_.
    setLabel(label);
}

void EditorToolbarButton::setLabel(const QString& label) {
    label_ = label;
    setText(label);
    setAccessibleName(label);
    // The width hint depends on the label's advance, so the layout has to ask again.
    updateGeometry();
    update();
}

void EditorToolbarButton::setForegroundColor(std::optional<QColor> color) {
    foreground_ = std::move(color);
    update();
}

void EditorToolbarButton::setBackgroundColor(std::optional<QColor> color) {
    background_ = std::move(color);
    update();
}

QColor EditorToolbarButton::foregroundColor() const {
    return foreground_.value_or(AppPaletteContext::colors(this).textPrimary);
}

QColor EditorToolbarButton::backgroundColor() const {
    return background_.value_or(AppPaletteContext::colors(this).card);
}

// The phone metrics are smaller in every field; the heights of 48 and 60 match the toolbar's
// square icon buttons.
EditorToolbarButton::Metrics EditorToolbarButton::metricsFor(bool phone) {
    if (phone) return Metrics{.height = 48, .padding = 14, .radius = 12, .iconSize = 21, .gap = 6, .textSize = 14};
    return Metrics{.height = 60, .padding = 18, .radius = 14, .iconSize = 26, .gap = 8, .textSize = 18};
}

QFont EditorToolbarButton::labelFont() const {
    QFont font = this->font();
    font.setFamilies({QStringLiteral("Heebo"), QStringLiteral("NotoSansArabic")});
    font.setWeight(QFont::Bold);
    font.setPixelSize(metricsFor(isPhone()).textSize);
    return font;
}

// Width is padding on both sides, plus the icon, the gap and the label's advance. For example, a
// 100-pixel label on desktop gives 36 + 26 + 8 + 100 = 170 by 60. The text height is not measured,
// so the fixed height must hold the font.
QSize EditorToolbarButton::sizeHint() const {
    const Metrics m = metricsFor(isPhone());
    const int textWidth = QFontMetrics(labelFont()).horizontalAdvance(label_);
    return {m.padding * 2 + m.iconSize + m.gap + textWidth, m.height};
}

void EditorToolbarButton::paintFace(QPainter& painter, const QRectF& face) {
    const Metrics m = metricsFor(isPhone());
    const AppPalette& palette = AppPaletteContext::colors(this);
    QPainterPath path;
    path.addRoundedRect(face, m.radius, m.radius);
    painter.fillPath(path, backgroundColor());
    painter.setPen(QPen(palette.border, 1));
    painter.drawPath(path);

    // Icon first in the reading direction, then the text.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QColor ink = foregroundColor();
    const double iconTop = face.center().y() - m.iconSize / 2.0;
    const QRectF content = face.adjusted(m.padding, 0, -m.padding, 0);
    // In right-to-left the icon sits against the right padding and the text fills the space to its
    // left. Otherwise the icon is at the left and the text begins one gap after it. In both cases
    // the text box is the content width less the icon and the gap.
    const QRectF iconRect(rtl ? content.right() - m.iconSize : content.left(), iconTop, m.iconSize, m.iconSize);
    // Without an icon set the icon's space is still kept, so the label stays where it would
    // otherwise be.
    if (icons_) painter.drawPixmap(iconRect.toRect(), icons_->pixmap(iconName_, ink, m.iconSize, devicePixelRatioF()));
    const QRectF textRect =
        rtl ? QRectF(content.left(), face.top(), content.width() - m.iconSize - m.gap, face.height())
            : QRectF(iconRect.right() + m.gap, face.top(), content.width() - m.iconSize - m.gap, face.height());
    painter.setFont(labelFont());
    painter.setPen(ink);
    painter.drawText(textRect, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), label_);
}

void EditorToolbarButton::changeEvent(QEvent* event) {
    PressScaleButton::changeEvent(event);
    // Font and direction changes alter the label's advance or its side, so a new size hint is
    // requested.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LayoutDirectionChange) updateGeometry();
}

}  // namespace tovaka
