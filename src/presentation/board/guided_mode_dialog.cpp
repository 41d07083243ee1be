#include "presentation/board/guided_mode_dialog.h"

#include <QCoro/QCoroSignal>
#include <QMessageBox>
#include <memory>

#include "core/localization/app_localizations.h"

namespace tovaka {

QCoro::Task<> showGuidedModeDialog(QWidget* parent) {
    auto* box = new QMessageBox(QMessageBox::Information, AppLocalizations::of(parent).guidedModeTitle(),
                                AppLocalizations::of(parent).guidedModeBody(), QMessageBox::NoButton, parent);
    box->setObjectName(QStringLiteral("guidedModeDialog"));
    box->setTextFormat(Qt::PlainText);
    box->addButton(AppLocalizations::of(parent).commonOk(), QMessageBox::AcceptRole);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);

    // Owned by this frame, not by the dialog: a dialog destroyed with its parent never reports finished.
    auto gone = std::make_unique<DialogGone>();
    DialogGone* signal = gone.get();
    QObject::connect(box, &QDialog::finished, signal, &DialogGone::gone);
    QObject::connect(box, &QObject::destroyed, signal, &DialogGone::gone);
    box->open();
    co_await qCoro(signal, &DialogGone::gone);
}

}  // namespace tovaka
