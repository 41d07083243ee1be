/*
 * Turns a caught error into text; the exception_ptr form rethrows to recover the type and gives no
 * text for an empty pointer.
 */
#include "core/util/describe_error.h"

namespace tovaka {

QString describeError(const std::exception& error) { return QString::fromUtf8(error.what()); }

QString describeError(const std::exception_ptr& error) {
    if (!error) return QString();
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return describeError(e);
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

}  // namespace tovaka
