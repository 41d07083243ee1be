#pragma once

#include <QString>
#include <QtGlobal>

namespace tovaka {

class DebugLogService;

// While it lives, every Qt message of a "tovaka.*" category also becomes an entry of the debug log, and every
// message still goes on to the handler that was installed before. The console therefore shows each line once:
// these entries are not echoed again, and the service's own echo (tovaka.debuglog) is never recorded.
// Messages from other threads are recorded on the log's thread. The log must outlive the handler.
class DebugLogMessageHandler {
public:
    explicit DebugLogMessageHandler(DebugLogService& log);
    ~DebugLogMessageHandler();  // restores the handler installed before
    DebugLogMessageHandler(const DebugLogMessageHandler&) = delete;
    DebugLogMessageHandler& operator=(const DebugLogMessageHandler&) = delete;

    // The debug log's level for a message type: "debug", "info", "warn" or "error".
    static QString levelOf(QtMsgType type);

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message);

    DebugLogService& log_;
};

}  // namespace tovaka
