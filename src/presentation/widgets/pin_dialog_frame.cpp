/*
 * Lays a dimmed overlay over the host and centres a card in it, whose content layout callers fill;
 * run shows the frame and waits. finish hands the finished signal to end. run turns either
 * finished or the frame's destruction into a single DialogGone signal, so the waiting coroutine
 * resumes either way. A frame opened from inside another frame becomes that frame's child, which
 * lets hasFrameAbove find it and leaves Escape to the innermost unfinished frame.
 */
#include "presentation/widgets/pin_dialog_frame.h"

#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QFrame>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "core/theme/app_borders.h"
#include "core/theme/app_palette_context.h"
#include "core/theme/pin_lock_colors.h"
#include "presentation/widgets/dialog_wait.h"

namespace tovaka {

namespace {

// Walks up from context to the nearest enclosing PinDialogFrame, falling back to the top-level
// window. context must not be null, since window() is called on it.
QWidget* hostFor(QWidget* context) {
    for (QWidget* widget = context; widget; widget = widget->parentWidget())
        if (auto* frame = qobject_cast<PinDialogFrame*>(widget)) return frame;
    return context->window();
}

}  // namespace

PinDialogFrame::PinDialogFrame(QWidget* context) : WindowOverlay(hostFor(context)) {
    setObjectName(QStringLiteral("pinDialogFrame"));
    // paintEvent paints the scrim and the card itself, so no system background is drawn first.
    setAttribute(Qt::WA_NoSystemBackground);
    card_ = new QFrame(this);
    card_->setObjectName(QStringLiteral("pinDialogCard"));
    content_ = new QVBoxLayout(card_);
    content_->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    content_->setSpacing(16);
    // Stays hidden until run shows it.
    hide();
}

QWidget* PinDialogFrame::panel() const { return card_; }

void PinDialogFrame::place() {
    const QRect area = parentWidget()->rect();
    setGeometry(area);
    const int width = std::min(kMaxWidth, area.width());
    // Example: in a 1000x700 area the card is 460 wide. Its height is its height-for-width, or its
    // size-hint height when the layout gives none, capped at 700.
    const int height = std::min(
        card_->heightForWidth(width) > 0 ? card_->heightForWidth(width) : card_->sizeHint().height(), area.height());
    card_->setGeometry((area.width() - width) / 2, (area.height() - height) / 2, width, height);
}

QCoro::Task<bool> PinDialogFrame::run(QPointer<PinDialogFrame> frame) {
    if (!frame) co_return false;
    // Owned by this frame of the coroutine: a dialog deleted with its window never reports its end.
    auto gone = std::make_unique<DialogGone>();
    DialogGone* signal = gone.get();
    // Shared so the flag outlives the lambda, which is disconnected when the DialogGone object is
    // destroyed.
    auto accepted = std::make_shared<bool>(false);
    QObject::connect(frame.data(), &PinDialogFrame::finished, signal, [accepted, signal](bool result) {
        *accepted = result;
        emit signal->gone();
    });
    QObject::connect(frame.data(), &QObject::destroyed, signal, &DialogGone::gone);
    // The awaitable is created before the frame is shown, so the signal is already being listened
    // for.
    auto closing = qCoro(signal, &DialogGone::gone);
    frame->place();
    frame->show();
    frame->raise();
    frame->setFocus();
    co_await std::move(closing);
    // Stays false when the frame was destroyed without finishing.
    co_return *accepted;
}

void PinDialogFrame::finish(bool accepted) {
    end([this, accepted] { emit finished(accepted); });
}

void PinDialogFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor::fromRgba(pin_lock_colors::dialogScrim));
    const AppPalette& colors = AppPaletteContext::colors(this);
    painter.setBrush(colors.card);
    // The high-contrast card stands out by its outline, not by a shadow.
    painter.setPen(colors.isHighContrast ? QPen(colors.border, 2) : QPen(Qt::NoPen));
    // Inset by one pixel so the 2-pixel high-contrast outline stays within the card's rectangle.
    painter.drawRoundedRect(QRectF(card_->geometry()).adjusted(1, 1, -1, -1), AppBorders::borderRadiusXl,
                            AppBorders::borderRadiusXl);
}

bool PinDialogFrame::hasFrameAbove() const {
    const QList<PinDialogFrame*> inner = findChildren<PinDialogFrame*>();
    // Only inner frames that are not finished count; finished ones may still exist as children.
    return std::any_of(inner.begin(), inner.end(), [](const PinDialogFrame* frame) { return !frame->isFinished(); });
}

bool PinDialogFrame::dismissesOnKeyElsewhere(int key) const { return key == Qt::Key_Escape && !hasFrameAbove(); }

bool PinDialogFrame::eventFilter(QObject* watched, QEvent* event) {
    // The content changed (the other view, an error line): the card takes its new height.
    if (watched == card_ && event->type() == QEvent::LayoutRequest && isVisible())
        QMetaObject::invokeMethod(
            this, [this] { place(); }, Qt::QueuedConnection);
    return WindowOverlay::eventFilter(watched, event);
}

}  // namespace tovaka
