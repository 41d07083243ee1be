#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>

namespace tovaka {

// Lets the user choose existing files. Nothing (or an empty list) when the user cancels.
class FileSelector {
public:
    virtual ~FileSelector() = default;

    virtual QCoro::Task<std::optional<QString>> pickImage() = 0;
    // Several pictures at once, at most `limit` of them (the first ones chosen).
    virtual QCoro::Task<QStringList> pickImages(int limit) = 0;
    // nameFilters as the file dialog takes them, e.g. "Boards (*.json)"; empty means any file.
    virtual QCoro::Task<std::optional<QString>> pickFile(QStringList nameFilters) = 0;
};

}  // namespace tovaka
