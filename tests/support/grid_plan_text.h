/*
 * Turns short text into grid tiles for test tables, and placement plans back into short text, so a
 * layout and its expected plan each fit on one line. gridTiles fills the board, category and times
 * with fixed values, and planText and idSet read blank-separated lists the same way.
 */
#pragma once

#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "domain/services/grid_placement.h"

// Compact texts for grid layouts and plans in test tables.
namespace tovaka::test {

// Tiles as "id@column,row" or "id@column,row:WxH", separated by blanks, in list order.
inline std::vector<TileEntity> gridTiles(const QString& text) {
    // Captures the id, column, row and an optional span width and height. Columns and rows may be
    // negative, but spans may not.
    static const QRegularExpression pattern(QStringLiteral("^([^@]+)@(-?\\d+),(-?\\d+)(?::(\\d+)x(\\d+))?$"));
    const Timestamp at = Timestamp::fromSecondsSinceEpoch(1705314600);
    std::vector<TileEntity> tiles;
    for (const QString& token : text.split(' ', Qt::SkipEmptyParts)) {
        const auto m = pattern.match(token);
        // A token that does not match aborts the run instead of giving a partial layout.
        if (!m.hasMatch()) qFatal("bad tile text %s", qPrintable(token));
        TileEntity t{.id = m.captured(1),
                     .boardId = QStringLiteral("b"),
                     .wordHebrew = m.captured(1),
                     .wordCategory = WordCategory::noun,
                     .createdAt = at,
                     .updatedAt = at};
        t.gridColumn = m.captured(2).toInt();
        t.gridRow = m.captured(3).toInt();
        // Without a ":WxH" part the tile keeps the spans TileEntity starts with.
        if (!m.captured(4).isEmpty()) {
            t.gridColumnSpan = m.captured(4).toInt();
            t.gridRowSpan = m.captured(5).toInt();
        }
        // sortOrder follows token position: "a@0,0 b@1,0" gives a 0 and b 1.
        t.sortOrder = int(tiles.size());
        tiles.push_back(t);
    }
    return tiles;
}

// "none", "empty" or the entries as "id@column,row" in plan order.
inline QString planText(const std::optional<PlacementPlan>& plan) {
    if (!plan) return QStringLiteral("none");
    if (plan->empty()) return QStringLiteral("empty");
    QStringList parts;
    for (const auto& [id, cell] : plan->entries())
        parts << QStringLiteral("%1@%2,%3").arg(id).arg(cell.column).arg(cell.row);
    return parts.join(' ');
}

// Duplicate ids collapse into one entry.
inline QSet<QString> idSet(const QString& text) {
    const QStringList ids = text.split(' ', Qt::SkipEmptyParts);
    return QSet<QString>(ids.begin(), ids.end());
}

}  // namespace tovaka::test
