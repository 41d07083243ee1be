#pragma once

#include "platform/clock.h"

namespace tovaka {

// Stands still until a test sets or advances it. Starts at 2024-01-15 10:30:00 UTC, as local time.
class FakeClock : public Clock {
public:
    FakeClock() = default;
    explicit FakeClock(Timestamp start) : now_(start) {}

    Timestamp now() const override { return now_; }

    void set(Timestamp time) { now_ = time; }
    void advanceSeconds(qint64 seconds) { now_ = now_.addSeconds(seconds); }
    void advanceMicroseconds(qint64 microseconds) { now_ = now_.addMicroseconds(microseconds); }

private:
    Timestamp now_ = Timestamp::fromSecondsSinceEpoch(1705314600);
};

}  // namespace tovaka
