/*
 * Keeps a watch's status and error together and signals changed after each move to ready or
 * failed.
 */
#include "presentation/board/board_watch.h"

#include "core/util/describe_error.h"

namespace tovaka {

QString BoardWatchBase::errorMessage() const {
    if (!error_) return {};
    return describeError(error_);
}

void BoardWatchBase::becomeReady() {
    status_ = WatchStatus::ready;
    // A new value clears any earlier failure.
    error_ = nullptr;
    emit changed();
}

void BoardWatchBase::fail(std::exception_ptr error) {
    status_ = WatchStatus::failed;
    error_ = error;
    emit changed();
}

}  // namespace tovaka
