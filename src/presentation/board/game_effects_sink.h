#pragma once

#include <functional>
#include <optional>

#include "domain/entities/tile_entity.h"

namespace tovaka {

enum class GameEffectKind {
    confetti,
    diceRoll,
    coinToss,
    spinAndShake,
    fireworks,
    bubblePop,
    emojiRain,
    drumroll,
    scratchCard,
    revealTimer,
};

// One effect a tile tap asks for.
struct GameEffectRequest {
    GameEffectKind kind = GameEffectKind::confetti;
    // The tapped tile, for emojiRain, scratchCard and revealTimer.
    std::optional<TileEntity> tile{};
    // diceRoll: the face it lands on, 1 to 6.
    int diceValue = 0;
    // coinToss: which side it lands on.
    bool heads = false;
    // diceRoll and coinToss: run once, when the die or coin comes to rest. A refused effect never runs it.
    std::function<void()> onResult{};
};

// The visit's game effects, as the tap dispatcher sees them. At most one effect runs at a time.
class GameEffectsSink {
public:
    virtual ~GameEffectsSink() = default;

    // False when refused because another effect runs (confetti over confetti and fireworks over fireworks
    // restart instead).
    virtual bool start(GameEffectRequest request) = 0;
    virtual void stopAll() = 0;
};

// Until the effects exist: refuses every effect, so dice and coin speak nothing.
class NoGameEffects : public GameEffectsSink {
public:
    bool start(GameEffectRequest) override { return false; }
    void stopAll() override {}
};

}  // namespace tovaka
