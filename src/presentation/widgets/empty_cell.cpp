/*
 * A tappable placeholder cell, drawn as a translucent rounded box with a plus sign in a colour
 * that contrasts with the board background. Hover and press choose a style from a small table of
 * alphas and sizes. setState freezes the style drawn at that moment as the start, and an eased
 * progress from 0 to 1 blends it toward the new target. A separate animation scales the whole
 * drawing while pressed. A tap can come from a left release inside the cell, from Space, Return or
 * Enter, or from the accessibility press action. All of these go through activate(), which emits
 * tapped() and then calls the callback. With animations off, both the blend and the scale jump to
 * their ends.
 */
#include "presentation/widgets/empty_cell.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <array>
#include <cmath>

#include "core/theme/color_math.h"
#include "core/theme/motion_curves.h"

namespace tovaka {

namespace {

constexpr int styleAnimationMs = 150;
constexpr int pressAnimationMs = 100;

// Alphas (0 to 255) applied to the contrast colour for the fill, the frame and the plus icon.
struct StateAlphas {
    int fill;
    int frame;
    int icon;
};

// Index: 0 neither hovered nor pressed, 1 hovered, 2 pressed.
constexpr std::array<StateAlphas, 3> stateAlphas{{{17, 28, 70}, {22, 38, 85}, {30, 50, 110}}};

// Frame width and icon size follow the hover alone, also while pressed.
constexpr qreal frameWidthHovered = 1.5;
constexpr qreal frameWidthNormal = 1.0;
constexpr qreal iconSizeHovered = 38;
constexpr qreal iconSizeNormal = 34;

// A linear blend: t 0 gives a, t 1 gives b. For example, mix(17, 30, 0.5) is 23.5, which callers
// round to 24.
qreal mix(qreal a, qreal b, qreal t) { return a + (b - a) * t; }

// Presents the cell to assistive tools as a button whose press action runs activate(), the same
// path a click takes.
class EmptyCellAccessible : public QAccessibleWidget {
public:
    explicit EmptyCellAccessible(EmptyCell* cell) : QAccessibleWidget(cell, QAccessible::Button) {}

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        if (name == pressAction()) static_cast<EmptyCell*>(widget())->activate();
    }
};

// Matches by class name and returns null for any other object, so those objects get their usual
// interface.
QAccessibleInterface* accessibleFor(const QString& className, QObject* object) {
    if (className == QLatin1String(EmptyCell::staticMetaObject.className()) && object)
        return new EmptyCellAccessible(static_cast<EmptyCell*>(object));
    return nullptr;
}

}  // namespace

EmptyCell::EmptyCell(const QColor& boardBackground, QWidget* parent)
    : QWidget(parent), background_(boardBackground), fromStyle_(styleFor(false, false)) {
    // The function-local static installs the factory once, on the first cell built, however many
    // cells follow.
    [[maybe_unused]] static const bool accessibleRegistered = [] {
        QAccessible::installFactory(&accessibleFor);
        return true;
    }();
    setObjectName(QStringLiteral("emptyCell"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);

    scaleAnimation_ = new QVariantAnimation(this);
    scaleAnimation_->setDuration(pressAnimationMs);
    // The press scale eases in and out; the style blend below eases out only.
    scaleAnimation_->setEasingCurve(cubicBezier(0.42, 0, 0.58, 1));
    connect(scaleAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        scale_ = value.toReal();
        update();
    });

    styleAnimation_ = new QVariantAnimation(this);
    styleAnimation_->setDuration(styleAnimationMs);
    styleAnimation_->setEasingCurve(cubicBezier(0, 0, 0.58, 1));
    // The style animation always runs from 0 to 1. paintEvent blends fromStyle_ toward the current
    // target by this progress.
    styleAnimation_->setStartValue(0.0);
    styleAnimation_->setEndValue(1.0);
    connect(styleAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        styleProgress_ = value.toReal();
        update();
    });
}

EmptyCell::~EmptyCell() = default;

void EmptyCell::setBackgroundColor(const QColor& boardBackground) {
    if (boardBackground == background_) return;
    background_ = boardBackground;
    update();
}

void EmptyCell::setOnTap(std::function<void()> onTap) { onTap_ = std::move(onTap); }

void EmptyCell::setAnimationsEnabled(bool enabled) {
    animationsEnabled_ = enabled;
    // Turning animations off settles everything at once: the scale snaps to the pressed or resting
    // size, and the style snaps to its target. Turning them on has no effect until the next
    // change.
    if (!enabled) {
        scaleAnimation_->stop();
        styleAnimation_->stop();
        scale_ = pressed_ ? pressedScale : 1.0;
        styleProgress_ = 1.0;
        update();
    }
}

void EmptyCell::activate() {
    // The signal is emitted before the callback runs, and both fire on every tap.
    emit tapped();
    if (onTap_) onTap_();
}

QColor EmptyCell::contrastColorFor(const QColor& boardBackground) {
    // A board of exactly the limit counts as light.
    return color_math::isDark(boardBackground, color_math::AtLimit::light) ? QColor::fromRgba(color_math::white)
                                                                           : AppPalette::light().textPrimary;
}

EmptyCell::StateStyle EmptyCell::styleFor(bool hovered, bool pressed) {
    // For the alphas, pressed wins over hovered: hovered and pressed together give row 2.
    const StateAlphas& alphas = stateAlphas[pressed ? 2 : hovered ? 1 : 0];
    return {alphas.fill, alphas.frame, alphas.icon, hovered ? frameWidthHovered : frameWidthNormal,
            hovered ? iconSizeHovered : iconSizeNormal};
}

void EmptyCell::setState(bool hovered, bool pressed) {
    // An unchanged state restarts nothing, so repeated enter or move events do not retrigger the
    // blend.
    if (hovered == hovered_ && pressed == pressed_) return;
    // Start from what is drawn now, so a change in the middle of an animation does not jump.
    const StateStyle target = styleFor(hovered_, pressed_);
    const qreal t = styleProgress_;
    fromStyle_ = StateStyle{
        static_cast<int>(std::lround(mix(fromStyle_.fillAlpha, target.fillAlpha, t))),
        static_cast<int>(std::lround(mix(fromStyle_.frameAlpha, target.frameAlpha, t))),
        static_cast<int>(std::lround(mix(fromStyle_.iconAlpha, target.iconAlpha, t))),
        mix(fromStyle_.frameWidth, target.frameWidth, t),
        mix(fromStyle_.iconSize, target.iconSize, t),
    };
    hovered_ = hovered;
    pressed_ = pressed;
    styleAnimation_->stop();
    if (animationsEnabled_) {
        // The blend starts again from 0, from the frozen style toward the new state's style.
        styleProgress_ = 0.0;
        styleAnimation_->start();
    } else {
        styleProgress_ = 1.0;
    }
    update();
}

void EmptyCell::animateScale(qreal target) {
    scaleAnimation_->stop();
    if (!animationsEnabled_) {
        scale_ = target;
        update();
        return;
    }
    // The scale starts from its current value, so a release in the middle of a press reverses from
    // wherever the cell is.
    scaleAnimation_->setStartValue(scale_);
    scaleAnimation_->setEndValue(target);
    scaleAnimation_->start();
}

void EmptyCell::paintEvent(QPaintEvent*) {
    const StateStyle target = styleFor(hovered_, pressed_);
    // The animation's value is already eased; a settled cell draws the target exactly.
    const qreal t = styleProgress_;
    // Once settled, the target is drawn directly instead of through the rounded blend.
    const bool settled = t >= 1.0;
    const int fillAlpha = settled ? target.fillAlpha : int(std::lround(mix(fromStyle_.fillAlpha, target.fillAlpha, t)));
    const int frameAlpha =
        settled ? target.frameAlpha : int(std::lround(mix(fromStyle_.frameAlpha, target.frameAlpha, t)));
    const int iconAlpha = settled ? target.iconAlpha : int(std::lround(mix(fromStyle_.iconAlpha, target.iconAlpha, t)));
    const qreal frameWidth = settled ? target.frameWidth : mix(fromStyle_.frameWidth, target.frameWidth, t);
    const qreal iconSize = settled ? target.iconSize : mix(fromStyle_.iconSize, target.iconSize, t);

    const QColor contrast = contrastColorFor(background_);
    const auto withAlpha = [&contrast](int alpha) {
        QColor c = contrast;
        c.setAlpha(alpha);
        return c;
    };

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Scaling about the centre keeps the cell shrinking in place rather than toward its top-left
    // corner.
    const QPointF centre = QRectF(rect()).center();
    painter.translate(centre);
    painter.scale(scale_, scale_);
    painter.translate(-centre);

    // The box is inset by half the pen width so the stroke stays inside the widget.
    const QRectF box = QRectF(rect()).adjusted(frameWidth / 2, frameWidth / 2, -frameWidth / 2, -frameWidth / 2);
    painter.setPen(QPen(withAlpha(frameAlpha), frameWidth));
    painter.setBrush(withAlpha(fillAlpha));
    painter.drawRoundedRect(box, cornerRadius, cornerRadius);

    // The plus of a 24-unit icon grid: arms 14 long and 2 thick, drawn as one shape so the centre is not doubled.
    const qreal arm = iconSize * 14 / 24;
    const qreal thickness = iconSize * 2 / 24;
    QPainterPath plus;
    plus.addRect(QRectF(centre.x() - arm / 2, centre.y() - thickness / 2, arm, thickness));
    plus.addRect(QRectF(centre.x() - thickness / 2, centre.y() - arm / 2, thickness, arm));
    // WindingFill counts the overlap as inside; with odd-even fill the crossing square would be a
    // hole.
    plus.setFillRule(Qt::WindingFill);
    painter.setPen(Qt::NoPen);
    painter.fillPath(plus.simplified(), withAlpha(iconAlpha));
}

void EmptyCell::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    setState(true, pressed_);
}

void EmptyCell::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    const bool wasPressed = pressed_;
    setState(false, false);
    // A press that leaves the cell is cancelled and springs back, so the later release finds
    // pressed_ false and does nothing.
    if (wasPressed) animateScale(1.0);
}

void EmptyCell::mousePressEvent(QMouseEvent* event) {
    // Only the left button presses the cell; other buttons go to the base handler.
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    setState(hovered_, true);
    animateScale(pressedScale);
}

// While a button is held the platform tells of no leaving until the release: the held pointer's own moves tell
// when it leaves the cell, which ends the press as leaving does.
void EmptyCell::mouseMoveEvent(QMouseEvent* event) {
    const bool inside = rect().contains(event->position().toPoint());
    if (inside && !hovered_) {
        setState(true, pressed_);
    } else if (!inside && (hovered_ || pressed_)) {
        const bool wasPressed = pressed_;
        setState(false, false);
        if (wasPressed) animateScale(1.0);
    }
    QWidget::mouseMoveEvent(event);
}

void EmptyCell::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const bool inside = rect().contains(event->position().toPoint());
    // The press style and the scale are undone whether or not the pointer is still inside.
    setState(hovered_, false);
    animateScale(1.0);
    // Released elsewhere: a cancelled tap.
    if (inside) activate();
}

void EmptyCell::keyPressEvent(QKeyEvent* event) {
    // Keys activate at once, with no press styling or scale.
    switch (event->key()) {
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            activate();
            break;
        default:
            QWidget::keyPressEvent(event);
    }
}

}  // namespace tovaka
