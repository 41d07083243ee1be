#pragma once

#include <QColor>
#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "domain/entities/enums.h"

namespace tovaka {

class AiToolbarButton;
class AnalyticsService;
class AppIcons;
class EditorToolbarButton;
class EditorToolbarSurface;
class HorizontalOverflowScroller;
class SelectionToolbar;
class ToolbarIconButton;
class UndoRedoService;
class WatchSubscription;

// What the toolbar works with; every object outlives it.
struct EditToolbarServices {
    UndoRedoService& undo;
    AnalyticsService& analytics;
    const AppIcons* icons = nullptr;
    // Shows a failed undo or redo ("Error: <text>"); empty: an error toast over the toolbar's window.
    std::function<void(const QString& message)> showMessage{};
};

// The editor screen's operations behind the toolbar's buttons. Undo and Redo the toolbar runs itself.
struct EditToolbarActions {
    std::function<void()> onAi;
    std::function<void()> onOrganize;
    std::function<void()> onPdf;
    std::function<void()> onSettings;
    std::function<void()> onMultiAdd;
    std::function<void()> onDynamicRow;
    std::function<void()> onCancelSelection;
    std::function<void()> onToggleSelectAll;
    std::function<void()> onDelete;
    std::function<void()> onBatchEdit;
    // Only in a patient's workspace.
    std::function<void()> onPreview;
};

// What the screen hands in at every rebuild.
struct EditToolbarInputs {
    QString boardId;
    QColor color;  // the board colour the screen derives (the palette's background in high contrast)
    ReadingLineDisplayMode readingLineDisplayMode = ReadingLineDisplayMode::pictureAndWord;
    bool isProtected = false;
    bool multiSelect = false;
    int selectionCount = 0;
    bool allSelected = false;
    bool dynamicRowOn = false;
    bool hasPreview = false;

    bool operator==(const EditToolbarInputs&) const = default;
};

// The board editor's toolbar, where the reading line stands in the player. Three contents: the editing buttons
// (Undo, Redo, AI assistant, Organize board, PDF/Print, Multi-add, Dynamic row, Preview in a workspace, in a row
// that scrolls sideways when it does not fit, with Board settings beside it), the selection toolbar while tiles are
// selected, and on a protected board only Dynamic row, PDF/Print and Preview. It follows the board's undo history
// itself; Undo and Redo report the analytics event whether or not a step was applied, and show a step that failed
// (which changed nothing).
class EditToolbar : public QWidget {
    Q_OBJECT
public:
    enum class Content { normal, multiSelect, protectedBoard };

    EditToolbar(EditToolbarServices services, EditToolbarActions actions, QWidget* parent = nullptr);
    ~EditToolbar() override;

    void setInputs(const EditToolbarInputs& inputs);
    const EditToolbarInputs& inputs() const { return inputs_; }
    Content content() const { return content_; }

    // The surface colour for a board colour: the card colour in high contrast, else the colour blended 8 % toward
    // white when it is dark (relative luminance 0.4 or below) or 5 % toward black when it is light.
    static QColor surfaceColorFor(const QColor& boardColor, bool highContrast, const QColor& card);
    // The minimum height: none on phones, else 76 with a word-only reading line and 120 otherwise.
    static int minHeightFor(bool phone, ReadingLineDisplayMode mode);

    EditorToolbarSurface* surface() const { return surface_; }
    HorizontalOverflowScroller* scroller() const { return scroller_; }
    ToolbarIconButton* undoButton() const { return undo_; }
    ToolbarIconButton* redoButton() const { return redo_; }
    AiToolbarButton* aiButton() const { return ai_; }
    EditorToolbarButton* organizeButton() const { return organize_; }
    EditorToolbarButton* pdfButton() const;
    EditorToolbarButton* multiAddButton() const { return multiAdd_; }
    EditorToolbarButton* dynamicRowButton() const;
    EditorToolbarButton* previewButton() const;
    // The Board settings control in use: a labelled button, or an icon button on phones and wherever the labelled
    // one would leave the editing buttons too little room to show whole.
    QWidget* settingsButton() const;
    SelectionToolbar* selectionToolbar() const { return selection_; }

    // Undo or redo the board's last step, then report it; a failure is shown instead.
    QCoro::Task<void> undo();
    QCoro::Task<void> redo();
    // Shows "Error: <text>" in the UI language.
    void reportFailure(const QString& text);

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    void watchUndoState();
    void refresh();
    void retranslate();
    // Whether the settings button shows its icon only at this width of the toolbar.
    bool wantsSettingsIconOnly(int width) const;

    EditToolbarServices services_;
    EditToolbarActions actions_;
    EditToolbarInputs inputs_;
    Content content_ = Content::normal;
    bool canUndo_ = false;
    bool canRedo_ = false;
    std::unique_ptr<WatchSubscription> undoWatch_;
    QString watchedBoardId_;

    EditorToolbarSurface* surface_ = nullptr;
    QWidget* normal_ = nullptr;
    QWidget* protected_ = nullptr;
    SelectionToolbar* selection_ = nullptr;
    HorizontalOverflowScroller* scroller_ = nullptr;
    ToolbarIconButton* undo_ = nullptr;
    ToolbarIconButton* redo_ = nullptr;
    AiToolbarButton* ai_ = nullptr;
    EditorToolbarButton* organize_ = nullptr;
    EditorToolbarButton* pdf_ = nullptr;
    EditorToolbarButton* multiAdd_ = nullptr;
    EditorToolbarButton* dynamicRow_ = nullptr;
    EditorToolbarButton* preview_ = nullptr;
    EditorToolbarButton* settings_ = nullptr;
    ToolbarIconButton* settingsIcon_ = nullptr;
    EditorToolbarButton* protectedDynamicRow_ = nullptr;
    EditorToolbarButton* protectedPdf_ = nullptr;
    EditorToolbarButton* protectedPreview_ = nullptr;
};

}  // namespace tovaka
