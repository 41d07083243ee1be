#pragma once

#include <QScrollArea>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "domain/entities/enums.h"
#include "presentation/widgets/tile_picture_services.h"

class QLabel;

namespace tovaka {

class TileImage;

// The picture fields of a pick, an existing tile or a catalog hit.
struct ThumbnailPicture {
    QString imagePath;
    ImageSource imageSource = ImageSource::arasaac;
    std::optional<int> tovakaId{};
    std::optional<int> arasaacId{};
};

// The still picture of a pick, drawn by the tiles' own picture view so it looks as the tile will; a missing
// picture shows the outline icon in the disabled colour.
class MultiAddThumbnail : public QWidget {
    Q_OBJECT
public:
    MultiAddThumbnail(TilePictureServices services, const ThumbnailPicture& picture, QWidget* parent = nullptr);

    bool showsPicture() const { return image_ != nullptr; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    TileImage* image_ = nullptr;
    QLabel* missing_ = nullptr;
    const AppIcons& icons_;
};

// A scrolling grid (or a one-row strip) whose cells are made only as they scroll into view, and kept after.
// Cell sizes follow the width: as many columns as cells of at most `maxCellWidth` fit.
class LazyCellGrid : public QScrollArea {
    Q_OBJECT
public:
    enum class Flow { grid, strip };
    using CellBuilder = std::function<QWidget*(int index, QWidget* parent)>;

    explicit LazyCellGrid(Flow flow, QWidget* parent = nullptr);

    // Grid: cells at most this wide, `widthToHeight` wide per unit of height. Strip: square cells of this side.
    void setCellGeometry(int maxCellWidth, double widthToHeight, int gap);
    // Grid: the column count for a width, and cells of a fixed height.
    void setColumnRule(std::function<int(int width)> columns, int cellHeight, int gap);
    // Drops the cells made so far; the visible ones are made again at once.
    void setCells(int count, CellBuilder builder);
    int count() const { return count_; }
    // The cell at this index if it has been made.
    QWidget* cellAt(int index) const;
    int builtCount() const;
    int columnCount() const { return columns_; }
    QRect cellRect(int index) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void relayout();
    void buildVisible();

    Flow flow_;
    int maxCellWidth_ = 180;
    double widthToHeight_ = 1.0;
    int gap_ = 8;
    int count_ = 0;
    int columns_ = 1;
    QSize cell_;
    std::function<int(int)> columnRule_;
    int fixedHeight_ = 0;
    CellBuilder builder_;
    std::vector<QWidget*> cells_;
    QWidget* content_;
};

// A small round badge at a corner of a thumbnail (remove, picked, marked).
class CornerBadge : public QWidget {
    Q_OBJECT
public:
    CornerBadge(const QIcon& icon, const QColor& fill, QWidget* parent);
    // Keeps itself at the top end corner of its parent.
    void placeAtTopEnd();

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QIcon icon_;
    QColor fill_;
};

}  // namespace tovaka
