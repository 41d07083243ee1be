/*
 * Runs a whole-file save or copy on the global thread pool and awaits it from a coroutine; the
 * worker returns an error text, empty on success, which the awaiting side turns into an exception.
 */
#include "platform/background_file.h"

#include <QCoro/QCoroFuture>
#include <QFile>
#include <QFuture>
#include <QPromise>
#include <QSaveFile>
#include <QThreadPool>
#include <functional>
#include <memory>
#include <stdexcept>

namespace tovaka {

namespace {

// The error text of a failed save; empty on success.
QString save(const QString& path, const QByteArray& bytes) {
    // QSaveFile writes to a temporary file and replaces the destination only on commit, so a
    // failed write leaves the old file in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return file.errorString();
    if (file.write(bytes) != bytes.size()) {
        const QString error = file.errorString();
        // Discards the temporary file so the destination stays untouched.
        file.cancelWriting();
        return error;
    }
    if (!file.commit()) return file.errorString();
    return {};
}

QString copy(const QString& from, const QString& to) {
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) return source.errorString();
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError) return source.errorString();
    return save(to, bytes);
}

QCoro::Task<void> runInBackground(std::function<QString()> work) {
    // The promise is shared between this coroutine and the worker lambda, which finishes it on a
    // pool thread; the future is taken before the work starts.
    auto promise = std::make_shared<QPromise<QString>>();
    QFuture<QString> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, work = std::move(work)] {
        promise->addResult(work());
        promise->finish();
    });
    const QString error = co_await future;
    if (!error.isEmpty()) throw std::runtime_error(error.toStdString());
}

}  // namespace

QCoro::Task<void> writeFileInBackground(QString path, QByteArray bytes) {
    auto writing = runInBackground([path, bytes] { return save(path, bytes); });
    co_await writing;
}

QCoro::Task<void> copyFileInBackground(QString from, QString to) {
    auto copying = runInBackground([from, to] { return copy(from, to); });
    co_await copying;
}

}  // namespace tovaka
