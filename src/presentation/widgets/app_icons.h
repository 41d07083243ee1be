#pragma once

#include <QCache>
#include <QColor>
#include <QHash>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QSvgRenderer;

namespace tovaka {

class AssetBundle;

// The user-interface icons shipped under assets/icons: one-colour SVG shapes, drawn in any colour asked for.
// Names are the file names without ".svg" (for example "home"); the shipped names are listed in
// assets/icons/index.txt. An unknown or unreadable name gives a null icon or pixmap, never a failure.
// Parsed drawings and drawn pixmaps are cached; use from the UI thread only.
class AppIcons {
public:
    explicit AppIcons(const AssetBundle& assets);
    ~AppIcons();
    AppIcons(const AppIcons&) = delete;
    AppIcons& operator=(const AppIcons&) = delete;

    // The asset key of an icon's drawing; empty for a name that cannot be an icon name.
    static QString keyFor(const QString& name);

    // True when the name is a shipped icon whose drawing can be read and drawn.
    bool has(const QString& name) const;

    // Every shipped icon name, sorted, from the bundle's index; empty when there is no index.
    QStringList names() const;

    // The icon in one colour at any size; disabled mode draws it at reduced opacity. Its QIcon::name() is the
    // shipped name.
    QIcon icon(const QString& name, const QColor& color) const;
    // The same, turned left to right when `mirrored` (a drawing that points along the line, such as "send", in a
    // right-to-left layout); a mirrored icon's name is "<name>.mirrored".
    QIcon icon(const QString& name, const QColor& color, bool mirrored) const;

    // The icon drawn in the colour, logicalSize device-independent pixels square at the pixel ratio.
    // Null for an unknown name, a size below 1 or an invalid colour.
    QPixmap pixmap(const QString& name, const QColor& color, int logicalSize, qreal devicePixelRatio = 1.0) const;

    // Draws a parsed drawing tinted with the colour into a square pixmap of pixelSize device pixels.
    static QPixmap render(QSvgRenderer& renderer, const QColor& color, int pixelSize);

private:
    std::shared_ptr<QSvgRenderer> renderer(const QString& name) const;

    const AssetBundle& assets_;
    // Null entries remember names that are missing or do not parse.
    mutable QHash<QString, std::shared_ptr<QSvgRenderer>> renderers_;
    mutable QCache<QString, QPixmap> pixmaps_;
    mutable std::optional<QStringList> names_;
};

}  // namespace tovaka
