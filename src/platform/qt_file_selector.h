/*
 * Qt dialog version of FileSelector: one image, several images up to a limit, or one file by
 * filters.
 */
#pragma once

#include "platform/file_selector.h"

namespace tovaka {

class QtFileSelector : public FileSelector {
public:
    QCoro::Task<std::optional<QString>> pickImage() override;
    QCoro::Task<QStringList> pickImages(int limit) override;
    QCoro::Task<std::optional<QString>> pickFile(QStringList nameFilters) override;
};

}  // namespace tovaka
