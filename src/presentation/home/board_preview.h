#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <optional>
#include <vector>

#include "data/repositories/catalog_image_resolver.h"
#include "domain/entities/enums.h"
#include "domain/repositories/board_repository.h"
#include "presentation/widgets/tile_picture_cache.h"
#include "presentation/widgets/tile_picture_services.h"

namespace tovaka {

class BoardTilesWatch;
class BoardWatches;
class NeutralTextLanguage;
class UserSettingsState;

// What a board preview reads. The composition root fills it once; every referenced object must outlive the
// previews.
struct BoardPreviewServices {
    // The boards' live tiles, for previews that are not handed their tiles.
    BoardWatches& boardWatches;
    // Pictogram scale, tile spacing, high contrast, adult mode and tile style.
    const UserSettingsState& settings;
    // Texts without letters take their direction from it.
    const NeutralTextLanguage& neutralText;
    TilePictureServices pictures;
};

// Where everything of a preview's grid lies, in widget coordinates.
struct BoardPreviewLayout {
    static constexpr qreal inset = 4;

    QRectF area;  // the widget less the inset
    int columns = 1;
    int rows = 1;
    double gap = 0;
    double cellWidth = 0;
    double cellHeight = 0;
    std::optional<QRectF> coreBand;
    std::vector<QRectF> tileRects;  // parallel to the tiles; may lie partly or wholly outside the area

    // Columns shown: visibleColumns when it is above 0 and below gridColumns, else gridColumns. Column 0 is at the
    // start edge: the right one for a right-to-left board. Spans are clamped to the grid shown.
    static BoardPreviewLayout compute(const BoardEntity& board, const std::vector<TileEntity>& tiles, QSizeF size,
                                      Qt::LayoutDirection direction, TileStyle style, double tileSpacingScale);
};

// A read-only miniature of one board: its background with every tile at its cell, in the tile's shape and
// colours, with its word and picture laid out as on the board, scaled to whatever size it is given. It handles no
// input. Without given tiles it follows the board's live tiles. The whole miniature is drawn once into a pixmap
// and drawn again only when something it shows changes; tiles, pictures and their files are read off the UI
// thread and the preview redraws when they arrive.
class BoardPreview : public QWidget {
    Q_OBJECT
public:
    enum class TilesState { loading, failed, ready };

    static constexpr qreal cornerRadius = 12;
    static constexpr qreal mascotSize = 80;
    static constexpr qreal failedMascotSize = 40;
    static constexpr qreal mascotOpacity = 0.4;
    static constexpr qreal ringSize = 16;
    // Words are laid out once at this size and only ever scaled down.
    static constexpr qreal wordLayoutSize = 200;
    static const QString mascotAsset;

    explicit BoardPreview(const BoardPreviewServices& services, QWidget* parent = nullptr);
    ~BoardPreview() override;

    // The board to draw; its live tiles are watched unless setTiles gave the tiles. A newer entity of the same
    // board that draws alike changes nothing on screen and draws nothing again.
    void setBoard(BoardPtr board);
    // Whether the two entities give the same miniature (with the same tiles): the fields of the board it draws.
    static bool drawsAlike(const BoardEntity& a, const BoardEntity& b);
    const BoardPtr& board() const { return board_; }
    // Draws exactly these tiles and never reads the database.
    void setTiles(std::vector<TileEntity> tiles);
    // Only the coloured tile shapes, without words and pictures.
    void setShapesOnly(bool shapesOnly);
    bool shapesOnly() const { return shapesOnly_; }

    TilesState tilesState() const;
    const std::vector<TileEntity>& tiles() const { return tiles_; }
    // Right to left for Hebrew and Arabic boards, by the words of the tiles.
    Qt::LayoutDirection gridDirection() const { return direction_; }
    // The layout for the current size.
    BoardPreviewLayout currentLayout() const;
    // True while some picture is still being resolved or read.
    bool hasPendingPictures() const;
    // Whether the tile's picture is drawn (false when it has none or it could not be had).
    bool showsPictureOf(const QString& tileId) const;

    QSize sizeHint() const override { return {160, 120}; }

signals:
    // Every time the preview's content changed and a repaint was asked for.
    void contentChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class PictureState { resolving, loading, ready, missing };
    // One picture source shared by the tiles that name it.
    struct PictureSlot {
        PictureState state = PictureState::resolving;
        std::optional<PictureRequest> request;  // origin and path; the box is chosen when loading
        QImage image;
        QSize box;  // the device box the image (or the running load) is for
        quint64 generation = 0;
    };

    void watchTiles();
    void takeWatchedTiles();
    void contentDirty();
    void settingsChanged();
    void syncPictures();
    void resolveSlot(const QString& key, const TileEntity& tile);
    void loadSlot(const QString& key, QSize box);
    void renderContent(QPainter& painter, QSizeF size) const;
    void paintTile(QPainter& painter, const TileEntity& tile, const QRectF& rect) const;
    void paintContent(QPainter& painter, const TileEntity& tile, const QRectF& box, const QColor& ink) const;
    void paintMascot(QPainter& painter, const QRectF& frame, qreal side) const;
    void requestMascot();
    const PictureSlot* slotFor(const TileEntity& tile) const;
    QSize pictureBoxFor(const QRectF& rect) const;

    static QCoro::Task<void> runResolve(QPointer<BoardPreview> self, QString key, TileEntity tile, quint64 generation);
    static QCoro::Task<void> runLoadMascot(QPointer<BoardPreview> self, PictureRequest request);
    static QCoro::Task<void> runLoad(QPointer<BoardPreview> self, QString key, PictureRequest request,
                                     quint64 generation);

    BoardPreviewServices services_;
    BoardPtr board_;
    std::vector<TileEntity> tiles_;
    bool ownTiles_ = false;
    bool watchPending_ = false;
    bool shapesOnly_ = false;
    QPointer<BoardTilesWatch> watch_;
    QMetaObject::Connection watchConnection_;
    Qt::LayoutDirection direction_ = Qt::RightToLeft;
    ImagePreferences preferences_;

    QHash<QString, PictureSlot> pictures_;  // by picture source key
    quint64 generation_ = 0;
    QImage mascot_;
    bool mascotRequested_ = false;
    bool mascotLoaded_ = false;

    mutable QPixmap cache_;
    mutable bool dirty_ = true;
};

}  // namespace tovaka
