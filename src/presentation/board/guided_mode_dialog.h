#pragma once

#include <QCoro/QCoroTask>
#include <QObject>

class QWidget;

namespace tovaka {

// Tells a waiting coroutine that a dialog has gone, closed or destroyed with its parent.
class DialogGone : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void gone();
};

// "Guided mode is on": why a tile that leaves the program did nothing, with one "OK" button. The dialog
// (object name "guidedModeDialog") is a child of `parent`; completes when it closes or its parent goes.
QCoro::Task<> showGuidedModeDialog(QWidget* parent);

}  // namespace tovaka
