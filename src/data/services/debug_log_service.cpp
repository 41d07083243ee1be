/*
 * Keeps a capped in-memory log and echoes each entry to the console through a byte budget. log
 * appends an entry, drops the oldest past kMaxEntries, publishes the newest-first list and then
 * echoes it. echo prints at once while the queue is empty and budget remains; otherwise it queues
 * the line and starts a timer. That timer's drainConsole prints queued lines as refillBudget
 * restores bytes with elapsed time.
 */
#include "data/services/debug_log_service.h"

#include <QDebug>
#include <algorithm>

#include "core/util/log_categories.h"

namespace tovaka {

namespace {

// Both the refill rate and the budget's ceiling, so no more than one second of output can be saved
// up.
constexpr qint64 kConsoleBytesPerSecond = 12 * 1024;
constexpr int kConsoleQueueLimit = 200;
constexpr int kDrainIntervalMs = 100;

}  // namespace

QString DebugLogEntry::formatted() const {
    QString line = QStringLiteral("[%1] [%2] %3").arg(timestamp.toLocal().toIso8601(), level, message);
    if (stackTrace) {
        line += QLatin1Char('\n') + *stackTrace;
    }
    return line;
}

DebugLogService::DebugLogService(std::function<Timestamp()> now, QObject* parent)
    : QObject(parent), now_(std::move(now)), consoleBudget_(kConsoleBytesPerSecond) {
    budgetClock_.start();
    drainTimer_.setInterval(kDrainIntervalMs);
    connect(&drainTimer_, &QTimer::timeout, this, &DebugLogService::drainConsole);
}

void DebugLogService::log(const QString& message, const DebugLogOptions& options) {
    DebugLogEntry entry;
    entry.timestamp = now_().toLocal();
    entry.level = options.level;
    entry.message = options.error ? message + QStringLiteral(": ") + *options.error : message;
    entry.stackTrace = options.stackTrace;

    entries_.push_back(entry);
    // A single push makes this remove at most one entry, e.g. the 201st log drops the oldest.
    while (entries_.size() > static_cast<size_t>(kMaxEntries)) {
        entries_.pop_front();
    }
    // Every log sends the whole list, copied newest first.
    emit entriesChanged(entries());
    if (options.echo) echo(entry.formatted());
}

QList<DebugLogEntry> DebugLogService::entries() const {
    return QList<DebugLogEntry>(entries_.rbegin(), entries_.rend());
}

void DebugLogService::clear() {
    entries_.clear();
    emit entriesChanged({});
}

QString DebugLogService::dumpAll() const {
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(entries_.size()));
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        lines.append(it->formatted());
    }
    return lines.join(QStringLiteral("\n\n"));
}

void DebugLogService::refillBudget() {
    const qint64 elapsedMs = budgetClock_.restart();
    // Refill is proportional to elapsed time and capped: after 250 ms an empty budget gains 12288
    // * 250 / 1000 = 3072 bytes.
    consoleBudget_ = std::min(kConsoleBytesPerSecond, consoleBudget_ + elapsedMs * kConsoleBytesPerSecond / 1000);
}

void DebugLogService::echo(const QString& line) {
    refillBudget();
    // The budget may go negative: one long line is printed whole, and later lines wait until
    // refills bring it above zero.
    if (consoleQueue_.isEmpty() && consoleBudget_ > 0) {
        consoleBudget_ -= line.size();
        qCInfo(lcDebugLog).noquote() << line;
        return;
    }
    consoleQueue_.append(line);
    // Past 200 queued lines the oldest is dropped and counted, then reported as one summary line
    // by the next drain.
    if (consoleQueue_.size() > kConsoleQueueLimit) {
        consoleQueue_.removeFirst();
        ++consoleSkipped_;
    }
    if (!drainTimer_.isActive()) {
        drainTimer_.start();
    }
}

void DebugLogService::drainConsole() {
    refillBudget();
    if (consoleSkipped_ > 0) {
        qCInfo(lcDebugLog).noquote() << QStringLiteral("[DebugLog] %1 console lines skipped").arg(consoleSkipped_);
        consoleSkipped_ = 0;
    }
    while (!consoleQueue_.isEmpty() && consoleBudget_ > 0) {
        const QString line = consoleQueue_.takeFirst();
        consoleBudget_ -= line.size();
        qCInfo(lcDebugLog).noquote() << line;
    }
    // The timer keeps firing every 100 ms while lines remain queued.
    if (consoleQueue_.isEmpty()) {
        drainTimer_.stop();
    }
}

}  // namespace tovaka
