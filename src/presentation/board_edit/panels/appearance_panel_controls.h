#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QToolButton;

namespace tovaka {

// The small views the appearance panel is made of. None keeps a choice of its own: the panel marks them from the
// values its host gives it, and a tap only reports (a marked option stays marked when tapped again).

// A rounded label with an optional glyph before its text: a check mark while marked, or a folder outline always.
class ChoiceChip : public QAbstractButton {
    Q_OBJECT
public:
    enum class Glyph { checkWhenMarked, folder };

    explicit ChoiceChip(Glyph glyph = Glyph::checkWhenMarked, QWidget* parent = nullptr);

    void setMarked(bool marked);
    bool isMarked() const { return marked_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool showsGlyph() const;

    Glyph glyph_;
    bool marked_ = false;
};

// One square colour option: the Default option, a plain colour or a gradient.
class ColorSwatch : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kSize = 40;

    enum class Kind { defaultOption, color, gradient };
    // What a marked swatch draws on itself: the theme's dark ink, white, or black or white by the colour's
    // luminance. `sample` draws a letter on an unmarked swatch in that same ink.
    enum class Ink { dark, white, byLuminance };

    ColorSwatch(Kind kind, QList<QColor> colors, Ink ink, bool sample, QWidget* parent = nullptr);

    void setMarked(bool marked);
    bool isMarked() const { return marked_; }
    Kind kind() const { return kind_; }
    // The ink of the check mark and sample letter.
    QColor inkColor() const;
    bool showsSample() const { return sample_ && !marked_ && kind_ == Kind::color; }

    QSize sizeHint() const override { return {kSize, kSize}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Kind kind_;
    QList<QColor> colors_;
    Ink ink_;
    bool sample_;
    bool marked_ = false;
};

// Minus, the value, plus and reset, in this order along the reading direction.
class StepRow : public QWidget {
    Q_OBJECT
public:
    // `name` prefixes the object names of the buttons and the label ("<name>-minus", "-value", "-plus", "-reset").
    StepRow(const QString& name, std::function<void()> onMinus, std::function<void()> onPlus,
            std::function<void()> onReset, QWidget* parent = nullptr);

    void setState(const QString& label, bool muted, bool minusEnabled, bool plusEnabled, bool resetEnabled);
    void setResetToolTip(const QString& text);

    QToolButton* minusButton() const { return minus_; }
    QToolButton* plusButton() const { return plus_; }
    QToolButton* resetButton() const { return reset_; }
    QLabel* valueLabel() const { return value_; }

private:
    QToolButton* minus_;
    QToolButton* plus_;
    QToolButton* reset_;
    QLabel* value_;
};

}  // namespace tovaka
