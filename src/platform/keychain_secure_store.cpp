#include "platform/keychain_secure_store.h"

#include <qt6keychain/keychain.h>

#include <QCoro/QCoroSignal>
#include <QPointer>
#include <QtDebug>

#include "core/util/log_categories.h"

namespace tovaka {

namespace {

// A job owned by the awaiting coroutine, so nothing can delete it while we wait.
template <typename JobType>
std::unique_ptr<JobType> makeJob(const QString& serviceName, const QString& key) {
    auto job = std::make_unique<JobType>(serviceName);
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

// Starts the job and waits for it. The wait is set up first: a job without a backend finishes inside start().
QCoro::Task<void> run(QKeychain::Job* job) {
    auto finished = qCoro(job, &QKeychain::Job::finished);
    job->start();
    co_await std::move(finished);
}

}  // namespace

KeychainSecureStore::KeychainSecureStore(QString serviceName, std::unique_ptr<FileSecureStore> fallback,
                                         QObject* parent)
    : QObject(parent), serviceName_(std::move(serviceName)), fallback_(std::move(fallback)) {}

KeychainSecureStore::~KeychainSecureStore() = default;

bool KeychainSecureStore::fallBackAfter(const QKeychain::Job& job) {
    const QKeychain::Error error = job.error();
    if (backend_ == Backend::File) return true;
    if (backend_ == Backend::Undecided) {
        if (error == QKeychain::NoBackendAvailable || error == QKeychain::OtherError) {
            backend_ = Backend::File;
            qCWarning(lcAuth).noquote() << "[SecureStore] no system keyring; using a file readable only by this user";
            return true;
        }
        if (error == QKeychain::NoError || error == QKeychain::EntryNotFound) backend_ = Backend::Keyring;
    }
    return false;
}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key) {
    if (backend_ == Backend::File) co_return fallback_->readNow(key);
    QPointer<KeychainSecureStore> guard(this);
    auto job = makeJob<QKeychain::ReadPasswordJob>(serviceName_, key);
    co_await run(job.get());
    if (!guard) co_return std::nullopt;
    if (fallBackAfter(*job)) co_return fallback_->readNow(key);
    switch (job->error()) {
        case QKeychain::NoError:
            co_return job->textData();
        case QKeychain::EntryNotFound:
            co_return std::nullopt;
        default:
            qCWarning(lcAuth).noquote() << "[SecureStore] cannot read" << key
                                        << "from the keyring:" << job->errorString();
            co_return std::nullopt;
    }
}

QCoro::Task<SecureRead> KeychainSecureStore::readEntry(QString key) {
    if (backend_ == Backend::File) co_return fallback_->readEntryNow(key);
    QPointer<KeychainSecureStore> guard(this);
    auto job = makeJob<QKeychain::ReadPasswordJob>(serviceName_, key);
    co_await run(job.get());
    if (!guard) co_return SecureRead::unreadable();
    if (fallBackAfter(*job)) co_return fallback_->readEntryNow(key);
    switch (job->error()) {
        case QKeychain::NoError:
            co_return SecureRead::valueOf(job->textData());
        case QKeychain::EntryNotFound:
            co_return SecureRead::nothing();
        default:
            qCWarning(lcAuth).noquote() << "[SecureStore] cannot read" << key
                                        << "from the keyring:" << job->errorString();
            co_return SecureRead::unreadable();
    }
}

QCoro::Task<bool> KeychainSecureStore::write(QString key, QString value) {
    if (backend_ == Backend::File) co_return fallback_->writeNow(key, value);
    QPointer<KeychainSecureStore> guard(this);
    auto job = makeJob<QKeychain::WritePasswordJob>(serviceName_, key);
    job->setTextData(value);
    co_await run(job.get());
    if (!guard) co_return false;
    if (fallBackAfter(*job)) co_return fallback_->writeNow(key, value);
    if (job->error() == QKeychain::NoError) co_return true;
    qCWarning(lcAuth).noquote() << "[SecureStore] cannot write" << key << "to the keyring:" << job->errorString();
    co_return false;
}

QCoro::Task<bool> KeychainSecureStore::remove(QString key) {
    if (backend_ == Backend::File) co_return fallback_->removeNow(key);
    QPointer<KeychainSecureStore> guard(this);
    auto job = makeJob<QKeychain::DeletePasswordJob>(serviceName_, key);
    co_await run(job.get());
    if (!guard) co_return false;
    if (fallBackAfter(*job)) co_return fallback_->removeNow(key);
    if (job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound) co_return true;
    qCWarning(lcAuth).noquote() << "[SecureStore] cannot remove" << key << "from the keyring:" << job->errorString();
    co_return false;
}

}  // namespace tovaka
