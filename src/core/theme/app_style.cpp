#include "core/theme/app_style.h"

#include <QCheckBox>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

#include "core/theme/app_palette_context.h"

namespace tovaka {

namespace {

struct SwitchColors {
    QColor track;
    QColor thumb;
    QColor outline;
    qreal outlineWidth;
};

constexpr QRgb highContrastOffTrack = 0xFF1A1A1A;

SwitchColors switchColors(const AppPalette& palette, bool on) {
    if (palette.isHighContrast)
        return on ? SwitchColors{palette.primary, QColor(Qt::black), QColor(Qt::white), 2}
                  : SwitchColors{QColor::fromRgba(highContrastOffTrack), QColor(Qt::white), QColor(Qt::white), 2};
    return on ? SwitchColors{palette.primary, palette.onPrimary, palette.primary, 2}
              : SwitchColors{palette.divider, palette.textHint, palette.textHint, 2};
}

}  // namespace

AppStyle::AppStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

bool AppStyle::isSwitch(const QWidget* widget) {
    return qobject_cast<const QCheckBox*>(widget) && widget->property("variant").toString() == QLatin1String("switch");
}

void AppStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const {
    if (element != PE_IndicatorCheckBox || !isSwitch(widget)) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    const bool on = option->state & State_On;
    const bool enabled = option->state & State_Enabled;
    const SwitchColors colors = switchColors(AppPaletteContext::colors(widget), on);
    const QRectF track = QRectF(option->rect).adjusted(1, 1, -1, -1);
    const qreal radius = track.height() / 2;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (!enabled) painter->setOpacity(0.38);
    painter->setPen(QPen(colors.outline, colors.outlineWidth));
    painter->setBrush(colors.track);
    painter->drawRoundedRect(track, radius, radius);
    // The thumb grows when on, as the switch's state is read from its size as well as its side.
    const qreal thumbDiameter = on ? track.height() - 8 : track.height() - 14;
    const qreal inset = (track.height() - thumbDiameter) / 2;
    const bool atEnd = on != (option->direction == Qt::RightToLeft);
    const qreal x = atEnd ? track.right() - inset - thumbDiameter : track.left() + inset;
    painter->setPen(Qt::NoPen);
    painter->setBrush(colors.thumb);
    painter->drawEllipse(QRectF(x, track.top() + inset, thumbDiameter, thumbDiameter));
    if (option->state & State_HasFocus) {
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(option->palette.color(QPalette::Highlight), 2));
        painter->drawRoundedRect(QRectF(option->rect), radius + 1, radius + 1);
    }
    painter->restore();
}

int AppStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    if (isSwitch(widget)) {
        if (metric == PM_IndicatorWidth) return switchWidth;
        if (metric == PM_IndicatorHeight) return switchHeight;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

}  // namespace tovaka
