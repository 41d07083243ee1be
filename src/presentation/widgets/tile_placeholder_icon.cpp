/*
 * Paints one AppIcons pixmap, tinted with a given colour, centred in the widget and never wider or
 * taller than kIconSize or the widget itself; colorFor derives that tint from a tile's category
 * colours.
 */
#include "presentation/widgets/tile_placeholder_icon.h"

#include <QPainter>

#include "core/theme/tile_color_resolver.h"
#include "presentation/widgets/app_icons.h"

namespace tovaka {

TilePlaceholderIcon::TilePlaceholderIcon(const AppIcons& icons, QString iconName, QColor color, QWidget* parent)
    : QWidget(parent), icons_(icons), iconName_(std::move(iconName)), color_(color) {
    setObjectName(QStringLiteral("tilePlaceholderIcon"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Mouse events go to whatever lies beneath the placeholder.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QColor TilePlaceholderIcon::colorFor(const CategoryColors& colors, const TileEntity& tile) {
    QColor color = TileColorResolver(colors).categoryColorsFor(tile, false).text;
    color.setAlpha(kAlpha);
    return color;
}

void TilePlaceholderIcon::setColor(const QColor& color) {
    if (color == color_) return;
    color_ = color;
    update();
}

QSize TilePlaceholderIcon::sizeHint() const { return QSize(kIconSize, kIconSize); }

void TilePlaceholderIcon::paintEvent(QPaintEvent*) {
    // Never larger than the box it stands in.
    const int side = qMin(kIconSize, qMin(width(), height()));
    if (side < 1) return;
    // Asked at the device pixel ratio so the icon stays sharp; a null pixmap draws nothing.
    const QPixmap pixmap = icons_.pixmap(iconName_, color_, side, devicePixelRatioF());
    if (pixmap.isNull()) return;
    QPainter painter(this);
    painter.drawPixmap(QRect((width() - side) / 2, (height() - side) / 2, side, side), pixmap);
}

}  // namespace tovaka
