#include "presentation/widgets/app_toast.h"

#include <QEvent>
#include <QHash>
#include <QPointer>
#include <algorithm>

#include "presentation/widgets/toast_host.h"

namespace tovaka {

namespace {

// The panels that one host's toasts keep clear of, each with the bottom inset it needs. The host's own inset from
// before the first panel comes back once no panel needs more.
class ToastClearances : public QObject {
public:
    static ToastClearances* of(ToastHost& host) {
        const QString name = QStringLiteral("toastClearances");
        if (QObject* found = host.findChild<QObject*>(name, Qt::FindDirectChildrenOnly))
            return static_cast<ToastClearances*>(found);
        auto* made = new ToastClearances(host);
        made->setObjectName(name);
        return made;
    }

    void set(const QObject* area, int inset) {
        needed_.insert(area, inset);
        apply();
    }
    void remove(const QObject* area) {
        needed_.remove(area);
        apply();
    }

private:
    explicit ToastClearances(ToastHost& host) : QObject(&host), host_(host), base_(host.bottomInset()) {}

    void apply() {
        int inset = base_;
        for (int needed : std::as_const(needed_)) inset = std::max(inset, needed);
        if (inset != host_.bottomInset()) host_.setBottomInset(inset);
    }

    ToastHost& host_;
    int base_;
    QHash<const QObject*, int> needed_;
};

// Watches one panel and tells its window's host how far up the toasts must stand.
class ToastClearance : public QObject {
public:
    explicit ToastClearance(QWidget* area) : QObject(area), area_(area) {
        setObjectName(QStringLiteral("toastClearance"));
        area->installEventFilter(this);
        update();
    }

    ~ToastClearance() override {
        // The area is being destroyed: only its address is used.
        if (clearances_) clearances_->remove(area_);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Show:
            case QEvent::Hide:
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::ParentChange:
            case QEvent::LayoutDirectionChange:
                update();
                break;
            default:
                break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void update() {
        // Until the area is shown it may not be in its final window yet: ask for the host only then.
        if (!area_->isVisible()) {
            if (clearances_) clearances_->remove(area_);
            return;
        }
        ToastHost* host = ToastHost::of(area_);
        if (!host) return;
        QWidget* overlay = host->overlay();
        if (overlay_ != overlay) {
            if (overlay_) overlay_->removeEventFilter(this);
            overlay_ = overlay;
            // A new window size moves the toasts' column even where the area keeps its place.
            overlay_->installEventFilter(this);
        }
        ToastClearances* clearances = ToastClearances::of(*host);
        if (clearances_ && clearances_ != clearances) clearances_->remove(area_);
        clearances_ = clearances;
        clearances_->set(area_, neededInset(*overlay));
    }

    int neededInset(QWidget& overlay) const {
        if (!overlay.isAncestorOf(area_)) return 0;
        const QRect area(area_->mapTo(&overlay, QPoint(0, 0)), area_->size());
        // The column the toasts stand in, at the end side of the window.
        const int width = std::max(0, std::min(ToastView::kMaxWidth, overlay.width() - 2 * ToastHost::kEdgeMargin));
        const int x = overlay.layoutDirection() == Qt::RightToLeft ? ToastHost::kEdgeMargin
                                                                   : overlay.width() - ToastHost::kEdgeMargin - width;
        if (area.right() < x || area.left() > x + width - 1) return 0;
        return std::max(0, overlay.height() - area.top());
    }

    QWidget* area_;
    QPointer<QWidget> overlay_;
    QPointer<ToastClearances> clearances_;
};

}  // namespace

ToastView* AppToast::show(QWidget* context, const QString& message, std::chrono::milliseconds duration,
                          ToastType type) {
    ToastHost* host = ToastHost::of(context);
    // The context is what the toast answers: it stays in view (a whole screen as context is left as it is).
    return host ? host->show(message, duration, type, context) : nullptr;
}

ToastView* AppToast::show(QWidget* context, const QString& message, ToastType type) {
    return show(context, message, std::chrono::seconds(4), type);
}

void AppToast::keepClearOf(QWidget* area) {
    if (area && !area->findChild<QObject*>(QStringLiteral("toastClearance"), Qt::FindDirectChildrenOnly))
        new ToastClearance(area);
}

}  // namespace tovaka
