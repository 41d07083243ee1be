#pragma once

#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "presentation/board/game_effects/game_effect_services.h"
#include "presentation/board/game_effects_sink.h"

namespace tovaka {

class AnimationClock;
class FrameTicker;
class GameEffectView;
class GameEffectsController;

// Wraps the board content and shows the controller's running effect over it: a full-area layer for the layered
// effects (a fresh one for every generation), which lets taps through to the board or takes them all, and the
// spin-and-shake, which it plays on the board itself. The board is a widget and cannot turn, so during a spin it
// is drawn from a picture of itself while the real one waits outside the visible area.
class GameEffectsHost : public QWidget {
    Q_OBJECT
public:
    // Takes the child. The controller may go away before the host.
    GameEffectsHost(GameEffectsController& controller, QWidget* child, GameEffectServices services = {},
                    QWidget* parent = nullptr);
    ~GameEffectsHost() override;

    // Listens to another controller from now on.
    void setController(GameEffectsController& controller);
    GameEffectsController* controller() const { return controller_; }

    QWidget* child() const { return child_; }
    // The view of the running layered effect; null when there is none.
    GameEffectView* layer() const { return layer_; }
    // The generation the layer was built for; -1 without a layer.
    int layerGeneration() const { return layer_ ? layerGeneration_ : -1; }
    bool isSpinning() const;
    double spinValue() const;
    // How the board is drawn now; the identity when no spin runs.
    QTransform childTransform() const;
    FrameTicker& ticker() const { return *services_.ticker; }
    const GameEffectServices& services() const { return services_; }

    static bool isLayered(GameEffectKind kind);
    static bool layerTakesPointerInput(GameEffectKind kind);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void onControllerChanged();
    void rebuild();
    void onSpinTick(double v);
    void onSpinCompleted();
    void removeLayer();
    GameEffectView* buildLayer(const GameEffectRequest& effect, int generation);
    void placeChild();

    QPointer<GameEffectsController> controller_;
    QPointer<QWidget> child_;
    std::unique_ptr<FrameTicker> ownTicker_;
    GameEffectServices services_;
    AnimationClock* spin_ = nullptr;
    QWidget* spinLayer_ = nullptr;
    QPixmap spinPicture_;
    GameEffectView* layer_ = nullptr;
    int layerGeneration_ = -1;
    bool vibrated_ = false;
    int lastShakeStep_ = -1;
};

}  // namespace tovaka
