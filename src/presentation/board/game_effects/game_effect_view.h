#pragma once

#include <QWidget>
#include <functional>
#include <vector>

#include "presentation/board/game_effects/effect_haptics.h"
#include "presentation/board/game_effects/effect_random.h"
#include "presentation/board/game_effects/game_effect_services.h"

namespace tovaka {

class AnimationClock;

// The base of the layered effect views. A view starts the moment it is first shown, computes every frame from
// the random parameters it drew once and the elapsed time, and reports its end through onFinished at most
// once. A disposed view (finished, stopped or replaced) has stopped all its clocks and never reports again.
class GameEffectView : public QWidget {
    Q_OBJECT
public:
    // The services (with a ticker) must outlive the view.
    GameEffectView(const GameEffectServices& services, std::function<void()> onFinished, bool takesPointerInput,
                   QWidget* parent = nullptr);
    ~GameEffectView() override;

    bool takesPointerInput() const { return takesPointerInput_; }
    bool hasStarted() const { return started_; }
    bool isFinished() const { return finished_; }
    bool isDisposed() const { return disposed_; }
    // The clocks of this view that are running now.
    int runningClocks() const;

    // Stops every clock and releases what the view holds (sounds); it reports nothing afterwards.
    void dispose();

    // The window's shorter side, which the effects size themselves by.
    double windowShorterSide() const;

protected:
    // A disposed view may still hold the press it had: it takes the rest of that press and does nothing with it.
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Once, at the first show.
    virtual void start() = 0;
    // Releases what a subclass holds besides its clocks.
    virtual void release() {}

    // Calls onFinished, once, unless disposed.
    void finish();
    AnimationClock* makeClock(int durationMs);
    EffectRandom& random() { return random_; }
    void haptic(HapticFeedback feedback);
    const GameEffectServices& services() const { return services_; }

private:
    const GameEffectServices& services_;
    std::function<void()> onFinished_;
    EffectRandom random_;
    std::vector<AnimationClock*> clocks_;
    bool takesPointerInput_;
    bool started_ = false;
    bool finished_ = false;
    bool disposed_ = false;
};

}  // namespace tovaka
