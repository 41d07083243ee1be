/*
 * Shows boards as cards in a grid whose geometry comes from a BoardGridLayout, keeping one cell
 * per board id so that a card survives reordering and updates, and lets a long press lift a card
 * and drag it. The grid filters mouse events of every widget inside the cards: a press starts the
 * hold timer, its timeout lifts a picture of the cell into a ghost that follows the pointer, and a
 * release hands the drag to the drop zone under it. Cells are drop zones that pass each decision
 * back to their grid, which reorders within itself, moves a board into a folder or inserts one
 * from another grid of the same group. Results are emitted on a later turn of the event loop, and
 * a locally moved order is held until the owner's board list catches up.
 */
#include "presentation/home/reorderable_board_grid.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QChildEvent>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/localization/app_localizations.h"
#include "core/theme/app_palette_context.h"
#include "presentation/widgets/board_grid_layout.h"

namespace tovaka {

namespace {

// Returns a copy with the alpha channel replaced (0 transparent … 255 opaque), leaving the passed
// colour untouched.
QColor withAlpha(QColor color, int alpha) {
    color.setAlpha(alpha);
    return color;
}

// Paints over the card without taking input: the hover highlight and, over a folder, the "Move into folder" label.
class DropHighlight : public QWidget {
public:
    // It is transparent for mouse events, so it never takes the press that starts a drag and the
    // pointer reaches the card beneath it.
    explicit DropHighlight(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("dropHighlight"));
        hide();
    }

    void setLabel(const QString& label) {
        label_ = label;
        update();
    }
    const QString& label() const { return label_; }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppPalette& colors = AppPaletteContext::colors(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        painter.setPen(QPen(withAlpha(colors.primary, 120), 2));
        painter.setBrush(withAlpha(colors.primary, 35));
        painter.drawRoundedRect(box, ReorderableBoardGrid::cornerRadius, ReorderableBoardGrid::cornerRadius);
        if (label_.isEmpty()) return;
        QFont font = painter.font();
        font.setPixelSize(16);
        font.setWeight(QFont::Medium);
        painter.setFont(font);
        const QFontMetricsF metrics(font);
        // The text may take the cell's width less 48, and never less than 0. With a cell 200 wide
        // and a label advance of 180, textWidth is 152, the panel is 176 wide (12 padding each
        // side) and it starts at x = 12.
        const qreal textWidth = std::min(metrics.horizontalAdvance(label_), std::max<qreal>(0, width() - 48.0));
        const QRectF panel(QPointF(0, 0), QSizeF(textWidth + 24, metrics.height() + 24));
        const QRectF placed(QPointF((width() - panel.width()) / 2, (height() - panel.height()) / 2), panel.size());
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.primary);
        painter.drawRoundedRect(placed, 12, 12);
        painter.setPen(colors.onPrimary);
        // The text is elided to the clamped width, so a label wider than the cell ends in an
        // ellipsis instead of overflowing the panel.
        painter.drawText(placed.adjusted(12, 12, -12, -12), Qt::AlignCenter,
                         metrics.elidedText(label_, Qt::ElideRight, textWidth));
    }

private:
    QString label_;
};

}  // namespace

// One cell: holds a card, takes drops for its grid, and shows the dashed empty slot while its own card is lifted.
class BoardGridCell : public QWidget, public BoardDropZone {
public:
    // The parent is the grid's layout widget, not the grid itself, so the layout places the cell.
    // The highlight is created after the card would be and is raised on every card change so it
    // stays on top.
    BoardGridCell(ReorderableBoardGrid& grid, BoardPtr board)
        : QWidget(grid.layout_), grid_(grid), board_(std::move(board)) {
        setObjectName(QStringLiteral("board-cell-") + board_->id);
        highlight_ = new DropHighlight(this);
    }

    const BoardPtr& board() const { return board_; }
    // The card stays; it shows the newer entity itself.
    void setBoard(const BoardPtr& board) { board_ = board; }
    QWidget* card() const { return card_; }

    // Takes over the new card and reparents it to the cell. The old card is deleted later because
    // it may be handling the current event. The new card's tree is watched so that presses on it
    // reach the grid's filter, and the lifted state is applied again since a new card carries no
    // opacity effect.
    void setCard(const BoardPtr& board, QWidget* card) {
        board_ = board;
        if (card_) card_->deleteLater();
        card_ = card;
        if (card_) {
            card_->setParent(this);
            card_->setGeometry(rect());
            card_->show();
            grid_.watchTree(card_);
        }
        highlight_->raise();
        setLifted(lifted_);
    }

    // A lifted cell keeps its place in the grid but draws its card at opacity 0, so only the
    // dashed slot from paintEvent shows. Setting a null effect removes the opacity effect again;
    // Qt deletes the effect it replaces.
    void setLifted(bool lifted) {
        lifted_ = lifted;
        if (card_) {
            if (lifted) {
                auto* hidden = new QGraphicsOpacityEffect(card_);
                hidden->setOpacity(0);
                card_->setGraphicsEffect(hidden);
            } else {
                card_->setGraphicsEffect(nullptr);
            }
        }
        update();
    }
    bool lifted() const { return lifted_; }

    bool highlighted() const { return highlight_->isVisible(); }
    QString highlightLabel() const { return highlight_->isVisible() ? highlight_->label() : QString(); }

    bool acceptsBoardDrag(const BoardGridDrag& drag) const override { return grid_.acceptsOn(*this, drag); }

    // A null drag ends the hover. The source cell of the drag never highlights itself, and the
    // "Move into folder" label appears only when the drop would go into this folder, not for a
    // reorder or an insert.
    void setBoardDragHover(const BoardGridDrag* drag) override {
        const bool show = drag && !lifted_;
        highlight_->setLabel(show && grid_.folderDrop(*this, *drag) ? AppLocalizations::of(this).moveIntoFolder()
                                                                    : QString());
        highlight_->setGeometry(rect());
        highlight_->setVisible(show);
        highlight_->raise();
    }

    void dropBoardDrag(BoardGridDrag& drag) override { grid_.dropOn(*this, drag); }

protected:
    // The card and the highlight both cover the whole cell, so they follow each resize.
    void resizeEvent(QResizeEvent*) override {
        if (card_) card_->setGeometry(rect());
        highlight_->setGeometry(rect());
    }

    void paintEvent(QPaintEvent*) override {
        if (!lifted_) return;
        // The slot the lifted card came from: a dashed outline in the muted colour.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(AppPaletteContext::colors(this).textHint, 2);
        pen.setDashPattern({3.0, 2.0});  // in pen widths: dashes of 6, gaps of 4
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), ReorderableBoardGrid::cornerRadius,
                                ReorderableBoardGrid::cornerRadius);
    }

private:
    ReorderableBoardGrid& grid_;
    BoardPtr board_;
    QPointer<QWidget> card_;
    DropHighlight* highlight_ = nullptr;
    bool lifted_ = false;
};

// The height depends on the width (columns times rows at the aspect ratio), so the vertical policy
// is fixed and height-for-width is turned on for the parent layout.
ReorderableBoardGrid::ReorderableBoardGrid(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("reorderableBoardGrid"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    // The geometry (columns, gaps, the expansion band and its animation) is the shared grid's; this widget adds
    // the cards' identity by board and the dragging.
    layout_ = new BoardGridLayout(this);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(layout_);

    // One single-shot timer measures the hold. Its timeout lifts the card pressed, unless
    // cancelHold stopped it first.
    holdTimer_ = new QTimer(this);
    holdTimer_->setSingleShot(true);
    holdTimer_->setInterval(holdMs);
    connect(holdTimer_, &QTimer::timeout, this, &ReorderableBoardGrid::lift);
}

// The hover zone may belong to another grid and is told the hover ended. The ghost is parented to
// the window, not to this grid, so it must be deleted here.
ReorderableBoardGrid::~ReorderableBoardGrid() {
    setHoverZone(nullptr);
    delete ghost_.data();
}

// A new builder rebuilds every existing card, or clears them all when it is empty, before the
// cells are matched to the boards again.
void ReorderableBoardGrid::setItemBuilder(ItemBuilder builder) {
    builder_ = std::move(builder);
    for (BoardGridCell* cell : std::as_const(cells_))
        cell->setCard(cell->board(), builder_ ? builder_(cell->board()) : nullptr);
    syncCells();
}

void ReorderableBoardGrid::setItemUpdater(ItemUpdater updater) { updater_ = std::move(updater); }

void ReorderableBoardGrid::refreshItems() {
    for (BoardGridCell* cell : std::as_const(cells_)) updateCard(cell, cell->board());
}

// The updater may change the card in place and returns true when it did. Without a card or an
// updater, or when it declines, a fresh card is built and replaces the old one.
void ReorderableBoardGrid::updateCard(BoardGridCell* cell, const BoardPtr& board) {
    if (cell->card() && updater_ && updater_(cell->card(), board)) {
        cell->setBoard(board);
        return;
    }
    cell->setCard(board, builder_ ? builder_(board) : nullptr);
}

// While a dragged order is held and no drag runs, the new list is compared with it by ids. For
// example, a held order [B, A] and new boards [A, B] have the same ids in another order, so [B, A]
// is kept with the new entity objects. New boards [B, A] end the hold, and so do [A, C].
void ReorderableBoardGrid::setBoards(BoardList boards) {
    boards_ = std::move(boards);
    if (order_ && !isDragging()) {
        const auto idsOf = [](const BoardList& list) {
            QStringList ids;
            for (const BoardPtr& b : list) ids.append(b->id);
            return ids;
        };
        const QStringList mine = idsOf(*order_);
        const QStringList theirs = idsOf(boards_);
        QStringList mineSorted = mine;
        QStringList theirsSorted = theirs;
        mineSorted.sort();
        theirsSorted.sort();
        if (mine == theirs || mineSorted != theirsSorted) {
            // The owner has applied the move, or its boards changed under it: its list wins.
            order_.reset();
        } else {
            // The owner's list is still the old order: keep the moved one, with the owner's newer entities.
            QHash<QString, BoardPtr> byId;
            for (const BoardPtr& b : boards_) byId.insert(b->id, b);
            // An id missing from the owner's list keeps its old entity; this cannot happen here,
            // because the sorted id lists are equal.
            for (BoardPtr& b : *order_) b = byId.value(b->id, b);
        }
    }
    syncCells();
}

// Fewer than one column is raised to one.
void ReorderableBoardGrid::setColumns(int columns) {
    columns = std::max(1, columns);
    layout_->setColumns(columns);
}

void ReorderableBoardGrid::setAspectRatio(qreal ratio) { layout_->setAspectRatio(ratio); }

void ReorderableBoardGrid::setDragEnabled(bool enabled) {
    dragEnabled_ = enabled;
    if (!enabled) cancelHold();
}

void ReorderableBoardGrid::setScrollArea(QAbstractScrollArea* area) { scrollArea_ = area; }

void ReorderableBoardGrid::setExpansion(std::optional<QString> afterId, QWidget* child) {
    expansionAfterId_ = std::move(afterId);
    if (child != layout_->expandedChild()) layout_->setExpandedChild(child);
    relayout();
}

QWidget* ReorderableBoardGrid::expandedChild() const { return layout_->expandedChild(); }

int ReorderableBoardGrid::bandHeight() const { return layout_->bandHeight(); }

int ReorderableBoardGrid::columns() const { return layout_->columns(); }

qreal ReorderableBoardGrid::aspectRatio() const { return layout_->aspectRatio(); }

void ReorderableBoardGrid::setAnimationsEnabled(bool enabled) { layout_->setAnimationsEnabled(enabled); }

// A negative delay is treated as 0; the new interval applies from the next press.
void ReorderableBoardGrid::setHoldDelay(int milliseconds) { holdTimer_->setInterval(std::max(0, milliseconds)); }

QWidget* ReorderableBoardGrid::cardFor(const QString& boardId) const {
    BoardGridCell* cell = cells_.value(boardId);
    return cell ? cell->card() : nullptr;
}

QWidget* ReorderableBoardGrid::cellFor(const QString& boardId) const { return cells_.value(boardId); }

// Positions count in the order shown, so they follow a held order. Returns -1 for an unknown id.
int ReorderableBoardGrid::indexOf(const QString& boardId) const {
    const BoardList& shown = displayBoards();
    for (size_t i = 0; i < shown.size(); ++i)
        if (shown[i]->id == boardId) return static_cast<int>(i);
    return -1;
}

// --- cells ---

BoardGridCell* ReorderableBoardGrid::makeCell(const BoardPtr& board) {
    auto* cell = new BoardGridCell(*this, board);
    cell->setCard(board, builder_ ? builder_(board) : nullptr);
    cell->show();
    return cell;
}

// Matches the cells to the boards shown. Each id takes its existing cell out of cells_, so what
// remains in cells_ afterwards are the cells of boards that are gone. A cell whose board is a
// different entity object gets its card updated, and a missing cell is built.
void ReorderableBoardGrid::syncCells() {
    QHash<QString, BoardGridCell*> kept;
    for (const BoardPtr& board : displayBoards()) {
        if (kept.contains(board->id)) continue;  // a duplicate id shows once
        BoardGridCell* cell = cells_.take(board->id);
        if (!cell) {
            cell = makeCell(board);
        } else if (cell->board() != board) {
            // Another entity object: the board changed; its card shows the change.
            updateCard(cell, board);
        }
        kept.insert(board->id, cell);
    }
    // Cells of boards that went away; deleted later since one of them may hold the mouse event being handled.
    for (BoardGridCell* gone : std::as_const(cells_)) {
        // The hover is cleared before the cell goes, so no later hover change reaches a cell that
        // is being deleted.
        if (hoverZone_ == gone) setHoverZone(nullptr);
        gone->hide();
        gone->deleteLater();
    }
    cells_ = kept;
    relayout();
}

// Installs the grid as event filter on the object and on every widget below it. Widgets added
// later are caught through ChildAdded in eventFilter.
void ReorderableBoardGrid::watchTree(QObject* object) {
    object->installEventFilter(this);
    for (QObject* child : object->children())
        if (child->isWidgetType()) watchTree(child);
}

// Walks up from the widget that got the event to the cell that holds it. A cell also has to be the
// current cell for its id, so a cell still waiting for deleteLater does not start a press.
BoardGridCell* ReorderableBoardGrid::cellOf(QObject* object) const {
    for (QObject* o = object; o && o != this; o = o->parent()) {
        auto* cell = dynamic_cast<BoardGridCell*>(o);
        if (cell && cells_.value(cell->board()->id) == cell) return cell;
    }
    return nullptr;
}

// --- rules ---

bool ReorderableBoardGrid::folderDrop(const BoardGridCell& cell, const BoardGridDrag& drag) const {
    // Drops into a folder work only for a non-folder board from the same drag group that is not
    // already in that folder.
    const BoardEntity& target = *cell.board();
    const BoardEntity& dragged = *drag.board;
    return target.isFolder && !dragged.isFolder && drag.sourceGroup == dragGroup_ &&
           dragged.folderId != std::optional<QString>(target.id);
}

// Drops from another grid work only between two non-folder boards and only within the same drag
// group.
bool ReorderableBoardGrid::crossDrop(const BoardGridCell& cell, const BoardGridDrag& drag) const {
    return !cell.board()->isFolder && !drag.board->isFolder && drag.sourceGrid != this &&
           drag.sourceGroup == dragGroup_;
}

// Besides those two cases, a card of this grid can be dropped on any other card of this grid, as a
// reorder.
bool ReorderableBoardGrid::acceptsOn(const BoardGridCell& cell, const BoardGridDrag& drag) const {
    if (folderDrop(cell, drag) || crossDrop(cell, drag)) return true;
    return drag.sourceGrid == this && drag.board->id != cell.board()->id;
}

// A folder drop needs real movement. Without it, the case falls through to the reorder path, where
// commitDrop ignores it because nothing moved.
void ReorderableBoardGrid::dropOn(BoardGridCell& cell, BoardGridDrag& drag) {
    const int index = indexOf(cell.board()->id);
    if (index < 0) return;
    if (folderDrop(cell, drag) && drag.moved) {
        drag.accepted = true;
        BoardPtr board = drag.board;
        BoardPtr folder = cell.board();
        later([this, board, folder] { emit droppedIntoFolder(board, folder); });
        return;
    }
    if (!crossDrop(cell, drag)) {
        if (drag.sourceGrid == this) commitDrop(index);
        return;
    }
    // For a drop from another grid, the dragged board is placed where the target was. For example,
    // with [P, Q, R] shown and X dropped on Q (index 1), the order becomes [P, X, Q, R]. Marking
    // the drag accepted tells the source grid that another grid took it.
    if (!drag.moved) return;
    drag.accepted = true;
    BoardList order;
    for (const BoardPtr& b : displayBoards())
        if (b->id != drag.board->id) order.push_back(b);
    order.insert(order.begin() + std::min<size_t>(index, order.size()), drag.board);
    BoardPtr board = drag.board;
    later([this, board, order] { emit insertedFromOtherGrid(board, order); });
}

// Moves the dragged board to the target index in the held order. For example, with [A, B, C, D], A
// dragged (index 0) and dropped on C (index 2): removing A gives [B, C, D] and inserting at 2
// gives [B, C, A, D]. An index past the end is clamped to the end.
void ReorderableBoardGrid::commitDrop(int target) {
    if (!dragIndex_ || !moved_ || target == *dragIndex_ || !order_) return;
    BoardList order = *order_;
    BoardPtr dragged = order[*dragIndex_];
    order.erase(order.begin() + *dragIndex_);
    order.insert(order.begin() + std::min<size_t>(target, order.size()), dragged);
    // The new order is held and shown at once; the owner gets it later through reordered.
    order_ = order;
    reordered_ = true;
    later([this, order] { emit reordered(order); });
}

// Queued, so the owner reacts only after the current mouse event has been handled. The guard skips
// the report when the grid was destroyed in between.
void ReorderableBoardGrid::later(std::function<void()> report) {
    QPointer<ReorderableBoardGrid> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, report = std::move(report)] {
            if (self) report();
        },
        Qt::QueuedConnection);
}

// --- pointer ---

bool ReorderableBoardGrid::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::ChildAdded: {
            QObject* child = static_cast<QChildEvent*>(event)->child();
            if (child->isWidgetType()) watchTree(child);
            break;
        }
        // The press is not consumed, so the card still sees it. Only the place is recorded and the
        // hold timer started; a press during a drag or with dragging disabled is ignored.
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton || !dragEnabled_ || isDragging()) break;
            BoardGridCell* cell = cellOf(watched);
            if (!cell) break;
            pressCell_ = cell;
            pressWidget_ = qobject_cast<QWidget*>(watched);
            pressGlobal_ = mouse->globalPosition().toPoint();
            lastGlobal_ = pressGlobal_;
            grabOffset_ = cell->mapFromGlobal(pressGlobal_);
            holdTimer_->start();
            break;
        }
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint global = mouse->globalPosition().toPoint();
            // During a drag, moves and releases are consumed, so the widgets under the pointer do
            // not react to them.
            if (isDragging() && activeDrag_) {
                dragMoved(global);
                return true;
            }
            // Moving more than holdSlop from the press before the timer fires turns the gesture
            // into an ordinary press, for example a scroll, and no lift follows.
            if (holdTimer_->isActive() && QLineF(pressGlobal_, global).length() > holdSlop) cancelHold();
            break;
        }
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton) break;
            if (isDragging() && activeDrag_) {
                dragReleased(mouse->globalPosition().toPoint());
                return true;
            }
            cancelHold();
            break;
        }
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

bool ReorderableBoardGrid::holdsPress() const { return isDragging() || !pressCell_.isNull(); }

// pressEnded is reported only when a press was held and no drag has taken it over; endDrag reports
// the end of a drag itself.
void ReorderableBoardGrid::cancelHold() {
    const bool held = !pressCell_.isNull();
    holdTimer_->stop();
    pressCell_.clear();
    pressWidget_.clear();
    if (held && !isDragging()) later([this] { emit pressEnded(); });
}

// The pressed cell may have been deleted, or dragging turned off, since the timer started.
void ReorderableBoardGrid::lift() {
    if (!pressCell_ || !dragEnabled_) return;
    startDrag(pressCell_);
}

void ReorderableBoardGrid::startDrag(BoardGridCell* cell) {
    const int index = indexOf(cell->board()->id);
    if (index < 0) return;
    // The drag is shared with the drop zones, which set moved and accepted on it. The order shown
    // is copied as the held order, and dragIndex_ is the board's place in it.
    activeDrag_ = std::make_shared<BoardGridDrag>(BoardGridDrag{
        .board = cell->board(), .sourceGrid = this, .sourceGroup = dragGroup_, .moved = false, .accepted = false});
    order_ = displayBoards();
    dragIndex_ = index;
    reordered_ = false;
    moved_ = false;
    dragDistance_ = 0;

    // The press now belongs to the drag: a button under it must not click on release.
    if (auto* button = qobject_cast<QAbstractButton*>(pressWidget_.data())) button->setDown(false);

    // The lifted card follows the pointer, a little larger, held where it was grabbed.
    QWidget* top = window();
    const QPixmap picture = cell->grab();
    const QSize lifted = (QSizeF(cell->size()) * liftScale).toSize();
    auto* ghost = new QLabel(top);
    ghost->setObjectName(QStringLiteral("liftedBoardCard"));
    ghost->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The picture is scaled in device pixels and then gets its ratio back, so the ghost stays
    // sharp on high-density screens.
    QPixmap scaled =
        picture.scaled(lifted * picture.devicePixelRatio(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(picture.devicePixelRatio());
    ghost->setPixmap(scaled);
    ghost->resize(lifted);
    auto* shadow = new QGraphicsDropShadowEffect(ghost);
    shadow->setBlurRadius(16);
    shadow->setOffset(0, 4);
    shadow->setColor(AppPaletteContext::colors(this).shadow);
    ghost->setGraphicsEffect(shadow);
    ghost_ = ghost;
    // The grab point is scaled by the same factor as the picture, so the pointer stays over the
    // same spot of the enlarged card.
    grabOffset_ = (QPointF(grabOffset_) * liftScale).toPoint();
    ghost->move(top->mapFromGlobal(lastGlobal_) - grabOffset_);
    ghost->show();
    ghost->raise();

    cell->setLifted(true);
}

// The path length adds up every step, so moved becomes true once the pointer has travelled more
// than moveThreshold in total, even when it ends near where it started.
void ReorderableBoardGrid::dragMoved(QPoint globalPos) {
    dragDistance_ += QLineF(lastGlobal_, globalPos).length();
    lastGlobal_ = globalPos;
    if (dragDistance_ > moveThreshold) {
        moved_ = true;
        activeDrag_->moved = true;
    }
    if (ghost_) ghost_->move(window()->mapFromGlobal(globalPos) - grabOffset_);
    QWidget* zoneWidget = nullptr;
    // The hover follows the zone under the pointer, and crossing a zone's edge turns the old
    // highlight off and the new one on.
    zoneAt(globalPos, &zoneWidget);
    setHoverZone(zoneWidget);
    autoScroll(globalPos);
}

void ReorderableBoardGrid::dragReleased(QPoint globalPos) {
    // A local copy of the shared drag keeps it alive while the zone handles the drop, because
    // endDrag clears activeDrag_.
    std::shared_ptr<BoardGridDrag> drag = activeDrag_;
    // A final move that was not reported yet is handled first, so the moved state and the hover
    // match the release point.
    if (globalPos != lastGlobal_) dragMoved(globalPos);
    setHoverZone(nullptr);
    QWidget* zoneWidget = nullptr;
    if (BoardDropZone* zone = zoneAt(globalPos, &zoneWidget)) zone->dropBoardDrag(*drag);
    endDrag();
}

void ReorderableBoardGrid::endDrag() {
    // The outcome is read before the state is reset. A held order stays only after a reorder
    // within this grid that no other grid accepted, so the new order shows until the owner applies
    // it.
    const bool accepted = activeDrag_ && activeDrag_->accepted;
    const bool committed = reordered_;
    const bool moved = moved_;
    BoardPtr board = activeDrag_ ? activeDrag_->board : nullptr;
    activeDrag_.reset();
    reordered_ = false;
    dragIndex_.reset();
    holdTimer_->stop();
    pressCell_.clear();
    pressWidget_.clear();
    setHoverZone(nullptr);
    dropGhost();
    for (BoardGridCell* cell : std::as_const(cells_)) cell->setLifted(false);
    if (!(committed && !accepted)) order_.reset();
    syncCells();
    // A hold that neither moved nor dropped anything counts as a long press on the board.
    // pressEnded follows it in every case.
    if (!moved && !committed && !accepted && board) later([this, board] { emit longPressed(board); });
    later([this] { emit pressEnded(); });
}

void ReorderableBoardGrid::dropGhost() {
    QWidget* ghost = ghost_.data();
    if (!ghost) return;
    // Hidden first: a widget deleted while shown repaints only its own box beneath it, and the rest of its shadow
    // would stay on screen as a trace of the lifted card.
    ghost->hide();
    delete ghost;
}

// Searches from the deepest widget under the pointer up to the window, so an inner zone is asked
// before the zones that contain it. The first zone that accepts the drag wins. The ghost and the
// highlights are transparent for mouse events, so childAt looks past them.
BoardDropZone* ReorderableBoardGrid::zoneAt(QPoint globalPos, QWidget** zoneWidget) const {
    *zoneWidget = nullptr;
    if (!activeDrag_) return nullptr;
    QWidget* top = window();
    for (QWidget* w = top->childAt(top->mapFromGlobal(globalPos)); w; w = w->parentWidget()) {
        auto* zone = dynamic_cast<BoardDropZone*>(w);
        if (zone && zone->acceptsBoardDrag(*activeDrag_)) {
            *zoneWidget = w;
            return zone;
        }
        if (w == top) break;
    }
    return nullptr;
}

// A zone widget that is not a BoardDropZone is stored but gets no hover calls.
void ReorderableBoardGrid::setHoverZone(QWidget* zoneWidget) {
    if (hoverZone_ == zoneWidget) return;
    if (hoverZone_) {
        if (auto* old = dynamic_cast<BoardDropZone*>(hoverZone_.data())) old->setBoardDragHover(nullptr);
    }
    hoverZone_ = zoneWidget;
    if (zoneWidget && activeDrag_) {
        if (auto* zone = dynamic_cast<BoardDropZone*>(zoneWidget)) zone->setBoardDragHover(activeDrag_.get());
    }
}

// While the pointer is within autoScrollEdge of the window's top or bottom, each move scrolls by
// autoScrollStep, clamped to the scroll bar's range. Anywhere between the two edges nothing
// scrolls.
void ReorderableBoardGrid::autoScroll(QPoint globalPos) {
    if (!scrollArea_) return;
    QScrollBar* bar = scrollArea_->verticalScrollBar();
    if (!bar) return;
    QWidget* top = window();
    const int y = top->mapFromGlobal(globalPos).y();
    int target = bar->value();
    if (y < autoScrollEdge)
        target -= autoScrollStep;
    else if (y > top->height() - autoScrollEdge)
        target += autoScrollStep;
    else
        return;
    bar->setValue(std::clamp(target, bar->minimum(), bar->maximum()));
}

// --- layout ---

int ReorderableBoardGrid::splitIndex(int count, int columns, std::optional<int> afterIndex) {
    return BoardGridLayout::splitIndex(count, columns, afterIndex);
}

// The band follows the board id, so after a reorder it moves with that board. There is no band
// when no id is set or the board is not shown.
std::optional<int> ReorderableBoardGrid::expansionIndex() const {
    if (!expansionAfterId_) return std::nullopt;
    const int index = indexOf(*expansionAfterId_);
    if (index < 0) return std::nullopt;
    return index;
}

int ReorderableBoardGrid::heightForWidth(int width) const { return layout_->heightForWidth(width); }

QSize ReorderableBoardGrid::sizeHint() const { return layout_->sizeHint(); }

QSize ReorderableBoardGrid::minimumSizeHint() const { return layout_->minimumSizeHint(); }

// Passes the cells in the order shown, each cell once, together with the index of the board the
// band follows.
void ReorderableBoardGrid::relayout() {
    QList<QWidget*> shown;
    for (const BoardPtr& board : displayBoards())
        if (BoardGridCell* cell = cells_.value(board->id); cell && !shown.contains(cell)) shown.append(cell);
    layout_->setExpandAfterIndex(expansionIndex());
    layout_->setItems(shown);
}

}  // namespace tovaka
