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

    // Returns at once; the toast dismisses itself after `duration` or when tapped. Null without a context.
    static ToastView* show(QWidget* context, const QString& message,
                           std::chrono::milliseconds duration = std::chrono::seconds(4),
                           ToastType type = ToastType::info);
    static ToastView* show(QWidget* context, const QString& message, ToastType type);
};

}  // namespace tovaka
