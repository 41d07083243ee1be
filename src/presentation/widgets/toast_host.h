#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <chrono>

#include "presentation/widgets/toast_view.h"

namespace tovaka {

// The active toasts of the program, shown on one overlay widget (the root window, which owns its host).
// Lays the toasts out in the bottom end corner, oldest lowest. A toast never lies over the control it answers:
// where the corner would cover it, the stack stands just above that control, or, without room above, in the
// bottom corner of the other side. A control counts as such when it takes less than half of the overlay; a whole
// screen does not.
class ToastHost : public QObject {
    Q_OBJECT
public:
    static constexpr int kEdgeMargin = 24;
    static constexpr int kSpacing = 72;
    // Between the stack and a control it keeps clear of.
    static constexpr int kControlGap = 8;

    struct Timing {
        std::chrono::milliseconds animation{300};
    };

    // Becomes a child of the overlay.
    explicit ToastHost(QWidget* overlay);
    ToastHost(QWidget* overlay, Timing timing);

    // The host of the context's window, else of a window further up; else a new one on the context's window.
    static ToastHost* of(QWidget* context);

    QWidget* overlay() const { return overlay_; }
    // `answers`: the control the toast tells about, kept clear of while it lasts (null: none).
    ToastView* show(const QString& message, std::chrono::milliseconds duration, ToastType type,
                    QWidget* answers = nullptr);
    // Oldest first.
    QList<ToastView*> activeToasts() const;

    // The part of the overlay's bottom that the platform covers.
    void setBottomInset(int inset);
    int bottomInset() const { return bottomInset_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class ToastView;
    void relayout();
    // Where the stack's lowest toast has its bottom, given each toast's size, so that no toast covers a control
    // one of them answers; `otherSide` tells that the stack goes to the start side's corner instead.
    int stackBottom(const QList<QSize>& sizes, bool rightToLeft, bool* otherSide) const;
    void remove(ToastView* toast);

    QWidget* overlay_;
    Timing timing_;
    QList<QPointer<ToastView>> toasts_;
    QHash<const ToastView*, QPointer<QWidget>> answered_;
    int bottomInset_ = 0;
};

}  // namespace tovaka
