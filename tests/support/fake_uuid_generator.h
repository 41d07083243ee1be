#pragma once

#include "platform/uuid_generator.h"

namespace tovaka {

// Valid version-4 UUIDs in a fixed sequence: 00000000-0000-4000-8000-000000000001, ...0002, and so on.
class FakeUuidGenerator : public UuidGenerator {
public:
    QString newUuid() override { return nth(++count_); }

    // The n-th UUID this generator gives (from 1), to write expectations.
    static QString nth(quint64 n) {
        return QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 16, QLatin1Char('0'));
    }

    quint64 count() const { return count_; }

private:
    quint64 count_ = 0;
};

}  // namespace tovaka
