/*
 * Test sharing service. When available, shareFiles records the paths and text in shares and
 * answers shareResult. When unavailable, it answers false and records nothing.
 */
#pragma once

#include <QList>

#include "platform/share_service.h"

namespace tovaka {

class FakeShareService : public ShareService {
public:
    struct Share {
        QStringList filePaths;
        QString text;
    };

    bool isAvailable() const override { return available; }

    QCoro::Task<bool> shareFiles(QStringList filePaths, QString text) override {
        if (!available) co_return false;
        shares.append({filePaths, text});
        co_return shareResult;
    }

    bool available = true;
    bool shareResult = true;
    QList<Share> shares;
};

}  // namespace tovaka
