#include "presentation/widgets/app_toast.h"

#include "presentation/widgets/toast_host.h"

namespace tovaka {

ToastView* AppToast::show(QWidget* context, const QString& message, std::chrono::milliseconds duration,
                          ToastType type) {
    ToastHost* host = ToastHost::of(context);
    return host ? host->show(message, duration, type) : nullptr;
}

ToastView* AppToast::show(QWidget* context, const QString& message, ToastType type) {
    return show(context, message, std::chrono::seconds(4), type);
}

}  // namespace tovaka
