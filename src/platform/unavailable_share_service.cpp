/*
 * Fallback share service that logs each share request and answers false without touching the files
 * or text.
 */
#include "platform/unavailable_share_service.h"

#include <QtDebug>

#include "core/util/log_categories.h"

namespace tovaka {

QCoro::Task<bool> UnavailableShareService::shareFiles(QStringList, QString) {
    qCInfo(lcSystem).noquote() << "[Share] sharing is not available on this system";
    co_return false;
}

}  // namespace tovaka
