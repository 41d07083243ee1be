#pragma once

#include <QString>
#include <exception>

namespace tovaka {

// The text shown and logged for a caught error: what() of a standard exception (read as UTF-8), "unknown error"
// for anything else that was thrown, and an empty text when there is no error at all.
QString describeError(const std::exception& error);
QString describeError(const std::exception_ptr& error);

}  // namespace tovaka
