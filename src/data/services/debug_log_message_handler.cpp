#include "data/services/debug_log_message_handler.h"

#include <QList>
#include <QMetaObject>
#include <QMutex>
#include <QScopeGuard>
#include <QThread>
#include <QVarLengthArray>

#include "core/util/log_categories.h"
#include "data/services/debug_log_service.h"

namespace tovaka {

namespace {

// Message handlers are process-wide; so is the list of logs they feed. Messages arrive from any thread.
struct InstalledHandlers {
    QRecursiveMutex mutex;
    QList<DebugLogMessageHandler*> handlers;  // oldest first
    QtMessageHandler previous = nullptr;      // the handler installed before the oldest
};

InstalledHandlers& installed() {
    static InstalledHandlers state;
    return state;
}

// Set while this thread writes an entry: whatever that logs goes to the console only, never around again.
thread_local bool recording = false;

bool isRecorded(const char* category) {
    if (!category) return false;
    const QLatin1String name(category);
    return name.startsWith(QLatin1String("tovaka.")) && name != QLatin1String(lcDebugLog().categoryName());
}

// On the log's thread. The console already has the line from the previous handler, so it is not echoed again.
void write(DebugLogService* log, const QString& message, QtMsgType type) {
    recording = true;
    const auto done = qScopeGuard([] { recording = false; });
    log->log(message, {.level = DebugLogMessageHandler::levelOf(type), .echo = false});
}

}  // namespace

DebugLogMessageHandler::DebugLogMessageHandler(DebugLogService& log) : log_(log) {
    InstalledHandlers& state = installed();
    QMutexLocker lock(&state.mutex);
    if (state.handlers.isEmpty()) state.previous = qInstallMessageHandler(&DebugLogMessageHandler::handle);
    state.handlers.append(this);
}

DebugLogMessageHandler::~DebugLogMessageHandler() {
    InstalledHandlers& state = installed();
    QMutexLocker lock(&state.mutex);
    state.handlers.removeOne(this);
    if (state.handlers.isEmpty()) qInstallMessageHandler(state.previous);
}

QString DebugLogMessageHandler::levelOf(QtMsgType type) {
    switch (type) {
        case QtDebugMsg:
            return QStringLiteral("debug");
        case QtInfoMsg:
            return QStringLiteral("info");
        case QtWarningMsg:
            return QStringLiteral("warn");
        case QtCriticalMsg:
        case QtFatalMsg:
            return QStringLiteral("error");
    }
    return QStringLiteral("info");
}

void DebugLogMessageHandler::handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    InstalledHandlers& state = installed();
    QtMessageHandler previous = nullptr;
    QVarLengthArray<DebugLogService*, 2> here;
    {
        QMutexLocker lock(&state.mutex);
        previous = state.previous;
        if (!recording && isRecorded(context.category)) {
            QVarLengthArray<DebugLogService*, 2> logs;
            for (const DebugLogMessageHandler* handler : std::as_const(state.handlers)) {
                if (!logs.contains(&handler->log_)) logs.append(&handler->log_);
            }
            for (DebugLogService* log : logs) {
                if (log->thread() == QThread::currentThread()) {
                    here.append(log);
                } else {
                    // Posted while its handler is installed, so the log is still there; a log destroyed before
                    // the call takes its pending calls with it.
                    QMetaObject::invokeMethod(
                        log, [log, message, type] { write(log, message, type); }, Qt::QueuedConnection);
                }
            }
        }
    }
    // Written without the lock: a slot of the log may wait for another thread that is about to log.
    for (DebugLogService* log : here) write(log, message, type);
    if (previous) previous(type, context, message);
}

}  // namespace tovaka
