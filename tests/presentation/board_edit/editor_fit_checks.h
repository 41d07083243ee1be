#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QList>
#include <QPainter>
#include <QPushButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QToolButton>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <utility>

#include "presentation/board_edit/editor_toolbar_button.h"

namespace tovaka::test {

// A widget's object names from its window down, and its class, for messages.
inline QString describedPath(const QWidget& widget) {
    QStringList names;
    for (const QWidget* w = &widget; w && !w->isWindow(); w = w->parentWidget())
        if (!w->objectName().isEmpty()) names.prepend(w->objectName());
    return QStringLiteral("%1 (%2)").arg(names.join(u'/'), QString::fromLatin1(widget.metaObject()->className()));
}

// The text a widget shows, if any.
inline QString shownText(const QWidget& widget) {
    if (auto* label = qobject_cast<const QLabel*>(&widget)) {
        if (label->textFormat() == Qt::RichText ||
            (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text())))
            return {};
        return label->text();
    }
    if (auto* toolbar = qobject_cast<const EditorToolbarButton*>(&widget)) return toolbar->label();
    if (auto* tool = qobject_cast<const QToolButton*>(&widget))
        return tool->toolButtonStyle() == Qt::ToolButtonIconOnly ? QString() : tool->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(&widget)) return button->text();
    if (auto* box = qobject_cast<const QComboBox*>(&widget)) return box->currentText();
    return {};
}

// Why the widget's own box is too small for its text; empty when it is not.
inline QString shortOfRoom(const QWidget& widget, const QString& text) {
    if (auto* label = qobject_cast<const QLabel*>(&widget)) {
        const int margin = label->margin();
        const QRect box = label->contentsRect().adjusted(margin, margin, -margin, -margin);
        const QFontMetrics metrics(label->font());
        const QRect needed =
            metrics.boundingRect(QRect(0, 0, box.width(), 100000),
                                 int(label->alignment()) | (label->wordWrap() ? int(Qt::TextWordWrap) : 0), text);
        // A line box a pixel or two taller than the label is leading, not a cut: a cut line is a whole line short.
        if (needed.width() > box.width() || needed.height() > box.height() + metrics.height() / 4)
            return QStringLiteral("needs %1x%2 in %3x%4")
                .arg(needed.width())
                .arg(needed.height())
                .arg(box.width())
                .arg(box.height());
        return {};
    }
    if (auto* push = qobject_cast<const QPushButton*>(&widget)) {
        QStyleOptionButton option;
        option.initFrom(push);
        option.text = text;
        option.icon = push->icon();
        option.iconSize = push->iconSize();
        const QRect contents = push->style()->subElementRect(QStyle::SE_PushButtonContents, &option, push);
        int needed = QFontMetrics(push->font()).horizontalAdvance(text);
        if (!push->icon().isNull()) needed += push->iconSize().width() + 4;
        if (needed > contents.width()) return QStringLiteral("needs %1 in %2").arg(needed).arg(contents.width());
        return {};
    }
    if (auto* box = qobject_cast<const QComboBox*>(&widget)) {
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.editable = box->isEditable();
        const QRect field =
            box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
        const int needed = QFontMetrics(box->font()).horizontalAdvance(text);
        if (needed > field.width()) return QStringLiteral("needs %1 in %2").arg(needed).arg(field.width());
        return {};
    }
    const QSize hint = widget.sizeHint();
    if (hint.width() > widget.width() || hint.height() > widget.height())
        return QStringLiteral("needs %1x%2 in %3x%4")
            .arg(hint.width())
            .arg(hint.height())
            .arg(widget.width())
            .arg(widget.height());
    return {};
}

// The part of the widget's width that its ancestors leave in view (window coordinates), and whether any of its
// height is in view at all.
inline std::pair<std::pair<int, int>, bool> inViewAcross(const QWidget& widget) {
    const QWidget* window = widget.window();
    const QRect own(widget.mapTo(window, QPoint(0, 0)), widget.size());
    int left = own.left();
    int right = own.right();
    int top = own.top();
    int bottom = own.bottom();
    for (const QWidget* p = widget.parentWidget(); p && p != window; p = p->parentWidget()) {
        const QRect at(p->mapTo(window, QPoint(0, 0)), p->size());
        left = std::max(left, at.left());
        right = std::min(right, at.right());
        top = std::max(top, at.top());
        bottom = std::min(bottom, at.bottom());
    }
    return {{left, right}, top <= bottom};
}

// Every shown text under `root` that does not show whole, one line each: a label or button whose text needs more
// room than its box (an ellipsis or a cut), or a control cut at a side, or pushed out of view sideways, by an
// ancestor's edge (a row that scrolls sideways). A control scrolled out of view up or down is not counted: the page
// shows it when scrolled. `elidedByDesign`: widgets that cut long texts on purpose.
inline QStringList textsNotShownWhole(const QWidget& root, const QList<const QWidget*>& elidedByDesign = {}) {
    QStringList faults;
    QList<QWidget*> all = root.findChildren<QWidget*>();
    all.prepend(const_cast<QWidget*>(&root));
    for (const QWidget* w : std::as_const(all)) {
        if (!w->isVisible() || elidedByDesign.contains(w)) continue;
        const QString text = shownText(*w);
        if (text.trimmed().isEmpty()) continue;
        const auto [across, inView] = inViewAcross(*w);
        if (!inView) continue;
        const QRect own(w->mapTo(w->window(), QPoint(0, 0)), w->size());
        if (across.first > own.left() || across.second < own.right()) {
            faults << QStringLiteral("%1: \"%2\" shows %3 of its %4 pixels across")
                          .arg(describedPath(*w), text)
                          .arg(std::max(0, across.second - across.first + 1))
                          .arg(w->width());
            continue;
        }
        const QString shortBy = shortOfRoom(*w, text);
        if (!shortBy.isEmpty()) faults << QStringLiteral("%1: \"%2\" %3").arg(describedPath(*w), text, shortBy);
    }
    return faults;
}

// How dark each pixel of the image is laid over white (0 to 255): the ink of an icon or of a grabbed control.
inline QImage inkOver(const QImage& image) {
    QImage canvas(image.size(), QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    painter.drawImage(0, 0, image);
    painter.end();
    return canvas;
}

// Whether `drawn` is `other` mirrored left to right, up to the smoothing of the edges.
inline bool isMirrorOf(const QImage& drawn, const QImage& other) {
    if (drawn.isNull() || other.isNull() || drawn.size() != other.size()) return false;
    const QImage a = inkOver(drawn);
    const QImage b = inkOver(other.mirrored(true, false));
    qint64 off = 0;
    qint64 ink = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const int inkA = 255 - qGray(a.pixel(x, y));
            const int inkB = 255 - qGray(b.pixel(x, y));
            if (inkA > 64 || inkB > 64) ++ink;
            if (std::abs(inkA - inkB) > 96) ++off;
        }
    // An arrow and its mirror image share few of their inked pixels; a drawing and its true mirror share nearly all.
    return ink > 0 && off * 20 < ink;
}

}  // namespace tovaka::test
