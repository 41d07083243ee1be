#pragma once

#include <QStringList>
#include <vector>

#include "presentation/board/game_effects_sink.h"

namespace tovaka {

// Records the effects asked for. Accepted dice and coin effects come to rest at once (their result runs),
// unless `settleAtOnce` is off.
class FakeGameEffectsSink : public GameEffectsSink {
public:
    bool start(GameEffectRequest request) override {
        requests.push_back(request);
        if (!accept) return false;
        if (settleAtOnce && request.onResult) request.onResult();
        return true;
    }
    void stopAll() override { ++stopCount; }

    static QString nameOf(GameEffectKind kind) {
        static const char* const names[] = {"confetti",  "diceRoll",  "coinToss", "spinAndShake", "fireworks",
                                            "bubblePop", "emojiRain", "drumroll", "scratchCard",  "revealTimer"};
        return QString::fromLatin1(names[static_cast<int>(kind)]);
    }
    QStringList kinds() const {
        QStringList result;
        for (const auto& request : requests) result.append(nameOf(request.kind));
        return result;
    }

    std::vector<GameEffectRequest> requests;
    bool accept = true;
    bool settleAtOnce = true;
    int stopCount = 0;
};

}  // namespace tovaka
