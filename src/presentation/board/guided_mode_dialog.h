#pragma once

#include <QCoro/QCoroTask>

class QWidget;

namespace tovaka {

// "Guided mode is on": why a tile that leaves the program did nothing, with one "OK" button. The dialog
// (object name "guidedModeDialog") is a child of `parent`; completes when it closes or its parent goes.
QCoro::Task<> showGuidedModeDialog(QWidget* parent);

}  // namespace tovaka
