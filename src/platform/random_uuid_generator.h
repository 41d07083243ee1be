/*
 * UuidGenerator that returns a fresh random UUID string on each call.
 */
#pragma once

#include "platform/uuid_generator.h"

namespace tovaka {

class RandomUuidGenerator : public UuidGenerator {
public:
    QString newUuid() override;
};

}  // namespace tovaka
