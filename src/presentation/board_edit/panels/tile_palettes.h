#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include "domain/entities/enums.h"

namespace tovaka {

// One colour of the tile palettes: its key (named by colorDisplayName) and the text a tile stores, "#RRGGBB".
struct PaletteColor {
    QString key;
    QString value;
};

// One gradient: stored as the word category of the same name; its key is the category's name.
struct PaletteGradient {
    WordCategory category;
    QString key;
    QList<QColor> colors;  // painted from the top-left to the bottom-right corner
};

// The shared colour palettes, in the order the pickers show them.
const QList<PaletteColor>& tileBackgroundColors();  // 25
const QList<PaletteGradient>& tileGradients();      // 5
const QList<PaletteColor>& tileTextColors();        // 13
const QList<PaletteColor>& tileBorderColors();      // 18

// rainbow, sunset, ocean, forest and candy: categories that stand for a gradient background.
bool isGradientCategory(WordCategory category);

}  // namespace tovaka
