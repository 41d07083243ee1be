#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;

namespace tovaka {

class AppIcons;
class MotionValue;

// One creation type on the picker: a round badge with the type's icon in its accent colour, a title and a
// subtitle. Pressing shrinks it to 96 % over 100 ms; releasing grows it back and, over the card, runs the action.
class TypeCard : public QWidget {
    Q_OBJECT
public:
    TypeCard(const AppIcons& icons, QString iconName, QColor accent, std::function<void()> action,
             QWidget* parent = nullptr);

    void setTexts(const QString& title, const QString& subtitle);
    QLabel* titleLabel() const { return title_; }
    // Runs the card's action as a tap does.
    void activate();
    void setAnimationsEnabled(bool enabled) { animationsEnabled_ = enabled; }
    // 0 at rest, 1 fully pressed.
    qreal pressDepth() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    const AppIcons& icons_;
    QString iconName_;
    QColor accent_;
    std::function<void()> action_;
    QLabel* title_;
    QLabel* subtitle_;
    bool pressed_ = false;
    bool animationsEnabled_ = true;
    MotionValue* press_;
};

// The frame of a mode's detail screen: a header with the mode's icon and title, and the content centred, at most
// 700 wide, scrolling. In a window higher than wide the header stands above a divider; in a wider one (a phone
// turned sideways, a short desktop window) it floats as a chip over the content's top-start corner, so the content
// keeps the height.
QWidget* makeDetailLayout(QWidget* content, const AppIcons& icons, const QString& iconName, QColor accent,
                          const QString& title, QWidget* parent);

}  // namespace tovaka
