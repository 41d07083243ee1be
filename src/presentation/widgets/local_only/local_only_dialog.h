#pragma once

#include <QCoro/QCoroTask>
#include <QString>

class QDialog;
class QWidget;

namespace tovaka {

// The frame of the local-only mode's dialogs: a child of `parent` (so it goes when its screen goes), window-modal,
// deleted when closed, in the parent's language and direction. Nothing is shown until awaitLocalOnlyDialog.
QDialog* createLocalOnlyDialog(QWidget* parent, const QString& objectName, const QString& title);

// Opens the dialog without a nested event loop and completes when it closes or is destroyed (with its parent):
// true only when it was accepted.
QCoro::Task<bool> awaitLocalOnlyDialog(QDialog* dialog);

}  // namespace tovaka
