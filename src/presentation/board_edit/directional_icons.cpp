/*
 * Picks and draws icons that must face the reading direction. In right-to-left layouts, an icon
 * with a shipped twin is swapped for it, and a listed pointing icon is drawn flipped by wrapping
 * it in an engine that mirrors it. Both the QIcon path and the pixmap path first ask
 * directionalIconName, then draw through AppIcons, and mirror only when the name lookup says so.
 */
#include "presentation/board_edit/directional_icons.h"

#include <QIconEngine>
#include <QImage>
#include <QPainter>

#include "presentation/widgets/app_icons.h"

namespace tovaka {

namespace {

QPixmap mirroredPixmap(const QPixmap& pixmap) {
    // A null pixmap comes back as it is, so a missing icon stays null.
    if (pixmap.isNull()) return pixmap;
    QPixmap turned = QPixmap::fromImage(pixmap.toImage().mirrored(true, false));
    // The ratio is set again so the mirrored pixmap keeps the logical size of the original.
    turned.setDevicePixelRatio(pixmap.devicePixelRatio());
    return turned;
}

// Another icon drawn mirrored left to right, at every size and in every mode.
class MirroredIconEngine : public QIconEngine {
public:
    MirroredIconEngine(QIcon base, QString name) : base_(std::move(base)), name_(std::move(name)) {}

    QIconEngine* clone() const override { return new MirroredIconEngine(base_, name_); }
    QString key() const override { return QStringLiteral("tovaka.mirrored"); }
    QString iconName() override { return name_; }
    bool isNull() override { return base_.isNull(); }

    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return base_.actualSize(size, mode, state);
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        painter->save();
        // Moving the origin to the rect's right edge and scaling x by -1 draws the base icon over
        // the same rect, flipped.
        painter->translate(rect.x() + rect.width(), rect.y());
        painter->scale(-1, 1);
        base_.paint(painter, QRect(QPoint(0, 0), rect.size()), Qt::AlignCenter, mode, state);
        painter->restore();
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return mirroredPixmap(base_.pixmap(size, mode, state));
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        // A scale of zero or less falls back to 1.
        return mirroredPixmap(base_.pixmap(size, scale > 0 ? scale : 1.0, mode, state));
    }

private:
    QIcon base_;
    QString name_;
};

}  // namespace

DirectionalIconName directionalIconName(const QString& name, Qt::LayoutDirection direction) {
    // Left-to-right layouts keep every name unchanged and unmirrored.
    if (direction != Qt::RightToLeft) return {name};
    static const QList<std::pair<QString, QString>> twins{
        {QStringLiteral("arrow_back"), QStringLiteral("arrow_forward")},
        {QStringLiteral("chevron_left"), QStringLiteral("chevron_right")},
    };
    // The twin lookup works both ways: in right-to-left, arrow_back becomes arrow_forward and
    // arrow_forward becomes arrow_back, and neither is mirrored.
    for (const auto& [one, other] : twins) {
        if (name == one) return {other};
        if (name == other) return {one};
    }
    static const QStringList pointing{QStringLiteral("send"), QStringLiteral("reply"), QStringLiteral("backspace"),
                                      QStringLiteral("undo"), QStringLiteral("redo")};
    // A name without a twin is mirrored only if it is in the pointing list.
    return {name, pointing.contains(name)};
}

QIcon directionalIcon(const AppIcons& icons, const QString& name, const QColor& color, Qt::LayoutDirection direction) {
    const DirectionalIconName turned = directionalIconName(name, direction);
    QIcon icon = icons.icon(turned.name, color);
    // A null icon is returned without a wrapping engine.
    if (!turned.mirrored || icon.isNull()) return icon;
    return QIcon(new MirroredIconEngine(std::move(icon), turned.name + QStringLiteral(".mirrored")));
}

QPixmap directionalPixmap(const AppIcons& icons, const QString& name, const QColor& color, int logicalSize,
                          qreal devicePixelRatio, Qt::LayoutDirection direction) {
    const DirectionalIconName turned = directionalIconName(name, direction);
    const QPixmap drawn = icons.pixmap(turned.name, color, logicalSize, devicePixelRatio);
    return turned.mirrored ? mirroredPixmap(drawn) : drawn;
}

}  // namespace tovaka
