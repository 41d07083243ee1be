#include "core/theme/app_style.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTextEdit>
#include <QTextLayout>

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

bool AppStyle::takesFocusFrame(const QWidget* widget) {
    if (!widget || widget->isWindow() || !widget->parentWidget()) return false;
    if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
        qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
        qobject_cast<const QAbstractScrollArea*>(widget) || isSwitch(widget))
        return false;
    if (auto* combo = qobject_cast<const QComboBox*>(widget); combo && combo->isEditable()) return false;
    return widget->objectName() != QLatin1String("qt_scrollarea_viewport");
}

void AppStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const {
    // The focus frame outside the control shows its focus; a second mark inside would change its look.
    if (element == PE_FrameFocusRect && takesFocusFrame(widget)) return;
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

QString AppStyle::brokenIntoLines(const QString& text, const QFont& font, int width, Qt::LayoutDirection direction) {
    QString source = text;
    source.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(source, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    option.setTextDirection(direction);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        QString part = source.mid(line.textStart(), line.textLength());
        while (!part.isEmpty() && part.back().isSpace()) part.chop(1);
        lines << part;
    }
    layout.endLayout();
    return lines.join(u'\n');
}

void AppStyle::drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette, bool enabled,
                            const QString& text, QPalette::ColorRole textRole) const {
    // Qt lays a right-to-left line out with the space at its break, and aligned to the right that space pushes the
    // line's last letter over the box's left edge (a final Hebrew tav loses its stroke). Breaking the lines here,
    // without those spaces, keeps every line inside the box. Mnemonics change the text's width: left to Qt.
    const bool mnemonic = (flags & (Qt::TextShowMnemonic | Qt::TextHideMnemonic)) && text.contains(u'&');
    if (!(flags & Qt::TextWordWrap) || (flags & Qt::TextWrapAnywhere) || mnemonic || text.isEmpty()) {
        QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, text, textRole);
        return;
    }
    // Broken where Qt's own measure breaks it (QFontMetrics, which sizes labels, lays out left to right), so that
    // the lines are as many as the box was made for.
    const QString lines = brokenIntoLines(text, painter->font(), rect.width(), Qt::LeftToRight);
    QProxyStyle::drawItemText(painter, rect, flags & ~Qt::TextWordWrap, palette, enabled, lines, textRole);
}

int AppStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                        QStyleHintReturn* returnData) const {
    // A bullet of the text's own size: the default black circle is missing from the interface fonts, and the
    // fallback font draws it about three times as high as the text.
    if (hint == SH_LineEdit_PasswordCharacter) return 0x2022;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

int AppStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    // A dialog's content, its buttons last, stands clear of its edges (Qt's 11 put them against the bottom).
    if ((metric == PM_LayoutLeftMargin || metric == PM_LayoutTopMargin || metric == PM_LayoutRightMargin ||
         metric == PM_LayoutBottomMargin) &&
        qobject_cast<const QDialog*>(widget))
        return dialogMargin;
    if (isSwitch(widget)) {
        if (metric == PM_IndicatorWidth) return switchWidth;
        if (metric == PM_IndicatorHeight) return switchHeight;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

}  // namespace tovaka
