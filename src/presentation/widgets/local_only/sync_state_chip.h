#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>
#include <QWidget>

namespace tovaka {

// A small rounded chip tinted in one colour: an icon and, unless compact, a label. Colour and icon tell the sync
// state (local-only or cloud); the owner sets them. The icon comes first in the reading direction.
class SyncStateChip : public QWidget {
    Q_OBJECT
public:
    explicit SyncStateChip(QWidget* parent = nullptr);

    void setState(const QPixmap& icon, const QColor& color, const QString& label);
    void setCompact(bool compact);

    QString label() const { return label_; }
    QColor color() const { return color_; }
    bool isCompact() const { return compact_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QPixmap icon_;
    QColor color_;
    QString label_;
    bool compact_ = false;
};

}  // namespace tovaka
