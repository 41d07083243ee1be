/*
 * Builds a dialog shell without showing it: name, title, deletion on close and window modality;
 * locale and layout direction are copied only when a parent is given.
 */
#include "presentation/widgets/local_only/local_only_dialog.h"

#include <QDialog>

namespace tovaka {

QDialog* createLocalOnlyDialog(QWidget* parent, const QString& objectName, const QString& title) {
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(objectName);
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
