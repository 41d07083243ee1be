#pragma once

#include <QAbstractButton>

class QBoxLayout;
class QLabel;

namespace tovaka {

class AppIcons;

// A tappable rounded box laid out by its own layout (the cards, chips and rows of the tile function and its
// pickers). Its children never take the mouse, so a tap anywhere on it clicks it. A marked box is drawn in the
// accent colour: filled (a chip) or tinted with a 2-pixel frame (a card or a row).
class TappableBox : public QAbstractButton {
    Q_OBJECT
public:
    enum class MarkStyle { fill, tint };

    TappableBox(Qt::Orientation orientation, QWidget* parent = nullptr);

    QBoxLayout* boxLayout() const { return layout_; }

    void setMarked(bool marked);
    bool isMarked() const { return marked_; }
    void setMarkStyle(MarkStyle style) { markStyle_ = style; }
    void setRadius(qreal radius) { radius_ = radius; }
    // Without an outline the box is only drawn while marked or pressed.
    void setOutlined(bool outlined) { outlined_ = outlined; }

    // A label of the box, plain text, in the box's ink unless `secondary`.
    QLabel* addLabel(const QString& text, QFont font, bool secondary = false, QBoxLayout* into = nullptr);
    // An icon of `size` logical pixels, drawn in the box's ink (or the secondary colour); one that points along the
    // reading line faces the way the box's layout reads.
    QLabel* addIcon(const AppIcons& icons, const QString& name, int size, QBoxLayout* into = nullptr);
    // Shows another drawing in an icon made by addIcon.
    void setIconName(QLabel* icon, const QString& name);

    // The colour its labels and icons take in its current state.
    QColor ink() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void restyle();

    QBoxLayout* layout_;
    bool marked_ = false;
    MarkStyle markStyle_ = MarkStyle::tint;
    qreal radius_ = 12;
    bool outlined_ = true;
    const AppIcons* icons_ = nullptr;
};

}  // namespace tovaka
