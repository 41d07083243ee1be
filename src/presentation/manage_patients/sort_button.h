#pragma once

#include <QAbstractButton>
#include <QColor>

namespace tovaka {

class AppPalette;

// One sort key of a list: a rounded, bordered box with its label on one line. The active key shows label and
// border in the accent colour on a light tint of it, semi-bold, followed by an arrow that points up while the
// order ascends; the other keys show their label in the secondary text colour, medium weight, a neutral border
// and no arrow.
class SortButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int arrowSize = 16;

    struct Look {
        QColor label;
        QColor border;
        QColor fill;  // transparent for an inactive key
        int weight;   // QFont::Weight
    };
    static Look lookFor(const AppPalette& colors, bool active);

    explicit SortButton(QWidget* parent = nullptr);

    void setState(bool active, bool ascending);
    bool isActive() const { return active_; }
    bool isAscending() const { return ascending_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QFont labelFont() const;

    bool active_ = false;
    bool ascending_ = false;
};

}  // namespace tovaka
