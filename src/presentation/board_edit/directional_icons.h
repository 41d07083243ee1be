#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace tovaka {

class AppIcons;

// Icons that point along the reading line (the back and forward arrows, chevrons, send, reply, backspace, undo and
// redo) face the other way in a right-to-left layout: the shipped twin where there is one (arrow_back and
// arrow_forward, chevron_left and chevron_right), else the same drawing mirrored. Other icons stay as they are.
struct DirectionalIconName {
    QString name;
    bool mirrored = false;

    bool operator==(const DirectionalIconName&) const = default;
};

DirectionalIconName directionalIconName(const QString& name, Qt::LayoutDirection direction);

// The icon as AppIcons draws it, turned for the direction. A mirrored icon names itself "<name>.mirrored".
QIcon directionalIcon(const AppIcons& icons, const QString& name, const QColor& color, Qt::LayoutDirection direction);
QPixmap directionalPixmap(const AppIcons& icons, const QString& name, const QColor& color, int logicalSize,
                          qreal devicePixelRatio, Qt::LayoutDirection direction);

}  // namespace tovaka
