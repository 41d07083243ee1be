#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <deque>
#include <functional>
#include <optional>

#include "domain/repositories/board_repository.h"
#include "presentation/home/collection_actions.h"
#include "presentation/home/folder_band.h"
#include "presentation/home/reorderable_board_grid.h"

class QAbstractScrollArea;
class QVBoxLayout;

namespace tovaka {

// One collection of boards (a home section, the boards received from one person, a patient's workspace) as a grid
// in which folders are folder cards. Tapping a folder card opens it: its boards appear in a band under the folder's
// row, with the folder's actions. In an editable view the user drags boards into, out of and between folders,
// reorders them (with a reorder callback), and finds "Move to folder", "Remove from folder" and "Board border" in
// each card's menu. Every change is written through the board repository and then reported through onChanged.
//
// Writes run one at a time; a change asked for while another runs waits for it and then runs, so no move of the
// user is lost. A failed write shows "Error: <text>" and changes nothing.
//
// New inputs and lists update the view in place, by board id: cards are added, removed, moved and shown with their
// board's newer entity, never built again for a change of another board (given a card updater). So a card's open
// menu or dialog lives as long as its board, and the view's own dialogs for a board (move, border) close when the
// board goes away; every action reads the board as it is when it runs.
class BoardCollectionView : public QWidget, public BoardDropZone {
    Q_OBJECT
public:
    // The card of a non-folder board; the actions come only in an editable view.
    using CardBuilder = std::function<QWidget*(const BoardPtr& board, std::optional<CollectionBoardActions> actions)>;
    // Shows a newer entity of the card's board, or the view's changed actions, on a card that the builder made, in
    // place; false when it cannot (the card is then built anew).
    using CardUpdater =
        std::function<bool(QWidget* card, const BoardPtr& board, std::optional<CollectionBoardActions> actions)>;
    using Change = std::function<QCoro::Task<void>()>;

    struct Inputs {
        BoardList boards;  // folders included, in display order
        CardBuilder cardBuilder;
        // None: every card is built anew when its board changes or the inputs are set again.
        CardUpdater cardUpdater{};
        bool editable = false;
        // After each successful write and after each add-boards dialog, not awaited.
        std::function<void()> onChanged{};
        // The new order of one grid; with `editable` it turns on drag and drop.
        std::function<void(BoardList)> onReorder{};
        // A board lifted and released without moving.
        std::function<void(BoardPtr)> onLongPress{};
        QAbstractScrollArea* scrollArea = nullptr;
        std::optional<QString> workspaceRecipientId{};
        std::optional<QString> workspaceRecipientEmail{};
        bool isTemplate = false;
        // Where the open folder is remembered; without it the view keeps it itself.
        std::optional<QString> collectionKey{};
        // The cards draw cardBorderColor themselves; else the view frames them.
        bool cardDrawsBorder = false;
        bool showCreateButton = false;
        // The boards whose folders "Move to folder" offers; none: `boards`.
        std::optional<BoardList> moveTargets{};
        // The user's text scale; the cells grow taller with it (clamped to 1.0 … 1.8). None: the scale of the text
        // the view is given (its font against the theme's body text), followed as it changes.
        std::optional<qreal> textScale{};
    };

    static constexpr int bandAlpha = 22;
    static constexpr int bandHoverAlpha = 52;
    static constexpr int bridgeAlpha = 40;
    static constexpr int bridgeHeight = 16;
    static constexpr int bandSpacing = 16;
    static constexpr int bandInset = 12;
    static constexpr int bandAnimationMs = 150;

    BoardCollectionView(const CollectionServices& services, Inputs inputs, QWidget* parent = nullptr);
    ~BoardCollectionView() override;

    void setInputs(Inputs inputs);
    const Inputs& inputs() const { return inputs_; }
    // The caller's new list (the others inputs stay).
    void setBoards(BoardList boards);
    // Off: band and grid changes are immediate (reduced motion, tests).
    void setAnimationsEnabled(bool enabled);

    // 4 columns above 900 logical pixels, 3 above 550, else 2.
    static int columnsForWidth(int width);
    // Width over height of a cell: 0.95 with 2 columns, else 1.3, divided by the text scale clamped to 1.0 … 1.8.
    static qreal aspectRatioFor(int columns, qreal textScale);
    // The text scale in force: the input's, else the view's font against the theme's body text.
    qreal textScale() const;
    // The folder card's colour: the folder's own, or the palette's primary colour when missing or malformed.
    static QColor folderColor(const BoardEntity& folder, const QWidget* context);

    // The open folder's id as remembered (it may name no folder of this collection).
    std::optional<QString> openFolderId() const;
    // The folder that is open and shown, if any.
    BoardPtr openFolder() const;
    // The folder after whose row the band's slot stands.
    std::optional<QString> expansionAnchor() const;
    // Opens the folder, or with none closes the open one.
    void setOpenFolder(std::optional<QString> folderId);
    // Opens a closed folder, closes the open one.
    void toggleFolder(const QString& folderId);
    // A change is being written (or waits to be).
    bool isBusy() const { return busy_; }

    ReorderableBoardGrid* rootGrid() const { return root_; }
    // The open folder's grid; null when no folder is open or it is empty.
    ReorderableBoardGrid* folderGrid() const;
    FolderBand* band() const { return band_; }
    CollectionCreateButton* createButton() const { return createButton_; }

    // The actions behind the menu entries, the band's buttons and the drops.
    QCoro::Task<void> save(Change change);
    void moveToFolder(const BoardPtr& board);
    void editBorder(const BoardPtr& board);
    void removeFromFolder(const BoardPtr& board);
    void addBoards(const BoardPtr& folder);
    void editFolder(const BoardPtr& folder);
    void deleteFolder(const BoardPtr& folder);
    // A drag dropped on the band (the open folder) or on the view (out of folders).
    void dropMembership(BoardGridDrag& drag, std::optional<QString> folderId);
    // The drag comes from a grid of this view and carries a board, not a folder.
    bool sameCollection(const BoardGridDrag& drag) const;

    // The whole view takes members dropped outside any folder.
    bool acceptsBoardDrag(const BoardGridDrag& drag) const override;
    void setBoardDragHover(const BoardGridDrag*) override {}
    void dropBoardDrag(BoardGridDrag& drag) override;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class FolderBand;

    void refresh();
    // A grid holds a press on one of its cards: new inputs and lists wait for its end.
    bool holdsPress() const;
    void applyDeferred();
    void applyColumns();
    // Once per grid: its builders and signals.
    void setupGrid(ReorderableBoardGrid* grid, std::optional<QString> folderId);
    // After every change of the inputs.
    void configureGrid(ReorderableBoardGrid* grid);
    QWidget* buildItem(const BoardPtr& board);
    bool updateItem(QWidget* item, const BoardPtr& board);
    BoardList membersOf(const QString& folderId) const;
    // The board of that id in the current list; null when it has gone.
    BoardPtr boardById(const QString& id) const;
    CollectionBoardActions actionsFor(const BoardPtr& board);
    // A dialog of the view about one board: closed as soon as the board leaves the collection.
    void trackDialog(const QString& boardId, QWidget* dialog);
    void closeDialogsOfGoneBoards();
    void changed();
    void showError(const QString& text);
    Change moveChange(QStringList ids, std::optional<QString> folderId);

    static QCoro::Task<void> runSave(QPointer<BoardCollectionView> self);
    // Reads the board as stored when the write runs, so a change made meanwhile (a rename, a sync) is kept.
    static QCoro::Task<void> writeBorder(BoardRepository* boards, QString id, std::optional<QString> color);
    static QCoro::Task<void> writeFolderDetails(BoardRepository* boards, QString id, QString name, QString color);
    static QCoro::Task<void> runMove(QPointer<BoardCollectionView> self, BoardPtr board);
    static QCoro::Task<void> runBorder(QPointer<BoardCollectionView> self, BoardPtr board);
    static QCoro::Task<void> runAddBoards(QPointer<BoardCollectionView> self, BoardPtr folder);
    static QCoro::Task<void> runEditFolder(QPointer<BoardCollectionView> self, BoardPtr folder);
    static QCoro::Task<void> runDeleteFolder(QPointer<BoardCollectionView> self, BoardPtr folder);

    CollectionServices services_;
    Inputs inputs_;
    std::optional<QString> ownOpenFolderId_;
    std::optional<QString> lastOpenedFolderId_;
    bool busy_ = false;
    bool saving_ = false;
    std::deque<Change> pending_;
    bool animationsEnabled_ = true;
    QMetaObject::Connection openFoldersConnection_;
    QList<QPair<QString, QPointer<QWidget>>> boardDialogs_;

    QVBoxLayout* layout_ = nullptr;
    CollectionCreateButton* createButton_ = nullptr;
    ReorderableBoardGrid* root_ = nullptr;
    QPointer<FolderBand> band_;
    std::optional<Inputs> deferredInputs_;
    std::optional<BoardList> deferredBoards_;
};

}  // namespace tovaka
