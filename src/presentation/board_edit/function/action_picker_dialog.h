#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

#include "domain/entities/enums.h"
#include "domain/services/tile_action_support.h"
#include "presentation/board_edit/function/function_overlay.h"

namespace tovaka {

class AppIcons;
class TappableBox;

// The choice of a tile's action: the two featured actions (add the word; go to another board) as cards, then
// the other selectable actions in titled groups of chips, the system group filtered by what the platform runs.
// The current action is marked; a tap on any card or chip ends the dialog with its action, also the current one.
// It changes nothing itself.
class ActionPickerDialog : public FunctionOverlay {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 480;
    static constexpr int kMaxHeight = 640;

    // `targetBoardName`: the name of the current target board, given only for a navigation action.
    ActionPickerDialog(QWidget* context, const AppIcons& icons, TileAction current,
                       std::optional<QString> targetBoardName, DevicePlatform platform = runningPlatform());

    // Opens the dialog over `context`'s window and completes with the chosen action, or none when it was closed
    // without a choice. `icons` must outlive the dialog.
    static QCoro::Task<std::optional<TileAction>> show(QWidget* context, const AppIcons& icons, TileAction current,
                                                       std::optional<QString> targetBoardName);

    // The card or chip of an action; null when the dialog does not offer it.
    TappableBox* entryFor(TileAction action) const { return entries_.value(action, nullptr); }
    // Every offered action, in the order shown.
    const QList<TileAction>& offeredActions() const { return offered_; }

private:
    TappableBox* addCard(QWidget* parent, const AppIcons& icons, TileAction action, const QString& description,
                         bool badge, TileAction current);

    QMap<TileAction, TappableBox*> entries_;
    QList<TileAction> offered_;
};

}  // namespace tovaka
