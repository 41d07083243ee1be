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

QWidget* hostFor(QWidget* context) {
    for (QWidget* widget = context; widget; widget = widget->parentWidget())
        if (auto* frame = qobject_cast<PinDialogFrame*>(widget)) return frame;
    return context->window();
}

}  // namespace

PinDialogFrame::PinDialogFrame(QWidget* context) : QWidget(hostFor(context)) {
    setObjectName(QStringLiteral("pinDialogFrame"));
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    card_ = new QFrame(this);
    card_->setObjectName(QStringLiteral("pinDialogCard"));
    content_ = new QVBoxLayout(card_);
    content_->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    content_->setSpacing(16);
    qApp->installEventFilter(this);
    parentWidget()->installEventFilter(this);
    hide();
}

PinDialogFrame::~PinDialogFrame() { qApp->removeEventFilter(this); }

void PinDialogFrame::place() {
    const QRect area = parentWidget()->rect();
    setGeometry(area);
    const int width = std::min(kMaxWidth, area.width());
    const int height = std::min(
        card_->heightForWidth(width) > 0 ? card_->heightForWidth(width) : card_->sizeHint().height(), area.height());
    card_->setGeometry((area.width() - width) / 2, (area.height() - height) / 2, width, height);
}

QCoro::Task<bool> PinDialogFrame::run(QPointer<PinDialogFrame> frame) {
    if (!frame) co_return false;
    // Owned by this frame of the coroutine: a dialog deleted with its window never reports its end.
    auto gone = std::make_unique<DialogGone>();
    DialogGone* signal = gone.get();
    auto accepted = std::make_shared<bool>(false);
    QObject::connect(frame.data(), &PinDialogFrame::finished, signal, [accepted, signal](bool result) {
        *accepted = result;
        emit signal->gone();
    });
    QObject::connect(frame.data(), &QObject::destroyed, signal, &DialogGone::gone);
    auto closing = qCoro(signal, &DialogGone::gone);
    frame->place();
    frame->show();
    frame->raise();
    frame->setFocus();
    co_await std::move(closing);
    co_return *accepted;
}

void PinDialogFrame::finish(bool accepted) {
    if (finished_) return;
    finished_ = true;
    qApp->removeEventFilter(this);
    hide();
    emit finished(accepted);
    deleteLater();
}

void PinDialogFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor::fromRgba(pin_lock_colors::dialogScrim));
    const AppPalette& colors = AppPaletteContext::colors(this);
    painter.setBrush(colors.card);
    // The high-contrast card stands out by its outline, not by a shadow.
    painter.setPen(colors.isHighContrast ? QPen(colors.border, 2) : QPen(Qt::NoPen));
    painter.drawRoundedRect(QRectF(card_->geometry()).adjusted(1, 1, -1, -1), AppBorders::borderRadiusXl,
                            AppBorders::borderRadiusXl);
}

bool PinDialogFrame::hasFrameAbove() const {
    const QList<PinDialogFrame*> inner = findChildren<PinDialogFrame*>();
    return std::any_of(inner.begin(), inner.end(), [](const PinDialogFrame* frame) { return !frame->isFinished(); });
}

void PinDialogFrame::mousePressEvent(QMouseEvent* event) {
    if (!card_->geometry().contains(event->position().toPoint())) dismiss();
    event->accept();
}

void PinDialogFrame::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) return dismiss();
    QWidget::keyPressEvent(event);
}

bool PinDialogFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible()) place();
    // The content changed (the other view, an error line): the card takes its new height.
    if (watched == card_ && event->type() == QEvent::LayoutRequest && isVisible())
        QMetaObject::invokeMethod(
            this, [this] { place(); }, Qt::QueuedConnection);
    if (!finished_ && isVisible() && watched->isWidgetType() && watched != this) {
        auto* widget = static_cast<QWidget*>(watched);
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
                // Modal within its window: a dialog laid over this one lies inside it and still takes input.
                if (isAncestorOf(widget) || widget->window() != window()) break;
                // The back key, wherever the focus was left, is this dialog's.
                if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
                    !hasFrameAbove())
                    dismiss();
                return true;
            default:
                break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace tovaka
