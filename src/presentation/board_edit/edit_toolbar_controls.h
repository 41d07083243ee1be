#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>

#include "presentation/board_edit/editor_toolbar_button.h"

class QLabel;
class QToolButton;
class QVariantAnimation;

namespace tovaka {

class AppIcons;

// The coloured strip that holds the editor toolbar's content: at least `minHeight` high, 12 inside left and right
// and 8 above and below, the content centred vertically; it grows with a taller content.
class EditorToolbarSurface : public QWidget {
    Q_OBJECT
public:
    explicit EditorToolbarSurface(QWidget* parent = nullptr);

    void setColor(const QColor& color);
    QColor color() const { return color_; }
    void setMinHeight(int minHeight);
    int minHeight() const { return minHeight_; }
    // Shows `content` (taken as a child) in place of the previous content, which is hidden and kept.
    void setContent(QWidget* content);
    QWidget* content() const { return content_; }

    // The width its content gets in a surface this wide.
    static int contentWidthFor(int width);

    QSize sizeHint() const override;
    // As narrow as its content can be: the editing buttons scroll sideways rather than widen the screen.
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void placeContent();

    QColor color_;
    int minHeight_ = 0;
    QWidget* content_ = nullptr;
};

// The square icon button of the toolbar (Undo, Redo, Board settings on phones): 60 × 60 (48 on phones) in the
// card colour with the border colour's outline. Disabled it is drawn at 0.35 opacity (fading over 150 ms) and
// ignores taps.
class ToolbarIconButton : public PressScaleButton {
    Q_OBJECT
public:
    static constexpr double disabledOpacity = 0.35;
    static constexpr int fadeMs = 150;

    ToolbarIconButton(const AppIcons* icons, QString iconName, QWidget* parent = nullptr);

    // Disabled without an action or with `enabled` false.
    void setAction(bool enabled, std::function<void()> action);
    // Whether the button is drawn at full strength (after the fade).
    double opacity() const { return opacity_; }
    // Jumps to the current opacity (tests, reduced motion).
    void finishFade();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintFace(QPainter& painter, const QRectF& face) override;
    void changeEvent(QEvent* event) override;

private:
    const AppIcons* icons_;
    QString iconName_;
    double opacity_ = disabledOpacity;
    QVariantAnimation* fade_ = nullptr;
};

// The AI assistant's pill: a sparkle and "AI assistant", painted in an orange-to-yellow gradient (the accent in
// high contrast). Always enabled.
class AiToolbarButton : public PressScaleButton {
    Q_OBJECT
public:
    explicit AiToolbarButton(const AppIcons* icons, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    const QString& label() const { return label_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintFace(QPainter& painter, const QRectF& face) override;

private:
    QFont labelFont() const;

    const AppIcons* icons_;
    QString label_;
};

// The toolbar's content while tiles are selected: at one end leave, "<n> selected" and select all / deselect all;
// at the other Batch edit and Delete (both disabled while nothing is selected). The two groups go below each other
// when the line is too narrow for both.
class SelectionToolbar : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> onCancel;
        std::function<void()> onToggleSelectAll;
        std::function<void()> onBatchEdit;
        std::function<void()> onDelete;
    };

    SelectionToolbar(const AppIcons* icons, Actions actions, QWidget* parent = nullptr);

    // The count, whether every tile is selected, and the ink of the close icon and the count.
    void setState(int selectedCount, bool allSelected, const QColor& foreground);

    QToolButton* closeButton() const { return close_; }
    QLabel* countLabel() const { return count_; }
    EditorToolbarButton* toggleButton() const { return toggle_; }
    EditorToolbarButton* batchEditButton() const { return batch_; }
    EditorToolbarButton* deleteButton() const { return delete_; }
    // Whether the groups are on one line.
    bool isOneLine() const { return oneLine_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void place();

    const AppIcons* icons_;
    Actions actions_;
    int selectedCount_ = 0;
    bool allSelected_ = false;
    QColor foreground_;
    bool oneLine_ = true;
    QWidget* first_ = nullptr;
    QWidget* second_ = nullptr;
    QToolButton* close_ = nullptr;
    QLabel* count_ = nullptr;
    EditorToolbarButton* toggle_ = nullptr;
    EditorToolbarButton* batch_ = nullptr;
    EditorToolbarButton* delete_ = nullptr;
};

}  // namespace tovaka
