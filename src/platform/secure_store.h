#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>
#include <utility>

namespace tovaka {

// What a read of one key found. Callers that must not take an unreadable store for an empty one (a lock that
// would silently open) tell the two apart through it.
struct SecureRead {
    enum class Status { found, absent, failed };
    Status status = Status::absent;
    QString value;  // set when found

    static SecureRead valueOf(QString value) { return SecureRead{Status::found, std::move(value)}; }
    static SecureRead nothing() { return SecureRead{Status::absent, QString()}; }
    static SecureRead unreadable() { return SecureRead{Status::failed, QString()}; }
};

// Small secrets (the session) by key. Implementations never log a value.
class SecureStore {
public:
    virtual ~SecureStore() = default;

    // Nothing when the key holds no value or the value cannot be read (the failure is logged).
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<bool> write(QString key, QString value) = 0;
    // True when the key holds no value afterwards, also when it held none before.
    virtual QCoro::Task<bool> remove(QString key) = 0;
    // As read, but a store that cannot be read reports so. By default a failed read counts as absent; the stores
    // that can tell the two apart override it.
    virtual QCoro::Task<SecureRead> readEntry(QString key);
};

}  // namespace tovaka
