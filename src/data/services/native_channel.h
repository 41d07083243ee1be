#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>
#include <stdexcept>

namespace tovaka {

// Native code reported an error for a channel call.
class PlatformChannelException : public std::runtime_error {
public:
    PlatformChannelException(const QString& code, const QString& message)
        : std::runtime_error((code + QStringLiteral(": ") + message).toStdString()), code_(code) {}
    const QString& code() const { return code_; }

private:
    QString code_;
};

// Nothing on the native side handles the channel or the call.
class MissingChannelHandlerException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A named channel to native code that carries named calls without arguments, for platform features that have no
// Qt counterpart (screen pinning, the device's home screen).
class NativeChannel {
public:
    virtual ~NativeChannel() = default;

    virtual QString name() const = 0;
    // The call's yes-or-no answer, or nothing when native code answers with none. Throws
    // PlatformChannelException or MissingChannelHandlerException.
    virtual QCoro::Task<std::optional<bool>> invokeBool(QString method) = 0;
};

}  // namespace tovaka
