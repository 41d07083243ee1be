#pragma once

#include <QList>
#include <QString>

#include "domain/entities/enums.h"
#include "domain/services/tile_action_support.h"

namespace tovaka {

class AppLocalizations;

// The name a user reads for a tile's action, in the UI language; both navigation actions read the same.
QString tileActionLabel(const AppLocalizations& texts, TileAction action);

// The icon (an AppIcons name) shown with an action in the action field and in the action picker.
QString tileActionIconName(TileAction action);

// One titled group of the action picker.
struct TileActionGroup {
    QString title;
    QList<TileAction> actions;
};

// The selectable actions beside the two featured ones (add word, go to another board), grouped and in order;
// the system group keeps only the actions that work on `platform`. The keyboard board's own actions and the
// returning navigation are offered nowhere.
QList<TileActionGroup> tileActionGroups(const AppLocalizations& texts, DevicePlatform platform = runningPlatform());

// The actions whose target is a board: they are followed by the target-board picker.
bool actionNeedsBoardTarget(TileAction action);

}  // namespace tovaka
