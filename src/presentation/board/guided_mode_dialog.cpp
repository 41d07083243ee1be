#include "presentation/board/guided_mode_dialog.h"

#include <QMessageBox>

#include "core/localization/app_localizations.h"
#include "presentation/widgets/dialog_wait.h"

namespace tovaka {

// Builds a window-modal information box with a single OK button that deletes itself on close, then
// waits through openUntilGone until it has gone.
QCoro::Task<> showGuidedModeDialog(QWidget* parent) {
    auto* box = new QMessageBox(QMessageBox::Information, AppLocalizations::of(parent).guidedModeTitle(),
                                AppLocalizations::of(parent).guidedModeBody(), QMessageBox::NoButton, parent);
    box->setObjectName(QStringLiteral("guidedModeDialog"));
    box->setTextFormat(Qt::PlainText);
    box->addButton(AppLocalizations::of(parent).commonOk(), QMessageBox::AcceptRole);
    // With WA_DeleteOnClose, Qt deletes the box when it closes; the coroutine never deletes it
    // itself.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);

    auto closed = openUntilGone(box);
    co_await closed;
}

}  // namespace tovaka
