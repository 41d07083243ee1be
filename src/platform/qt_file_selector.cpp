#include "platform/qt_file_selector.h"

#include <QCoro/QCoroSignal>
#include <QFileDialog>
#include <memory>

namespace tovaka {

namespace {

// The dialog belongs to this coroutine alone, so no window closing can delete it while we wait.
QCoro::Task<std::optional<QString>> chooseExistingFile(QStringList nameFilters) {
    auto dialog = std::make_unique<QFileDialog>();
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setWindowModality(Qt::ApplicationModal);
    if (!nameFilters.isEmpty()) dialog->setNameFilters(nameFilters);
    auto finished = qCoro(dialog.get(), &QDialog::finished);
    dialog->open();
    const int result = co_await std::move(finished);
    if (result != QDialog::Accepted) co_return std::nullopt;
    const QStringList files = dialog->selectedFiles();
    if (files.isEmpty()) co_return std::nullopt;
    co_return files.first();
}

}  // namespace

QCoro::Task<std::optional<QString>> QtFileSelector::pickImage() {
    return chooseExistingFile({QStringLiteral("*.png *.jpg *.jpeg *.gif *.webp *.bmp *.svg")});
}

QCoro::Task<std::optional<QString>> QtFileSelector::pickFile(QStringList nameFilters) {
    return chooseExistingFile(std::move(nameFilters));
}

}  // namespace tovaka
