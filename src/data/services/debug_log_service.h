#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <functional>
#include <optional>

#include "core/util/timestamp.h"

namespace tovaka {

struct DebugLogEntry {
    Timestamp timestamp;  // local time of logging
    QString level = QStringLiteral("info");
    QString message;
    std::optional<QString> stackTrace;

    // "[<local ISO time>] [<level>] <message>", then a line break and the stack trace when there is one.
    QString formatted() const;
};

// Named arguments of DebugLogService::log, e.g. log(msg, {.error = e, .level = "warn"}).
struct DebugLogOptions {
    std::optional<QString> error = std::nullopt;  // appended to the message as ": <error>"
    std::optional<QString> stackTrace = std::nullopt;
    QString level = QStringLiteral("info");
    bool echo = true;  // false for a line that reaches the console by another way
};

// The in-memory log behind the debug log dialog: the last 200 entries, never written to disk.
// Entries are echoed to the console (category tovaka.debuglog), throttled so that a burst of logging cannot
// flood the terminal.
class DebugLogService : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxEntries = 200;

    explicit DebugLogService(std::function<Timestamp()> now = &Timestamp::systemNow, QObject* parent = nullptr);

    void log(const QString& message, const DebugLogOptions& options = {});

    QList<DebugLogEntry> entries() const;  // newest first
    void clear();
    // Every entry's formatted form, newest first, separated by an empty line.
    QString dumpAll() const;

signals:
    void entriesChanged(const QList<DebugLogEntry>& entries);  // newest first

private:
    void echo(const QString& line);
    void drainConsole();
    void refillBudget();

    std::function<Timestamp()> now_;
    std::deque<DebugLogEntry> entries_;  // logging order

    // Console throttle: a byte budget refilled over time; lines beyond it wait in a short queue.
    QStringList consoleQueue_;
    int consoleSkipped_ = 0;
    qint64 consoleBudget_;
    QElapsedTimer budgetClock_;
    QTimer drainTimer_;
};

}  // namespace tovaka
