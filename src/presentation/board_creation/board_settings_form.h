#pragma once

#include <QWidget>
#include <functional>

class QCheckBox;
class QLabel;
class QSlider;
class QToolButton;
class QWidget;

namespace tovaka {

class AppIcons;
class BackgroundColorPicker;
class HelpBubble;
class SegmentedChoice;
struct BoardCreateState;

// The grid size of a new board: a columns slider (1..16) and a rows slider (1..8) that report every whole
// position while they move. On a phone the two lines stand one above the other.
class GridConfigRow : public QWidget {
    Q_OBJECT
public:
    GridConfigRow(std::function<void(int)> onColumns, std::function<void(int)> onRows, QWidget* parent = nullptr);

    void setValues(int columns, int rows);
    QSlider* columnsSlider() const { return columns_; }
    QSlider* rowsSlider() const { return rows_; }
    QLabel* columnsLabel() const { return columnsLabel_; }
    QLabel* rowsLabel() const { return rowsLabel_; }

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void retranslate();
    void arrange();

    QSlider* columns_;
    QSlider* rows_;
    QLabel* columnsLabel_;
    QLabel* rowsLabel_;
    bool stacked_ = false;
};

// The settings of a new board before it is made: grid size, background colour and, behind "More settings", the
// reading line. It edits the creation screen's state and tells its owner after every change.
class BoardSettingsForm : public QWidget {
    Q_OBJECT
public:
    BoardSettingsForm(BoardCreateState& state, const AppIcons& icons, HelpBubble& helpBubble,
                      std::function<void()> onChanged, QWidget* parent = nullptr);

    // Shows the state's values.
    void refresh();

    GridConfigRow* gridRow() const { return grid_; }
    BackgroundColorPicker* colorPicker() const { return colors_; }
    QToolButton* moreButton() const { return more_; }
    QWidget* moreBlock() const { return moreBlock_; }
    QCheckBox* readingLineSwitch() const { return readingLine_; }
    SegmentedChoice* positionChoice() const { return position_; }
    SegmentedChoice* displayChoice() const { return display_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void changed();

    BoardCreateState& state_;
    const AppIcons& icons_;
    std::function<void()> onChanged_;
    QLabel* gridHeading_;
    GridConfigRow* grid_;
    QLabel* colorHeading_;
    BackgroundColorPicker* colors_;
    QToolButton* more_;
    QWidget* moreBlock_;
    QLabel* readingHeading_;
    QToolButton* readingHelp_;
    QLabel* showLabel_;
    QCheckBox* readingLine_;
    QLabel* positionLabel_;
    SegmentedChoice* position_;
    QLabel* displayLabel_;
    SegmentedChoice* display_;
};

// A small round "?" that shows `text()` of the given source in a help popup.
QToolButton* makeHelpButton(HelpBubble& helpBubble, std::function<QString()> text, QWidget* parent);

}  // namespace tovaka
