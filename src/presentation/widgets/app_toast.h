#pragma once

#include <QString>
#include <QWidget>
#include <chrono>

#include "presentation/widgets/toast_view.h"

namespace tovaka {

// Short confirmations and errors, shown over the current screen.
class AppToast {
public:
    AppToast() = delete;

    // Returns at once; the toast dismisses itself after `duration` or when tapped. Null without a context. The
    // context is the control the toast answers: the toast never lies over it (see ToastHost).
    static ToastView* show(QWidget* context, const QString& message,
                           std::chrono::milliseconds duration = std::chrono::seconds(4),
                           ToastType type = ToastType::info);
    static ToastView* show(QWidget* context, const QString& message, ToastType type);

    // Keeps the toasts of `area`'s window off `area` while it is shown: a panel at the bottom of a screen on the
    // toasts' side (a live preview, say) lifts them to stand above it. Lasts as long as the area; other screens'
    // toasts stand where they always do.
    static void keepClearOf(QWidget* area);
};

}  // namespace tovaka
