#pragma once

#include <QCoro/QCoroTask>
#include <QFrame>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "domain/entities/enums.h"
#include "domain/entities/tile_entity.h"
#include "domain/repositories/tile_repository.h"
#include "presentation/board_edit/panels/appearance_panel.h"

class QLabel;
class QPushButton;
class QVariantAnimation;

namespace tovaka {

class ResponsiveContext;
class UndoRedoService;

// The tile fields a batch edit can write, in the fixed order in which they are applied.
enum class BatchField {
    shape,
    backgroundColor,
    category,
    textColor,
    borderColor,
    borderWidth,
    textScale,
    imageScale,
    displayMode
};

// "shape", "backgroundColor", "category", "textColor", "borderColor", "borderWidth", "textScale", "imageScale",
// "displayMode".
QString batchFieldName(BatchField field);

// The values a batch edit writes. None is a real value: an edited field with none clears the tile's own value, so
// the tile falls back to its default.
struct BatchValues {
    std::optional<TileShape> shape{};
    std::optional<QString> backgroundColor{};
    std::optional<QString> textColor{};
    std::optional<QString> borderColor{};
    std::optional<double> borderWidth{};
    std::optional<double> textScale{};
    std::optional<double> imageScale{};
    std::optional<TileDisplayMode> displayMode{};
    WordCategory category = WordCategory::noun;
};

// The tile with exactly the edited fields set from the values, in the fixed field order; every other field (and
// updatedAt) as it was.
TileEntity applyBatchFields(const TileEntity& tile, const BatchValues& values, const QList<BatchField>& edited);

// What the batch edit works with. The board edit screen fills it; every referenced object outlives the controller.
struct BatchEditServices {
    TileRepository& tiles;
    UndoRedoService& undo;
    QString boardId;
    // The board's tiles as stored (never the preview), without the dynamic-row tiles, in the grid's order.
    std::function<std::vector<TileEntity>()> gridTiles;
    // The grid's multi-selection now, in the order the tiles were selected.
    std::function<std::vector<QString>()> selectedIds;
    // "Error: <text>" after a failed save; empty: a toast over the panel.
    std::function<void(const QString& message)> showMessage{};
    // After a failed save: read the board again into the grid.
    std::function<void()> reread{};
};

// The batch edit of the board editor: restyles every multi-selected tile at once. It keeps the nine batch values
// and the fields the user changed since the panel opened; the grid draws each selected tile through preview()
// while the panel is open, and Save writes the changed fields, and only those, into every selected tile as one
// user action with one undo entry. Cancel writes nothing.
class BatchEditController : public QObject {
    Q_OBJECT
public:
    // The parent (the screen) gives the language of the error message and the place of its toast.
    explicit BatchEditController(BatchEditServices services, QObject* parent = nullptr);

    bool isOpen() const { return open_; }
    bool isSaving() const { return saving_; }
    const BatchValues& values() const { return values_; }
    const QList<BatchField>& editedFields() const { return edited_; }
    QStringList editedFieldNames() const;

    // Opens with the values of the first selected tile in the grid's order (none: nothing of its own and the noun
    // category) and the board's size factors, which the size rows show as their defaults.
    void open(double boardTextScale, double boardImageScale);
    // What the appearance panel shows, and its ten reports: each stores its value and marks its field(s).
    AppearanceValues appearanceValues() const;
    AppearanceCallbacks appearanceCallbacks();

    // The tile as the grid draws it: with the edited fields applied while the panel is open and the tile is in
    // `selection`, else unchanged. Nothing is written.
    TileEntity preview(const TileEntity& tile, const std::vector<QString>& selection) const;

    // Save (true) writes and then, when it worked, closes and ends multi-select; a failed save shows its error,
    // has the board read again and leaves the panel open. Cancel (false) closes and writes nothing.
    QCoro::Task<void> close(bool save);
    // Multi-select ended some other way: closes without writing.
    void dismiss();

signals:
    // Open state, values or edited fields changed: the panel and the grid's preview follow.
    void changed();
    // Save closed the panel: the screen leaves multi-select.
    void multiSelectEnded();

private:
    void edit(std::initializer_list<BatchField> fields);
    QCoro::Task<bool> save();
    void reportFailure(const QString& text);

    BatchEditServices services_;
    bool open_ = false;
    bool saving_ = false;
    BatchValues values_;
    QList<BatchField> edited_;
    double boardTextScale_ = 1.0;
    double boardImageScale_ = 1.0;
};

// The panel of the batch edit: a header with the title, Cancel and Save, and the appearance panel below it, filled
// from the controller and kept for the screen's life, so its scroll position stays from one opening to the next.
class BatchEditPanel : public QFrame {
    Q_OBJECT
public:
    explicit BatchEditPanel(BatchEditController& controller, QWidget* parent = nullptr);

    // 320 beside the grid; on a phone 0.45 of the window's width, at most 320.
    static int panelWidth(const ResponsiveContext& responsive);
    // Below the grid on a phone in portrait: half the window's height, at most 360.
    static int panelHeightBelow(const ResponsiveContext& responsive);

    AppearancePanel* appearance() const { return appearance_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }
    QLabel* title() const { return title_; }

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void retranslate();

    BatchEditController& controller_;
    QLabel* title_;
    QPushButton* cancel_;
    QPushButton* save_;
    QWidget* header_;
    AppearancePanel* appearance_;
};

// Where the panel shows in the editor's grid area: beside the grid, at its start side (its width grows from 0),
// or below it on a phone in portrait (its height grows from 0), over 300 ms. The panel keeps its full size and is
// clipped while the slot changes; when it closes the panel goes at once and the empty slot shrinks.
class BatchEditSlot : public QWidget {
    Q_OBJECT
public:
    static constexpr int kAnimationMs = 300;

    BatchEditSlot(BatchEditPanel* panel, QWidget* parent = nullptr);

    // Beside (false) or below (true) the grid, and the panel's extent there.
    void setPlacement(bool belowGrid, int extent);
    void setOpen(bool open);
    bool isOpen() const { return open_; }
    // Off: the slot takes its size at once (tests, reduced motion).
    void setAnimationsEnabled(bool enabled) { animate_ = enabled; }
    // The slot's width (beside) or height (below) now.
    int currentExtent() const { return current_; }
    BatchEditPanel* panel() const { return panel_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setCurrent(int extent);
    void placePanel();

    BatchEditPanel* panel_;
    QVariantAnimation* animation_;
    bool belowGrid_ = false;
    int extent_ = 320;
    int current_ = 0;
    bool open_ = false;
    bool animate_ = true;
};

}  // namespace tovaka
