#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "platform/share_service.h"

namespace tovaka {

// A desktop has no share sheet: sharing a file here means saving a copy of it where the user chooses, through a
// save dialog that proposes the documents folder and the file's own name.
class SaveAsShareService : public ShareService {
public:
    // Asks where to save a copy: the proposed path in, the chosen path out, none when cancelled.
    using ChooseDestination = std::function<QCoro::Task<std::optional<QString>>(QString proposedPath)>;

    // Without a chooser, askWithSaveDialog.
    explicit SaveAsShareService(QString defaultFolder = documentsFolder(), ChooseDestination choose = {});

    bool isAvailable() const override { return true; }
    // One question per file, in order; the copy replaces a file of the same name (the dialog asked). True when
    // every file was saved, false as soon as one question is cancelled (copies made before it stay). Throws
    // std::runtime_error with the reason when a copy fails. The text has no place in a file and is not used.
    QCoro::Task<bool> shareFiles(QStringList filePaths, QString text) override;

    // An application-modal save dialog (object name "shareSaveDialog"), opened without a nested event loop.
    static QCoro::Task<std::optional<QString>> askWithSaveDialog(QString proposedPath);
    // The user's documents folder, or the home folder where there is none.
    static QString documentsFolder();

private:
    QString defaultFolder_;
    ChooseDestination choose_;
};

}  // namespace tovaka
