#include "presentation/board/board_watch.h"

namespace tovaka {

QString BoardWatchBase::errorMessage() const {
    if (!error_) return {};
    try {
        std::rethrow_exception(error_);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("unknown error");
}

void BoardWatchBase::becomeReady() {
    status_ = WatchStatus::ready;
    error_ = nullptr;
    emit changed();
}

void BoardWatchBase::fail(std::exception_ptr error) {
    status_ = WatchStatus::failed;
    error_ = error;
    emit changed();
}

}  // namespace tovaka
