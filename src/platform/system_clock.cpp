/*
 * Gives the Clock interface the system's current time.
 */
#include "platform/system_clock.h"

namespace tovaka {

Timestamp SystemClock::now() const { return Timestamp::systemNow(); }

}  // namespace tovaka
