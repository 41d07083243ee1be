#pragma once

#include <QString>

class QDialog;
class QWidget;

namespace tovaka {

// The frame of the local-only mode's dialogs: a child of `parent` (so it goes when its screen goes), window-modal,
// deleted when closed, in the parent's language and direction. Nothing is shown until openUntilGone.
QDialog* createLocalOnlyDialog(QWidget* parent, const QString& objectName, const QString& title);

}  // namespace tovaka
