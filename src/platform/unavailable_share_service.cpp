#include "platform/unavailable_share_service.h"

#include <QtDebug>

namespace tovaka {

QCoro::Task<bool> UnavailableShareService::shareFiles(QStringList, QString) {
    qInfo().noquote() << "[Share] sharing is not available on this system";
    co_return false;
}

}  // namespace tovaka
