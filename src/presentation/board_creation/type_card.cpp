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

#include "core/theme/app_borders.h"
#include "core/theme/app_palette_context.h"
#include "core/theme/board_create_colors.h"
#include "presentation/widgets/app_icons.h"

namespace tovaka {

namespace {

constexpr int kBadge = 72;
constexpr int kIcon = 36;
constexpr int kMaxDetailWidth = 700;

}  // namespace

TypeCard::TypeCard(const AppIcons& icons, QString iconName, QColor accent, std::function<void()> action,
                   QWidget* parent)
    : QWidget(parent),
      icons_(icons),
      iconName_(std::move(iconName)),
      accent_(accent),
      action_(std::move(action)),
      title_(new QLabel(this)),
      subtitle_(new QLabel(this)) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QString());
    setMinimumHeight(200);
    auto* column = new QVBoxLayout(this);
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
    setAccessibleName(title);
}

void TypeCard::activate() {
    if (action_) action_();
}

void TypeCard::paintEvent(QPaintEvent*) {
    const AppPalette& colors = AppPaletteContext::colors(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF card = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (pressed_) {
        // The pressed card stands at 96 % of its size.
        const QPointF centre = card.center();
        card = QRectF(0, 0, card.width() * 0.96, card.height() * 0.96);
        card.moveCenter(centre);
    }
    QPainterPath path;
    path.addRoundedRect(card, AppBorders::borderRadiusLg, AppBorders::borderRadiusLg);
    painter.fillPath(path, colors.card);
    painter.setPen(QPen(hasFocus() ? colors.primary : colors.border, hasFocus() ? 2 : 1));
    painter.drawPath(path);
    QColor tint = accent_;
    tint.setAlpha(board_create_colors::badgeAlpha);
    const QRectF badge(card.center().x() - kBadge / 2.0, card.top() + 24, kBadge, kBadge);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    painter.drawEllipse(badge);
    const QPixmap icon = icons_.pixmap(iconName_, accent_, kIcon, devicePixelRatioF());
    if (!icon.isNull())
        painter.drawPixmap(QPointF(badge.center().x() - kIcon / 2.0, badge.center().y() - kIcon / 2.0), icon);
}

void TypeCard::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    pressed_ = true;
    update();
}

void TypeCard::mouseReleaseEvent(QMouseEvent* event) {
    if (!pressed_) return QWidget::mouseReleaseEvent(event);
    pressed_ = false;
    update();
    if (rect().contains(event->position().toPoint())) activate();
}

void TypeCard::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        activate();
        return;
    }
    QWidget::keyPressEvent(event);
}

QWidget* makeDetailLayout(QWidget* content, const AppIcons& icons, const QString& iconName, QColor accent,
                          const QString& title, QWidget* parent) {
    auto* frame = new QWidget(parent);
    frame->setObjectName(QStringLiteral("create-detail"));
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QWidget(frame);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(24, 16, 24, 8);
    headerRow->setSpacing(10);
    auto* icon = new QLabel(header);
    icon->setPixmap(icons.pixmap(iconName, accent, 28, frame->devicePixelRatioF()));
    auto* heading = new QLabel(title, header);
    heading->setObjectName(QStringLiteral("create-detail-title"));
    heading->setProperty("textRole", QStringLiteral("titleLarge"));
    headerRow->addWidget(icon);
    headerRow->addWidget(heading, 1);
    auto* divider = new QFrame(frame);
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    auto* scroll = new QScrollArea(frame);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* centred = new QWidget(scroll);
    auto* centring = new QHBoxLayout(centred);
    centring->setContentsMargins(24, 24, 24, 24);
    content->setParent(centred);
    content->setMaximumWidth(kMaxDetailWidth);
    centring->addWidget(content, 1, Qt::AlignHCenter | Qt::AlignTop);
    scroll->setWidget(centred);
    column->addWidget(header);
    column->addWidget(divider);
    column->addWidget(scroll, 1);
    return frame;
}

}  // namespace tovaka
