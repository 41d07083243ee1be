#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>

namespace tovaka {

// Services that later parts of the program provide. Each is optional; start-up skips what is missing.
struct LaterServices {
    std::function<QCoro::Task<void>()> loadHomeSections;
    std::function<QCoro::Task<void>()> purgeInspectData;
    // Single-flight full sync of the signed-in account's boards.
    std::function<QCoro::Task<void>()> syncAll;
    std::function<void()> loadPatients;
    std::function<QCoro::Task<void>()> speechWarmUp;
    std::function<void(const QString& boardId)> openingBoardOpened;
};

}  // namespace tovaka
