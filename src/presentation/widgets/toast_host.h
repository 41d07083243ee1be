#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <chrono>

#include "presentation/widgets/toast_view.h"

namespace tovaka {

// The active toasts of the program, shown on one overlay widget (the root window, which owns its host).
// Lays the toasts out in the bottom end corner, oldest lowest.
class ToastHost : public QObject {
    Q_OBJECT
public:
    static constexpr int kEdgeMargin = 24;
    static constexpr int kSpacing = 72;

    struct Timing {
        std::chrono::milliseconds animation{300};
    };

    // Becomes a child of the overlay.
    explicit ToastHost(QWidget* overlay);
    ToastHost(QWidget* overlay, Timing timing);

    // The host of the context's window, else of a window further up; else a new one on the context's window.
    static ToastHost* of(QWidget* context);

    QWidget* overlay() const { return overlay_; }
    ToastView* show(const QString& message, std::chrono::milliseconds duration, ToastType type);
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
    void remove(ToastView* toast);

    QWidget* overlay_;
    Timing timing_;
    QList<QPointer<ToastView>> toasts_;
    int bottomInset_ = 0;
};

}  // namespace tovaka
