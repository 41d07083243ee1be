#pragma once

#include <QCoro/QCoroTask>

#include "domain/entities/board_entity.h"
#include "presentation/widgets/local_only/local_only_control_services.h"

class QWidget;

namespace tovaka {

// The per-board switch's flow: asks whether to upload the board (turning sync on) or to keep it on this device
// (turning sync off; the removal of the cloud copy is mentioned only when one exists) and, when confirmed, sets the
// board's sync mode. The question is a child of `context`. Gives whether the mode was set.
QCoro::Task<bool> toggleBoardSync(QWidget* context, LocalOnlyControlServices services, BoardEntity board,
                                  bool turnSyncOn);

}  // namespace tovaka
