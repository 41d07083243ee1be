/*
 * Draws one toast as a rounded card with an accent tint, a stripe at the start edge and a drawn
 * type icon beside a wrapped label, and animates it in and out. One QVariantAnimation running from
 * 0 to 1 drives everything through applyProgress: the card slides in from the left by its own
 * width and fades in. dismiss runs the animation backward, and when that backward run stops the
 * toast emits dismissed, leaves the host and is deleted with its shadow. A sibling widget beneath
 * the card casts the drop shadow and follows the same geometry and opacity. The host places it
 * with setRestGeometry after measuring it with sizeFor, and start begins the animation and the
 * timeout.
 */
#include "presentation/widgets/toast_view.h"

#include <QEasingCurve>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "core/theme/app_palette.h"
#include "core/theme/app_palette_context.h"
#include "core/theme/app_theme.h"
#include "core/theme/drop_shadow_colors.h"
#include "core/theme/motion_curves.h"
#include "presentation/widgets/toast_host.h"

namespace tovaka {

namespace {

// The horizontal space beside the text: the stripe, both paddings, the icon and its gap; the label
// gets the rest of the width.
constexpr int kTextChrome =
    ToastView::kStripeWidth + 2 * ToastView::kPaddingX + ToastView::kIconSize + ToastView::kIconGap;

// A card-shaped stand-in under the toast that casts its shadow; the toast itself stays exactly the card.
class ToastShadow : public QWidget {
public:
    // A sibling in the overlay rather than part of the toast, because a widget holds one graphics
    // effect and the toast's is its fade.
    explicit ToastShadow(QWidget* overlay) : QWidget(overlay) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("appToastShadow"));
        auto* effect = new QGraphicsDropShadowEffect(this);
        effect->setBlurRadius(12);
        effect->setOffset(0, 4);
        effect->setColor(QColor::fromRgba(drop_shadow_colors::toast));
        setGraphicsEffect(effect);
    }

    void setOpacity(double opacity) {
        // An unchanged opacity skips the repaint.
        if (qFuzzyCompare(opacity_, opacity)) return;
        opacity_ = opacity;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The drop shadow follows what is painted here, so it fades together with the card.
        painter.setOpacity(opacity_);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppPaletteContext::colors(this).card);
        painter.drawRoundedRect(QRectF(rect()), ToastView::kRadius, ToastView::kRadius);
    }

private:
    double opacity_ = 0;
};

QEasingCurve fadeCurve() {
    // Quick at first, settling at the end.
    return cubicBezier(0, 0, 0.58, 1);
}

}  // namespace

ToastView::ToastView(ToastHost& host, QWidget* overlay, QString message, ToastType type,
                     std::chrono::milliseconds duration, std::chrono::milliseconds animation)
    : QWidget(overlay),
      host_(host),
      message_(std::move(message)),
      type_(type),
      duration_(duration),
      text_(new QLabel(this)),
      fade_(new QGraphicsOpacityEffect(this)),
      shadow_(new ToastShadow(overlay)) {
    setObjectName(QStringLiteral("appToast"));
    setAccessibleName(message_);
    setAttribute(Qt::WA_NoSystemBackground);

    text_->setObjectName(QStringLiteral("appToastMessage"));
    // Plain text keeps the message from being read as rich text.
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(true);
    text_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    text_->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont font = AppTheme::font(TextRole::bodyLarge);
    // Pixel size and weight match the style sheet set in restyleText.
    font.setPixelSize(16);
    font.setWeight(QFont::Medium);
    text_->setFont(font);
    text_->setText(message_);
    restyleText();

    // Starts fully transparent until start runs the animation.
    fade_->setOpacity(0);
    setGraphicsEffect(fade_);

    animation_.setStartValue(0.0);
    animation_.setEndValue(1.0);
    // A zero or negative duration is raised to 1 ms.
    animation_.setDuration(int(qMax<qint64>(1, animation.count())));
    connect(&animation_, &QVariantAnimation::valueChanged, this, [this] { applyProgress(); });
    // Not `finished`: a very short animation run backward can stop without emitting it.
    connect(&animation_, &QVariantAnimation::stateChanged, this, [this](QAbstractAnimation::State state) {
        // A forward run that stops does nothing; only the end of a dismissal tears the toast down.
        if (!dismissing_ || state != QAbstractAnimation::Stopped) return;
        emit dismissed();
        // Removing from the host first reruns the layout without this toast; deleteLater because
        // this runs inside the animation's own signal.
        host_.remove(this);
        shadow_->deleteLater();
        deleteLater();
    });

    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &ToastView::dismiss);
}

// info, and any value the switch does not return for, falls through to the info colour.
QColor ToastView::accentFor(ToastType type, const AppPalette& palette) {
    switch (type) {
        case ToastType::success:
            return palette.success;
        case ToastType::error:
            return palette.error;
        case ToastType::info:
            break;
    }
    return palette.info;
}

QColor ToastView::accentColor() const { return accentFor(type_, AppPaletteContext::colors(this)); }

QSize ToastView::sizeFor(int overlayWidth) const {
    // Polishing first makes the label's font metrics reflect its style sheet before measuring.
    text_->ensurePolished();
    // The width is capped by kMaxWidth and by the overlay's width less both edge margins, but
    // never drops below kTextChrome + 1, so the text keeps at least one pixel.
    const int maxWidth = qMax(kTextChrome + 1, qMin(kMaxWidth, overlayWidth - 2 * ToastHost::kEdgeMargin));
    const int natural = text_->fontMetrics().horizontalAdvance(message_) + 1;
    const int width = qMin(maxWidth, kTextChrome + natural);
    // The height is the label's wrapped height at that text width, at least the icon size, plus
    // padding above and below.
    const int textHeight = text_->heightForWidth(width - kTextChrome);
    return {width, qMax(kIconSize, textHeight) + 2 * kPaddingY};
}

void ToastView::start() {
    // Card and shadow are placed for the animation's current value before the widget appears.
    applyProgress();
    // High contrast themes show no shadow.
    shadow_->setVisible(!AppPaletteContext::colors(this).isHighContrast);
    QWidget::show();
    // The shadow goes just beneath this card and the card above the overlay's other children.
    shadow_->stackUnder(this);
    raise();
    animation_.setDirection(QAbstractAnimation::Forward);
    animation_.start();
    timer_.start(duration_);
}

void ToastView::dismiss() {
    if (dismissing_) return;
    // Repeated calls, from the timer and a click, start the exit only once.
    dismissing_ = true;
    timer_.stop();
    animation_.setDirection(QAbstractAnimation::Backward);
    // A show still running only changes direction and slides back from where it is; a finished one
    // starts backward from 1.
    if (animation_.state() != QAbstractAnimation::Running) animation_.start();
}

void ToastView::setRestGeometry(const QRect& rest) {
    rest_ = rest;
    applyProgress();
}

void ToastView::applyProgress() {
    const double progress = animation_.currentValue().toDouble();
    const bool leaving = animation_.direction() == QAbstractAnimation::Backward;
    // E.g. a 300-pixel toast at progress 0.5: arriving, OutCubic gives 0.875 and the card sits 38
    // pixels left of rest; leaving, InCubic gives 0.125 and it sits 263 pixels left.
    const double slide =
        QEasingCurve(leaving ? QEasingCurve::InCubic : QEasingCurve::OutCubic).valueForProgress(progress);
    const double opacity = fadeCurve().valueForProgress(progress);
    const QRect at = rest_.translated(-qRound((1.0 - slide) * rest_.width()), 0);
    setGeometry(at);
    fade_->setOpacity(opacity);
    // Fully shown toasts paint directly, without the effect's offscreen pass.
    fade_->setEnabled(opacity < 1.0);
    shadow_->setGeometry(at);
    static_cast<ToastShadow*>(shadow_)->setOpacity(opacity);
}

void ToastView::restyleText() {
    const AppPalette& palette = AppPaletteContext::colors(this);
    // A local sheet outranks the theme's label rules (dialogs enlarge their labels).
    text_->setStyleSheet(
        QStringLiteral("QLabel { color: %1; font-size: 16px; font-weight: 500; background: transparent; }")
            .arg(palette.textPrimary.name(QColor::HexArgb)));
}

void ToastView::resizeEvent(QResizeEvent*) {
    const int textWidth = qMax(0, width() - kTextChrome);
    // Right to left the text starts after the left padding, leaving the icon and stripe on the
    // right.
    const int x = isRightToLeft() ? kPaddingX : kStripeWidth + kPaddingX + kIconSize + kIconGap;
    text_->setGeometry(x, kPaddingY, textWidth, qMax(0, height() - 2 * kPaddingY));
}

void ToastView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) {
        restyleText();
        // Only a visible toast's shadow changes here; start sets it for a toast not yet shown.
        if (isVisible()) shadow_->setVisible(!AppPaletteContext::colors(this).isHighContrast);
        update();
    } else if (event->type() == QEvent::LayoutDirectionChange) {
        // Moves the label to the side the new direction gives it.
        resizeEvent(nullptr);
        update();
    }
    QWidget::changeEvent(event);
}

void ToastView::mouseReleaseEvent(QMouseEvent* event) {
    // A release inside the card dismisses it; a press dragged off the card before release does
    // not.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        event->accept();
        dismiss();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void ToastView::paintEvent(QPaintEvent*) {
    const AppPalette& palette = AppPaletteContext::colors(this);
    const QColor accent = accentColor();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kRadius, kRadius);
    painter.fillPath(shape, palette.card);

    painter.save();
    painter.setClipPath(shape);
    QColor tint = accent;
    // A 12% accent tint over the card, clipped to the rounded shape like the stripe and icon.
    tint.setAlphaF(0.12f);
    painter.fillRect(rect(), tint);
    // The stripe stands at the start edge: left, or right in right to left.
    const int stripeX = isRightToLeft() ? width() - kStripeWidth : 0;
    painter.fillRect(QRect(stripeX, 0, kStripeWidth, height()), accent);
    const int iconX = isRightToLeft() ? width() - kStripeWidth - kPaddingX - kIconSize : kStripeWidth + kPaddingX;
    paintIcon(painter, QRectF(iconX, (height() - kIconSize) / 2.0, kIconSize, kIconSize), accent, palette.card);
    painter.restore();

    if (palette.isHighContrast) {
        painter.setPen(QPen(palette.border, 2));
        painter.setBrush(Qt::NoBrush);
        // Inset by one pixel so the 2-pixel pen stays inside the card.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kRadius - 1, kRadius - 1);
    }
}

void ToastView::paintIcon(QPainter& painter, const QRectF& box, const QColor& accent, const QColor& ink) const {
    // Rounded glyphs in a filled disc: a check, an exclamation mark or an "i".
    const QRectF disc = box.adjusted(1.5, 1.5, -1.5, -1.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent);
    painter.drawEllipse(disc);
    const QPointF c = disc.center();
    // Glyph coordinates are in units of a nineteenth of the disc's width; e.g. a 19-pixel disc
    // gives u = 1 and a 2.2-pixel pen.
    const qreal u = disc.width() / 19.0;
    // The glyph is drawn in the ink colour, which the card passes as its own colour, so it reads
    // as cut out of the disc.
    QPen pen(ink, 2.2 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    switch (type_) {
        case ToastType::success: {
            QPainterPath check;
            check.moveTo(c + QPointF(-4.5 * u, 0.2 * u));
            check.lineTo(c + QPointF(-1.3 * u, 3.4 * u));
            check.lineTo(c + QPointF(4.8 * u, -3.2 * u));
            painter.drawPath(check);
            break;
        }
        case ToastType::error:
            painter.drawLine(c + QPointF(0, -4.6 * u), c + QPointF(0, 1.0 * u));
            painter.drawPoint(c + QPointF(0, 4.4 * u));
            break;
        case ToastType::info:
            painter.drawLine(c + QPointF(0, -1.0 * u), c + QPointF(0, 4.6 * u));
            painter.drawPoint(c + QPointF(0, -4.4 * u));
            break;
    }
}

}  // namespace tovaka
