#pragma once

#include <QCoro/QCoroTask>
#include <QStringList>

class QWidget;

namespace tovaka {

class AppIcons;
class LocalOnlySync;

// The gate before a cloud action (sending boards to patients, opening a patient's workspace): true when the cloud
// may be used for these boards; otherwise, while `screen` is still there, shows showLocalOnlyBlocked and gives
// false once it is closed. Failures other than LocalOnlyException reach the caller.
QCoro::Task<bool> ensureCloudAllowedOrExplain(QWidget* screen, LocalOnlySync& localOnly, const AppIcons& icons,
                                              QStringList boardIds = {});

// "This action needs sync": why the action was refused, for the whole device (`device`) or for some of the boards,
// with one "Close" button. The dialog (object name "localOnlyBlockedDialog") is a window-modal child of `parent`;
// completes when it closes or its parent goes.
QCoro::Task<> showLocalOnlyBlocked(QWidget* parent, const AppIcons& icons, bool device);

}  // namespace tovaka
