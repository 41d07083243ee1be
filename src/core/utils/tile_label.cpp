/*
 * Shortens a tile's word and turns some of its spaces into line breaks for the label.
 */
#include "core/utils/tile_label.h"

namespace tovaka {

namespace {

constexpr qsizetype maxLength = 30;
constexpr qsizetype unchangedUpTo = 10;
constexpr int breakAfter = 10;

}  // namespace

QString formatTileLabel(const QString& word) {
    const QString cut = word.left(maxLength);
    if (cut.size() <= unchangedUpTo) return cut;

    QString result;
    result.reserve(cut.size());
    int onLine = 0;
    for (const QChar c : cut) {
        if (c == QLatin1Char(' ') && onLine >= breakAfter) {
            result.append(QLatin1Char('\n'));
            onLine = 0;
        } else {
            result.append(c);
            ++onLine;
        }
    }
    return result;
}

}  // namespace tovaka
