#pragma once

#include <QColor>
#include <QDialog>
#include <QMenu>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "domain/entities/tile_entity.h"
#include "domain/repositories/tile_repository.h"

class QLabel;
class QLineEdit;
class QTimer;

namespace tovaka {

namespace dynamic_row_band_parts {
class ActionButton;
class MenuHandle;
class Spinner;
class Highlight;
}  // namespace dynamic_row_band_parts

class AppIcons;
class EmptyCell;
class MagnifiedViewport;
class WordTile;
struct WordTileStyle;

// What the edit grid gives the band at every layout.
struct DynamicRowBandInputs {
    // The dynamic row's tiles whose column lies on the board.
    TileList tiles{};
    int columns = 1;
    double cellWidth = 0;
    double cellHeight = 0;
    double gap = 0;
    // Behind the empty cells: the board's background.
    QColor emptyCellColor{};
    // Edit-mode faces with the board's text and picture scales; required for tiles to show.
    std::shared_ptr<const WordTileStyle> tileStyle{};
    // A generation runs, and the word it reported last ("Creating: …"; none: the generic text).
    bool isGenerating = false;
    std::optional<QString> progress{};
    // The board's band colour (hex text); none or malformed: the default fill.
    std::optional<QString> bandColorHex{};
    // From the band's top to its cells.
    double topInset = 0;
    // Above the phone magnifier instead of inside the grid: the cells scroll sideways under the options handle.
    bool pinned = false;
    // No grid drag runs, the tile editor is closed and the grid is not in multi-select: only then do the cells,
    // tiles, handle, topic field and generate button respond.
    bool interactive = true;
};

// What the band asks of its owners.
struct DynamicRowBandActions {
    std::function<void(const QString& topic)> generate;
    std::function<void()> clear;
    std::function<void(const std::optional<QString>& hex)> colorChanged;
    std::function<void(const TileEntity& tile)> editTile;
    std::function<void(int column)> createTile;
    // A band tile was dropped on a band column.
    std::function<void(const TileEntity& tile, int column)> reorder;
    // The swatches' tooltips by colour key; empty: the hex text.
    std::function<QString(const QString& key)> colorName;
};

// The dynamic row as the board editor shows it: the top strip of the edit grid (or a strip above the phone
// magnifier). It asks for a topic and starts a generation, shows its progress, shows the row's tiles in the
// board's columns, opens the tile editor on them or on its empty cells, reorders them by press-and-hold dragging,
// and has a menu to regenerate, recolour or clear the row. It never writes anything itself.
class DynamicRowBand : public QWidget {
    Q_OBJECT
public:
    enum class View { generating, prompting, empty, populated };
    static constexpr int longPressMs = 100;
    static constexpr double cornerRadius = 8;
    static constexpr double emptyPinnedHeight = 72;
    static constexpr double handleWidth = 44;
    static constexpr double pinnedEndSpace = 52;
    static constexpr int actionButtonSize = 56;
    static constexpr int swatchSize = 48;

    DynamicRowBand(DynamicRowBandActions actions, const AppIcons* icons, QWidget* parent = nullptr);
    ~DynamicRowBand() override;

    void setInputs(DynamicRowBandInputs inputs);
    const DynamicRowBandInputs& inputs() const { return inputs_; }
    // Off: the progress circle stands still (tests).
    void setAnimationsEnabled(bool enabled);

    View view() const;
    bool isPrompting() const { return prompting_; }
    // The empty band's tap, and "Regenerate": the topic field shows and takes the focus.
    void startPrompting();
    QLineEdit* topicField() const { return topicField_; }
    QWidget* generateButton() const;
    QWidget* closeButton() const;
    QLabel* progressLabel() const { return progressLabel_; }
    QWidget* menuHandle() const;

    WordTile* tileWidget(const QString& id) const;
    EmptyCell* emptyCellAt(int column) const;
    // The cell of a band column in this widget's coordinates.
    QRectF cellRect(int column) const;
    std::optional<QString> draggingId() const { return draggingId_; }
    std::optional<int> hoverColumn() const { return hoverColumn_; }

    // The options menu, opened by the handle; its items carry the values "regenerate", "color" and "clear".
    void openMenu();
    QMenu* menu() const { return menu_; }
    void runMenuItem(const QString& value);
    // The colour dialog; choosing a swatch closes it and reports the swatch's hex.
    void showColorPicker();
    QDialog* colorPicker() const { return colorPicker_; }

    // What the band is filled with now.
    QColor fill() const;
    // The band's colour from the board's hex text: 6 digits opaque, 8 digits ARGB, anything else the default.
    static QColor defaultBandFill();
    static QColor bandFill(const std::optional<QString>& hex);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    using ActionButton = dynamic_row_band_parts::ActionButton;
    using MenuHandle = dynamic_row_band_parts::MenuHandle;
    using Spinner = dynamic_row_band_parts::Spinner;
    using Highlight = dynamic_row_band_parts::Highlight;

    bool editable() const { return inputs_.interactive && !draggingId_; }
    QWidget* cellParent() const;
    // The cell of a band column in the coordinates of the widget that holds the cells.
    QRectF cellBox(int column) const;
    void rebuild();
    void rebuildCells();
    void layoutPrompt();
    void updateTexts();
    void submitPrompt();
    void setPrompting(bool prompting);
    std::optional<int> columnAt(QPointF globalPos) const;
    void startTileDrag();
    void moveTileDrag(QPointF globalPos);
    void endTileDrag(std::optional<QPointF> dropAt);

    DynamicRowBandActions actions_;
    const AppIcons* icons_;
    DynamicRowBandInputs inputs_;
    bool animationsEnabled_ = true;
    bool prompting_ = false;

    QWidget* promptRow_ = nullptr;
    QLineEdit* topicField_ = nullptr;
    ActionButton* generateButton_ = nullptr;
    ActionButton* closeButton_ = nullptr;
    QWidget* generatingView_ = nullptr;
    Spinner* spinner_ = nullptr;
    QLabel* progressLabel_ = nullptr;
    MenuHandle* handle_ = nullptr;
    Highlight* highlight_ = nullptr;
    // Pinned: the cells lie on a strip that pans sideways.
    MagnifiedViewport* stripView_ = nullptr;
    QWidget* strip_ = nullptr;

    std::vector<EmptyCell*> cells_;
    std::vector<WordTile*> tiles_;

    // A tile pressed and perhaps lifted.
    std::optional<QString> pressedId_;
    QPointF pressGlobal_;
    QPointF grabOffset_;
    QTimer* longPress_ = nullptr;
    std::optional<QString> draggingId_;
    std::optional<int> hoverColumn_;
    QPointer<QWidget> dragImage_;
    bool emptyPressed_ = false;

    QPointer<QMenu> menu_;
    QPointer<QDialog> colorPicker_;
};

}  // namespace tovaka
