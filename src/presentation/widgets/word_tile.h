#pragma once

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "domain/entities/enums.h"
#include "domain/entities/tile_entity.h"
#include "presentation/widgets/tile_painters.h"
#include "presentation/widgets/tile_picture_services.h"
#include "presentation/widgets/tile_play_trigger.h"

class QTextLayout;
class QTimer;
class QVariantAnimation;

namespace tovaka {

class CategoryColors;
class NeutralTextLanguage;
class WordTile;
class WordTileRing;

// What every tile of one grid (or preview) shares. A host builds one, hands the same pointer to all its tiles and
// builds a new one (and calls setStyle) when any value changes.
struct WordTileStyle {
    const CategoryColors& categoryColors;
    // Texts without letters take their direction from it; null: such labels run right to left.
    const NeutralTextLanguage* neutralText = nullptr;

    bool highContrast = false;
    bool adultMode = false;
    TileStyle tileStyle = TileStyle::tovaka;
    // The editors' look: dashed borders, no pressed ring, taps become edit taps.
    bool isEditing = false;

    // Board defaults for tiles without their own value.
    TileShape defaultShape = TileShape::rounded;
    TileDisplayMode displayMode = TileDisplayMode::pictureAndWord;
    double textScale = 1.0;
    double imageScale = 1.0;
    // The user's pictogram scale; the display-settings preview replaces it by the value being adjusted.
    double pictogramScale = 1.0;
    std::optional<double> pictogramScaleOverride{};

    // From ResponsiveContext: 0.6 on a phone, else 1.
    double densityScale = 1.0;
    bool isPhone = false;

    // Whether a catalog tile (imageSource arasaac) has a picture to show now: the pictogram id resolves and the
    // active pack has artwork for it. Null: it has one when it names a pictogram id or an image path.
    std::function<bool(const TileEntity&)> hasCatalogPicture{};
    // With these the picture is a TileImage for a board cell, played by the tile's trigger.
    std::optional<TilePictureServices> pictures{};
    // Replaces the TileImage (hosts and tests with a picture view of their own); the view should play once on
    // every change of the trigger. Neither set: the picture area stays empty (the word still yields to it).
    std::function<QWidget*(const TileEntity&, TilePlayTrigger& trigger, QWidget* parent)> createPicture{};
};

// The colours, widths and fill one tile is drawn with, from the tile and the shared style.
struct WordTileLook {
    TileShape shape = TileShape::rounded;
    // Top to bottom, evenly spaced; one colour is a flat fill.
    QList<QColor> fill;
    QColor border;
    // Already multiplied by the density scale.
    qreal borderWidth = 0;
    QColor label;
    // Pin and camera icon colours.
    QColor pin;
    QColor cameraIcon;
    qreal radius = 0;
    // No shadow, uniform folder flap.
    bool flat = false;
    bool dropShadow = false;
};

// One tile at full size: its shape with colours and border, the word and/or the picture by display mode, press
// feedback. It decides nothing about taps: it reports completed ones (release inside, or Space/Enter) through
// tapped() / onTap, or editTapped() / onEditTap in the editors' look. The pressed ring is drawn by a sibling
// overlay just outside the tile's geometry, so hosts place the tile exactly on its cell.
class WordTile : public QWidget {
    Q_OBJECT
public:
    enum class Content { word, picture, pictureAndWord };

    static constexpr qreal pressedScale = 0.95;
    static constexpr int pressAnimationMs = 100;
    static constexpr int ringHoldMs = 200;
    static constexpr qreal labelLayoutSize = 200;
    static constexpr qreal contentInset = 4;

    WordTile(TileEntity tile, std::shared_ptr<const WordTileStyle> style, QWidget* parent = nullptr);
    ~WordTile() override;

    void setTile(TileEntity tile);
    const TileEntity& tile() const { return tile_; }
    void setStyle(std::shared_ptr<const WordTileStyle> style);
    const WordTileStyle& style() const { return *style_; }

    // Evaluates the picture rule and the colours again (for instance when the pictogram map finished loading).
    void refresh();
    // Makes this widget what a new WordTile(tile, style) would be, so a host can hand a tile of one board to the
    // next instead of building another: no word, picture, colours, press, ring, handlers, animation, play count,
    // hidden flag or geometry of the last tile stays. The picture view stays only where its kind of source does,
    // emptied of the last picture.
    void reset(TileEntity tile, std::shared_ptr<const WordTileStyle> style);

    void setOnTap(std::function<void()> onTap);
    void setOnEditTap(std::function<void()> onEditTap);
    // Off: press scale and ring timing become immediate (reduced motion, tests).
    void setAnimationsEnabled(bool enabled);
    // A completed tap without the press animation (keyboard and accessibility activation).
    void activate();

    // What the tile shows, after the display mode and the picture rule.
    Content content() const { return content_; }
    bool hasRenderablePicture() const;
    const WordTileLook& look() const { return look_; }
    // The formatted label ("" when only the picture shows) and its direction from the word's script.
    QString labelText() const;
    Qt::LayoutDirection labelDirection() const { return labelDirection_; }
    // Bumped on every completed tap outside the editors; the picture plays once on each change.
    TilePlayTrigger& playTrigger() { return playTrigger_; }
    int playCount() const { return playTrigger_.value(); }
    bool isPressed() const { return pressed_; }
    qreal currentScale() const { return scale_; }
    // The picture view, or null (word only, or no factory).
    QWidget* pictureView() const { return picture_; }
    // Whether the picture is shown turned left to right: a back tile's pictogram in a board that reads right to
    // left, so that its arrow points back there too.
    bool isPictureMirrored() const;

    // Geometry at rest (scale 1), in the tile's coordinates.
    QRectF outlineRect() const;
    QRectF contentRect() const;
    QRectF textRegion() const;
    QRectF labelBox() const;
    QRectF imageViewport() const;
    // The picture box after the picture scale, in the tile's coordinates (may exceed the viewport).
    QRectF imageScaleBox() const;
    // clamp(pictogram scale × image scale, 0.3, 3).
    double effectivePictureScale() const;
    double effectiveTextScale() const;

    static WordTileLook lookFor(const TileEntity& tile, const WordTileStyle& style);
    // The shape a tile is drawn with: its own, else the board default.
    static TileShape shapeOf(const TileEntity& tile, const WordTileStyle& style);
    // HSL saturation × 1.25 and lightness × 0.72, clamped.
    static QColor shadeOf(const QColor& color);
    // A camera tile without its photo: it shows a camera icon instead of a picture.
    static bool isEmptyCameraTile(const TileEntity& tile);
    // The high-contrast treatment of a picture's colour: saturation 1.12, then contrast 1.12 about the middle.
    static QColor contrastPictureColor(const QColor& color);

    QSize sizeHint() const override { return {120, 120}; }

signals:
    void tapped();
    void editTapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void rebuild();
    void rebuildLabel();
    void layOutLabel();
    void rebuildPicture();
    bool picturePointsBack() const;
    void treatPicture();
    void holdPicture();
    void dropPicture();
    void relayout();
    void setPressed(bool pressed);
    void animateScale(qreal target);
    void cancelPress();
    void updateRing();
    void paintRegular(QPainter& painter);
    void paintFolder(QPainter& painter);
    void paintLabel(QPainter& painter) const;
    void paintPin(QPainter& painter) const;
    void paintCamera(QPainter& painter) const;
    QRectF scaledRect(const QRectF& rect) const;
    QString bodyKey(QSize pixels, qreal dpr) const;

    TileEntity tile_;
    std::shared_ptr<const WordTileStyle> style_;
    std::function<void()> onTap_;
    std::function<void()> onEditTap_;

    WordTileLook look_;
    Content content_ = Content::word;
    bool cameraIcon_ = false;
    Qt::LayoutDirection labelDirection_ = Qt::LeftToRight;
    // Laid out only when the tile's drawing is made (a shared drawing needs none).
    std::vector<std::unique_ptr<QTextLayout>> labelLines_;
    QSizeF labelNaturalSize_;
    bool labelLaidOut_ = false;

    // Cached per size and look.
    QPixmap body_;
    QPainterPath outline_;
    tile_painters::FolderGeometry folderGeometry_;

    QPointer<QWidget> viewport_;
    QPointer<QWidget> picture_;
    QPointer<WordTileRing> ring_;

    bool pressed_ = false;  // the ring flag
    bool pointerDown_ = false;
    bool animationsEnabled_ = true;
    qreal scale_ = 1.0;
    TilePlayTrigger playTrigger_;
    QVariantAnimation* scaleAnimation_ = nullptr;
    QTimer* ringTimer_ = nullptr;
};

}  // namespace tovaka
