/*
 * Keeps the overlay's live toasts in order, oldest first, and stacks them up from the bottom end
 * corner, each next toast kSpacing higher. Every change (a new toast, a removal, a new inset, or
 * the overlay's resize or direction change seen through an event filter) reruns relayout, which
 * measures each toast for the overlay's width and asks stackBottom where the stack may stand. A
 * toast calls remove once its exit animation ends, and a map from toast to the control it answers
 * tells stackBottom what to keep clear of.
 */
#include "presentation/widgets/toast_host.h"

#include <QEvent>
#include <algorithm>

namespace tovaka {

ToastHost::ToastHost(QWidget* overlay) : ToastHost(overlay, Timing{}) {}

ToastHost::ToastHost(QWidget* overlay, Timing timing) : QObject(overlay), overlay_(overlay), timing_(timing) {
    setObjectName(QStringLiteral("toastHost"));
    overlay_->installEventFilter(this);
}

ToastHost* ToastHost::of(QWidget* context) {
    if (!context) return nullptr;
    // Walks from the context's window to the window of each parent in turn, finding a host only as
    // a direct child; without one a new host is made on the context's own window, which then owns
    // it.
    for (QWidget* window = context->window(); window;) {
        if (auto* host = window->findChild<ToastHost*>(QString(), Qt::FindDirectChildrenOnly)) return host;
        QWidget* parent = window->parentWidget();
        window = parent ? parent->window() : nullptr;
    }
    return new ToastHost(context->window());
}

ToastView* ToastHost::show(const QString& message, std::chrono::milliseconds duration, ToastType type,
                           QWidget* answers) {
    auto* toast = new ToastView(*this, overlay_, message, type, duration, timing_.animation);
    toasts_.append(toast);
    // Only a control inside the overlay, and not the overlay itself, is remembered; any other
    // `answers` is ignored.
    if (answers && answers != overlay_ && overlay_->isAncestorOf(answers)) answered_.insert(toast, answers);
    // Laid out before it starts so the toast animates toward its rest place.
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
    // Negative insets are clamped to 0.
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
    // Toasts deleted elsewhere leave null pointers; dropping them first keeps sizes and toasts_
    // aligned by index below.
    toasts_.removeIf([](const QPointer<ToastView>& toast) { return toast.isNull(); });
    const int width = overlay_->width();
    const bool rtl = overlay_->layoutDirection() == Qt::RightToLeft;
    QList<QSize> sizes;
    for (ToastView* toast : std::as_const(toasts_)) sizes.append(toast->sizeFor(width));
    bool otherSide = false;
    const int base = stackBottom(sizes, rtl, &otherSide);
    // Left to right the stack stands at the right edge; right to left flips it to the left, and
    // otherSide flips it back again.
    const bool atLeft = rtl != otherSide;
    for (int i = 0; i < toasts_.size(); ++i) {
        const QSize size = sizes[i];
        // Bottoms step by kSpacing whatever each toast's height; e.g. base 500 puts the second
        // toast's bottom at 428.
        const int bottom = base - i * kSpacing;
        const int x = atLeft ? kEdgeMargin : width - kEdgeMargin - size.width();
        toasts_[i]->setRestGeometry(QRect(QPoint(x, bottom - size.height()), size));
    }
}

int ToastHost::stackBottom(const QList<QSize>& sizes, bool rightToLeft, bool* otherSide) const {
    *otherSide = false;
    const int width = overlay_->width();
    const int height = overlay_->height();
    const int corner = height - bottomInset_ - kEdgeMargin;
    // The controls the toasts answer, where they are now; a widget of half the overlay or more is a screen.
    QList<QRect> keepClear;
    for (const QPointer<ToastView>& toast : toasts_) {
        const QWidget* control = toast ? answered_.value(toast.data()).data() : nullptr;
        if (!control || !control->isVisible() || !overlay_->isAncestorOf(control)) continue;
        const QRect at(control->mapTo(overlay_, QPoint(0, 0)), control->size());
        // A control of half the overlay's area or more is treated as a screen and not kept clear
        // of; e.g. in an 800x600 overlay a 400x600 control is skipped. The products use 64 bits so
        // large sizes cannot overflow.
        if (2 * qint64(at.width()) * at.height() < qint64(width) * height) keepClear.append(at);
    }
    const auto stackAt = [&](int base, bool startSide = false) {
        QRect stack;
        for (int i = 0; i < sizes.size(); ++i) {
            // startSide picks the side opposite the usual corner for the given direction.
            const int x = rightToLeft != startSide ? kEdgeMargin : width - kEdgeMargin - sizes[i].width();
            stack |= QRect(QPoint(x, base - i * kSpacing - sizes[i].height()), sizes[i]);
        }
        return stack;
    };
    const auto isClear = [&](int base, bool startSide = false) {
        const QRect stack = stackAt(base, startSide);
        return std::none_of(keepClear.cbegin(), keepClear.cend(), [&](const QRect& r) { return r.intersects(stack); });
    };
    // No control to avoid, no toast, or a clear corner: the stack stays in the corner.
    if (keepClear.isEmpty() || sizes.isEmpty() || isClear(corner)) return corner;
    // Up from the corner, just above each control in the way in turn, while the stack stays in the overlay.
    for (int base = corner, steps = 0; steps <= keepClear.size(); ++steps) {
        const QRect stack = stackAt(base);
        int next = base;
        for (const QRect& r : std::as_const(keepClear))
            if (r.intersects(stack)) next = std::min(next, r.top() - kControlGap);
        if (next == base) break;
        base = next;
        if (stackAt(base).top() < kEdgeMargin) break;
        if (isClear(base)) return base;
    }
    // Else at the other side of the window, in its corner, if nothing it answers lies there.
    if (isClear(corner, true)) {
        *otherSide = true;
        return corner;
    }
    // Nowhere clear: the stack stays in the usual corner even over the control.
    return corner;
}

void ToastHost::remove(ToastView* toast) {
    // Stale null entries are dropped along with the toast before the layout reruns.
    toasts_.removeIf([toast](const QPointer<ToastView>& entry) { return entry.isNull() || entry == toast; });
    answered_.remove(toast);
    relayout();
}

}  // namespace tovaka
