#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>
#include <functional>

class QTimer;

namespace tovaka {

class AppIcons;
class EditTileGrid;

// The grid's layer: the core-word shading under the tiles. What scrolls sideways.
class EditGridLayer : public QWidget {
    Q_OBJECT
public:
    explicit EditGridLayer(EditTileGrid& grid, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    EditTileGrid& grid_;
};

// Above the tiles: the drop previews while a drag has a target, the selection marks otherwise. Takes no input.
class EditGridMarks : public QWidget {
    Q_OBJECT
public:
    explicit EditGridMarks(EditTileGrid& grid, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    EditTileGrid& grid_;
};

// A round button of the selection overlay: 42 × 42, the primary colour with a white rim and a glyph.
class EditSelectionButton : public QWidget {
    Q_OBJECT
public:
    enum class Glyph { edit, growForward, shrinkBack, growDown, shrinkUp };
    static constexpr int size = 42;

    EditSelectionButton(Glyph glyph, const AppIcons* icons, QWidget* parent);
    Glyph glyph() const { return glyph_; }
    void setOnTap(std::function<void()> onTap) { onTap_ = std::move(onTap); }
    // As a completed tap.
    void activate();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Glyph glyph_;
    const AppIcons* icons_;
    std::function<void()> onTap_;
    bool pressed_ = false;
};

// The single selection's overlay over the window: a frame around the tile, the edit button and the resize arrows
// that the tile's place allows. The frame takes no input; the whole overlay moves sideways while it shakes.
class EditSelectionOverlay : public QWidget {
    Q_OBJECT
public:
    EditSelectionOverlay(EditTileGrid& grid, QWidget* window);

    // Builds the content again from the selected tile's present cell and spans.
    void rebuild();
    void setShakeOffset(double offset);
    double shakeOffset() const { return shakeOffset_; }
    EditSelectionButton* button(EditSelectionButton::Glyph glyph) const;
    // The tile's frame in window coordinates, without the shake.
    QRectF tileFrame() const { return tileFrame_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void place();

    EditTileGrid& grid_;
    QRectF tileFrame_;
    double shakeOffset_ = 0;
    std::vector<EditSelectionButton*> buttons_;
};

// One of the two sideways-scroll controls: a strip at the grid's edge with a pill and a chevron. A press moves one
// column at once, holding repeats after 350 ms every 300 ms until it is released or nothing more moves.
class EditGridScrollControl : public QWidget {
    Q_OBJECT
public:
    EditGridScrollControl(bool left, double edgeInset, const AppIcons* icons, QWidget* parent);
    ~EditGridScrollControl() override;

    bool isLeft() const { return left_; }
    void setOnStep(std::function<bool()> onStep) { onStep_ = std::move(onStep); }
    void setColor(const QColor& color);
    void setEdgeInset(double inset);
    void setShown(bool shown);
    bool isShown() const { return shown_; }
    bool isPressed() const { return pressed_; }
    bool isRepeating() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void startRepeat();
    void stopRepeat();

    bool left_;
    double edgeInset_;
    const AppIcons* icons_;
    QColor color_;
    std::function<bool()> onStep_;
    bool shown_ = false;
    bool pressed_ = false;
    bool hovered_ = false;
    QTimer* repeat_ = nullptr;
};

}  // namespace tovaka
