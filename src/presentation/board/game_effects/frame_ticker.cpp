/*
 * Starts the beat at the first holder and stops it when the last one lets go.
 */
#include "presentation/board/game_effects/frame_ticker.h"

namespace tovaka {

void FrameTicker::acquire() {
    if (holders_++ == 0) setBeating(true);
}

void FrameTicker::release() {
    if (holders_ == 0) return;
    if (--holders_ == 0) setBeating(false);
}

}  // namespace tovaka
