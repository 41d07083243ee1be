#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QString>
#include <functional>
#include <optional>

class QVariantAnimation;

namespace tovaka {

class AppIcons;

// A button that shrinks to 0.95 of its size while it is held (100 ms, ease-in-out) and grows back when the press
// ends; its action runs only when the press ends on it. A disabled button neither shrinks nor acts. Subclasses
// paint their face into `face`, which the press scale has already been applied to.
class PressScaleButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int pressMs = 100;
    static constexpr double pressedScale = 0.95;

    explicit PressScaleButton(QWidget* parent = nullptr);

    // None disables the button (announced as such); its look is the subclass's choice.
    void setOnPressed(std::function<void()> onPressed);
    bool hasAction() const { return static_cast<bool>(onPressed_); }
    // The scale the face is drawn at now.
    double pressScale() const { return scale_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    virtual void paintFace(QPainter& painter, const QRectF& face) = 0;
    // Whether the button is a phone's (the window's shortest side below 600).
    bool isPhone() const;

private:
    void animateTo(double target);

    std::function<void()> onPressed_;
    QVariantAnimation* animation_ = nullptr;
    double scale_ = 1.0;
};

// The board editor's labelled toolbar button: an icon, then its text, in a rounded box with a thin outline.
// Without an action it is disabled but looks the same: callers that want another look pass their own colours.
class EditorToolbarButton : public PressScaleButton {
    Q_OBJECT
public:
    // `icons` may be null (then no icon is drawn).
    EditorToolbarButton(const AppIcons* icons, QString iconName, QString label, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    const QString& label() const { return label_; }
    const QString& iconName() const { return iconName_; }
    void setIconNameForState(const QString& iconName) {
        iconName_ = iconName;
        update();
    }
    // Icon and text; none: the palette's primary text colour.
    void setForegroundColor(std::optional<QColor> color);
    // Fill; none: the palette's card colour.
    void setBackgroundColor(std::optional<QColor> color);
    QColor foregroundColor() const;
    QColor backgroundColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    struct Metrics {
        int height, padding, radius, iconSize, gap, textSize;
    };
    static Metrics metricsFor(bool phone);

protected:
    void paintFace(QPainter& painter, const QRectF& face) override;
    void changeEvent(QEvent* event) override;

private:
    QFont labelFont() const;

    const AppIcons* icons_;
    QString iconName_;
    QString label_;
    std::optional<QColor> foreground_;
    std::optional<QColor> background_;
};

}  // namespace tovaka
