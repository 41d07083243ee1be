#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

namespace tovaka {

class AppIcons;
class CategoryColors;
struct TileEntity;

// A small outlined icon centred in the view, standing in for a tile picture that is missing.
class TilePlaceholderIcon : public QWidget {
    Q_OBJECT
public:
    static constexpr int kIconSize = 32;
    static constexpr int kAlpha = 128;

    // The icons must outlive the view. `iconName` is an AppIcons name.
    TilePlaceholderIcon(const AppIcons& icons, QString iconName, QColor color, QWidget* parent = nullptr);

    // The text colour of the tile's normal category set (never high contrast) at alpha 128.
    static QColor colorFor(const CategoryColors& colors, const TileEntity& tile);
    // "image", or "folder" for the icon of an empty folder tile.
    static QString pictureIconName() { return QStringLiteral("image"); }
    static QString folderIconName() { return QStringLiteral("folder"); }

    QString iconName() const { return iconName_; }
    QColor color() const { return color_; }
    void setColor(const QColor& color);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const AppIcons& icons_;
    QString iconName_;
    QColor color_;
};

}  // namespace tovaka
