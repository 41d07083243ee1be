/*
 * Fails every call, naming the method and this channel.
 */
#include "data/services/desktop_native_channel.h"

namespace tovaka {

QCoro::Task<std::optional<bool>> DesktopNativeChannel::invokeBool(QString method) {
    throw MissingChannelHandlerException(
        QStringLiteral("no handler for method %1 on channel %2").arg(method, name_).toStdString());
    // Makes this a coroutine, so the throw surfaces where the task is awaited.
    co_return std::nullopt;
}

}  // namespace tovaka
