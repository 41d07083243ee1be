#pragma once

#include <QFrame>
#include <QLineEdit>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QGridLayout;
class QLabel;
class QSlider;
class QToolButton;

namespace tovaka {

class AppIcons;
class AppLocalizations;
class LogScaleSlider;
class NeutralTextLanguage;

// The small views the board settings list is made of. None of them writes anything: each hands the chosen value
// to the action its owner gives and then shows whatever the owner sets back.

// A labelled row: the label (with a reset button when a reset action is given) and the control. From 500 pixels
// wide, or for a switch at any width, the control sits at the end of the label's line; narrower, any other
// control goes on its own line under the label. A thin divider closes the row.
class SettingsRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideFrom = 500;
    static constexpr int kMinHeight = 48;

    SettingsRow(QWidget* control, std::function<void()> onReset, const AppIcons* icons, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    // At the default the reset button is disabled (and muted).
    void setDefault(bool isDefault);

    QLabel* label() const { return label_; }
    QToolButton* resetButton() const { return reset_; }
    QWidget* control() const { return control_; }
    bool controlOnOwnLine() const { return ownLine_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void placeControl(bool ownLine);
    void fitLabel(int rowWidth);
    void restyle();

    QWidget* control_;
    bool isSwitch_;
    const AppIcons* icons_;
    QLabel* label_;
    QToolButton* reset_ = nullptr;
    QGridLayout* grid_;
    bool ownLine_ = false;
    bool isDefault_ = false;
};

// An integer slider that reports once per drag, when the finger lifts. While dragging it shows the value under
// the finger; otherwise the value its owner last set. A wheel over it scrolls the list unless it has keyboard focus
// (as over every value control of the settings).
class LiveIntSlider : public QWidget {
    Q_OBJECT
public:
    LiveIntSlider(double min, double max, int divisions, std::function<void(int)> onChanged, QWidget* parent = nullptr);

    // New ends keep the shown value inside them.
    void setRange(double min, double max, int divisions);
    void setValue(double value);
    // The value shown: the one under the finger during a drag, else the owner's, within the ends.
    double shownValue() const;
    bool dragging() const { return dragValue_.has_value(); }
    QSlider* slider() const { return slider_; }
    QLabel* valueLabel() const { return valueLabel_; }

    // Halves away from zero.
    static int roundToInt(double value);

private:
    double valueAtStep(int step) const;
    void showValue();
    void released();

    double min_;
    double max_;
    int divisions_;
    double value_ = 0;
    std::optional<double> dragValue_;
    std::function<void(int)> onChanged_;
    QSlider* slider_;
    QLabel* valueLabel_;
    bool updating_ = false;
};

// A size factor between 0.3 and 5.0 on a logarithmic track, in steps of 0.1, reported once per drag on release.
class LiveLogScaleSlider : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMin = 0.3;
    static constexpr double kMax = 5.0;

    explicit LiveLogScaleSlider(std::function<void(double)> onChanged, QWidget* parent = nullptr);

    void setValue(double value);
    double shownValue() const;
    bool dragging() const { return dragValue_.has_value(); }
    LogScaleSlider* scale() const { return scale_; }

private:
    void moved(double value);
    void released(double value);

    double value_ = 1.0;
    std::optional<double> dragValue_;
    std::function<void(double)> onChanged_;
    LogScaleSlider* scale_;
};

// One of a few exclusive choices, as a row of joined buttons; reports the index of a newly chosen one.
class SegmentedChoice : public QWidget {
    Q_OBJECT
public:
    SegmentedChoice(int count, std::function<void(int)> onChosen, QWidget* parent = nullptr);

    void setTexts(const QStringList& texts);
    void setSelected(int index);
    int selected() const;
    QAbstractButton* button(int index) const;

private:
    QButtonGroup* group_;
};

// A switch that reports the wanted state and shows what its owner sets.
QCheckBox* makeSettingsSwitch(std::function<void(bool)> onToggled, QWidget* parent);

// The board background colours as swatches in a wrapping row; a tap reports the swatch's colour text.
class BackgroundColorPicker : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSwatch = 48;
    static constexpr int kGap = 8;

    BackgroundColorPicker(std::function<void(QString)> onChanged, const AppIcons* icons, QWidget* parent = nullptr);

    void setSelectedHex(const QString& hex);
    // The index of the selected swatch, none when the stored colour is not one of them.
    std::optional<int> selectedIndex() const;
    QAbstractButton* swatch(int index) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void layoutSwatches(int width);
    void retranslate();

    QList<QAbstractButton*> swatches_;
    QString selectedHex_;
};

// The name of a background swatch by its key in the given language; an unknown key comes back unchanged.
QString backgroundColorName(const AppLocalizations& texts, const QString& key);

// The board's name. Saves the trimmed text when it loses focus or on Enter, when that is not empty and differs
// from what it last saved. The text's script sets its direction as the user types.
class BoardNameField : public QLineEdit {
    Q_OBJECT
public:
    BoardNameField(const QString& initialName, const NeutralTextLanguage& neutral, std::function<void(QString)> onSave,
                   QWidget* parent = nullptr);

    // Starts afresh with a name stored elsewhere.
    void restart(const QString& name);
    const QString& lastSavedName() const { return lastSaved_; }

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void save();
    void followScript();

    const NeutralTextLanguage& neutral_;
    std::function<void(QString)> onSave_;
    QString lastSaved_;
};

}  // namespace tovaka
