/*
 * Shows one collection of boards as a reorderable grid in which folders appear as cards. Opening a
 * folder puts a band into the root grid that holds the folder's members in a second grid; with a
 * collection key, which folder is open is kept in the shared OpenCollectionFolders, and otherwise
 * the view keeps it itself. While a press is held in either grid, new inputs or boards are held
 * back and applied when the press ends, so a drag is never rebuilt under the finger. Each write is
 * queued through save() and run one after another by runSave, which marks the view busy meanwhile.
 * Dialogs opened for a board are tracked and closed once that board leaves the collection.
 */
#include "presentation/home/board_collection_view.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QTransform>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>
#include <exception>
#include <memory>

#include "core/localization/app_localizations.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_palette_context.h"
#include "core/theme/app_theme.h"
#include "core/theme/collection_style.h"
#include "core/util/describe_error.h"
#include "core/util/log_categories.h"
#include "domain/services/board_collection.h"
#include "presentation/home/board_folder_card.h"
#include "presentation/home/folder_dialogs.h"
#include "presentation/widgets/app_icons.h"
#include "presentation/widgets/app_toast.h"
#include "presentation/widgets/board_grid_layout.h"
#include "presentation/widgets/dialog_wait.h"

namespace tovaka {

namespace {

// A card framed by the collection in the board's border colour (no frame without one); the frame lets touches
// through to the card.
class FramedCard : public QWidget {
public:
    // The card is reparented into this item and the frame is created after it, so the frame is the
    // later sibling and is painted on top; a nullopt border leaves the frame hidden.
    FramedCard(QWidget* card, std::optional<BorderSpec> border, QWidget* parent = nullptr)
        : QWidget(parent), card_(card) {
        setObjectName(QStringLiteral("framedCard"));
        card->setParent(this);
        frame_ = new Frame(this);
        setBorder(border);
    }

    QWidget* card() const { return card_; }
    void setBorder(std::optional<BorderSpec> border) { frame_->setBorder(border); }

protected:
    // The card and the frame both fill the item, and raise() keeps the frame above the card after
    // every resize.
    void resizeEvent(QResizeEvent*) override {
        card_->setGeometry(rect());
        frame_->setGeometry(rect());
        frame_->raise();
    }

private:
    class Frame : public QWidget {
    public:
        explicit Frame(QWidget* parent) : QWidget(parent) {
            setObjectName(QStringLiteral("collectionCardFrame"));
            setAttribute(Qt::WA_TransparentForMouseEvents);
        }

        // The new border is compared with the stored one before it is stored, so setting the same
        // colour and width again shows or hides the frame but schedules no repaint.
        void setBorder(std::optional<BorderSpec> border) {
            const bool same = border.has_value() == border_.has_value() &&
                              (!border || (border->color == border_->color && border->width == border_->width));
            border_ = border;
            setVisible(border_.has_value());
            if (!same) update();
        }

    protected:
        void paintEvent(QPaintEvent*) override {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            // The frame is hidden when there is no border, so this return only guards against a
            // paint request arriving anyway.
            if (!border_) return;
            painter.setPen(QPen(border_->color, border_->width));
            painter.setBrush(Qt::NoBrush);
            // The pen is centred on the path, so the rectangle is inset by half the pen width to
            // keep the whole stroke inside the widget; a width of 4 insets it by 2 px on every
            // side.
            const qreal half = border_->width / 2;
            painter.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), 16, 16);
        }

    private:
        std::optional<BorderSpec> border_;
    };

    QWidget* card_;
    Frame* frame_;
};

// A dialog that asks one thing; window-modal child of the view, never run in a nested event loop.
QDialog* collectionDialog(QWidget* parent, const QString& objectName, const QString& title) {
    // Because of WA_DeleteOnClose the dialog deletes itself once closed; callers add their rows to
    // the QVBoxLayout made here, below the heading, through dialog->layout().
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(objectName);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setLocale(parent->locale());
    dialog->setLayoutDirection(parent->layoutDirection());
    dialog->setWindowTitle(title);
    auto* layout = new QVBoxLayout(dialog);
    auto* heading = new QLabel(title, dialog);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    QFont font = heading->font();
    font.setPixelSize(20);
    font.setWeight(QFont::DemiBold);
    heading->setFont(font);
    layout->addWidget(heading);
    return dialog;
}

}  // namespace

// --- the view ---

BoardCollectionView::BoardCollectionView(const CollectionServices& services, Inputs inputs, QWidget* parent)
    : QWidget(parent), services_(services), inputs_(std::move(inputs)) {
    setObjectName(QStringLiteral("boardCollectionView"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    // The root grid shows the top-level boards; a folder's members get their own grid inside the
    // band.
    root_ = new ReorderableBoardGrid(this);
    root_->setObjectName(QStringLiteral("root"));
    setupGrid(root_, std::nullopt);
    layout_->addWidget(root_);
    layout_->addStretch();
    // When the pictures service reports reduced animations, the view starts with animations off,
    // and setAnimationsEnabled passes that to every grid.
    if (services_.previews.pictures.animationsReduced()) setAnimationsEnabled(false);
    openFoldersConnection_ =
        connect(&services_.openFolders, &OpenCollectionFolders::changed, this, [this](const QString& key) {
            // Only this collection's entry matters.
            if (!inputs_.collectionKey || key != *inputs_.collectionKey) return;
            // During a press a refresh could rebuild the card under the finger, so the current
            // boards are only marked as deferred, unless something is already deferred, and
            // applyDeferred replays them when the press ends.
            if (holdsPress()) {
                if (!deferredInputs_ && !deferredBoards_) deferredBoards_ = inputs_.boards;
                return;
            }
            refresh();
        });
    // Columns are set before the first refresh so that the band's column is worked out with the
    // real column count.
    applyColumns();
    refresh();
}

// The lambda reads members of this class; disconnecting here stops it before those members are
// destroyed, while QObject's own disconnection happens only later, in the base destructor.
BoardCollectionView::~BoardCollectionView() { disconnect(openFoldersConnection_); }

void BoardCollectionView::setInputs(Inputs inputs) {
    // Whole inputs carry their own boards, so a boards list deferred earlier is dropped in favour
    // of them.
    if (holdsPress()) {
        deferredInputs_ = std::move(inputs);
        deferredBoards_.reset();
        return;
    }
    deferredInputs_.reset();
    deferredBoards_.reset();
    inputs_ = std::move(inputs);
    // Both grids are configured again because the editable flag, the reorder callback or the
    // scroll area may have changed.
    configureGrid(root_);
    if (ReorderableBoardGrid* grid = folderGrid()) configureGrid(grid);
    applyColumns();
    refresh();
    // What the cards are told besides their board (the actions, the caller's own state) may have changed: each
    // card follows in place, and only a card that cannot is built again.
    root_->refreshItems();
    if (ReorderableBoardGrid* grid = folderGrid()) grid->refreshItems();
}

// During a press the boards go into the deferred inputs when there are any, so the later setInputs
// uses the newest list; otherwise they wait in deferredBoards_.
void BoardCollectionView::setBoards(BoardList boards) {
    if (holdsPress()) {
        if (deferredInputs_)
            deferredInputs_->boards = std::move(boards);
        else
            deferredBoards_ = std::move(boards);
        return;
    }
    // Deferred inputs still pending when no press is held are merged with these boards and applied
    // through setInputs, so the held-back inputs are not lost.
    if (deferredInputs_) {
        Inputs inputs = std::move(*deferredInputs_);
        inputs.boards = std::move(boards);
        return setInputs(std::move(inputs));
    }
    deferredBoards_.reset();
    inputs_.boards = std::move(boards);
    refresh();
}

// A press in the open folder's grid counts as much as one in the root grid, since both grids
// belong to one drag group.
bool BoardCollectionView::holdsPress() const {
    const ReorderableBoardGrid* folder = folderGrid();
    return root_->holdsPress() || (folder && folder->holdsPress());
}

// Runs when a grid reports pressEnded. Deferred inputs win over deferred boards because setBoards
// already writes into them when they exist; the value is moved out first because setInputs and
// setBoards reset both optionals.
void BoardCollectionView::applyDeferred() {
    if (holdsPress()) return;
    if (deferredInputs_) {
        Inputs inputs = std::move(*deferredInputs_);
        setInputs(std::move(inputs));
    } else if (deferredBoards_) {
        BoardList boards = std::move(*deferredBoards_);
        setBoards(std::move(boards));
    }
}

void BoardCollectionView::setAnimationsEnabled(bool enabled) {
    animationsEnabled_ = enabled;
    root_->setAnimationsEnabled(enabled);
    if (ReorderableBoardGrid* grid = folderGrid()) grid->setAnimationsEnabled(enabled);
}

// The bounds are exclusive: a width of 900 gives 3 columns and 901 gives 4; 550 gives 2 and 551
// gives 3.
int BoardCollectionView::columnsForWidth(int width) {
    if (width > 900) return 4;
    if (width > 550) return 3;
    return 2;
}

qreal BoardCollectionView::aspectRatioFor(int columns, qreal textScale) {
    const qreal base = columns == 2 ? 0.95 : 1.3;
    return base / std::clamp<qreal>(textScale, 1.0, 1.8);
}

// After trimming, only 6 or 8 hex digits with an optional leading '#' are accepted, so " #1a2b3c "
// is read as a colour while "#abc" and a missing colour fall back to the palette's primary colour.
QColor BoardCollectionView::folderColor(const BoardEntity& folder, const QWidget* context) {
    const QColor primary = AppPaletteContext::colors(context).primary;
    if (!folder.folderColor) return primary;
    const QString text = folder.folderColor->trimmed();
    static const QRegularExpression form(QStringLiteral("^#?([0-9A-Fa-f]{6}|[0-9A-Fa-f]{8})$"));
    if (!form.match(text).hasMatch()) return primary;
    return colorFromHex(text, primary);
}

// With a collection key, every view of that key reads the same open folder from the shared
// service; without one, the view's own id is used.
std::optional<QString> BoardCollectionView::openFolderId() const {
    if (inputs_.collectionKey) return services_.openFolders.openFolder(*inputs_.collectionKey);
    return ownOpenFolderId_;
}

// Yields null when the stored id no longer names a folder among the current boards, as after a
// folder is deleted, so refresh then removes the band.
BoardPtr BoardCollectionView::openFolder() const {
    const std::optional<QString> id = openFolderId();
    if (!id) return nullptr;
    for (const BoardPtr& board : inputs_.boards)
        if (board->isFolder && board->id == *id) return board;
    return nullptr;
}

// The last opened folder anchors the expansion; before any folder was opened, the first folder in
// the board list is used.
std::optional<QString> BoardCollectionView::expansionAnchor() const {
    if (lastOpenedFolderId_) return lastOpenedFolderId_;
    for (const BoardPtr& board : inputs_.boards)
        if (board->isFolder) return board->id;
    return std::nullopt;
}

// lastOpenedFolderId_ changes only when a folder opens, so closing a folder keeps the last anchor.
void BoardCollectionView::setOpenFolder(std::optional<QString> folderId) {
    if (folderId) lastOpenedFolderId_ = folderId;
    if (inputs_.collectionKey) {
        // Removed and put back, so the most recently opened collection stands last.
        services_.openFolders.setOpenFolder(*inputs_.collectionKey, folderId);
    } else {
        ownOpenFolderId_ = folderId;
    }
    refresh();
}

// Only one folder id is stored, so opening a folder closes whichever was open; tapping the open
// folder closes it.
void BoardCollectionView::toggleFolder(const QString& folderId) {
    if (openFolderId() == std::optional<QString>(folderId))
        setOpenFolder(std::nullopt);
    else
        setOpenFolder(folderId);
}

ReorderableBoardGrid* BoardCollectionView::folderGrid() const { return band_ ? band_->grid() : nullptr; }

// The members are computed from the current board list each time, through the same visibility rule
// the grids use.
BoardList BoardCollectionView::membersOf(const QString& folderId) const {
    return BoardCollection(inputs_.boards).visible(folderId);
}

// Dragging needs both edit rights and a reorder callback to report the new order to.
void BoardCollectionView::configureGrid(ReorderableBoardGrid* grid) {
    grid->setDragEnabled(inputs_.editable && static_cast<bool>(inputs_.onReorder));
    grid->setScrollArea(inputs_.scrollArea);
}

// Every grid of this view shares one drag group, which lets a board move between the root grid and
// a folder's grid; sameCollection relies on that group.
void BoardCollectionView::setupGrid(ReorderableBoardGrid* grid, std::optional<QString> folderId) {
    grid->setDragGroup(this);
    configureGrid(grid);
    grid->setAnimationsEnabled(animationsEnabled_);
    grid->setItemBuilder([this](const BoardPtr& board) { return buildItem(board); });
    grid->setItemUpdater([this](QWidget* card, const BoardPtr& board) { return updateItem(card, board); });
    // Inputs or boards held back during the press are applied as soon as any grid lets go.
    connect(grid, &ReorderableBoardGrid::pressEnded, this, [this] { applyDeferred(); });
    connect(grid, &ReorderableBoardGrid::reordered, this, [this](BoardList order) {
        if (inputs_.onReorder) inputs_.onReorder(std::move(order));
    });
    // A long press on a folder opens or closes it; on a board it goes to the caller's handler.
    connect(grid, &ReorderableBoardGrid::longPressed, this, [this](BoardPtr board) {
        if (board->isFolder)
            toggleFolder(board->id);
        else if (inputs_.onLongPress)
            inputs_.onLongPress(board);
    });
    // Dropping a board onto a folder card moves that board into the folder.
    connect(grid, &ReorderableBoardGrid::droppedIntoFolder, this,
            [this](BoardPtr board, BoardPtr folder) { save(moveChange({board->id}, folder->id)); });
    // folderId is the folder this grid shows (nullopt for the root grid), so a board inserted from
    // the other grid takes this grid's membership before the new order is reported.
    connect(grid, &ReorderableBoardGrid::insertedFromOtherGrid, this,
            [this, folderId](BoardPtr board, BoardList order) {
                save(moveChange({board->id}, folderId));
                if (inputs_.onReorder) inputs_.onReorder(std::move(order));
            });
}

QWidget* BoardCollectionView::buildItem(const BoardPtr& board) {
    // A folder card is built complete here; adding boards is turned off when the view is not
    // editable or while a save runs.
    if (board->isFolder) {
        auto* card = new BoardFolderCard(services_.previews, *board, membersOf(board->id));
        card->setColor(folderColor(*board, this));
        card->setOpen(openFolderId() == std::optional<QString>(board->id));
        card->setCanAddBoards(inputs_.editable && !busy_);
        card->setAnimationsEnabled(animationsEnabled_);
        const QString id = board->id;
        connect(card, &BoardFolderCard::tapped, this, [this, id] { toggleFolder(id); });
        connect(card, &BoardFolderCard::addRequested, this, [this, board] { addBoards(board); });
        return card;
    }
    // Menu actions are only given for an editable collection; without a cardBuilder an empty
    // placeholder widget is used.
    std::optional<CollectionBoardActions> actions;
    if (inputs_.editable) actions = actionsFor(board);
    QWidget* card = inputs_.cardBuilder ? inputs_.cardBuilder(board, actions) : new QWidget;
    // A frame is added only when the caller's card does not draw its own border and the style
    // yields one for the board's colour.
    if (!inputs_.cardDrawsBorder) {
        if (const std::optional<BorderSpec> border = CollectionStyle::boardBorder(board->cardBorderColor))
            return new FramedCard(card, *border);
    }
    return card;
}

// Returning false asks the grid to build the item again; true means the item now shows the board.
// A folder card and a board card are never reused for each other.
bool BoardCollectionView::updateItem(QWidget* item, const BoardPtr& board) {
    auto* folderCard = qobject_cast<BoardFolderCard*>(item);
    if (board->isFolder != (folderCard != nullptr)) return false;
    if (folderCard) {
        folderCard->setFolder(*board);
        folderCard->setColor(folderColor(*board, this));
        folderCard->setMembers(membersOf(board->id));
        folderCard->setOpen(openFolderId() == std::optional<QString>(board->id));
        folderCard->setCanAddBoards(inputs_.editable && !busy_);
        return true;
    }
    // Without a cardUpdater, every board card is built again.
    if (!inputs_.cardUpdater) return false;
    QWidget* card = item;
    auto* framed = dynamic_cast<FramedCard*>(item);
    const std::optional<BorderSpec> border =
        inputs_.cardDrawsBorder ? std::nullopt : CollectionStyle::boardBorder(board->cardBorderColor);
    // A frame that comes or goes is a new item around a new card.
    if (border.has_value() != (framed != nullptr)) return false;
    if (framed) {
        framed->setBorder(border);
        card = framed->card();
    }
    std::optional<CollectionBoardActions> actions;
    if (inputs_.editable) actions = actionsFor(board);
    return inputs_.cardUpdater(card, board, std::move(actions));
}

// A linear search of the current boards; null once the board has left the collection.
BoardPtr BoardCollectionView::boardById(const QString& id) const {
    for (const BoardPtr& board : inputs_.boards)
        if (board->id == id) return board;
    return nullptr;
}

CollectionBoardActions BoardCollectionView::actionsFor(const BoardPtr& board) {
    // By id: an entry chosen after the board changed acts on the board as it is then, and on nothing once it has
    // left the collection.
    QPointer<BoardCollectionView> self(this);
    const QString id = board->id;
    CollectionBoardActions actions;
    actions.onMoveToFolder = [self, id] {
        if (!self) return;
        if (BoardPtr current = self->boardById(id)) self->moveToFolder(current);
    };
    actions.onEditBorder = [self, id] {
        if (!self) return;
        if (BoardPtr current = self->boardById(id)) self->editBorder(current);
    };
    // "Remove from folder" is offered only when the board is in a folder at the time its card is
    // built or updated.
    if (board->folderId) {
        actions.onRemoveFromFolder = [self, id] {
            if (!self) return;
            if (BoardPtr current = self->boardById(id)) self->removeFromFolder(current);
        };
    }
    return actions;
}

// Entries are kept by board id; one board may have several.
void BoardCollectionView::trackDialog(const QString& boardId, QWidget* dialog) {
    boardDialogs_.append({boardId, QPointer<QWidget>(dialog)});
}

void BoardCollectionView::closeDialogsOfGoneBoards() {
    // Entries whose dialog is already deleted are dropped; a dialog whose board is gone is taken
    // out of the list and then closed, and the loop goes on from the iterator erase returned.
    for (auto it = boardDialogs_.begin(); it != boardDialogs_.end();) {
        if (!it->second) {
            it = boardDialogs_.erase(it);
        } else if (!boardById(it->first)) {
            QPointer<QWidget> dialog = it->second;
            it = boardDialogs_.erase(it);
            dialog->close();
        } else {
            ++it;
        }
    }
}

// Stale dialogs are closed first, then the root grid builds or updates its cards through buildItem
// and updateItem, then the folder cards and band follow, and updateGeometry runs last because the
// height changes with the band and the create button.
void BoardCollectionView::refresh() {
    closeDialogsOfGoneBoards();
    const BoardCollection collection(inputs_.boards);
    const BoardList top = collection.visible(std::nullopt);
    const BoardPtr open = openFolder();
    // The open folder becomes the expansion anchor for later refreshes.
    if (open) lastOpenedFolderId_ = open->id;

    root_->setDragEnabled(inputs_.editable && static_cast<bool>(inputs_.onReorder));
    root_->setBoards(top);
    // Folder cards that were not built again follow the members, the open folder and the busy state in place.
    for (const BoardPtr& board : top) {
        if (!board->isFolder) continue;
        auto* card = qobject_cast<BoardFolderCard*>(root_->cardFor(board->id));
        if (!card) continue;
        card->setMembers(collection.visible(board->id));
        card->setOpen(open && open->id == board->id);
        card->setCanAddBoards(inputs_.editable && !busy_);
    }

    // The band needs the folder's column: with 3 columns, a folder at index 4 is in column 4 % 3 =
    // 1. index stays 0 when the folder is not among the top-level boards.
    if (open) {
        int index = 0;
        for (size_t i = 0; i < top.size(); ++i)
            if (top[i]->id == open->id) index = static_cast<int>(i);
        const int columns = root_->columns();
        const BoardList members = collection.visible(open->id);
        // The band of the same folder is updated in place; opening another folder builds a new
        // band.
        if (band_ && band_->folder()->id == open->id) {
            band_->setFolder(open, members, index % columns, columns);
            band_->setBusy(busy_);
            root_->setExpansion(expansionAnchor(), band_);
        } else {
            auto* band = new FolderBand(*this, open, index % columns, columns);
            band->setFolder(open, members, index % columns, columns);
            band->setBusy(busy_);
            band_ = band;
            root_->setExpansion(expansionAnchor(), band);
        }
    } else {
        // With no folder open, band_ no longer points at a band, so folderGrid() yields null.
        band_.clear();
        root_->setExpansion(expansionAnchor(), nullptr);
    }

    // The create button is built once, on first need, and inserted above the grid; after that only
    // its inputs and visibility change.
    const bool showCreate = inputs_.showCreateButton && inputs_.editable;
    CollectionCreateButton::Inputs create{
        .boards = inputs_.boards,
        .onCreateBoard = {},
        .onChanged = inputs_.onChanged,
        .workspaceRecipientId = inputs_.workspaceRecipientId,
        .workspaceRecipientEmail = inputs_.workspaceRecipientEmail,
        .isTemplate = inputs_.isTemplate,
        .collectionKey = inputs_.collectionKey,
    };
    if (showCreate && !createButton_) {
        createButton_ = new CollectionCreateButton(services_, std::move(create), this);
        layout_->insertWidget(0, createButton_);
    } else if (createButton_) {
        createButton_->setInputs(std::move(create));
        createButton_->setVisible(showCreate);
    }
    updateGeometry();
}

// Example: with a 14 px theme body and a 21 px view font the scale is 1.5; a non-positive theme
// size gives 1.0 instead of dividing by it.
qreal BoardCollectionView::textScale() const {
    if (inputs_.textScale) return *inputs_.textScale;
    // The theme sets the body text in pixels; a larger font given to the view is the user's larger text.
    const qreal body = AppTheme::pixelSize(TextRole::bodyMedium);
    return body > 0 ? QFontInfo(font()).pixelSize() / body : 1.0;
}

// Both grids get the same columns and ratio, so the folder's members line up with the cards above
// them.
void BoardCollectionView::applyColumns() {
    const int columns = columnsForWidth(width());
    const qreal ratio = aspectRatioFor(columns, textScale());
    root_->setColumns(columns);
    root_->setAspectRatio(ratio);
    if (ReorderableBoardGrid* grid = folderGrid()) {
        grid->setColumns(columns);
        grid->setAspectRatio(ratio);
    }
}

// Only a changed column count needs a refresh, because the band's column (index % columns) depends
// on it.
void BoardCollectionView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int before = root_->columns();
    applyColumns();
    if (root_->columns() != before) refresh();
}

void BoardCollectionView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The cards are refreshed for a new direction or locale; a font change alters textScale and so
    // the aspect ratio.
    if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::LocaleChange) refresh();
    if (event->type() == QEvent::FontChange) {
        applyColumns();
        updateGeometry();
    }
}

// The height follows the layout, which holds the create button, the root grid and the stretch.
int BoardCollectionView::heightForWidth(int width) const {
    return layout_ ? layout_->totalHeightForWidth(width) : QWidget::heightForWidth(width);
}

// --- writes ---

BoardCollectionView::Change BoardCollectionView::moveChange(QStringList ids, std::optional<QString> folderId) {
    // The change captures the repository pointer and copies of the ids and folder, not this; a
    // nullopt folder moves the boards out of folders.
    BoardRepository* boards = &services_.boards;
    return [boards, ids, folderId]() { return boards->moveBoardsToFolder(ids, folderId); };
}

QCoro::Task<void> BoardCollectionView::save(Change change) {
    // Writes from a view that is not editable are dropped without being queued.
    if (!inputs_.editable) co_return;
    pending_.push_back(std::move(change));
    // Only one runSave loop runs at a time, so changes are written in the order they were queued.
    if (saving_) co_return;  // the running save takes it when the current write is done
    auto running = runSave(QPointer<BoardCollectionView>(this));
    co_await running;
}

// Marks the view busy and refreshes so folder cards stop offering "add boards", then writes the
// queued changes one by one. A failed change is logged and shown, and the loop goes on with the
// next one. After each await the loop stops if the view is gone.
QCoro::Task<void> BoardCollectionView::runSave(QPointer<BoardCollectionView> self) {
    self->saving_ = true;
    self->busy_ = true;
    self->refresh();
    while (self && !self->pending_.empty()) {
        Change change = std::move(self->pending_.front());
        self->pending_.pop_front();
        QString failure;
        try {
            auto writing = change();
            co_await writing;
        } catch (const std::exception& error) {
            failure = describeError(error);
        } catch (...) {
            failure = describeError(std::current_exception());
        }
        if (!self) co_return;
        // onChanged is called once for each change that succeeded.
        if (failure.isEmpty()) {
            self->changed();
        } else {
            qCWarning(lcBoard) << "Collection change failed:" << failure;
            self->showError(failure);
        }
    }
    if (!self) co_return;
    self->saving_ = false;
    self->busy_ = false;
    self->refresh();
}

void BoardCollectionView::changed() {
    if (inputs_.onChanged) inputs_.onChanged();
}

void BoardCollectionView::showError(const QString& text) {
    AppToast::show(this, AppLocalizations::of(this).collectionError(text), ToastType::error);
}

// nullopt as the folder puts the board back at the top level.
void BoardCollectionView::removeFromFolder(const BoardPtr& board) { save(moveChange({board->id}, std::nullopt)); }

// Each of these wrappers starts a coroutine with a QPointer, which it checks after every await to
// notice that the view is gone.
void BoardCollectionView::moveToFolder(const BoardPtr& board) { runMove(QPointer<BoardCollectionView>(this), board); }

void BoardCollectionView::editBorder(const BoardPtr& board) { runBorder(QPointer<BoardCollectionView>(this), board); }

void BoardCollectionView::addBoards(const BoardPtr& folder) {
    runAddBoards(QPointer<BoardCollectionView>(this), folder);
}

void BoardCollectionView::editFolder(const BoardPtr& folder) {
    runEditFolder(QPointer<BoardCollectionView>(this), folder);
}

void BoardCollectionView::deleteFolder(const BoardPtr& folder) {
    runDeleteFolder(QPointer<BoardCollectionView>(this), folder);
}

QCoro::Task<void> BoardCollectionView::runMove(QPointer<BoardCollectionView> self, BoardPtr board) {
    const AppLocalizations& l10n = AppLocalizations::of(self);
    const AppIcons& icons = self->services_.previews.pictures.icons;
    QDialog* dialog = collectionDialog(self, QStringLiteral("moveToFolderDialog"), l10n.moveToFolder());
    // The outer optional stays empty when the dialog is dismissed; an inner nullopt means "outside
    // folders" was chosen.
    auto choice = std::make_shared<std::optional<std::optional<QString>>>();
    const auto option = [&](const QString& name, const QString& text, const QIcon& icon,
                            std::optional<QString> folderId) {
        // A name is shown as written: an "&" in it is not a keyboard shortcut.
        auto* button = new QPushButton(icon, QString(text).replace(QLatin1Char('&'), QStringLiteral("&&")), dialog);
        button->setObjectName(name);
        button->setFlat(true);
        button->setStyleSheet(QStringLiteral("text-align: start; padding: 8px;"));
        QObject::connect(button, &QPushButton::clicked, dialog, [dialog, choice, folderId] {
            *choice = folderId;
            dialog->accept();
        });
        dialog->layout()->addWidget(button);
    };
    option(QStringLiteral("move-option-outside"), l10n.outsideFolders(),
           icons.icon(QStringLiteral("grid_view"), AppPaletteContext::colors(self).textPrimary), std::nullopt);
    // The caller's moveTargets, when given, replace the collection's own boards as the list of
    // folders.
    const BoardList& targets = self->inputs_.moveTargets ? *self->inputs_.moveTargets : self->inputs_.boards;
    for (const BoardPtr& folder : targets) {
        // Only folders of the same kind are offered: the template flag, remote role and remote
        // counterpart must all match the board's.
        if (!folder->isFolder || folder->isTemplate != board->isTemplate || folder->remoteRole != board->remoteRole ||
            folder->remoteCounterpartUserId != board->remoteCounterpartUserId)
            continue;
        option(QStringLiteral("move-option-") + folder->id, folder->name,
               icons.icon(QStringLiteral("folder"), folderColor(*folder, self)), folder->id);
    }
    // Tracking the dialog closes it if the board leaves the collection while the dialog is open.
    self->trackDialog(board->id, dialog);
    auto waiting = openUntilGone(dialog);
    co_await waiting;
    if (!self || !choice->has_value()) co_return;
    auto saving = self->save(self->moveChange({board->id}, **choice));
    co_await saving;
}

QCoro::Task<void> BoardCollectionView::runBorder(QPointer<BoardCollectionView> self, BoardPtr board) {
    const AppLocalizations& l10n = AppLocalizations::of(self);
    QDialog* dialog = collectionDialog(self, QStringLiteral("boardBorderDialog"), l10n.boardBorder());
    // The selection starts at the board's current colour; picking a colour only updates it and the
    // highlight, and nothing is written unless Save is chosen.
    auto selection = std::make_shared<std::optional<QString>>(board->cardBorderColor);
    auto* choices = new CollectionColorChoices(true, dialog);
    choices->setSelected(*selection);
    QObject::connect(choices, &CollectionColorChoices::chosen, dialog,
                     [selection, choices](const std::optional<QString>& color) {
                         *selection = color;
                         choices->setSelected(color);
                     });
    dialog->layout()->addWidget(choices);
    auto* buttons = new QDialogButtonBox(dialog);
    buttons->addButton(l10n.commonCancel(), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("boardBorderCancel"));
    buttons->addButton(l10n.commonSave(), QDialogButtonBox::AcceptRole)
        ->setObjectName(QStringLiteral("boardBorderSave"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    dialog->layout()->addWidget(buttons);
    // The dialog is made at least 440 px wide.
    dialog->resize(std::max(dialog->sizeHint().width(), 440), dialog->sizeHint().height());
    self->trackDialog(board->id, dialog);
    auto waiting = openUntilGone(dialog);
    const bool saved = co_await waiting;
    if (!self || !saved) co_return;
    BoardRepository* boards = &self->services_.boards;
    const QString id = board->id;
    const std::optional<QString> color = *selection;
    // The write reads the board again when it runs, so only the border is replaced on the board as
    // stored then.
    auto saving = self->save([boards, id, color]() { return writeBorder(boards, id, color); });
    co_await saving;
}

// A board deleted before its write runs is skipped; any other field is taken from the stored board
// and left as it is.
QCoro::Task<void> BoardCollectionView::writeBorder(BoardRepository* boards, QString id, std::optional<QString> color) {
    auto reading = boards->getBoardById(id);
    const BoardPtr current = co_await reading;
    if (!current) co_return;  // deleted meanwhile
    BoardEntity changed = *current;
    changed.cardBorderColor = color;
    auto writing = boards->updateBoard(changed);
    co_await writing;
}

// As with the border, only the name and the folder colour are replaced on the board as read at
// write time.
QCoro::Task<void> BoardCollectionView::writeFolderDetails(BoardRepository* boards, QString id, QString name,
                                                          QString color) {
    auto reading = boards->getBoardById(id);
    const BoardPtr current = co_await reading;
    if (!current) co_return;
    BoardEntity changed = *current;
    changed.name = name;
    changed.folderColor = color;
    auto writing = boards->updateBoard(changed);
    co_await writing;
}

QCoro::Task<void> BoardCollectionView::runAddBoards(QPointer<BoardCollectionView> self, BoardPtr folder) {
    // Not counted as busy: the dialog is the user's own pace, and its one write is all or nothing.
    const CollectionServices services = self->services_;
    QString failure;
    try {
        auto adding = showAddBoardsToFolder(self, services.boards, services.previews, *folder, self->inputs_.boards);
        co_await adding;
    } catch (const std::exception& error) {
        failure = describeError(error);
    }
    // Unlike runSave, only std::exception is caught here; after the dialog, nothing is reported if
    // the view is gone.
    if (!self) co_return;
    if (!failure.isEmpty()) {
        self->showError(failure);
        co_return;
    }
    self->changed();
}

QCoro::Task<void> BoardCollectionView::runEditFolder(QPointer<BoardCollectionView> self, BoardPtr folder) {
    auto asking = showFolderDetails(self, *folder);
    // No details means the dialog was cancelled.
    const std::optional<FolderDetails> details = co_await asking;
    if (!self || !details) co_return;
    BoardRepository* boards = &self->services_.boards;
    const QString id = folder->id;
    const QString name = details->name;
    const QString color = details->color;
    auto saving = self->save([boards, id, name, color]() { return writeFolderDetails(boards, id, name, color); });
    co_await saving;
}

QCoro::Task<void> BoardCollectionView::runDeleteFolder(QPointer<BoardCollectionView> self, BoardPtr folder) {
    const AppLocalizations& l10n = AppLocalizations::of(self);
    auto* box = new QMessageBox(QMessageBox::Question, l10n.deleteFolder(), l10n.deleteFolderBody(),
                                QMessageBox::NoButton, self);
    box->setObjectName(QStringLiteral("deleteFolderDialog"));
    // Plain text keeps the body from being read as rich text.
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setLayoutDirection(self->layoutDirection());
    box->addButton(l10n.commonCancel(), QMessageBox::RejectRole)->setObjectName(QStringLiteral("deleteFolderCancel"));
    QPushButton* confirm = box->addButton(l10n.commonDelete(), QMessageBox::AcceptRole);
    confirm->setObjectName(QStringLiteral("deleteFolderConfirm"));
    auto confirmed = std::make_shared<bool>(false);
    QPointer<QAbstractButton> deleteButton(confirm);
    // confirmed is true only when the clicked button is the Delete button; cancelling or closing
    // leaves it false.
    QObject::connect(box, &QMessageBox::buttonClicked, box, [confirmed, deleteButton](QAbstractButton* clicked) {
        *confirmed = deleteButton && clicked == deleteButton;
    });
    auto waiting = openUntilGone(box);
    co_await waiting;
    if (!self || !*confirmed) co_return;
    BoardRepository* boards = &self->services_.boards;
    const QString id = folder->id;
    auto saving = self->save([boards, id]() { return boards->deleteBoard(id); });
    co_await saving;
    // The members keep their folderId; the top-level rule shows them outside folders.
    if (self && self->openFolderId() == std::optional<QString>(id)) self->setOpenFolder(std::nullopt);
}

// --- drops ---

bool BoardCollectionView::sameCollection(const BoardGridDrag& drag) const {
    // Only board drags, not folder drags, that started in one of this view's grids count, and only
    // when editable.
    return inputs_.editable && drag.sourceGroup == this && !drag.board->isFolder;
}

void BoardCollectionView::dropMembership(BoardGridDrag& drag, std::optional<QString> folderId) {
    // A drag that did not move is left alone and not marked as accepted.
    if (!drag.moved) return;
    drag.accepted = true;
    save(moveChange({drag.board->id}, std::move(folderId)));
}

bool BoardCollectionView::acceptsBoardDrag(const BoardGridDrag& drag) const {
    // Only boards now inside a folder are accepted, since dropping one here takes it out of its
    // folder.
    return sameCollection(drag) && drag.board->folderId.has_value();
}

void BoardCollectionView::dropBoardDrag(BoardGridDrag& drag) { dropMembership(drag, std::nullopt); }

}  // namespace tovaka
