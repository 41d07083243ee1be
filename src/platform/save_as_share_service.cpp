/*
 * Shares files on the desktop by asking, for each file in turn, where to save a copy, then copying
 * it with copyFileInBackground. The chooser can be replaced; by default it is an application-modal
 * save dialog awaited through its finished signal. Each proposal joins the default folder with the
 * source file's own name.
 */
#include "platform/save_as_share_service.h"

#include <QCoro/QCoroSignal>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtDebug>
#include <memory>

#include "core/util/log_categories.h"
#include "platform/background_file.h"

namespace tovaka {

SaveAsShareService::SaveAsShareService(QString defaultFolder, ChooseDestination choose)
    : defaultFolder_(std::move(defaultFolder)),
      choose_(choose ? std::move(choose) : ChooseDestination(askWithSaveDialog)) {}

QCoro::Task<bool> SaveAsShareService::shareFiles(QStringList filePaths, QString) {
    for (const QString& path : filePaths) {
        // For example, default folder Docs and path /tmp/board.pdf propose Docs/board.pdf.
        const QString proposed = QDir(defaultFolder_).filePath(QFileInfo(path).fileName());
        auto asking = choose_(proposed);
        const std::optional<QString> destination = co_await asking;
        // An empty path counts as cancelled, and the loop ends without asking about the remaining
        // files.
        if (!destination || destination->isEmpty()) {
            qCInfo(lcSystem).noquote() << "[Share] saving a copy was cancelled";
            co_return false;
        }
        auto copying = copyFileInBackground(path, *destination);
        co_await copying;
        qCInfo(lcSystem).noquote() << "[Share] saved a copy of" << QFileInfo(path).fileName();
    }
    co_return true;
}

QCoro::Task<std::optional<QString>> SaveAsShareService::askWithSaveDialog(QString proposedPath) {
    // The dialog belongs to this coroutine alone, so no window closing can delete it while we wait.
    auto dialog = std::make_unique<QFileDialog>();
    dialog->setObjectName(QStringLiteral("shareSaveDialog"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setWindowModality(Qt::ApplicationModal);
    const QFileInfo proposed(proposedPath);
    dialog->setDirectory(proposed.absolutePath());
    dialog->selectFile(proposed.fileName());
    // Keeps the extension: typing "notes" for a proposed board.pdf saves notes.pdf.
    if (!proposed.suffix().isEmpty()) dialog->setDefaultSuffix(proposed.suffix());
    auto finished = qCoro(dialog.get(), &QDialog::finished);
    dialog->open();
    const int result = co_await std::move(finished);
    // An accepted dialog with an empty selection still returns nullopt rather than reading past an
    // empty list.
    if (result != QDialog::Accepted || dialog->selectedFiles().isEmpty()) co_return std::nullopt;
    co_return dialog->selectedFiles().first();
}

QString SaveAsShareService::documentsFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}

}  // namespace tovaka
