#include "platform/system_keyring.h"

#include <qt6keychain/keychain.h>

#include <QCoro/QCoroSignal>
#include <memory>

namespace tovaka {

namespace {

// A job owned by the awaiting coroutine, so nothing can delete it while we wait.
template <typename JobType>
std::unique_ptr<JobType> keyringJob(const QString& serviceName, const QString& key) {
    auto job = std::make_unique<JobType>(serviceName);
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

// Starts the job and waits for it. The wait is set up first: a job without a backend finishes inside start().
QCoro::Task<void> runKeyringJob(QKeychain::Job* job) {
    auto finished = qCoro(job, &QKeychain::Job::finished);
    job->start();
    co_await std::move(finished);
}

KeyringAnswer keyringAnswerOf(const QKeychain::Job& job) {
    KeyringAnswer answer;
    switch (job.error()) {
        case QKeychain::NoError:
            answer.status = KeyringAnswer::Status::ok;
            return answer;
        case QKeychain::EntryNotFound:
            answer.status = KeyringAnswer::Status::notFound;
            return answer;
        // Where no keyring service runs the library answers one of these two.
        case QKeychain::NoBackendAvailable:
        case QKeychain::OtherError:
            answer.status = KeyringAnswer::Status::unavailable;
            break;
        default:
            answer.status = KeyringAnswer::Status::failed;
            break;
    }
    answer.reason = job.errorString();
    return answer;
}

}  // namespace

SystemKeyring::SystemKeyring(QString serviceName) : serviceName_(std::move(serviceName)) {}

QCoro::Task<KeyringAnswer> SystemKeyring::read(QString key) {
    auto job = keyringJob<QKeychain::ReadPasswordJob>(serviceName_, key);
    auto running = runKeyringJob(job.get());
    co_await running;
    KeyringAnswer answer = keyringAnswerOf(*job);
    if (answer.status == KeyringAnswer::Status::ok) answer.value = job->textData();
    co_return answer;
}

QCoro::Task<KeyringAnswer> SystemKeyring::write(QString key, QString value) {
    auto job = keyringJob<QKeychain::WritePasswordJob>(serviceName_, key);
    job->setTextData(value);
    auto running = runKeyringJob(job.get());
    co_await running;
    co_return keyringAnswerOf(*job);
}

QCoro::Task<KeyringAnswer> SystemKeyring::remove(QString key) {
    auto job = keyringJob<QKeychain::DeletePasswordJob>(serviceName_, key);
    auto running = runKeyringJob(job.get());
    co_await running;
    co_return keyringAnswerOf(*job);
}

}  // namespace tovaka
