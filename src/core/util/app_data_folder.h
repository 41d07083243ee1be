#pragma once

#include <QString>
#include <QStringList>

namespace tovaka {

// Where the program keeps its database, media and preferences. The platform's documents folder unless the
// command line ("--data-dir <folder>") or the environment ("TOVAKA_DATA_DIR") says otherwise, so that tests
// and local trials never touch a real user's files. The command line wins over the environment.
struct AppDataFolderChoice {
    QString path;    // absolute, cleaned
    QString origin;  // "argument", "environment" or "documents"
    QString error;   // set when the chosen folder cannot be used
};

AppDataFolderChoice chooseAppDataFolder(const QStringList& arguments, const QString& environmentValue,
                                        const QString& documentsFolder);

// Creates the folder when missing. Returns false with a reason when it cannot be created or is not a folder.
bool ensureAppDataFolder(const QString& path, QString* error);

}  // namespace tovaka
