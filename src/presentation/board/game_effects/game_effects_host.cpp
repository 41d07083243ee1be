#include "presentation/board/game_effects/game_effects_host.h"

#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTimer>

#include "presentation/board/game_effects/animation_clock.h"
#include "presentation/board/game_effects/bubble_pop_effect_widget.h"
#include "presentation/board/game_effects/coin_toss_effect_widget.h"
#include "presentation/board/game_effects/confetti_effect_widget.h"
#include "presentation/board/game_effects/dice_roll_effect_widget.h"
#include "presentation/board/game_effects/drumroll_effect_widget.h"
#include "presentation/board/game_effects/effect_haptics.h"
#include "presentation/board/game_effects/emoji_rain_effect_widget.h"
#include "presentation/board/game_effects/fireworks_effect_widget.h"
#include "presentation/board/game_effects/game_effects_controller.h"
#include "presentation/board/game_effects/reveal_timer_effect_widget.h"
#include "presentation/board/game_effects/scratch_card_effect_widget.h"
#include "presentation/board/game_effects/spin_shake.h"
#include "presentation/board/game_effects/timer_frame_ticker.h"

namespace tovaka {

namespace {

// Runs its action once no mouse button is held: at once when none is, else right after the release that ends the
// press, which every widget of the program passes through here before it gets it.
class AfterPress : public QObject {
public:
    static void run(QObject* owner, std::function<void()> action) {
        if (QGuiApplication::mouseButtons() == Qt::NoButton) {
            action();
            return;
        }
        new AfterPress(owner, std::move(action));
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton) {
            qApp->removeEventFilter(this);
            // After the release has reached the widget that held the press.
            QTimer::singleShot(0, this, [this] {
                action_();
                deleteLater();
            });
        }
        return false;
    }

private:
    AfterPress(QObject* owner, std::function<void()> action) : QObject(owner), action_(std::move(action)) {
        qApp->installEventFilter(this);
    }

    std::function<void()> action_;
};

// Draws the board's picture through the spin-and-shake transform, and hands taps on the turned picture to the
// board widget under the same point of the untransformed board.
class SpinLayer : public QWidget {
public:
    SpinLayer(const QPixmap& picture, const AnimationClock& clock, QWidget* parent)
        : QWidget(parent), picture_(picture), clock_(clock) {
        setObjectName(QStringLiteral("spinShakeLayer"));
    }

    void setBoard(QWidget* board) { board_ = board; }

    // After the spin: hidden at once, or when the press it holds ends; hiding it during that press would leave the
    // board widget it handed the press to pressed, waiting for a release that would reach no widget.
    void leave(const std::function<bool()>& stillGone) {
        if (!isVisible() || leaving_) return;
        leaving_ = true;
        AfterPress::run(this, [this, stillGone] {
            leaving_ = false;
            if (stillGone()) hide();
        });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setTransform(transform());
        painter.drawPixmap(QRectF(QPointF(0, 0), QSizeF(size())), picture_, QRectF(picture_.rect()));
    }

    void mousePressEvent(QMouseEvent* event) override {
        target_ = nullptr;
        if (board_) {
            const QPointF at = boardPoint(event->position());
            QWidget* hit = board_->childAt(at.toPoint());
            target_ = hit ? hit : board_.data();
        }
        forward(event);
    }
    void mouseMoveEvent(QMouseEvent* event) override { forward(event); }
    void mouseReleaseEvent(QMouseEvent* event) override {
        forward(event);
        target_ = nullptr;
    }

private:
    QTransform transform() const { return SpinShake::transform(clock_.value(), size()); }
    QPointF boardPoint(QPointF layerPoint) const { return transform().inverted().map(layerPoint); }

    void forward(QMouseEvent* event) {
        event->accept();
        if (!target_ || !board_) return;
        const QPointF local = target_->mapFrom(board_, boardPoint(event->position()));
        QMouseEvent copy(event->type(), local, event->scenePosition(), event->globalPosition(), event->button(),
                         event->buttons(), event->modifiers(), event->pointingDevice());
        QCoreApplication::sendEvent(target_, &copy);
    }

    const QPixmap& picture_;
    const AnimationClock& clock_;
    QPointer<QWidget> board_;
    QPointer<QWidget> target_;
    bool leaving_ = false;
};

}  // namespace

GameEffectsHost::GameEffectsHost(GameEffectsController& controller, QWidget* child, GameEffectServices services,
                                 QWidget* parent)
    : QWidget(parent), child_(child), services_(std::move(services)) {
    setObjectName(QStringLiteral("gameEffectsHost"));
    if (!services_.ticker) {
        ownTicker_ = std::make_unique<TimerFrameTicker>();
        services_.ticker = ownTicker_.get();
    }
    if (child_) {
        child_->setParent(this);
        child_->show();
    }
    spin_ = new AnimationClock(*services_.ticker, SpinShake::durationMs, this);
    connect(spin_, &AnimationClock::ticked, this, &GameEffectsHost::onSpinTick);
    connect(spin_, &AnimationClock::completed, this, &GameEffectsHost::onSpinCompleted);
    auto* spinLayer = new SpinLayer(spinPicture_, *spin_, this);
    spinLayer->setBoard(child_);
    spinLayer_ = spinLayer;
    spinLayer_->hide();
    setController(controller);
}

GameEffectsHost::~GameEffectsHost() {
    if (controller_) disconnect(controller_, nullptr, this, nullptr);
    if (layer_) {
        layer_->dispose();
        delete layer_;
        layer_ = nullptr;
    }
    spin_->stop();
}

void GameEffectsHost::setController(GameEffectsController& controller) {
    if (controller_ == &controller) return;
    if (controller_) disconnect(controller_, nullptr, this, nullptr);
    controller_ = &controller;
    connect(controller_, &GameEffectsController::changed, this, &GameEffectsHost::onControllerChanged);
    // A host built while an effect already runs (at a visit's first effect) starts showing it now.
    onControllerChanged();
}

bool GameEffectsHost::isSpinning() const { return spin_->isRunning(); }

double GameEffectsHost::spinValue() const { return spin_->value(); }

QTransform GameEffectsHost::childTransform() const {
    return spin_->isRunning() ? SpinShake::transform(spin_->value(), size()) : QTransform();
}

bool GameEffectsHost::isLayered(GameEffectKind kind) { return kind != GameEffectKind::spinAndShake; }

bool GameEffectsHost::layerTakesPointerInput(GameEffectKind kind) {
    return kind == GameEffectKind::bubblePop || kind == GameEffectKind::scratchCard ||
           kind == GameEffectKind::revealTimer;
}

void GameEffectsHost::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeChild();
    spinLayer_->setGeometry(rect());
    if (layer_) layer_->setGeometry(rect());
}

void GameEffectsHost::onControllerChanged() {
    if (!controller_) return;
    const auto& current = controller_->current();
    if (current && current->kind == GameEffectKind::spinAndShake && !spin_->isRunning()) {
        vibrated_ = false;
        lastShakeStep_ = -1;
        if (services_.haptics) services_.haptics->request(HapticFeedback::heavyImpact);
        if (child_) spinPicture_ = child_->grab();
        spin_->start();
        rebuild();
    } else if (!current && spin_->isRunning()) {
        spin_->reset();
    }
    rebuild();
}

void GameEffectsHost::rebuild() {
    placeChild();
    const bool spinning = spin_->isRunning();
    auto* spinLayer = static_cast<SpinLayer*>(spinLayer_);
    if (spinning) {
        spinLayer->show();
        spinLayer->setGeometry(rect());
        spinLayer->raise();
        spinLayer->update();
    } else {
        // Drawn empty from now on; it may still hold a press.
        spinPicture_ = QPixmap();
        spinLayer->update();
        spinLayer->leave([spin = QPointer<AnimationClock>(spin_)] { return spin && !spin->isRunning(); });
    }

    const std::optional<GameEffectRequest> none;
    const std::optional<GameEffectRequest>& current = controller_ ? controller_->current() : none;
    if (current && isLayered(current->kind)) {
        const int generation = controller_->generation();
        if (layer_ && layerGeneration_ == generation) return;
        removeLayer();
        layer_ = buildLayer(*current, generation);
        layerGeneration_ = generation;
        layer_->setGeometry(rect());
        layer_->raise();
        layer_->show();
    } else {
        removeLayer();
    }
}

void GameEffectsHost::placeChild() {
    if (!child_) return;
    // While the spin plays, the real board waits just outside the visible area, untouched.
    const QPoint origin = spin_->isRunning() ? QPoint(-width() - 1, 0) : QPoint(0, 0);
    child_->setGeometry(QRect(origin, size()));
}

void GameEffectsHost::onSpinTick(double v) {
    if (v >= SpinShake::shakeStart && !vibrated_) {
        vibrated_ = true;
        if (services_.haptics) services_.haptics->request(HapticFeedback::vibrate);
    }
    if (v > SpinShake::shakeStart) {
        const int step = SpinShake::shakeStep(v);
        if (step != lastShakeStep_) {
            lastShakeStep_ = step;
            if (services_.haptics) services_.haptics->request(HapticFeedback::mediumImpact);
        }
    }
    spinLayer_->update();
}

void GameEffectsHost::onSpinCompleted() {
    if (controller_) controller_->finish(controller_->generation());
    // Also when the controller is gone or disposed: the board comes back either way.
    rebuild();
}

void GameEffectsHost::removeLayer() {
    if (!layer_) return;
    GameEffectView* old = layer_;
    layer_ = nullptr;
    layerGeneration_ = -1;
    old->dispose();
    // A view that may hold a press keeps it till it ends, shown but drawing nothing (hidden, it would lose the
    // press and the rest of it would reach no widget); a disposed view does nothing with what it gets.
    if (QGuiApplication::mouseButtons() != Qt::NoButton && old->isVisible()) {
        auto* none = new QGraphicsOpacityEffect(old);
        none->setOpacity(0);
        old->setGraphicsEffect(none);
        old->setAttribute(Qt::WA_TransparentForMouseEvents);
        AfterPress::run(old, [old] { old->deleteLater(); });
        return;
    }
    old->hide();
    // The view may be on the call stack (it reported its own end), so it is deleted later, but it leaves the
    // host at once.
    old->setParent(nullptr);
    old->deleteLater();
}

GameEffectView* GameEffectsHost::buildLayer(const GameEffectRequest& effect, int generation) {
    std::function<void()> onFinished = [controller = controller_, generation] {
        if (controller) controller->finish(generation);
    };
    const TileEntity* tile = effect.tile ? &*effect.tile : nullptr;
    GameEffectView* view = nullptr;
    switch (effect.kind) {
        case GameEffectKind::confetti:
            view = new ConfettiEffectWidget(services_, onFinished, this);
            break;
        case GameEffectKind::fireworks:
            view = new FireworksEffectWidget(services_, onFinished, this);
            break;
        case GameEffectKind::diceRoll:
            view = new DiceRollEffectWidget(services_, effect.diceValue, effect.onResult, onFinished, this);
            break;
        case GameEffectKind::coinToss:
            view = new CoinTossEffectWidget(services_, effect.heads, effect.onResult, onFinished, this);
            break;
        case GameEffectKind::bubblePop:
            view = new BubblePopEffectWidget(services_, onFinished, this);
            break;
        case GameEffectKind::emojiRain:
            view = new EmojiRainEffectWidget(services_, tile, onFinished, this);
            break;
        case GameEffectKind::drumroll:
            view = new DrumrollEffectWidget(services_, onFinished, this);
            break;
        case GameEffectKind::scratchCard:
            view = new ScratchCardEffectWidget(services_, tile, onFinished, this);
            break;
        case GameEffectKind::revealTimer:
            view = new RevealTimerEffectWidget(services_, tile, onFinished, this);
            break;
        case GameEffectKind::spinAndShake:
            break;
    }
    Q_ASSERT(view);
    return view;
}

}  // namespace tovaka
