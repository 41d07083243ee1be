/*
 * Lets the user pick files in an application-modal open dialog without a nested event loop,
 * returning the chosen paths to the caller's coroutine. Every public method goes through
 * chooseExistingFiles, which awaits the dialog's finished signal. A dismissed dialog yields an
 * empty list, which chooseExistingFile turns into nullopt.
 */
#include "platform/qt_file_selector.h"

#include <QCoro/QCoroSignal>
#include <QFileDialog>
#include <memory>

namespace tovaka {

namespace {

// One name filter without a label, so the dialog lists only files with these extensions.
const QString kImageFilter = QStringLiteral("*.png *.jpg *.jpeg *.gif *.webp *.bmp *.svg");

// The dialog belongs to this coroutine alone, so no window closing can delete it while we wait.
QCoro::Task<QStringList> chooseExistingFiles(QStringList nameFilters, QFileDialog::FileMode mode) {
    auto dialog = std::make_unique<QFileDialog>();
    dialog->setFileMode(mode);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setWindowModality(Qt::ApplicationModal);
    if (!nameFilters.isEmpty()) dialog->setNameFilters(nameFilters);
    // The awaitable is made before open(), so the finished signal is watched from the moment the
    // dialog can close.
    auto finished = qCoro(dialog.get(), &QDialog::finished);
    dialog->open();
    const int result = co_await std::move(finished);
    if (result != QDialog::Accepted) co_return QStringList();
    co_return dialog->selectedFiles();
}

QCoro::Task<std::optional<QString>> chooseExistingFile(QStringList nameFilters) {
    auto choosing = chooseExistingFiles(std::move(nameFilters), QFileDialog::ExistingFile);
    const QStringList files = co_await choosing;
    if (files.isEmpty()) co_return std::nullopt;
    co_return files.first();
}

}  // namespace

QCoro::Task<std::optional<QString>> QtFileSelector::pickImage() { return chooseExistingFile({kImageFilter}); }

QCoro::Task<QStringList> QtFileSelector::pickImages(int limit) {
    auto choosing = chooseExistingFiles({kImageFilter}, QFileDialog::ExistingFiles);
    const QStringList files = co_await choosing;
    // A negative limit clamps to 0 and gives an empty list; five chosen files with limit 3 return
    // the first three.
    co_return files.mid(0, std::max(0, limit));
}

QCoro::Task<std::optional<QString>> QtFileSelector::pickFile(QStringList nameFilters) {
    return chooseExistingFile(std::move(nameFilters));
}

}  // namespace tovaka
