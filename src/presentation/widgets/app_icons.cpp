/*
 * Loads one-colour SVG drawings from the asset bundle by name and hands them out as tinted icons
 * or cached pixmaps. A name is checked by isValidName and turned into an asset key by keyFor.
 * renderer() parses the bytes once and keeps the result, null included, in renderers_. icon()
 * wraps the shared renderer in a TintedIconEngine, which draws and caches its own pixmaps per size
 * and mode. pixmap() draws through the static render() and keeps the results in a cost-bounded
 * QCache. render() is where a drawing becomes pixels: it paints the SVG and then recolours what
 * the SVG covers.
 */
#include "presentation/widgets/app_icons.h"

#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>

#include "platform/asset_bundle.h"

namespace tovaka {

namespace {

const QString kFolder = QStringLiteral("assets/icons/");
const QString kIndexKey = QStringLiteral("assets/icons/index.txt");

// Larger requests are refused rather than allocating without bound.
constexpr int kMaxPixelSize = 2048;
// Opacity of a disabled icon, as a share of the colour's own.
constexpr qreal kDisabledOpacity = 0.38;
// Pixmap cache budget in KiB (QCache cost units).
constexpr int kPixmapCacheKib = 8 * 1024;

// Accepts 1 to 64 characters, each from a-z, 0-9 or underscore, which keeps keyFor from building
// keys with separators, dots or capitals: "arrow_back" passes, while "Home" and "../x" fail.
bool isValidName(const QString& name) {
    if (name.isEmpty() || name.size() > 64) return false;
    return std::all_of(name.cbegin(), name.cend(),
                       [](QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_'; });
}

// Only Disabled changes the colour, by multiplying its alpha by 0.38: an opaque colour becomes
// alpha 0.38 and a half-transparent one 0.19. Every other mode returns the colour unchanged.
QColor colorForMode(QColor color, QIcon::Mode mode) {
    if (mode == QIcon::Disabled) color.setAlphaF(static_cast<float>(color.alphaF() * kDisabledOpacity));
    return color;
}

// A scalable icon that draws one parsed drawing in one colour at whatever size it is asked for.
class TintedIconEngine : public QIconEngine {
public:
    // The renderer is shared with AppIcons' table and with every clone, so copying an icon never
    // parses the drawing again.
    TintedIconEngine(QString name, std::shared_ptr<QSvgRenderer> renderer, QColor color, bool mirrored)
        : name_(std::move(name)), renderer_(std::move(renderer)), color_(color), mirrored_(mirrored) {}

    // A clone starts with an empty drawn_ table; only the renderer, colour, name and mirroring
    // carry over.
    QIconEngine* clone() const override { return new TintedIconEngine(name_, renderer_, color_, mirrored_); }
    QString key() const override { return QStringLiteral("tovaka.tinted"); }
    // The shipped name, so that QIcon::name() tells which drawing a control shows (an arrow's way, say); a
    // mirrored drawing names itself "<name>.mirrored".
    QString iconName() override { return mirrored_ ? name_ + QStringLiteral(".mirrored") : name_; }
    bool isNull() override { return !renderer_; }

    // The size is always square, using the shorter side of the request: 24x32 gives 24x24, and a
    // side of zero or less gives an invalid size.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int side = std::min(size.width(), size.height());
        return side > 0 ? QSize(side, side) : QSize();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
        return draw(std::min(size.width(), size.height()), mode);
    }

    // The request is in logical pixels, so the engine draws side * scale device pixels and tags
    // the pixmap with the ratio: 24x24 at scale 1.5 draws 36 pixels with ratio 1.5. A scale of
    // zero or less counts as 1.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override {
        const qreal ratio = scale > 0 ? scale : 1.0;
        QPixmap result = draw(static_cast<int>(std::lround(std::min(size.width(), size.height()) * ratio)), mode);
        if (!result.isNull()) result.setDevicePixelRatio(ratio);
        return result;
    }

    // Draws at the paint device's pixel ratio and centres the square in the rect: a 40x24 rect
    // gives a side of 24, placed 8 pixels in from the left.
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        const int side = std::min(rect.width(), rect.height());
        if (side <= 0) return;
        const qreal ratio = painter->device() != nullptr ? painter->device()->devicePixelRatio() : 1.0;
        QPixmap drawn = draw(static_cast<int>(std::lround(side * ratio)), mode);
        if (drawn.isNull()) return;
        drawn.setDevicePixelRatio(ratio);
        const QRect target(rect.x() + (rect.width() - side) / 2, rect.y() + (rect.height() - side) / 2, side, side);
        painter->drawPixmap(target, drawn);
    }

private:
    // The key puts the pixel size above the low 8 bits, which hold the mode: 32 px in Disabled
    // (mode 1) is 32<<8|1 = 8193. The table holds at most 8 entries and is emptied whole when
    // full. Mirroring happens after tinting, so the stored pixmap is already turned.
    QPixmap draw(int pixelSize, QIcon::Mode mode) {
        if (!renderer_ || pixelSize <= 0) return {};
        const quint64 key = (static_cast<quint64>(pixelSize) << 8) | static_cast<quint64>(mode);
        const auto found = drawn_.constFind(key);
        if (found != drawn_.cend()) return *found;
        if (drawn_.size() >= 8) drawn_.clear();
        QPixmap result = AppIcons::render(*renderer_, colorForMode(color_, mode), pixelSize);
        if (mirrored_) result = QPixmap::fromImage(result.toImage().mirrored(true, false));
        drawn_.insert(key, result);
        return result;
    }

    QString name_;
    std::shared_ptr<QSvgRenderer> renderer_;
    QColor color_;
    bool mirrored_;
    QHash<quint64, QPixmap> drawn_;
};

}  // namespace

AppIcons::AppIcons(const AssetBundle& assets) : assets_(assets), pixmaps_(kPixmapCacheKib) {}

AppIcons::~AppIcons() = default;

QString AppIcons::keyFor(const QString& name) {
    if (!isValidName(name)) return {};
    return kFolder + name + QStringLiteral(".svg");
}

bool AppIcons::has(const QString& name) const { return renderer(name) != nullptr; }

// Reads the index once and keeps the result in names_, even an empty list when there is no index.
// Lines are trimmed, invalid or repeated names are dropped, and the rest are sorted.
QStringList AppIcons::names() const {
    if (names_) return *names_;
    QStringList result;
    if (const std::optional<QString> text = assets_.readText(kIndexKey)) {
        for (const QString& line : text->split(u'\n')) {
            const QString name = line.trimmed();
            if (isValidName(name) && !result.contains(name)) result.append(name);
        }
    }
    result.sort();
    names_ = result;
    return result;
}

QIcon AppIcons::icon(const QString& name, const QColor& color) const { return icon(name, color, false); }

// A name with no usable drawing and an invalid colour both give a null QIcon.
QIcon AppIcons::icon(const QString& name, const QColor& color, bool mirrored) const {
    std::shared_ptr<QSvgRenderer> drawing = renderer(name);
    if (!drawing || !color.isValid()) return {};
    return QIcon(new TintedIconEngine(name, std::move(drawing), color, mirrored));
}

// The cheap checks come before any parsing; !(ratio > 0) also rejects NaN. Example: 24 logical at
// ratio 2.0 is 48 pixels, while 1500 at 2.0 is 3000, over the limit, so the result is null.
QPixmap AppIcons::pixmap(const QString& name, const QColor& color, int logicalSize, qreal devicePixelRatio) const {
    if (logicalSize <= 0 || !color.isValid() || !(devicePixelRatio > 0)) return {};
    const int pixelSize = static_cast<int>(std::lround(logicalSize * devicePixelRatio));
    if (pixelSize <= 0 || pixelSize > kMaxPixelSize) return {};
    std::shared_ptr<QSvgRenderer> drawing = renderer(name);
    if (!drawing) return {};

    // The key holds the name, the ARGB value as 8 hex digits, the pixel size and the ratio, so
    // pixmaps that differ only in their tagged ratio never share an entry.
    const QString cacheKey = QStringLiteral("%1|%2|%3|%4")
                                 .arg(name)
                                 .arg(color.rgba(), 8, 16, QLatin1Char('0'))
                                 .arg(pixelSize)
                                 .arg(devicePixelRatio);
    if (const QPixmap* cached = pixmaps_.object(cacheKey)) return *cached;

    QPixmap result = render(*drawing, color, pixelSize);
    if (result.isNull()) return {};
    result.setDevicePixelRatio(devicePixelRatio);
    // The cost is the image's size at 4 bytes per pixel, in KiB and at least 1: 48 px costs
    // 48*48*4/1024 = 9 and 16 px costs 1. The cache owns the heap copy and may evict it once the
    // 8192 KiB budget is full.
    const int costKib = std::max(1, pixelSize * pixelSize * 4 / 1024);
    pixmaps_.insert(cacheKey, new QPixmap(result), costKib);
    return result;
}

// render is public and static, so it repeats the range and colour checks itself.
QPixmap AppIcons::render(QSvgRenderer& renderer, const QColor& color, int pixelSize) {
    if (!renderer.isValid() || pixelSize <= 0 || pixelSize > kMaxPixelSize || !color.isValid()) return {};
    QImage image(pixelSize, pixelSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, pixelSize, pixelSize));
        // Keep only the drawing's coverage and give every covered pixel the colour.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), color);
    }
    return QPixmap::fromImage(std::move(image));
}

// A name already in renderers_ returns its stored entry, which may be null, so a missing or
// unparsable drawing is read from the bundle only once. A drawing is kept only when it parses and
// has a non-empty viewBox.
std::shared_ptr<QSvgRenderer> AppIcons::renderer(const QString& name) const {
    const auto found = renderers_.constFind(name);
    if (found != renderers_.cend()) return *found;
    std::shared_ptr<QSvgRenderer> result;
    const QString key = keyFor(name);
    if (!key.isEmpty()) {
        if (const std::optional<QByteArray> bytes = assets_.readBytes(key)) {
            auto parsed = std::make_shared<QSvgRenderer>(*bytes);
            if (parsed->isValid() && !parsed->viewBoxF().isEmpty()) result = std::move(parsed);
        }
    }
    // Only well-formed names are remembered, so odd requests cannot grow the table.
    if (!key.isEmpty()) renderers_.insert(name, result);
    return result;
}

}  // namespace tovaka
