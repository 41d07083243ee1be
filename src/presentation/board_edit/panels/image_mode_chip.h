#pragma once

#include <QAbstractButton>
#include <QRect>
#include <QSize>

namespace tovaka {

// One chip of the picture section's mode row: its icon above a one-line label, a little smaller on phones. The
// selected chip has a thicker frame and a tint, both in the accent colour.
class ImageModeChip : public QAbstractButton {
    Q_OBJECT
public:
    explicit ImageModeChip(bool phone, QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return selected_; }

    // Where the icon and the label are drawn, in the chip's own coordinates.
    QRect iconRect() const;
    QRect labelRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QFont labelFont() const;

    bool phone_;
    bool selected_ = false;
};

}  // namespace tovaka
