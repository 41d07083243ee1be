/*
 * Covers the whole parent with a scrim and shows one content widget in a side panel, following the
 * parent's size through an event filter set in the constructor. open swaps in new content and
 * raises the drawer; close, or a press outside the panel, deletes the content and hides the
 * drawer.
 */
#include "presentation/board_edit/board_edit_screen_drawer.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "core/theme/app_palette_context.h"
#include "core/theme/board_edit_colors.h"

namespace tovaka {

BoardEditDrawer::BoardEditDrawer(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("board-edit-drawer"));
    hide();
    // The drawer tracks the parent's resizes through this filter, so the constructor needs a
    // non-null parent.
    parent->installEventFilter(this);
}

QRect BoardEditDrawer::panelRect() const {
    // With a 0.9 share: a parent 400 wide gives a panel of 360, and one 1000 wide gives 500.
    const int w = std::min(maxWidth, static_cast<int>(width() * widthShare));
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    return QRect(rtl ? 0 : width() - w, 0, w, height());
}

void BoardEditDrawer::open(QWidget* content) {
    // Any previous content is deleted later, so only one content widget stays in the panel.
    if (content_) content_->deleteLater();
    content_ = content;
    content_->setParent(this);
    content_->setAutoFillBackground(true);
    content_->setBackgroundRole(QPalette::Window);
    fitParent();
    content_->show();
    show();
    raise();
}

void BoardEditDrawer::close() {
    if (content_) content_->deleteLater();
    content_ = nullptr;
    hide();
}

void BoardEditDrawer::fitParent() {
    if (parentWidget()) setGeometry(parentWidget()->rect());
    if (content_) content_->setGeometry(panelRect());
}

void BoardEditDrawer::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgba(board_edit_colors::drawerScrim));
    painter.fillRect(panelRect(), AppPaletteContext::colors(this).surface);
}

void BoardEditDrawer::mousePressEvent(QMouseEvent* event) {
    // A press inside the panel that reaches the drawer leaves it open.
    if (!panelRect().contains(event->position().toPoint())) close();
}

bool BoardEditDrawer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) fitParent();
    return QWidget::eventFilter(watched, event);
}

void BoardEditDrawer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (content_) content_->setGeometry(panelRect());
}

}  // namespace tovaka
