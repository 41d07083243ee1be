/*
 * Holds the shared lifecycle of every effect view: the seed fixes its random source at
 * construction, the first show calls start, finish reports at most once, and dispose stops each
 * clock made by makeClock before calling the subclass's release. A disposed view takes the rest of
 * a mouse press and passes no more haptic requests.
 */
#include "presentation/board/game_effects/game_effect_view.h"

#include <QPointer>
#include <algorithm>
#include <random>

#include "presentation/board/game_effects/animation_clock.h"

namespace tovaka {

namespace {

// A set seed source makes every run draw the same parameters; without it each run gets an
// unpredictable seed.
std::uint32_t seedFrom(const GameEffectServices& services) {
    if (services.seeds) return services.seeds();
    return std::random_device{}();
}

}  // namespace

GameEffectView::GameEffectView(const GameEffectServices& services, std::function<void()> onFinished,
                               bool takesPointerInput, QWidget* parent)
    : QWidget(parent),
      services_(services),
      onFinished_(std::move(onFinished)),
      random_(seedFrom(services)),
      takesPointerInput_(takesPointerInput) {
    // Clicks go through to the widgets beneath unless the effect takes pointer input.
    setAttribute(Qt::WA_TransparentForMouseEvents, !takesPointerInput);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

GameEffectView::~GameEffectView() {
    for (AnimationClock* clock : clocks_) clock->stop();
}

int GameEffectView::runningClocks() const {
    return static_cast<int>(std::count_if(clocks_.begin(), clocks_.end(), [](auto* c) { return c->isRunning(); }));
}

void GameEffectView::dispose() {
    if (disposed_) return;
    disposed_ = true;
    for (AnimationClock* clock : clocks_) clock->stop();
    release();
}

double GameEffectView::windowShorterSide() const {
    const QWidget* w = window();
    return std::min(w->width(), w->height());
}

bool GameEffectView::event(QEvent* event) {
    if (disposed_) {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove:
            case QEvent::MouseButtonRelease:
                event->accept();
                return true;
            default:
                break;
        }
    }
    return QWidget::event(event);
}

void GameEffectView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A later show after a hide never restarts the effect, and a disposed view never starts.
    if (started_ || disposed_) return;
    started_ = true;
    start();
}

void GameEffectView::finish() {
    if (finished_ || disposed_) return;
    finished_ = true;
    // The callback may discard this view; nothing of it is touched afterwards.
    if (onFinished_) {
        // The callable is copied first so that it outlives this view if the call deletes it.
        const std::function<void()> onFinished = onFinished_;
        onFinished();
    }
}

AnimationClock* GameEffectView::makeClock(int durationMs) {
    // Needs a ticker in the services; the clock is a child of the view and is listed so that
    // dispose and the destructor can stop it.
    auto* clock = new AnimationClock(*services_.ticker, durationMs, this);
    clocks_.push_back(clock);
    return clock;
}

void GameEffectView::haptic(HapticFeedback feedback) {
    if (services_.haptics && !disposed_) services_.haptics->request(feedback);
}

}  // namespace tovaka
