/*
 * Keeps a tile picture view alive in a window that is never shown on screen, and copies it into a
 * cached image that an effect can draw under any transform. The constructor moves the view into
 * that window. The event filter marks the cache stale on every repaint request from the window and
 * emits changed(). paint() re-renders the cache only when it is stale or when the target's device
 * pixel size has changed.
 */
#include "presentation/board/game_effects/offscreen_tile_picture.h"

#include <QEvent>
#include <QPainter>
#include <QWidget>
#include <algorithm>

namespace tovaka {

OffscreenTilePicture::OffscreenTilePicture(QWidget* view, int side, QObject* parent) : QObject(parent), view_(view) {
    if (!view) return;
    window_ = std::make_unique<QWidget>();
    window_->setAttribute(Qt::WA_DontShowOnScreen);
    window_->setObjectName(QStringLiteral("offscreenTilePicture"));
    // The side is clamped to at least 1, so the window never has zero size and the divisors in
    // paint() stay non-zero.
    const int s = std::max(side, 1);
    window_->resize(s, s);
    view->setParent(window_.get());
    view->setGeometry(0, 0, s, s);
    view->show();
    window_->installEventFilter(this);
    window_->show();
}

OffscreenTilePicture::~OffscreenTilePicture() {
    if (window_) window_->removeEventFilter(this);
}

bool OffscreenTilePicture::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_.get() && event->type() == QEvent::UpdateRequest) {
        stale_ = true;
        emit changed();
    }
    return QObject::eventFilter(watched, event);
}

void OffscreenTilePicture::paint(QPainter& painter, const QRectF& target) {
    if (!window_ || !view_ || target.isEmpty()) return;
    // The device scale is the length of a unit x vector after the device transform. At 2x, a
    // 100-unit target gets a 200-pixel copy; the scale is never taken below 1.
    const qreal scale = painter.deviceTransform().map(QLineF(0, 0, 1, 0)).length();
    const QSize pixels = (target.size() * std::max<qreal>(scale, 1.0)).toSize();
    if (stale_ || copy_.size() != pixels) {
        copy_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        copy_.fill(Qt::transparent);
        QPainter p(&copy_);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.scale(pixels.width() / qreal(window_->width()), pixels.height() / qreal(window_->height()));
        window_->render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
        stale_ = false;
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, copy_);
    painter.restore();
}

}  // namespace tovaka
