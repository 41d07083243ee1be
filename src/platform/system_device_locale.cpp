/*
 * Reads the locale name from Qt's system locale, where the uiLanguages() order decides and name()
 * covers an empty list.
 */
#include "platform/system_device_locale.h"

#include <QLocale>

namespace tovaka {

QString SystemDeviceLocale::localeName() const {
    const QLocale system = QLocale::system();
    const QStringList preferred = system.uiLanguages();
    return preferred.isEmpty() ? system.name() : preferred.first();
}

}  // namespace tovaka
