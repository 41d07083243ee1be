#pragma once

#include <QColor>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "core/theme/app_palette.h"
#include "domain/repositories/tile_repository.h"
#include "presentation/widgets/edge_fade.h"

namespace tovaka {

class DynamicRowNotifier;
class WordTile;
struct WordTileStyle;

// What the tile grid gives the band. Text scale, image scale and display mode come with the grid's WordTileStyle.
struct DynamicRowBandConfig {
    TileList tiles;
    // The board's band colour (hexadecimal).
    std::optional<QString> dynamicRowColor;
    // Space above and below the tiles (the grid's band padding).
    double verticalPadding = 0;
    double gap = 0;
    // How many tiles fit across the band's width.
    int columnsShown = 5;
    // The board screen's background.
    QColor backgroundColor = AppPalette::light().surface;
};

// The dynamic row band of the board player: one row of word tiles in the box the grid gives, scrolled sideways
// when it holds more than fit, with fading edges where tiles are hidden. It runs in its own layout direction (the
// board's, inherited from the grid) and starts at its start edge. Its scroll position lives in the
// DynamicRowNotifier, so a band carried from board to board stays where it was scrolled to.
class DynamicRowBandView : public QWidget {
    Q_OBJECT
public:
    static constexpr double cornerRadius = 8;

    DynamicRowBandView(DynamicRowNotifier& state, std::shared_ptr<const WordTileStyle> style,
                       QWidget* parent = nullptr);
    ~DynamicRowBandView() override;

    void setConfig(const DynamicRowBandConfig& config);
    const DynamicRowBandConfig& config() const { return config_; }
    void setStyle(std::shared_ptr<const WordTileStyle> style);
    // Off: fades switch at once (tests).
    void setAnimationsEnabled(bool enabled);

    // Offset from the start edge, growing towards the end; clamped to 0 … maxScrollOffset.
    double scrollOffset() const { return offset_; }
    double maxScrollOffset() const;
    void setScrollOffset(double offset);
    bool isOverflowing() const;
    double cellWidth() const;
    EdgeFade* leftFade() const { return leftFade_; }
    EdgeFade* rightFade() const { return rightFade_; }
    // The tiles built so far (they are built when they first come into view), by position; null where none yet.
    std::vector<WordTile*> tileViews() const { return tiles_; }

    // The board's colour, or the light palette's primary at alpha 48 when it is missing or malformed.
    static QColor bandFill(const std::optional<QString>& dynamicRowColor);
    // The band colour composited over the background: the colour of the edge fades.
    static QColor fadeColorFor(const QColor& band, const QColor& background);

signals:
    void tileTapped(const TileEntity& tile);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    class Frame;

    QColor bandColor() const;
    double contentWidth() const;
    void layoutTiles();
    void updateFades();
    void scrollTo(double offset);
    WordTile* tileAt(std::size_t index);
    bool pointerPressed(QPointF global);
    bool pointerMoved(QWidget* target, QPointF global);
    bool pointerReleased();

    DynamicRowNotifier& state_;
    std::shared_ptr<const WordTileStyle> style_;
    DynamicRowBandConfig config_;
    std::vector<WordTile*> tiles_;
    EdgeFade* leftFade_;
    EdgeFade* rightFade_;
    Frame* frame_;
    double offset_ = 0;
    bool animationsEnabled_ = true;

    bool pressed_ = false;
    bool panning_ = false;
    QPointF pressGlobal_;
    double pressOffset_ = 0;
};

}  // namespace tovaka
