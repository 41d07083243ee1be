/*
 * Keeps at most one running effect request, bumps the generation on each accepted play and emits
 * changed on every state change; finish clears only the run whose generation still matches.
 */
#include "presentation/board/game_effects/game_effects_controller.h"

namespace tovaka {

namespace {

bool restarts(GameEffectKind running, GameEffectKind next) {
    return running == next && (next == GameEffectKind::confetti || next == GameEffectKind::fireworks);
}

}  // namespace

bool GameEffectsController::play(GameEffectRequest effect) {
    if (disposed_) return false;
    // Any other running kind, such as dice over confetti, refuses the request and leaves the state
    // unchanged.
    if (current_ && !restarts(current_->kind, effect.kind)) return false;
    current_ = std::move(effect);
    ++generation_;
    emit changed();
    return true;
}

void GameEffectsController::finish(int generation) {
    if (disposed_ || generation != generation_ || !current_) return;
    current_.reset();
    emit changed();
}

void GameEffectsController::stopAll() {
    if (disposed_ || !current_) return;
    current_.reset();
    emit changed();
}

void GameEffectsController::dispose() {
    disposed_ = true;
    disconnect(this, &GameEffectsController::changed, nullptr, nullptr);
}

}  // namespace tovaka
