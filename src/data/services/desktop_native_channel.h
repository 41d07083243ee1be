#pragma once

#include "data/services/native_channel.h"

namespace tovaka {

// Desktop hosts register no native handler for any channel: every call fails with
// MissingChannelHandlerException, and callers answer as they do for a missing handler.
class DesktopNativeChannel : public NativeChannel {
public:
    explicit DesktopNativeChannel(QString name) : name_(std::move(name)) {}

    QString name() const override { return name_; }
    QCoro::Task<std::optional<bool>> invokeBool(QString method) override;

private:
    QString name_;
};

}  // namespace tovaka
