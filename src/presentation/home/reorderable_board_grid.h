#pragma once

#include <QHash>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "domain/repositories/board_repository.h"

class QAbstractScrollArea;
class QLabel;
class QTimer;

namespace tovaka {

// What a running board drag carries. The grid where it started and every widget that receives it see the same
// object, so a receiver that takes the board marks it `accepted` and the source grid then knows the drop was
// handled elsewhere.
struct BoardGridDrag {
    BoardPtr board;
    const void* sourceGrid = nullptr;   // the grid where the drag started
    const void* sourceGroup = nullptr;  // that grid's drag group
    bool moved = false;                 // travelled more than the move threshold
    bool accepted = false;              // taken into a folder or another grid
};

// A widget that can take a dragged board. Of the widgets under the pointer the innermost one that accepts the
// drag receives it; one that refuses leaves the decision to its enclosing widgets.
class BoardDropZone {
public:
    virtual ~BoardDropZone() = default;
    virtual bool acceptsBoardDrag(const BoardGridDrag& drag) const = 0;
    // The drag hovers the zone (and the zone accepts it), or, with null, no longer does.
    virtual void setBoardDragHover(const BoardGridDrag* drag) = 0;
    // Called on release over the zone, only when it accepts the drag.
    virtual void dropBoardDrag(BoardGridDrag& drag) = 0;
};

class BoardGridCell;
class BoardGridLayout;

// Board cards in a fixed number of columns that the user rearranges by dragging: a press held for a moment lifts a
// card, dropping it on another card moves it there, on a folder card puts the board into the folder, and on a card
// of another grid with the same drag group moves it across. The grid writes nothing: it reports each decision
// through its signals and keeps a working order only while a drag runs and, after a move, until the owner's list
// has caught up. Cards are built once per board id and keep their identity while the order changes; when a
// board's entity object changes, the item updater shows the new one on the same card, and only a card that it
// cannot update is built again. A card therefore outlives any change of its board, and so do the dialogs and menus
// it has open.
//
// The owner's slots run after the grid has finished with the mouse event that caused them, so they may replace the
// grid's boards; they must not delete the grid directly (deleteLater is fine).
class ReorderableBoardGrid : public QWidget {
    Q_OBJECT
public:
    using ItemBuilder = std::function<QWidget*(const BoardPtr& board)>;
    // Shows `board` (a newer entity of the card's board, or the same one after the owner's other inputs changed) on
    // the card the builder made; false when it cannot, and the card is then built anew.
    using ItemUpdater = std::function<bool(QWidget* card, const BoardPtr& board)>;

    static constexpr int holdMs = 350;
    // Travel beyond which a lifted card counts as moved.
    static constexpr qreal moveThreshold = 12;
    // Travel before the lift that cancels the hold.
    static constexpr qreal holdSlop = 18;
    static constexpr qreal liftScale = 1.05;
    static constexpr qreal cornerRadius = 16;
    static constexpr int autoScrollEdge = 90;
    static constexpr int autoScrollStep = 14;

    explicit ReorderableBoardGrid(QWidget* parent = nullptr);
    ~ReorderableBoardGrid() override;

    // Cards are built from it; setting it builds every card anew.
    void setItemBuilder(ItemBuilder builder);
    // Without one, a changed board's card is built anew.
    void setItemUpdater(ItemUpdater updater);
    // Brings every card up to date through the updater, in place; only cards it cannot update are built anew.
    void refreshItems();
    void setBoards(BoardList boards);
    const BoardList& boards() const { return boards_; }
    // The order on screen: the working order while there is one, else the owner's.
    const BoardList& displayBoards() const { return order_ ? *order_ : boards_; }
    bool hasWorkingOrder() const { return order_.has_value(); }

    void setColumns(int columns);  // at least 1
    int columns() const;
    // Cell width over height.
    void setAspectRatio(qreal ratio);
    qreal aspectRatio() const;
    // Grids with the same group (compared by identity) exchange boards.
    void setDragGroup(const void* group) { dragGroup_ = group; }
    const void* dragGroup() const { return dragGroup_; }
    // Off: a fixed grid; presses go to the cards only.
    void setDragEnabled(bool enabled);
    bool dragEnabled() const { return dragEnabled_; }
    // The scroll view that holds the grid, scrolled while a drag nears the window's top or bottom edge.
    void setScrollArea(QAbstractScrollArea* area);
    // A full-width band after the row of the board `afterId`; takes ownership of `child` (null: an empty 16-pixel
    // gap when cards follow). The previous child is deleted later.
    void setExpansion(std::optional<QString> afterId, QWidget* child);
    QWidget* expandedChild() const;
    // Off: band height changes are immediate (reduced motion, tests).
    void setAnimationsEnabled(bool enabled);
    // How long a press must be held to lift a card.
    void setHoldDelay(int milliseconds);

    // The card of a board, null when it has none.
    QWidget* cardFor(const QString& boardId) const;
    // The cell that holds the card; also where drops land.
    QWidget* cellFor(const QString& boardId) const;
    bool isDragging() const { return dragIndex_.has_value(); }
    // From a press on a card that may lift it until that press or its drag ends. Meanwhile no card and no grid
    // may be replaced or hidden: the pressed card holds the press, and its moves and release reach the grid only
    // through it.
    bool holdsPress() const;
    std::optional<int> dragIndex() const { return dragIndex_; }
    // The running drag, null when there is none.
    const BoardGridDrag* activeDrag() const { return activeDrag_.get(); }
    int bandHeight() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Where the first block ends: the end of the row of `afterIndex`, limited to the count; the count without it.
    static int splitIndex(int count, int columns, std::optional<int> afterIndex);

signals:
    // A moved card was dropped on another card of this grid: the whole order after the move.
    void reordered(tovaka::BoardList order);
    // A card was lifted and released without moving and without being taken elsewhere.
    void longPressed(tovaka::BoardPtr board);
    // A moved board was dropped on a folder card that takes it.
    void droppedIntoFolder(tovaka::BoardPtr board, tovaka::BoardPtr folder);
    // A moved board of another grid of the group was dropped on a card of this grid: this grid's order with the
    // board inserted at that card's place.
    void insertedFromOtherGrid(tovaka::BoardPtr board, tovaka::BoardList order);
    // The press that holdsPress() reported is over; sent after the reports of its drop.
    void pressEnded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class BoardGridCell;

    // Cell rules.
    bool folderDrop(const BoardGridCell& cell, const BoardGridDrag& drag) const;
    bool crossDrop(const BoardGridCell& cell, const BoardGridDrag& drag) const;
    bool acceptsOn(const BoardGridCell& cell, const BoardGridDrag& drag) const;
    void dropOn(BoardGridCell& cell, BoardGridDrag& drag);
    int indexOf(const QString& boardId) const;

    void syncCells();
    BoardGridCell* makeCell(const BoardPtr& board);
    void updateCard(BoardGridCell* cell, const BoardPtr& board);
    void watchTree(QObject* object);
    BoardGridCell* cellOf(QObject* object) const;

    void lift();
    void startDrag(BoardGridCell* cell);
    void dragMoved(QPoint globalPos);
    void dragReleased(QPoint globalPos);
    void commitDrop(int target);
    void dropGhost();
    void endDrag();
    void cancelHold();
    void autoScroll(QPoint globalPos);
    BoardDropZone* zoneAt(QPoint globalPos, QWidget** zoneWidget) const;
    void setHoverZone(QWidget* zoneWidget);
    // Runs after the current event has been handled.
    void later(std::function<void()> report);

    std::optional<int> expansionIndex() const;
    // Hands the cards to the shared grid in the order shown.
    void relayout();

    ItemBuilder builder_;
    ItemUpdater updater_;
    BoardList boards_;
    std::optional<BoardList> order_;
    QHash<QString, BoardGridCell*> cells_;
    const void* dragGroup_ = nullptr;
    bool dragEnabled_ = true;
    QPointer<QAbstractScrollArea> scrollArea_;

    BoardGridLayout* layout_ = nullptr;
    std::optional<QString> expansionAfterId_;

    // Press and drag.
    QTimer* holdTimer_ = nullptr;
    QPointer<BoardGridCell> pressCell_;
    QPointer<QWidget> pressWidget_;
    QPoint pressGlobal_;
    QPoint lastGlobal_;
    QPoint grabOffset_;  // where the card was grabbed, in the cell
    std::optional<int> dragIndex_;
    bool reordered_ = false;
    bool moved_ = false;
    qreal dragDistance_ = 0;
    std::shared_ptr<BoardGridDrag> activeDrag_;
    QPointer<QWidget> hoverZone_;
    QPointer<QLabel> ghost_;
};

}  // namespace tovaka
