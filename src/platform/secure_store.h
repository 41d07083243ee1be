#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace tovaka {

// Small secrets (the session) by key. Implementations never log a value.
class SecureStore {
public:
    virtual ~SecureStore() = default;

    // Nothing when the key holds no value or the value cannot be read (the failure is logged).
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<bool> write(QString key, QString value) = 0;
    // True when the key holds no value afterwards, also when it held none before.
    virtual QCoro::Task<bool> remove(QString key) = 0;
};

}  // namespace tovaka
