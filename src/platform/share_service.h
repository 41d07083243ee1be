#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

namespace tovaka {

// Hands files to the system's share sheet.
class ShareService {
public:
    virtual ~ShareService() = default;

    virtual bool isAvailable() const = 0;
    // True when the files were handed over.
    virtual QCoro::Task<bool> shareFiles(QStringList filePaths, QString text) = 0;
};

}  // namespace tovaka
