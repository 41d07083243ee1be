#pragma once

#include <QCoro/QCoroTask>
#include <QObject>

class QDialog;
class QString;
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

// Opens `dialog` (window-modal dialogs of a screen) without a nested event loop: a dialog that the screen's
// removal deletes must not have a caller frame still waiting inside it. Completes when the dialog finishes or is
// destroyed with its parent; true only when it was accepted.
QCoro::Task<bool> openUntilGone(QDialog* dialog);

// A window-modal dialog of a screen, deleted when it closes, in the parent's language and writing direction.
QDialog* createScreenDialog(QWidget* parent, const QString& objectName, const QString& title);

}  // namespace tovaka
