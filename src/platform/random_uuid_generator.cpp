#include "platform/random_uuid_generator.h"

#include <QUuid>

namespace tovaka {

// QUuid draws version-4 UUIDs from the system's secure random source.
QString RandomUuidGenerator::newUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

}  // namespace tovaka
