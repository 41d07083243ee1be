#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace tovaka {

// What the system keyring answered for one key.
struct KeyringAnswer {
    enum class Status {
        ok,
        notFound,
        // No keyring runs here (no service, no session bus): secrets have to live elsewhere.
        unavailable,
        // A keyring runs but refused or failed this call.
        failed,
    };
    Status status = Status::failed;
    QString value;   // what a read found
    QString reason;  // for the log; never a secret
};

// The system's keyring: one secret text per key.
class Keyring {
public:
    virtual ~Keyring() = default;

    virtual QCoro::Task<KeyringAnswer> read(QString key) = 0;
    virtual QCoro::Task<KeyringAnswer> write(QString key, QString value) = 0;
    // notFound when there was nothing to remove.
    virtual QCoro::Task<KeyringAnswer> remove(QString key) = 0;
};

}  // namespace tovaka
