#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>
#include <functional>

class QTimer;
class QVariantAnimation;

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
// column at once, holding repeats after 350 ms every 300 ms until it is released or nothing more moves. It fades in
// and out over 150 ms as columns lie beyond its edge or not, and takes no input while it is not shown; its pill
// narrows while held and brightens under a mouse over 80 ms.
class EditGridScrollControl : public QWidget {
    Q_OBJECT
public:
    static constexpr int fadeMs = 150;
    static constexpr int pillMs = 80;

    EditGridScrollControl(bool left, double edgeInset, const AppIcons* icons, QWidget* parent);
    ~EditGridScrollControl() override;

    bool isLeft() const { return left_; }
    void setOnStep(std::function<bool()> onStep) { onStep_ = std::move(onStep); }
    void setColor(const QColor& color);
    void setEdgeInset(double inset);
    // Whether columns lie beyond this edge: the control fades toward full or no opacity.
    void setShown(bool shown);
    bool isShown() const { return shown_; }
    // The opacity it is drawn with now, 0 … 1.
    double opacity() const { return opacity_; }
    bool isPressed() const { return pressed_; }
    bool isRepeating() const;
    // Off: every change shows at once.
    void setAnimationsEnabled(bool enabled);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void startRepeat();
    void stopRepeat();
    void setPressed(bool pressed);
    // Runs `animation` from `*value` to `target` over `ms` times the distance, or sets `*value` at once.
    void animateTo(QVariantAnimation* animation, double* value, double target, int ms);

    bool left_;
    double edgeInset_;
    const AppIcons* icons_;
    QColor color_;
    std::function<bool()> onStep_;
    bool shown_ = false;
    bool pressed_ = false;
    bool hovered_ = false;
    bool animationsEnabled_ = true;
    double opacity_ = 0;
    double pressedness_ = 0;  // 0 … 1: how far the pill has narrowed
    double hoveredness_ = 0;  // 0 … 1: how far the pill's colour has turned to its hovered one
    QTimer* repeat_ = nullptr;
    QVariantAnimation* fade_ = nullptr;
    QVariantAnimation* press_ = nullptr;
    QVariantAnimation* hover_ = nullptr;
};

}  // namespace tovaka
