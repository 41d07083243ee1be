#pragma once

#include "platform/keyring.h"

namespace tovaka {

// The desktop's keyring (Secret Service, KWallet, Windows credentials) under one service name.
class SystemKeyring : public Keyring {
public:
    explicit SystemKeyring(QString serviceName);

    QCoro::Task<KeyringAnswer> read(QString key) override;
    QCoro::Task<KeyringAnswer> write(QString key, QString value) override;
    QCoro::Task<KeyringAnswer> remove(QString key) override;

private:
    QString serviceName_;
};

}  // namespace tovaka
