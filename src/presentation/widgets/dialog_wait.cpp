/*
 * Makes window-modal, delete-on-close dialogs that follow their parent's locale and direction, and
 * awaits them as coroutines instead of running them in a nested loop.
 */
#include "presentation/widgets/dialog_wait.h"

#include <QCoro/QCoroSignal>
#include <QDialog>
#include <memory>

namespace tovaka {

QCoro::Task<bool> openUntilGone(QDialog* dialog) {
    // Owned by this frame, not by the dialog: a dialog destroyed with its parent never reports finished.
    auto gone = std::make_unique<DialogGone>();
    DialogGone* signal = gone.get();
    bool accepted = false;
    // The lambda writes to this frame's local. The connection is bound to `signal`, which this
    // frame owns, so it ends when the frame does.
    QObject::connect(dialog, &QDialog::finished, signal, [&accepted, signal](int result) {
        accepted = result == QDialog::Accepted;
        emit signal->gone();
    });
    // A destroyed dialog never emits finished, so destruction also ends the wait, and accepted
    // stays false.
    QObject::connect(dialog, &QObject::destroyed, signal, &DialogGone::gone);
    auto closed = qCoro(signal, &DialogGone::gone);
    dialog->open();
    co_await std::move(closed);
    co_return accepted;
}

QDialog* createScreenDialog(QWidget* parent, const QString& objectName, const QString& title) {
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(objectName);
    // Because of WA_DeleteOnClose, a caller must not use the pointer after the dialog closes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    if (parent) {
        dialog->setLocale(parent->locale());
        dialog->setLayoutDirection(parent->layoutDirection());
    }
    dialog->setWindowTitle(title);
    return dialog;
}

}  // namespace tovaka
