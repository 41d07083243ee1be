#pragma once

#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>
#include <functional>
#include <optional>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QSlider;
class QToolButton;
class QWidget;

namespace tovaka {

class AppIcons;
class HelpBubble;
class RevealBox;
class SegmentedChoice;
struct BoardCreateState;

// Controls in one line that scrolls sideways when it is wider than its room: a finger drags it (and taps none of
// its controls), and a wheel turned or tilted over it moves it along, a turn towards the user towards the row's end
// in either reading direction. A wheel turned where the row can go no further scrolls the page around it.
class SidewaysRow : public QScrollArea {
    Q_OBJECT
public:
    // `content` keeps the size it is given; one with a layout takes its preferred size whenever that changes.
    explicit SidewaysRow(QWidget* content, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void letGoOfPressedControls();
};

// The background colours of a new board as swatches, cream (the default) first. In a window wider than high they
// stand in one row that scrolls sideways; otherwise they wrap onto as many lines as they need.
class CreateBackgroundPicker : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSwatch = 44;
    // The room after each swatch on its end side, and the further gap between neighbours on a line and between
    // lines when they wrap.
    static constexpr int kAfter = 8;
    static constexpr int kWrapGap = 8;
    // Above and below the one-row strip.
    static constexpr int kRowPad = 4;

    CreateBackgroundPicker(std::function<void(QString)> onChanged, const AppIcons* icons, QWidget* parent = nullptr);

    void setSelectedHex(const QString& hex);
    // The swatch of the selected colour (compared without regard to case); none when the colour has none.
    std::optional<int> selectedIndex() const;
    QAbstractButton* swatch(int index) const;
    // Whether the swatches stand in one sideways row (else they wrap).
    bool isOneRow() const { return oneRow_; }
    SidewaysRow* scroller() const { return scroll_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void arrange();
    void retranslate();

    QPointer<QWidget> watchedWindow_;
    QList<QAbstractButton*> swatches_;
    QString selectedHex_;
    SidewaysRow* scroll_;
    QWidget* strip_;
    bool oneRow_ = false;
};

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

    // Off: the more-settings block opens and closes at once (reduced motion, tests).
    void setAnimationsEnabled(bool enabled) { animationsEnabled_ = enabled; }

    GridConfigRow* gridRow() const { return grid_; }
    CreateBackgroundPicker* colorPicker() const { return colors_; }
    QToolButton* moreButton() const { return more_; }
    QWidget* moreBlock() const { return moreBlock_; }
    // The box that fades and grows the more-settings block in and out.
    RevealBox* moreReveal() const { return moreReveal_; }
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
    CreateBackgroundPicker* colors_;
    QToolButton* more_;
    QWidget* moreBlock_;
    RevealBox* moreReveal_;
    bool animationsEnabled_ = true;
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
