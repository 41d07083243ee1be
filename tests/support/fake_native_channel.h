/*
 * Stands in for a native channel in tests: each invokeBool call is logged in calls, then the
 * method's scripted Reply picks a true, false or empty answer, or an exception of the matching
 * kind.
 */
#pragma once

#include <QHash>
#include <QStringList>
#include <stdexcept>

#include "data/services/native_channel.h"

namespace tovaka {

// A scripted native side: each method answers yes, no or nothing, or fails in one of the ways a channel can.
class FakeNativeChannel : public NativeChannel {
public:
    // The last three map to PlatformChannelException, MissingChannelHandlerException and
    // std::logic_error, in that order.
    enum class Reply { yes, no, none, platformError, missingHandler, otherError };

    explicit FakeNativeChannel(QString name = QStringLiteral("test/channel")) : name_(std::move(name)) {}

    QString name() const override { return name_; }

    // The call is recorded before the reply is looked up, so throwing calls still appear in calls.
    // A method with no entry in replies acts as missingHandler, so an empty hash makes every call
    // throw.
    QCoro::Task<std::optional<bool>> invokeBool(QString method) override {
        calls.append(method);
        switch (replies.value(method, Reply::missingHandler)) {
            case Reply::yes:
                co_return true;
            case Reply::no:
                co_return false;
            case Reply::none:
                co_return std::nullopt;
            case Reply::platformError:
                throw PlatformChannelException(QStringLiteral("ERR"), QStringLiteral("refused"));
            case Reply::missingHandler:
                throw MissingChannelHandlerException("no handler for " + method.toStdString());
            case Reply::otherError:
                throw std::logic_error("unexpected answer type");
        }
        // Reached only for a Reply value outside the listed cases, which answers nothing.
        co_return std::nullopt;
    }

    QHash<QString, Reply> replies;
    QStringList calls;

private:
    QString name_;
};

}  // namespace tovaka
