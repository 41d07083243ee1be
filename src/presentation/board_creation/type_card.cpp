/*
 * Draws the cards of the creation-type picker and builds the frame that hosts a mode's detail
 * screen. TypeCard paints a rounded card with a tinted round badge and icon; its title and
 * subtitle labels sit below the badge through the layout's large top margin. A press moves the
 * press_ motion value toward 1, and each step repaints the card smaller. A release inside the
 * card, or Space, Return or Enter, runs the action through activate(). makeDetailLayout wraps
 * content in a DetailFrame: a header, a divider and a scroll area that centres the content with
 * stretches. DetailFrame's arrange() docks the header in the column or floats it as a chip,
 * depending on whether the window is wider than high. It runs on construction, on every resize and
 * on every change of layout direction.
 */
#include "presentation/board_creation/type_card.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "core/theme/app_borders.h"
#include "core/theme/app_palette_context.h"
#include "core/theme/board_create_colors.h"
#include "core/theme/motion_curves.h"
#include "presentation/board_creation/create_motion.h"
#include "presentation/widgets/app_icons.h"

namespace tovaka {

namespace {

// Diameter of the round badge painted behind the icon.
constexpr int kBadge = 72;
constexpr int kIcon = 36;
// Widest the detail content may grow inside the scroll area.
constexpr int kMaxDetailWidth = 700;
constexpr int kPressMs = 100;
// Scale of the painted card at full press depth: 96 % of its size.
constexpr qreal kPressedScale = 0.96;

}  // namespace

TypeCard::TypeCard(const AppIcons& icons, QString iconName, QColor accent, std::function<void()> action,
                   QWidget* parent)
    : QWidget(parent),
      icons_(icons),
      iconName_(std::move(iconName)),
      accent_(accent),
      action_(std::move(action)),
      title_(new QLabel(this)),
      subtitle_(new QLabel(this)),
      press_(new MotionValue(0, kPressMs, cubicBezier(0.42, 0, 0.58, 1), this)) {
    // Every step of the press value repaints; qOverload picks the argument-less update() slot.
    connect(press_, &MotionValue::changed, this, qOverload<>(&QWidget::update));
    setCursor(Qt::PointingHandCursor);
    // Strong focus lets the card take focus from Tab and clicks, which the key handler and the
    // focus border in paintEvent depend on.
    setFocusPolicy(Qt::StrongFocus);
    // Empty until setTexts gives the card its title.
    setAccessibleName(QString());
    setMinimumHeight(200);
    auto* column = new QVBoxLayout(this);
    // The top margin of 24 + 72 + 16 = 112 keeps the labels below the badge, which paintEvent
    // draws 24 below the card's top.
    column->setContentsMargins(20, 24 + kBadge + 16, 20, 24);
    column->setSpacing(8);
    title_->setAlignment(Qt::AlignCenter);
    title_->setWordWrap(true);
    title_->setProperty("textRole", QStringLiteral("titleLarge"));
    subtitle_->setAlignment(Qt::AlignCenter);
    subtitle_->setWordWrap(true);
    subtitle_->setProperty("textRole", QStringLiteral("bodyMedium"));
    QPalette secondary = subtitle_->palette();
    secondary.setColor(QPalette::WindowText, AppPaletteContext::colors(this).textSecondary);
    subtitle_->setPalette(secondary);
    column->addWidget(title_);
    column->addWidget(subtitle_);
    column->addStretch(1);
}

void TypeCard::setTexts(const QString& title, const QString& subtitle) {
    title_->setText(title);
    subtitle_->setText(subtitle);
    // The accessible name follows the title on each call.
    setAccessibleName(title);
}

void TypeCard::activate() {
    if (action_) action_();
}

qreal TypeCard::pressDepth() const { return press_->value(); }

void TypeCard::paintEvent(QPaintEvent*) {
    const AppPalette& colors = AppPaletteContext::colors(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A 1 pixel inset leaves room for the 2 pixel focus stroke, which reaches 1 pixel outside the
    // path.
    QRectF card = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (const qreal depth = press_->value(); depth > 0) {
        // Linear in depth: at depth 0.5 the scale is 1 - 0.04 × 0.5 = 0.98.
        const qreal scale = 1 - (1 - kPressedScale) * depth;
        const QPointF centre = card.center();
        card = QRectF(0, 0, card.width() * scale, card.height() * scale);
        // The smaller card stays centred where the full-size one was.
        card.moveCenter(centre);
    }
    QPainterPath path;
    path.addRoundedRect(card, AppBorders::borderRadiusLg, AppBorders::borderRadiusLg);
    painter.fillPath(path, colors.card);
    // A focused card gets a 2 pixel stroke in the primary colour; otherwise it gets a 1 pixel
    // border stroke.
    painter.setPen(QPen(hasFocus() ? colors.primary : colors.border, hasFocus() ? 2 : 1));
    painter.drawPath(path);
    QColor tint = accent_;
    tint.setAlpha(board_create_colors::badgeAlpha);
    // The badge follows the scaled card's top and centre but keeps its 72 pixel size while
    // pressed.
    const QRectF badge(card.center().x() - kBadge / 2.0, card.top() + 24, kBadge, kBadge);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    painter.drawEllipse(badge);
    // Rendered at the device pixel ratio; a null pixmap (an icon that cannot be drawn) is skipped,
    // leaving the bare badge.
    const QPixmap icon = icons_.pixmap(iconName_, accent_, kIcon, devicePixelRatioF());
    if (!icon.isNull())
        painter.drawPixmap(QPointF(badge.center().x() - kIcon / 2.0, badge.center().y() - kIcon / 2.0), icon);
}

void TypeCard::mousePressEvent(QMouseEvent* event) {
    // Other buttons go to the base class and leave no press state.
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    pressed_ = true;
    // The second argument is true only when animations are enabled and the card is visible.
    press_->moveTo(1, animationsEnabled_ && isVisible());
}

void TypeCard::mouseMoveEvent(QMouseEvent* event) {
    // Leaving the card while pressed cancels the press: the card only grows back.
    if (pressed_ && !rect().contains(event->position().toPoint())) {
        pressed_ = false;
        press_->moveTo(0, animationsEnabled_ && isVisible());
    }
    QWidget::mouseMoveEvent(event);
}

void TypeCard::mouseReleaseEvent(QMouseEvent* event) {
    // A release with no press recorded, after a non-left press or after the pointer left the card,
    // runs no action.
    if (!pressed_) return QWidget::mouseReleaseEvent(event);
    pressed_ = false;
    press_->moveTo(0, animationsEnabled_ && isVisible());
    // The card grows back in every case, but the action runs only for a release over the card.
    if (rect().contains(event->position().toPoint())) activate();
}

void TypeCard::keyPressEvent(QKeyEvent* event) {
    // These keys activate straight away, with no press animation; any other key goes to the base
    // class.
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        activate();
        return;
    }
    QWidget::keyPressEvent(event);
}

namespace {

// The header of a detail screen; while it floats it draws its own chip behind the icon and title.
class DetailHeader : public QWidget {
public:
    using QWidget::QWidget;

    bool isFloating() const { return floating_; }
    // The flag is mirrored into a dynamic property and the header repaints to add or drop its
    // chip.
    void setFloating(bool floating) {
        floating_ = floating;
        setProperty("floating", floating);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // A docked header paints nothing of its own.
        if (!floating_) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = AppPaletteContext::colors(this).background;
        // The chip takes the background colour at headerChipAlpha, so the scrolled content behind
        // it stays partly visible.
        fill.setAlpha(board_create_colors::headerChipAlpha);
        QPainterPath chip;
        chip.addRoundedRect(QRectF(rect()), 12, 12);
        painter.fillPath(chip, fill);
    }

private:
    bool floating_ = false;
};

class DetailFrame : public QWidget {
public:
    DetailFrame(QWidget* content, const AppIcons& icons, const QString& iconName, QColor accent, const QString& title,
                QWidget* parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("create-detail"));
        column_ = new QVBoxLayout(this);
        column_->setContentsMargins(0, 0, 0, 0);
        column_->setSpacing(0);
        header_ = new DetailHeader(this);
        header_->setObjectName(QStringLiteral("create-detail-header"));
        headerRow_ = new QHBoxLayout(header_);
        headerRow_->setSpacing(10);
        auto* icon = new QLabel(header_);
        // The icon is rendered once, at the device pixel ratio in effect at construction.
        icon->setPixmap(icons.pixmap(iconName, accent, 28, devicePixelRatioF()));
        auto* heading = new QLabel(title, header_);
        heading->setObjectName(QStringLiteral("create-detail-title"));
        heading->setProperty("textRole", QStringLiteral("titleLarge"));
        headerRow_->addWidget(icon);
        headerRow_->addWidget(heading, 1);
        divider_ = new QFrame(this);
        divider_->setFrameShape(QFrame::HLine);
        divider_->setFixedHeight(1);
        auto* scroll = new QScrollArea(this);
        scroll->setObjectName(QStringLiteral("create-detail-scroll"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto* centred = new QWidget(scroll);
        centring_ = new QHBoxLayout(centred);
        // The content is reparented into the centring widget, which the scroll area resizes.
        content->setParent(centred);
        content->setMaximumWidth(kMaxDetailWidth);
        // Centred by stretches, not by alignment: where the content is higher than the window, an aligned item
        // was given less height than its children need once wrapped texts had come and gone, and they overlapped.
        centring_->addStretch(1);
        // Stretch factors of 1 : 700 : 1 give the content nearly all spare width; past its 700
        // maximum the side stretches take the rest.
        centring_->addWidget(content, kMaxDetailWidth);
        centring_->addStretch(1);
        scroll->setWidget(centred);
        column_->addWidget(header_);
        column_->addWidget(divider_);
        column_->addWidget(scroll, 1);
        // Places the header for the window size at construction time.
        arrange();
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        arrange();
    }
    void changeEvent(QEvent* event) override {
        // Switching to or from right-to-left moves the floating chip to the other edge.
        if (event->type() == QEvent::LayoutDirectionChange) arrange();
        QWidget::changeEvent(event);
    }

private:
    // Portrait or landscape by the window, as a phone turned sideways is; a desktop window wider than high counts
    // as landscape too.
    void arrange() {
        // The decision follows the top-level window's shape, not this frame's own size.
        const QSize window = this->window()->size();
        const bool floating = window.width() > window.height();
        // Layout membership and margins change only when the mode flips; the chip's geometry below
        // is recomputed on every call.
        if (floating != header_->isFloating()) {
            header_->setFloating(floating);
            if (floating) {
                // Taken out of the column, but still a child of the frame, so it can be placed by
                // hand over the scroll area.
                column_->removeWidget(header_);
                headerRow_->setContentsMargins(12, 8, 12, 8);
                // The 72 top margin moves the content down, under the floating chip.
                centring_->setContentsMargins(24, 72, 24, 24);
            } else {
                // Back at the top of the column, above the divider.
                column_->insertWidget(0, header_);
                headerRow_->setContentsMargins(24, 16, 24, 8);
                centring_->setContentsMargins(24, 24, 24, 24);
            }
            divider_->setVisible(!floating);
        }
        if (!floating) return;
        // 16 from the top, 24 from the start edge.
        const int width = std::min(header_->sizeHint().width(), std::max(0, this->width() - 48));
        // In right-to-left the chip hugs the right edge: a frame 800 wide with a 200 wide chip
        // gives x = 576.
        const int x = layoutDirection() == Qt::RightToLeft ? this->width() - 24 - width : 24;
        header_->setGeometry(x, 16, width, header_->sizeHint().height());
        // The header was created before the scroll area and so sits below it in the stacking
        // order; raising it keeps the chip painted on top.
        header_->raise();
    }

    QVBoxLayout* column_;
    DetailHeader* header_;
    QHBoxLayout* headerRow_;
    QFrame* divider_;
    QHBoxLayout* centring_;
};

}  // namespace

QWidget* makeDetailLayout(QWidget* content, const AppIcons& icons, const QString& iconName, QColor accent,
                          const QString& title, QWidget* parent) {
    // The frame is created with the given parent, which owns it under Qt's parent–child rules.
    return new DetailFrame(content, icons, iconName, accent, title, parent);
}

}  // namespace tovaka
