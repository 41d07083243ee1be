/*
 * Picks the data folder from the command-line arguments, then an environment value, then the
 * documents folder, and makes sure it exists as a directory. Failures come back as text, in the
 * choice's error or through the error pointer, not as exceptions.
 */
#include "core/util/app_data_folder.h"

#include <QDir>
#include <QFileInfo>

namespace tovaka {

AppDataFolderChoice chooseAppDataFolder(const QStringList& arguments, const QString& environmentValue,
                                        const QString& documentsFolder) {
    AppDataFolderChoice choice;
    // Every argument is scanned, so with several --data-dir options the last one wins; an empty or
    // missing value stops at once with an error.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (arg == QLatin1String("--data-dir")) {
            if (i + 1 >= arguments.size() || arguments[i + 1].isEmpty()) {
                choice.error = QStringLiteral("--data-dir needs a folder");
                return choice;
            }
            choice.path = arguments[i + 1];
            choice.origin = QStringLiteral("argument");
        } else if (arg.startsWith(QLatin1String("--data-dir="))) {
            // 11 is the length of "--data-dir=", so "--data-dir=/tmp/t" gives "/tmp/t".
            choice.path = arg.mid(11);
            choice.origin = QStringLiteral("argument");
            if (choice.path.isEmpty()) {
                choice.error = QStringLiteral("--data-dir needs a folder");
                return choice;
            }
        }
    }
    if (choice.path.isEmpty() && !environmentValue.isEmpty()) {
        choice.path = environmentValue;
        choice.origin = QStringLiteral("environment");
    }
    if (choice.path.isEmpty()) {
        choice.path = documentsFolder;
        choice.origin = QStringLiteral("documents");
    }
    if (choice.path.isEmpty()) {
        choice.error = QStringLiteral("no documents folder on this system");
        return choice;
    }
    // A relative path is resolved against the current working directory and cleaned, e.g. "a/../b"
    // run from /home becomes /home/b.
    choice.path = QDir::cleanPath(QFileInfo(choice.path).absoluteFilePath());
    return choice;
}

bool ensureAppDataFolder(const QString& path, QString* error) {
    const QFileInfo info(path);
    if (info.exists() && !info.isDir()) {
        if (error) *error = QStringLiteral("%1 is not a folder").arg(path);
        return false;
    }
    if (!QDir().mkpath(path)) {
        if (error) *error = QStringLiteral("cannot create %1").arg(path);
        return false;
    }
    return true;
}

}  // namespace tovaka
