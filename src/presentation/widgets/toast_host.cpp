#include "presentation/widgets/toast_host.h"

#include <QEvent>

namespace tovaka {

ToastHost::ToastHost(QWidget* overlay) : ToastHost(overlay, Timing{}) {}

ToastHost::ToastHost(QWidget* overlay, Timing timing) : QObject(overlay), overlay_(overlay), timing_(timing) {
    setObjectName(QStringLiteral("toastHost"));
    overlay_->installEventFilter(this);
}

ToastHost* ToastHost::of(QWidget* context) {
    if (!context) return nullptr;
    for (QWidget* window = context->window(); window;) {
        if (auto* host = window->findChild<ToastHost*>(QString(), Qt::FindDirectChildrenOnly)) return host;
        QWidget* parent = window->parentWidget();
        window = parent ? parent->window() : nullptr;
    }
    return new ToastHost(context->window());
}

ToastView* ToastHost::show(const QString& message, std::chrono::milliseconds duration, ToastType type) {
    auto* toast = new ToastView(*this, overlay_, message, type, duration, timing_.animation);
    toasts_.append(toast);
    relayout();
    toast->start();
    return toast;
}

QList<ToastView*> ToastHost::activeToasts() const {
    QList<ToastView*> active;
    for (const QPointer<ToastView>& toast : toasts_)
        if (toast) active.append(toast);
    return active;
}

void ToastHost::setBottomInset(int inset) {
    bottomInset_ = qMax(0, inset);
    relayout();
}

bool ToastHost::eventFilter(QObject* watched, QEvent* event) {
    if (watched == overlay_ && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutDirectionChange)) {
        relayout();
    }
    return QObject::eventFilter(watched, event);
}

void ToastHost::relayout() {
    toasts_.removeIf([](const QPointer<ToastView>& toast) { return toast.isNull(); });
    const int width = overlay_->width();
    const int height = overlay_->height();
    const bool rtl = overlay_->layoutDirection() == Qt::RightToLeft;
    for (int i = 0; i < toasts_.size(); ++i) {
        ToastView* toast = toasts_[i];
        const QSize size = toast->sizeFor(width);
        const int bottom = height - bottomInset_ - kEdgeMargin - i * kSpacing;
        const int x = rtl ? kEdgeMargin : width - kEdgeMargin - size.width();
        toast->setRestGeometry(QRect(QPoint(x, bottom - size.height()), size));
    }
}

void ToastHost::remove(ToastView* toast) {
    toasts_.removeIf([toast](const QPointer<ToastView>& entry) { return entry.isNull() || entry == toast; });
    relayout();
}

}  // namespace tovaka
