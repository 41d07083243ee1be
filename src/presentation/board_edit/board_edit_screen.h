#pragma once

#include <QColor>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "domain/entities/board_entity.h"
#include "domain/repositories/tile_repository.h"
#include "presentation/board_edit/board_edit_screen_services.h"

class QLabel;
class QStackedLayout;
class QBoxLayout;

namespace tovaka {

class BackIntercept;
class BatchEditController;
class BatchEditPanel;
class BatchEditSlot;
class BoardEditAppBar;
class BoardSettingsPanel;
class BoardTilesWatch;
class BoardWatch;
class DynamicRowEditing;
class EditTileGrid;
class EditToolbar;
class BoardEditDrawer;
class PlacedToasts;
struct WordTileStyle;

struct BoardEditRoute {
    QString boardId;
    // The patient's recipient id when a therapist edits a board managed for them.
    std::optional<QString> workspace;
};

// One board in edit mode: the app bar (Save, the board's name, the magnifier on phones, help), the edit toolbar where
// the player's reading line stands, and the edit grid. The screen keeps no copy of the board: it shows the watched
// board and tiles, and every action writes through the repositories with one undo entry. Leaving pushes the board,
// or in a patient's workspace syncs the workspace first. Protected boards (locked, built-in, received, inspected)
// keep only what does not change their content: leaving, the magnifier, help, the dynamic row and printing.
class BoardEditScreen : public QWidget {
    Q_OBJECT
public:
    enum class State { loading, failed, missing, shown };

    BoardEditScreen(BoardEditScreenServices services, BoardEditRoute route, QWidget* parent = nullptr);
    ~BoardEditScreen() override;

    State state() const { return state_; }
    const BoardEditRoute& route() const { return route_; }
    bool isWorkspace() const { return route_.workspace.has_value(); }
    // The watched board while one is shown.
    std::optional<BoardEntity> board() const;
    bool isProtected() const { return protected_; }
    QColor boardColor() const { return boardColor_; }
    QColor foregroundColor() const { return foreground_; }
    bool isMultiSelect() const { return multiSelect_; }
    int selectionCount() const { return selectionCount_; }
    bool isSavingWorkspace() const { return savingWorkspace_; }
    // Whether the toolbar stands above the grid.
    bool isToolbarOnTop() const;

    BoardEditAppBar* appBar() const { return appBar_; }
    EditToolbar* toolbar() const { return toolbar_; }
    EditTileGrid* grid() const { return grid_; }
    QLabel* messageLabel() const { return message_; }
    QLabel* gridMessageLabel() const { return gridMessage_; }
    BatchEditSlot* batchSlot() const { return batchSlot_; }
    BatchEditPanel* batchPanel() const { return batchPanel_; }
    BatchEditController* batchEdit() const { return batch_; }
    // None without the dynamic row's services.
    DynamicRowEditing* dynamicRowEditing() const { return dynamicRow_; }
    BoardSettingsPanel* settingsPanel() const;
    bool isSettingsDrawerOpen() const;
    BackIntercept* backIntercept() const { return back_; }

    // The toolbar's and the app bar's operations.
    void exitNormal();
    QCoro::Task<void> saveWorkspace();
    QString workspaceRoute() const;
    void openPreview();
    QCoro::Task<void> organizeBoard();
    QCoro::Task<void> exportPdf();
    QCoro::Task<void> openMultiAdd();
    QCoro::Task<void> applyMultiAdd(MultiAddResult result);
    void openSettingsDrawer();
    void closeSettingsDrawer();
    void toggleDynamicRow();
    void openAiChat();
    void openBatchEdit();
    void deleteSelected();
    void toggleSelectAll();
    void exitMultiSelect();

    // Visible columns as the grid and the multi-add flow get them: all columns when the board's value is below 1 or
    // not below the column count.
    static int effectiveVisibleColumns(const BoardEntity& board);
    // The app bar's ink on a board colour: dark grey on a light board (relative luminance above 0.4, never in high
    // contrast), white otherwise.
    static bool isLightBoard(const QColor& boardColor, bool highContrast);

signals:
    // A message for the user was shown (also as a toast); for tests and the log.
    void messageShown(const QString& text);

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    void onBoardChanged();
    void onTilesChanged();
    void rebuild();
    void updateGrid();
    void updateToolbar();
    void updateAppBar();
    void placeToolbar();
    void onSelectionCountChanged(int count);
    void onMultiSelectChanged(bool on);
    void closeBatchEdit();
    TileList gridTiles() const;
    void showToast(const QString& text, int type);
    QRect toastPlace(const std::function<QSize(int width)>& sizeIn) const;
    void reportFailure(const QString& error);
    QCoro::Task<void> reread();
    std::shared_ptr<const WordTileStyle> tileStyle();
    void retranslate();

    BoardEditScreenServices s_;
    BoardEditRoute route_;
    BoardWatch* boardWatch_ = nullptr;
    BoardTilesWatch* tilesWatch_ = nullptr;
    State state_ = State::loading;
    bool protected_ = false;
    QColor boardColor_;
    QColor foreground_;
    bool multiSelect_ = false;
    int selectionCount_ = 0;
    bool savingWorkspace_ = false;
    bool organizing_ = false;
    bool printing_ = false;
    bool multiAdding_ = false;

    QStackedLayout* stack_ = nullptr;
    QWidget* spinner_ = nullptr;
    QLabel* message_ = nullptr;
    QWidget* page_ = nullptr;
    BoardEditAppBar* appBar_ = nullptr;
    QWidget* body_ = nullptr;
    QBoxLayout* bodyColumn_ = nullptr;
    EditToolbar* toolbar_ = nullptr;
    QWidget* gridArea_ = nullptr;
    QBoxLayout* gridAreaLayout_ = nullptr;
    BatchEditController* batch_ = nullptr;
    BatchEditPanel* batchPanel_ = nullptr;
    BatchEditSlot* batchSlot_ = nullptr;
    // How the grid draws the multi-selected tiles while the batch edit shows changes; null otherwise.
    std::shared_ptr<const std::function<TileEntity(const TileEntity&)>> batchFace_;
    DynamicRowEditing* dynamicRow_ = nullptr;
    QWidget* gridHost_ = nullptr;
    QStackedLayout* gridStack_ = nullptr;
    QWidget* gridSpinner_ = nullptr;
    QLabel* gridMessage_ = nullptr;
    EditTileGrid* grid_ = nullptr;
    BoardEditDrawer* drawer_ = nullptr;
    BackIntercept* back_ = nullptr;
    PlacedToasts* toasts_ = nullptr;
    std::shared_ptr<const WordTileStyle> style_;
};

}  // namespace tovaka
