#pragma once

#include "platform/share_service.h"

namespace tovaka {

// Desktop Linux has no share sheet; this says so instead of pretending.
class UnavailableShareService : public ShareService {
public:
    bool isAvailable() const override { return false; }
    QCoro::Task<bool> shareFiles(QStringList filePaths, QString text) override;
};

}  // namespace tovaka
