#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <array>
#include <memory>
#include <vector>

#include "domain/entities/tile_entity.h"
#include "presentation/board/game_effects/game_effect_view.h"

namespace tovaka {

class OffscreenTilePicture;
class RoundCloseButton;

// One piece of the small burst out of a revealed card: speed in card sides, spin in radians over the burst.
struct MiniConfettiSpec {
    double angle = 0;
    double speed = 0;
    double size = 0;
    double spin = 0;
    QColor color;
};

// The tapped tile's picture under a silver cover in a card over the dimmed board. Rubbing clears the cells of a
// 14 × 14 grid; at 85 % the rest melts away, a small burst flies out and the card fades (1800 ms). The close
// button, or 60 s without scratching, ends it earlier. Takes all pointer input.
class ScratchCardEffectWidget : public GameEffectView {
    Q_OBJECT
public:
    static constexpr int gridSize = 14;
    static constexpr int cellCount = gridSize * gridSize;
    static constexpr int revealCells = 167;
    static constexpr double reach = 26;
    static constexpr int idleMs = 60000;
    static constexpr int celebrateMs = 1800;
    static constexpr int confettiCount = 36;

    // Without a tile the card shows no picture, but it works and ends as usual.
    ScratchCardEffectWidget(const GameEffectServices& services, const TileEntity* tile,
                            std::function<void()> onFinished, QWidget* parent = nullptr);
    ~ScratchCardEffectWidget() override;

    static std::vector<MiniConfettiSpec> makeConfetti(EffectRandom& random);
    // min(0.62 · shorter side of the window, 380).
    static double cardSide(double windowShorterSide);
    // The cells (row · 14 + column) whose centres lie within reach of the point on a card of that side.
    static std::vector<int> cellsReached(QPointF point, double cardSide);
    // The cover's opacity: 1 before the reveal, melting away over the first 630 ms of the celebration (cv 0..1).
    static double coverOpacityAt(bool revealed, double cv);
    // The card, button and scrim fade over the last 360 ms of the celebration.
    static double fadeAt(double cv);
    // Sparkle i (0..8) of the cover: its centre and radius.
    static std::pair<QPointF, double> sparkle(int i, QSizeF card);
    // A burst piece's centre (card coordinates), turn and opacity at cv; nothing while q is 0.
    struct BurstPose {
        QPointF center;
        double rotation = 0;
        double opacity = 0;
    };
    static std::optional<BurstPose> burstPieceAt(const MiniConfettiSpec& piece, double cardSide, double cv);

    // A scratch point in card coordinates (what a drag on the card does).
    void addPoint(QPointF point, bool newStroke);

    const std::array<bool, cellCount>& cleared() const { return cleared_; }
    int clearedCount() const { return clearedCount_; }
    bool isRevealed() const { return revealed_; }
    const std::vector<std::vector<QPointF>>& strokes() const { return strokes_; }
    const std::vector<MiniConfettiSpec>& confetti() const { return confetti_; }
    // The card in the view's coordinates.
    QRectF cardRect() const;
    RoundCloseButton* closeButton() const { return close_; }
    double idleElapsedMs() const;
    double celebrateValue() const;
    // The cover drawn over a card of that side, without the picture: transparent where scratched.
    QImage renderCover(double side, double devicePixelRatio) const;

protected:
    void start() override;
    void release() override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void layoutChildren();
    void onCelebrateTick();

    std::array<bool, cellCount> cleared_{};
    int clearedCount_ = 0;
    std::vector<std::vector<QPointF>> strokes_;
    bool revealed_ = false;
    std::vector<MiniConfettiSpec> confetti_;
    std::unique_ptr<OffscreenTilePicture> picture_;
    RoundCloseButton* close_ = nullptr;
    AnimationClock* idle_ = nullptr;
    AnimationClock* celebrate_ = nullptr;
    // A press on the card becomes a scratch only once it moves.
    std::optional<QPointF> pressAt_;
    bool dragging_ = false;
};

}  // namespace tovaka
