#pragma once

#include <QObject>
#include <optional>

#include "presentation/board/game_effects_sink.h"

namespace tovaka {

// The game effect of one board visit: at most one runs at a time. A second confetti over confetti, or fireworks
// over fireworks, restarts it; every other request while an effect runs is refused (no queue). Runs are told
// apart by the generation, so a late finish of a replaced or stopped run never ends a newer one.
class GameEffectsController : public QObject, public GameEffectsSink {
    Q_OBJECT
public:
    using QObject::QObject;

    bool play(GameEffectRequest effect);
    // The run of that generation is over.
    void finish(int generation);
    void stopAll() override;
    // Ends the controller for good: later calls are ignored and no listener hears anything more.
    void dispose();

    bool start(GameEffectRequest request) override { return play(std::move(request)); }

    const std::optional<GameEffectRequest>& current() const { return current_; }
    // Effects accepted so far; the running one is identified by it.
    int generation() const { return generation_; }
    bool isDisposed() const { return disposed_; }

signals:
    void changed();

private:
    std::optional<GameEffectRequest> current_;
    int generation_ = 0;
    bool disposed_ = false;
};

}  // namespace tovaka
